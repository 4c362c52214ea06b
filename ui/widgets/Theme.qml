pragma Singleton

import QtQuick

// The hub's design tokens: every colour, radius, font size, weight and motion, once.
QtObject {
    readonly property color windowBg: "#121014"
    readonly property color surface: "#1a171c"
    readonly property color surfaceRaised: "#242028"
    readonly property color border: "#38323a"
    readonly property color textPrimary: "#ebe4ee"
    readonly property color textMuted: "#948490"
    readonly property color accent: "#ff9f64"
    readonly property color accentTint: "#40ff9f64"
    readonly property color danger: "#ff6e6e"
    readonly property color dotGreen: "#2eff51"
    readonly property color hoverOverlay: "#10ffffff"
    readonly property color backdrop: "#80000000"
    readonly property color mint: "#dbf9e3"
    readonly property color transparent: "#00000000"

    // The standard widgets' palette values, chosen by StylePalette from the system scheme.
    readonly property color paletteForegroundLight: "#e6000000"
    readonly property color paletteForegroundDark: "#ffffff"
    readonly property color paletteAccent: "#0078d4"
    readonly property color paletteContrastLight: "#ffffff"
    readonly property color paletteContrastDark: "#000000"

    readonly property real radiusBadge: 4
    readonly property real radiusDot: 5
    readonly property real radiusControl: 6
    readonly property real radiusNav: 8
    readonly property real radiusCard: 12
    readonly property real radiusPanel: 16
    readonly property real borderWidthThin: 1

    readonly property int fontFootnote: 9
    readonly property int fontCaption: 10
    readonly property int fontSmall: 11
    readonly property int fontBody: 12
    readonly property int fontControl: 13
    readonly property int fontLead: 14
    readonly property int fontHeading: 16
    readonly property int fontBrand: 18
    readonly property int fontTitle: 20
    readonly property int fontTitleLarge: 22
    readonly property int fontDisplay: 28

    // Font.Normal … Font.ExtraBold; QML has no Font.SemiBold, 600 is Font.DemiBold.
    readonly property int weightRegular: Font.Normal
    readonly property int weightMedium: Font.Medium
    readonly property int weightSemiBold: Font.DemiBold
    readonly property int weightBold: Font.Bold
    readonly property int weightExtraBold: Font.ExtraBold

    readonly property string displayFamily: "Poppins"

    readonly property int transitionColour: 150
    readonly property int transitionFade: 120
}
