/*
 * Tests a HubWindow, a QML window whose root must declare nine properties and thirteen signals.
 * The logic drives that root by registering one C++ handler per signal, by calling setters that
 * write the properties, and by giving rows to two list models that update in place. Windows come
 * from new_window or, for the contract tests, from a generated root that window_from writes to a
 * temporary file. Helpers raise each signal by name and read every property back. Further tests
 * cover the weak handle's thread rule, the ordered and closable poster, and hub_window_run.
 */
#include "hub_windows.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The thirteen callbacks by their QML names, with what each passes.
enum class Argument { None, Int, Text };
// One entry per signal: the same name picks the register_* call in register_logging and is the
// method that raise invokes on the root.
struct Callback {
    const char* name;
    Argument argument;
};
// Each entry becomes a data row of raises_only_the_latest_handler and a signal in contract_root,
// and its Argument decides what raise passes and what argument_text expects in the log.
constexpr Callback callbacks[] = {
    {"navigate", Argument::Int},
    {"refreshProjects", Argument::None},
    {"searchChanged", Argument::Text},
    {"openProject", Argument::Text},
    {"deleteProject", Argument::Text},
    {"createDefaultProject", Argument::None},
    {"cancelNewProject", Argument::None},
    {"chooseProjectsFolder", Argument::None},
    {"openProjectFile", Argument::None},
    {"createProject", Argument::Text},
    {"installVersion", Argument::Text},
    {"uninstallVersion", Argument::Text},
    {"chooseInstallFolder", Argument::None},
};

// Registers a handler for the named callback that logs "<tag> <callback> <argument>".
void register_logging(HubWindow& window, const QString& callback, const QString& tag,
                      QStringList* log) {
    // The lambdas copy the tag, the callback name and the log pointer, so they outlive this call;
    // the QStringList pointed to must stay alive for as long as the window can raise the callback.
    const auto none = [=] { log->append(tag + ' ' + callback); };
    const auto text = [=](const std::string& value) {
        log->append(tag + ' ' + callback + ' ' + QString::fromStdString(value));
    };
    // The name picks the register_* method, so a name missing from this chain fails the test
    // rather than silently registering nothing.
    if (callback == "navigate")
        window.register_navigate(
            [=](int page) { log->append(tag + ' ' + callback + ' ' + QString::number(page)); });
    else if (callback == "refreshProjects")
        window.register_refresh_projects(none);
    else if (callback == "searchChanged")
        window.register_search_changed(text);
    else if (callback == "openProject")
        window.register_open_project(text);
    else if (callback == "deleteProject")
        window.register_delete_project(text);
    else if (callback == "createDefaultProject")
        window.register_create_default_project(none);
    else if (callback == "cancelNewProject")
        window.register_cancel_new_project(none);
    else if (callback == "chooseProjectsFolder")
        window.register_choose_projects_folder(none);
    else if (callback == "openProjectFile")
        window.register_open_project_file(none);
    else if (callback == "createProject")
        window.register_create_project(text);
    else if (callback == "installVersion")
        window.register_install_version(text);
    else if (callback == "uninstallVersion")
        window.register_uninstall_version(text);
    else if (callback == "chooseInstallFolder")
        window.register_choose_install_folder(none);
    else
        QFAIL(qPrintable("no such callback: " + callback));
}

// Raises a callback the way the QML does, by emitting the root's signal.
void raise(QObject* root, const Callback& callback) {
    // invokeMethod returns false when the root has no method of that name taking those arguments,
    // so a signal missing from the root fails here with its name.
    bool raised = false;
    switch (callback.argument) {
    case Argument::None:
        raised = QMetaObject::invokeMethod(root, callback.name);
        break;
    case Argument::Int:
        // Passes 7, which argument_text expects as " 7" in the logged line.
        raised = QMetaObject::invokeMethod(root, callback.name, Q_ARG(int, 7));
        break;
    case Argument::Text:
        // Leading and trailing spaces, quotes and non-ASCII letters, so any trimming, escaping or
        // encoding loss on the way to the handler changes the logged text.
        raised = QMetaObject::invokeMethod(root, callback.name,
                                           Q_ARG(QString, QStringLiteral(" a \"b\" ção ")));
        break;
    }
    QVERIFY2(raised, callback.name);
}

