pragma Singleton

import QtQuick
import Hub

// The standard widgets' palette: the one set of colours that follows the system's dark or
// light scheme. The hub's own elements keep their fixed colours; only the text fields'
// selection and the standard scroll views take these.
QtObject {
    // Qt 6.4 reports no colour scheme of its own; the system palette does carry it: a dark
    // scheme draws light text on a dark window. Without a platform theme the palette is Qt's
    // light default, so an unknown scheme reads as light.
    readonly property SystemPalette system: SystemPalette {
        colorGroup: SystemPalette.Active
    }
    readonly property bool dark: system.window.hslLightness < system.windowText.hslLightness

    // What a text that sets no colour of its own would be drawn in.
    readonly property color foreground: dark ? Theme.paletteForegroundDark
                                             : Theme.paletteForegroundLight
    // Selection background of the text fields.
    readonly property color accent: Theme.paletteAccent
    // Selected text in the text fields.
    readonly property color contrast: dark ? Theme.paletteContrastDark : Theme.paletteContrastLight
}
