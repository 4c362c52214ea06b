// The projects page from the pointer to the disk: the real state, window and handlers, in a
// temporary projects folder, with the editor start and the process exit recorded instead of
// performed. Every click is a mouse event on the window at the centre of the element.
#include "fixture_files.h"
#include "hub_windows.h"
#include "quick_items.h"
#include "user_clicks.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyleHints>
#include <QThread>
#include <QtQuickTest>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

#if defined(HUB_TEST_XCB)
#include "x_clock.h"
#endif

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

// Runs what comes to this thread, timers aside, until `done` holds; false when it does not hold
// within the settling time. Whatever a timer would set off waits meanwhile, and so does input
// where `also` excludes it.
template <typename Done>
[[nodiscard]] bool without_timers(Done done, QEventLoop::ProcessEventsFlags also = {}) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > user_clicks::settle_timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | also);
    }
    return true;
}

#if defined(HUB_TEST_XCB)
// Hears of every change of one property, on any window, before any later filter does, and
// takes it from them unless told to pass it on.
class PropertyChanges : public QAbstractNativeEventFilter {
public:
    enum class Then { take, pass_on };

    PropertyChanges(xcb_atom_t atom, Then then) : atom_(atom), then_(then) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyChanges() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    PropertyChanges(const PropertyChanges&) = delete;
    PropertyChanges& operator=(const PropertyChanges&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY ||
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom != atom_)
            return false;
        ++heard;
        made_up += (event->response_type & 0x80) != 0;
        return then_ == Then::take;
    }

    int heard = 0;
    int made_up = 0; // of those, the ones another client sent
private:
    xcb_atom_t atom_;
    Then then_;
};
#endif

// Runs a function each time a signal is raised that only the QML declares, such as a property's
// change signal, which the function-pointer form of connect cannot name.
class Relay : public QObject {
    Q_OBJECT

public:
    Relay(QObject* parent, std::function<void()> then) : QObject(parent), then_(std::move(then)) {}

public slots:
    void raised() { then_(); }

private:
    std::function<void()> then_;
};

// The signal of the given signature of a window's element, as what an action raises while it
// runs.
user_clicks::WhenRunning qml_signal(QObject* sender, const char* signature) {
    return [sender, signature](QObject* context, const std::function<void()>& then) {
        const QMetaObject* meta = sender->metaObject();
        const int signal = meta->indexOfSignal(signature);
        QVERIFY2(signal >= 0, signature);
        auto* relay = new Relay(context, then);
        QObject::connect(sender, meta->method(signal), relay,
                         relay->metaObject()->method(relay->metaObject()->indexOfSlot("raised()")));
    };
}

} // namespace

class TestProjectsEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    fs::path folder_;
    std::shared_ptr<HubWindow> hub_;
    SharedHubData state_;
    std::unique_ptr<WiredHub> wired_;
    // Windows drawn on Qt 6.4's software render thread, kept until the process ends: destroying
    // one now and then leaves that thread asleep for ever, when it takes the window's last event
    // while awake and then waits for another, and the destruction waits for the thread.
    std::vector<std::shared_ptr<HubWindow>> kept_;

    QQuickWindow* window() const { return hub_->quick_window(); }

    [[nodiscard]] bool draws_on_a_software_render_thread() const {
        return qEnvironmentVariable("QSG_RENDER_LOOP") == QLatin1String("threaded") &&
               window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    }

public:
    // Whether a window is kept that only the end of the process may take.
    [[nodiscard]] bool keeps_windows() const { return !kept_.empty(); }

