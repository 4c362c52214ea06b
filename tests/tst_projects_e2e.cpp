// The projects page from the pointer to the disk: the real state, window and handlers, in a
// temporary projects folder, with the editor start and the process exit recorded instead of
// performed. Every click is a mouse event on the window at the centre of the element.
#include "fixture_files.h"
#include "hub_windows.h"
#include "quick_items.h"
#include "user_clicks.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyleHints>
#include <QtQuickTest>
#include <QtTest>

#include <map>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>;

// Every entry under the folder, with the bytes of each file.
Snapshot snapshot(const fs::path& folder) {
    Snapshot entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec))
        entries[it->path().lexically_relative(folder).string()] =
            it->is_directory() ? "<folder>" : fixture::read_file(it->path());
    return entries;
}

} // namespace

class TestProjectsEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    fs::path folder_;
    std::shared_ptr<HubWindow> hub_;
    SharedHubData state_;
    std::unique_ptr<WiredHub> wired_;

    QQuickWindow* window() const { return hub_->quick_window(); }

    QQuickItem* find(const char* name) const {
        return item_named(window()->contentItem(), QLatin1String(name));
    }

    QList<QQuickItem*> all_texts() const {
        QList<QQuickItem*> texts;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->inherits("QQuickText"))
                texts.append(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window()->contentItem());
        return texts;
    }

    QList<QQuickItem*> cards() const {
        return items_named(window()->contentItem(), QStringLiteral("ProjectCard"));
    }

    QQuickItem* card_named(const QString& name) const {
        for (QQuickItem* card : cards())
            if (card->property("displayName").toString() == name)
                return card;
        return nullptr;
    }

    QQuickItem* button_of(const QString& name, const char* button) const {
        const QList<QQuickItem*> found = items_named(card_named(name), QLatin1String(button));
        return found.isEmpty() ? nullptr : found.first();
    }

    QStringList card_names() const {
        QStringList names;
        for (QQuickItem* card : cards())
            names << card->property("displayName").toString();
        names.sort();
        return names;
    }

    void click_at(const QPointF& point, int clicks, int gap) {
        user_clicks::click_through(window(), QList<QPointF>(clicks, point), gap);
    }

    // The cards from the top of the window down.
    QList<QQuickItem*> cards_top_down() const {
        QList<QQuickItem*> found = cards();
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({}).y() < b->mapToScene({}).y();
        });
        return found;
    }

    [[nodiscard]] static QPointF centre_of(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Moves the X pointer to the window's point and does one thing with the left button there,
    // as a user's hand does: the X server stamps the events with its own time.
    void move_and_click_on_x11(const QString& act, const QPointF& point) const {
        const QPoint global = window()->mapToGlobal(point).toPoint();
        const QString button = act == "press" ? "mousedown" : act == "release" ? "mouseup" : act;
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {"mousemove", QString::number(global.x()),
                                    QString::number(global.y()), button, "1"}),
                 0);
    }

    [[nodiscard]] static int interval() {
        return QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }

    // The card whose rectangle holds the window's point.
    QQuickItem* card_at(const QPointF& point) const {
        for (QQuickItem* card : cards())
            if (card->contains(card->mapFromScene(point)))
                return card;
        return nullptr;
    }

    // How far the project list is scrolled down from the top of its content.
    [[nodiscard]] qreal list_position() const {
        QQuickItem* list = find("ProjectList");
        if (!list)
            return -1;
        auto* flickable = list->property("contentItem").value<QQuickItem*>();
        return flickable->property("contentY").toReal() - flickable->property("originY").toReal();
    }

    // Turns the mouse wheel over the window's point, a notch at a time, as a user does.
    void wheel_at(const QPoint& point, int notches) {
        QTest::mouseMove(window(), point);
        for (int i = 0; i < notches; ++i) {
            QWheelEvent event(QPointF(point), window()->mapToGlobal(QPointF(point)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QGuiApplication::sendEvent(window(), &event);
        }
        QVERIFY(QQuickTest::qWaitForPolish(window()));
    }

    // The project shown at each row of the list, newest first.
    [[nodiscard]] QStringList model_names() const {
        QStringList names;
        for (const ProjectRow& row : hub_->project_model().rows())
            names << QString::fromStdString(row.display_name);
        return names;
    }

    [[nodiscard]] std::size_t project_files() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder_))
            count += entry.path().extension() == ".tarv";
        return count;
    }

    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // Builds the hub as it starts, on the given folder, and shows the projects page.
    void start(const std::vector<std::string>& files) {
        for (const std::string& file : files)
            fixture::write_file(folder_ / file, "{}");
        wired_ = std::make_unique<WiredHub>();
        HubData data;
        data.projects_folder = folder_.string();
        scan_projects(data);
        wired_->wire(std::move(data), InstallTiming{});
        if (!wired_->window)
            return;
        hub_ = wired_->window;
        state_ = wired_->state;
        show_window(*hub_);
        QVERIFY(find("ProjectsPage"));
    }

    void open_dialog_and_type(const QString& name) {
        user_click(find("NewProjectButton"));
        QVERIFY(find("NewProjectDialog"));
        if (!name.isEmpty()) {
            user_click(find("NameInput"));
            type(name);
        }
    }

    void verify_dialog_closed() {
        QTRY_VERIFY(!find("NewProjectDialog"));
        QCOMPARE(find("ProjectsPage")->property("newProjectDialogOpen").toBool(), false);
        QCOMPARE(find("ProjectsPage")->property("newProjectName").toString(), QString());
    }

