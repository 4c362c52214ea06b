// Installing and removing editor versions through the real window, the real handlers, the real
// event-loop poster and the real worker, on a shortened timing: the user clicks, the cards
// follow.
#include "hub_windows.h"
#include "quick_items.h"
#include "user_clicks.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <QtTest>

#include <algorithm>

namespace {

// What a user sees on one card: the action, the progress box's texts and its fill.
struct CardView {
    QString action;
    QString status;
    QString percent;
    int fill = -1;

    bool operator==(const CardView&) const = default;
};

char* toString(const CardView& v) {
    return QTest::toString(
        QStringLiteral("%1 [%2] [%3] fill %4").arg(v.action, v.status, v.percent).arg(v.fill));
}

CardView view_of(QQuickItem* card) {
    CardView view;
    for (const char* name : {"UninstallButton", "InstallButton", "InstallProgress"})
        if (item_named(card, QString::fromLatin1(name)))
            view.action = QString::fromLatin1(name);
    if (QQuickItem* box = item_named(card, QStringLiteral("InstallProgress"))) {
        view.status = item_named(box, QStringLiteral("statusText"))->property("text").toString();
        if (QQuickItem* percent = item_named(box, QStringLiteral("ProgressPercentLabel")))
            view.percent = percent->property("text").toString();
        view.fill = qRound(item_named(box, QStringLiteral("fillGroup"))->width());
    }
    return view;
}

struct Node {
    QAccessible::Role role;
    QString name;
    bool operator==(const Node&) const = default;
};

char* toString(const Node& n) {
    return QTest::toString(QStringLiteral("%1 \"%2\"").arg(int(n.role)).arg(n.name));
}

bool inside(QObject* object, QQuickItem* ancestor) {
    for (auto* item = qobject_cast<QQuickItem*>(object); item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// What assistive technology finds of one card, in reading order; no node may offer an action
// of its own (moving the focus there is the toolkit's).
void collect_nodes(QAccessibleInterface* node, QQuickItem* card, QList<Node>& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        QVERIFY(child);
        if (inside(child->object(), card)) {
            out.append({child->role(), child->text(QAccessible::Name)});
            if (const QAccessibleActionInterface* actions = child->actionInterface()) {
                QStringList names = actions->actionNames();
                names.removeAll(QAccessibleActionInterface::setFocusAction());
                QCOMPARE(names, QStringList());
            }
        }
        collect_nodes(child, card, out);
    }
}

QList<Node> nodes_of(QQuickWindow* window, QQuickItem* card) {
    QList<Node> nodes;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window))
        collect_nodes(root, card, nodes);
    return nodes;
}

Node text(const char* name) {
    return {QAccessible::StaticText, QString::fromUtf8(name)};
}

} // namespace

// The real twenty steps, shortened: the cards follow the same posts in a fraction of the time,
// and an install still runs for long enough to be seen under way right after its click.
constexpr InstallTiming quick_timing{20, std::chrono::milliseconds(25),
                                     std::chrono::milliseconds(100)};

class TestInstallEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QVERIFY(QDir::setCurrent(home_.path()));
    }

    void init() {
        hub_ = std::make_unique<WiredHub>();
        hub_->editor_starts = false;
        hub_->wire(HubData{}, quick_timing);
        if (!hub_->window)
            return;
        window_ = hub_->window;
        state_ = hub_->state;
        show_window(*window_);
        user_click(nav_entry(QStringLiteral("Instalações")));
        QTRY_COMPARE(items_named(root(), QStringLiteral("VersionCard")).size(), 9);
    }

    void cleanup() {
        // Let every worker post its end before the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(no_install_running(), 30000);
        QCOMPARE(hub_->exits, std::vector<int>()); // the hub must not end
        window_.reset();
        state_.reset();
        hub_.reset();
    }

    void install_walks_through_download_and_install() {
        QQuickItem* card = card_of(QStringLiteral("12.4"));
        QVERIFY(card);
        QCOMPARE(view_of(card).action, QStringLiteral("InstallButton"));
        QPointer<QQuickItem> neighbour =
            item_named(card_of(QStringLiteral("12.3")), QStringLiteral("InstallButton"));
        QVERIFY(neighbour);

        // A snapshot after every change of the model, once the cards have taken it.
        QList<CardView> seen;
        const auto snap = [&] {
            const CardView now = view_of(card);
            if (seen.isEmpty() || seen.last() != now)
                seen.append(now);
        };
        connect(&window_->version_model(), &QAbstractItemModel::dataChanged, this, snap);

        user_click(item_named(card, QStringLiteral("InstallButton")));
        QTRY_COMPARE_WITH_TIMEOUT(view_of(card).action, QStringLiteral("UninstallButton"), 20000);

        QList<CardView> expected;
        for (int percent = 0; percent <= 100; percent += 5)
            expected.append({QStringLiteral("InstallProgress"), QStringLiteral("Baixando 49 MB"),
                             QStringLiteral("%1%").arg(percent), percent * 120 / 100});
        expected.append(
            {QStringLiteral("InstallProgress"), QStringLiteral("Instalando..."), {}, 120});
        expected.append({QStringLiteral("UninstallButton"), {}, {}, -1});
        QCOMPARE(seen, expected);

        // The other cards were never rebuilt.
        QVERIFY(neighbour);
        QCOMPARE(item_named(card_of(QStringLiteral("12.3")), QStringLiteral("InstallButton")),
                 neighbour.data());
    }

    void installing_everything_removes_the_dot_and_uninstalling_brings_it_back() {
        const QString dot = QStringLiteral("InstallationsNavDot");
        QVERIFY(item_named(root(), dot));
        for (QQuickItem* card : items_named(root(), QStringLiteral("VersionCard")))
            if (QQuickItem* button = item_named(card, QStringLiteral("InstallButton")))
                user_click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!item_named(root(), dot), 20000);
        QCOMPARE(window_->quick_window()->property("hasUninstalledVersions").toBool(), false);
        for (QQuickItem* card : items_named(root(), QStringLiteral("VersionCard")))
            QCOMPARE(view_of(card).action, QStringLiteral("UninstallButton"));

        QQuickItem* card = card_of(QStringLiteral("12.1"));
        user_click(item_named(card, QStringLiteral("UninstallButton")));
        QTRY_VERIFY_WITH_TIMEOUT(item_named(root(), dot), 20000);
        QCOMPARE(view_of(card).action, QStringLiteral("InstallButton"));
        QCOMPARE(window_->quick_window()->property("hasUninstalledVersions").toBool(), true);
    }

    void cards_read_as_texts_and_one_image() {
        const QList<Node> current = {
            text("v12.5"),
            text("atual"),
            text("Hub de Projetos"),
            text("•"),
            text("Tela inicial com gerenciador de projetos"),
            text("•"),
            text("Criar, abrir, excluir projetos"),
            text("•"),
            text("Escolha manual da pasta de projetos"),
            text("Desinstalar"),
        };
        QCOMPARE(nodes_of(window_->quick_window(), card_of(QStringLiteral("12.5"))), current);

        QQuickItem* card = card_of(QStringLiteral("12.4"));
        const QList<Node> head = {
            text("v12.4"), text("Exportação"),
            text("•"),     text("Melhorias no pipeline de exportação"),
            text("•"),     text("Ajustes de performance no preview"),
        };
        const QList<Node> idle =
            head + QList<Node>{text("Instalar"), Node{QAccessible::Graphic, {}}};
        QCOMPARE(nodes_of(window_->quick_window(), card), idle);

        user_click(item_named(card, QStringLiteral("InstallButton")));
        QTRY_VERIFY(item_named(card, QStringLiteral("ProgressPercentLabel")));
        const QList<Node> downloading = nodes_of(window_->quick_window(), card);
        QCOMPARE(downloading.mid(0, head.size()), head);
        QCOMPARE(downloading.size(), head.size() + 2);
        QCOMPARE(downloading[head.size()], text("Baixando 49 MB"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+%$"))
                    .match(downloading.last().name)
                    .hasMatch());
        QCOMPARE(downloading.last().role, QAccessible::StaticText);
    }

    void a_double_click_on_desinstalar_does_not_install_again_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("action"); // what the card shows afterwards
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QTest::newRow("double-click") << interval / 4 << QStringLiteral("InstallButton");
        QTest::newRow("double-click held to the last moment")
            << interval - 1 << QStringLiteral("InstallButton");
        QTest::newRow("two clicks beyond the interval")
            << interval + 50 << QStringLiteral("InstallProgress");
    }

    // "Instalar" takes the place of "Desinstalar" under the pointer; the second click of a
    // double-click must not press it.
    void a_double_click_on_desinstalar_does_not_install_again() {
        QFETCH(int, gap);
        QFETCH(QString, action);
        QPointF point;
        QQuickItem* card = current_card_and_its_uninstall(point);
        QVERIFY2(card, "the current version's card with its Desinstalar");
        QQuickWindow* w = window_->quick_window();
        QVERIFY(QRectF(0, 0, w->width(), w->height()).contains(point));

        user_clicks::click_through(w, {point, point}, gap);
        QVERIFY(QQuickTest::qWaitForPolish(w));

        QCOMPARE(view_of(card).action, action);
        const std::lock_guard lock(state_->mutex);
        QCOMPARE(state_->data.install_states.count("12.5"),
                 std::size_t(action == "InstallProgress"));
    }

    void a_press_made_while_an_uninstall_runs_installs_nothing_data() {
        // Done at the place of "Desinstalar" after the click on it that starts the uninstall.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("action"); // what the card shows afterwards
        QTest::newRow("Desinstalar again while the uninstall runs")
            << QStringList{"during: click"} << QStringLiteral("InstallButton");
        QTest::newRow("pressed while the uninstall runs, released once it shows")
            << QStringList{"during: press", "after: release"} << QStringLiteral("InstallButton");
        QTest::newRow("Instalar once the uninstall shows")
            << QStringList{"after: click"} << QStringLiteral("InstallProgress");
    }

    // An uninstall that holds the event loop leaves the presses made meanwhile to be delivered
    // once it returns, when "Instalar" already lies where "Desinstalar" was: they install
    // nothing, however long after the first click they came. Once the window shows "Instalar",
    // a click on it installs.
    void a_press_made_while_an_uninstall_runs_installs_nothing() {
        QFETCH(QStringList, steps);
        QFETCH(QString, action);
        QPointF point;
        QQuickItem* card = current_card_and_its_uninstall(point);
        QVERIFY2(card, "the current version's card with its Desinstalar");
        QQuickWindow* w = window_->quick_window();

        QVERIFY(QQuickTest::qWaitForPolish(w));
        // The push of the uninstall's result is under way while the handler has not returned.
        user_clicks::act_around_a_held_action(
            w, user_clicks::raised(window_->version_model(), &QAbstractItemModel::dataChanged),
            point, steps, [point](const QString&) { return point; });
        QVERIFY(QQuickTest::qWaitForPolish(w));

        QCOMPARE(view_of(card).action, action);
        const std::lock_guard lock(state_->mutex);
        QCOMPARE(state_->data.install_states.count("12.5"),
                 std::size_t(action == "InstallProgress"));
    }

    void a_press_acts_while_an_install_runs_data() {
        // What is clicked while version 12.4 installs, and what the click does.
        QTest::addColumn<QString>("press");
        QTest::newRow("another version's Instalar") << "Instalar 12.3";
        QTest::newRow("the current version's Desinstalar") << "Desinstalar 12.5";
        QTest::newRow("the Sobre entry") << "Sobre";
    }

    // An installation's steps only fill its progress box further: they move nothing under the
    // pointer, so a press made once the last result has shown for 100 ms acts, even the moment
    // a step has come and before the window has drawn it.
    void a_press_acts_while_an_install_runs() {
        QFETCH(QString, press);
        QQuickWindow* w = window_->quick_window();
        user_click(item_named(card_of(QStringLiteral("12.4")), QStringLiteral("InstallButton")));
        QTRY_VERIFY(item_named(card_of(QStringLiteral("12.4")), QStringLiteral("InstallProgress")));
        QVERIFY(QQuickTest::qWaitForPolish(w));
        QVERIFY(user_clicks::wait_for_frame(w));
        QElapsedTimer shown;
        shown.start();
        const QString version = press.section(u' ', 1);
        QQuickItem* target = press == "Sobre" ? nav_entry(press)
                                              : item_named(card_of(version),
                                                           press.startsWith("Instalar")
                                                               ? QStringLiteral("InstallButton")
                                                               : QStringLiteral("UninstallButton"));
        QVERIFY(target);
        const QPointF point =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));

        // Delivered right after a step has been pushed, before anything else runs.
        const QHash<int, QByteArray> names = window_->version_model().roleNames();
        const QList<int> progress{names.key("progress"), names.key("progressText")};
        const int time = QTest::lastMouseTimestamp +
                         10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
        bool pressed = false;
        bool clicked = false;
        QObject hook;
        connect(&window_->version_model(), &QAbstractItemModel::dataChanged, &hook,
                [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    if (pressed || roles != progress || shown.elapsed() < 100)
                        return;
                    pressed = true;
                    QMetaObject::invokeMethod(
                        &hook,
                        [&] {
                            user_clicks::button_at(w, QStringLiteral("click"), point, time);
                            clicked = true;
                        },
                        Qt::QueuedConnection);
                });
        QTRY_VERIFY(clicked);
        QTest::lastMouseTimestamp =
            time + 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();

        if (press == "Sobre") {
            QTRY_COMPARE(w->property("currentPage").toInt(), 2);
        } else {
            const std::lock_guard lock(state_->mutex);
            QCOMPARE(state_->data.install_states.count(version.toStdString()),
                     std::size_t(press.startsWith("Instalar")));
            const auto& installed = state_->data.installed_versions;
            QCOMPARE(std::find(installed.begin(), installed.end(), version.toStdString()) !=
                         installed.end(),
                     false);
        }
    }

    void the_end_of_an_install_holds_only_its_own_page_data() {
        // The page shown as version 12.4's install ends, and what is pressed right after its end
        // was pushed, before the window has drawn it: "+ Novo Projeto" is the empty projects
        // page's button, "Desinstalar 12.4" the place of that version's progress box, which the
        // end replaces with "Desinstalar", and the rest entries of the sidebar.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("acts");
        QTest::newRow("Projetos: + Novo Projeto") << "Projetos"
                                                  << "+ Novo Projeto" << true;
        QTest::newRow("Projetos: the Sobre entry") << "Projetos"
                                                   << "Sobre" << true;
        QTest::newRow("Sobre: the Projetos entry") << "Sobre"
                                                   << "Projetos" << true;
        QTest::newRow("Instalações: Desinstalar where the progress was")
            << "Instalações"
            << "Desinstalar 12.4" << false;
    }

    // The end of an install moves something under the pointer only on the installations page:
    // a press made there before the window showed "Desinstalar" in place of the progress box
    // acts on nothing, and on any other page, where nothing moved, it acts.
    void the_end_of_an_install_holds_only_its_own_page() {
        QFETCH(QString, page);
        QFETCH(QString, press);
        QFETCH(bool, acts);
        QQuickWindow* w = window_->quick_window();
        const QStringList pages{"Projetos", "Instalações", "Sobre"};
        if (page != "Instalações") {
            user_click(nav_entry(page));
            QTRY_COMPARE(w->property("currentPage").toInt(), pages.indexOf(page));
        }
        QVERIFY(QQuickTest::qWaitForPolish(w));
        QQuickItem* target = press == "+ Novo Projeto" ? item_named(root(), "EmptyStateButton")
                             : press.startsWith("Desinstalar")
                                 ? item_named(card_of(QStringLiteral("12.4")), "InstallButton")
                                 : nav_entry(press);
        QVERIFY(target);
        const QPointF point =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));

        const auto installed = [this] {
            const auto& rows = window_->version_model().rows();
            return std::any_of(rows.begin(), rows.end(), [](const VersionRow& row) {
                return row.version == "12.4" && row.installed;
            });
        };
        const int time = QTest::lastMouseTimestamp +
                         10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
        bool pressed = false;
        bool clicked = false;
        QObject hook;
        connect(&window_->version_model(), &RowModelBase::rowsReshaped, &hook, [&] {
            if (pressed || !installed())
                return;
            pressed = true;
            // Delivered once the window has laid out what the end changed, as input is.
            QMetaObject::invokeMethod(
                &hook,
                [&] {
                    user_clicks::lay_out(w->contentItem());
                    user_clicks::button_at(w, QStringLiteral("click"), point, time);
                    clicked = true;
                },
                Qt::QueuedConnection);
        });
        // Started as the installations page's "Instalar" starts it, whatever page is shown.
        QVERIFY(QMetaObject::invokeMethod(w, "installVersion", Q_ARG(QString, "12.4")));
        QVERIFY(user_clicks::wait_for_frame(w));
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 20000);
        QTest::lastMouseTimestamp =
            time + 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();

        QVERIFY(QQuickTest::qWaitForPolish(w));
        if (press == "+ Novo Projeto") {
            QCOMPARE(item_named(root(), "NewProjectDialog") != nullptr, acts);
        } else if (press.startsWith("Desinstalar")) {
            QCOMPARE(view_of(card_of(QStringLiteral("12.4"))).action,
                     acts ? QStringLiteral("InstallButton") : QStringLiteral("UninstallButton"));
        } else {
            QCOMPARE(w->property("currentPage").toInt(),
                     acts ? pages.indexOf(press) : pages.indexOf(page));
        }
    }

