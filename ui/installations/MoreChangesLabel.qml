import QtQuick
import Hub

// How many changes a version has beyond the four its card lists.
HubText {
    property int extraChanges: 0

    width: Math.ceil(implicitWidth)
    height: Math.ceil(implicitHeight)
    text: "+" + extraChanges + " mais"
    color: Theme.textMuted
    font.family: Theme.displayFamily
    font.pixelSize: Theme.fontCaption
}
