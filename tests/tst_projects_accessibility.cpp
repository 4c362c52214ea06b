// The projects page as assistive technology sees it, through the real accessibility interface:
// texts, images and one editable search field; no buttons. Setting the field's value is an
// edit like any other.
#include "hub_window.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

struct Node {
    QAccessible::Role role;
    QString name;
    QAccessibleInterface* interface;
};

void collect(QAccessibleInterface* node, const QQuickItem* under, QList<Node>& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        QVERIFY(child);
        auto* item = qobject_cast<QQuickItem*>(child->object());
        if (item && under->isAncestorOf(item))
            out.append({child->role(), child->text(QAccessible::Name), child});
        collect(child, under, out);
    }
}

using Expected = QList<QPair<QAccessible::Role, QString>>;

} // namespace

class TestProjectsAccessibility : public QObject {
    Q_OBJECT

    std::shared_ptr<HubWindow> hub_;
    QStringList searches_;

    QQuickItem* page() const {
        return hub_->quick_window()->findChild<QQuickItem*>("ProjectsPage");
    }

    QList<Node> page_nodes() const {
        QList<Node> nodes;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(hub_->quick_window());
        if (root)
            collect(root, page(), nodes);
        return nodes;
    }

    QAccessibleInterface* search_field() const {
        for (const Node& node : page_nodes()) {
            if (node.role == QAccessible::EditableText)
                return node.interface;
        }
        return nullptr;
    }

private slots:
    void init() {
        HubWindowResult created = hub_window_new();
        QVERIFY2(created.window, created.error.c_str());
        hub_ = created.window;
        searches_.clear();
        hub_->register_search_changed(
            [this](const std::string& text) { searches_ << QString::fromStdString(text); });
        hub_->set_projects_folder(".");
        hub_->set_current_page(0);
        hub_->quick_window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub_->quick_window()));
        QVERIFY(page());
    }
    void cleanup() { hub_.reset(); }

    // The header, the empty state and the foot, in reading order; each button only as its
    // label and its icon.
    void the_empty_page_exposes_its_texts_images_and_field() {
        const Expected header = {
            {QAccessible::StaticText, "Projetos"},
            {QAccessible::StaticText, "Abrir"},
            {QAccessible::Graphic, ""},
            {QAccessible::StaticText, "."},
            {QAccessible::EditableText, ""},
            {QAccessible::Graphic, ""},
            {QAccessible::StaticText, ""},
        };
        const Expected rest = {
            {QAccessible::StaticText, "Nenhum projeto ainda"},
            {QAccessible::StaticText, "Crie um novo projeto para começar"},
            {QAccessible::StaticText, "+ Novo Projeto"},
            {QAccessible::StaticText, "+ Novo Projeto"},
        };
        Expected seen;
        for (const Node& node : page_nodes()) {
            const QString name = node.role == QAccessible::EditableText ? QString() : node.name;
            seen.append({node.role, name});
        }
        QCOMPARE(seen, header + rest);
    }

    // The folder text reads the window's folder, not the page's own placeholder.
    void the_folder_text_follows_the_window() {
        hub_->set_projects_folder("/home/animadora/projetos");
        const QList<Node> nodes = page_nodes();
        QVERIFY(std::any_of(nodes.begin(), nodes.end(), [](const Node& node) {
            return node.role == QAccessible::StaticText && node.name == "/home/animadora/projetos";
        }));
        QVERIFY(std::none_of(nodes.begin(), nodes.end(),
                             [](const Node& node) { return node.name == "Selecione um pasta"; }));
    }

    void the_search_field_reports_its_text_as_its_value() {
        QAccessibleInterface* field = search_field();
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Value), QString());
        QVERIFY(field->state().editable);
        QVERIFY(!field->state().readOnly);
        QVERIFY(!field->state().disabled);
        field->setText(QAccessible::Value, "cena");
        QCOMPARE(field->text(QAccessible::Value), QString("cena"));
    }

    // A value set by assistive technology reaches the window once, with the whole new text.
    void setting_the_value_raises_search_changed_once_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("a word") << "x";
        QTest::newRow("blanks kept") << "  cena 2 ";
        QTest::newRow("non-ASCII") << "animação";
    }
    void setting_the_value_raises_search_changed_once() {
        QFETCH(QString, value);
        QAccessibleInterface* field = search_field();
        QVERIFY(field);
        field->setText(QAccessible::Value, value);
        QCOMPARE(searches_, QStringList{value});
        auto* input = page()->findChild<QQuickItem*>("SearchField");
        QCOMPARE(input->property("text").toString(), value);
    }
};

QTEST_MAIN(TestProjectsAccessibility)
#include "tst_projects_accessibility.moc"
