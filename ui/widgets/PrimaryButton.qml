import QtQuick
import Hub

// The push button of a view's main action: a label on the accent fill, optionally followed
// by a 16 × 16 icon, fading to 0.85 while the pointer is over it. Without a width it is as wide
// as its content. The icon is named "<objectName>Icon".
Item {
    id: root

    property string text: ""
    property url icon: ""
    property bool showIcon: false
    readonly property alias hovered: pointerArea.containsMouse
    // The fill as the button draws it.
    readonly property alias color: body.color
    readonly property alias radius: body.radius
    readonly property alias border: body.border

    signal clicked()

    implicitWidth: label.implicitWidth + 28 + (showIcon ? 22 : 0)
    implicitHeight: 32

    // The fade takes the whole button, fill and content; a change during a running fade
    // starts from the opacity shown at that moment. It begins once the button's picture is on
    // the screen, a frame or two after the pointer arrives.
    opacity: hovered && picture.drawn ? 0.85 : 1
    Behavior on opacity {
        NumberAnimation {
            duration: Theme.transitionFade
            easing.type: Easing.Linear
        }
    }

    // Drawn directly, except while its picture stands in for it.
    Rectangle {
        id: body

        anchors.fill: parent
        color: Theme.accent
        radius: Theme.radiusControl
        border.width: 0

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

    // The button as one picture, so that it fades as one: faded part by part, the label would
    // be blended with the faded fill beneath it as well as with the background, and turn
    // brownish. There is a picture only while the button is hovered or fading, so a resting
    // button costs no texture. A new picture shows nothing in its first frame under the software
    // renderer, so the body stays in view, and the fade waits, until the picture has been drawn.
    // Unsmoothed, the picture of a button standing on half a pixel is drawn whole on the pixel
    // grid instead of blurred across two pixels.
    ShaderEffectSource {
        id: picture

        readonly property bool wanted: root.hovered || root.opacity < 1
        property bool drawn: false

        anchors.fill: parent
        sourceItem: wanted ? body : null
        hideSource: drawn
        smooth: false
        onWantedChanged: {
            drawn = false
            if (wanted)
                scheduleUpdate()
        }
        // Drawn into its texture; the software renderer shows it from the next frame on, the
        // one that hides the body.
        onScheduledUpdateCompleted: drawn = wanted
    }

    MouseArea {
        id: pointerArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