// The suffix that register_logging adds after the callback name: a space and then the argument.
// For the text argument the space comes before the argument's own leading space, which gives two
// spaces, "  a \"b\" ção ".
QString argument_text(const Callback& callback) {
    switch (callback.argument) {
    case Argument::None:
        return {};
    case Argument::Int:
        return QStringLiteral(" 7");
    case Argument::Text:
        return QStringLiteral("  a \"b\" ção ");
    }
    // Reached only for a value outside the enum.
    return {};
}

// The nine properties with the QML type the window declares them with, and a value of it.
struct Declared {
    const char* name;
    const char* type;
    // A QML literal of the property's type, used as the initializer in the read-only variant of
    // the contract tests.
    const char* value;
};
constexpr Declared declared_properties[] = {
    {"currentPage", "int", "0"},
    {"projectModel", "ProjectListModel", "null"},
    {"versionModel", "VersionListModel", "null"},
    {"currentVersion", "string", "\"\""},
    {"projectsFolder", "string", "\".\""},
    {"newProjectDialogOpen", "bool", "false"},
    {"newProjectName", "string", "\"\""},
    {"installFolder", "string", "\".\""},
    {"hasUninstalledVersions", "bool", "false"},
};

// A callback's signal as the window declares it, or with arguments the logic does not expect.
QString signal_declaration(const Callback& callback, bool mistyped = false) {
    struct Arguments {
        const char* right;
        const char* wrong;
    };
    // Indexed by int(callback.argument), so the rows must keep the enum's order None, Int, Text.
    // For navigate the right form is "signal navigate(int value)" and the wrong one is "signal
    // navigate(string value)".
    constexpr Arguments by_argument[] = {
        {"()", "(int value)"},             // Argument::None
        {"(int value)", "(string value)"}, // Argument::Int
        {"(string value)", "(var value)"}, // Argument::Text
    };
    const Arguments& arguments = by_argument[int(callback.argument)];
    return QStringLiteral("signal %1%2")
        .arg(QLatin1String(callback.name),
             QLatin1String(mistyped ? arguments.wrong : arguments.right));
}

// The smallest root that keeps the window's contract, with the declaration of one name replaced
// (by nothing, to leave it out).
QByteArray contract_root(const QString& replaced = {}, const QString& replacement = {}) {
    // "import Hub" makes ProjectListModel and VersionListModel known to the QML engine, because
    // two of the declared properties use those types.
    QStringList lines{"import QtQuick", "import Hub", "Window {"};
    for (const Declared& property : declared_properties) {
        // With the default empty replaced, no name matches, so the root keeps the whole contract.
        // An empty replacement leaves a blank line, so contract_root("navigate") declares every
        // property and every signal except navigate.
        lines << (property.name == replaced
                      ? replacement
                      : QStringLiteral("property %1 %2")
                            .arg(QLatin1String(property.type), QLatin1String(property.name)));
    }
    for (const Callback& callback : callbacks)
        lines << (callback.name == replaced ? replacement : signal_declaration(callback));
    lines << "}";
    return lines.join('\n').toUtf8();
}

// Builds a window from the given root, written to a file of its own.
HubWindowResult window_from(const QByteArray& qml) {
    // The directory is removed, file included, when folder goes out of scope at return, so this
    // works only if hub_window_new has read the file before it returns.
    QTemporaryDir folder;
    QFile file(folder.filePath("Root.qml"));
    // qFatal rather than QFAIL, because QFAIL returns from the function and this one must return a
    // value.
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
        qFatal("the test root could not be written");
    file.close();
    return hub_window_new(QUrl::fromLocalFile(file.fileName()));
}

// The Window element is the QML root, so its properties and signals live on the QQuickWindow
// itself.
QObject* root_of(const HubWindow& window) {
    return window.quick_window();
}

