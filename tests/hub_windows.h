// The real hub window, and the real hub around it, as the tests build them: the window as the hub
// builds it, and the state and handlers wired as the hub wires them, with whatever would leave the
// process (the editor start, the exit, the pickers) recorded instead of done.
#pragma once

#include "hub_app.h"

#include <QQuickWindow>
#include <QStringList>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builds the real window into `hub`; fails the test, with the window's error, when it cannot.
inline void build_window(std::shared_ptr<HubWindow>& hub) {
    HubWindowResult created = hub_window_new();
    QVERIFY2(created.window, created.error.c_str());
    hub = std::move(created.window);
}

// The same where a test wants the window as a value: one that cannot be built ends the run with
// its error, since nothing after it could pass.
[[nodiscard]] inline std::shared_ptr<HubWindow> new_window() {
    HubWindowResult created = hub_window_new();
    if (!created.window)
        qFatal("the window could not be built: %s", created.error.c_str());
    return std::move(created.window);
}

// Shows the window and waits until the platform has exposed it.
inline void show_window(const HubWindow& hub) {
    hub.quick_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(hub.quick_window()));
}

// The window showing its projects page, for the tests that read it as assistive technology
// does; every search it raises is recorded, in order.
inline void open_projects_window(std::shared_ptr<HubWindow>& hub, QStringList& searches) {
    build_window(hub);
    if (!hub)
        return;
    searches.clear();
    hub->register_search_changed(
        [&searches](const std::string& text) { searches << QString::fromStdString(text); });
    hub->set_projects_folder(".");
    hub->set_current_page(0);
    show_window(*hub);
}

// The rows of the projects "P00", "P01" and on, in that order; thirty fill more than the window's
// list shows at once.
[[nodiscard]] inline std::vector<ProjectRow> numbered_project_rows(int count) {
    std::vector<ProjectRow> rows;
    for (int i = 0; i < count; ++i) {
        const std::string name =
            QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        rows.push_back({"./" + name + ".tarv", "01/01/2026 10:00", name, "2 B"});
    }
    return rows;
}

// What the handlers asked of the world outside the process, answered as the test sets.
struct RecordedOutside {
    std::vector<std::pair<std::string, std::string>> started; // program, argument
    std::vector<int> exits;
    bool editor_starts = true;
    std::optional<std::filesystem::path> executable; // none: the probing finds nothing
    std::deque<std::optional<std::string>> folder_choices, file_choices; // none left: cancelled

    RecordedOutside() = default;
    // The services answer from this object, so it stays where it was made.
    RecordedOutside(const RecordedOutside&) = delete;
    RecordedOutside& operator=(const RecordedOutside&) = delete;

    [[nodiscard]] std::vector<std::string> editor_arguments() const {
        std::vector<std::string> arguments;
        for (const auto& start : started)
            arguments.push_back(start.second);
        return arguments;
    }

    // The services of the hub, answered from here; posts go to the window's event loop.
    [[nodiscard]] HubServices services(const HubWindow& window, InstallTiming timing) {
        HubServices s;
        s.launcher.executable_path = [this] { return executable; };
        s.launcher.start_detached = [this](const std::string& program, const std::string& arg) {
            started.emplace_back(program, arg);
            return editor_starts;
        };
        s.launcher.exit_process = [this](int code) { exits.push_back(code); };
        s.choose_folder = [this] { return take(folder_choices); };
        s.choose_project_file = [this] { return take(file_choices); };
        s.post = window.poster();
        s.install_timing = timing;
        return s;
    }

private:
    static std::optional<std::string> take(std::deque<std::optional<std::string>>& choices) {
        if (choices.empty())
            return std::nullopt;
        auto choice = std::move(choices.front());
        choices.pop_front();
        return choice;
    }
};

// The state, the window and the handlers as the hub starts them, before its event loop.
struct WiredHub : RecordedOutside {
    std::shared_ptr<HubWindow> window;
    SharedHubData state;

    // Builds the window, takes `data` as the state, pushes it and registers the handlers;
    // fails the test when the window cannot be built.
    void wire(HubData data, InstallTiming timing) {
        build_window(window);
        if (!window)
            return;
        state = std::make_shared<LockedHubData>();
        {
            const std::lock_guard lock(state->mutex);
            state->data = std::move(data);
            apply_to_ui(*window, state->data);
        }
        register_handlers(window, state, services(*window, timing));
    }
};
