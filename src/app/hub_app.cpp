#include "hub_app.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// Paths cross between the toolkit and the core only as text, UTF-8 on the core's side, and only
// through these two; the core alone makes paths of them, right on every system.
std::string path_text(const QString& path) {
    return path.toStdString();
}
QString qt_path_text(const std::string& path) {
    return QString::fromStdString(path);
}

std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path_text(path);
}

void on_navigate(const HubWindowWeak& window, int page) {
    if (const auto hub = window.upgrade())
        hub->set_current_page(page);
}

// Changes the state under the lock, then pushes it.
template <typename Change>
void change_and_push(const HubWindowWeak& window, const SharedHubData& state, Change&& change) {
    {
        const std::lock_guard lock(state->mutex);
        change(state->data);
    }
    push_state(window, state);
}

} // namespace

HubServices native_services(const HubWindow& window) {
    HubServices services;
    services.launcher.executable_path = [] {
        return chosen(QCoreApplication::applicationFilePath());
    };
    // The window shows no message, so a user who started the hub from a terminal learns there
    // why nothing happened.
    services.launcher.start_detached = [](const std::string& program, const std::string& argument) {
        QProcess editor;
        editor.setProgram(qt_path_text(program));
        editor.setArguments({qt_path_text(argument)});
        if (editor.startDetached())
            return true;
        std::fprintf(stderr, "Error: the editor %s did not start: %s\n", program.c_str(),
                     qPrintable(editor.errorString()));
        return false;
    };
    // The editor has started: the hub ends at once, without tearing the window down.
    services.launcher.exit_process = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    services.choose_folder = [] { return chosen(QFileDialog::getExistingDirectory()); };
    services.choose_project_file = [] {
        return chosen(
            QFileDialog::getOpenFileName(nullptr, {}, {}, QStringLiteral("Tarv Project (*.tarv)")));
    };
    services.post = window.poster();
    return services;
}

namespace {

// The real faces are about 150 KB each.
constexpr std::uint64_t font_size_limit = 16 * 1024 * 1024;

void skip_font(const std::string& path, const char* why) {
    std::fprintf(stderr, "Warning: the font file %s is skipped: %s\n", path.c_str(), why);
}

} // namespace

// A file that cannot be opened is passed over silently; anything that could block the start or
// fill the memory (a FIFO, a device, a huge file) is never read, and says so.
void register_fonts(const std::string& folder) {
    for (const char* name : {"Poppins-Regular.ttf", "Poppins-Medium.ttf", "Poppins-SemiBold.ttf",
                             "Poppins-Bold.ttf", "Poppins-ExtraBold.ttf"}) {
        const std::string path = join_path(folder, name);
        const SmallFile file = read_small_file(path, font_size_limit);
        switch (file.status) {
        case SmallFile::Status::Read:
            QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(file.bytes));
            break;
        case SmallFile::Status::NotRegular:
            skip_font(path, "it is not a regular file");
            break;
        case SmallFile::Status::TooLarge:
            skip_font(path, "it is larger than 16 MiB");
            break;
        case SmallFile::Status::Unreadable:
            break;
        }
    }
}

void apply_to_ui(HubWindow& window, const HubData& data) {
    window.set_project_model(data.projects.rows());
    window.set_version_model(build_version_model(data));
    window.set_current_version(std::string(CURRENT_VERSION));
    window.set_projects_folder(data.projects_folder);
    window.set_new_project_dialog_open(data.new_project_dialog_open);
    window.set_new_project_name(data.new_project_name);
    window.set_install_folder(data.install_folder);
    window.set_has_uninstalled_versions(has_uninstalled_versions(data));
}

void push_state(const HubWindowWeak& window, const SharedHubData& state) {
    const auto hub = window.upgrade();
    if (!hub)
        return;
    const std::lock_guard lock(state->mutex);
    apply_to_ui(*hub, state->data);
}

