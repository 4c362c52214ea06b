import QtQuick

// A text that assistive technology reads: a plain Text is not exposed at all.
//
// Plain text unless a caller asks otherwise: most of what the hub shows comes from outside
// (folder paths, project names, version data), and a name such as "x<b>y</b>" must read as
// typed, not as markup.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
