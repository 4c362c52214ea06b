import QtQuick
import Hub

// The scrolling list of project cards.
Item {
    id: root

    property var model: null

    signal openProject(string path)
    signal deleteProject(string path)
}
