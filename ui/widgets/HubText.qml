import QtQuick

// A text that assistive technology reads: a plain Text is not exposed at all.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
