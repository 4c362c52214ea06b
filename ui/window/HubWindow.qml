import QtQuick
import QtQuick.Window

Window {
    id: root

    // Written only by the logic.
    property int currentPage: 0
    property var projectModel: null
    property var versionModel: null
    property string currentVersion: ""
    property string projectsFolder: "."
    property bool newProjectDialogOpen: false
    property string newProjectName: ""
    property string installFolder: "."
    property bool hasUninstalledVersions: false

    // Raised only by the user interface.
    signal navigate(int page)
    signal refreshProjects()
    signal searchChanged(string text)
    signal openProject(string path)
    signal deleteProject(string path)
    signal createDefaultProject()
    signal cancelNewProject()
    signal chooseProjectsFolder()
    signal openProjectFile()
    signal createProject(string name)
    signal installVersion(string version)
    signal uninstallVersion(string version)
    signal chooseInstallFolder()

    title: "Tarvendale Hub"
    width: 1024
    height: 720
    minimumWidth: 800
    minimumHeight: 560
    visible: false
}
