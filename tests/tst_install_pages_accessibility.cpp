// The installations and about pages as assistive technology sees them, through the real
// accessibility interface of a real window: their texts and the folder icon in reading order,
// and nothing else of their own; and the scroll bars of every page, which show only where the
// page has more than it can show.
#include "hub_windows.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using Exposed = QList<QPair<QAccessible::Role, QString>>;

bool inside_card(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (item->objectName() == QLatin1String("VersionCard"))
            return true;
    }
    return false;
}

// Depth first, what the page's own elements expose; the version cards expose their own.
void collect(QAccessibleInterface* node, const QQuickItem* page, Exposed& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        QVERIFY(child);
        auto* item = qobject_cast<QQuickItem*>(child->object());
        if (item && page->isAncestorOf(item) && !inside_card(item))
            out.append({child->role(), child->text(QAccessible::Name)});
        collect(child, page, out);
    }
}

// The orientations of the scroll bars under the page that assistive technology is told are
// showing, vertical first.
QList<Qt::Orientation> showing_scroll_bars(QAccessibleInterface* node, const QQuickItem* page) {
    QList<Qt::Orientation> showing;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        auto* item = qobject_cast<QQuickItem*>(child->object());
        if (item && page->isAncestorOf(item) && child->role() == QAccessible::ScrollBar &&
            !child->state().invisible)
            showing.append(item->property("orientation").value<Qt::Orientation>());
        showing += showing_scroll_bars(child, page);
    }
    std::sort(showing.begin(), showing.end(), std::greater<>());
    return showing;
}

ProjectEntry project(int index) {
    const std::string name = "cena-" + std::to_string(index);
    return {name, "./" + name + ".tarv", "15/12/2026", 1024, FileTime{1'800'000'000 + index, 0}};
}

} // namespace

class TestInstallPagesAccessibility : public QObject {
    Q_OBJECT

    std::shared_ptr<HubWindow> hub_;

    Exposed exposed(const char* page_name) const {
        Exposed out;
        auto* page = hub_->quick_window()->findChild<QQuickItem*>(page_name);
        if (!page)
            return out;
        if (QAccessibleInterface* root =
                QAccessible::queryAccessibleInterface(hub_->quick_window()))
            collect(root, page, out);
        return out;
    }

    void show_page(int index, const char* page_name) {
        hub_->set_current_page(index);
        QTRY_VERIFY(hub_->quick_window()->findChild<QQuickItem*>(page_name));
    }

private slots:
    void init() {
        build_window(hub_);
        if (!hub_)
            return;
        apply_to_ui(*hub_, HubData{});
        show_window(*hub_);
    }
    void cleanup() {
        QAccessible::setActive(false);
        hub_.reset();
    }

    // The button is only its icon and its folder text; the list and its scroll view add nothing.
    void installations_page_exposes_title_icon_and_folder() {
        show_page(1, "InstallationsPage");
        const Exposed expected = {
            {QAccessible::StaticText, "Instalações"},
            {QAccessible::Graphic, ""},
            {QAccessible::StaticText, "."},
        };
        QCOMPARE(exposed("InstallationsPage"), expected);

        hub_->set_install_folder("/opt/tarvendale/versões");
        QCOMPARE(exposed("InstallationsPage").value(2),
                 qMakePair(QAccessible::StaticText, QString("/opt/tarvendale/versões")));
    }

    void about_page_exposes_its_texts_and_history() {
        show_page(2, "AboutPage");
        Exposed expected = {
            {QAccessible::StaticText, "Sobre"},
            {QAccessible::StaticText, "Tarvendale"},
            {QAccessible::StaticText, "v12.5"},
            {QAccessible::StaticText, "Editor de animação procedural baseado em nós."},
            {QAccessible::StaticText, "Histórico de Versões"},
        };
        for (const VersionInfo& info : version_history()) {
            expected.append({QAccessible::StaticText, "v" + QString::fromUtf8(info.version)});
            expected.append({QAccessible::StaticText, QString::fromUtf8(info.title)});
        }
        QCOMPARE(exposed("AboutPage"), expected);

        hub_->set_current_version("13");
        QCOMPARE(exposed("AboutPage").value(2), qMakePair(QAccessible::StaticText, QString("v13")));
    }

    // A scroll bar is reported as showing exactly while its direction has more than the view
    // shows, as it is drawn. Quick Controls expose themselves only once an assistive technology
    // listens, so the test says one does.
    void scroll_bars_show_only_while_their_direction_overflows_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("page_name");
        QTest::addColumn<QSize>("window_size");
        QTest::addColumn<int>("projects");
        QTest::addColumn<QList<Qt::Orientation>>("expected");
        const QList<Qt::Orientation> none;
        const QList<Qt::Orientation> vertical{Qt::Vertical};
        QTest::newRow("versions taller than the list")
            << 1 << "InstallationsPage" << QSize(1024, 720) << 0 << vertical;
        QTest::newRow("versions within a tall list")
            << 1 << "InstallationsPage" << QSize(1024, 2600) << 0 << none;
        QTest::newRow("history taller than the page")
            << 2 << "AboutPage" << QSize(1024, 720) << 0 << vertical;
        QTest::newRow("history within a tall page")
            << 2 << "AboutPage" << QSize(1024, 2600) << 0 << none;
        QTest::newRow("projects taller than the list")
            << 0 << "ProjectsPage" << QSize(1024, 720) << 20 << vertical;
        QTest::newRow("projects within the list")
            << 0 << "ProjectsPage" << QSize(1024, 720) << 2 << none;
    }
    void scroll_bars_show_only_while_their_direction_overflows() {
        QFETCH(int, page);
        QFETCH(QString, page_name);
        QFETCH(QSize, window_size);
        QFETCH(int, projects);
        QFETCH(QList<Qt::Orientation>, expected);

        HubData data;
        std::vector<ProjectEntry> entries;
        for (int i = 0; i < projects; ++i)
            entries.push_back(project(i));
        data.projects = ProjectScan(std::move(entries));
        apply_to_ui(*hub_, data);
        hub_->quick_window()->resize(window_size);
        QTRY_COMPARE(hub_->quick_window()->size(), window_size);
        show_page(page, page_name.toLatin1().constData());
        QAccessible::setActive(true);

        auto* page_item = hub_->quick_window()->findChild<QQuickItem*>(page_name);
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(hub_->quick_window());
        QVERIFY(root);
        QTRY_COMPARE(showing_scroll_bars(root, page_item), expected);
    }
};

QTEST_MAIN(TestInstallPagesAccessibility)
#include "tst_install_pages_accessibility.moc"
