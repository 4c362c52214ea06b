#include "install_worker.h"

#include <QtTest>

class TestInstallWorker : public QObject {
    Q_OBJECT

private slots:
    void size_texts() { QCOMPARE(download_size_text("12.4"), std::string("49 MB")); }
};

QTEST_GUILESS_MAIN(TestInstallWorker)
#include "tst_install_worker.moc"