private:
    QQuickItem* root() const { return window_->quick_window()->contentItem(); }

    // The current version's card, with the centre of its "Desinstalar" in the window; null
    // when either is missing.
    QQuickItem* current_card_and_its_uninstall(QPointF& point) const {
        QQuickItem* card = card_of(QStringLiteral("12.5"));
        QQuickItem* button = item_named(card, QStringLiteral("UninstallButton"));
        if (!button)
            return nullptr;
        point = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        return card;
    }

    QQuickItem* nav_entry(const QString& label) const {
        for (QQuickItem* item : items_named(root(), QStringLiteral("NavItem")))
            if (item->property("label").toString() == label)
                return item;
        return nullptr;
    }

    QQuickItem* card_of(const QString& version) const {
        for (QQuickItem* card : items_named(root(), QStringLiteral("VersionCard")))
            if (card->property("version").toString() == version)
                return card;
        return nullptr;
    }

    bool no_install_running() const {
        const std::lock_guard lock(state_->mutex);
        return state_->data.install_states.empty();
    }

    QTemporaryDir home_;
    std::unique_ptr<WiredHub> hub_;
    std::shared_ptr<HubWindow> window_;
    SharedHubData state_;
};

QTEST_MAIN(TestInstallEndToEnd)
#include "tst_install_e2e.moc"
