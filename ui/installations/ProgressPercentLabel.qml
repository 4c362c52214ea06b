import QtQuick
import Hub

// The whole-percent download progress under the progress box's status line.
HubText {
    objectName: "ProgressPercentLabel"
    width: Math.ceil(implicitWidth)
    height: Math.ceil(implicitHeight)
    color: Theme.surface
    font.pixelSize: Theme.fontCaption
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
