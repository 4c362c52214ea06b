// The standard widgets' palette follows the system's dark or light scheme; the window's own
// colours do not.
#include "hub_windows.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Builds a palette that sets only the window, window-text, base and text roles: dark gives dark
// backgrounds with white text, light gives light backgrounds with black text.
QPalette scheme_palette(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    palette.setColor(QPalette::Base, dark ? QColor(0x2a, 0x2a, 0x2a) : Qt::white);
    palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
    return palette;
}

} // namespace

class TestStylePalette : public QObject {
    Q_OBJECT

    std::shared_ptr<HubWindow> hub_;
    // The application palette from before any test ran; each test's cleanup restores it, so a
    // scheme set by one test does not carry into the next.
    QPalette original_;

    // Evaluates a QML expression in the root object's own context, so that names such as
    // StylePalette resolve as they do in the window's code. When the expression fails, it logs the
    // error and still returns whatever value evaluation produced.
    QVariant evaluate(const QString& expression) const {
        QObject* root = hub_->quick_window();
        QQmlExpression qml(qmlContext(root), root, expression);
        const QVariant value = qml.evaluate();
        if (qml.hasError())
            qWarning() << qml.error().toString();
        return value;
    }
    QColor colour(const QString& expression) const { return evaluate(expression).value<QColor>(); }

private slots:
    void initTestCase() {
        // The window is built once for the whole test case and released in cleanupTestCase, so
        // every test reads the same window.
        build_window(hub_);
        original_ = QGuiApplication::palette();
    }
    void cleanup() { QGuiApplication::setPalette(original_); }
    void cleanupTestCase() { hub_.reset(); }

    // Without a platform theme, as here, Qt's default palette is light: an unknown scheme.
    void an_unreported_scheme_takes_the_light_values() {
        QCOMPARE(evaluate("StylePalette.dark").toBool(), false);
        QCOMPARE(colour("StylePalette.foreground"), QColor::fromRgba(0xe6000000));
        QCOMPARE(colour("StylePalette.accent"), QColor::fromRgba(0xff0078d4));
        QCOMPARE(colour("StylePalette.contrast"), QColor(Qt::white));
    }

    void the_values_follow_a_change_of_scheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("contrast");
        QTest::newRow("dark") << true << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light") << false << QColor::fromRgba(0xe6000000) << QColor(Qt::white);
    }
    void the_values_follow_a_change_of_scheme() {
        QFETCH(bool, dark);
        QFETCH(QColor, foreground);
        QFETCH(QColor, contrast);
        // The opposite scheme is set first, so setting the wanted one is always a real change. For
        // example, the light row would otherwise set a light palette over the already light
        // default, and StylePalette would have nothing to react to.
        QGuiApplication::setPalette(scheme_palette(!dark));
        QGuiApplication::setPalette(scheme_palette(dark));
        // QTRY_COMPARE retries until StylePalette has taken up the new palette, rather than
        // checking once straight after the change.
        QTRY_COMPARE(evaluate("StylePalette.dark").toBool(), dark);
        QCOMPARE(colour("StylePalette.foreground"), foreground);
        QCOMPARE(colour("StylePalette.contrast"), contrast);
        // The accent is the same in both rows and in the unreported case: it does not follow the
        // scheme.
        QCOMPARE(colour("StylePalette.accent"), QColor::fromRgba(0xff0078d4));
    }

    // The sidebar and the window keep their colours whatever the system scheme.
    void the_window_keeps_its_own_colours_under_a_dark_scheme() {
        QGuiApplication::setPalette(scheme_palette(true));
        QTRY_COMPARE(evaluate("StylePalette.dark").toBool(), true);
        QQuickWindow* window = hub_->quick_window();
        // The window keeps its own fixed background under the dark palette and does not take the
        // palette's window colour.
        QCOMPARE(window->color(), QColor::fromRgba(0xff121014));
        auto* sidebar = window->findChild<QQuickItem*>("Sidebar");
        QCOMPARE(sidebar->property("color").value<QColor>(), QColor::fromRgba(0xff121014));
        auto* name = sidebar->findChild<QQuickItem*>("ProductName");
        QCOMPARE(name->property("color").value<QColor>(), QColor::fromRgba(0xffebe4ee));
    }
};

QTEST_MAIN(TestStylePalette)
#include "tst_style_palette.moc"
