import QtQuick
import QtTest
import Hub

TestCase {
    name: "Theme"

    function test_palette() {
        compare(Theme.windowBg, Qt.color("#121014"))
        compare(Theme.accentTint, Qt.color("#40ff9f64"))
    }
}
