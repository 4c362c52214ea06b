// The hub's text fields as a desktop assistive technology reaches them: over the accessibility
// bus, through the platform bridge, by the editable-text requests a screen reader or a test
// robot sends. The test runs the real window on an X display inside a session bus of its own
// (CTest starts it under xvfb-run and dbus-run-session) and skips, saying why, without them.
#include "hub_window.h"
#include "projects_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

constexpr auto accessible_interface = "org.a11y.atspi.Accessible";
constexpr auto editable_interface = "org.a11y.atspi.EditableText";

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

class TestAccessibilityBus : public QObject {
    Q_OBJECT

    std::shared_ptr<HubWindow> hub_;
    QDBusConnection bus_{QString()};
    QString application_;
    QStringList searches_;

    // The bridge answers from this thread's event loop, so every call waits with the loop
    // running.
    QDBusMessage call(const Ref& node, const char* interface, const char* method,
                      const QVariantList& arguments = {}) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::BlockWithGui);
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

private slots:
    void initTestCase() {
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display: run under xvfb-run to reach the accessibility bus");
        const QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            QSKIP("no session bus: run under dbus-run-session to reach the accessibility bus");
        const QDBusMessage address = session.call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
            QSKIP(qPrintable("no accessibility bus (at-spi2-core): " + address.errorMessage()));
        bus_ = QDBusConnection::connectToBus(address.arguments().first().toString(),
                                             "accessibility-test");
        QVERIFY2(bus_.isConnected(), qPrintable(bus_.lastError().message()));
    }

    void init() {
        open_projects_window(hub_, searches_);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page());

        // The registry lists the hub once its bridge has registered it.
        const Ref registry{"org.a11y.atspi.Registry",
                           QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        QTRY_VERIFY_WITH_TIMEOUT(!children(registry).isEmpty(), 30000);
        application_ = children(registry).first().service;
    }
    void cleanup() { hub_.reset(); }

    // Each request reaches the search field as one edit: searchChanged once, with the whole text.
    void search_field_edits_over_the_bus_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("after");
        QTest::newRow("contents set")
            << "SetTextContents" << QVariantList{"animação"} << "animação";
        QTest::newRow("text inserted") << "InsertText" << QVariantList{4, " 2", 2} << "cena 2";
        QTest::newRow("text deleted") << "DeleteText" << QVariantList{1, 3} << "ca";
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
