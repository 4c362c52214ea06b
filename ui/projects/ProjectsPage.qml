import QtQuick
import Hub

// The projects page: header, the project list or the empty state, the foot button, the dialog.
Rectangle {
    id: root

    property var projectModel: null
    property string projectsFolder: "Selecione um pasta"
    property bool newProjectDialogOpen: false
    property string newProjectName: ""

    signal openProjectFile()
    signal chooseProjectsFolder()
    signal refreshProjects()
    signal cancelNewProject()
    signal searchChanged(string text)
    signal openProject(string path)
    signal deleteProject(string path)
    signal createProject(string name)

    color: Theme.surface
}
