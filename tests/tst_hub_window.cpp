#include "hub_window.h"

#include <QQuickWindow>
#include <QtTest>

class TestHubWindow : public QObject {
    Q_OBJECT

private slots:
    void builds_hidden_with_its_title() {
        const HubWindowResult created = hub_window_new();
        QVERIFY2(created.window, created.error.c_str());
        QCOMPARE(created.window->quick_window()->title(), QStringLiteral("Tarvendale Hub"));
        QVERIFY(!created.window->quick_window()->isVisible());
    }
};

QTEST_MAIN(TestHubWindow)
#include "tst_hub_window.moc"
