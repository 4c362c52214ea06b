// The hub's text fields and the project list's scroll bar as a desktop assistive technology
// reaches them: over the accessibility bus, through the platform bridge, by the requests a screen
// reader or a test robot sends and the events it listens to. The test runs the real window on an X
// display inside a session bus of its own (CTest starts it under xvfb-run and dbus-run-session,
// once more at twice the pixel density) and skips, saying why, without them.
#include "accessibility.h"
#include "accessible_items.h"
#include "character_places.h"
#include "hub_windows.h"
#include "one_line.h"
#include "quick_items.h"
#include "text_kinds.h"
#include "user_clicks.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace {

constexpr auto accessible_interface = "org.a11y.atspi.Accessible";
constexpr auto action_interface = "org.a11y.atspi.Action";
constexpr auto component_interface = "org.a11y.atspi.Component";
constexpr auto editable_interface = "org.a11y.atspi.EditableText";
constexpr auto object_events = "org.a11y.atspi.Event.Object";
constexpr auto properties_interface = "org.freedesktop.DBus.Properties";
constexpr auto text_interface = "org.a11y.atspi.Text";
constexpr auto value_interface = "org.a11y.atspi.Value";

// The coordinate types of a node's extents: the screen's, or the window's.
constexpr uint screen_coordinates = 0;
constexpr uint window_coordinates = 1;

// A node on the bus: the connection that serves it and its object path.
struct Ref {
    QString service;
    QDBusObjectPath path;
    bool operator==(const Ref& other) const {
        return service == other.service && path == other.path;
    }
};

const QDBusArgument& operator>>(const QDBusArgument& in, Ref& ref) {
    in.beginStructure();
    in >> ref.service >> ref.path;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const Ref& ref) {
    out.beginStructure();
    out << ref.service << ref.path;
    out.endStructure();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Ref)

// What a screen reader hears of the hub's text: each text change as "insert" or "delete" with
// its offset, length and text, each caret move as "caret" and the offset, each change of the
// selection as "selection", in the order sent.
class TextEvents : public QObject {
    Q_OBJECT

public:
    QString path;
    QStringList heard;

public slots:
    void text_changed(const QDBusMessage& event) {
        if (event.path() != path)
            return;
        const QVariantList arguments = event.arguments();
        heard << QStringLiteral("%1 %2 %3 %4")
                     .arg(arguments.value(0).toString())
                     .arg(arguments.value(1).toInt())
                     .arg(arguments.value(2).toInt())
                     .arg(qvariant_cast<QDBusVariant>(arguments.value(3)).variant().toString());
    }
    void caret_moved(const QDBusMessage& event) {
        if (event.path() == path)
            heard << QStringLiteral("caret %1").arg(event.arguments().value(1).toInt());
    }
    void selection_changed(const QDBusMessage& event) {
        if (event.path() == path)
            heard << QStringLiteral("selection");
    }
};

// A request of a screen reader or a robot: the focus action or the component's focus grab, or
// one of the editable-text methods with its arguments.
struct BusRequest {
    const char* interface;
    const char* method;
    QVariantList arguments;
};

Q_DECLARE_METATYPE(BusRequest)
Q_DECLARE_METATYPE(QList<BusRequest>)

class TestAccessibilityBus : public QObject {
    Q_OBJECT

    std::shared_ptr<HubWindow> hub_;
    std::unique_ptr<WiredHub> wired_; // the real handlers, for the tests that create projects
    QDBusConnection bus_{QString()};
    QString address_; // of the accessibility bus
    QString application_;
    QStringList searches_;
    TextEvents events_;

    // The bridge answers from this thread's event loop, so every call waits with the loop
    // running. The wait ends with the reply, and a look at the call now and then ends it too: a
    // blocking call on a busy machine was once seen never to return, with its reply long due.
    QDBusMessage call(const Ref& node, const char* interface, const char* method,
                      const QVariantList& arguments = {}) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
        message.setArguments(arguments);
        return wait_for_reply(message);
    }
    QDBusMessage wait_for_reply(const QDBusMessage& message) const {
        constexpr int patience = 30000;
        QDBusPendingCall pending = bus_.asyncCall(message, patience);
        const QDeadlineTimer deadline(patience + 5000);
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (pending.isFinished() || deadline.hasExpired())
                loop.quit();
        });
        look.start(100);
        if (!pending.isFinished())
            loop.exec();
        if (!pending.isFinished())
            return QDBusMessage::createError(QDBusError::Timeout,
                                             "no reply to " + message.member());
        return pending.reply();
    }

    QList<Ref> children(const Ref& node) const {
        const QDBusMessage reply = call(node, accessible_interface, "GetChildren");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QList<Ref>>(reply.arguments().first());
    }

    // Every node below the hub's root that offers editable text, depth first.
    void editable_nodes(const Ref& node, QList<Ref>& found) const {
        const QDBusMessage reply = call(node, accessible_interface, "GetInterfaces");
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().first().toStringList().contains(editable_interface))
            found.append(node);
        for (const Ref& child : children(node))
            editable_nodes(child, found);
    }
    QList<Ref> editable_nodes() const {
        QList<Ref> found;
        editable_nodes({application_, QDBusObjectPath("/org/a11y/atspi/accessible/root")}, found);
        return found;
    }

    QQuickItem* page() const {
        return hub_->quick_window()->findChild<QQuickItem*>("ProjectsPage");
    }

    QQuickItem* item(const QString& name) const {
        return item_named(hub_->quick_window()->contentItem(), name);
    }

    // The node the bridge serves for an element: it names each node after the element's
    // accessibility id.
    Ref node_of(QQuickItem* element) const {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(element);
        return {application_, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/%1")
                                                  .arg(QAccessible::uniqueId(interface)))};
    }

    QRect extents(const Ref& node, uint coordinates) const {
        const QDBusMessage reply =
            call(node, component_interface, "GetExtents", {QVariant::fromValue(coordinates)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        int x = 0, y = 0, width = 0, height = 0;
        const QDBusArgument box = reply.arguments().first().value<QDBusArgument>();
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        return {x, y, width, height};
    }

    QStringList action_names(const Ref& node) const {
        const QDBusMessage count = call(node, properties_interface, "Get",
                                        {QString(action_interface), QString("NActions")});
        QStringList names;
        const int actions =
            qvariant_cast<QDBusVariant>(count.arguments().value(0)).variant().toInt();
        for (int i = 0; i < actions; ++i)
            names << call(node, action_interface, "GetName", {i}).arguments().value(0).toString();
        return names;
    }

    // Sends the request as a screen reader does: the focus action only if the node offers it.
    void send(const Ref& node, const BusRequest& request) const {
        if (QString(request.method) == "DoAction") {
            const int index =
                action_names(node).indexOf(QAccessibleActionInterface::setFocusAction());
            if (index >= 0)
                call(node, action_interface, "DoAction", {index});
            return;
        }
        const QDBusMessage reply = call(node, request.interface, request.method, request.arguments);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    // Every event the bridge sent before it answers a call has reached the test once the answer
    // has and the test's own loop has run.
    void settle(const Ref& node) const {
        call(node, accessible_interface, "GetRoleName");
        QCoreApplication::processEvents();
    }

    // Listens to the field's text events once the bridge sends them: it learns of the listener
    // the test registered at the start asynchronously.
    void listen_to(QQuickItem* field) {
        const Ref node = node_of(field);
        events_.path = node.path.path();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                events_.heard.clear();
                const bool once = field->property("text").toString() == "listening";
                field->setProperty("text", once ? "listening again" : "listening");
                settle(node);
                return !events_.heard.isEmpty();
            }(),
            30000);
    }

    // Keys reach the window as the platform hands them over, each handled before the next
    // request goes over the bus, as it is long before a user's next step. (The test library's
    // keys wait in the event queue of an X display.)
    void type(const QKeySequence& keys) {
        for (int i = 0; i < keys.count(); ++i) {
            const Qt::Key key = keys[i].key();
            const Qt::KeyboardModifiers modifiers = keys[i].keyboardModifiers();
            const QString text =
                modifiers == Qt::NoModifier && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde
                    ? QString(QChar(key)).toLower()
                    : QString();
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, modifiers, text);
                QGuiApplication::sendEvent(hub_->quick_window(), &event);
            }
        }
    }

    // Text that an input method hands over, in one key event.
    void type(const QString& text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, text);
            QGuiApplication::sendEvent(hub_->quick_window(), &event);
        }
    }

    // The named field holding `before` with the given selection, focused, its events heard from
    // here on.
    QQuickItem* listened_field(const QString& name, const QString& before, int selection_start,
                               int cursor) {
        if (name == "NameInput")
            open_dialog();
        QQuickItem* field = item(name);
        if (!field)
            return nullptr;
        listen_to(field);
        field->setProperty("text", before);
        QMetaObject::invokeMethod(field, "select", Q_ARG(int, selection_start), Q_ARG(int, cursor));
        field->forceActiveFocus();
        QGuiApplication::clipboard()->setText("ab");
        settle(node_of(field));
        events_.heard.clear();
        return field;
    }

    // The text a screen reader rebuilds from the insertions and deletions it heard.
    static QString rebuilt(QString text, const QStringList& heard) {
        for (const QString& event : heard) {
            const QString kind = event.section(' ', 0, 0);
            const int offset = event.section(' ', 1, 1).toInt();
            const int length = event.section(' ', 2, 2).toInt();
            if (kind == "insert")
                text.insert(offset, event.section(' ', 3));
            else if (kind == "delete")
                text.remove(offset, length);
        }
        return text;
    }

    // A click waits in the display's event queue; what it does is waited for.
    void open_dialog() {
        user_click(item("NewProjectButton"));
        QTRY_VERIFY(item("NameInput"));
    }

    // The list holding the projects "P00" to "P29", more than it shows at once.
    void show_many_projects() {
        hub_->set_project_model(numbered_project_rows(30));
        QTRY_VERIFY(item("ProjectList"));
    }

    // How far the list is scrolled down from the top of its content.
    qreal list_position() const {
        const auto* cards = item("ProjectList")->property("contentItem").value<QQuickItem*>();
        return cards->property("contentY").toReal() - cards->property("originY").toReal();
    }

    // Whether the project's card stands whole in the list's visible area.
    bool shows_project(const QString& name) const {
        QQuickItem* list = item("ProjectList");
        for (QQuickItem* card : items_named(list, "ProjectCard")) {
            if (card->property("displayName").toString() != name)
                continue;
            const QRectF box =
                card->mapRectToItem(list, QRectF(0, 0, card->width(), card->height()));
            return QRectF(0, 0, list->width(), list->height()).contains(box);
        }
        return false;
    }

    double current_value(const Ref& node) const {
        const QDBusMessage reply =
            call(node, properties_interface, "Get", {QString(value_interface), "CurrentValue"});
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toDouble();
    }

    // A step sent to a scroll bar as a screen reader sends it, by the action's name, or a value.
    void scroll(const Ref& bar, const QString& request, double value) const {
        if (request == "value set") {
            const QDBusMessage reply = call(bar, properties_interface, "Set",
                                            {QString(value_interface), "CurrentValue",
                                             QVariant::fromValue(QDBusVariant(value))});
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        } else {
            const int index = action_names(bar).indexOf(request);
            QVERIFY2(index >= 0, qPrintable(request));
            call(bar, action_interface, "DoAction", {index});
        }
        settle(bar);
    }

    // The warnings the hub writes, from any thread, kept until taken.
    struct Warnings {
        std::mutex mutex;
        QStringList written;
        QtMessageHandler next = nullptr;
    };
    static Warnings& warnings() {
        static Warnings heard;
        return heard;
    }
    static QStringList take_warnings() {
        const std::lock_guard lock(warnings().mutex);
        return std::exchange(warnings().written, {});
    }
    static void hear_warning(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
        if (type == QtWarningMsg) {
            const std::lock_guard lock(warnings().mutex);
            warnings().written << message;
        }
        warnings().next(type, context, message);
    }

