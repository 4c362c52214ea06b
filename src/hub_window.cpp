/*
 * Builds the hub's Qt Quick window from a QML component, gives it two list models and links its
 * signals to handlers the caller registers. hub_window_new makes the application if none exists
 * and holds Qt's messages back until the build ends, so a fatal message ends the process with the
 * held text after its error. hub_window_run shows the window and runs the event loop. Other
 * threads post closures through poster(), which queues them to the HubWindow only while the shared
 * gate still names it. State goes out to root properties by name or into the models; each root
 * signal comes back through a raise_ slot to its registered handler.
 */
#include "hub_window.h"

#include "accessible_fields.h"

#include <QApplication>
#include <QIcon>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// Brings in the static QML plugin HubPlugin, so its module is there when the root component is
// loaded.
Q_IMPORT_QML_PLUGIN(HubPlugin)

struct HubWindow::PostGate {
    // The poster and close_posts both take this lock, so a post either finds the live target and
    // is queued before it is cleared, or finds it null and is refused.
    std::mutex mutex;
    QObject* target = nullptr; // cleared before the target goes away
};

namespace {

constexpr auto root_url = "qrc:/Hub/ui/window/HubWindow.qml";
constexpr auto icon_path = ":/Hub/ui/images/app-icon.png";

// Qt reports a platform it cannot start (no display, no plugin) as a fatal message and would
// abort; the hub ends with the error text and code 1 instead. Until the window exists, Qt's other
// messages are held back, so that the error text comes first and carries the platform's own
// complaints (such as the display it could not reach) as part of its description.
struct StartupMessages {
    std::mutex mutex;
    // The handler that was in place before hub_message_handler; messages that are not held or
    // fatal go on to it.
    QtMessageHandler previous = nullptr;
    // True from ensure_application until release_startup_messages; while true, every message
    // except a fatal one is stored in held.
    bool holding = false;
    struct Held {
        QtMsgType type;
        std::string category;
        QString message;
    };
    std::vector<Held> held;
};

// A function-local static: made on first use and shared by the handler, the release and
// ensure_application.
StartupMessages& startup_messages() {
    static StartupMessages messages;
    return messages;
}

// The held messages, each on a line of its own after the error they explain.
std::string held_text(const StartupMessages& startup) {
    std::string text;
    for (const StartupMessages::Held& held : startup.held) {
        text += '\n';
        // The "default" category and an empty one are left out, so a held "qt.qpa.xcb" message
        // "could not connect to display" adds the line "qt.qpa.xcb: could not connect to display",
        // and one without a category adds just its text.
        if (!held.category.empty() && held.category != "default")
            text += held.category + ": ";
        text += held.message.toStdString();
    }
    return text;
}

void hub_message_handler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    StartupMessages& startup = startup_messages();
    std::unique_lock lock(startup.mutex);
    if (type == QtFatalMsg) {
        const std::string text = message.toStdString() + held_text(startup);
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        std::fflush(stderr);
        // _Exit ends the process at once, with no static destructors or atexit handlers, so Qt
        // never goes on to its abort and the exit code is 1.
        std::_Exit(1);
    }
    if (startup.holding) {
        // A null category is kept as an empty string, which held_text then leaves out.
        startup.held.push_back({type, context.category ? context.category : "", message});
        return;
    }
    // The previous handler is copied and the lock is let go before it runs, so if it logs through
    // Qt again and re-enters this handler, the non-recursive mutex is not locked twice.
    const QtMessageHandler previous = startup.previous;
    lock.unlock();
    if (previous)
        previous(type, context, message);
}

// Ends the holding back once the window is built. On success what was held goes out as it would
// have; on failure it is returned, to follow the error it explains.
std::string release_startup_messages(bool built) {
    StartupMessages& startup = startup_messages();
    std::vector<StartupMessages::Held> held;
    {
        const std::lock_guard lock(startup.mutex);
        // Nothing is held if this process had an application before the hub made one, or if the
        // holding was already ended, so the call returns nothing.
        if (!startup.holding)
            return {};
        startup.holding = false;
        // On failure the held messages become text for the error and are dropped; they never reach
        // the previous handler.
        if (!built) {
            std::string text = held_text(startup);
            startup.held.clear();
            return text;
        }
        // Taken out under the lock and passed on after it is let go, for the same re-entry reason
        // as in hub_message_handler.
        held.swap(startup.held);
    }
    if (startup.previous) {
        for (const StartupMessages::Held& message : held) {
            // The rebuilt context carries only the category: file, line and function are lost. The
            // category's text lives in `held`, which outlasts the call.
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
            startup.previous(message.type, context, message.message);
        }
    }
    return {};
}

