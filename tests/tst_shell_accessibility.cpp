// The window as assistive technology sees it, through the real accessibility interface: the
// sidebar shows six text nodes and nothing else: no buttons for the entries, no dot.
#include "hub_windows.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

struct Node {
    QAccessible::Role role;
    QString name;
    QObject* object;
    QStringList actions;
    QString text; // what its text interface reads, where it has one
};

void collect(QAccessibleInterface* node, QList<Node>& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        QVERIFY(child);
        // Qt Quick lets assistive technology move the focus to any item; that is the toolkit's
        // own, not an action of the hub.
        QStringList actions;
        if (const QAccessibleActionInterface* interface = child->actionInterface())
            actions = interface->actionNames();
        actions.removeAll(QAccessibleActionInterface::setFocusAction());
        QString text;
        if (QAccessibleTextInterface* interface = child->textInterface())
            text = interface->text(0, interface->characterCount());
        out.append({child->role(), child->text(QAccessible::Name), child->object(), actions, text});
        collect(child, out);
    }
}

QList<Node> nodes_of(QQuickWindow* window) {
    QList<Node> nodes;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root)
        collect(root, nodes);
    return nodes;
}

const QStringList sidebar_texts = {"Tarvendale",  "v12.5", "Projetos",
                                   "Instalações", "Sobre", "Tarvendale Hub"};

} // namespace

class TestShellAccessibility : public QObject {
    Q_OBJECT

    std::shared_ptr<HubWindow> hub_;

    QQuickItem* sidebar() const { return hub_->quick_window()->findChild<QQuickItem*>("Sidebar"); }

private slots:
    void init() {
        build_window(hub_);
        if (!hub_)
            return;
        hub_->set_current_version("12.5");
        hub_->set_has_uninstalled_versions(true);
        show_window(*hub_);
    }
    void cleanup() { hub_.reset(); }

    // With no page shown, the sidebar is all there is to see; each text reads as it shows.
    void without_a_page_the_window_shows_the_six_sidebar_texts() {
        hub_->set_current_page(-1);
        for (const char* host : {"ProjectsPageHost", "InstallationsPageHost", "AboutPageHost"})
            QVERIFY(!hub_->quick_window()
                         ->findChild<QObject*>(host)
                         ->property("item")
                         .value<QObject*>());
        QStringList texts;
        for (const Node& node : nodes_of(hub_->quick_window())) {
            QCOMPARE(node.role, QAccessible::StaticText);
            QCOMPARE(node.actions, QStringList());
            QCOMPARE(node.text, node.name);
            texts << node.name;
        }
        QCOMPARE(texts, sidebar_texts);
    }

    // Whichever page is shown, what it exposes is its own: the sidebar's part stays the same.
    void the_sidebar_exposes_the_same_six_texts_with_each_page_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("projects") << 0;
        QTest::newRow("installations") << 1;
        QTest::newRow("about") << 2;
    }
    void the_sidebar_exposes_the_same_six_texts_with_each_page() {
        QFETCH(int, page);
        hub_->set_current_page(page);
        QStringList texts;
        for (const Node& node : nodes_of(hub_->quick_window())) {
            auto* item = qobject_cast<QQuickItem*>(node.object);
            if (item && sidebar()->isAncestorOf(item)) {
                QCOMPARE(node.role, QAccessible::StaticText);
                texts << node.name;
            }
        }
        QCOMPARE(texts, sidebar_texts);
    }

    void the_version_line_reads_the_current_version_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("label");
        QTest::newRow("before the first push") << QString() << "v";
        QTest::newRow("current") << "12.5"
                                 << "v12.5";
        QTest::newRow("another") << "13.0.1-beta"
                                 << "v13.0.1-beta";
    }
    void the_version_line_reads_the_current_version() {
        QFETCH(QString, version);
        QFETCH(QString, label);
        hub_->set_current_version(version.toStdString());
        auto* line = sidebar()->findChild<QQuickItem*>("VersionLine");
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(line);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::StaticText);
        QCOMPARE(node->text(QAccessible::Name), label);
    }
};

QTEST_MAIN(TestShellAccessibility)
#include "tst_shell_accessibility.moc"