private slots:
    void initTestCase() {
        // Heard behind whatever the hub puts in front, which it does as it builds its first window.
        warnings().next = qInstallMessageHandler(hear_warning);
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
        qRegisterMetaType<BusRequest>();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display: run under xvfb-run to reach the accessibility bus");
        const QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            QSKIP("no session bus: run under dbus-run-session to reach the accessibility bus");
        const QDBusMessage address = session.call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
            QSKIP(qPrintable("no accessibility bus (at-spi2-core): " + address.errorMessage()));
        address_ = address.arguments().first().toString();
        bus_ = QDBusConnection::connectToBus(address_, "accessibility-test");
        QVERIFY2(bus_.isConnected(), qPrintable(bus_.lastError().message()));

        QVERIFY(bus_.connect(QString(), QString(), object_events, "TextChanged", &events_,
                             SLOT(text_changed(QDBusMessage))));
        QVERIFY(bus_.connect(QString(), QString(), object_events, "TextCaretMoved", &events_,
                             SLOT(caret_moved(QDBusMessage))));
        QVERIFY(bus_.connect(QString(), QString(), object_events, "TextSelectionChanged", &events_,
                             SLOT(selection_changed(QDBusMessage))));
        for (const QString event :
             {"object:text-changed", "object:text-caret-moved", "object:text-selection-changed"}) {
            const QDBusMessage registered =
                wait_for_reply(QDBusMessage::createMethodCall(
                                   "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                   "org.a11y.atspi.Registry", "RegisterEvent")
                               << event << QStringList() << QString());
            QVERIFY2(registered.type() == QDBusMessage::ReplyMessage,
                     qPrintable(registered.errorMessage()));
        }
    }

    void init() {
        open_projects_window(hub_, searches_);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page());
        hub_->quick_window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(hub_->quick_window()));

        // The registry lists the hub once its bridge has registered it.
        const Ref registry{"org.a11y.atspi.Registry",
                           QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        QTRY_VERIFY_WITH_TIMEOUT(!children(registry).isEmpty(), 30000);
        application_ = children(registry).first().service;
    }
    void cleanup() {
        hub_.reset();
        wired_.reset();
    }

    // The node a row names: an element by its name, the scroll bar of a list of many projects,
    // the window, the application's root, the tree's own node that holds the root, or a path
    // that names no element.
    Ref target(const QString& name) {
        const auto at = [this](const QString& path) {
            return Ref{application_, QDBusObjectPath(path)};
        };
        if (name == "root")
            return at("/org/a11y/atspi/accessible/root");
        if (name == "tree")
            return at("/org/a11y/atspi/accessible");
        if (name == "no element")
            return at("/org/a11y/atspi/accessible/1");
        if (name == "window")
            return at(QStringLiteral("/org/a11y/atspi/accessible/%1")
                          .arg(QAccessible::uniqueId(
                              QAccessible::queryAccessibleInterface(hub_->quick_window()))));
        if (name == "SearchField with a leading zero") {
            const Ref field = node_of(item("SearchField"));
            return at(field.path.path().replace("/accessible/", "/accessible/0"));
        }
        if (name == "scroll bar") {
            show_many_projects();
            return node_of(scroll_bar_of(item("ProjectList"), Qt::Vertical));
        }
        return node_of(item(name));
    }

    // A message sent to a node, with no interface named when `interface` is empty.
    QDBusMessage send_message(const Ref& node, const QString& interface, const QString& method,
                              const QVariantList& arguments) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
        message.setArguments(arguments);
        return wait_for_reply(message);
    }

    // Every message an accessibility client sends gets an answer: the answer a well-formed one
    // asks for, or the error that says what is wrong with it, at once; and none ends the hub or
    // holds it. After each, the hub still answers as it did.
    void every_message_is_answered_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error"); // none for an answer
        const QString properties = properties_interface;
        const QString accessible = accessible_interface;
        const QString application = "org.a11y.atspi.Application";
        const QString editable = editable_interface;
        const QString text = text_interface;
        const QString value = value_interface;
        const QVariant screen = QVariant::fromValue(screen_coordinates);
        const QVariant none = QVariant::fromValue(0u);
        const auto variant = [](const QVariant& inner) {
            return QVariant::fromValue(QDBusVariant(inner));
        };
        constexpr int largest = std::numeric_limits<int>::max();
        constexpr int smallest = std::numeric_limits<int>::min();
        // Properties, as a D-Bus browser reads them first.
        QTest::newRow("all properties of the root")
            << "root" << properties << "GetAll" << QVariantList{accessible} << "";
        QTest::newRow("all properties of a field's text")
            << "SearchField" << properties << "GetAll" << QVariantList{text} << "";
        QTest::newRow("all properties of every interface")
            << "ProjectsTitle" << properties << "GetAll" << QVariantList{""} << "";
        QTest::newRow("all properties of an interface without any")
            << "SearchField" << properties << "GetAll" << QVariantList{editable} << "";
        QTest::newRow("all properties of nothing")
            << "root" << properties << "GetAll" << QVariantList{} << "InvalidArgs";
        QTest::newRow("all properties of an interface the element lacks")
            << "ProjectsTitle" << properties << "GetAll" << QVariantList{value}
            << "UnknownInterface";
        QTest::newRow("a property of no interface")
            << "root" << properties << "Get" << QVariantList{"", "ToolkitName"} << "";
        QTest::newRow("a property without its name")
            << "root" << properties << "Get" << QVariantList{accessible} << "InvalidArgs";
        QTest::newRow("a property of nothing")
            << "root" << properties << "Get" << QVariantList{} << "InvalidArgs";
        QTest::newRow("a property that is none")
            << "root" << properties << "Get" << QVariantList{accessible, "Colour"} << "InvalidArgs";
        QTest::newRow("a property of an interface the element lacks")
            << "ProjectsTitle" << properties << "Get" << QVariantList{value, "CurrentValue"}
            << "UnknownInterface";
        QTest::newRow("a value set without the value")
            << "scroll bar" << properties << "Set" << QVariantList{value, "CurrentValue"}
            << "InvalidArgs";
        QTest::newRow("a value set of another type")
            << "scroll bar" << properties << "Set"
            << QVariantList{value, "CurrentValue", variant(1)} << "InvalidArgs";
        QTest::newRow("a property that cannot be set")
            << "root" << properties << "Set" << QVariantList{accessible, "Name", variant("x")}
            << "InvalidArgs";
        QTest::newRow("the application's id set")
            << "root" << properties << "Set" << QVariantList{application, "Id", variant(7)} << "";
        // Properties sent as methods.
        QTest::newRow("the current value set as a method")
            << "scroll bar" << value << "SetCurrentValue" << QVariantList{0.5} << "";
        QTest::newRow("the application's id set as a method")
            << "root" << application << "SetId" << QVariantList{5} << "UnknownMethod";
        QTest::newRow("a property read as a method")
            << "ProjectsTitle" << accessible << "GetName" << QVariantList{} << "UnknownMethod";
        // Interfaces the element lacks.
        QTest::newRow("a cut from a text") << "ProjectsTitle" << editable << "CutText"
                                           << QVariantList{0, smallest} << "UnknownInterface";
        QTest::newRow("a deletion from the window")
            << "window" << editable << "DeleteText" << QVariantList{0, -1000000}
            << "UnknownInterface";
        QTest::newRow("an insertion into a text")
            << "ProjectsTitle" << editable << "InsertText" << QVariantList{0, "Name", largest}
            << "UnknownInterface";
        QTest::newRow("the window's text")
            << "window" << text << "GetText" << QVariantList{0, -1} << "UnknownInterface";
        QTest::newRow("the application's locale of an element")
            << "SearchField" << application << "GetLocale" << QVariantList{none}
            << "UnknownInterface";
        QTest::newRow("an interface nobody has")
            << "SearchField"
            << "org.example.Nothing"
            << "Anything" << QVariantList{} << "UnknownInterface";
        // Offsets past the text.
        QTest::newRow("an insertion longer than its text")
            << "SearchField" << editable << "InsertText" << QVariantList{0, "Name", largest} << "";
        QTest::newRow("a cut to the smallest end")
            << "SearchField" << editable << "CutText" << QVariantList{0, smallest} << "";
        QTest::newRow("a deletion from far before the start")
            << "SearchField" << editable << "DeleteText" << QVariantList{smallest, 2} << "";
        QTest::newRow("the extents up to the largest end")
            << "SearchField" << text << "GetRangeExtents" << QVariantList{0, largest, screen} << "";
        QTest::newRow("the extents from the smallest start")
            << "SearchField" << text << "GetRangeExtents" << QVariantList{smallest, 0, screen}
            << "";
        QTest::newRow("the extents of a text's whole range")
            << "ProjectsTitle" << text << "GetRangeExtents" << QVariantList{0, largest, screen}
            << "";
        QTest::newRow("a selection up to the largest end")
            << "SearchField" << text << "SetSelection" << QVariantList{0, smallest, largest} << "";
        QTest::newRow("the ranges within a rectangle")
            << "SearchField" << text << "GetBoundedRanges"
            << QVariantList{0, 0, 4000, 4000, screen, none, none} << "";
        QTest::newRow("the ranges within a rectangle of a text")
            << "ProjectsTitle" << text << "GetBoundedRanges"
            << QVariantList{smallest, smallest, largest, largest, screen, none, none} << "";
        QTest::newRow("the ranges within a rectangle past the largest coordinate")
            << "SearchField" << text << "GetBoundedRanges"
            << QVariantList{100000, 100000, largest, largest, screen, none, none} << "";
        // Messages that match nothing.
        QTest::newRow("a path that names no element")
            << "no element" << accessible << "GetRole" << QVariantList{} << "UnknownObject";
        QTest::newRow("the tree's own node")
            << "tree" << accessible << "GetRole" << QVariantList{} << "UnknownObject";
        QTest::newRow("the description of no element")
            << "no element"
            << "org.freedesktop.DBus.Introspectable"
            << "Introspect" << QVariantList{} << "UnknownObject";
        QTest::newRow("a method its interface lacks")
            << "SearchField" << accessible << "GetColour" << QVariantList{} << "UnknownMethod";
        QTest::newRow("arguments of the wrong types")
            << "SearchField" << text << "GetText" << QVariantList{"a", "b"} << "InvalidArgs";
        QTest::newRow("too few arguments")
            << "SearchField" << text << "GetCharacterExtents" << QVariantList{0} << "InvalidArgs";
        QTest::newRow("too many arguments")
            << "SearchField" << text << "GetNSelections" << QVariantList{0} << "InvalidArgs";
        QTest::newRow("an action the element lacks")
            << "SearchField" << action_interface << "DoAction" << QVariantList{99} << "InvalidArgs";
        QTest::newRow("a coordinate type that is none")
            << "SearchField" << component_interface << "GetExtents"
            << QVariantList{QVariant::fromValue(3u)} << "InvalidArgs";
        QTest::newRow("a text's coordinate type that is none")
            << "SearchField" << text << "GetOffsetAtPoint"
            << QVariantList{0, 0, QVariant::fromValue(7u)} << "InvalidArgs";
        QTest::newRow("a rectangle's clipping that is none")
            << "SearchField" << text << "GetBoundedRanges"
            << QVariantList{0, 0, 10, 10, screen, QVariant::fromValue(4u), none} << "InvalidArgs";
        QTest::newRow("an element's number spelt with a leading zero")
            << "SearchField with a leading zero" << accessible << "GetRole" << QVariantList{}
            << "UnknownObject";
        QTest::newRow("a text boundary that is none")
            << "SearchField" << text << "GetTextAtOffset"
            << QVariantList{0, QVariant::fromValue(42u)} << "InvalidArgs";
        QTest::newRow("the description with an argument")
            << "root"
            << "org.freedesktop.DBus.Introspectable"
            << "Introspect" << QVariantList{"x"} << "InvalidArgs";
        // Well-formed messages that reach no method of the bridge's own.
        QTest::newRow("a method without its interface") << "SearchField"
                                                        << ""
                                                        << "GetRoleName" << QVariantList{} << "";
        QTest::newRow("a property without its interface")
            << "SearchField"
            << ""
            << "Get" << QVariantList{text, "CharacterCount"} << "";
        QTest::newRow("the description of the root") << "root"
                                                     << "org.freedesktop.DBus.Introspectable"
                                                     << "Introspect" << QVariantList{} << "";
        QTest::newRow("the description of the tree's own node")
            << "tree"
            << "org.freedesktop.DBus.Introspectable"
            << "Introspect" << QVariantList{} << "";
        QTest::newRow("a peer's ping without its interface") << "SearchField"
                                                             << ""
                                                             << "Ping" << QVariantList{} << "";
        QTest::newRow("the machine's id without its interface")
            << "root"
            << ""
            << "GetMachineId" << QVariantList{} << "";
        QTest::newRow("a peer's ping with an argument")
            << "root"
            << ""
            << "Ping" << QVariantList{1} << "InvalidArgs";
        QTest::newRow("the application's bus address")
            << "root" << application << "GetApplicationBusAddress" << QVariantList{} << "";
    }
    void every_message_is_answered() {
        QFETCH(QString, to);
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        QQuickItem* search = item("SearchField");
        search->setProperty("text", "cena");
        const Ref node = target(to);

        const QDBusMessage reply = send_message(node, interface, method, arguments);
        if (error.isEmpty())
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        else
            QCOMPARE(reply.errorName(), "org.freedesktop.DBus.Error." + error);

        const QString held = search->property("text").toString();
        QCOMPARE(call(node_of(search), text_interface, "GetText", {0, -1}).arguments().value(0),
                 QVariant(held));
        const QDBusMessage title = call(node_of(item("ProjectsTitle")), properties_interface, "Get",
                                        {QString(accessible_interface), "Name"});
        QCOMPARE(qvariant_cast<QDBusVariant>(title.arguments().value(0)).variant(),
                 QVariant("Projetos"));
    }

    // An error names what it refuses, but no more of a name sent than the bus lets a name be.
    void an_error_repeats_no_more_of_a_name_than_the_bus_allows() {
        const QString name(1000000, u'x');
        const QDBusMessage reply = call(target("root"), properties_interface, "Get",
                                        {QString(accessible_interface), name});
        QCOMPARE(reply.errorName(), QString("org.freedesktop.DBus.Error.InvalidArgs"));
        QVERIFY2(reply.errorMessage().size() < 300, qPrintable(reply.errorMessage().left(300)));
    }

    // Where the bridge already serves the bus when the hub's accessibility is installed (a
    // window built once accessibility is on), the guard takes its place in front of it.
    void the_guard_takes_the_place_of_a_bridge_that_serves_already() {
        QDBusConnection bridge_bus("a11y");
        QVERIFY(bridge_bus.isConnected());
        const QString tree = "/org/a11y/atspi/accessible";
        QObject* controller =
            bridge_bus.objectRegisteredAt("/org/a11y/atspi/registry/deviceeventcontroller");
        QVERIFY(controller);
        auto* bridge =
            controller->findChild<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bridge);
        QVERIFY(bridge_bus.objectRegisteredAt(tree) != bridge);
        bridge_bus.unregisterObject(tree);
        QVERIFY(bridge_bus.registerVirtualObject(tree, bridge, QDBusConnection::SubPath));

        install_accessibility();
        QVERIFY(bridge_bus.objectRegisteredAt(tree) != bridge);
        const Ref root = target("root");
        const QDBusMessage all =
            call(root, properties_interface, "GetAll", {QString(accessible_interface)});
        QVERIFY2(all.type() == QDBusMessage::ReplyMessage, qPrintable(all.errorMessage()));
        QVERIFY(qdbus_cast<QVariantMap>(all.arguments().value(0)).contains("Name"));
        QCOMPARE(call(root, "org.a11y.atspi.Application", "SetId", {5}).errorName(),
                 QString("org.freedesktop.DBus.Error.UnknownMethod"));
    }

    // The registry gives the application an id as it registers it, and reads it back.
    void the_application_keeps_the_id_it_is_given() {
        const Ref root = target("root");
        const QString application = "org.a11y.atspi.Application";
        const QDBusMessage set = call(root, properties_interface, "Set",
                                      {application, "Id", QVariant::fromValue(QDBusVariant(42))});
        QVERIFY2(set.type() == QDBusMessage::ReplyMessage, qPrintable(set.errorMessage()));
        const QDBusMessage got = call(root, properties_interface, "Get", {application, "Id"});
        QCOMPARE(qvariant_cast<QDBusVariant>(got.arguments().value(0)).variant(), QVariant(42));
        const QDBusMessage all = call(root, properties_interface, "GetAll", {application});
        QCOMPARE(qdbus_cast<QVariantMap>(all.arguments().value(0)).value("Id"), QVariant(42));
    }

    // A property's value as a test can compare it: its type and what it holds, a reference to a
    // node as the node's service and path.
    static QString property_value(const QVariant& value) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>())
            return property_value(qvariant_cast<QDBusVariant>(value).variant());
        if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentSignature() != "(so)")
                return "unread " + argument.currentSignature();
            Ref ref;
            argument >> ref;
            return "(so) " + ref.service + " " + ref.path.path();
        }
        return QString(value.typeName()) + " " + value.toString();
    }

    // Every node of the window with many projects and the dialog open, the root first.
    QList<Ref> every_node_of_a_full_window() {
        show_many_projects();
        open_dialog();
        QList<Ref> nodes{target("root")};
        for (qsizetype i = 0; i < nodes.size(); ++i)
            nodes.append(children(nodes[i]));
        return nodes;
    }

    // Every property of every node of the window reads alike one by one and all at once: all of
    // an interface's properties are those it declares, each with the value a read of it gives.
    void all_properties_read_as_each_does() {
        const QList<Ref> nodes = every_node_of_a_full_window();
        static const QRegularExpression declared(
            R"re(<interface name="([^"]+)">(.*?)</interface>)re",
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression property(R"re(<property [^>]*name="([^"]+)")re");
        QSet<QString> met;
        for (const Ref& node : nodes) {
            const QString description =
                call(node, "org.freedesktop.DBus.Introspectable", "Introspect")
                    .arguments()
                    .value(0)
                    .toString();
            for (const QRegularExpressionMatch& interface : declared.globalMatch(description)) {
                const QString name = interface.captured(1);
                met << name;
                QStringList names;
                for (const QRegularExpressionMatch& each :
                     property.globalMatch(interface.captured(2)))
                    names << each.captured(1);
                const QDBusMessage all = call(node, properties_interface, "GetAll", {name});
                QVERIFY2(all.type() == QDBusMessage::ReplyMessage,
                         qPrintable(node.path.path() + " " + name + ": " + all.errorMessage()));
                const auto values = qdbus_cast<QVariantMap>(all.arguments().value(0));
                QStringList got = values.keys();
                got.sort();
                names.sort();
                QCOMPARE(got, names);
                for (const QString& each : names) {
                    const QDBusMessage one = call(node, properties_interface, "Get", {name, each});
                    QVERIFY2(one.type() == QDBusMessage::ReplyMessage,
                             qPrintable(each + ": " + one.errorMessage()));
                    QCOMPARE(property_value(values.value(each)),
                             property_value(one.arguments().value(0)));
                }
            }
        }
        // The walk met the elements of every kind: the application, texts, fields, the scroll
        // bar.
        for (const QString kind : {"Application", "Text", "EditableText", "Value", "Action"})
            QVERIFY2(met.contains("org.a11y.atspi." + kind), qPrintable(kind));
    }

    // A label reads through its text interface as it shows: a test robot that asks for a label's
    // text, its length or a part of it gets the text the label shows.
    void every_label_reads_the_text_it_shows() {
        const QList<Ref> nodes = every_node_of_a_full_window();
        QStringList read;
        for (const Ref& node : nodes) {
            QAccessibleInterface* element =
                QAccessible::accessibleInterface(node.path.path().section(u'/', -1).toUInt());
            const QObject* label = element ? element->object() : nullptr;
            if (!label || !label->inherits("QQuickText"))
                continue;
            const QString shown = label->property("text").toString();
            read << shown;
            const auto text = [&](const char* method, const QVariantList& arguments) {
                return call(node, text_interface, method, arguments).arguments().value(0);
            };
            QCOMPARE(text("GetText", {0, -1}), QVariant(shown));
            QCOMPARE(text("GetText", {1, 3}), QVariant(shown.mid(1, 2)));
            const QDBusMessage count = call(node, properties_interface, "Get",
                                            {QString(text_interface), "CharacterCount"});
            QCOMPARE(qvariant_cast<QDBusVariant>(count.arguments().value(0)).variant(),
                     QVariant(static_cast<int>(shown.size())));
            QCOMPARE(text("GetCharacterAtOffset", {0}).toInt(),
                     shown.isEmpty() ? 0 : static_cast<int>(shown.front().unicode()));
            const QVariantList word =
                call(node, text_interface, "GetTextAtOffset", {0, QVariant::fromValue(1u)})
                    .arguments();
            // The first word, from the start to where the next starts.
            const int end = word.value(2).toInt();
            QVERIFY2(word.value(1).toInt() == 0 && (shown.isEmpty() || end > 0) &&
                         word.value(0).toString() == shown.left(end),
                     qPrintable(QStringLiteral("\"%1\": \"%2\" %3-%4")
                                    .arg(shown, word.value(0).toString())
                                    .arg(word.value(1).toInt())
                                    .arg(end)));
        }
        // The walk met the page's title, a project's name and the dialog's texts.
        for (const QString label : {"Projetos", "P00", "Criar"})
            QVERIFY2(read.contains(label), qPrintable(read.join(", ")));
    }

    // A message the guard refuses leaves nothing on standard error, whatever it holds: Qt's bus
    // library warns of an empty signature as it reads one, though the bus carries such a value.
    // Qt's bus library sends none, so the message comes from another client of the bus.
    void a_refused_message_leaves_no_warning() {
        const QString busctl = QStandardPaths::findExecutable("busctl");
        if (busctl.isEmpty())
            QSKIP("busctl (systemd) is not installed: it sends a value Qt's bus library cannot");
        take_warnings();
        QProcess client;
        client.start(busctl, {"--address=" + address_, "call", application_,
                              node_of(item("SearchField")).path.path(), accessible_interface,
                              "GetChildAtIndex", "g", ""});
        // The hub answers from this thread's event loop.
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 30000);
        const QString said = QString::fromUtf8(client.readAllStandardError());
        QVERIFY2(said.contains("takes \"i\""), qPrintable(said));
        QCOMPARE(take_warnings(), QStringList());
    }

    // Each request reaches the search field as one edit: searchChanged once, with the whole text.
    void search_field_edits_over_the_bus_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("after");
        QTest::newRow("contents set")
            << "SetTextContents" << QVariantList{"animação"} << "animação";
        QTest::newRow("text inserted") << "InsertText" << QVariantList{4, " 2", 2} << "cena 2";
        QTest::newRow("text deleted") << "DeleteText" << QVariantList{1, 3} << "ca";
        // The bridge resizes an inserted text to the length sent, in UTF-16 units, whatever
        // the client meant by it.
        QTest::newRow("text inserted with a length past its end")
            << "InsertText" << QVariantList{4, " 2", 12} << "cena 2";
        QTest::newRow("text inserted with a negative length, all of it")
            << "InsertText" << QVariantList{4, " 2", -1} << "cena 2";
        QTest::newRow("text inserted with the largest length")
            << "InsertText" << QVariantList{4, " 2", std::numeric_limits<int>::max()} << "cena 2";
        QTest::newRow("text inserted with its length in bytes")
            << "InsertText" << QVariantList{4, " ação", 7} << "cena ação";
        QTest::newRow("text inserted with a length that cuts a character")
            << "InsertText" << QVariantList{4, "😀😃", 3} << "cena😀";
        QTest::newRow("text deleted from a negative start")
            << "DeleteText" << QVariantList{-3, 1} << "ena";
    }
    void search_field_edits_over_the_bus() {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, after);

        const QList<Ref> editable = editable_nodes();
        QCOMPARE(editable.size(), 1);
        auto* field = page()->findChild<QQuickItem*>("SearchField");
        QVERIFY(field);
        field->setProperty("text", "cena");
        searches_.clear();

        const QDBusMessage reply =
            call(editable.first(), editable_interface, qPrintable(method), arguments);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QCOMPARE(reply.arguments().value(0).toBool(), true);
        QCOMPARE(field->property("text").toString(), after);
        QCOMPARE(searches_, QStringList{after});
    }

    // The new project's name typed by assistive technology is the page's name, as if typed.
    void name_field_takes_its_contents_over_the_bus() {
        const QList<Ref> before = editable_nodes();
        hub_->set_new_project_dialog_open(true);
        QList<Ref> name;
        QTRY_VERIFY_WITH_TIMEOUT((name = editable_nodes()).size() == 2, 30000);
        name.removeAll(before.value(0));
        QCOMPARE(name.size(), 1);

        const QDBusMessage reply =
            call(name.first(), editable_interface, "SetTextContents", {"cena nova"});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QCOMPARE(page()->property("newProjectName").toString(), QString("cena nova"));
        QVERIFY(searches_.isEmpty());
    }

    // A field's extents are the field's own rectangle, placed as Qt Quick places every element
    // (the title is one of Qt Quick's own), whatever the field holds and wherever the window
    // stands. The extents in the window's coordinates start at the field's place in the window.
    void the_fields_report_their_own_rectangle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("empty search field") << "SearchField"
                                            << "" << QSize(200, 34);
        QTest::newRow("search field running past its end")
            << "SearchField"
            << "uma pesquisa muito longa que passa da largura do campo" << QSize(200, 34);
        QTest::newRow("empty name field") << "NameInput"
                                          << "" << QSize(256, 28);
        QTest::newRow("name field running past its end")
            << "NameInput"
            << "um nome de projeto comprido que não cabe no campo" << QSize(256, 28);
        QTest::newRow("a text of Qt Quick's own") << "ProjectsTitle"
                                                  << "" << QSize();
    }
    void the_fields_report_their_own_rectangle() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QSize, size);

        QQuickWindow* window = hub_->quick_window();
        window->setPosition(60, 40);
        QTRY_COMPARE(window->position(), QPoint(60, 40));
        if (name == "NameInput")
            open_dialog();
        QQuickItem* element = item(name);
        QVERIFY(element);
        if (!text.isEmpty()) {
            element->setProperty("text", text);
            element->setProperty("cursorPosition", static_cast<int>(text.size()));
        }
        QVERIFY(QQuickTest::qWaitForPolish(window));
        if (size.isEmpty())
            size = QSize(static_cast<int>(element->width()), static_cast<int>(element->height()));

        const QPoint scene = element->mapToScene(QPointF(0, 0)).toPoint();
        const Ref node = node_of(element);
        QCOMPARE(extents(node, screen_coordinates), QRect(window->mapToGlobal(scene), size));
        QCOMPARE(extents(node, window_coordinates), QRect(scene, size));
    }

    // Every request that takes or gives coordinates takes and gives them in the type it names:
    // the screen's, the window's (from its corner) and the element's parent's (from the parent's
    // corner), with the window away from the screen's corner; and no other type.
    void every_coordinate_type_places_alike_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("the window") << "window";
        QTest::newRow("the search field") << "SearchField";
        QTest::newRow("a title") << "ProjectsTitle";
        QTest::newRow("the name field") << "NameInput";
    }
    void every_coordinate_type_places_alike() {
        QFETCH(QString, name);
        QQuickWindow* window = hub_->quick_window();
        window->setPosition(100, 60);
        QTRY_COMPARE(window->position(), QPoint(100, 60));
        if (name == "NameInput")
            open_dialog();
        if (name != "window")
            item(name)->setProperty("text", "cena ab");
        QVERIFY(QQuickTest::qWaitForPolish(window));
        const Ref node = target(name);
        const QRect screen = extents(node, screen_coordinates);
        QVERIFY(!screen.isEmpty());
        const QDBusMessage parent_got = call(node, properties_interface, "Get",
                                             {QString(accessible_interface), QString("Parent")});
        Ref parent;
        qvariant_cast<QDBusVariant>(parent_got.arguments().value(0))
                .variant()
                .value<QDBusArgument>() >>
            parent;
        const QPoint origins[] = {QPoint(), window->mapToGlobal(QPoint()),
                                  extents(parent, screen_coordinates).topLeft()};
        const auto numbers = [&](const char* interface, const char* method,
                                 const QVariantList& arguments) {
            const QVariantList got = call(node, interface, method, arguments).arguments();
            return QRect(got.value(0).toInt(), got.value(1).toInt(), got.value(2).toInt(),
                         got.value(3).toInt());
        };
        // Qt Quick's own texts place no character of theirs.
        const bool text = name == "SearchField" || name == "NameInput";
        const QRect letter =
            text ? numbers(text_interface, "GetCharacterExtents", {1, screen_coordinates})
                 : QRect();
        const QRect range =
            text ? numbers(text_interface, "GetRangeExtents", {0, -1, screen_coordinates})
                 : QRect();
        for (uint type = 0; type < 3; ++type) {
            const QPoint origin = origins[type];
            const QString in = QStringLiteral("in coordinates of type %1").arg(type);
            QCOMPARE(extents(node, type), screen.translated(-origin));
            const QVariantList position =
                call(node, component_interface, "GetPosition", {QVariant::fromValue(type)})
                    .arguments();
            QCOMPARE(QPoint(position.value(0).toInt(), position.value(1).toInt()),
                     screen.topLeft() - origin);
            const QPoint middle = screen.center() - origin;
            const QPoint before = screen.topLeft() - origin - QPoint(1, 1);
            const auto contains = [&](const QPoint& point) {
                return call(node, component_interface, "Contains",
                            {point.x(), point.y(), QVariant::fromValue(type)})
                    .arguments()
                    .value(0)
                    .toBool();
            };
            QVERIFY2(contains(middle) && !contains(before), qPrintable(in));
            const QDBusMessage at = call(node, component_interface, "GetAccessibleAtPoint",
                                         {middle.x(), middle.y(), QVariant::fromValue(type)});
            const QDBusMessage at_screen =
                call(node, component_interface, "GetAccessibleAtPoint",
                     {screen.center().x(), screen.center().y(), screen_coordinates});
            QCOMPARE(property_value(at.arguments().value(0)),
                     property_value(at_screen.arguments().value(0)));
            if (!text)
                continue;
            QCOMPARE(numbers(text_interface, "GetCharacterExtents", {1, QVariant::fromValue(type)}),
                     letter.translated(-origin));
            QCOMPARE(numbers(text_interface, "GetRangeExtents", {0, -1, QVariant::fromValue(type)}),
                     range.translated(-origin));
            const QPoint on_letter = letter.center() - origin;
            QCOMPARE(call(node, text_interface, "GetOffsetAtPoint",
                          {on_letter.x(), on_letter.y(), QVariant::fromValue(type)})
                         .arguments()
                         .value(0)
                         .toInt(),
                     1);
            const QDBusMessage ranges =
                call(node, text_interface, "GetBoundedRanges",
                     {on_letter.x(), on_letter.y(), 1, 1, QVariant::fromValue(type),
                      QVariant::fromValue(0u), QVariant::fromValue(0u)});
            const QDBusArgument found = ranges.arguments().value(0).value<QDBusArgument>();
            QList<QPair<int, int>> spans;
            found.beginArray();
            while (!found.atEnd()) {
                int start = -1;
                int end = -1;
                QString content;
                QDBusVariant unused;
                found.beginStructure();
                found >> start >> end >> content >> unused;
                found.endStructure();
                spans.append({start, end});
            }
            found.endArray();
            QCOMPARE(spans, (QList<QPair<int, int>>{{1, 2}}));
        }
        // The bus names no fourth type.
        QCOMPARE(
            call(node, component_interface, "GetExtents", {QVariant::fromValue(3u)}).errorName(),
            QString("org.freedesktop.DBus.Error.InvalidArgs"));
    }

    // A screen reader hears of every edit once, as the text removed and inserted at its offset,
    // and of the caret's move, whether the user types, deletes, cuts or pastes, or a screen
    // reader itself sets, inserts or deletes text. It hears whole characters, so the text it
    // rebuilds from what it heard is the field's: a change that would begin or end between the
    // halves of a character is heard from that character's start or to its end.
    void every_edit_is_heard_once_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("typed"); // what an input method hands over, after the keys
        QTest::addColumn<BusRequest>("request");
        QTest::addColumn<QStringList>("heard");
        const BusRequest none{};
        const QKeySequence typed_x(Qt::Key_X);
        const QKeySequence no_keys;
        const QString nothing;
        QTest::newRow("a letter typed")
            << "SearchField"
            << "" << 0 << 0 << typed_x << nothing << none << QStringList{"insert 0 1 x", "caret 1"};
        QTest::newRow("a letter typed into a run of it")
            << "SearchField"
            << "xx" << 1 << 1 << typed_x << nothing << none
            << QStringList{"insert 1 1 x", "caret 2"};
        QTest::newRow("a letter typed over a selection")
            << "SearchField"
            << "cena" << 1 << 3 << typed_x << nothing << none
            << QStringList{"delete 1 2 en", "insert 1 1 x", "selection", "caret 2"};
        QTest::newRow("the text selected")
            << "SearchField"
            << "cena" << 4 << 4 << QKeySequence(QKeySequence::SelectAll) << nothing << none
            << QStringList{"selection"};
        QTest::newRow("a letter deleted backwards")
            << "SearchField"
            << "cena" << 4 << 4 << QKeySequence(Qt::Key_Backspace) << nothing << none
            << QStringList{"delete 3 1 a", "caret 3"};
        QTest::newRow("a letter deleted forwards")
            << "SearchField"
            << "cena" << 0 << 0 << QKeySequence(Qt::Key_Delete) << nothing << none
            << QStringList{"delete 0 1 c"};
        QTest::newRow("the text cut")
            << "SearchField"
            << "cena" << 0 << 4 << QKeySequence(QKeySequence::Cut) << nothing << none
            << QStringList{"delete 0 4 cena", "selection", "caret 0"};
        QTest::newRow("a text pasted")
            << "SearchField"
            << "cena" << 4 << 4 << QKeySequence(QKeySequence::Paste) << nothing << none
            << QStringList{"insert 4 2 ab", "caret 6"};
        QTest::newRow("contents set over the bus")
            << "SearchField"
            << "cena" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "SetTextContents", {"animação"}}
            << QStringList{"caret 8", "delete 0 4 cena", "insert 0 8 animação"};
        QTest::newRow("contents set over the bus into an empty field")
            << "SearchField"
            << "" << 0 << 0 << no_keys << nothing
            << BusRequest{editable_interface, "SetTextContents", {"cena"}}
            << QStringList{"insert 0 4 cena", "caret 4"};
        QTest::newRow("contents emptied over the bus")
            << "SearchField"
            << "cena" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "SetTextContents", {""}}
            << QStringList{"delete 0 4 cena", "caret 0"};
        QTest::newRow("text inserted over the bus")
            << "SearchField"
            << "cena" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "InsertText", {4, " 2", 2}}
            << QStringList{"insert 4 2  2", "caret 6"};
        QTest::newRow("text deleted over the bus")
            << "SearchField"
            << "cena" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "DeleteText", {1, 3}}
            << QStringList{"delete 1 2 en", "caret 2"};
        QTest::newRow("text pasted over the bus")
            << "SearchField"
            << "cena" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "PasteText", {0}}
            << QStringList{"insert 0 2 ab", "caret 6"};
        QTest::newRow("a letter deleted behind a caret that cannot tell which")
            << "SearchField"
            << "abxx" << 0 << 0 << no_keys << nothing
            << BusRequest{editable_interface, "DeleteText", {3, 4}} << QStringList{"delete 2 1 x"};
        QTest::newRow("a selection's text deleted with the text before it over the bus")
            << "SearchField"
            << "abcdef" << 1 << 2 << no_keys << nothing
            << BusRequest{editable_interface, "DeleteText", {0, 3}}
            << QStringList{"delete 0 3 abc", "caret 0", "selection"};
        QTest::newRow("the selection moved by a text inserted before it")
            << "SearchField"
            << "x" << 0 << 1 << no_keys << nothing
            << BusRequest{editable_interface, "InsertText", {0, "y", 1}}
            << QStringList{"insert 0 1 y", "selection", "caret 2"};
        QTest::newRow("a letter typed into the name")
            << "NameInput"
            << "" << 0 << 0 << typed_x << nothing << none << QStringList{"insert 0 1 x", "caret 1"};
        QTest::newRow("the name set over the bus")
            << "NameInput"
            << "cena" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "SetTextContents", {"nova"}}
            << QStringList{"delete 0 4 cena", "insert 0 4 nova"};
        QTest::newRow("an emoji typed over one that begins alike")
            << "SearchField"
            << "a😀😃b" << 1 << 3 << no_keys << "😁" << none
            << QStringList{"delete 1 2 😀", "insert 1 2 😁", "selection"};
        // U+1F389 and U+1F789 share their second half.
        QTest::newRow("an emoji typed over one that ends alike")
            << "SearchField"
            << "a🎉" << 1 << 3 << no_keys << "🞉" << none
            << QStringList{"delete 1 2 🎉", "insert 1 2 🞉", "selection"};
        QTest::newRow("the first of two emoji that begin alike deleted")
            << "SearchField"
            << "😁😀" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "DeleteText", {0, 2}}
            << QStringList{"delete 0 2 😁", "caret 2"};
        QTest::newRow("half an emoji deleted over the bus")
            << "SearchField"
            << "A😀B" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "DeleteText", {1, 2}}
            << QStringList{"delete 1 2 😀", "caret 2"};
        QTest::newRow("a letter inserted between an emoji's halves over the bus")
            << "SearchField"
            << "A😀B" << 4 << 4 << no_keys << nothing
            << BusRequest{editable_interface, "InsertText", {2, "x", 1}}
            << QStringList{"insert 3 1 x", "caret 5"};
    }
    void every_edit_is_heard_once() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, cursor);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, typed);
        QFETCH(BusRequest, request);
        QFETCH(QStringList, heard);

        QQuickItem* field = listened_field(name, before, selectionStart, cursor);
        QVERIFY(field);

        if (!keys.isEmpty())
            type(keys);
        if (!typed.isEmpty())
            type(typed);
        if (request.method)
            send(node_of(field), request);
        settle(node_of(field));
        QCOMPARE(events_.heard, heard);
        QCOMPARE(rebuilt(before, events_.heard), field->property("text").toString());
    }

    // Whatever a screen reader reads, copies, cuts, pastes, or where it puts the caret or a
    // selection, goes in and comes out in whole characters. A range read is taken as a deletion
    // takes it (widened to whole characters, a negative start as the text's start, the ends in
    // either order), so a cut puts on the clipboard what it removes; a pasted text leaves out
    // every half of a character; a caret or a selection's end between a character's halves
    // stands behind the character, so that what is typed or deleted there leaves it whole. The
    // part of a selection that lay in a text deleted goes with it, so what is cut or typed over
    // afterwards is what is left of the selection, never half a character.
    void every_path_keeps_characters_whole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<BusRequest>>("requests");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("clipboardAfter");
        QTest::addColumn<QString>("answer"); // what the last request replies, if it is a text
        const QString emoji = "A😀B";
        const QString halves = QStringView(u"\xde00x\xd83dy\xd83d").toString();
        const QKeySequence no_keys;
        const auto get = [](int start, int end) {
            return BusRequest{text_interface, "GetText", {start, end}};
        };
        const auto copy = [](int start, int end) {
            return BusRequest{editable_interface, "CopyText", {start, end}};
        };
        const auto cut = [](int start, int end) {
            return BusRequest{editable_interface, "CutText", {start, end}};
        };
        const auto paste = [](int at) { return BusRequest{editable_interface, "PasteText", {at}}; };
        const auto caret = [](int at) {
            return BusRequest{text_interface, "SetCaretOffset", {at}};
        };
        const auto select = [](int start, int end) {
            return BusRequest{text_interface, "SetSelection", {0, start, end}};
        };
        const auto remove = [](int start, int end) {
            return BusRequest{editable_interface, "DeleteText", {start, end}};
        };
        for (const QString name : {"SearchField", "NameInput"}) {
            const auto row = [&name](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(name), what) << name;
            };
            row("half an emoji copied and pasted")
                << emoji << "ab" << QList{copy(2, 4), paste(0)} << no_keys << "😀BA😀B"
                << "😀B" << QString();
            row("halves of characters pasted") << "cena" << halves << QList{paste(1)} << no_keys
                                               << "cxyena" << halves << QString();
            row("a letter typed at a caret set inside an emoji")
                << emoji << "ab" << QList{caret(2)} << QKeySequence(Qt::Key_X) << "A😀xB"
                << "ab" << QString();
            row("deleted backwards from a caret set inside an emoji")
                << emoji << "ab" << QList{caret(2)} << QKeySequence(Qt::Key_Backspace) << "AB"
                << "ab" << QString();
            row("deleted forwards from a caret set inside an emoji")
                << emoji << "ab" << QList{caret(2)} << QKeySequence(Qt::Key_Delete) << "A😀"
                << "ab" << QString();
            row("a letter typed over a selection ending inside an emoji")
                << emoji << "ab" << QList{select(0, 2)} << QKeySequence(Qt::Key_X) << "xB"
                << "ab" << QString();
            row("a letter typed over a selection starting inside an emoji")
                << emoji << "ab" << QList{select(2, 4)} << QKeySequence(Qt::Key_X) << "A😀x"
                << "ab" << QString();
            row("half an emoji read")
                << emoji << "ab" << QList{get(0, 2)} << no_keys << emoji << "ab"
                << "A😀";
            row("read from a negative start") << "hello"
                                              << "ab" << QList{get(-1, 3)} << no_keys << "hello"
                                              << "ab"
                                              << "hel";
            row("read with the ends swapped") << "abcdef"
                                              << "ab" << QList{get(5, 1)} << no_keys << "abcdef"
                                              << "ab"
                                              << "bcde";
            row("read to the end") << "hello"
                                   << "ab" << QList{get(2, -1)} << no_keys << "hello"
                                   << "ab"
                                   << "llo";
            row("read past the end") << "hello"
                                     << "ab" << QList{get(3, 99)} << no_keys << "hello"
                                     << "ab"
                                     << "lo";
            row("half an emoji cut") << emoji << "ab" << QList{cut(2, 4)} << no_keys << "A"
                                     << "😀B" << QString();
            row("the other half of an emoji cut")
                << emoji << "ab" << QList{cut(0, 2)} << no_keys << "B"
                << "A😀" << QString();
            row("cut from a negative start") << "hello"
                                             << "ab" << QList{cut(-1, 3)} << no_keys << "lo"
                                             << "hel" << QString();
            row("cut with the ends swapped") << "abcdef"
                                             << "ab" << QList{cut(5, 1)} << no_keys << "af"
                                             << "bcde" << QString();
            row("copied with the ends swapped, from inside an emoji")
                << emoji << "ab" << QList{copy(4, 2)} << no_keys << emoji << "😀B" << QString();
            // A selection that lay in the text removed goes with it, whichever way it was made.
            row("typed once a selection was deleted from before an emoji")
                << "ab😀😀c😀d"
                << "ab" << QList{select(0, 1), remove(0, 2)} << QKeySequence(Qt::Key_X) << "x😀😀c😀d"
                << "ab" << QString();
            // Nothing is left selected, so the cut key cuts nothing.
            row("cut once a selection made backwards was deleted from before an emoji")
                << "ab😀😀c😀d"
                << "ab" << QList{select(1, 0), remove(0, 2)} << QKeySequence(QKeySequence::Cut)
                << "😀😀c😀d"
                << "ab" << QString();
            row("typed once a selection was deleted")
                << "abcdef"
                << "ab" << QList{select(2, 3), remove(1, 4)} << QKeySequence(Qt::Key_X) << "axef"
                << "ab" << QString();
            row("cut once the start of a selection was deleted")
                << "abc😀d"
                << "ab" << QList{select(1, 5), remove(0, 2)} << QKeySequence(QKeySequence::Cut)
                << "d"
                << "c😀" << QString();
        }
    }
    void every_path_keeps_characters_whole() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, clipboard);
        QFETCH(QList<BusRequest>, requests);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, after);
        QFETCH(QString, clipboardAfter);
        QFETCH(QString, answer);

        QQuickItem* field = listened_field(name, before, 0, 0);
        QVERIFY(field);
        QGuiApplication::clipboard()->setText(clipboard);
        const Ref node = node_of(field);
        QString replied;
        for (const BusRequest& request : requests) {
            const QDBusMessage reply =
                call(node, request.interface, request.method, request.arguments);
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
            replied = reply.arguments().value(0).toString();
        }
        type(keys);
        settle(node);

        QCOMPARE(field->property("text").toString(), after);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
        if (!answer.isNull())
            QCOMPARE(replied, answer);
        QCOMPARE(rebuilt(before, events_.heard), after);
    }

    // A cut key with nothing selected, any key the platform takes as a cut, changes nothing in
    // either field: the text, the caret and the clipboard stay as they were, the field makes no
    // edit and a screen reader hears nothing. Qt Quick's text input deletes the character after
    // the caret and leaves the clipboard alone, so a letter, a flag or a joined emoji would be
    // lost, not cut. A selection is cut as ever, whole characters to the clipboard in one edit.
    void a_cut_key_with_nothing_selected_changes_nothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("clipboardAfter"); // "ab" before
        QTest::addColumn<QStringList>("heard");
        const QString flag = "a🇧🇷b";
        const QString family = "a👨\u200d👩\u200d👧b"; // an emoji of three, joined
        const QStringList nothing;
        for (const QString name : {"SearchField", "NameInput"}) {
            for (const QKeySequence& cut : QKeySequence::keyBindings(QKeySequence::Cut)) {
                const auto row = [&name, &cut](const char* what) -> QTestData& {
                    return QTest::addRow("%s, %s: %s", qPrintable(name), qPrintable(cut.toString()),
                                         what)
                           << name << cut;
                };
                row("before a letter") << "cena" << 1 << 1 << "cena"
                                       << "ab" << nothing;
                row("before a flag") << flag << 1 << 1 << flag << "ab" << nothing;
                row("before a joined emoji") << family << 1 << 1 << family << "ab" << nothing;
                // A guard: Qt Quick's input has nothing to delete after the caret here either.
                row("at the end") << "cena" << 4 << 4 << "cena"
                                  << "ab" << nothing;
                // A guard: a selection is cut as it always was.
                row("a flag selected")
                    << flag << 0 << 5 << "b"
                    << "a🇧🇷" << QStringList{"delete 0 5 a🇧🇷", "selection", "caret 0"};
            }
        }
    }
    void a_cut_key_with_nothing_selected_changes_nothing() {
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, cursor);
        QFETCH(QString, after);
        QFETCH(QString, clipboardAfter);
        QFETCH(QStringList, heard);

        QQuickItem* field = listened_field(name, before, selectionStart, cursor);
        QVERIFY(field);
        QSignalSpy edits(field, SIGNAL(textChanged()));
        type(keys);
        settle(node_of(field));

        QCOMPARE(field->property("text").toString(), after);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
        QCOMPARE(edits.count(), after == before ? 0 : 1);
        QCOMPARE(events_.heard, heard);
        // The caret stays, or stands where the selection cut began, with nothing selected.
        const int caret = std::min(selectionStart, cursor);
        QCOMPARE(field->property("cursorPosition").toInt(), caret);
        QCOMPARE(field->property("selectionStart").toInt(), caret);
        QCOMPARE(field->property("selectionEnd").toInt(), caret);
    }

    // The field's length limit, 32,767 UTF-16 units, cuts what comes in only between whole
    // characters, whichever way it comes: set, inserted or pasted over the bus, typed, committed
    // by an input method or pasted by keys. What fits goes in as one edit, heard as it is; a
    // character that does not fit whole is left out, and a text of which nothing fits changes
    // nothing, as a key typed into a full field does.
    void the_length_limit_cuts_between_whole_characters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("way"); // set, inserted, pasted, typed, committed, pasted by keys
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        constexpr int limit = 32767;
        const QString emoji = "😀";
        const QString short_of_full(limit - 1, QLatin1Char('a'));
        const QString two_short(limit - 2, QLatin1Char('a'));
        const QString three_short(limit - 3, QLatin1Char('a'));
        const QString full(limit, QLatin1Char('a'));
        const QString halves = QStringView(u"\xde00x\xd83dy\xd83d").toString();
        for (const QString name : {"SearchField", "NameInput"}) {
            const auto row = [&name](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(name), what) << name;
            };
            row("20,000 emoji set")
                << "" << 0 << 0 << "set" << emoji.repeated(20000) << emoji.repeated(limit / 2);
            for (const QString way :
                 {"inserted", "pasted", "typed", "committed", "pasted by keys"}) {
                row(qPrintable(QStringLiteral("an emoji %1 one unit short of full").arg(way)))
                    << short_of_full << limit - 1 << limit - 1 << way << emoji << short_of_full;
            }
            for (const QString way :
                 {"inserted", "pasted", "typed", "committed", "pasted by keys"}) {
                row(qPrintable(QStringLiteral("two emoji %1 three units short of full").arg(way)))
                    << three_short << limit - 3 << limit - 3 << way << emoji + emoji
                    << three_short + emoji;
            }
            row("an emoji typed over a selected letter of a full field")
                << full << limit - 1 << limit << "typed" << emoji << full;
            row("an emoji typed over two selected letters of a full field")
                << full << limit - 2 << limit << "typed" << emoji << two_short + emoji;
            row("a letter typed into a full field") << full << limit << limit << "typed"
                                                    << "x" << full;
            row("halves of characters pasted by keys")
                << "cena" << 4 << 4 << "pasted by keys" << halves << "cenaxy";
        }
    }
    void the_length_limit_cuts_between_whole_characters() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, cursor);
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QString, after);

        QQuickItem* field = listened_field(name, before, selectionStart, cursor);
        QVERIFY(field);
        const Ref node = node_of(field);
        QSignalSpy edits(field, SIGNAL(textChanged()));
        QDBusMessage reply; // to a request over the bus
        if (way == "set") {
            reply = call(node, editable_interface, "SetTextContents", {text});
        } else if (way == "inserted") {
            reply = call(node, editable_interface, "InsertText", {cursor, text, int(text.size())});
        } else if (way == "pasted") {
            QGuiApplication::clipboard()->setText(text);
            reply = call(node, editable_interface, "PasteText", {cursor});
        } else if (way == "typed") {
            type(text);
        } else if (way == "committed") {
            QCOMPARE(QGuiApplication::focusObject(), field);
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QGuiApplication::sendEvent(field, &commit);
        } else {
            QGuiApplication::clipboard()->setText(text);
            type(QKeySequence::Paste);
        }
        settle(node);

        const QString held = field->property("text").toString();
        const auto described = [](const QString& text) {
            return QStringLiteral("%1 units ending \"%2\"").arg(text.size()).arg(text.right(6));
        };
        QVERIFY2(held == after, qPrintable(described(held) + ", not " + described(after)));
        QCOMPARE(edits.count(), after == before ? 0 : 1);
        // A request answers that it was done only where it changed the text.
        if (reply.type() != QDBusMessage::InvalidMessage) {
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
            QCOMPARE(reply.arguments().value(0).toBool(), after != before);
        }
        QVERIFY2(rebuilt(before, events_.heard) == after, qPrintable(events_.heard.join('\n')));
    }

    // A screen reader reads a field by its characters, words, sentences and its line, at the
    // caret and around it: every item whole, the text's end holding none but the line, an offset
    // of -1 the text's end and -2 the caret. A word or a sentence runs from its start to the start
    // of the next, or from its end to the end of the next, as the boundary asked for says: the
    // blanks and marks between two words go with the word before, or with the word after.
    void the_text_is_read_item_by_item_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("offset");
        QTest::addColumn<uint>("boundary");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        constexpr uint character = 0; // the bus's text boundaries
        constexpr uint word_start = 1;
        constexpr uint word_end = 2;
        constexpr uint sentence_start = 3;
        constexpr uint line_start = 5;
        const QString at = "GetTextAtOffset";
        const QString before = "GetTextBeforeOffset";
        const QString after = "GetTextAfterOffset";
        const QString words = "ab cd";
        QTest::newRow("the word at the end")
            << "SearchField" << words << at << 5 << word_start << "" << 5 << 5;
        QTest::newRow("the word at -1")
            << "SearchField" << words << at << -1 << word_end << "" << 5 << 5;
        QTest::newRow("the word at the end of the name")
            << "NameInput" << words << at << 5 << word_start << "" << 5 << 5;
        QTest::newRow("the sentence at the end")
            << "SearchField" << words << at << 5 << sentence_start << "" << 5 << 5;
        QTest::newRow("the line at the end")
            << "SearchField" << words << at << 5 << line_start << words << 0 << 5;
        QTest::newRow("the word at a blank, from its start")
            << "SearchField" << words << at << 2 << word_start << "ab " << 0 << 3;
        QTest::newRow("the word at a blank, from its end")
            << "SearchField" << words << at << 2 << word_end << " cd" << 2 << 5;
        QTest::newRow("the word before the end")
            << "SearchField" << words << before << 5 << word_start << "cd" << 3 << 5;
        QTest::newRow("the word before the caret")
            << "SearchField" << words << before << -2 << word_start << "cd" << 3 << 5;
        QTest::newRow("the word after the first")
            << "SearchField" << words << after << 0 << word_start << "cd" << 3 << 5;
        QTest::newRow("the word after the last")
            << "SearchField" << words << after << 3 << word_start << "" << 5 << 5;
        QTest::newRow("the word before the first")
            << "SearchField" << words << before << 1 << word_end << "" << 0 << 0;
        QTest::newRow("the character before the start")
            << "SearchField" << words << before << 0 << character << "" << 0 << 0;
        QTest::newRow("the character at the end")
            << "SearchField" << words << at << 5 << character << "" << 5 << 5;
        QTest::newRow("a word past the end")
            << "SearchField" << words << at << 9 << word_start << "" << -1 << -1;
        QTest::newRow("a word before the start")
            << "SearchField" << words << at << -5 << word_end << "" << -1 << -1;
        QTest::newRow("the character at an emoji's second half")
            << "SearchField"
            << "A😀B" << at << 2 << character << "😀" << 1 << 3;
        QTest::newRow("the character before an emoji's second half")
            << "SearchField"
            << "A😀B" << before << 2 << character << "A" << 0 << 1;
        QTest::newRow("the character after an emoji's second half")
            << "SearchField"
            << "A😀B" << after << 2 << character << "B" << 3 << 4;
    }
    void the_text_is_read_item_by_item() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, method);
        QFETCH(int, offset);
        QFETCH(uint, boundary);
        QFETCH(QString, item);
        QFETCH(int, start);
        QFETCH(int, end);

        const int caret = static_cast<int>(before.size());
        QQuickItem* field = listened_field(name, before, caret, caret);
        QVERIFY(field);
        const QDBusMessage reply =
            call(node_of(field), text_interface, qPrintable(method), {offset, boundary});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        const QVariantList answer = reply.arguments();
        QCOMPARE(answer.value(0).toString(), item);
        QCOMPARE(answer.value(1).toInt(), start);
        QCOMPARE(answer.value(2).toInt(), end);
    }

    // Texts read from the start to the end, at every unit of each item, stepping to it from the
    // item before and from the one after: by words from their starts and from their ends, and by
    // sentences. A word is what the caret skips with Ctrl+Right: it stops at the marks Qt's text
    // fields stop at (a full stop, a comma, an apostrophe), not at others (guillemets) nor where
    // the script changes.
    void the_text_is_read_from_start_to_end_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("boundary");
        QTest::addColumn<QStringList>("items");
        constexpr uint word_start = 1;
        constexpr uint word_end = 2;
        constexpr uint sentence_start = 3;
        constexpr uint sentence_end = 4;
        const auto row = [](const QString& text, uint boundary) -> QTestData& {
            return QTest::addRow("\"%s\" by %u", qPrintable(text), boundary) << text << boundary;
        };
        row("lorem ipsum dolor", word_start) << QStringList{"lorem ", "ipsum ", "dolor"};
        row("lorem ipsum dolor", word_end) << QStringList{"lorem", " ipsum", " dolor"};
        row("Olá, mundo. ab", word_start) << QStringList{"Olá", ", ", "mundo", ". ", "ab"};
        row("Olá, mundo. ab", word_end) << QStringList{"Olá", ",", " mundo", ".", " ab"};
        row("«Já?» d'água, 3,5 l.", word_start)
            << QStringList{"«Já", "?", "» ", "d", "'", "água", ", ", "3", ",", "5 ", "l", "."};
        row("«Já?» d'água, 3,5 l.", word_end)
            << QStringList{"«Já", "?", "»", " d", "'", "água", ",", " 3", ",", "5", " l", "."};
        row("abcשלום日本語 def", word_start) << QStringList{"abcשלום日本語 ", "def"};
        row("abcשלום日本語 def", word_end) << QStringList{"abcשלום日本語", " def"};
        row("  ab  ", word_start) << QStringList{"  ", "ab  "};
        row("  ab  ", word_end) << QStringList{"  ab", "  "};
        row("Olá. Até logo.", sentence_start) << QStringList{"Olá. ", "Até logo."};
        row("Olá. Até logo.", sentence_end) << QStringList{"Olá.", " Até logo."};
    }
    void the_text_is_read_from_start_to_end() {
        QFETCH(QString, text);
        QFETCH(uint, boundary);
        QFETCH(QStringList, items);
        QQuickItem* field = listened_field("SearchField", text, 0, 0);
        QVERIFY(field);
        const Ref node = node_of(field);
        const auto read = [&](const char* method, int offset) {
            const QVariantList answer =
                call(node, text_interface, method, {offset, boundary}).arguments();
            return QStringLiteral("\"%1\" %2-%3")
                .arg(answer.value(0).toString())
                .arg(answer.value(1).toInt())
                .arg(answer.value(2).toInt());
        };
        int start = 0;
        int previous = 0; // the start of the item before
        for (const QString& item : items) {
            const int end = start + static_cast<int>(item.size());
            const QString expected = QStringLiteral("\"%1\" %2-%3").arg(item).arg(start).arg(end);
            for (int offset = start; offset < end; ++offset)
                QCOMPARE(read("GetTextAtOffset", offset), expected);
            if (start > 0)
                QCOMPARE(read("GetTextAfterOffset", previous), expected);
            QCOMPARE(read("GetTextBeforeOffset", end), expected);
            previous = std::exchange(start, end);
        }
        QCOMPARE(start, static_cast<int>(text.size()));
    }

    // A screen reader that follows the caret's word moves reads, after each, the word that starts
    // at the caret, and the word it moved over runs from the one caret to the other: the words are
    // what the field's own Ctrl+Right and Ctrl+Left skip, in every script, direction and mix of
    // them, blanks and marks included.
    void a_word_move_lands_where_a_word_starts_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin") << "lorem ipsum dolor";
        QTest::newRow("marks") << "Olá, mundo. (ab) x-y/z «Já?» d'água, 3,5 l.";
        QTest::newRow("scripts changing with no blank") << "abcשלום日本語def ok";
        QTest::newRow("Hebrew") << "שלום עולם, 12 שנים";
        QTest::newRow("Arabic") << "مرحبا بالعالم ١٢٣";
        QTest::newRow("Japanese") << "日本語のテキスト、です。次";
        QTest::newRow("Thai") << "ภาษาไทย ง่าย";
        QTest::newRow("blanks and tabs") << "  lead\t\ttabs   trail  ";
        QTest::newRow("emoji and flags") << "emoji 😀😃 e 🇧🇷 👍🏽ok";
        QTest::newRow("separators drawn as blanks") << "a\u2028b\u2029c\uFFFCd";
    }
    void a_word_move_lands_where_a_word_starts() {
        QFETCH(QString, text);
        QQuickItem* field = listened_field("SearchField", text, 0, 0);
        QVERIFY(field);
        const Ref node = node_of(field);
        const auto word_at = [&](int offset) {
            const QVariantList answer =
                call(node, text_interface, "GetTextAtOffset", {offset, 1u}).arguments();
            return QPair<int, int>(answer.value(1).toInt(), answer.value(2).toInt());
        };
        const int size = static_cast<int>(text.size());
        for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Right, Qt::CTRL | Qt::Key_Left}) {
            for (const int from : {0, size}) {
                field->setProperty("cursorPosition", from);
                int caret = from;
                for (int moves = 0; moves <= size; ++moves) {
                    type(QKeySequence(keys));
                    const int moved = field->property("cursorPosition").toInt();
                    if (moved == caret)
                        break;
                    const QString where = QStringLiteral("%1 from %2 to %3")
                                              .arg(QKeySequence(keys).toString())
                                              .arg(caret)
                                              .arg(moved);
                    QVERIFY2(word_at(moved).first == moved, qPrintable(where));
                    QVERIFY2(word_at(-2).first == moved, qPrintable(where));
                    const int low = std::min(caret, moved);
                    QVERIFY2(word_at(low) == qMakePair(low, std::max(caret, moved)),
                             qPrintable(where));
                    caret = moved;
                }
            }
        }
    }

    // A copy or a cut gives the clipboard the text it copies or takes away: where a range holds
    // nothing, or the field takes no edit, the clipboard keeps what it held.
    void an_empty_copy_or_cut_leaves_the_clipboard_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("beneathTheDialog");
        QTest::addColumn<QString>("after"); // the field's text, and the clipboard's if it changed
        QTest::newRow("a copy of nothing") << "CopyText" << 2 << 2 << false << "";
        QTest::newRow("a cut of nothing") << "CutText" << 3 << 3 << false << "";
        QTest::newRow("a copy past the end") << "CopyText" << 9 << 20 << false << "";
        QTest::newRow("a cut past the end") << "CutText" << 5 << 40 << false << "";
        QTest::newRow("a cut from a field that takes no edit") << "CutText" << 0 << 2 << true << "";
        // A range whose ends are one offset is empty wherever that offset lies; -1 names the
        // text's end only as the end of a range that starts elsewhere, and any other end before
        // the text is its start.
        constexpr int smallest = std::numeric_limits<int>::min();
        constexpr int largest = std::numeric_limits<int>::max();
        QTest::newRow("a copy of nothing at -1") << "CopyText" << -1 << -1 << false << "";
        QTest::newRow("a copy of nothing at the smallest offset")
            << "CopyText" << smallest << smallest << false << "";
        QTest::newRow("a copy of nothing at the largest offset")
            << "CopyText" << largest << largest << false << "";
        QTest::newRow("a copy to the smallest end") << "CopyText" << 0 << smallest << false << "";
        QTest::newRow("a cut of nothing at -1") << "CutText" << -1 << -1 << false << "";
        QTest::newRow("a cut to the smallest end") << "CutText" << 0 << smallest << false << "";
        QTest::newRow("a copy to the end") << "CopyText" << 1 << -1 << false << "b cd";
        QTest::newRow("a copy") << "CopyText" << 1 << 4 << false << "b c";
        QTest::newRow("a cut back to front") << "CutText" << 4 << 1 << false << "b c";
        QTest::newRow("a cut to the end") << "CutText" << 3 << 99 << false << "cd";
    }
    void an_empty_copy_or_cut_leaves_the_clipboard() {
        QFETCH(QString, method);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, beneathTheDialog);
        QFETCH(QString, after);
        QQuickItem* field = listened_field("SearchField", "ab cd", 0, 0);
        QVERIFY(field);
        if (beneathTheDialog)
            open_dialog();
        QGuiApplication::clipboard()->setText("kept");

        const QDBusMessage reply =
            call(node_of(field), editable_interface, qPrintable(method), {start, end});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QCOMPARE(QGuiApplication::clipboard()->text(), after.isEmpty() ? QString("kept") : after);
        QString left = "ab cd";
        if (method == "CutText")
            left.remove(left.indexOf(after), after.size());
        QCOMPARE(field->property("text").toString(), left);
    }

    // A screen reader that asks for the character at an offset is given its code point, the
    // whole of it at either half of an emoji, and nothing past the text.
    void the_character_at_an_offset_is_its_code_point_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<uint>("character");
        QTest::newRow("a letter") << "A😀é" << 0 << 0x41u;
        QTest::newRow("an emoji's first half") << "A😀é" << 1 << 0x1F600u;
        QTest::newRow("an emoji's second half") << "A😀é" << 2 << 0x1F600u;
        QTest::newRow("an accented letter") << "A😀é" << 3 << 0xE9u;
        QTest::newRow("the end") << "A😀é" << 4 << 0u;
        QTest::newRow("before the start") << "A😀é" << -1 << 0u;
    }
    void the_character_at_an_offset_is_its_code_point() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(uint, character);
        QQuickItem* field = listened_field("SearchField", text, 0, 0);
        QVERIFY(field);
        const QDBusMessage reply =
            call(node_of(field), text_interface, "GetCharacterAtOffset", {offset});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QCOMPARE(reply.arguments().value(0).toUInt(), character);
    }

    // A magnifier or a braille display asks which text lies within a rectangle: the runs of the
    // characters drawn there, whole or, where the rectangle's edge clips one, as the clipping of
    // that axis says; in the window's coordinates alike.
    void the_text_within_a_rectangle_is_what_is_drawn_there_data() {
        QTest::addColumn<int>("first"); // the characters the rectangle spans, by their offsets
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("cut"); // how far it runs into the next character, in pixels
        QTest::addColumn<uint>("clip");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("all") << 0 << 6 << 0 << 0u << "0-7 A😀B cd";
        QTest::newRow("an emoji and a letter") << 1 << 3 << 0 << 0u << "1-4 😀B";
        QTest::newRow("half the next letter, unclipped") << 1 << 1 << 3 << 0u << "1-4 😀B";
        QTest::newRow("half the next letter, clipped at the far side")
            << 1 << 1 << 3 << 2u << "1-3 😀";
        QTest::newRow("half the next letter, clipped at the near side")
            << 1 << 1 << 3 << 1u << "1-4 😀B";
        QTest::newRow("half the next letter, clipped at both") << 1 << 1 << 3 << 3u << "1-3 😀";
        QTest::newRow("nothing") << -1 << -1 << 0 << 0u << "";
    }
    void the_text_within_a_rectangle_is_what_is_drawn_there() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, cut);
        QFETCH(uint, clip);
        QFETCH(QString, ranges);
        QQuickItem* field = listened_field("SearchField", "A😀B cd", 0, 0);
        QVERIFY(field);
        QVERIFY(QQuickTest::qWaitForPolish(hub_->quick_window()));
        const Ref node = node_of(field);
        const auto box = [&](int offset) {
            const QVariantList sides =
                call(node, text_interface, "GetCharacterExtents", {offset, screen_coordinates})
                    .arguments();
            return QRect(sides.value(0).toInt(), sides.value(1).toInt(), sides.value(2).toInt(),
                         sides.value(3).toInt());
        };
        // A rectangle beside the field's text when it spans no character.
        QRect area = first < 0 ? QRect(box(0).topLeft() - QPoint(0, 40), QSize(20, 10))
                               : box(first).united(box(last));
        area.setRight(area.right() + cut);
        const QPoint window = hub_->quick_window()->position();
        for (const uint coordinates : {screen_coordinates, window_coordinates}) {
            const QRect sent = coordinates == window_coordinates ? area.translated(-window) : area;
            const QDBusMessage reply =
                call(node, text_interface, "GetBoundedRanges",
                     {sent.x(), sent.y(), sent.width(), sent.height(), coordinates, clip, clip});
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
            QStringList found;
            const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                int start = 0;
                int end = 0;
                QString content;
                QDBusVariant unused;
                list.beginStructure();
                list >> start >> end >> content >> unused;
                list.endStructure();
                found << QStringLiteral("%1-%2 %3").arg(start).arg(end).arg(content);
            }
            list.endArray();
            QCOMPARE(found.join(", "), ranges);
        }
    }

    // A screen reader, a magnifier or a braille display finds a character where it is drawn: its
    // extents are its own box, as wide as it is, the emoji's halves sharing one, each beside the
    // next; past the text there is no character, and a range's extents hold its characters'. A
    // point inside a character's box is that character's offset.
    void a_character_is_where_it_is_drawn_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("search field") << "SearchField";
        QTest::newRow("new project name") << "NameInput";
    }
    void a_character_is_where_it_is_drawn() {
        QFETCH(QString, name);
        QQuickItem* field = listened_field(name, "A😀B", 0, 0);
        QVERIFY(field);
        QVERIFY(QQuickTest::qWaitForPolish(hub_->quick_window()));
        const Ref node = node_of(field);
        const auto box = [&](const char* method, const QVariantList& arguments) {
            const QDBusMessage reply = call(node, text_interface, method, arguments);
            const QVariantList sides = reply.arguments();
            return QRect(sides.value(0).toInt(), sides.value(1).toInt(), sides.value(2).toInt(),
                         sides.value(3).toInt());
        };
        const auto character = [&](int offset) {
            return box("GetCharacterExtents", {offset, screen_coordinates});
        };
        const QFontMetricsF metrics(field->property("font").value<QFont>());
        const QRect own = extents(node, screen_coordinates);

        const QRect letter = character(0);
        const QRect emoji = character(1);
        QCOMPARE(character(2), emoji);
        QVERIFY(qAbs(letter.width() - metrics.horizontalAdvance("A")) <= 1);
        QCOMPARE(emoji.left(), letter.left() + letter.width());
        QCOMPARE(character(3).left(), emoji.left() + emoji.width());
        QVERIFY2(own.contains(letter) && own.contains(character(3)), qPrintable(name));
        QCOMPARE(character(4).size(), QSize(0, 0));
        QCOMPARE(box("GetRangeExtents", {0, -1, screen_coordinates}),
                 letter.united(emoji).united(character(3)));
        // A range's end past the text is the text's end, and a negative start its start.
        constexpr int largest = std::numeric_limits<int>::max();
        constexpr int smallest = std::numeric_limits<int>::min();
        QCOMPARE(box("GetRangeExtents", {0, largest, screen_coordinates}),
                 box("GetRangeExtents", {0, -1, screen_coordinates}));
        QCOMPARE(box("GetRangeExtents", {smallest, 2, screen_coordinates}),
                 box("GetRangeExtents", {0, 2, screen_coordinates}));
        QCOMPARE(box("GetRangeExtents", {1, 1000000, screen_coordinates}),
                 emoji.united(character(3)));

        const auto offset_at = [&](const QPoint& point) {
            return call(node, text_interface, "GetOffsetAtPoint",
                        {point.x(), point.y(), screen_coordinates})
                .arguments()
                .value(0)
                .toInt();
        };
        QCOMPARE(offset_at(letter.center()), 0);
        QCOMPARE(offset_at(QPoint(letter.left() + letter.width() - 1, letter.center().y())), 0);
        QCOMPARE(offset_at(emoji.center()), 1);
        QCOMPARE(offset_at(QPoint(emoji.left() + emoji.width() - 1, emoji.center().y())), 1);
        QCOMPARE(offset_at(character(3).center()), 3);
        QCOMPARE(offset_at(own.topLeft() - QPoint(5, 5)), -1);
    }

    // Every character's extents are where the field draws it, whatever the text holds (pairs of
    // letters set closer than others, accents, flags and emoji of several parts, tabs, control
    // characters, words written right to left among others, scripts mixed at every distance) and
    // however far the field has scrolled: in a run written right to left too, where the caret
    // before a character and the caret after it can stand at opposite ends of the run. The point
    // in the middle of a character the field shows is that character's, and a range's extents
    // hold its characters'. A short text is asked about every character; a text as long as the
    // field takes, where the field's characters are laid out in pieces, about the characters on
    // both sides of every place where two pieces meet and a sample between.
    void every_character_stands_where_the_field_draws_it_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString long_text =
            QString("uma pesquisa muito longa que passa da largura do campo ").repeated(3);
        for (const QString name : {"SearchField", "NameInput"}) {
            const auto row = [&name](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(name), what) << name;
            };
            row("letters set close") << "AVATAR Tyo, Wa. ção!";
            row("characters of several parts") << "e\u0301 😀🇧🇷 👍🏽 x";
            row("a text scrolled to its end") << long_text;
            row("a tab") << "a\tb c";
            row("words written right to left") << "abc שלום 12 d";
            row("a Hebrew word among Latin") << "ab שלום cd";
            row("digits on both sides of a Hebrew word") << "abc 123 שלום 45";
            row("a Hebrew text with a Latin word") << "שלום abc עולם";
        }
        for (const TextKind& kind : text_kinds())
            QTest::addRow("SearchField: %s, as long as the field takes", kind.name)
                << "SearchField" << text_of_kind(kind, 32767);
    }
    void every_character_stands_where_the_field_draws_it() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const int size = static_cast<int>(text.size());
        QQuickItem* field = listened_field(name, text, size, size);
        QVERIFY(field);
        QQuickWindow* window = hub_->quick_window();
        QVERIFY(QQuickTest::qWaitForPolish(window));
        const Ref node = node_of(field);
        // The one line is the field's: its caret stands where the field's does, as far as the
        // field scrolls.
        const FieldLine found = field_line(field, text);
        QVERIFY2(found.line, "the field lays its text out as no one line does");
        const OneLine& line = *found.line;
        const qreal shift = found.shift;
        const qreal top = field_caret(field, 0).top();
        const qreal bottom = field_caret(field, 0).bottom();
        const QString shown = CharacterPlaces::shown_text(text);
        const QFont font = field->property("font").value<QFont>();
        const auto on_screen = [&](qreal x, qreal y) {
            return window->mapToGlobal(field->mapToScene(QPointF(x, y)));
        };

        const QList<int> bounds = CharacterPlaces::character_bounds(shown);
        const CharacterPlaces pieces(shown, bounds, font, found.direction, true);
        std::set<qsizetype> asked;
        if (size <= 400) {
            for (qsizetype c = 0; c + 1 < bounds.size(); ++c)
                asked.insert(c);
        } else {
            for (const int seam : pieces.seams()) {
                asked.insert(pieces.character_of(seam) - 1);
                asked.insert(pieces.character_of(seam));
            }
            for (qsizetype c = 0; c + 1 < bounds.size(); c += 997)
                asked.insert(c);
        }
        const QRect own = extents(node, screen_coordinates);
        for (const qsizetype c : asked) {
            const int offset = bounds[c];
            CharacterPlaces::Box drawn = line.box(offset, bounds[c + 1]);
            // What the line draws nothing for (a line feed) has an empty box where the caret
            // stands at it.
            if (drawn.left > drawn.right)
                drawn = {line.caret(offset), line.caret(offset)};
            const QPointF left = on_screen(drawn.left + shift, top);
            const QPointF right = on_screen(drawn.right + shift, bottom);
            // Each of a character's offsets has its box.
            for (const int asked_offset : {offset, bounds[c + 1] - 1}) {
                const QVariantList sides = call(node, text_interface, "GetCharacterExtents",
                                                {asked_offset, screen_coordinates})
                                               .arguments();
                const QRect extents(sides.value(0).toInt(), sides.value(1).toInt(),
                                    sides.value(2).toInt(), sides.value(3).toInt());
                const QString at = QStringLiteral("offset %1 of %2 units: %3 to %4, not %5 to %6")
                                       .arg(asked_offset)
                                       .arg(size)
                                       .arg(extents.left())
                                       .arg(extents.left() + extents.width())
                                       .arg(left.x())
                                       .arg(right.x());
                QVERIFY2(qAbs(extents.left() - left.x()) <= 1 &&
                             qAbs(extents.left() + extents.width() - right.x()) <= 1 &&
                             qAbs(extents.top() - left.y()) <= 1,
                         qPrintable(at));
                if (extents.width() > 2 && own.contains(extents)) {
                    const int found =
                        call(node, text_interface, "GetOffsetAtPoint",
                             {extents.center().x(), extents.center().y(), screen_coordinates})
                            .arguments()
                            .value(0)
                            .toInt();
                    QVERIFY2(found == offset,
                             qPrintable(QStringLiteral("%1 found at %2").arg(at).arg(found)));
                }
            }
        }
        // The range's extents hold what the field answers for each character.
        QAccessibleTextInterface* in_process =
            QAccessible::queryAccessibleInterface(field)->textInterface();
        QRect all;
        for (int offset = 0; offset < size; ++offset)
            all = all.united(in_process->characterRect(offset));
        const QVariantList range =
            call(node, text_interface, "GetRangeExtents", {0, -1, screen_coordinates}).arguments();
        QCOMPARE(QRect(range.value(0).toInt(), range.value(1).toInt(), range.value(2).toInt(),
                       range.value(3).toInt()),
                 all);
    }

    // A long run of requests a screen reader or a robot might send, with every odd argument:
    // offsets before the start, past the end and between a character's halves, ends swapped,
    // lengths that cut a character, a deletion across a selection, a field filled to its length
    // limit, keys typed, cut and pasted and texts typed between them. After each the field holds
    // whole characters, no more than its limit, with its caret and selection between them, a cut
    // has put on the clipboard what it took away, a cut key with nothing selected has changed
    // nothing and said nothing, a text read is whole, and the text rebuilt from what was heard is
    // the field's.
    void random_requests_keep_characters_whole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("search field") << "SearchField";
        QTest::newRow("new project name") << "NameInput";
    }
    void random_requests_keep_characters_whole() {
        QFETCH(QString, name);
        QQuickItem* field = listened_field(name, "A😀B", 0, 0);
        QVERIFY(field);
        const Ref node = node_of(field);
        const auto lone_half = [](QStringView text) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i].isHighSurrogate() && i + 1 < text.size() &&
                    text[i + 1].isLowSurrogate())
                    ++i;
                else if (text[i].isSurrogate())
                    return true;
            }
            return false;
        };
        const auto inside_a_pair = [](QStringView text, int at) {
            return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
                   text[at].isLowSurrogate();
        };
        const QStringList pieces = {"a", "😀", "ção", "🎉", "🞉", "x y", ""};
        const QList<QKeySequence> keys = {
            Qt::Key_X,           Qt::Key_Backspace,         Qt::Key_Delete,
            Qt::Key_Left,        Qt::SHIFT | Qt::Key_Right, QKeySequence::Cut,
            QKeySequence::Paste, Qt::SHIFT | Qt::Key_Delete};
        constexpr int limit = 32767;
        const QList<QKeySequence> cut_keys = QKeySequence::keyBindings(QKeySequence::Cut);
        // What a cut of nothing leaves as it was.
        const auto held = [field] {
            return QStringList{
                field->property("text").toString(), field->property("cursorPosition").toString(),
                field->property("selectedText").toString(), QGuiApplication::clipboard()->text()};
        };
        // A field near its limit is told by its length and its ends.
        const auto shown = [](const QString& text) {
            return text.size() <= 40 ? text
                                     : QStringLiteral("%1 units, %2…%3")
                                           .arg(text.size())
                                           .arg(text.left(6), text.right(6));
        };
        // The same requests on every run.
        QRandomGenerator random(20261215);
        QStringList faults;
        constexpr int steps = 150;
        for (int step = 0; step < steps && faults.size() < 5; ++step) {
            const QString before = field->property("text").toString();
            const auto offset = [&] {
                return static_cast<int>(random.bounded(-2, static_cast<int>(before.size()) + 3));
            };
            const QString piece =
                pieces[random.bounded(pieces.size())] + pieces[random.bounded(pieces.size())] + "b";
            const int range_start = offset();
            const int range_end = offset();
            BusRequest first{};
            BusRequest request{};
            QString typed;
            const auto kind = random.bounded(13);
            switch (kind) {
            case 0:
                request = {editable_interface, "SetTextContents", {piece}};
                break;
            case 1:
                request = {editable_interface,
                           "InsertText",
                           {offset(), piece, static_cast<int>(random.bounded(piece.size() + 1))}};
                break;
            case 2:
                request = {editable_interface, "DeleteText", {range_start, range_end}};
                break;
            case 3:
                request = {editable_interface, "CopyText", {range_start, range_end}};
                break;
            case 4:
                request = {editable_interface, "CutText", {range_start, range_end}};
                break;
            case 5:
                QGuiApplication::clipboard()->setText(piece.sliced(random.bounded(piece.size())));
                request = {editable_interface, "PasteText", {offset()}};
                break;
            case 6:
                request = {text_interface, "SetCaretOffset", {offset()}};
                break;
            case 7:
                request = {text_interface, "SetSelection", {0, range_start, range_end}};
                break;
            case 8:
                request = {text_interface, "GetText", {range_start, range_end}};
                break;
            case 10:
                first = {text_interface, "SetSelection", {0, offset(), offset()}};
                request = {editable_interface, "DeleteText", {range_start, range_end}};
                break;
            case 11:
                request = {editable_interface,
                           "SetTextContents",
                           {QString(limit - static_cast<int>(random.bounded(4)), u'a') + piece}};
                break;
            case 12:
                typed = piece;
                break;
            default:
                break;
            }
            const QKeySequence key = request.method || !typed.isEmpty()
                                         ? QKeySequence()
                                         : keys[random.bounded(keys.size())];
            const auto described = [&shown](const BusRequest& sent) {
                QStringList arguments;
                for (const QVariant& argument : sent.arguments)
                    arguments << shown(argument.toString());
                return QStringLiteral("%1(%2)").arg(sent.method, arguments.join(", "));
            };
            QString said = request.method    ? described(request)
                           : typed.isEmpty() ? "keys " + key.toString()
                                             : "typed \"" + typed + "\"";
            if (first.method)
                said = described(first) + ", " + said;
            said += " on \"" + shown(before) + "\"";

            const QStringList held_before = held();
            const bool cuts_nothing =
                cut_keys.contains(key) && field->property("selectedText").toString().isEmpty();
            events_.heard.clear();
            QString replied;
            if (first.method)
                call(node, first.interface, first.method, first.arguments);
            if (request.method) {
                const QDBusMessage reply =
                    call(node, request.interface, request.method, request.arguments);
                QVERIFY2(reply.type() == QDBusMessage::ReplyMessage,
                         qPrintable(reply.errorMessage()));
                replied = reply.arguments().value(0).toString();
            } else if (!typed.isEmpty()) {
                type(typed);
            } else {
                type(key);
            }
            settle(node);

            const QString after = field->property("text").toString();
            if (lone_half(after))
                faults << "half a character held after " + said;
            if (after.size() > limit)
                faults << "past the limit after " + said;
            for (const char* end : {"cursorPosition", "selectionStart", "selectionEnd"}) {
                if (inside_a_pair(after, field->property(end).toInt()))
                    faults << QStringLiteral("%1 inside a character after %2").arg(end, said);
            }
            if (rebuilt(before, events_.heard) != after)
                faults << "heard otherwise than done: " + said;
            if (cuts_nothing && (held() != held_before || !events_.heard.isEmpty()))
                faults << "a cut of nothing changed the field: " + said;
            if (kind == 8 && (lone_half(replied) || !before.contains(replied)))
                faults << "read \"" + shown(replied) + "\": " + said;
            if (kind == 4 && after == before && held() != held_before)
                faults << "a cut of nothing changed the clipboard: " + said;
            if (kind == 4 && after != before) {
                const QString cut = QGuiApplication::clipboard()->text();
                bool taken = false;
                for (qsizetype at = 0; at + cut.size() <= before.size() && !taken; ++at)
                    taken = before.mid(at, cut.size()) == cut &&
                            before.left(at) + before.mid(at + cut.size()) == after;
                if (!taken)
                    faults << "cut \"" + shown(cut) + "\" leaving \"" + shown(after) +
                                  "\": " + said;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // "Criar" creates the name a screen reader sent, in whole characters: never the padding the
    // bridge adds to an inserted text, nor half of a character that a length, a deletion, a copy
    // or a caret cut.
    void the_project_created_is_the_name_sent_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QList<BusRequest>>("requests");
        QTest::addColumn<QKeySequence>("keys"); // typed once the requests are answered
        QTest::addColumn<QString>("file");
        const QKeySequence no_keys;
        QTest::newRow("a name inserted with its length in bytes")
            << "" << QList{BusRequest{editable_interface, "InsertText", {0, "Animação", 10}}}
            << no_keys << "Animação.tarv";
        QTest::newRow("a name inserted with a length past it")
            << "" << QList{BusRequest{editable_interface, "InsertText", {0, "ab", 12}}} << no_keys
            << "ab.tarv";
        QTest::newRow("an emoji inserted with its length in characters")
            << "Cena" << QList{BusRequest{editable_interface, "InsertText", {4, "😀", 1}}} << no_keys
            << "Cena.tarv";
        QTest::newRow("half an emoji deleted")
            << "A😀B" << QList{BusRequest{editable_interface, "DeleteText", {1, 2}}} << no_keys
            << "AB.tarv";
        QTest::newRow("half an emoji copied and pasted")
            << "A😀B"
            << QList{BusRequest{editable_interface, "CopyText", {2, 4}},
                     BusRequest{editable_interface, "PasteText", {0}}}
            << no_keys << "😀BA😀B.tarv";
        QTest::newRow("a letter typed at a caret set inside an emoji")
            << "A😀B"
            << QList{BusRequest{action_interface, "DoAction", {}},
                     BusRequest{text_interface, "SetCaretOffset", {2}}}
            << QKeySequence(Qt::Key_X) << "A😀xB.tarv";
    }
    void the_project_created_is_the_name_sent() {
        QFETCH(QString, before);
        QFETCH(QList<BusRequest>, requests);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, file);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir folder(root.path());
        hub_.reset();
        wired_ = std::make_unique<WiredHub>();
        HubData data;
        data.projects_folder = root.path().toStdString();
        scan_projects(data);
        wired_->wire(std::move(data), InstallTiming{});
        QVERIFY(wired_->window);
        hub_ = wired_->window;
        show_window(*hub_);
        hub_->quick_window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(hub_->quick_window()));

        open_dialog();
        const Ref name = node_of(item("NameInput"));
        if (!before.isEmpty())
            send(name, {editable_interface, "SetTextContents", {before}});
        for (const BusRequest& request : requests)
            send(name, request);
        type(keys);
        user_click(item("CreateButton"));

        QTRY_VERIFY(!wired_->editor_arguments().empty());
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{file});
        QCOMPARE(wired_->editor_arguments(),
                 std::vector<std::string>{folder.filePath(file).toStdString()});
    }

    // While the dialog is open nothing beneath it takes the focus or an edit from a screen
    // reader: the search field offers no focus action and keeps its text, its selection and its
    // caret, and the focus that a text or an image of the page takes comes back to the dialog. What
    // the user types then reaches the dialog's field if it was clicked, else nothing.
    void nothing_beneath_the_dialog_takes_focus_or_edits_data() {
        QTest::addColumn<QString>("beneath");
        QTest::addColumn<BusRequest>("request");
        QTest::addColumn<bool>("nameClicked");
        const BusRequest focus_action{action_interface, "DoAction", {}};
        const BusRequest grab_focus{component_interface, "GrabFocus", {}};
        QTest::newRow("search field: focus action") << "SearchField" << focus_action << false;
        QTest::newRow("search field: focus grabbed") << "SearchField" << grab_focus << false;
        QTest::newRow("search field: contents set")
            << "SearchField" << BusRequest{editable_interface, "SetTextContents", {"x"}} << false;
        QTest::newRow("search field: text inserted")
            << "SearchField" << BusRequest{editable_interface, "InsertText", {0, "x", 1}} << false;
        QTest::newRow("search field: text deleted")
            << "SearchField" << BusRequest{editable_interface, "DeleteText", {0, 2}} << false;
        QTest::newRow("search field: text pasted")
            << "SearchField" << BusRequest{editable_interface, "PasteText", {0}} << false;
        QTest::newRow("search field: text cut")
            << "SearchField" << BusRequest{editable_interface, "CutText", {0, 2}} << false;
        QTest::newRow("search field: selection set")
            << "SearchField" << BusRequest{text_interface, "SetSelection", {0, 0, 2}} << false;
        QTest::newRow("search field: selection added")
            << "SearchField" << BusRequest{text_interface, "AddSelection", {0, 2}} << false;
        QTest::newRow("search field: selection removed")
            << "SearchField" << BusRequest{text_interface, "RemoveSelection", {0}} << false;
        QTest::newRow("search field: caret moved")
            << "SearchField" << BusRequest{text_interface, "SetCaretOffset", {1}} << false;
        QTest::newRow("title: focus action") << "ProjectsTitle" << focus_action << false;
        QTest::newRow("folder icon: focus grabbed")
            << "ProjectsFolderButtonIcon" << grab_focus << false;
        QTest::newRow("title: focus action, the name clicked")
            << "ProjectsTitle" << focus_action << true;
        QTest::newRow("search field: focus grabbed, the name clicked")
            << "SearchField" << grab_focus << true;
    }
    void nothing_beneath_the_dialog_takes_focus_or_edits() {
        QFETCH(QString, beneath);
        QFETCH(BusRequest, request);
        QFETCH(bool, nameClicked);

        QQuickItem* search = item("SearchField");
        search->setProperty("text", "cena");
        QMetaObject::invokeMethod(search, "select", Q_ARG(int, 1), Q_ARG(int, 3));
        searches_.clear();
        open_dialog();
        QQuickItem* name = item("NameInput");
        if (nameClicked) {
            user_click(name);
            QTRY_VERIFY(name->hasActiveFocus());
        }
        QCOMPARE(action_names(node_of(search)).contains("SetFocus"), false);
        const auto selection = [search] {
            return QList<int>{search->property("selectionStart").toInt(),
                              search->property("selectionEnd").toInt(),
                              search->property("cursorPosition").toInt()};
        };
        const QList<int> selected = selection();

        // An edit that does not happen is not answered as done.
        if (QString(request.interface) == editable_interface) {
            const QDBusMessage reply =
                call(node_of(item(beneath)), request.interface, request.method, request.arguments);
            QVERIFY2(reply.type() == QDBusMessage::ErrorMessage ||
                         !reply.arguments().value(0).toBool(),
                     request.method);
        } else {
            send(node_of(item(beneath)), request);
        }
        type(Qt::Key_X);

        QCOMPARE(search->property("text").toString(), QString("cena"));
        QCOMPARE(selection(), selected);
        QVERIFY(searches_.isEmpty());
        QQuickItem* focused = hub_->quick_window()->activeFocusItem();
        QVERIFY(focused && user_clicks::is_within(focused, item("NewProjectDialog")));
        QCOMPARE(name->property("text").toString(), QString(nameClicked ? "x" : ""));
    }

    // With the dialog open nothing scrolls the list beneath it: a step or a value sent to the
    // list's scroll bar leaves the list where it stands, the first project in view. Once the
    // dialog has closed the same request moves the list, and the bar tells where it stands.
    void the_list_beneath_the_dialog_takes_no_scroll_request_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<qreal>("from");
        QTest::newRow("Increase") << "Increase" << 0.0;
        QTest::newRow("Decrease") << "Decrease" << 0.5;
        QTest::newRow("value set") << "value set" << 0.0;
    }
    void the_list_beneath_the_dialog_takes_no_scroll_request() {
        QFETCH(QString, request);
        QFETCH(qreal, from);
        constexpr double middle = 0.5;

        show_many_projects();
        QQuickItem* bar = scroll_bar_of(item("ProjectList"), Qt::Vertical);
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("size").toReal() < 1);
        bar->setProperty("position", from);
        const qreal before = list_position();
        const Ref node = node_of(bar);
        open_dialog();

        scroll(node, request, middle);
        QCOMPARE(list_position(), before);
        QCOMPARE(bar->property("position").toReal(), from);
        if (from == 0)
            QVERIFY(shows_project("P00"));

        user_click(item("CancelButton"));
        QTRY_VERIFY(!item("NewProjectDialog"));
        scroll(node, request, middle);
        QVERIFY(request == "Decrease" ? list_position() < before : list_position() > before);
        if (request == "value set")
            QCOMPARE(bar->property("position").toReal(), middle);
        QCOMPARE(current_value(node), bar->property("position").toReal());
    }

    // Once the dialog has closed the page is as it was: the field that had the keyboard has it
    // again, and the search field takes the focus and edits from a screen reader.
    void the_page_takes_focus_and_edits_again_once_the_dialog_closes() {
        QQuickItem* search = item("SearchField");
        user_click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        type(Qt::Key_A);
        open_dialog();
        user_click(item("CancelButton"));
        QTRY_VERIFY(!item("NewProjectDialog"));
        type(Qt::Key_B);
        QCOMPARE(search->property("text").toString(), QString("ab"));

        search->setFocus(false);
        const Ref node = node_of(search);
        QVERIFY(action_names(node).contains("SetFocus"));
        send(node, {component_interface, "GrabFocus", {}});
        QVERIFY(search->hasActiveFocus());
        send(node, {editable_interface, "SetTextContents", {"cena"}});
        QCOMPARE(search->property("text").toString(), QString("cena"));
        QCOMPARE(searches_, (QStringList{"a", "ab", "cena"}));
    }
};

int main(int argc, char** argv) {
    // Without a display the test starts offscreen, only to say why it skips.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The bridge serves the bus only while accessibility is on; nothing here turns it on.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    TestAccessibilityBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility_bus.moc"
