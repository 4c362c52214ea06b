// The installations and about pages as assistive technology sees them, through the real
// accessibility interface of a real window: their texts and the folder icon in reading order,
// and nothing else of their own.
#include "hub_app.h"
#include "hub_window.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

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
        HubWindowResult created = hub_window_new();
        QVERIFY2(created.window, created.error.c_str());
        hub_ = created.window;
        apply_to_ui(*hub_, HubData{});
        hub_->quick_window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub_->quick_window()));
    }
    void cleanup() { hub_.reset(); }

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
};

QTEST_MAIN(TestInstallPagesAccessibility)
#include "tst_install_pages_accessibility.moc"
