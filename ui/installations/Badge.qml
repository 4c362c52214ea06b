import QtQuick
import Hub

// A small rounded label: a one-line caption centred on a 22-high fill.
Rectangle {
    id: root

    property string text: ""
    property color background: Theme.surfaceRaised
    property color textColor: Theme.textMuted

    implicitWidth: Math.ceil(caption.implicitWidth) + 16
    implicitHeight: 22
    width: implicitWidth
    height: implicitHeight
    color: background
    radius: Theme.radiusBadge
    border.width: 0

    HubText {
        id: caption
        anchors.centerIn: parent
        text: root.text
        color: root.textColor
        font.pixelSize: Theme.fontCaption
    }
}
