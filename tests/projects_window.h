// A real hub window showing its projects page, for the tests that read it as assistive
// technology does; every search it raises is recorded, in order.
#pragma once

#include "hub_window.h"

#include <QQuickWindow>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <string>

inline void open_projects_window(std::shared_ptr<HubWindow>& hub, QStringList& searches) {
    HubWindowResult created = hub_window_new();
    QVERIFY2(created.window, created.error.c_str());
    hub = created.window;
    searches.clear();
    hub->register_search_changed(
        [&searches](const std::string& text) { searches << QString::fromStdString(text); });
    hub->set_projects_folder(".");
    hub->set_current_page(0);
    hub->quick_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(hub->quick_window()));
}