namespace {

struct HandlerContext {
    HubWindowWeak window;
    SharedHubData state;
    HubServices services;
};

void close_dialog(HubData& data) {
    data.new_project_dialog_open = false;
    data.new_project_name.clear();
}

void on_refresh_projects(const HandlerContext& c) {
    change_and_push(c.window, c.state, [](HubData& data) { scan_projects(data); });
}

// The text filters nothing; the whole list is pushed again. Nothing has scanned the folder since
// the last push, so these are the very rows the window shows, and the push costs nothing,
// however many projects there are.
void on_search_changed(const HandlerContext& c, const std::string& text) {
    ProjectRows rows;
    {
        const std::lock_guard lock(c.state->mutex);
        c.state->data.search_text = text;
        rows = c.state->data.projects.rows();
    }
    if (const auto hub = c.window.upgrade())
        hub->set_project_model(std::move(rows));
}

void on_open_project(const HandlerContext& c, const std::string& path) {
    const std::lock_guard lock(c.state->mutex);
    launch_editor(path, c.services.launcher);
}

void on_delete_project(const HandlerContext& c, const std::string& path) {
    change_and_push(c.window, c.state, [&](HubData& data) { delete_project(data, path); });
}

// Creates the project; says on standard error why the file could not be written, as the window
// shows no message. The editor's start says for itself why it failed.
void create_and_report(HubData& data, std::string_view name, const EditorLauncher& launcher) {
    std::string error;
    if (create_project(data, name, launcher, &error) == CreateResult::WriteFailed)
        std::fprintf(stderr, "Error: the project file was not written: %s\n", error.c_str());
}

void on_create_default_project(const HandlerContext& c) {
    change_and_push(c.window, c.state, [&](HubData& data) {
        create_and_report(data, "novo_projeto", c.services.launcher);
    });
}

void on_cancel_new_project(const HandlerContext& c) {
    change_and_push(c.window, c.state, close_dialog);
}

void on_choose_projects_folder(const HandlerContext& c) {
    const auto folder = c.services.choose_folder ? c.services.choose_folder() : std::nullopt;
    if (!folder)
        return;
    change_and_push(c.window, c.state, [&](HubData& data) {
        data.projects_folder = *folder;
        scan_projects(data);
    });
}

void on_open_project_file(const HandlerContext& c) {
    const auto path =
        c.services.choose_project_file ? c.services.choose_project_file() : std::nullopt;
    if (!path)
        return;
    const std::lock_guard lock(c.state->mutex);
    launch_editor(*path, c.services.launcher);
}

// When the editor starts the hub has already ended; otherwise the dialog closes, and a file that
// was written is already in the rescanned list.
void on_create_project(const HandlerContext& c, const std::string& name) {
    {
        const std::lock_guard lock(c.state->mutex);
        create_and_report(c.state->data, name, c.services.launcher);
    }
    change_and_push(c.window, c.state, close_dialog);
}

void on_install_version(const HandlerContext& c, const std::string& version) {
    const InstallContext context{
        version, c.state, [window = c.window, state = c.state] { push_state(window, state); }};
    start_install(context, c.services.post, c.services.install_timing);
}

// Only takes the version off the installed list; an installation under way still ends with the
// version installed.
void on_uninstall_version(const HandlerContext& c, const std::string& version) {
    change_and_push(c.window, c.state, [&](HubData& data) { uninstall_version(data, version); });
}

void on_choose_install_folder(const HandlerContext& c) {
    const auto folder = c.services.choose_folder ? c.services.choose_folder() : std::nullopt;
    if (!folder)
        return;
    change_and_push(c.window, c.state, [&](HubData& data) { data.install_folder = *folder; });
}

} // namespace

void register_handlers(const std::shared_ptr<HubWindow>& window, const SharedHubData& state,
                       const HubServices& services) {
    const auto c = std::make_shared<const HandlerContext>(
        HandlerContext{hub_window_weak(window), state, services});
    HubWindow& w = *window;
    w.register_navigate([weak = c->window](int page) { on_navigate(weak, page); });
    w.register_refresh_projects([c] { on_refresh_projects(*c); });
    w.register_search_changed([c](const std::string& text) { on_search_changed(*c, text); });
    w.register_open_project([c](const std::string& path) { on_open_project(*c, path); });
    w.register_delete_project([c](const std::string& path) { on_delete_project(*c, path); });
    w.register_create_default_project([c] { on_create_default_project(*c); });
    w.register_cancel_new_project([c] { on_cancel_new_project(*c); });
    w.register_choose_projects_folder([c] { on_choose_projects_folder(*c); });
    w.register_open_project_file([c] { on_open_project_file(*c); });
    w.register_create_project([c](const std::string& name) { on_create_project(*c, name); });
    w.register_install_version(
        [c](const std::string& version) { on_install_version(*c, version); });
    w.register_uninstall_version(
        [c](const std::string& version) { on_uninstall_version(*c, version); });
    w.register_choose_install_folder([c] { on_choose_install_folder(*c); });
}

StartedHub start_hub() {
    HubWindowResult created = hub_window_new();
    if (!created.window)
        return {nullptr, nullptr, std::move(created.error)};
    StartedHub hub{std::move(created.window), nullptr, {}};

    register_fonts("fonts");

    hub.state = std::make_shared<LockedHubData>();
    {
        const std::lock_guard lock(hub.state->mutex);
        apply_to_ui(*hub.window, hub.state->data);
    }
    register_handlers(hub.window, hub.state, native_services(*hub.window));
    return hub;
}

int run_hub() {
    const StartedHub hub = start_hub();
    const std::string error = hub.window ? hub_window_run(*hub.window) : hub.error;
    if (!error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
