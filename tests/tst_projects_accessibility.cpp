// The projects page as assistive technology sees it, through the real accessibility interface:
// texts, images and one editable search field; no buttons. Setting the field's value is an
// edit like any other, and so is every request of the editable-text interface that the
// platform's accessibility bus forwards, for the search field and the new project's name. The
// list's scroll bar tells where the list stands and moves it, unless the list takes no input.
#include "accessibility.h"
#include "accessible_items.h"
#include "hub_windows.h"
#include "quick_items.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>
#include <optional>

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

// The requests an assistive technology can make of a field; the bus's "set the contents" is a
// replacement of the whole text.
enum class Edit { SetValue, SetContents, Insert, Delete, Replace };

void request(QAccessibleInterface* field, Edit edit, int start, int end, const QString& text) {
    QAccessibleEditableTextInterface* editable = field->editableTextInterface();
    QVERIFY(editable);
    switch (edit) {
    case Edit::SetValue:
        field->setText(QAccessible::Value, text);
        break;
    case Edit::SetContents:
        editable->replaceText(0, field->textInterface()->characterCount(), text);
        break;
    case Edit::Insert:
        editable->insertText(start, text);
        break;
    case Edit::Delete:
        editable->deleteText(start, end);
        break;
    case Edit::Replace:
        editable->replaceText(start, end, text);
        break;
    }
}

// Qt Quick's attached accessibility object as a later Qt might shape it, under its class name:
// the caret listener that the field interface drops is not there by the name it knows.
class QQuickAccessibleAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(int role READ role CONSTANT)

public:
    using QObject::QObject;
    [[nodiscard]] int role() const { return QAccessible::EditableText; }
};

} // namespace

Q_DECLARE_METATYPE(Edit)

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

    QAccessibleInterface* search_field() const { return field("SearchField"); }

    // The name field exists only in the open dialog, and the search field takes edits only
    // while no dialog lies over it.
    void open_dialog_for(const QString& field_name, const QString& name) {
        if (field_name != "NameInput")
            return;
        hub_->set_new_project_dialog_open(true);
        hub_->set_new_project_name(name.toStdString());
    }

    QAccessibleInterface* field(const QString& name) const {
        for (const Node& node : page_nodes()) {
            if (node.role == QAccessible::EditableText &&
                node.interface->object()->objectName() == name)
                return node.interface;
        }
        return nullptr;
    }

    // Lists many projects and finds the list's vertical scroll bar and its interface, with the
    // value and the actions. Quick Controls expose themselves only once an assistive technology
    // listens, so the test says one does.
    void find_list_scroll_bar(QQuickItem*& bar, QAccessibleInterface*& node) {
        hub_->set_project_model(numbered_project_rows(30));
        QAccessible::setActive(true);
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = item_named(hub_->quick_window()->contentItem(), "ProjectList")));
        bar = scroll_bar_of(list, Qt::Vertical);
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("size").toReal() < 1);
        node = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(node && node->valueInterface() && node->actionInterface());
    }