private slots:
    void init() {
        QVERIFY(root_.isValid());
        folder_ = fs::path(root_.path().toStdString()) / "Projetos";
        fs::remove_all(folder_);
        fs::create_directory(folder_);
    }

    void cleanup() {
        hub_.reset();
        state_.reset();
        wired_.reset();
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, ec);
    }

    // The name as typed, blanks around it, names the file without them; the editor starts on
    // it and the hub ends with 0.
    void creating_a_project_writes_it_and_starts_the_editor() {
        start({"Outra.tarv"});
        open_dialog_and_type(QStringLiteral("  Minha Cena  "));
        QCOMPARE(find("ProjectsPage")->property("newProjectName").toString(),
                 QStringLiteral("  Minha Cena  "));
        user_click(find("CreateButton"));

        const fs::path created = folder_ / "Minha Cena.tarv";
        QCOMPARE(QString::fromStdString(fixture::read_file(created)),
                 QStringLiteral("{\n"
                                "  \"versao\": 1,\n"
                                "  \"script_text\": \"project \\\"Minha Cena\\\" { width 1920 "
                                "height 1080 fps 30 duration 8 background #1c191e }\\n\",\n"
                                "  \"nos\": [],\n"
                                "  \"arestas\": []\n"
                                "}"));
        QCOMPARE(wired_->editor_arguments(), std::vector<std::string>{created.string()});
        QCOMPARE(wired_->exits, std::vector<int>{0});
    }

    void a_name_that_cannot_be_created_leaves_the_disk_alone_data() {
        QTest::addColumn<QString>("name");
        // How the name is entered: "typed", or "value", set through the accessible value.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("change"); // what is done to the folder before
        const QString typed = QStringLiteral("typed");
        QTest::newRow("existing name") << QStringLiteral("Cena") << typed << QString();
        QTest::newRow("existing name with blanks")
            << QStringLiteral(" Cena ") << typed << QString();
        QTest::newRow("path separator") << QStringLiteral("../Fora") << typed << QString();
        QTest::newRow("path separator inside") << QStringLiteral("sub/Cena2") << typed << QString();
        fixture::permission_row("read-only folder", QStringLiteral("Nova"), typed,
                                QStringLiteral("read-only"));
        QTest::newRow("folder gone")
            << QStringLiteral("Nova") << typed << QStringLiteral("removed");
        // Half of a character, which no file name can hold, makes the name no plain file name: it
        // creates nothing, rather than a file with "?" in the character's place. No key types it.
        QTest::newRow("a first half inside")
            << QStringView(u"Nova\xd83d 2").toString() << QStringLiteral("value") << QString();
        QTest::newRow("a second half inside")
            << QStringView(u"No\xde00va").toString() << QStringLiteral("value") << QString();
    }

    // Nothing is written anywhere, the editor does not start, and the dialog closes.
    void a_name_that_cannot_be_created_leaves_the_disk_alone() {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(QString, change);
        if (change == "read-only" && fixture::ran_where_permission_bits_count())
            return;
        fs::create_directory(folder_ / "sub");
        start({"Cena.tarv"});
        fixture::write_file(folder_ / "Cena.tarv", "os bytes de antes");
        if (change == "read-only") {
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
            if (::access(folder_.c_str(), W_OK) == 0)
                QSKIP("this user writes into read-only folders");
        } else if (change == "removed") {
            fs::remove_all(folder_);
        }
        const fs::path parent = folder_.parent_path();
        const Snapshot before = snapshot(parent);

        if (entry == "typed") {
            open_dialog_and_type(name);
        } else {
            open_dialog_and_type(QString());
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(find("NameInput"));
            QVERIFY(field);
            field->setText(QAccessible::Value, name);
        }
        QCOMPARE(find("ProjectsPage")->property("newProjectName").toString(), name);
        user_click(find("CreateButton"));

        verify_dialog_closed();
        QCOMPARE(snapshot(parent), before);
        QVERIFY(wired_->editor_arguments().empty());
        QVERIFY(wired_->exits.empty());
    }

    void cancelling_writes_nothing() {
        start({"Cena.tarv"});
        const Snapshot before = snapshot(folder_);
        open_dialog_and_type(QStringLiteral("Nova"));
        user_click(find("CancelButton"));
        verify_dialog_closed();
        QCOMPARE(snapshot(folder_), before);
        QVERIFY(wired_->editor_arguments().empty());
    }

    // A name set through the accessibility interface is the page's name as if typed.
    void a_name_set_by_assistive_technology_is_created() {
        start({});
        open_dialog_and_type(QString());
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(find("NameInput"));
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        field->setText(QAccessible::Value, QStringLiteral("Pelo Leitor"));
        QCOMPARE(field->text(QAccessible::Value), QStringLiteral("Pelo Leitor"));
        QCOMPARE(find("ProjectsPage")->property("newProjectName").toString(),
                 QStringLiteral("Pelo Leitor"));
        user_click(find("CreateButton"));
        QVERIFY(fs::is_regular_file(folder_ / "Pelo Leitor.tarv"));
    }

    void abrir_starts_the_editor_on_the_card_path() {
        start({"Cena.tarv", "Outra.tarv"});
        user_click(button_of("Outra", "CardOpenButton"));
        QCOMPARE(wired_->editor_arguments(),
                 std::vector<std::string>{(folder_ / "Outra.tarv").string()});
        QCOMPARE(wired_->exits, std::vector<int>{0});
        QCOMPARE(snapshot(folder_).size(), std::size_t(2));
    }

    // The trash removes the file at once and the list shows the rest; the last one brings the
    // empty state back.
    void deleting_removes_the_file_and_its_card() {
        start({"a.tarv", "b.tarv", "c.tarv"});
        QCOMPARE(card_names(), QStringList({"a", "b", "c"}));

        user_click(button_of("b", "CardDeleteButton"));
        QVERIFY(!fs::exists(folder_ / "b.tarv"));
        QTRY_COMPARE(card_names(), QStringList({"a", "c"}));
        QVERIFY(fs::exists(folder_ / "a.tarv"));
        QVERIFY(fs::exists(folder_ / "c.tarv"));

        user_click(button_of("a", "CardDeleteButton"));
        QTRY_COMPARE(card_names(), QStringList({"c"}));
        QVERIFY(!find("EmptyProjectsState"));

        user_click(button_of("c", "CardDeleteButton"));
        QVERIFY(snapshot(folder_).empty());
        QTRY_VERIFY(find("EmptyProjectsState"));
        QTRY_VERIFY(!find("ProjectList"));
        QVERIFY(wired_->editor_arguments().empty());
    }

    // Each keystroke in the search box pushes the whole list again; the cards stay the same
    // objects, and so does the list with its scroll position.
    void a_search_keystroke_rebuilds_no_card() {
        std::vector<std::string> files;
        for (int i = 0; i < 30; ++i)
            files.push_back("Projeto " + std::to_string(i) + ".tarv");
        start(files);
        QQuickItem* list = find("ProjectList");
        QVERIFY(list);
        auto* flickable = list->property("contentItem").value<QQuickItem*>();
        flickable->setProperty("contentY", flickable->property("originY").toReal() + 200);
        QList<QPointer<QQuickItem>> before;
        for (QQuickItem* card : cards())
            before << card;
        // Only the cards in view and a margin exist; those must all survive the keystroke.
        QVERIFY(!before.isEmpty());
        QVERIFY(before.size() < 30);

        user_click(find("SearchField"));
        type(QStringLiteral("cena"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(QString::fromStdString(state_->data.search_text), QStringLiteral("cena"));
        QCOMPARE(find("ProjectList"), list);
        QCOMPARE(list_position(), 200.0);
        const QList<QQuickItem*> after = cards();
        QCOMPARE(after.size(), before.size());
        for (const QPointer<QQuickItem>& card : before) {
            QVERIFY(card);
            QVERIFY(after.contains(card.data()));
        }
    }

    void a_double_click_on_delete_removes_one_project_data() {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("removed");
        const int i = interval();
        QTest::newRow("double-click") << 2 << i / 4 << 1;
        QTest::newRow("double-click held to the last moment") << 2 << i - 1 << 1;
        QTest::newRow("five quick clicks") << 5 << i / 5 << 1;
        QTest::newRow("two clicks beyond the interval") << 2 << i + 50 << 2;
        QTest::newRow("three clicks beyond the interval") << 3 << i + 50 << 3;
    }

    // Each delete brings the next card under the pointer; only clicks spaced beyond the
    // double-click interval act on it.
    void a_double_click_on_delete_removes_one_project() {
        QFETCH(int, clicks);
        QFETCH(int, gap);
        QFETCH(int, removed);
        start({"a.tarv", "b.tarv", "c.tarv", "d.tarv", "e.tarv"});
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        QQuickItem* top = nullptr;
        for (QQuickItem* card : cards())
            if (!top || card->mapToScene({}).y() < top->mapToScene({}).y())
                top = card;
        QQuickItem* trash = item_named(top, QStringLiteral("CardDeleteButton"));
        QVERIFY(trash);
        const QPoint point =
            trash->mapToScene(QPointF(trash->width() / 2, trash->height() / 2)).toPoint();

        click_at(point, clicks, gap);

        QCOMPARE(project_files(), std::size_t(5 - removed));
        QTRY_COMPARE(cards().size(), qsizetype(5 - removed));
        // The fault needs the next card's button under the pointer after a delete.
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        bool under_pointer = false;
        for (QQuickItem* button : items_named(window()->contentItem(), "CardDeleteButton"))
            under_pointer |= button->contains(button->mapFromScene(QPointF(point)));
        QVERIFY(under_pointer);
        QVERIFY(wired_->editor_arguments().empty());
    }

    void a_hurried_click_after_a_delete_opens_nothing_data() {
        QTest::addColumn<QStringList>("buttons"); // clicked in turn at the topmost card's place
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("opened"); // cards, counted from the top before the clicks
        const int i = interval();
        const QStringList delete_then_open{"CardDeleteButton", "CardOpenButton"};
        QTest::newRow("Abrir at once after a delete")
            << delete_then_open << i / 4 << 1 << QList<int>{};
        QTest::newRow("Abrir held to the last moment")
            << delete_then_open << i - 1 << 1 << QList<int>{};
        QTest::newRow("Abrir beyond the interval")
            << delete_then_open << i + 50 << 1 << QList<int>{1};
        QTest::newRow("the trash at once after an Abrir")
            << QStringList{"CardOpenButton", "CardDeleteButton"} << i / 4 << 1 << QList<int>{0};
        QTest::newRow("Abrir at once after an Abrir")
            << QStringList{"CardOpenButton", "CardOpenButton"} << i / 4 << 0 << QList<int>{0, 0};
    }

    // A delete brings the next card under the pointer: a press on any of its buttons within the
    // double-click interval is ignored, and one after it acts on the card then under the
    // pointer. Opening a project moves nothing, so the click after it acts.
    void a_hurried_click_after_a_delete_opens_nothing() {
        QFETCH(QStringList, buttons);
        QFETCH(int, gap);
        QFETCH(int, removed);
        QFETCH(QList<int>, opened);
        start({"a.tarv", "b.tarv", "c.tarv", "d.tarv", "e.tarv"});
        // The editor does not start, so the hub stays for the next click.
        wired_->editor_starts = false;
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        const QList<QQuickItem*> before = cards_top_down();
        QCOMPARE(before.size(), qsizetype(5));
        QStringList names;
        for (QQuickItem* card : before)
            names << card->property("displayName").toString();
        QList<QPointF> points;
        for (const QString& button : buttons)
            points << centre_of(item_named(before.first(), button));

        user_clicks::click_through(window(), points, gap);

        QStringList left = names.mid(removed);
        left.sort();
        QTRY_COMPARE(card_names(), left);
        QCOMPARE(project_files(), std::size_t(5 - removed));
        std::vector<std::string> expected;
        for (const int card : opened)
            expected.push_back((folder_ / (names[card].toStdString() + ".tarv")).string());
        QCOMPARE(wired_->editor_arguments(), expected);
        QVERIFY(wired_->exits.empty());
    }

    void a_press_made_while_a_delete_runs_acts_on_nothing_data() {
        // Done after the click on the top card's trash that starts the delete: "trash" is that
        // place, "next Abrir" the place of the second card's "Abrir".
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("opened"); // cards, counted from the top before the clicks
        QTest::newRow("the trash again while the delete runs")
            << QStringList{"during: click trash", "after: click trash"} << 2 << QList<int>{};
        QTest::newRow("the next Abrir while the delete runs")
            << QStringList{"during: click next Abrir", "after: click trash"} << 2 << QList<int>{};
        QTest::newRow("the next Abrir pressed while the delete runs, released once it shows")
            << QStringList{"during: press next Abrir", "after: release next Abrir",
                           "after: click trash"}
            << 2 << QList<int>{};
        QTest::newRow("the next Abrir once the delete shows")
            << QStringList{"after: click next Abrir"} << 1 << QList<int>{2};
    }

    // A delete that holds the event loop (on a slow disk, or rescanning a large folder) leaves
    // the presses made meanwhile to be delivered once it returns, when the next card already
    // lies where the deleted one was: they act on nothing, however long after the first click
    // they came. Once the window shows the result, a press acts on the card shown there.
    //
    // Off X11 the test stamps each event with the time the user makes it; what is done during
    // the delete reaches the window after it, before the window draws again. On X11 (the run
    // under xvfb-run) xdotool moves the real pointer and the X server stamps the events and
    // hands them over whenever the loop gets to them, before or after the next frame.
    void a_press_made_while_a_delete_runs_acts_on_nothing() {
        QFETCH(QStringList, steps);
        QFETCH(int, removed);
        QFETCH(QList<int>, opened);
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        if (x11 && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        start({"a.tarv", "b.tarv", "c.tarv", "d.tarv", "e.tarv", "f.tarv"});
        wired_->editor_starts = false;
        // The X server stamps the events with times the test cannot choose: there a double-click
        // interval of 1 ms makes every press here come later than that after the one before,
        // as the presses behind a slow delete do.
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
        if (x11)
            hints->setMouseDoubleClickInterval(1);
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        const QList<QQuickItem*> before = cards_top_down();
        QStringList names;
        for (QQuickItem* card : before)
            names << card->property("displayName").toString();
        const std::map<QString, QPointF> places{
            {"trash", centre_of(item_named(before[0], "CardDeleteButton"))},
            {"next Abrir", centre_of(item_named(before[1], "CardOpenButton"))}};

        // The push of the delete's result is under way while the handler has not returned.
        user_clicks::act_around_a_held_action(
            window(), hub_->project_model(), &QAbstractItemModel::rowsRemoved, places.at("trash"),
            steps, [&places](const QString& place) { return places.at(place); },
            x11 ? [this](const QString& act,
                         const QPointF& point) { move_and_click_on_x11(act, point); }
                : std::function<void(const QString&, const QPointF&)>{});
        // Events reach the window in the order they were made: once a last click has, so has
        // everything before it.
        if (x11) {
            move_and_click_on_x11("click", centre_of(find("NewProjectButton")));
            QTRY_VERIFY(find("NewProjectDialog"));
        }

        QCOMPARE(project_files(), std::size_t(6 - removed));
        QStringList left = names.mid(removed);
        left.sort();
        QTRY_COMPARE(card_names(), left);
        std::vector<std::string> expected;
        for (const int card : opened)
            expected.push_back((folder_ / (names[card].toStdString() + ".tarv")).string());
        QCOMPARE(wired_->editor_arguments(), expected);
        QVERIFY(wired_->exits.empty());
    }

    void a_rescan_keeps_the_scroll_position_data() {
        QTest::addColumn<QStringList>("added");  // newer than every project
        QTest::addColumn<QList<int>>("deleted"); // rows deleted from the disk
        QTest::newRow("a newer project") << QStringList{"Nova"} << QList<int>{};
        QTest::newRow("two newer projects") << QStringList{"Nova", "Outra"} << QList<int>{};
        QTest::newRow("projects deleted above the view") << QStringList{} << QList<int>{2, 3};
        QTest::newRow("a project deleted below the view") << QStringList{} << QList<int>{28};
        QTest::newRow("a newer project and one deleted above the view")
            << QStringList{"Nova"} << QList<int>{5};
    }

    // A rescan that adds or removes projects while the list is scrolled down leaves the list
    // where it was: the place the pointer comes back to shows the project now at that row, and
    // no card that stays is made again.
    void a_rescan_keeps_the_scroll_position() {
        QFETCH(QStringList, added);
        QFETCH(QList<int>, deleted);
        constexpr std::int64_t base = 1700000000;
        for (int i = 0; i < 30; ++i) {
            const fs::path file =
                folder_ /
                QStringLiteral("Projeto %1.tarv").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            fixture::write_file(file, "{}");
            fixture::set_write_time(file, base - 60 * i);
        }
        start({});
        const QStringList names = model_names();
        QCOMPARE(names.first(), QStringLiteral("Projeto 00"));
        QQuickItem* list = find("ProjectList");
        QVERIFY(list);

        wheel_at(list->mapToScene(QPointF(60, list->height() / 2)).toPoint(), 30);
        const qreal position = list_position();
        QVERIFY(position > 1000);
        // A point on the card nearest the middle of the view.
        QQuickItem* middle = nullptr;
        const qreal centre = list->mapToScene(QPointF(0, list->height() / 2)).y();
        for (QQuickItem* card : cards())
            if (!middle ||
                std::abs(card->mapToScene(QPointF(0, card->height() / 2)).y() - centre) <
                    std::abs(middle->mapToScene(QPointF(0, middle->height() / 2)).y() - centre))
                middle = card;
        const QPointF point = middle->mapToScene(QPointF(40, 30));
        const qsizetype row = names.indexOf(middle->property("displayName").toString());
        QVERIFY(row > 6 && row < 25);
        std::map<QString, QPointer<QQuickItem>> made;
        for (QQuickItem* card : cards())
            made[card->property("displayName").toString()] = card;

        for (int i = 0; i < added.size(); ++i) {
            const fs::path file = folder_ / (added[i].toStdString() + ".tarv");
            fixture::write_file(file, "{}");
            fixture::set_write_time(file, base + 60 * (added.size() - i));
        }
        for (const int gone : deleted)
            fs::remove(folder_ / (names[gone].toStdString() + ".tarv"));
        user_click(find("SearchButton"));

        QStringList expected = names;
        for (int i = int(deleted.size()) - 1; i >= 0; --i)
            expected.removeAt(deleted[i]);
        expected = added + expected;
        QCOMPARE(model_names(), expected);
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        QCOMPARE(list_position(), position);
        QTest::mouseMove(window(), point.toPoint());
        QQuickItem* under = card_at(point);
        QVERIFY(under);
        QCOMPARE(under->property("displayName").toString(), expected[row]);
        QTRY_VERIFY(under->property("hovered").toBool());
        for (QQuickItem* card : cards()) {
            const auto found = made.find(card->property("displayName").toString());
            if (found != made.end())
                QVERIFY2(found->second == card,
                         qPrintable(card->property("displayName").toString() + " made again"));
        }
    }

    void keys_typed_over_the_dialog_reach_nothing_beneath_data() {
        QTest::addColumn<QString>("keys"); // \t is Tab, \x01 Backtab
        QTest::newRow("a name") << QStringLiteral("Cena");
        QTest::newRow("focus keys among the name") << QStringLiteral("Ce\tn\x01"
                                                                     "a");
    }

    // The search field held the focus when the dialog opened: the keys typed before the name
    // field is clicked go nowhere, so "Criar" writes the default name the field shows, and the
    // search field takes keys again once the dialog has closed.
    void keys_typed_over_the_dialog_reach_nothing_beneath() {
        QFETCH(QString, keys);
        start({});
        user_click(find("SearchField"));
        QVERIFY(find("SearchField")->hasActiveFocus());
        user_click(find("NewProjectButton"));
        QVERIFY(find("NewProjectDialog"));
        for (const QChar c : keys) {
            if (c == u'\t')
                QTest::keyClick(window(), Qt::Key_Tab);
            else if (c == u'\x01')
                QTest::keyClick(window(), Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(window(), c.toLatin1());
        }
        QCOMPARE(find("SearchField")->property("text").toString(), QString());
        QVERIFY(!find("SearchField")->hasActiveFocus());
        QVERIFY(!find("NameInput")->hasActiveFocus());
        QCOMPARE(find("NameInput")->property("text").toString(), QString());
        QCOMPARE(QString::fromStdString(state_->data.search_text), QString());

        user_click(find("CreateButton"));
        QCOMPARE(wired_->editor_arguments(),
                 std::vector<std::string>{(folder_ / "projeto.tarv").string()});
        // The hub would have ended here; the test keeps it, and the dialog is gone.
        QTRY_VERIFY(!find("NewProjectDialog"));
        QVERIFY(find("SearchField")->hasActiveFocus());
        type(QStringLiteral("ab"));
        QCOMPARE(find("SearchField")->property("text").toString(), QStringLiteral("ab"));
        QCOMPARE(QString::fromStdString(state_->data.search_text), QStringLiteral("ab"));
    }

    // Folder paths and file names are outside data: markup in them is shown as typed, on every
    // page, and no text of the window reads its text as markup.
    void markup_in_folder_and_project_names_shows_as_typed() {
        // On this platform the slash of "</b>" makes it two folders; the path reads the same.
        folder_ = folder_ / "x<b>BOLD</b>y";
        fs::create_directories(folder_);
        start({"<b>Cena &amp; 1.tarv"});
        {
            const std::lock_guard lock(state_->mutex);
            state_->data.install_folder = folder_.string();
            apply_to_ui(*hub_, state_->data);
        }
        const auto shows_as_typed = [this](const char* name, const QString& typed) {
            QQuickItem* text = find(name);
            QVERIFY2(text, name);
            QCOMPARE(text->property("text").toString(), typed);
            const QFontMetricsF metrics(text->property("font").value<QFont>());
            QCOMPARE(qRound(text->implicitWidth()), qRound(metrics.horizontalAdvance(typed)));
        };
        const auto every_text_is_plain = [this] {
            const QList<QQuickItem*> texts = all_texts();
            QVERIFY(!texts.isEmpty());
            for (QQuickItem* text : texts)
                QVERIFY2(text->property("textFormat").toInt() == 0 /* Text.PlainText */,
                         qPrintable(text->objectName() + ": " + text->property("text").toString()));
        };
        const QString folder = QString::fromStdString(folder_.string());
        shows_as_typed("ProjectsFolderButtonLabel", folder);
        shows_as_typed("ProjectName", QStringLiteral("<b>Cena &amp; 1"));
        every_text_is_plain();
        if (QTest::currentTestFailed())
            return;

        window()->setProperty("currentPage", 1);
        QTRY_VERIFY(find("InstallationsPage"));
        shows_as_typed("InstallFolderButtonLabel", folder);
        every_text_is_plain();
        if (QTest::currentTestFailed())
            return;
        window()->setProperty("currentPage", 2);
        QTRY_VERIFY(find("AboutPage"));
        every_text_is_plain();
    }

    // The card reaches assistive technology as its three texts, the two labels and the trash
    // image; the dialog as four texts and the name field.
    void card_and_dialog_as_assistive_technology_sees_them() {
        start({"Cena.tarv"});
        QQuickItem* card = card_named("Cena");
        QVERIFY(card);
        QList<QPair<QAccessible::Role, QString>> seen;
        // Only what lies under `under`, in the order assistive technology walks the window.
        std::function<void(QAccessibleInterface*, const QQuickItem*)> walk =
            [&](QAccessibleInterface* node, const QQuickItem* under) {
                for (int i = 0; i < node->childCount(); ++i) {
                    QAccessibleInterface* child = node->child(i);
                    QVERIFY(child);
                    auto* item = qobject_cast<QQuickItem*>(child->object());
                    if (item && under->isAncestorOf(item))
                        seen.append({child->role(), child->text(QAccessible::Name)});
                    walk(child, under);
                }
            };
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window());
        QVERIFY(root);
        walk(root, card);
        const QString modified = card->property("modifiedText").toString();
        const QString size = card->property("sizeText").toString();
        QCOMPARE(seen,
                 (QList<QPair<QAccessible::Role, QString>>{{QAccessible::StaticText, "Cena"},
                                                           {QAccessible::StaticText, modified},
                                                           {QAccessible::StaticText, size},
                                                           {QAccessible::StaticText, "Abrir"},
                                                           {QAccessible::Graphic, ""},
                                                           {QAccessible::StaticText, ""}}));

        open_dialog_and_type(QString());
        seen.clear();
        QVERIFY(find("NewProjectDialog"));
        walk(root, find("NewProjectDialog"));
        QCOMPARE(seen, (QList<QPair<QAccessible::Role, QString>>{
                           {QAccessible::StaticText, "Novo Projeto"},
                           {QAccessible::StaticText, "Nome do projeto:"},
                           {QAccessible::EditableText, ""},
                           {QAccessible::StaticText, "Cancelar"},
                           {QAccessible::StaticText, "Criar"}}));
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(find("NameInput"));
        QVERIFY(field);
        QVERIFY(!field->state().readOnly);
        QVERIFY(!field->state().disabled);
    }
};

QTEST_MAIN(TestProjectsEndToEnd)
#include "tst_projects_e2e.moc"
