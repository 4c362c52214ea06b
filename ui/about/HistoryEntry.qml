import QtQuick
import Hub

// One line of the version history: the version and its title on a box that marks the current
// version. The page places it; the line itself only reports how wide it needs to be.
Rectangle {
    id: root

    required property int index
    required property string version
    required property string title
    required property bool isCurrent

    objectName: "HistoryEntry"
    // Neither text shrinks: the version keeps its 60 and the title its whole natural width.
    implicitWidth: 16 + versionText.width + 12 + titleText.width + 16
    implicitHeight: 56

    // The current version switches colours at once; a fade would lag behind the push.
    color: isCurrent ? Theme.accentTint : Theme.surfaceRaised
    border.color: isCurrent ? Theme.accent : Theme.border
    border.width: Theme.borderWidthThin
    radius: Theme.radiusNav

    HubText {
        id: versionText
        objectName: "HistoryVersionText"
        x: 16
        y: 16
        width: 60
        height: 24
        verticalAlignment: Text.AlignVCenter
        text: "v" + root.version
        color: Theme.textPrimary
        font.pixelSize: Theme.fontControl
        font.weight: Theme.weightBold
    }

    HubText {
        id: titleText
        objectName: "HistoryTitleText"
        anchors.left: versionText.right
        anchors.leftMargin: 12
        y: 16
        width: Math.ceil(implicitWidth)
        height: 24
        verticalAlignment: Text.AlignVCenter
        text: root.title
        color: Theme.textMuted
        font.pixelSize: Theme.fontBody
    }
}