// Returns null when an application already exists; messages are then neither held nor rerouted,
// and the hub owns no application.
std::unique_ptr<QApplication> ensure_application() {
    if (QCoreApplication::instance())
        return nullptr;
    StartupMessages& startup = startup_messages();
    {
        const std::lock_guard lock(startup.mutex);
        startup.holding = true;
    }
    // The static makes the handler get installed only once per process: a second build would
    // otherwise record hub_message_handler as its own previous handler and loop.
    static const QtMessageHandler previous = qInstallMessageHandler(hub_message_handler);
    startup.previous = previous;
    // The hub reads no command line: the toolkit sees the program name alone.
    static int argc = 1;
    static char name[] = "tarvendale-hub";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

// One line for each error, joined by newlines with none after the last one.
QString errors_text(const QList<QQmlError>& errors) {
    QStringList lines;
    for (const QQmlError& error : errors)
        lines << error.toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The gate's target stays null until build succeeds, so until then every post is refused.
HubWindow::HubWindow() : gate_(std::make_shared<PostGate>()) {}

// Posts are closed first so nothing more is queued. The root goes before the engine that made it,
// and the models go after both, so nothing in the scene is left holding a deleted model.
HubWindow::~HubWindow() {
    close_posts();
    delete root_.data();
    engine_.reset();
    delete project_model_;
    delete version_model_;
}

// On each early return `hub` is the only owner, so the half-built window is destroyed with it.
HubWindowResult HubWindow::build() {
    std::shared_ptr<HubWindow> hub(new HubWindow());
    hub->owned_app_ = ensure_application();
    install_accessible_fields();
    hub->engine_ = std::make_unique<QQmlEngine>();
    hub->engine_->addImportPath(QStringLiteral("qrc:/"));

    QQmlComponent component(hub->engine_.get(), QUrl(QString::fromLatin1(root_url)));
    if (component.isError())
        return {nullptr, errors_text(component.errors()).toStdString()};

    // The models are made only once the component has loaded without errors.
    hub->project_model_ = new_project_list_model(hub.get());
    hub->version_model_ = new_version_list_model(hub.get());
    // The models belong to the window, not to whatever script last held them.
    QQmlEngine::setObjectOwnership(hub->project_model_, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(hub->version_model_, QQmlEngine::CppOwnership);
    // Creation is split so that the model properties are set before bindings and
    // Component.onCompleted run, and QML sees the models from its first evaluation.
    QObject* root = component.beginCreate(hub->engine_->rootContext());
    if (!root)
        return {nullptr, errors_text(component.errors()).toStdString()};
    root->setProperty("projectModel", QVariant::fromValue<QObject*>(hub->project_model_));
    root->setProperty("versionModel", QVariant::fromValue<QObject*>(hub->version_model_));
    component.completeCreate();
    // A root that exists but failed to complete is deleted here. Once stored in root_, the
    // destructor deletes it instead, as it does after the not-a-window failure.
    if (component.isError()) {
        delete root;
        return {nullptr, errors_text(component.errors()).toStdString()};
    }
    hub->root_ = root;
    hub->window_ = qobject_cast<QQuickWindow*>(root);
    if (!hub->window_)
        return {nullptr, "the root element is not a window"};
    hub->window_->setIcon(QIcon(QString::fromLatin1(icon_path)));
    // Only now, with a complete window, does the gate name a target and posts start to succeed.
    hub->gate_->target = hub.get();
    hub->connect_callbacks();
    // Lets the events queued while building be handled before the caller gets the window.
    QCoreApplication::processEvents();
    return {hub, {}};
}

HubWindowResult hub_window_new() {
    HubWindowResult result = HubWindow::build();
    // Held messages always end here. On failure they follow the error, for example "the root
    // element is not a window" followed by one line for each held message; on success they go out
    // to the previous handler and nothing is added.
    result.error += release_startup_messages(result.window != nullptr);
    return result;
}

std::string hub_window_run(HubWindow& hub) {
    QQuickWindow* window = hub.quick_window();
    window->show();
    // exec returns once the loop quits. Posts are then closed, because no loop is left to run a
    // closure queued after this point.
    QCoreApplication::exec();
    hub.close_posts();
    window->hide();
    return {};
}

void HubWindow::close_posts() {
    const std::lock_guard lock(gate_->mutex);
    gate_->target = nullptr;
}

// The callable holds the gate, not the window, so it can outlive the HubWindow. It returns false
// before build succeeds and after close_posts, and otherwise the result of queuing, with the
// closure run later on the thread that owns the HubWindow.
PostToUi HubWindow::poster() const {
    return [gate = gate_](std::function<void()> closure) {
        const std::lock_guard lock(gate->mutex);
        if (!gate->target)
            return false;
        return QMetaObject::invokeMethod(gate->target, std::move(closure), Qt::QueuedConnection);
    };
}

// Does nothing once the root is gone. A name the root does not declare becomes a dynamic property
// that QML bindings do not see.
void HubWindow::set_root(const char* name, const QVariant& value) {
    if (root_)
        root_->setProperty(name, value);
}

void HubWindow::set_current_page(int page) {
    set_root("currentPage", page);
}
void HubWindow::set_project_model(std::vector<ProjectRow> rows) {
    project_model_->set_rows(std::move(rows));
}
void HubWindow::set_version_model(std::vector<VersionRow> rows) {
    version_model_->set_rows(std::move(rows));
}
void HubWindow::set_current_version(const std::string& version) {
    set_root("currentVersion", QString::fromStdString(version));
}
void HubWindow::set_projects_folder(const std::string& folder) {
    set_root("projectsFolder", QString::fromStdString(folder));
}
void HubWindow::set_new_project_dialog_open(bool open) {
    set_root("newProjectDialogOpen", open);
}
void HubWindow::set_new_project_name(const std::string& name) {
    set_root("newProjectName", QString::fromStdString(name));
}
void HubWindow::set_install_folder(const std::string& folder) {
    set_root("installFolder", QString::fromStdString(folder));
}
void HubWindow::set_has_uninstalled_versions(bool value) {
    set_root("hasUninstalledVersions", value);
}

// Each register_ call replaces the earlier handler, and an empty function turns that action off.
void HubWindow::register_navigate(std::function<void(int)> handler) {
    navigate_ = std::move(handler);
}
void HubWindow::register_refresh_projects(Action handler) {
    refresh_projects_ = std::move(handler);
}
void HubWindow::register_search_changed(TextAction handler) {
    search_changed_ = std::move(handler);
}
void HubWindow::register_open_project(TextAction handler) {
    open_project_ = std::move(handler);
}
void HubWindow::register_delete_project(TextAction handler) {
    delete_project_ = std::move(handler);
}
void HubWindow::register_create_default_project(Action handler) {
    create_default_project_ = std::move(handler);
}
void HubWindow::register_cancel_new_project(Action handler) {
    cancel_new_project_ = std::move(handler);
}
void HubWindow::register_choose_projects_folder(Action handler) {
    choose_projects_folder_ = std::move(handler);
}
void HubWindow::register_open_project_file(Action handler) {
    open_project_file_ = std::move(handler);
}
void HubWindow::register_create_project(TextAction handler) {
    create_project_ = std::move(handler);
}
void HubWindow::register_install_version(TextAction handler) {
    install_version_ = std::move(handler);
}
void HubWindow::register_uninstall_version(TextAction handler) {
    uninstall_version_ = std::move(handler);
}
void HubWindow::register_choose_install_folder(Action handler) {
    choose_install_folder_ = std::move(handler);
}

namespace {

// A handler runs from a copy, so it may register a replacement for itself while it runs.
template <typename Handler, typename... Args> void raise(const Handler& handler, Args&&... args) {
    if (handler) {
        const Handler running = handler;
        running(std::forward<Args>(args)...);
    }
}

} // namespace

void HubWindow::raise_navigate(int page) {
    raise(navigate_, page);
}
void HubWindow::raise_refresh_projects() {
    raise(refresh_projects_);
}
void HubWindow::raise_search_changed(const QString& text) {
    // The QString is passed on as UTF-8 through toStdString.
    raise(search_changed_, text.toStdString());
}
void HubWindow::raise_open_project(const QString& path) {
    raise(open_project_, path.toStdString());
}
void HubWindow::raise_delete_project(const QString& path) {
    raise(delete_project_, path.toStdString());
}
void HubWindow::raise_create_default_project() {
    raise(create_default_project_);
}
void HubWindow::raise_cancel_new_project() {
    raise(cancel_new_project_);
}
void HubWindow::raise_choose_projects_folder() {
    raise(choose_projects_folder_);
}
void HubWindow::raise_open_project_file() {
    raise(open_project_file_);
}
void HubWindow::raise_create_project(const QString& name) {
    raise(create_project_, name.toStdString());
}
void HubWindow::raise_install_version(const QString& version) {
    raise(install_version_, version.toStdString());
}
void HubWindow::raise_uninstall_version(const QString& version) {
    raise(uninstall_version_, version.toStdString());
}
void HubWindow::raise_choose_install_folder() {
    raise(choose_install_folder_);
}

// Connected by name at run time because these signals are declared in QML. A signal that the QML
// lacks makes that connect fail with a warning, and that action never reaches its handler.
void HubWindow::connect_callbacks() {
    QObject* root = root_.data();
    connect(root, SIGNAL(navigate(int)), this, SLOT(raise_navigate(int)));
    connect(root, SIGNAL(refreshProjects()), this, SLOT(raise_refresh_projects()));
    connect(root, SIGNAL(searchChanged(QString)), this, SLOT(raise_search_changed(QString)));
    connect(root, SIGNAL(openProject(QString)), this, SLOT(raise_open_project(QString)));
    connect(root, SIGNAL(deleteProject(QString)), this, SLOT(raise_delete_project(QString)));
    connect(root, SIGNAL(createDefaultProject()), this, SLOT(raise_create_default_project()));
    connect(root, SIGNAL(cancelNewProject()), this, SLOT(raise_cancel_new_project()));
    connect(root, SIGNAL(chooseProjectsFolder()), this, SLOT(raise_choose_projects_folder()));
    connect(root, SIGNAL(openProjectFile()), this, SLOT(raise_open_project_file()));
    connect(root, SIGNAL(createProject(QString)), this, SLOT(raise_create_project(QString)));
    connect(root, SIGNAL(installVersion(QString)), this, SLOT(raise_install_version(QString)));
    connect(root, SIGNAL(uninstallVersion(QString)), this, SLOT(raise_uninstall_version(QString)));
    connect(root, SIGNAL(chooseInstallFolder()), this, SLOT(raise_choose_install_folder()));
}
