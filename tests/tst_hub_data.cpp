#include "hub_data.h"

#include <QtTest>

class TestHubData : public QObject {
    Q_OBJECT

private slots:
    void formats_sizes_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << "0 B";
        QTest::newRow("below a kilobyte") << quint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << quint64(1024) << "1.0 KB";
        QTest::newRow("halfway goes to even") << quint64(1280) << "1.2 KB";
        QTest::newRow("rounds up") << quint64(1331) << "1.3 KB";
        QTest::newRow("below a megabyte") << quint64(1048575) << "1024.0 KB";
        QTest::newRow("one megabyte") << quint64(1048576) << "1.0 MB";
        QTest::newRow("five gibibytes") << quint64(5) * 1024 * 1024 * 1024 << "5120.0 MB";
    }
    void formats_sizes() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(format_size(bytes)), text);
    }
};

QTEST_GUILESS_MAIN(TestHubData)
#include "tst_hub_data.moc"
