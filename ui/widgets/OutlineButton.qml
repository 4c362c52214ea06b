import QtQuick
import Hub

// The secondary push button: a thin outline that lightens while the pointer is over it. In
// the label form the label and an icon are both centred, so an icon-only button leaves the
// text empty; the folder form is the folder icon, then the path, on one line. Without a width
// the button is as wide as its content. The overlay and the icon are named after the button
// ("<objectName>Hover", "<objectName>Icon") so that tests and debugging sessions find them.
Rectangle {
    id: root

    property string text: ""
    property color background: Theme.transparent
    property color textColor: Theme.textMuted
    property url icon: ""
    property real iconSize: 18
    property bool folderForm: false
    readonly property alias hovered: pointerArea.containsMouse

    signal clicked()

    implicitWidth: label.implicitWidth + (folderForm ? 38 : 24)
    implicitHeight: 32

    color: background
    border.color: Theme.border
    border.width: Theme.borderWidthThin
    radius: Theme.radiusControl

    MouseArea {
        id: pointerArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    // Built while the pointer is over the button and dropped as soon as it leaves: it sits
    // above the pointer area and under the content, so the label and icons stay on top.
    Loader {
        anchors.fill: parent
        active: root.hovered
        sourceComponent: Rectangle {
            // The linter of Qt 6.4 cannot follow an id into an inline component; it resolves.
            objectName: root.objectName + "Hover" // qmllint disable unqualified
            color: Theme.hoverOverlay
            radius: Theme.radiusControl
            border.width: 0
        }
    }

    Item {
        id: content

        anchors.fill: parent

        // Folder form: the first cell of the row. Label form: drawn over the middle of the
        // button, above the label, so an icon-only button shows just its icon.
        Image {
            objectName: root.objectName + "Icon"
            visible: String(root.icon) !== ""
            Accessible.ignored: !visible
            Accessible.role: Accessible.Graphic
            z: 1
            x: root.folderForm ? 8 : (root.width - width) / 2
            y: root.folderForm ? 8 : (root.height - height) / 2
            width: root.folderForm ? 16 : root.iconSize
            height: width
            source: root.icon
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: root.folderForm ? Image.AlignLeft : Image.AlignHCenter
        }

        // The centred label, or the path after the folder icon. Neither is wrapped or
        // shortened: a text wider than its room keeps its natural width from the left
        // padding and runs past the button.
        HubText {
            id: label

            objectName: root.objectName + "Label"
            x: root.folderForm ? 30 : 12
            y: root.folderForm ? 8 + (16 - height) / 2 : 8
            width: Math.max(root.width - x - (root.folderForm ? 8 : 12), implicitWidth)
            height: root.folderForm ? implicitHeight : 16
            text: root.text
            color: root.textColor
            font.pixelSize: root.folderForm ? Theme.fontSmall : Theme.fontBody
            font.weight: root.folderForm ? Theme.weightRegular : Theme.weightMedium
            horizontalAlignment: root.folderForm ? Text.AlignLeft : Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
