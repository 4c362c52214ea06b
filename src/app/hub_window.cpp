/*
 * Builds the hub's QML window, checks that its root element has every property and signal the
 * logic relies on, and routes each signal to a handler stored in the HubWindow. build makes the
 * application if none exists, then the engine and both list models, begins the root, checks the
 * contract, writes the models and only then completes the root and wires one relay per callback.
 * Setters write root properties by name from the properties table, and register_* replace the
 * std::function fields that the relays read whenever a signal fires. poster hands out closures
 * that share a PostGate, so other threads can queue work until close_posts clears its target.
 */
#include "hub_window.h"

#include "accessibility.h"
#include "graphics_api.h"
#include "startup_messages.h"

#include <QApplication>
#include <QIcon>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <mutex>
#include <string>
#include <variant>
#include <vector>

// Links in the statically built QML plugin so that the root tree's module imports resolve.
Q_IMPORT_QML_PLUGIN(HubPlugin)

struct HubWindow::PostGate {
    // poster's closures and close_posts both lock this, so a post either sees the target and
    // queues, or sees null and is dropped, never a target that is being cleared.
    std::mutex mutex;
    QObject* target = nullptr; // cleared before the target goes away
};

namespace {

constexpr auto main_root_url = "qrc:/Hub/ui/window/HubWindow.qml";
constexpr auto icon_path = ":/Hub/ui/images/app-icon.png";

// Returns null when an application already exists, so owned_app_ stays empty and the window never
// destroys an application it did not make.
std::unique_ptr<QApplication> ensure_application() {
    if (QCoreApplication::instance())
        return nullptr;
    // Paired with release_startup_messages in hub_window_new, whose text is appended to the
    // result's error.
    hold_startup_messages();
    // The hub reads no command line: the toolkit sees the program name alone.
    static int argc = 1;
    static char name[] = "tarvendale-hub";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

QString errors_text(const QList<QQmlError>& errors) {
    QStringList lines;
    for (const QQmlError& error : errors)
        lines << error.toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The window's contract: every property the logic writes and every callback the interface raises,
// by its name in the root element tree. Adding one is a line here, its setter or registration,
// and its declaration in the QML.

namespace {

// Each enumerator is the index of its entry in the properties table; write looks names up by that
// index.
enum class Property {
    current_page,
    project_model,
    version_model,
    current_version,
    projects_folder,
    new_project_dialog_open,
    new_project_name,
    install_folder,
    has_uninstalled_versions,
};

struct PropertyEntry {
    Property property;
    const char* name;
    QMetaType value; // what its setter writes
};

constexpr PropertyEntry properties[] = {
    {Property::current_page, "currentPage", QMetaType::fromType<int>()},
    {Property::project_model, "projectModel", QMetaType::fromType<ProjectListModel*>()},
    {Property::version_model, "versionModel", QMetaType::fromType<VersionListModel*>()},
    {Property::current_version, "currentVersion", QMetaType::fromType<QString>()},
    {Property::projects_folder, "projectsFolder", QMetaType::fromType<QString>()},
    {Property::new_project_dialog_open, "newProjectDialogOpen", QMetaType::fromType<bool>()},
    {Property::new_project_name, "newProjectName", QMetaType::fromType<QString>()},
    {Property::install_folder, "installFolder", QMetaType::fromType<QString>()},
    {Property::has_uninstalled_versions, "hasUninstalledVersions", QMetaType::fromType<bool>()},
};

// Runs at compile time, so a reordered or missing table entry fails the build instead of making
// write set another property's name.
constexpr bool each_property_at_its_index() {
    for (std::size_t i = 0; i < std::size(properties); ++i) {
        if (properties[i].property != Property(i))
            return false;
    }
    return true;
}
static_assert(each_property_at_its_index());

// Does nothing once root_ is null, which happens when the QPointer's root has been deleted.
void write(QObject* root, Property property, const QVariant& value) {
    if (root)
        root->setProperty(properties[std::size_t(property)].name, value);
}

// Whether a property of the root keeps the value as written: the same type, a `var`, or an object
// type that the value's class derives from. Anything else would be converted or dropped.
bool holds(const QMetaProperty& property, QMetaType value) {
    // E.g. a model property declared in QML as a QtObject has type QObject*, and ProjectListModel
    // inherits QObject, so it holds; a string property would not hold a bool.
    const QMetaType type = property.metaType();
    if (type == value || type == QMetaType::fromType<QVariant>())
        return true;
    return (type.flags() & QMetaType::PointerToQObject) &&
           (value.flags() & QMetaType::PointerToQObject) && type.metaObject() &&
           value.metaObject()->inherits(type.metaObject());
}

// The arguments of a callback's signal, as Qt spells them in a signature.
template <typename Handler> constexpr const char* arguments_of(Handler HubWindow::*) {
    // The suffix must match both the QML signal and a CallbackRelay::fire overload, since connect
    // looks up "fire" plus this text.
    if constexpr (std::is_same_v<Handler, HubWindow::Action>)
        return "()";
    else if constexpr (std::is_same_v<Handler, HubWindow::IntAction>)
        return "(int)";
    else if constexpr (std::is_same_v<Handler, HubWindow::TextAction>)
        return "(QString)";
}

// A window text as the logic's UTF-8. A lone surrogate, which UTF-8 cannot hold and Qt's encoder
// would turn into "?", keeps its own three-byte form instead: the logic's decoder refuses that
// as no character, so a name holding half of one is told apart from a typed question mark.
std::string core_text(QStringView text) {
    // E.g. "a", U+D800, "b": "a" is appended, then 0xD800 becomes 0xED, 0xA0, 0x80, written
    // becomes 2, and the final append adds "b".
    std::string out;
    const auto append = [&out](QStringView whole) {
        const QByteArray utf8 = whole.toUtf8();
        out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    };
    // Start of the run of text not yet appended; only lone surrogates break a run.
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        // A valid pair is skipped as a whole and left for toUtf8 to encode as one four-byte
        // character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        append(text.sliced(written, i - written));
        const char16_t half = text[i].unicode();
        out += static_cast<char>(0xE0 | half >> 12);
        out += static_cast<char>(0x80 | (half >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (half & 0x3F));
        written = i + 1;
    }
    append(text.sliced(written));
    return out;
}

// A handler runs from a copy, so it may register a replacement for itself while it runs.
template <typename Handler, typename... Args> void raise(const Handler& handler, Args&&... args) {
    if (handler) {
        // Calling through the reference would destroy the running function if it replaced its own
        // field through a register_* call.
        const Handler running = handler;
        running(std::forward<Args>(args)...);
    }
}

// Carries one signal of the root to whatever handler is registered for it when it is raised.
class CallbackRelay final : public QObject {
    Q_OBJECT

public:
    using Target = std::variant<const HubWindow::Action*, const HubWindow::IntAction*,
                                const HubWindow::TextAction*>;
    // target points at a HubWindow field rather than holding a copy, so a handler registered after
    // connect is still the one called; parented to the window, so it is deleted with it.
    CallbackRelay(Target target, QObject* parent) : QObject(parent), target_(target) {}

public slots:
    // std::get cannot mismatch here: connect pairs each relay with the fire overload whose
    // arguments come from the same member's type.
    void fire() { raise(*std::get<const HubWindow::Action*>(target_)); }
    void fire(int value) { raise(*std::get<const HubWindow::IntAction*>(target_), value); }
    void fire(const QString& text) {
        // Handlers receive UTF-8 text, converted so that a lone surrogate stays distinguishable
        // from a question mark.
        raise(*std::get<const HubWindow::TextAction*>(target_), core_text(text));
    }

private:
    Target target_;
};

QByteArray quoted(const QByteArray& name) {
    return '"' + name + '"';
}

} // namespace

struct HubWindow::Contract {
    struct Callback {
        const char* name;
        std::variant<Action HubWindow::*, IntAction HubWindow::*, TextAction HubWindow::*> handler;

        [[nodiscard]] QByteArray arguments() const {
            return std::visit([](auto member) { return QByteArray(arguments_of(member)); },
                              handler);
        }
    };

    // The signal's arguments come from the member's type: navigate_ is an IntAction, so the root
    // must declare navigate(int).
    static constexpr Callback callbacks[] = {
        {"navigate", &HubWindow::navigate_},
        {"refreshProjects", &HubWindow::refresh_projects_},
        {"searchChanged", &HubWindow::search_changed_},
        {"openProject", &HubWindow::open_project_},
        {"deleteProject", &HubWindow::delete_project_},
        {"createDefaultProject", &HubWindow::create_default_project_},
        {"cancelNewProject", &HubWindow::cancel_new_project_},
        {"chooseProjectsFolder", &HubWindow::choose_projects_folder_},
        {"openProjectFile", &HubWindow::open_project_file_},
        {"createProject", &HubWindow::create_project_},
        {"installVersion", &HubWindow::install_version_},
        {"uninstallVersion", &HubWindow::uninstall_version_},
        {"chooseInstallFolder", &HubWindow::choose_install_folder_},
    };

    // What of the contract the root lacks, one line per property or callback; empty when nothing.
    [[nodiscard]] static std::string check(const QObject& root);
    static void connect(HubWindow& hub);
};

// E.g. a QML signal navigate(string page) fails the exact lookup of navigate(int), is found by
// name below, and is reported as passing (QString), not (int).
std::string HubWindow::Contract::check(const QObject& root) {
    const QMetaObject& meta = *root.metaObject();
    QByteArrayList broken;
    for (const PropertyEntry& entry : properties) {
        // A missing name gives index -1, and property(-1) is invalid, so isValid covers the
        // missing case.
        const QMetaProperty property = meta.property(meta.indexOfProperty(entry.name));
        if (!property.isValid())
            broken << "the window has no property " + quoted(entry.name);
        else if (!property.isWritable())
            broken << "the window's property " + quoted(entry.name) + " is read-only";
        else if (!holds(property, entry.value))
            broken << "the window's property " + quoted(entry.name) + " is a " +
                          property.metaType().name() + ", which does not hold a " +
                          entry.value.name();
    }
    for (const Callback& callback : callbacks) {
        const QByteArray signature = callback.name + callback.arguments();
        if (meta.indexOfSignal(signature) >= 0)
            continue;
        QByteArray found;
        // Stops at the first signal with the callback's name; found keeps its argument list
        // without the name.
        for (int i = 0; i < meta.methodCount() && found.isEmpty(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal && method.name() == callback.name)
                found = method.methodSignature().mid(method.name().size());
        }
        if (found.isEmpty())
            broken << "the window has no signal " + quoted(signature);
        else
            broken << "the window's signal " + quoted(callback.name) + " passes " + found +
                          ", not " + callback.arguments();
    }
    // No broken lines join to an empty text, which build takes as success.
    return broken.join('\n').toStdString();
}

// Connects by QMetaMethod because the signals are declared in QML and exist only in the root's
// runtime meta-object.
void HubWindow::Contract::connect(HubWindow& hub) {
    QObject& root = *hub.root_;
    for (const Callback& callback : callbacks) {
        auto* const relay = new CallbackRelay(
            std::visit([&hub](auto member) -> CallbackRelay::Target { return &(hub.*member); },
                       callback.handler),
            &hub);
        const QMetaObject& from = *root.metaObject();
        const QMetaObject& to = *relay->metaObject();
        const QByteArray arguments = callback.arguments();
        const bool connected =
            QObject::connect(&root, from.method(from.indexOfSignal(callback.name + arguments)),
                             relay, to.method(to.indexOfSlot("fire" + arguments)));
        Q_ASSERT(connected); // the contract was checked before the root was completed
        // Q_ASSERT expands to nothing in release builds, which would leave connected unused.
        Q_UNUSED(connected);
    }
}

// The gate's target stays null until build succeeds, so posts made earlier are dropped.
HubWindow::HubWindow() : gate_(std::make_shared<PostGate>()) {}

// Closes the gate before teardown, deletes the root before the engine that created it, and then
// deletes the models, which the engine was told not to own.
HubWindow::~HubWindow() {
    close_posts();
    delete root_.data();
    engine_.reset();
    delete project_model_;
    delete version_model_;
}

HubWindowResult HubWindow::build(const QUrl& root_url) {
    std::shared_ptr<HubWindow> hub(new HubWindow());
    hub->owned_app_ = ensure_application();
    keep_to_available_graphics();
    install_accessibility();
    hub->engine_ = std::make_unique<QQmlEngine>();
    // Lets the engine resolve module imports from the application's resources.
    hub->engine_->addImportPath(QStringLiteral("qrc:/"));

    QQmlComponent component(hub->engine_.get(), root_url);
    if (component.isError())
        return {nullptr, errors_text(component.errors()).toStdString()};

    // Made before the root so that they can be written before creation completes.
    hub->project_model_ = new_project_list_model(hub.get());
    hub->version_model_ = new_version_list_model(hub.get());
    // The models belong to the window, not to whatever script last held them.
    QQmlEngine::setObjectOwnership(hub->project_model_, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(hub->version_model_, QQmlEngine::CppOwnership);
    // beginCreate builds the tree without finishing it, so the contract is checked and the models
    // are written before completion runs the tree's completion handlers.
    QObject* root = component.beginCreate(hub->engine_->rootContext());
    if (!root)
        return {nullptr, errors_text(component.errors()).toStdString()};
    if (std::string broken = Contract::check(*root); !broken.empty()) {
        // A begun creation is completed before its root is deleted.
        component.completeCreate();
        delete root;
        return {nullptr, std::move(broken)};
    }
    write(root, Property::project_model, QVariant::fromValue(hub->project_model_));
    write(root, Property::version_model, QVariant::fromValue(hub->version_model_));
    component.completeCreate();
    if (component.isError()) {
        delete root;
        return {nullptr, errors_text(component.errors()).toStdString()};
    }
    // Set before the window check, so a root that is not a window is deleted by the destructor
    // when the returned null result drops the hub.
    hub->root_ = root;
    hub->window_ = qobject_cast<QQuickWindow*>(root);
    if (!hub->window_)
        return {nullptr, "the root element is not a window"};
    hub->window_->setIcon(QIcon(QString::fromLatin1(icon_path)));
    // Posts are accepted only from here, once the root is complete and connected.
    hub->gate_->target = hub.get();
    Contract::connect(*hub);
    // Runs events queued during creation before the hub is returned.
    QCoreApplication::processEvents();
    return {hub, {}};
}

HubWindowResult hub_window_new() {
    return hub_window_new(QUrl(QString::fromLatin1(main_root_url)));
}

HubWindowResult hub_window_new(const QUrl& root) {
    HubWindowResult result = HubWindow::build(root);
    // Whether the build succeeded goes to release_startup_messages, whose text is appended to the
    // result's error.
    result.error += release_startup_messages(result.window != nullptr);
    return result;
}

std::string hub_window_run(HubWindow& hub) {
    QQuickWindow* window = hub.quick_window();
    // Graphics that cannot start leave a window that shows nothing: the run ends with Qt's
    // reason, as for a window that cannot be made, where Qt would abort. Qt may say so while the
    // window is being shown, before the event loop runs.
    std::string error;
    // Kept so it can be disconnected after the loop: the lambda captures the local error by
    // reference and must not run once this function returns.
    const QMetaObject::Connection failed =
        QObject::connect(window, &QQuickWindow::sceneGraphError, window,
                         [&error](QQuickWindow::SceneGraphError, const QString& message) {
                             // Only the first reason is kept if Qt reports several.
                             if (error.empty())
                                 error = message.toStdString();
                             QCoreApplication::exit(1);
                         });
    window->show();
    // exit() with no loop running has nothing to end, so the loop is skipped when show() already
    // failed rather than started with no way out.
    if (error.empty())
        QCoreApplication::exec();
    QObject::disconnect(failed);
    // Posts made after the loop ends report false instead of queueing work that would never run.
    hub.close_posts();
    window->hide();
    return error;
}

void HubWindow::close_posts() {
    const std::lock_guard lock(gate_->mutex);
    gate_->target = nullptr;
}

PostToUi HubWindow::poster() const {
    // Captures the shared gate, not the window, so the closure may outlive it; the lock is held
    // through invokeMethod so close_posts cannot clear the target between the check and the
    // queueing.
    return [gate = gate_](std::function<void()> closure) {
        const std::lock_guard lock(gate->mutex);
        if (!gate->target)
            return false;
        return QMetaObject::invokeMethod(gate->target, std::move(closure), Qt::QueuedConnection);
    };
}

// Each setter passes the Qt type its table entry declares, e.g. std::string as a QString, which is
// the type check verified the property holds.
void HubWindow::set_current_page(int page) {
    write(root_, Property::current_page, page);
}
void HubWindow::set_project_model(ProjectRows rows) {
    project_model_->set_rows(std::move(rows));
}
void HubWindow::set_version_model(std::vector<VersionRow> rows) {
    version_model_->set_rows(std::move(rows));
}
void HubWindow::set_current_version(const std::string& version) {
    write(root_, Property::current_version, QString::fromStdString(version));
}
void HubWindow::set_projects_folder(const std::string& folder) {
    write(root_, Property::projects_folder, QString::fromStdString(folder));
}
void HubWindow::set_new_project_dialog_open(bool open) {
    write(root_, Property::new_project_dialog_open, open);
}
void HubWindow::set_new_project_name(const std::string& name) {
    write(root_, Property::new_project_name, QString::fromStdString(name));
}
void HubWindow::set_install_folder(const std::string& folder) {
    write(root_, Property::install_folder, QString::fromStdString(folder));
}
void HubWindow::set_has_uninstalled_versions(bool value) {
    write(root_, Property::has_uninstalled_versions, value);
}

// Replaces the field that the relay reads at fire time, so a handler may be registered at any
// point, even from inside a running handler.
void HubWindow::register_navigate(IntAction handler) {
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

#include "hub_window.moc"
