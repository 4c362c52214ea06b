import QtQuick
import QtQuick.Window
import Hub

// The hub's one window. The logic writes its properties and handles its signals; nothing in
// the interface writes a property back. Each page meets the window only through its host
// below, which binds the page's properties to the window's and forwards the page's signals.
Window {
    id: root

    // Written only by the logic.
    property int currentPage: 0
    property ProjectListModel projectModel: null
    property VersionListModel versionModel: null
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

    // A page shows only for a whole 0, 1 or 2; any other index shows none and marks no entry.
    function isShown(page: int): bool {
        return Math.abs(currentPage - page) < 1e-6
    }

    title: "Tarvendale Hub"
    width: 1024
    height: 720
    minimumWidth: 800
    minimumHeight: 560
    color: Theme.windowBg
    visible: false

    // Whatever moves or replaces what lies under the pointer marks the scene: a press on the
    // window made before the window showed the last mark acts on nothing. A push of the lists
    // marks when it moves rows or changes a card's buttons, not for an installation's progress,
    // and only while the list's page is shown: a hidden page has nothing under the pointer, and
    // the about page's history shows nothing that an install or uninstall changes. The
    // new-project dialog marks as it opens or closes, whichever side opens or closes it.
    onCurrentPageChanged: frameWatch.mark()

    FrameWatch {
        id: frameWatch

        window: root
    }

    Connections {
        target: root.projectModel

        function onRowsReshaped() {
            if (root.isShown(0))
                frameWatch.mark()
        }
    }

    Connections {
        target: root.versionModel

        function onRowsReshaped() {
            if (root.isShown(1))
                frameWatch.mark()
        }
    }

    Sidebar {
        id: sidebar

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 200
        currentPage: root.currentPage
        currentVersion: root.currentVersion
        hasUninstalledVersions: root.hasUninstalledVersions
        onNavigate: page => root.navigate(page)
    }

    Rectangle {
        id: sidebarEdge

        objectName: "SidebarEdge"
        anchors.left: sidebar.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.border
    }

    // Its size is its own: no page's needs reach the window's limits, and what a page draws
    // beyond this area is cut off.
    Item {
        objectName: "PageArea"
        anchors.left: sidebarEdge.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Item {
            objectName: "PageClip"
            anchors.fill: parent
            clip: true

            // One host at a time: leaving a page destroys it with everything typed or opened
            // in it, and coming back builds it afresh from the window's values.
            // The page components are created in this file's context, so they do see `root`;
            // the Qt 6.4 linter reports every id used across a component boundary as unqualified.
            // qmllint disable unqualified
            Loader {
                objectName: "ProjectsPageHost"
                anchors.fill: parent
                active: root.isShown(0)
                sourceComponent: projectsPage

                Component {
                    id: projectsPage

                    ProjectsPage {
                        projectModel: root.projectModel
                        projectsFolder: root.projectsFolder
                        // These two stay bound only until the page writes them itself; from then
                        // on the page's dialog and typed name are its own.
                        newProjectDialogOpen: root.newProjectDialogOpen
                        newProjectName: root.newProjectName
                        onNewProjectDialogOpenChanged: frameWatch.mark()
                        onOpenProjectFile: root.openProjectFile()
                        onChooseProjectsFolder: root.chooseProjectsFolder()
                        onRefreshProjects: root.refreshProjects()
                        onCancelNewProject: root.cancelNewProject()
                        onSearchChanged: text => root.searchChanged(text)
                        onOpenProject: path => root.openProject(path)
                        onDeleteProject: path => root.deleteProject(path)
                        onCreateProject: name => root.createProject(name)
                    }
                }
            }

            Loader {
                objectName: "InstallationsPageHost"
                anchors.fill: parent
                active: root.isShown(1)
                sourceComponent: installationsPage

                Component {
                    id: installationsPage

                    InstallationsPage {
                        versionModel: root.versionModel
                        installFolder: root.installFolder
                        onInstallVersion: version => root.installVersion(version)
                        onUninstallVersion: version => root.uninstallVersion(version)
                        onChooseInstallFolder: root.chooseInstallFolder()
                    }
                }
            }

            Loader {
                objectName: "AboutPageHost"
                anchors.fill: parent
                active: root.isShown(2)
                sourceComponent: aboutPage

                Component {
                    id: aboutPage

                    AboutPage {
                        currentVersion: root.currentVersion
                        versionModel: root.versionModel
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
