import QtQuick
import Hub

// What the projects page shows in place of the list while there is no project: a card that
// says so and offers to create one. The page sizes it to its middle cell.
Item {
    id: root

    // The card's "+ Novo Projeto"; the page opens its dialog.
    signal newProjectClicked()

    objectName: "EmptyProjectsState"
    // Its content never shrinks: the page gives it at least this much height.
    implicitHeight: 172 + title.implicitHeight + hint.implicitHeight
    implicitWidth: Math.max(title.implicitWidth, hint.implicitWidth, 160) + 96

    Rectangle {
        id: card

        objectName: "EmptyStateCard"
        anchors.fill: parent
        color: Theme.surfaceRaised
        border.color: Theme.border
        border.width: Theme.borderWidthThin
        radius: Theme.radiusCard

        // A zero-wide column on the card's centre line: each element is centred on it at its
        // own width, so a text wider than the card is neither wrapped nor cut.
        Item {
            id: column

            // Title, hint, the 8-high spacer, the button and three spacings of 12.
            readonly property real blockHeight: title.height + hint.height + 76
            // Centred while the card has more than the paddings of 48 to spare, else from the
            // top padding, running past the bottom rather than shrinking.
            readonly property real blockTop: height > blockHeight + 96 ? (height - blockHeight) / 2 : 48

            objectName: "EmptyStateColumn"
            x: card.width / 2
            width: 0
            height: card.height

            HubText {
                id: title

                objectName: "EmptyStateTitle"
                x: -width / 2
                y: column.blockTop
                text: "Nenhum projeto ainda"
                color: Theme.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: Theme.fontHeading
                font.weight: Theme.weightSemiBold
                horizontalAlignment: Text.AlignHCenter
            }

            HubText {
                id: hint

                objectName: "EmptyStateHint"
                x: -width / 2
                y: title.y + title.height + 12
                text: "Crie um novo projeto para começar"
                color: Theme.textMuted
                font.pixelSize: Theme.fontBody
                horizontalAlignment: Text.AlignHCenter
            }

            Item {
                id: spacer

                objectName: "EmptyStateSpacer"
                y: hint.y + hint.height + 12
                width: 0
                height: 8
            }

            PrimaryButton {
                objectName: "EmptyStateButton"
                x: -width / 2
                y: spacer.y + spacer.height + 12
                width: 160
                height: 32
                text: "+ Novo Projeto"
                onClicked: root.newProjectClicked()
            }
        }
    }
}
