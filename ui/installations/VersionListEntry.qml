import QtQuick
import Hub

// One row of the installations list: a version card placed by the list.
Item {
    id: root

    required property int index
    required property string version
    required property string title
    required property string change1
    required property string change2
    required property string change3
    required property string change4
    required property int extraChanges
    required property string installState
    required property real progress
    required property string progressText
    required property string downloadSizeText
    required property bool isCurrent
    required property bool installed

    signal installVersion(string version)
    signal uninstallVersion(string version)

    implicitWidth: label.implicitWidth + 32
    implicitHeight: 48

    HubText {
        id: label
        anchors.centerIn: parent
        text: "v" + root.version
        color: Theme.textPrimary
    }
}