QAbstractItemModel* model_of(const HubWindow& window, const char* property) {
    // Gives null when the property holds no object or an object that is not an item model;
    // properties() dereferences the result without checking.
    return qobject_cast<QAbstractItemModel*>(root_of(window)->property(property).value<QObject*>());
}

// The nine properties as the QML sees them (the models by their row count).
QVariantMap properties(const HubWindow& window) {
    QVariantMap values;
    for (const char* name :
         {"currentPage", "currentVersion", "projectsFolder", "newProjectDialogOpen",
          "newProjectName", "installFolder", "hasUninstalledVersions"})
        values.insert(name, root_of(window)->property(name));
    values.insert("projectModel", model_of(window, "projectModel")->rowCount());
    values.insert("versionModel", model_of(window, "versionModel")->rowCount());
    return values;
}

std::vector<ProjectRow> project_rows(int count, const std::string& tag = "p") {
    std::vector<ProjectRow> rows;
    for (int i = 0; i < count; ++i) {
        const std::string n = tag + std::to_string(i);
        // The aggregate order is path, modified text, display name, size text, as the role checks
        // in project_model_updates_in_place confirm. For count 2 and tag "p" it gives p0 and p1 at
        // "./p0.tarv" and "./p1.tarv". The same count and tag always give equal rows, which the
        // no-change update relies on.
        rows.push_back({"./" + n + ".tarv", "01/01/2020 10:00", n, "1.0 KB"});
    }
    return rows;
}

std::vector<VersionRow> version_rows() {
    std::vector<VersionRow> rows;
    for (const char* v : {"12.5", "12.4", "12"}) {
        VersionRow row;
        row.version = v;
        row.title = std::string("title ") + v;
        row.change_1 = "one";
        // Only 12.5 is current and installed; 12.4 and 12 stay uninstalled.
        row.is_current = row.version == "12.5";
        row.installed = row.is_current;
        rows.push_back(row);
    }
    return rows;
}

// Every signal by which a model tells its views that something changed.
struct ModelSpies {
    // countChanged is not a QAbstractItemModel signal, so it is connected by its string signature
    // and works only on models that declare it.
    explicit ModelSpies(QAbstractItemModel* model)
        : data(model, &QAbstractItemModel::dataChanged),
          inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved),
          reset(model, &QAbstractItemModel::modelReset),
          layout(model, &QAbstractItemModel::layoutChanged), count(model, SIGNAL(countChanged())) {}
    // A sum of zero means the views were told nothing, which is what an update with unchanged rows
    // must give.
    [[nodiscard]] int total() const {
        return int(data.size() + inserted.size() + removed.size() + moved.size() + reset.size() +
                   layout.size() + count.size());
    }
    QSignalSpy data, inserted, removed, moved, reset, layout, count;
};

QVariant role(QAbstractItemModel* model, int row, const QByteArray& name) {
    // An unknown role name maps to -1, which no role uses, so the lookup asks the model for a role
    // it does not have.
    return model->data(model->index(row, 0), model->roleNames().key(name, -1));
}

} // namespace

class TestHubWindow : public QObject {
    Q_OBJECT

private slots:
    void builds_hidden_with_its_initial_values() {
        const auto window = new_window();
        QCOMPARE(window->quick_window()->title(), QStringLiteral("Tarvendale Hub"));
        QVERIFY(!window->quick_window()->isVisible());
        // Both models exist from the start, empty, and the two folders begin as ".".
        const QVariantMap expected{{"currentPage", 0},
                                   {"currentVersion", QString()},
                                   {"projectsFolder", QStringLiteral(".")},
                                   {"newProjectDialogOpen", false},
                                   {"newProjectName", QString()},
                                   {"installFolder", QStringLiteral(".")},
                                   {"hasUninstalledVersions", false},
                                   {"projectModel", 0},
                                   {"versionModel", 0}};
        QCOMPARE(properties(*window), expected);
    }

