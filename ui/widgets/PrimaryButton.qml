import QtQuick
import Hub

// The push button of a view's main action: a label on the accent fill, optionally followed
// by a 16 × 16 icon, fading to 0.85 while the pointer is over it. Without a width it is as wide
// as its content. The icon is named "<objectName>Icon".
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
    // Faded as one picture: without the layer the label would be blended with the faded fill
    // beneath it as well as with the background, and turn brownish. Only while faded, so a
    // resting button costs no texture. Unsmoothed, the texture of a button standing on half
    // a pixel is drawn whole on the pixel grid instead of blurred across two pixels.
    layer.enabled: opacity < 1
    layer.smooth: false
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