private:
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

    // The hub on the projects a to d, with an editor that does not start, so that it stays for
    // the next click; its watch, null when it could not start.
    FrameWatch* start_on_four_projects() {
        write_projects({"a", "b", "c", "d"});
        start({});
        if (!hub_)
            return nullptr;
        wired_->editor_starts = false;
        return user_clicks::watch_of(window());
    }

    // Marks the scene and has the window present a frame that shows the mark while nothing else
    // runs on this thread, as when an action holds the event loop from the frame on: a frame
    // drawn on a render thread is awaited here, and what it sets off on this thread waits.
    // `meanwhile` runs once the scene is marked, before the frame is taken. False when no frame
    // showed the mark.
    [[nodiscard]] bool present_a_mark_while_held(FrameWatch* watch,
                                                 const std::function<void()>& meanwhile = {}) {
        struct Frame {
            std::mutex mutex;
            std::condition_variable changed;
            bool marked = false;
            bool synchronised = false;
            bool presented = false;
        };
        const auto frame = std::make_shared<Frame>();
        // Only a frame synchronised after the mark shows it. Connected after the watch's own, these
        // hear of a frame once the watch has: it has asked the X server of it by then.
        const QMetaObject::Connection synchronising =
            connect(window(), &QQuickWindow::afterSynchronizing, [frame] {
                const std::lock_guard lock(frame->mutex);
                frame->synchronised = frame->marked;
            });
        const QMetaObject::Connection swapping =
            connect(window(), &QQuickWindow::frameSwapped, [frame] {
                const std::lock_guard lock(frame->mutex);
                frame->presented = frame->synchronised;
                frame->changed.notify_all();
            });
        const auto disconnect = qScopeGuard([&] {
            QObject::disconnect(synchronising);
            QObject::disconnect(swapping);
        });
        {
            const std::lock_guard lock(frame->mutex);
            frame->marked = true;
        }
        watch->mark();
        if (meanwhile)
            meanwhile();
        // What the platform's timer would deliver to have the window draw, at once.
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &update);
        std::unique_lock lock(frame->mutex);
        return frame->changed.wait_for(lock,
                                       std::chrono::milliseconds(user_clicks::settle_timeout_ms),
                                       [&] { return frame->presented; });
    }

    // What real clicks on an X display need and this run lacks; empty when it has it all.
    [[nodiscard]] static QString missing_for_x11_clicks() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return QStringLiteral("the X server's clock is read on X11 only");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return QStringLiteral("xdotool is not installed");
        return {};
    }

    // The X server stamps the events with times the test cannot choose: with a double-click
    // interval of 1 ms, every press comes later than that after the one before, as those of a
    // user who waits for the window do. The interval is restored when the result goes.
    [[nodiscard]] static auto double_click_interval_of_1_ms() {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(1);
        return qScopeGuard([hints, interval] { hints->setMouseDoubleClickInterval(interval); });
    }

    // Moves the X pointer there, as the user's hand does, and has another X client send the
    // window a click at that point, as automation tools do: the server stamps no time on it.
    void send_click_on_x11(const QPointF& point) const {
        const QPoint global = window()->mapToGlobal(point).toPoint();
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {"mousemove", QString::number(global.x()),
                                    QString::number(global.y()), "click", "--window",
                                    QString::number(window()->winId()), "1"}),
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

    // Projects named so, newest first, an hour apart, long ago.
    static constexpr std::int64_t projects_time = 1700000000;
    void write_projects(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const fs::path file = folder_ / (names[i].toStdString() + ".tarv");
            fixture::write_file(file, "{}");
            fixture::set_write_time(file, projects_time - 3600 * i);
        }
    }

    QQuickItem* nav_entry(const QString& label) const {
        for (QQuickItem* entry : items_named(window()->contentItem(), QStringLiteral("NavItem")))
            if (entry->property("label").toString() == label)
                return entry;
        return nullptr;
    }

    QQuickItem* uninstall_button(const QString& version) const {
        for (QQuickItem* card : items_named(window()->contentItem(), QStringLiteral("VersionCard")))
            if (card->property("version").toString() == version)
                return item_named(card, QStringLiteral("UninstallButton"));
        return nullptr;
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
        if (hub_ && draws_on_a_software_render_thread())
            kept_.push_back(hub_);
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

    void a_press_made_while_an_action_holds_the_window_acts_on_nothing_data() {
        // The action, set off by a click: "delete" on the top card's trash; "create Z" on
        // "Criar" with "Z" typed, where the editor does not start and the folder is rescanned;
        // "create a", the same with the name of a project that exists, where only the dialog
        // closes and no list changes;
        // "refresh" on the refresh button, once another program has written a project "Nova"
        // newer than all; "open the dialog" on "+ Novo Projeto", where only the dialog comes
        // up; "back to Projetos" on that entry of the sidebar, from the installations page,
        // where only the page changes. The steps come after that click, at places as the window
        // showed them before it, or as it shows them once the action is done: "trash" is the
        // top card's trash, "next Abrir" the second card's "Abrir", "Instalações" that entry of
        // the sidebar, "Desinstalar" the place of version 12.5's button on the installations
        // page, "+ Novo Projeto" the place of the empty projects page's button, and "Criar"
        // the dialog's.
        QTest::addColumn<QStringList>("projects"); // on disk at first, newest first
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("left");   // on disk at the end
        QTest::addColumn<QStringList>("opened"); // the projects the editor was started on
        QTest::addColumn<QString>("shown"); // at the end: "Projetos", "dialog", "Instalações"
        const QStringList six{"a", "b", "c", "d", "e", "f"};
        const QStringList none;
        QTest::newRow("the trash again while the delete runs")
            << six << "delete" << QStringList{"during: click trash", "after: click trash"}
            << six.mid(2) << none << "Projetos";
        QTest::newRow("forty clicks on the trash while the delete runs")
            << six << "delete"
            << QStringList(40, QStringLiteral("during: click trash")) +
                   QStringList{"after: click trash"}
            << six.mid(2) << none << "Projetos";
        QTest::newRow("the next Abrir while the delete runs")
            << six << "delete" << QStringList{"during: click next Abrir", "after: click trash"}
            << six.mid(2) << none << "Projetos";
        QTest::newRow("the next Abrir pressed while the delete runs, released once it shows")
            << six << "delete"
            << QStringList{"during: press next Abrir", "after: release next Abrir",
                           "after: click trash"}
            << six.mid(2) << none << "Projetos";
        QTest::newRow("the next Abrir once the delete shows")
            << six << "delete" << QStringList{"after: click next Abrir"} << six.mid(1)
            << QStringList{"c"} << "Projetos";
        QTest::newRow("the sidebar, then Desinstalar, while the delete runs")
            << six << "delete"
            << QStringList{"during: click Instalações", "during: click Desinstalar"} << six.mid(1)
            << none << "Projetos";
        QTest::newRow("the sidebar once the delete shows")
            << six << "delete" << QStringList{"after: click Instalações"} << six.mid(1) << none
            << "Instalações";
        QTest::newRow("+ Novo Projeto's place while the last project is deleted")
            << QStringList{"a"} << "delete" << QStringList{"during: click + Novo Projeto"} << none
            << none << "Projetos";
        QTest::newRow("+ Novo Projeto once the empty page shows")
            << QStringList{"a"} << "delete" << QStringList{"after: click + Novo Projeto"} << none
            << none << "dialog";
        QTest::newRow("the trash beneath the dialog while the project is created")
            << six << "create Z" << QStringList{"during: click trash"} << six + QStringList{"Z"}
            << QStringList{"Z"} << "Projetos";
        QTest::newRow("the trash once the created project shows")
            << six << "create Z" << QStringList{"during: click trash", "after: click trash"} << six
            << QStringList{"Z"} << "Projetos";
        QTest::newRow("the trash beneath the dialog while an existing name is created")
            << six << "create a" << QStringList{"during: click trash"} << six << none << "Projetos";
        QTest::newRow("the trash once the dialog's close shows")
            << six << "create a" << QStringList{"during: click trash", "after: click trash"}
            << six.mid(1) << none << "Projetos";
        QTest::newRow("the trash while the refresh runs")
            << six << "refresh" << QStringList{"during: click trash"} << six + QStringList{"Nova"}
            << none << "Projetos";
        QTest::newRow("the trash once the refresh shows")
            << six << "refresh" << QStringList{"during: click trash", "after: click trash"} << six
            << none << "Projetos";
        QTest::newRow("Criar's place while the dialog comes up")
            << six << "open the dialog" << QStringList{"during: click Criar"} << six << none
            << "dialog";
        QTest::newRow("Criar once the dialog shows")
            << six << "open the dialog" << QStringList{"during: click Criar", "after: click Criar"}
            << six + QStringList{"projeto"} << QStringList{"projeto"} << "Projetos";
        QTest::newRow("the trash's place while the projects page comes back")
            << six << "back to Projetos" << QStringList{"during: click trash"} << six << none
            << "Projetos";
        QTest::newRow("the trash once the projects page shows")
            << six << "back to Projetos" << QStringList{"during: click trash", "after: click trash"}
            << six.mid(1) << none << "Projetos";
    }

    // An action that holds the event loop (a delete on a slow disk, the rescan of a large or
    // slow folder, an editor that is slow to fail) leaves the presses made meanwhile to be
    // delivered once it returns, when its result already lies under the pointer: the next card
    // where the deleted one was, a new project at the top of the list, the empty page's button,
    // another page. They act on nothing, wherever they land and however long after the first
    // click they came. Once the window shows the result, a press acts on what it shows.
    //
    // Off X11 the test stamps each event with the time the user makes it; what is done during
    // the action reaches the window after it, before the window draws again. On X11 (the run
    // under xvfb-run) xdotool moves the real pointer and the X server stamps the events and
    // hands them over whenever the loop gets to them, before or after the next frame.
    void a_press_made_while_an_action_holds_the_window_acts_on_nothing() {
        QFETCH(QStringList, projects);
        QFETCH(QString, action);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, left);
        QFETCH(QStringList, opened);
        QFETCH(QString, shown);
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        if (x11 && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        const auto needs = [&steps](const QString& place) {
            return std::any_of(steps.begin(), steps.end(),
                               [&](const QString& step) { return step.endsWith(place); });
        };
        // The X server stamps the events with times the test cannot choose: there a double-click
        // interval of 1 ms makes every press here come later than that after the one before,
        // as the presses behind a slow action do.
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
        if (x11)
            hints->setMouseDoubleClickInterval(1);

        std::map<QString, QPointF> places;
        if (needs("+ Novo Projeto")) {
            start({});
            QVERIFY(QQuickTest::qWaitForPolish(window()));
            places["+ Novo Projeto"] = centre_of(find("EmptyStateButton"));
            write_projects(projects);
            user_click(find("SearchButton"));
            QTRY_COMPARE(cards().size(), projects.size());
        } else {
            write_projects(projects);
            start({});
        }
        if (QTest::currentTestFailed())
            return;
        wired_->editor_starts = false;
        places["Instalações"] = centre_of(nav_entry("Instalações"));
        if (needs("Desinstalar")) {
            user_click(nav_entry("Instalações"));
            QTRY_VERIFY(uninstall_button("12.5"));
            QVERIFY(QQuickTest::qWaitForPolish(window()));
            places["Desinstalar"] = centre_of(uninstall_button("12.5"));
            user_click(nav_entry("Projetos"));
            QTRY_COMPARE(cards().size(), projects.size());
        }
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        const QList<QQuickItem*> before = cards_top_down();
        QStringList names;
        for (QQuickItem* card : before)
            names << card->property("displayName").toString();
        QCOMPARE(names, projects);
        places["trash"] = centre_of(item_named(before[0], "CardDeleteButton"));
        if (before.size() > 1)
            places["next Abrir"] = centre_of(item_named(before[1], "CardOpenButton"));
        if (needs("Criar")) {
            open_dialog_and_type(QString());
            QVERIFY(QQuickTest::qWaitForPolish(window()));
            places["Criar"] = centre_of(find("CreateButton"));
            user_click(find("CancelButton"));
            verify_dialog_closed();
        }

        QPointF start_at = places.at("trash");
        // The push of the action's result is under way while the handler has not returned.
        user_clicks::WhenRunning running =
            user_clicks::raised(hub_->project_model(), &RowModelBase::rowsReshaped);
        if (action.startsWith("create ")) {
            open_dialog_and_type(action.mid(7));
            start_at = centre_of(find("CreateButton"));
            // A name that exists changes no list: the steps come while the call to create it
            // runs, as on a slow disk, before the dialog closes.
            if (action == "create a")
                running = qml_signal(window(), "createProject(QString)");
        } else if (action == "refresh") {
            const fs::path newer = folder_ / "Nova.tarv";
            fixture::write_file(newer, "{}");
            fixture::set_write_time(newer, projects_time + 60);
            start_at = centre_of(find("SearchButton"));
        } else if (action == "open the dialog") {
            start_at = centre_of(find("NewProjectButton"));
            running = qml_signal(find("ProjectsPage"), "newProjectDialogOpenChanged()");
        } else if (action == "back to Projetos") {
            user_click(nav_entry("Instalações"));
            QTRY_VERIFY(find("InstallationsPage"));
            start_at = centre_of(nav_entry("Projetos"));
            running = qml_signal(window(), "currentPageChanged()");
        }
        if (QTest::currentTestFailed())
            return;
        user_clicks::act_around_a_held_action(
            window(), running, start_at, steps,
            [&places](const QString& place) { return places.at(place); },
            x11 ? [this](const QString& act,
                         const QPointF& point) { move_and_click_on_x11(act, point); }
                : std::function<void(const QString&, const QPointF&)>{});

        // On X11 the presses made once the result showed may still be on their way: each of
        // those rows ends with one that changes what is checked here, and the presses before
        // it have come by the time it does.
        const auto on_disk = [this] {
            QStringList names;
            for (const std::string& name : fixture::names_in(folder_))
                names << QString::fromStdString(fs::path(name).stem().string());
            return names;
        };
        std::vector<std::string> expected;
        for (const QString& name : opened)
            expected.push_back((folder_ / (name.toStdString() + ".tarv")).string());
        left.sort();
        QTRY_COMPARE(on_disk(), left);
        QTRY_COMPARE(window()->property("currentPage").toInt(), shown == "Instalações" ? 1 : 0);
        QTRY_COMPARE(find("NewProjectDialog") != nullptr, shown == "dialog");
        QTRY_COMPARE(wired_->editor_arguments(), expected);
        QCOMPARE(project_files(), std::size_t(left.size()));
        if (shown != "Instalações")
            QTRY_COMPARE(card_names(), left);
        {
            const std::lock_guard lock(state_->mutex);
            const auto& installed = state_->data.installed_versions;
            QVERIFY(std::find(installed.begin(), installed.end(), "12.5") != installed.end());
        }
        QVERIFY(wired_->exits.empty());
        // Once the window shows everything, the real pointer acts.
        if (x11 && shown == "Projetos") {
            QTRY_VERIFY(user_clicks::watch_of(window())->shown());
            move_and_click_on_x11("click", centre_of(find("NewProjectButton")));
            QTRY_VERIFY(find("NewProjectDialog"));
        }
    }

    // With a render thread the window draws a frame while the GUI thread goes on: a delete can
    // come while the frame before it is being drawn, and that frame, presented after the
    // delete, still shows the deleted card in its place. A press made then acts on nothing; a
    // press once a frame taken after the delete shows acts on the card now there.
    void a_frame_taken_before_a_delete_does_not_show_it() {
        write_projects({"a", "b", "c"});
        start({});
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        const QPointF trash = centre_of(item_named(cards_top_down().first(), "CardDeleteButton"));
        QVERIFY(user_clicks::wait_for_frame(window()));

        // The render thread stops before drawing while `hold` is set, and says where it is.
        struct RenderThread {
            std::mutex mutex;
            std::condition_variable changed;
            bool hold = false;
            bool holding = false;
            int presented = 0;
            bool elsewhere = false;
        };
        const auto render = std::make_shared<RenderThread>();
        const QMetaObject::Connection stop =
            connect(window(), &QQuickWindow::beforeRendering, [render] {
                std::unique_lock lock(render->mutex);
                render->holding = render->hold;
                render->changed.notify_all();
                // Bounded, so that a GUI thread that waits for this one cannot hang the test.
                render->changed.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return !render->hold; });
                render->holding = false;
            });
        const QMetaObject::Connection count =
            connect(window(), &QQuickWindow::frameSwapped, [render, gui = thread()] {
                const std::lock_guard lock(render->mutex);
                ++render->presented;
                render->elsewhere = QThread::currentThread() != gui;
                render->changed.notify_all();
            });
        const auto disconnect = qScopeGuard([&] {
            QObject::disconnect(stop);
            QObject::disconnect(count);
            const std::lock_guard lock(render->mutex);
            render->hold = false;
            render->changed.notify_all();
        });
        const auto presented = [render] {
            const std::lock_guard lock(render->mutex);
            return render->presented;
        };
        QVERIFY(user_clicks::wait_for_frame(window()));
        if (!render->elsewhere)
            QSKIP("frames are drawn on the GUI thread here: run with QSG_RENDER_LOOP=threaded");

        // A frame is taken from the scene as it stands, and held before it is drawn.
        {
            const std::lock_guard lock(render->mutex);
            render->hold = true;
        }
        window()->update();
        QVERIFY(QTest::qWaitFor([render] {
            const std::lock_guard lock(render->mutex);
            return render->holding;
        }));
        const int before = presented();
        // Meanwhile the user deletes the top card, and the frame is then presented: nothing on
        // this thread runs until it has been, and the watch has heard of it.
        const int time = QTest::lastMouseTimestamp + 10 * interval();
        user_clicks::button_at(window(), QStringLiteral("click"), trash, time);
        QVERIFY(!fs::exists(folder_ / "a.tarv"));
        {
            std::unique_lock lock(render->mutex);
            render->hold = false;
            render->changed.notify_all();
            QVERIFY(render->changed.wait_for(lock, std::chrono::seconds(10),
                                             [&] { return render->presented > before; }));
        }
        QCoreApplication::sendPostedEvents(user_clicks::watch_of(window()), QEvent::MetaCall);

        // "b" lies where "a" was; the screen still shows "a".
        user_clicks::lay_out(window()->contentItem());
        user_clicks::button_at(window(), QStringLiteral("click"), trash, time + 10 * interval());
        QVERIFY(fs::exists(folder_ / "b.tarv"));
        QVERIFY(user_clicks::wait_for_frame(window()));
        user_clicks::button_at(window(), QStringLiteral("click"), trash, time + 20 * interval());
        QVERIFY(!fs::exists(folder_ / "b.tarv"));
        QVERIFY(fs::exists(folder_ / "c.tarv"));
        QTest::lastMouseTimestamp = time + 30 * interval();
    }

    void another_x_client_at_the_clock_window_refuses_no_press_data() {
        // What another client does to the watch's window: "set" its property, "destroy" it, or
        // "make up" a change of the property, sent as if the server had made it, once it has set
        // the property in another format, to which the server appends nothing, so that the
        // watch's question gets no answer.
        QTest::addColumn<QString>("change");
        // When: "at first", before the deletes; "during every delete" as well; "with a question
        // out", once only, after the watch has asked the server the time of a frame and before
        // it hears of the answer.
        QTest::addColumn<QString>("when");
        const QString at_first = "at first";
        const QString during = "during every delete";
        const QString question_out = "with a question out";
        QTest::newRow("the clock's property set") << "set" << at_first;
        QTest::newRow("the clock's property set during every delete") << "set" << during;
        QTest::newRow("the clock's window destroyed") << "destroy" << at_first;
        QTest::newRow("the clock's window destroyed during every delete") << "destroy" << during;
        QTest::newRow("the clock's window destroyed with a question out")
            << "destroy" << question_out;
        QTest::newRow("a change made up with a question out") << "make up" << question_out;
    }

    // Any X client may change a property of any window, or destroy it, or send any client an
    // event as if the server had made it: another one doing so to the window the watch reads the
    // server's clock through leaves no press refused, and lets none act that was made before the
    // window showed the change. Each click, made once the window shows the result of the one
    // before, acts: the deletes and the "Abrir" after them.
    void another_x_client_at_the_clock_window_refuses_no_press() {
        QFETCH(QString, change);
        QFETCH(QString, when);
#if !defined(HUB_TEST_XCB)
        QSKIP("built without the X client library");
#else
        if (const QString missing = missing_for_x11_clicks(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const auto restore = double_click_interval_of_1_ms();
        FrameWatch* watch = start_on_four_projects();
        QVERIFY(watch);
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([other] { xcb_disconnect(other); });
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_atom_t clock_atom = x_clock::atom_named(other, x_clock::property_name);
        QVERIFY(clock_atom);
        // The watch has asked the server at least once: its window stands.
        QVERIFY(user_clicks::wait_for_frame(window()));
        QVERIFY(x_clock::clock_window_of(other, clock_atom));
        const auto round_trip = [](xcb_connection_t* connection) {
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        };

        // Done by the server before anything the hub asks after it.
        const auto interfere = [&] {
            if (const xcb_window_t clock = x_clock::clock_window_of(other, clock_atom);
                clock && change == "set")
                xcb_change_property(other, XCB_PROP_MODE_REPLACE, clock, clock_atom,
                                    XCB_ATOM_STRING, 8, 1, "x");
            else if (clock)
                xcb_destroy_window(other, clock);
            round_trip(other);
        };
        if (when == "with a question out" && change == "destroy") {
            // Gone before the frame is presented, and before the watch hears of it: the frame's
            // question goes to no window, and only a question asked anew is answered.
            interfere();
            QVERIFY(present_a_mark_while_held(watch));
            // What the frame set off on this thread runs first, as it comes first.
            QCoreApplication::sendPostedEvents(watch, QEvent::MetaCall);
            QVERIFY2(without_timers([watch] { return watch->shown(); }),
                     "the frame's question was not asked again: every press is refused");
        } else if (when == "with a question out") {
            const xcb_window_t clock = x_clock::clock_window_of(other, clock_atom);
            QVERIFY(clock);
            // The change comes back to this client too, stamped with the server's time.
            const std::uint32_t property_changes = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(other, clock, XCB_CW_EVENT_MASK, &property_changes);
            const std::uint32_t number = 1;
            xcb_change_property(other, XCB_PROP_MODE_REPLACE, clock, clock_atom, XCB_ATOM_INTEGER,
                                32, 1, &number);
            xcb_flush(other);
            xcb_timestamp_t changed_at = 0;
            while (xcb_generic_event_t* event = xcb_wait_for_event(other)) {
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_PROPERTY_NOTIFY)
                    changed_at = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
                std::free(event);
                if (type == XCB_PROPERTY_NOTIFY || type == 0) // the change, or an error
                    break;
            }
            QVERIFY2(changed_at, "the property could not be set in another format");
            const PropertyChanges heard(clock_atom, PropertyChanges::Then::pass_on);
            const user_clicks::PressesSeen presses(window());
            const QPointF trash =
                centre_of(item_named(cards_top_down().first(), "CardDeleteButton"));
            // The press comes before the frame that shows the mark.
            QVERIFY(
                present_a_mark_while_held(watch, [&] { move_and_click_on_x11("click", trash); }));
            // The server has refused the frame's question by the time the made-up change goes,
            // which is dated before the press, as a change a client makes up may be.
            xcb_connection_t* x11 =
                qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            round_trip(x11);
            xcb_property_notify_event_t made_up{};
            made_up.response_type = XCB_PROPERTY_NOTIFY;
            made_up.window = clock;
            made_up.atom = clock_atom;
            made_up.time = changed_at;
            made_up.state = XCB_PROPERTY_NEW_VALUE;
            char sent[32] = {}; // every event goes as 32 bytes
            std::memcpy(sent, &made_up, sizeof made_up);
            xcb_send_event(other, 0, clock, XCB_EVENT_MASK_PROPERTY_CHANGE, sent);
            round_trip(other);
            // The platform may hand the press over after a later event of another kind: the
            // watch hears of the made-up change first, then of the press.
            QVERIFY(without_timers([&] { return heard.made_up > 0; },
                                   QEventLoop::ExcludeUserInputEvents));
            // Input held back waits for the platform's next wake-up.
            QAbstractEventDispatcher::instance()->wakeUp();
            QVERIFY(without_timers([&] { return presses.count() == 1; }));
            QVERIFY2(fs::exists(folder_ / "a.tarv"),
                     "a press made before the frame acted on a made-up answer");
        } else {
            interfere();
        }
        QObject hook;
        if (when == "during every delete")
            connect(&hub_->project_model(), &RowModelBase::rowsReshaped, &hook, interfere);

        for (const QString& next : {"b", "c", "d"}) {
            QVERIFY(QQuickTest::qWaitForPolish(window()));
            QTRY_VERIFY(watch->shown());
            move_and_click_on_x11(
                "click", centre_of(item_named(cards_top_down().first(), "CardDeleteButton")));
            QTRY_COMPARE(cards_top_down().first()->property("displayName").toString(), next);
        }
        QVERIFY(QQuickTest::qWaitForPolish(window()));
        QTRY_VERIFY(watch->shown());
        move_and_click_on_x11("click", centre_of(button_of("d", "CardOpenButton")));
        QTRY_COMPARE(wired_->editor_arguments(),
                     std::vector<std::string>{(folder_ / "d.tarv").string()});
        QCOMPARE(project_files(), std::size_t(1));
#endif
    }

    void a_press_another_x_client_sends_acts_data() {
        // Clicked in turn, each once the window shows what the one before changed: "trash" is
        // the top card's, "+ Novo Projeto" the button below the list, "Cancelar" the dialog's,
        // "Desinstalar" version 12.5's button, and the rest entries of the sidebar.
        QTest::addColumn<QStringList>("presses");
        QTest::newRow("the trash") << QStringList{"trash", "trash", "trash"};
        QTest::newRow("the sidebar")
            << QStringList{"Instalações", "Sobre", "Projetos", "Instalações"};
        QTest::newRow("+ Novo Projeto and Cancelar")
            << QStringList{"+ Novo Projeto", "Cancelar", "+ Novo Projeto", "Cancelar"};
        QTest::newRow("Desinstalar") << QStringList{"Instalações", "Desinstalar", "Projetos"};
    }

    // Another X client, as automation and macro tools do, may send the window presses of its
    // own making: the server stamps no time on them, and they mostly carry none. Each one made
    // once the window shows what the one before changed acts, however often the window has
    // marked before.
    void a_press_another_x_client_sends_acts() {
        QFETCH(QStringList, presses);
        if (const QString missing = missing_for_x11_clicks(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        // The presses come as fast as the window shows each change, which may be within a
        // double-click interval: a user's would not.
        const auto restore = double_click_interval_of_1_ms();
        FrameWatch* watch = start_on_four_projects();
        QVERIFY(watch);
        QVERIFY(user_clicks::wait_for_frame(window()));

        const QStringList pages{"Projetos", "Instalações", "Sobre"};
        for (const QString& press : presses) {
            QVERIFY(QQuickTest::qWaitForPolish(window()));
            QTRY_VERIFY(watch->shown());
            QQuickItem* target = nullptr;
            std::function<bool()> done;
            if (press == "trash") {
                target = item_named(cards_top_down().first(), "CardDeleteButton");
                done = [this, files = project_files()] { return project_files() == files - 1; };
            } else if (press == "+ Novo Projeto" || press == "Cancelar") {
                target = find(press == "Cancelar" ? "CancelButton" : "NewProjectButton");
                done = [this, open = press != "Cancelar"] {
                    return (find("NewProjectDialog") != nullptr) == open;
                };
            } else if (press == "Desinstalar") {
                target = uninstall_button("12.5");
                done = [this] {
                    const std::lock_guard lock(state_->mutex);
                    const auto& installed = state_->data.installed_versions;
                    return std::find(installed.begin(), installed.end(), "12.5") == installed.end();
                };
            } else {
                target = nav_entry(press);
                done = [this, page = pages.indexOf(press)] {
                    return window()->property("currentPage").toInt() == page;
                };
            }
            QVERIFY2(target, qPrintable(press));
            send_click_on_x11(centre_of(target));
            QTRY_VERIFY2(done(), qPrintable(press));
        }
    }

    void a_press_after_the_frame_is_judged_by_the_servers_answer_data() {
        // Whether this thread is held from the frame on, as by an action that the change set off,
        // while the press is made.
        QTest::addColumn<bool>("held");
        QTest::newRow("the window goes on after the frame") << false;
        QTest::newRow("the window held after the frame, as a slow action holds it") << true;
    }

    // The X server dates the frame that shows a change within a round trip: a press made once
    // that frame is on screen acts as soon as it comes, long before the watch would stop
    // waiting for the server, and so does one made while this thread is still held after the
    // frame, which the thread that presented it has dated already. With no timer run on this
    // thread meanwhile, nothing but the server's answer can let it act.
    void a_press_after_the_frame_is_judged_by_the_servers_answer() {
        QFETCH(bool, held);
        if (const QString missing = missing_for_x11_clicks(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        write_projects({"a"});
        start({});
        FrameWatch* watch = user_clicks::watch_of(window());
        QVERIFY(watch);
        QVERIFY(user_clicks::wait_for_frame(window()));

        QVERIFY(present_a_mark_while_held(watch));
        // With a render thread, the watch hears of the frame on this thread now.
        if (!held)
            QCoreApplication::sendPostedEvents();

        move_and_click_on_x11("click", centre_of(nav_entry("Sobre")));
        QVERIFY2(without_timers([this] { return window()->property("currentPage").toInt() == 2; }),
                 "the press made once the frame showed did not act");
    }

    void x_server_times_compare_across_the_wrap_data() {
        QTest::addColumn<quint32>("press");   // when a press was made, by the X server's clock
        QTest::addColumn<quint32>("shown");   // when the frame showing the last mark was on screen
        QTest::addColumn<bool>("may_act");    // whether the press was made no earlier
        constexpr quint32 last = 0xffffffffu; // the clock's last millisecond before it wraps
        constexpr quint32 day = 86400000u;
        QTest::newRow("the same millisecond") << 5000u << 5000u << true;
        QTest::newRow("a millisecond later") << 5001u << 5000u << true;
        QTest::newRow("a millisecond earlier") << 4999u << 5000u << false;
        QTest::newRow("late in the clock, a second later") << last - 1000 << last - 2000 << true;
        QTest::newRow("late in the clock, a second earlier") << last - 2000 << last - 1000 << false;
        QTest::newRow("the first millisecond after the wrap") << 0u << last << true;
        QTest::newRow("the last millisecond before it, shown after") << last << 0u << false;
        QTest::newRow("a second after the wrap, shown a second before")
            << 999u << last - 999 << true;
        QTest::newRow("a second before the wrap, shown a second after")
            << last - 999 << 999u << false;
        QTest::newRow("a day after, across the wrap") << day - 5000 << last - 4999 << true;
        QTest::newRow("a day before, across the wrap") << last - 4999 << day - 5000 << false;
    }

    // The X server's clock counts milliseconds in 32 bits and wraps after 49.7 days of its
    // uptime: a press made just after the wrap was made after a frame shown just before it,
    // though its time is the smaller, or every press would be refused until the next mark.
    void x_server_times_compare_across_the_wrap() {
        QFETCH(quint32, press);
        QFETCH(quint32, shown);
        QFETCH(bool, may_act);
        QCOMPARE(x_time_at_or_after(press, shown), may_act);
    }

    void a_press_across_the_wrap_of_the_servers_clock_data() {
        QTest::addColumn<quint32>("shown"); // the server's time when the frame was on screen
        QTest::addColumn<quint32>("press"); // and when the press was made
        QTest::addColumn<bool>("acts");
        constexpr quint32 last = 0xffffffffu; // the clock's last millisecond before it wraps
        QTest::newRow("the frame shown before the wrap, the press after it")
            << last - 255 << 256u << true;
        QTest::newRow("the press made before the wrap, the frame shown after it")
            << 256u << last - 255 << false;
    }

    // On a server that has run for 49.7 days the clock wraps between a frame and the press made
    // once it showed. Here the watch hears of the frame's answer and of the press from such a
    // server: the events the server would send it, with those times, while the real server's
    // answer is taken from it, and the press reaches the window with its time.
    void a_press_across_the_wrap_of_the_servers_clock() {
        QFETCH(quint32, shown);
        QFETCH(quint32, press);
        QFETCH(bool, acts);
#if !defined(HUB_TEST_XCB)
        QSKIP("built without the X client library");
#else
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the X server's clock is read on X11 only");
        write_projects({"a"});
        start({});
        FrameWatch* watch = user_clicks::watch_of(window());
        QVERIFY(watch);
        QVERIFY(user_clicks::wait_for_frame(window()));
        xcb_connection_t* x11 =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_atom_t clock_atom = x_clock::atom_named(x11, x_clock::property_name);
        const xcb_window_t clock = x_clock::clock_window_of(x11, clock_atom);
        QVERIFY(clock);
        constexpr char input_name[] = "XInputExtension";
        xcb_query_extension_reply_t* input = xcb_query_extension_reply(
            x11, xcb_query_extension(x11, std::strlen(input_name), input_name), nullptr);
        const std::uint8_t input_opcode = input && input->present ? input->major_opcode : 0;
        std::free(input);
        if (!input_opcode)
            QSKIP("the X server has no XInput extension");

        const PropertyChanges taken(clock_atom, PropertyChanges::Then::take);
        QVERIFY(present_a_mark_while_held(watch));
        QCoreApplication::sendPostedEvents(watch, QEvent::MetaCall);
        const auto hear = [watch](void* event) {
            static_cast<void>(watch->nativeEventFilter("xcb_generic_event_t", event, nullptr));
        };
        // The answer comes after every request the hub has made so far, the question among them.
        const xcb_get_input_focus_cookie_t latest = xcb_get_input_focus(x11);
        std::free(xcb_get_input_focus_reply(x11, latest, nullptr));
        xcb_property_notify_event_t answer{};
        answer.response_type = XCB_PROPERTY_NOTIFY;
        answer.sequence = static_cast<std::uint16_t>(latest.sequence);
        answer.window = clock;
        answer.atom = clock_atom;
        answer.time = shown;
        answer.state = XCB_PROPERTY_NEW_VALUE;
        hear(&answer);
        QVERIFY(watch->shown());
        // The XInput 2 press as the server hands it over: its type, then its time at byte 12.
        xcb_ge_generic_event_t pressed{};
        pressed.response_type = XCB_GE_GENERIC;
        pressed.extension = input_opcode;
        pressed.event_type = 4; // XI_ButtonPress
        std::memcpy(reinterpret_cast<char*>(&pressed) + 12, &press, sizeof press);
        hear(&pressed);
        user_clicks::button_at(window(), QStringLiteral("click"), centre_of(nav_entry("Sobre")),
                               static_cast<int>(press));
        QCOMPARE(window()->property("currentPage").toInt(), acts ? 2 : 0);
#endif
    }

    // A server that never answers, here because another filter takes every change of the
    // clock's property before the watch hears of it, locks no input: once the watch has waited
    // its bounded while, the order of delivery tells, and a press acts.
    void a_clock_that_never_answers_locks_no_input() {
#if !defined(HUB_TEST_XCB)
        QSKIP("built without the X client library");
#else
        if (const QString missing = missing_for_x11_clicks(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        write_projects({"a", "b"});
        start({});
        xcb_connection_t* x11 =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const PropertyChanges lost(x_clock::atom_named(x11, x_clock::property_name),
                                   PropertyChanges::Then::take);

        QVERIFY(user_clicks::wait_for_frame(window()));
        QVERIFY2(lost.heard > 0, "the server's answer reached the watch");
        move_and_click_on_x11("click",
                              centre_of(item_named(cards_top_down().first(), "CardDeleteButton")));
        QTRY_COMPARE(project_files(), std::size_t(1));
        QVERIFY(fs::exists(folder_ / "b.tarv"));
#endif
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

// As QTEST_MAIN, except that a run that kept windows drawn on a software render thread ends
// without destroying them (see TestProjectsEndToEnd::kept_), and so without the leak check that
// would list them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TestProjectsEndToEnd test;
    const int failed = QTest::qExec(&test, argc, argv);
    if (test.keeps_windows()) {
        std::fflush(nullptr);
        std::_Exit(failed);
    }
    return failed;
}
#include "tst_projects_e2e.moc"
