import QtQuick
import Hub

// The about page: the product panel and the version history.
Rectangle {
    id: root

    property string currentVersion: ""
    property var versionModel: null

    color: Theme.surface
}
