import QtQuick
import Hub

// The push button of a view's main action: a label on the accent fill, optionally followed
// by a 16 × 16 icon; it fades to 0.85 while the pointer is over it.
//
//   text       the label
//   icon       the image url shown in the icon slot
//   showIcon   whether the icon slot exists at all; set once
//   hovered    read only: true exactly while the pointer is over the button
//   clicked()  one press and release on the button
//
// Set width and height (32) from outside; without a width the button is its label's width
// plus the paddings (and the icon with its spacing). The icon is named "<objectName>Icon".
Rectangle {
    id: root

    property string text: ""
    property url icon: ""
    property bool showIcon: false
    readonly property alias hovered: pointerArea.containsMouse

    signal clicked()

    implicitWidth: label.implicitWidth + 28 + (showIcon ? 22 : 0)
    implicitHeight: 32

    color: Theme.accent
    radius: Theme.radiusControl
    border.width: 0

    // The fade takes the whole button, fill and content; a change during a running fade
    // starts from the opacity shown at that moment.
    opacity: hovered ? 0.85 : 1
    Behavior on opacity {
        NumberAnimation {
            duration: Theme.transitionFade
            easing.type: Easing.Linear
        }
    }

    MouseArea {
        id: pointerArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    // The content row: paddings 14, spacing 6; the label takes all the width the icon
    // leaves, but never less than its natural width.
    HubText {
        id: label

        objectName: root.objectName + "Label"
        x: 14
        y: 8
        width: Math.max(root.width - 28 - (root.showIcon ? 22 : 0), implicitWidth)
        height: 16
        text: root.text
        color: Theme.surface
        font.pixelSize: Theme.fontBody
        font.weight: Theme.weightSemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Loader {
        x: label.x + label.width + 6
        y: 8
        width: 16
        height: 16
        active: root.showIcon
        sourceComponent: Image {
            // The linter of Qt 6.4 cannot follow an id into an inline component; it resolves.
            objectName: root.objectName + "Icon" // qmllint disable unqualified
            Accessible.role: Accessible.Graphic
            source: root.icon // qmllint disable unqualified
            sourceSize.width: 16
            sourceSize.height: 16
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
    }
}
