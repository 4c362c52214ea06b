import QtQuick
import Hub

// One project: its name, last change and size, with "Abrir" and the delete button.
//
// The card reports its own size: implicitWidth is as wide as its texts ask (never below the
// button row), minimumWidth what it needs without shortening anything but the name, and
// implicitHeight its only height. The list sets width and height from these.
Rectangle {
    id: root

    required property string path
    required property string modifiedText
    required property string displayName
    required property string sizeText

    // True while the pointer is anywhere over the card, its buttons included.
    readonly property alias hovered: hover.hovered

    // The only part of the width that is not the texts': the two buttons with their paddings.
    readonly property real buttonRowWidth: 160
    // The name may be elided down to its ellipsis, far narrower than the button row, so only
    // the two texts that are never cut can push the minimum beyond the button row.
    readonly property real minimumWidth: 32 + Math.max(buttonRowWidth, Math.ceil(modified.implicitWidth),
                                                       Math.ceil(size.implicitWidth))

    signal openProject(string path)
    signal deleteProject(string path)

    objectName: "ProjectCard"
    implicitWidth: 32 + Math.max(buttonRowWidth, Math.ceil(name.implicitWidth),
                                 Math.ceil(modified.implicitWidth), Math.ceil(size.implicitWidth))
    implicitHeight: size.y + size.height + 18 + buttons.height + 16

    color: Theme.surfaceRaised
    radius: Theme.radiusCard
    border.width: Theme.borderWidthThin
    border.color: hovered ? Theme.accentTint : Theme.border
    Behavior on border.color {
        ColorAnimation {
            duration: Theme.transitionColour
            easing.type: Easing.Linear
        }
    }

    // Passive, so it keeps seeing the pointer while the buttons take it.
    HoverHandler {
        id: hover
    }

    HubText {
        id: name

        objectName: "ProjectName"
        x: 16
        y: 16
        width: root.width - 32
        height: Math.ceil(implicitHeight)
        text: root.displayName
        elide: Text.ElideRight
        color: Theme.textPrimary
        font.pixelSize: Theme.fontControl
        font.weight: Theme.weightBold
    }

    HubText {
        id: modified

        objectName: "ProjectModified"
        x: 16
        y: name.y + name.height + 6
        width: root.width - 32
        height: Math.ceil(implicitHeight)
        text: root.modifiedText
        color: Theme.textMuted
        font.pixelSize: Theme.fontCaption
    }

    HubText {
        id: size

        objectName: "ProjectSize"
        x: 16
        y: modified.y + modified.height + 6
        width: root.width - 32
        height: Math.ceil(implicitHeight)
        text: root.sizeText
        color: Theme.textMuted
        font.pixelSize: Theme.fontCaption
    }

    // Under the texts after a 6-high gap; a card made taller than it asks keeps its buttons
    // at the bottom and the gap takes the rest.
    Item {
        id: buttons

        x: 16
        y: Math.max(size.y + size.height + 18, root.height - 64)
        width: root.width - 32
        height: 48

        PrimaryButton {
            objectName: "CardOpenButton"
            x: 8
            y: 8
            width: 68
            height: 32
            text: "Abrir"
            onClicked: root.openProject(root.path)
        }

        OutlineButton {
            objectName: "CardDeleteButton"
            x: 84
            y: 8
            width: 68
            height: 32
            background: Theme.transparent
            textColor: Theme.danger
            icon: "qrc:/Hub/ui/images/trash-icon.svg"
            onClicked: root.deleteProject(root.path)
        }
    }
}
