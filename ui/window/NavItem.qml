import QtQuick
import Hub

// One sidebar entry. A click only asks for the entry's page; whether the entry is current is
// decided by the window from the page the logic stored, never by the entry itself.
Rectangle {
    id: root

    required property string label
    required property bool current
    property bool showDot: false
    property string dotName: ""

    signal clicked()

    objectName: "NavItem"
    implicitWidth: 168
    implicitHeight: 38
    radius: Theme.radiusNav
    border.width: 0
    color: current ? Theme.accentTint : Theme.transparent

    // Linear, the default easing. Behaviors stay out of the first assignment, so the entries
    // open in their state at once.
    Behavior on color {
        ColorAnimation { duration: Theme.transitionColour }
    }

    // Takes presses only: an entry shows no hover, pressed look or cursor of its own.
    MouseArea {
        objectName: "NavTouchArea"
        anchors.fill: parent
        onClicked: root.clicked()
    }

    HubText {
        objectName: "NavLabel"
        x: 12
        // Not anchored: centring anchors snap to whole pixels, the label sits at half a pixel
        // when its height is odd.
        y: (root.height - height) / 2
        text: root.label
        font.pixelSize: Theme.fontControl
        font.weight: root.current ? Theme.weightBold : Theme.weightRegular
        color: root.current ? Theme.accent : Theme.textMuted

        Behavior on color {
            ColorAnimation { duration: Theme.transitionColour }
        }
    }

    // Drawn last, over the label; it takes no input, so a click on it is a click on the entry.
    Loader {
        x: 150
        y: 14
        width: 10
        height: 10
        active: root.showDot
        // The dot carries the entry's name for it, so it can be found while it exists.
        onLoaded: item.objectName = root.dotName
        sourceComponent: Rectangle {
            radius: Theme.radiusDot
            color: Theme.dotGreen
            border.width: 0
            border.color: Theme.transparent
        }
    }
}