    void raises_only_the_latest_handler_data() {
        // One row per callback, named after it and holding its index into callbacks.
        QTest::addColumn<int>("at");
        for (int i = 0; i < int(std::size(callbacks)); ++i)
            QTest::newRow(callbacks[i].name) << i;
    }
    void raises_only_the_latest_handler() {
        QFETCH(int, at);
        const Callback& callback = callbacks[at];
        const auto window = new_window();
        QStringList log;
        // Registering twice must replace the first handler, not add to it. For navigate the log
        // must read exactly "second navigate 7".
        register_logging(*window, callback.name, "first", &log);
        register_logging(*window, callback.name, "second", &log);
        raise(root_of(*window), callback);
        QCOMPARE(log, QStringList{"second " + QString(callback.name) + argument_text(callback)});
    }

    // A callback's text reaches the logic as UTF-8; half of a character, which UTF-8 cannot
    // hold, comes as its own three bytes, which the logic refuses, never as a "?" it would take.
    void a_text_reaches_the_logic_as_utf8_data() {
        // Each row pairs a QString with the exact bytes the handler must receive.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("accented") << QStringLiteral("Animação")
                                  << QByteArray("Anima\xc3\xa7\xc3\xa3o");
        QTest::newRow("a character beyond sixteen bits")
            << QStringLiteral("Cena😀") << QByteArray("Cena\xf0\x9f\x98\x80");
        QTest::newRow("a question mark") << QStringLiteral("Cena?") << QByteArray("Cena?");
        // A surrogate half without its partner becomes three bytes of its own, while a complete
        // pair, as in the emoji rows, becomes one four-byte sequence.
        QTest::newRow("a first half at the end")
            << QStringView(u"Cena\xd83d").toString() << QByteArray("Cena\xed\xa0\xbd");
        QTest::newRow("a second half at the start") << QStringView(u"\xde00"
                                                                   u"Cena")
                                                           .toString()
                                                    << QByteArray("\xed\xb8\x80"
                                                                  "Cena");
        QTest::newRow("a first half before a character")
            << QStringView(u"A\xd83d😀B").toString()
            << QByteArray("A\xed\xa0\xbd\xf0\x9f\x98\x80"
                          "B");
        QTest::newRow("the halves swapped")
            << QStringView(u"\xde00\xd83d").toString() << QByteArray("\xed\xb8\x80\xed\xa0\xbd");
    }
    void a_text_reaches_the_logic_as_utf8() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto window = new_window();
        std::vector<std::string> names;
        window->register_create_project(
            [&names](const std::string& name) { names.push_back(name); });
        QVERIFY(QMetaObject::invokeMethod(root_of(*window), "createProject", Q_ARG(QString, text)));
        // Exactly one call, carrying exactly these bytes.
        QCOMPARE(names, std::vector<std::string>{bytes.toStdString()});
    }

    // raise also checks that every signal exists, so the run proves that each unhandled signal is
    // accepted and changes no property.
    void raising_without_a_handler_does_nothing() {
        const auto window = new_window();
        const QVariantMap before = properties(*window);
        for (const Callback& callback : callbacks)
            raise(root_of(*window), callback);
        QCOMPARE(properties(*window), before);
    }

    // The logic sets properties while it holds its state lock: no set may call back into it.
    void setting_properties_runs_no_callback() {
        const auto window = new_window();
        // Every callback gets a handler, so any setter that raised a signal would leave a line in
        // the log.
        QStringList log;
        for (const Callback& callback : callbacks)
            register_logging(*window, callback.name, "handler", &log);
        window->set_current_page(2);
        window->set_project_model(project_rows(3));
        window->set_version_model(version_rows());
        window->set_current_version("12.5");
        window->set_projects_folder("/home/ana/Animações");
        window->set_new_project_dialog_open(true);
        window->set_new_project_name("Cena \"1\"");
        window->set_install_folder("/opt/tarv");
        window->set_has_uninstalled_versions(true);
        // Delivers anything a setter queued, so a queued signal could not slip past the empty-log
        // check.
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList());
        // Every property takes its new value, texts with quotes and non-ASCII letters included,
        // and each model counts three rows.
        const QVariantMap expected{{"currentPage", 2},
                                   {"currentVersion", QStringLiteral("12.5")},
                                   {"projectsFolder", QStringLiteral("/home/ana/Animações")},
                                   {"newProjectDialogOpen", true},
                                   {"newProjectName", QStringLiteral("Cena \"1\"")},
                                   {"installFolder", QStringLiteral("/opt/tarv")},
                                   {"hasUninstalledVersions", true},
                                   {"projectModel", 3},
                                   {"versionModel", 3}};
        QCOMPARE(properties(*window), expected);
    }

    void a_handler_may_replace_itself_while_it_runs() {
        const auto window = new_window();
        QStringList log;
        // The handler keeps a raw pointer, not an owning one; it is used only while the handler
        // runs, which needs a live window.
        HubWindow* w = window.get();
        window->register_navigate([w, &log](int page) {
            log << QStringLiteral("first %1").arg(page);
            // The replacement takes effect from the next raise: the current call still finishes as
            // "first 1", and the second raise goes to the new handler.
            w->register_navigate(
                [&log](int again) { log << QStringLiteral("second %1").arg(again); });
        });
        QMetaObject::invokeMethod(root_of(*window), "navigate", Q_ARG(int, 1));
        QMetaObject::invokeMethod(root_of(*window), "navigate", Q_ARG(int, 2));
        QCOMPARE(log, (QStringList{"first 1", "second 2"}));
    }

    // A root that lacks a name of the contract, or declares it so that the value or the
    // arguments cannot pass, is refused at construction, and the error names what is wrong.
    void refuses_a_root_that_breaks_the_contract_data() {
        // Each row names the contract entry to break and the declaration that replaces it; an
        // empty declaration leaves the entry out.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("declaration");
        for (const Declared& property : declared_properties) {
            const QString name = QString::fromLatin1(property.name);
            // A string property is mistyped as int and any other as string; currentPage, for
            // example, becomes "property string currentPage".
            const bool text = QByteArray(property.type) == "string";
            QTest::addRow("%s missing", property.name) << name << QString();
            // The read-only form needs an initializer, which is why Declared carries a value.
            QTest::addRow("%s read-only", property.name)
                << name
                << QStringLiteral("readonly property %1 %2: %3")
                       .arg(QLatin1String(property.type), name, QLatin1String(property.value));
            QTest::addRow("%s mistyped", property.name)
                << name << QStringLiteral("property %1 %2").arg(text ? "int" : "string", name);
        }
        QTest::addRow("projectModel of another object type") << "projectModel"
                                                             << "property Item projectModel";
        // A ProjectListModel type in versionModel must be refused, so each model property requires
        // its own model type, or an untyped declaration as the accepting test shows.
        QTest::addRow("versionModel as the project model")
            << "versionModel"
            << "property ProjectListModel versionModel";
        // Each signal is left out, given the wrong arguments, or replaced by a function of the
        // same name, so along with the property rows there are 68 cases in all.
        for (const Callback& callback : callbacks) {
            const QString name = QString::fromLatin1(callback.name);
            QTest::addRow("%s missing", callback.name) << name << QString();
            QTest::addRow("%s mistyped", callback.name)
                << name << signal_declaration(callback, true);
            QTest::addRow("%s as a function", callback.name)
                << name << QStringLiteral("function %1() {}").arg(name);
        }
    }
    void refuses_a_root_that_breaks_the_contract() {
        QFETCH(QString, name);
        QFETCH(QString, declaration);
        const HubWindowResult created = window_from(contract_root(name, declaration));
        QVERIFY(!created.window);
        const QString error = QString::fromStdString(created.error);
        // The error must contain a quote followed by the name, as in the message "the window has
        // no property \"installFolder\"".
        QVERIFY2(error.contains('"' + name), qPrintable(error));
        QVERIFY2(!error.contains('\n'), qPrintable(error)); // nothing else is reported
    }

    void accepts_a_root_that_keeps_the_contract_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("declaration");
        // Empty name and declaration keep the whole contract.
        QTest::newRow("as the window declares it") << QString() << QString();
        // Untyped var and the generic QtObject are accepted in place of the exact types, and so is
        // the typed-parameter form of a signal.
        QTest::newRow("a text as var") << "installFolder"
                                       << "property var installFolder";
        QTest::newRow("a model as an object") << "projectModel"
                                              << "property QtObject projectModel";
        QTest::newRow("a model as var") << "versionModel"
                                        << "property var versionModel";
        QTest::newRow("a signal with typed arguments") << "navigate"
                                                       << "signal navigate(page: int)";
    }
    void accepts_a_root_that_keeps_the_contract() {
        QFETCH(QString, name);
        QFETCH(QString, declaration);
        const HubWindowResult created = window_from(contract_root(name, declaration));
        QVERIFY2(created.window, created.error.c_str());
        QStringList log;
        for (const Callback& callback : callbacks)
            register_logging(*created.window, callback.name, "handler", &log);
        for (const Callback& callback : callbacks)
            raise(root_of(*created.window), callback);
        // Every signal reached its own handler once, whatever form its declaration took.
        QCOMPARE(log.size(), qsizetype(std::size(callbacks)));
        created.window->set_install_folder("/opt/tarv");
        created.window->set_current_page(1);
        QCOMPARE(root_of(*created.window)->property("installFolder").toString(),
                 QStringLiteral("/opt/tarv"));
        QCOMPARE(root_of(*created.window)->property("currentPage").toInt(), 1);
        // Even under a looser declaration the window places its model object in the property.
        QVERIFY(model_of(*created.window, "projectModel"));
    }

    // Renaming a property in the window's own QML used to build and start, with the value never
    // shown.
    void refuses_the_window_with_a_renamed_property() {
        // The window's own QML from the Qt resource system, under the path it is compiled in with.
        QFile original(QStringLiteral(":/Hub/ui/window/HubWindow.qml"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray qml = original.readAll();
        const QByteArray declaration = "property string installFolder:";
        // Makes sure the text to rename is there, so the construction below really sees the
        // renamed property.
        QVERIFY(qml.contains(declaration));
        qml.replace(declaration, "property string installPath:");
        const HubWindowResult created = window_from(qml);
        QVERIFY(!created.window);
        // The whole error is compared, so this one renamed property must be the only thing
        // reported.
        QCOMPARE(created.error, std::string("the window has no property \"installFolder\""));
    }

    void weak_handle_yields_the_window_only_on_its_thread() {
        auto window = new_window();
        const HubWindowWeak weak = hub_window_weak(window);
        // On the creating thread the weak handle gives back the same window.
        QCOMPARE(weak.upgrade(), window);

        // Both start true, so the checks pass only if the thread really wrote false.
        std::atomic<bool> yielded_copy{true};
        std::atomic<bool> yielded_made_there{true};
        // weak is copied into the lambda on this thread and copied again inside the new thread, so
        // upgrading is tested both for a copy made here and for one made there.
        std::thread([&, weak] {
            const HubWindowWeak copied_there = weak;
            yielded_copy = weak.upgrade() != nullptr;
            yielded_made_there = copied_there.upgrade() != nullptr;
        }).join();
        QVERIFY(!yielded_copy);
        QVERIFY(!yielded_made_there);
        // A refused upgrade elsewhere leaves the handle working on the creating thread.
        QCOMPARE(weak.upgrade(), window); // still there for the UI thread

        // Dropping the test's owning handle ends the window, after which upgrade gives null.
        window.reset();
        QCOMPARE(weak.upgrade(), nullptr);
    }

    void models_have_the_role_names_of_the_interface() {
        const auto window = new_window();
        const auto names = [](QAbstractItemModel* model) {
            // roleNames is a hash with no order, so both sides are sorted before they are
            // compared.
            QList<QByteArray> list = model->roleNames().values();
            std::sort(list.begin(), list.end());
            return list;
        };
        QList<QByteArray> project{"path", "modifiedText", "displayName", "sizeText"};
        QList<QByteArray> version{"version",   "title",        "change1",          "change2",
                                  "change3",   "change4",      "extraChanges",     "installState",
                                  "progress",  "progressText", "downloadSizeText", "isCurrent",
                                  "installed", "action"};
        std::sort(project.begin(), project.end());
        std::sort(version.begin(), version.end());
        QCOMPARE(names(model_of(*window, "projectModel")), project);
        QCOMPARE(names(model_of(*window, "versionModel")), version);
    }

    void project_model_updates_in_place() {
        const auto window = new_window();
        QAbstractItemModel* model = model_of(*window, "projectModel");
        // Checks every signal the model emits during the test for consistency and reports any
        // breach as a QtTest failure.
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        window->set_project_model(project_rows(3));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->property("count").toInt(), 3);
        QCOMPARE(role(model, 1, "path").toString(), QStringLiteral("./p1.tarv"));
        QCOMPARE(role(model, 1, "displayName").toString(), QStringLiteral("p1"));
        QCOMPARE(role(model, 1, "modifiedText").toString(), QStringLiteral("01/01/2020 10:00"));
        QCOMPARE(role(model, 1, "sizeText").toString(), QStringLiteral("1.0 KB"));

        {
            ModelSpies spies(model);
            window->set_project_model(project_rows(3));
            QCOMPARE(spies.total(), 0);
        }
        {
            ModelSpies spies(model);
            std::vector<ProjectRow> rows = project_rows(3);
            // Only row 2's size text differs, so one dataChanged covering row 2 to row 2 and
            // naming just the sizeText role must be the only signal.
            rows[2].size_text = "2.0 KB";
            window->set_project_model(rows);
            QCOMPARE(spies.total(), 1);
            QCOMPARE(spies.data.size(), 1);
            QCOMPARE(spies.data[0][0].value<QModelIndex>().row(), 2);
            QCOMPARE(spies.data[0][1].value<QModelIndex>().row(), 2);
            QCOMPARE(spies.data[0][2].value<QList<int>>(),
                     QList<int>{model->roleNames().key("sizeText")});
        }
        {
            ModelSpies spies(model);
            // Shrinking from three rows to one removes rows 1 to 2 in one signal, the arguments
            // being parent, first and last. Row 0 is unchanged, so no dataChanged comes, and
            // countChanged fires once.
            window->set_project_model(project_rows(1));
            QCOMPARE(spies.removed.size(), 1);
            QCOMPARE(spies.removed[0][1].toInt(), 1);
            QCOMPARE(spies.removed[0][2].toInt(), 2);
            QCOMPARE(spies.count.size(), 1);
            QCOMPARE(spies.data.size(), 0);
        }
        {
            ModelSpies spies(model);
            // Growing to four "q" rows inserts rows 1 to 3; row 0 is kept, with its texts changed
            // from p0 to q0.
            window->set_project_model(project_rows(4, "q"));
            QCOMPARE(spies.inserted.size(), 1);
            QCOMPARE(spies.inserted[0][1].toInt(), 1);
            QCOMPARE(spies.inserted[0][2].toInt(), 3);
            QCOMPARE(spies.data.size(), 1); // the one row kept changed its texts
        }
        // The second of two different lists is what the window shows.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(role(model, row, "displayName").toString(), QStringLiteral("q%1").arg(row));
        // An empty list empties the model.
        window->set_project_model({});
        QCOMPARE(model->rowCount(), 0);
    }

    void version_model_updates_in_place() {
        const auto window = new_window();
        QAbstractItemModel* model = model_of(*window, "versionModel");
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<VersionRow> rows = version_rows();
        window->set_version_model(rows);
        QCOMPARE(role(model, 0, "isCurrent").toBool(), true);
        QCOMPARE(role(model, 0, "installed").toBool(), true);
        QCOMPARE(role(model, 2, "version").toString(), QStringLiteral("12"));
        QCOMPARE(role(model, 2, "installState").toString(), QStringLiteral("idle"));
        QCOMPARE(role(model, 2, "extraChanges").toInt(), 0);

        // One install step: progress and its text change, nothing else.
        rows[1].install_state = "downloading";
        rows[1].download_size_text = "49 MB";
        window->set_version_model(rows);
        ModelSpies spies(model);
        rows[1].progress = 0.05f;
        rows[1].progress_text = "5%";
        window->set_version_model(rows);
        QCOMPARE(spies.total(), 1);
        // The third dataChanged argument is the list of roles; its order is not fixed, so both
        // lists are sorted.
        QList<int> changed = spies.data[0][2].value<QList<int>>();
        std::sort(changed.begin(), changed.end());
        QList<int> expected{model->roleNames().key("progress"),
                            model->roleNames().key("progressText")};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(changed, expected);
        QCOMPARE(spies.data[0][0].value<QModelIndex>().row(), 1);
        // The row holds a float, so the expected value is 0.05f widened to double, which is not
        // exactly 0.05.
        QCOMPARE(role(model, 1, "progress").toDouble(), double(0.05f));
        QCOMPARE(role(model, 1, "progressText").toString(), QStringLiteral("5%"));
        QCOMPARE(role(model, 1, "downloadSizeText").toString(), QStringLiteral("49 MB"));

        // The same rows again emit nothing, so the total stays at the 1 from the step above.
        window->set_version_model(rows);
        QCOMPARE(spies.total(), 1);
    }

    void posts_run_on_the_ui_thread_in_order_until_closed() {
        auto window = new_window();
        // The poster is a copy that outlives the window, as other_post shows once other has been
        // reset.
        const PostToUi post = window->poster();
        QStringList ran;
        std::vector<bool> accepted;
        QThread* const ui = QThread::currentThread();
        // Posts are made from another thread; accepted is written only there and read after join.
        std::thread([&] {
            for (int i = 0; i < 5; ++i)
                accepted.push_back(post([&ran, ui, i] {
                    ran << QStringLiteral("%1 %2").arg(i).arg(QThread::currentThread() == ui);
                }));
        }).join();
        QCOMPARE(accepted, std::vector<bool>(5, true));
        // QTRY_COMPARE keeps the event loop running, which is what delivers the posts.
        QTRY_COMPARE(ran.size(), 5);
        QCOMPARE(ran, (QStringList{"0 1", "1 1", "2 1", "3 1", "4 1"}));

        // After close_posts a post returns false and its callable never runs, even once events are
        // processed.
        window->close_posts();
        bool ran_after_close = false;
        QVERIFY(!post([&] { ran_after_close = true; }));
        QCoreApplication::processEvents();
        QVERIFY(!ran_after_close);

        // Posted but not yet run when the window goes: dropped with it.
        auto other = new_window();
        const PostToUi other_post = other->poster();
        bool ran_after_destruction = false;
        QVERIFY(other_post([&] { ran_after_destruction = true; }));
        // The post accepted before the reset is dropped with the window, and posts made afterwards
        // are refused.
        other.reset();
        QVERIFY(!other_post([&] { ran_after_destruction = true; }));
        QCoreApplication::processEvents();
        QVERIFY(!ran_after_destruction);
    }

    void run_shows_the_window_and_ends_when_it_is_closed() {
        const auto window = new_window();
        bool shown = false;
        // Fires once hub_window_run's event loop is running: it records that the window was shown
        // and then closes it, which must end the run.
        QTimer::singleShot(0, window->quick_window(), [&] {
            shown = window->quick_window()->isVisible();
            window->quick_window()->close();
        });
        // An empty string means the run ended without an error.
        QCOMPARE(hub_window_run(*window), std::string());
        QVERIFY(shown);
        QVERIFY(!window->quick_window()->isVisible());
        // Posts are refused once the run's loop has ended.
        QVERIFY(!window->poster()([] {})); // the loop has ended: posts are refused
    }
};

// The .moc include that follows supplies the meta-object code for the Q_OBJECT class declared in
// this .cpp file.
QTEST_MAIN(TestHubWindow)
#include "tst_hub_window.moc"
