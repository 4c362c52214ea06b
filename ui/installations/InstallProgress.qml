import QtQuick
import Hub

// Stands in for "Instalar" while a version downloads and installs: the status line, a fill that
// grows from the middle with the progress, and the percentage while downloading.
Rectangle {
    id: root

    property string installState: ""
    property string downloadSizeText: ""
    property real progress: 0
    property string progressText: ""

    readonly property real fillWidth: progress * width

    objectName: "InstallProgress"
    width: 120
    height: 32
    // Half the accent, so that the full-accent fill drawn over it stands out.
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
    border.width: Theme.borderWidthThin
    border.color: Theme.accent
    radius: Theme.radiusControl

    // Not clamped, and the box does not clip: the fill shows the progress exactly as reported.
    Item {
        objectName: "fillGroup"
        x: (root.width - root.fillWidth) / 2
        width: root.fillWidth
        height: root.height
        opacity: 0.5

        Rectangle {
            objectName: "fill"
            width: parent.width
            height: parent.height
            color: Theme.accent
        }
    }

    // The status line alone, or with the percentage under it, centred together on the whole box.
    HubText {
        id: status
        objectName: "statusText"
        x: (root.width - width) / 2
        // A Loader keeps the size of the item it dropped.
        y: (root.height - height - (percentPlace.active ? percentPlace.height : 0)) / 2
        width: Math.ceil(implicitWidth)
        height: Math.ceil(implicitHeight)
        text: root.installState === "downloading" ? "Baixando " + root.downloadSizeText
                                                  : "Instalando..."
        color: Theme.surface
        font.pixelSize: Theme.fontCaption
        font.weight: Theme.weightBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Loader {
        id: percentPlace
        x: (root.width - width) / 2
        y: status.y + status.height
        active: root.installState === "downloading"
        // Created in this file's context; this Qt version's linter does not follow ids into it.
        // qmllint disable unqualified
        sourceComponent: ProgressPercentLabel {
            text: root.progressText
        }
        // qmllint enable unqualified
    }
}
