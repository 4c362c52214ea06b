#include "hub_app.h"

#include <QtTest>

class TestHubApp : public QObject {
    Q_OBJECT

private slots:
    void first_push_sets_the_version_rows() {
        const HubWindowResult created = hub_window_new();
        QVERIFY2(created.window, created.error.c_str());
        HubData data;
        apply_to_ui(*created.window, data);
        QCOMPARE(created.window->version_model().rows().size(), std::size_t(9));
    }
};

QTEST_MAIN(TestHubApp)
#include "tst_hub_app.moc"
