import QtQuick
import Hub

// The installations page: title, install-folder button and the list of editor versions.
Rectangle {
    id: root

    property var versionModel: null
    property string installFolder: "."

    signal installVersion(string version)
    signal uninstallVersion(string version)
    signal chooseInstallFolder()

    color: Theme.surface
}
