import QtQuick
import Hub

// One editor version on the installations page: its title line, title, changes and the one
// action its row names ("uninstall", "install" or "progress", decided by the version model).
// Each optional part is built when its condition turns true and kept, with its own state, for as
// long as the condition holds.
Rectangle {
    id: root

    property string version: ""
    property string title: ""
    property string change1: ""
    property string change2: ""
    property string change3: ""
    property string change4: ""
    property int extraChanges: 0
    property string installState: ""
    property real progress: 0
    property string progressText: ""
    property string downloadSizeText: ""
    property bool isCurrent: false
    property string action: ""

    signal installVersion(string version)
    signal uninstallVersion(string version)

    readonly property real innerWidth: width - 2 * padding
    readonly property real padding: 16
    readonly property real actionWidth: 120

    // A cell keeps its preferred width within the card's padding, but never goes below its own
    // minimum; a wider one overflows both sides alike.
    function cellWidth(preferred: real, minimum: real): real {
        return Math.max(minimum, Math.min(preferred, innerWidth));
    }

    objectName: "VersionCard"
    // Change lines can narrow down to their bullet, well below the action's width. A Loader
    // keeps the size of the item it dropped, hence the test of active.
    implicitWidth: 2 * padding + Math.max(titleRow.width, titleText.width,
                                          moreChangesPlace.active ? moreChangesPlace.width : 0,
                                          actionWidth)
    implicitHeight: 2 * padding + column.height
    color: Theme.surfaceRaised
    border.width: Theme.borderWidthThin
    border.color: isCurrent ? Theme.accent : Theme.border
    radius: Theme.radiusCard

    // The Loaders' components below read this card's ids: they are created in this file's
    // context, which this Qt version's linter does not follow into a component.
    // qmllint disable unqualified

    component ChangePlace: Loader {
        id: place

        required property string changeText
        required property string lineName

        x: (parent.width - width) / 2
        active: changeText !== ""
        visible: active
        // Spelled out: an implicit component inside an inline one fails to compile in Qt 6.4.
        sourceComponent: Component {
            ChangeLine {
                objectName: place.lineName
                width: root.cellWidth(implicitWidth, minimumWidth)
                height: implicitHeight
                text: place.changeText
            }
        }
    }

    component ActionPlace: Loader {
        x: (parent.width - width) / 2
        visible: active
    }

    Column {
        id: column

        objectName: "cardColumn"
        x: root.padding
        y: root.padding
        width: root.innerWidth
        spacing: 4

        Item {
            id: titleRow

            objectName: "titleRow"
            x: (column.width - width) / 2
            width: 8 + versionText.width + (badgePlace.active ? 8 + badgePlace.width : 0) + 8
            height: 8 + Math.max(Math.ceil(versionText.implicitHeight),
                                 badgePlace.active ? badgePlace.height : 0) + 8

            HubText {
                id: versionText

                objectName: "versionText"
                x: 8
                y: 8
                width: Math.ceil(implicitWidth)
                height: titleRow.height - 16
                text: "v" + root.version
                color: Theme.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: Theme.fontHeading
                font.weight: Theme.weightBold
            }

            Loader {
                id: badgePlace

                x: versionText.x + versionText.width + 8
                y: 8
                active: root.isCurrent
                visible: active
                sourceComponent: CurrentVersionBadge {}
            }
        }

        HubText {
            id: titleText

            objectName: "titleText"
            x: (column.width - width) / 2
            width: Math.ceil(implicitWidth)
            height: Math.ceil(implicitHeight)
            text: root.title
            color: Theme.textMuted
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontBody
        }

        // A positioner passes over items without width, so the two gaps span the column.
        Item {
            objectName: "changesSpacer"
            width: column.width
            height: 8
        }

        ChangePlace {
            changeText: root.change1
            lineName: "ChangeLine1"
        }
        ChangePlace {
            changeText: root.change2
            lineName: "ChangeLine2"
        }
        ChangePlace {
            changeText: root.change3
            lineName: "ChangeLine3"
        }
        ChangePlace {
            changeText: root.change4
            lineName: "ChangeLine4"
        }

        Loader {
            id: moreChangesPlace

            x: (column.width - width) / 2
            active: root.extraChanges > 0
            visible: active
            sourceComponent: MoreChangesLabel {
                objectName: "MoreChangesLabel"
                extraChanges: root.extraChanges
            }
        }

        Item {
            objectName: "actionsSpacer"
            width: column.width
            height: 12
        }

        ActionPlace {
            active: root.action === "uninstall"
            sourceComponent: UninstallButton {
                onClicked: root.uninstallVersion(root.version)
            }
        }
        ActionPlace {
            active: root.action === "install"
            sourceComponent: InstallButton {
                onClicked: root.installVersion(root.version)
            }
        }
        ActionPlace {
            active: root.action === "progress"
            sourceComponent: InstallProgress {
                installState: root.installState
                downloadSizeText: root.downloadSizeText
                progress: root.progress
                progressText: root.progressText
            }
        }
    }
    // qmllint enable unqualified
}