private slots:
    void init() {
        open_projects_window(hub_, searches_);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page());
    }
    void cleanup() {
        QAccessible::setActive(false);
        hub_.reset();
    }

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

    // What the bus needs of a field: its text through the text interface, an editable-text
    // interface, and a parent that lists it, so that the field can be found and addressed.
    void the_fields_offer_text_and_editable_text_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("search field") << "SearchField";
        QTest::newRow("new project name") << "NameInput";
    }
    void the_fields_offer_text_and_editable_text() {
        QFETCH(QString, name);
        open_dialog_for(name, "cena");
        QTRY_VERIFY(field(name));
        QAccessibleInterface* input = field(name);
        input->setText(QAccessible::Value, "cena");
        QVERIFY(input->editableTextInterface());
        QAccessibleTextInterface* text = input->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 4);
        QCOMPARE(text->text(1, 3), QString("en"));
        QVERIFY(input->state().editable);
        QVERIFY(input->state().focusable);
        QVERIFY(!input->state().readOnly);
        QAccessibleInterface* parent = input->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(input) >= 0);
        QCOMPARE(parent->child(parent->indexOfChild(input)), input);
    }

    // Each request is one edit: the field holds the new text and its handler runs once with it,
    // the search raising searchChanged and the name field writing the page's name; a request
    // that changes nothing is no edit.
    void every_request_is_one_edit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        for (const QString name : {"SearchField", "NameInput"}) {
            const auto row = [&name](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(name), what) << name;
            };
            row("value set") << "cena" << Edit::SetValue << 0 << 0 << "x"
                             << "x";
            row("contents set") << "cena" << Edit::SetContents << 0 << 0 << "animação"
                                << "animação";
            row("contents emptied") << "cena" << Edit::SetContents << 0 << 0 << ""
                                    << "";
            row("inserted inside") << "cea" << Edit::Insert << 2 << 0 << "n"
                                   << "cena";
            row("inserted past the end") << "cena" << Edit::Insert << 99 << 0 << " 2"
                                         << "cena 2";
            row("deleted inside") << "cena" << Edit::Delete << 1 << 3 << ""
                                  << "ca";
            row("deleted to a negative end") << "cena" << Edit::Delete << 2 << -1 << ""
                                             << "ce";
            row("replaced inside") << "cena" << Edit::Replace << 0 << 2 << "a"
                                   << "ana";
            row("replaced with the ends swapped") << "cena" << Edit::Replace << 4 << 2 << "!"
                                                  << "ce!";
            // Text comes and goes in whole characters, and a negative start is the text's.
            row("inserted up to a U+0000") << "cena" << Edit::Insert << 4 << 0
                                           << QStringView(u"ab\0cd", 5).toString() << "cenaab";
            row("inserted cut inside a character") << "cena" << Edit::Insert << 4 << 0
                                                   << QStringView(u"😀\xd83d").toString() << "cena😀";
            row("inserted between a character's halves") << "A😀B" << Edit::Insert << 2 << 0 << "x"
                                                         << "A😀xB";
            row("deleted from inside a character") << "A😀B" << Edit::Delete << 1 << 2 << ""
                                                   << "AB";
            row("deleted to inside a character") << "A😀B" << Edit::Delete << 2 << 3 << ""
                                                 << "AB";
            row("deleted from a negative start") << "hel" << Edit::Delete << -3 << 1 << ""
                                                 << "el";
            row("replaced from inside a character") << "A😀B" << Edit::Replace << 2 << 4 << "x"
                                                    << "Ax";
            // A request for no whole character changes nothing, and so is no edit.
            row("deleted from a negative start to the start")
                << "cena" << Edit::Delete << -1 << 0 << ""
                << "cena";
            row("deleted between a character's halves") << "A😀B" << Edit::Delete << 2 << 2 << ""
                                                        << "A😀B";
            row("inserted half a character")
                << "cena" << Edit::Insert << 4 << 0 << QStringView(u"\xd83d").toString() << "cena";
            row("inserted a U+0000 first")
                << "cena" << Edit::Insert << 0 << 0 << QStringView(u"\0ab", 3).toString() << "cena";
            row("inserted halves of characters")
                << "cena" << Edit::Insert << 4 << 0 << QStringView(u"\xde00x\xd83dy").toString()
                << "cenaxy";
            row("inserted a second half alone")
                << "cena" << Edit::Insert << 2 << 0 << QStringView(u"\xde00").toString() << "cena";
            // The field's length limit, 32,767 units, cuts only between whole characters.
            const QString emoji = QStringLiteral("😀");
            const QString short_of_full(32766, QLatin1Char('a'));
            row("contents set past the length limit")
                << "cena" << Edit::SetContents << 0 << 0 << emoji.repeated(20000)
                << emoji.repeated(16383);
            const QString letters(32763, QLatin1Char('a'));
            row("replaced past the length limit, which falls inside a character")
                << "x" + letters + emoji << Edit::Replace << 0 << 1 << "yzw"
                << "yzw" + letters;
            row("inserted into a field one unit short of its limit")
                << short_of_full << Edit::Insert << 0 << 0 << emoji << short_of_full;
            row("inserted where one and a half characters would fit")
                << letters + "a" << Edit::Insert << 0 << 0 << emoji + emoji
                << emoji + letters + "a";
        }
    }
    void every_request_is_one_edit() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(Edit, edit);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, after);

        open_dialog_for(name, before);
        QTRY_VERIFY(field(name));
        QAccessibleInterface* input = field(name);
        input->setText(QAccessible::Value, before);
        searches_.clear();
        auto* dialog = page()->findChild<QQuickItem*>("NewProjectDialog");
        QCOMPARE(dialog != nullptr, name == "NameInput");
        std::optional<QSignalSpy> names;
        if (dialog)
            names.emplace(dialog, SIGNAL(newProjectNameEdited(QString)));

        request(input, edit, start, end, text);

        QCOMPARE(input->text(QAccessible::Value), after);
        if (after == before) {
            QVERIFY(searches_.isEmpty());
            if (names)
                QCOMPARE(names->count(), 0);
        } else if (name == "SearchField") {
            QCOMPARE(searches_, QStringList{after});
            QCOMPARE(page()->property("newProjectName").toString(), QString());
        } else {
            QCOMPARE(names->count(), 1);
            QCOMPARE(names->first().first().toString(), after);
            QCOMPARE(page()->property("newProjectName").toString(), after);
            QVERIFY(searches_.isEmpty());
        }
    }

    // The list's scroll bar tells where the list stands: its value is the bar's position along
    // its track, from 0 at the top to 1 less the bar's size at the end. A value set moves it,
    // held to that range, and so does a step, by the step the bar reports.
    void the_scroll_bar_tells_and_moves_the_list_position_data() {
        QTest::addColumn<QString>("request");
        // Positions and values as shares of the bar's range: 0 the top, 1 the end.
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("to");
        QTest::newRow("a value set") << "value" << 0.0 << 0.5 << 0.5;
        QTest::newRow("a value past the end") << "value" << 0.0 << 3.0 << 1.0;
        QTest::newRow("a value before the top") << "value" << 0.5 << -1.0 << 0.0;
        QTest::newRow("a step at the end") << "Increase" << 1.0 << 0.0 << 1.0;
        QTest::newRow("a step back at the top") << "Decrease" << 0.0 << 0.0 << 0.0;
    }
    void the_scroll_bar_tells_and_moves_the_list_position() {
        QFETCH(QString, request);
        QFETCH(double, from);
        QFETCH(double, value);
        QFETCH(double, to);
        QQuickItem* bar = nullptr;
        QAccessibleInterface* node = nullptr;
        find_list_scroll_bar(bar, node);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(node->role(), QAccessible::ScrollBar);
        QAccessibleValueInterface* values = node->valueInterface();
        const double end = 1 - bar->property("size").toDouble();
        QCOMPARE(values->minimumValue().toDouble(), 0.0);
        QCOMPARE(values->maximumValue().toDouble(), end);
        bar->setProperty("position", from * end);
        QCOMPARE(values->currentValue().toDouble(), from * end);

        if (request == "value")
            values->setCurrentValue(value * end);
        else
            node->actionInterface()->doAction(request);
        QCOMPARE(bar->property("position").toDouble(), to * end);
        QCOMPARE(values->currentValue().toDouble(), to * end);
    }

    // A list kept from input, as it is beneath the open dialog, looks as it did, its scroll bar
    // enabled; but the bar offers no step, takes no value and tells assistive technology that
    // it is unavailable. Given input again, it steps by the step it reports.
    void a_list_kept_from_input_keeps_its_position() {
        QQuickItem* bar = nullptr;
        QAccessibleInterface* node = nullptr;
        find_list_scroll_bar(bar, node);
        if (QTest::currentTestFailed())
            return;
        const QStringList steps = {QAccessibleActionInterface::increaseAction(),
                                   QAccessibleActionInterface::decreaseAction()};
        QCOMPARE(node->actionInterface()->actionNames(), steps);
        QVERIFY(!node->state().disabled);

        QQuickItem* list = item_named(hub_->quick_window()->contentItem(), "ProjectList");
        list->setProperty("takesInput", false);
        QVERIFY(bar->isEnabled());
        QVERIFY(node->state().disabled);
        QCOMPARE(node->actionInterface()->actionNames(), QStringList());
        node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        node->valueInterface()->setCurrentValue(0.5);
        QCOMPARE(bar->property("position").toDouble(), 0.0);

        list->setProperty("takesInput", true);
        QVERIFY(!node->state().disabled);
        node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(bar->property("position").toDouble(),
                 node->valueInterface()->minimumStepSize().toDouble());
        QVERIFY(bar->property("position").toDouble() > 0);
    }

    // A field stands where Qt Quick's own interface puts an element of its place and size, its
    // twin here: the field's own rectangle, whatever text it holds, and shown or not alike.
    void a_field_is_placed_and_shown_as_qt_quick_places_an_element_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("at a fraction of a pixel") << "x: 10.6; y: 3.4"
                                                  << "cena";
        QTest::newRow("text past its end, scrolled to it")
            << ""
            << "uma pesquisa muito longa que passa da largura do campo";
        QTest::newRow("hidden") << "visible: false"
                                << "cena";
        QTest::newRow("transparent") << "opacity: 0"
                                     << "cena";
        QTest::newRow("outside the window") << "x: 5000"
                                            << "cena";
    }
    void a_field_is_placed_and_shown_as_qt_quick_places_an_element() {
        QFETCH(QString, settings);
        QFETCH(QString, text);
        install_accessibility();
        QQuickWindow window;
        window.setGeometry(30, 40, 400, 100);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        const QString shared =
            "width: 200; height: 34; Accessible.role: Accessible.EditableText; " + settings;
        component.setData(QStringLiteral("import QtQuick\nItem { x: 20.5; y: 10.25\n"
                                         "TextInput { objectName: \"field\"; clip: true; %1 }\n"
                                         "Item { objectName: \"twin\"; %1 } }")
                              .arg(shared)
                              .toUtf8(),
                          QUrl());
        const std::unique_ptr<QObject> root(component.create());
        auto* content = qobject_cast<QQuickItem*>(root.get());
        QVERIFY2(content, qPrintable(component.errorString()));
        content->setParentItem(window.contentItem());
        auto* input = content->findChild<QQuickItem*>("field");
        input->setProperty("text", text);
        input->setProperty("cursorPosition", static_cast<int>(text.size()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(input);
        QAccessibleInterface* twin =
            QAccessible::queryAccessibleInterface(content->findChild<QQuickItem*>("twin"));
        QVERIFY(field && twin && field != twin);
        QCOMPARE(field->rect(), twin->rect());
        QCOMPARE(field->state().invisible, twin->state().invisible);
        QCOMPARE(field->state().offscreen, twin->state().offscreen);
    }

    // Where Qt Quick's attached object has no caret listener of the name the fields drop, every
    // caret move is reported twice: the hub says so once, however many fields it exposes.
    void a_caret_listener_it_cannot_drop_is_said_once() {
        install_accessibility();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextInput { text: \"cena\" }", QUrl());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("caret move .* twice.*cursorPositionChanged"));
        QTest::failOnWarning(QRegularExpression("."));
        for (int i = 0; i < 2; ++i) {
            const std::unique_ptr<QObject> input(component.create());
            QVERIFY2(input, qPrintable(component.errorString()));
            new QQuickAccessibleAttached(input.get());
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(input.get());
            QVERIFY(field && field->editableTextInterface());
            input->setProperty("cursorPosition", 2);
        }
    }

    // A field that a user could not type into takes nothing from assistive technology either;
    // a text input that does not present itself as editable text is left to Qt Quick.
    void a_field_the_user_cannot_type_into_takes_no_edit_data() {
        QTest::addColumn<QString>("settings");
        QTest::newRow("read-only") << "readOnly: true";
        QTest::newRow("disabled") << "enabled: false";
    }
    void a_field_the_user_cannot_type_into_takes_no_edit() {
        QFETCH(QString, settings);
        install_accessibility();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(("import QtQuick\nTextInput { text: \"fixo\"; Accessible.role: "
                           "Accessible.EditableText; " +
                           settings + " }")
                              .toUtf8(),
                          QUrl());
        const std::unique_ptr<QObject> input(component.create());
        QVERIFY2(input, qPrintable(component.errorString()));
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(input.get());
        QVERIFY(field);
        QVERIFY(field->editableTextInterface());
        field->editableTextInterface()->replaceText(0, 4, "outro");
        field->editableTextInterface()->insertText(0, "outro");
        field->editableTextInterface()->deleteText(0, 2);
        field->setText(QAccessible::Value, "outro");
        QCOMPARE(input->property("text").toString(), QString("fixo"));

        QQmlComponent plain(&engine);
        plain.setData("import QtQuick\nTextInput { text: \"fixo\" }", QUrl());
        const std::unique_ptr<QObject> unexposed(plain.create());
        QVERIFY(unexposed);
        QVERIFY(!QAccessible::queryAccessibleInterface(unexposed.get()));
    }
};

QTEST_MAIN(TestProjectsAccessibility)
#include "tst_projects_accessibility.moc"
