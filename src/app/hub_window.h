// The hub's one window: the only contract between the logic and the user interface. The logic
// writes its nine properties and registers one handler per callback; the QML raises the
// callbacks and never calls a setter.
#pragma once

#include "hub_data.h"
#include "install_worker.h"
#include "list_models.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QApplication;
class QQmlEngine;
class QQuickWindow;
class QUrl;
struct HubWindowResult;

class HubWindow final : public QObject {
    Q_OBJECT

public:
    ~HubWindow() override;
    HubWindow(const HubWindow&) = delete;
    HubWindow& operator=(const HubWindow&) = delete;

    void set_current_page(int page);
    // Handed the rows it shows already, it does nothing at all.
    void set_project_model(ProjectRows rows);
    void set_version_model(std::vector<VersionRow> rows);
    void set_current_version(const std::string& version);
    void set_projects_folder(const std::string& folder);
    void set_new_project_dialog_open(bool open);
    void set_new_project_name(const std::string& name);
    void set_install_folder(const std::string& folder);
    void set_has_uninstalled_versions(bool value);

    using Action = std::function<void()>;
    using IntAction = std::function<void(int)>;
    using TextAction = std::function<void(const std::string&)>;
    void register_navigate(IntAction handler);
    void register_refresh_projects(Action handler);
    void register_search_changed(TextAction handler);
    void register_open_project(TextAction handler);
    void register_delete_project(TextAction handler);
    void register_create_default_project(Action handler);
    void register_cancel_new_project(Action handler);
    void register_choose_projects_folder(Action handler);
    void register_open_project_file(Action handler);
    void register_create_project(TextAction handler);
    void register_install_version(TextAction handler);
    void register_uninstall_version(TextAction handler);
    void register_choose_install_folder(Action handler);

    // Posts closures to this window's event loop from any thread; once the loop has ended, a post
    // is dropped and reports false.
    [[nodiscard]] PostToUi poster() const;

    [[nodiscard]] QQuickWindow* quick_window() const { return window_; }
    [[nodiscard]] const ProjectListModel& project_model() const { return *project_model_; }
    [[nodiscard]] const VersionListModel& version_model() const { return *version_model_; }

    // Stops accepting posts: called when the event loop has ended.
    void close_posts();

private:
    HubWindow();
    friend HubWindowResult hub_window_new(const QUrl& root);
    static HubWindowResult build(const QUrl& root);

    // The names of the properties and callbacks, checked against the root element tree.
    struct Contract;
    struct PostGate;

    std::unique_ptr<QApplication> owned_app_; // destroyed last, after everything that needs it
    std::unique_ptr<QQmlEngine> engine_;
    QPointer<QObject> root_;
    QQuickWindow* window_ = nullptr;
    ProjectListModel* project_model_ = nullptr;
    VersionListModel* version_model_ = nullptr;
    std::shared_ptr<PostGate> gate_;

    IntAction navigate_;
    Action refresh_projects_, create_default_project_, cancel_new_project_, choose_projects_folder_,
        open_project_file_, choose_install_folder_;
    TextAction search_changed_, open_project_, delete_project_, create_project_, install_version_,
        uninstall_version_;
};

struct HubWindowResult {
    std::shared_ptr<HubWindow> window;
    std::string error; // set when window is null
};

// Builds the window, hidden, with its root element tree and initial property values. Creates the
// application object when none exists yet.
[[nodiscard]] HubWindowResult hub_window_new();
// The same from another root element tree: for tests of how a tree that breaks the window's
// contract is refused.
[[nodiscard]] HubWindowResult hub_window_new(const QUrl& root);

// Shows the window, runs the event loop until the window is closed, hides it. Returns an empty
// text on success, else the error.
[[nodiscard]] std::string hub_window_run(HubWindow& window);

// Holds the window without keeping it alive; yields it only on the thread that made the handle.
class HubWindowWeak {
public:
    HubWindowWeak() = default;
    explicit HubWindowWeak(const std::shared_ptr<HubWindow>& window)
        : window_(window), owner_(std::this_thread::get_id()) {}

    [[nodiscard]] std::shared_ptr<HubWindow> upgrade() const {
        if (std::this_thread::get_id() != owner_)
            return nullptr;
        return window_.lock();
    }

private:
    std::weak_ptr<HubWindow> window_;
    std::thread::id owner_;
};

[[nodiscard]] inline HubWindowWeak hub_window_weak(const std::shared_ptr<HubWindow>& window) {
    return HubWindowWeak(window);
}
