import QtQuick
import Hub

// The installations page: the title and the install-folder button in the header, then the
// scrolling list of editor versions, one card per row of the model.
Rectangle {
    id: root

    property var versionModel: null
    property string installFolder: "."

    signal installVersion(string version)
    signal uninstallVersion(string version)
    signal chooseInstallFolder()

    objectName: "InstallationsPage"
    color: Theme.surface

    Item {
        id: headerRow

        objectName: "HeaderRow"
        x: 24
        y: 24
        // Never narrower than its content: on a narrow page the row runs past the right edge
        // rather than squeezing the title or the button.
        width: Math.max(root.width - 48, headerGroup.width + 16)
        height: 40

        // Title, spacer and button stand together in the middle of the row.
        Item {
            id: headerGroup

            x: Math.max(8, (headerRow.width - width) / 2)
            width: title.width + 12 + headerSpacer.width + 12 + folderButton.width
            height: parent.height

            HubText {
                id: title

                objectName: "InstallationsTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.ceil(implicitWidth)
                height: Math.ceil(implicitHeight)
                verticalAlignment: Text.AlignVCenter
                text: "Instalações"
                color: Theme.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: Theme.fontTitle
                font.weight: Theme.weightBold
            }

            Item {
                id: headerSpacer

                objectName: "HeaderSpacer"
                anchors.left: title.right
                anchors.leftMargin: 12
                width: 0
                height: parent.height
            }

            OutlineButton {
                id: folderButton

                objectName: "InstallFolderButton"
                anchors.left: headerSpacer.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 300
                height: 32
                folderForm: true
                icon: "qrc:/Hub/ui/images/folder-icon.svg"
                text: root.installFolder
                onClicked: root.chooseInstallFolder()
            }
        }
    }

    ScrollPane {
        id: versionList

        // The list's size, read from the page: the view's own size feeds back into its content
        // size while it is being built.
        readonly property real visibleWidth: Math.max(50, root.width - 48)
        readonly property real visibleHeight: Math.max(50, root.height - 104)

        // What the cards need, from their own sizes: the widest card and the column's height
        // with every card at its own height.
        readonly property size columnMinimum: {
            let widest = 0
            let height = 16 + 12 * Math.max(0, cards.count - 1)
            for (let i = 0; i < cards.count; ++i) {
                const card = cards.itemAt(i)
                if (card) {
                    widest = Math.max(widest, card.implicitWidth)
                    height += card.implicitHeight
                }
            }
            return Qt.size(widest + 16, height)
        }
        // A card never gets less than its own height; height the list has to spare is shared
        // equally among the cards.
        readonly property real spareShare: cards.count > 0
            ? Math.max(0, visibleHeight - columnMinimum.height) / cards.count : 0

        objectName: "VersionList"
        x: 24
        y: 80
        width: visibleWidth
        height: visibleHeight

        // As large as the list, and never smaller than the column needs: the view scrolls
        // instead of squeezing a card.
        contentWidth: Math.max(visibleWidth, columnMinimum.width)
        contentHeight: Math.max(visibleHeight, columnMinimum.height)

        Item {
            width: versionList.contentWidth
            height: versionList.contentHeight

            Column {
                id: versionColumn

                objectName: "VersionColumn"
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 12

                Repeater {
                    id: cards

                    model: root.versionModel

                    // The delegate is created in this file's context and sees its ids; the Qt 6.4
                    // linter does not follow them into a component.
                    // qmllint disable unqualified
                    VersionListEntry {
                        width: versionColumn.width
                        height: implicitHeight + versionList.spareShare
                        onInstallVersion: version => {
                            if (actionGuard.admit())
                                root.installVersion(version);
                        }
                        onUninstallVersion: version => {
                            if (actionGuard.admit())
                                root.uninstallVersion(version);
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    // "Desinstalar" turns into "Instalar" under the pointer, so the second click of a
    // double-click would install the version again.
    ActionGuard {
        id: actionGuard

        objectName: "ActionGuard"
        anchors.fill: versionList
    }
}
