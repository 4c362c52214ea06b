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

    // No model reads as an empty one.
    readonly property bool hasProjects: projectModel !== null && projectModel !== undefined
                                        && projectModel.count > 0

    // Nothing beneath the open dialog takes input, nor a request from assistive technology:
    // disabled, the page's fields take no edit and none of its elements the focus.
    readonly property bool beneathEnabled: !newProjectDialogOpen

    // The page's padding on all four sides.
    readonly property real padding: 24
    // The middle cell takes whatever height the rows above and below it leave, but never less
    // than its content asks for; a scrolling list asks for little.
    readonly property real middleHeight: Math.max(height - middle.y - footSpacer.height
                                                  - footRow.height - padding,
                                                  hasProjects ? 50 : middle.implicitHeight)

    objectName: "ProjectsPage"
    color: Theme.surface

    Item {
        id: headerRow

        readonly property real padding: 8
        readonly property real spacing: 12
        readonly property real groupWidth: title.width + spacing + titleSpacer.width + spacing
                                           + openFileButton.width + spacing
                                           + projectsFolderButton.width + spacing
                                           + searchBox.width + spacing + searchButton.width
        // The title and the controls as one group: centred while the row has room for it,
        // else from the left padding, running past the right end (the page area clips it).
        // Placed by hand, not by a row layout, which would round the title's fractional width.
        readonly property real groupStart: padding + Math.max(0, (width - 2 * padding
                                                                  - groupWidth) / 2)

        objectName: "HeaderRow"
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        height: 40
        enabled: root.beneathEnabled

        HubText {
            id: title

            objectName: "ProjectsTitle"
            x: headerRow.groupStart
            y: 8 + (24 - height) / 2
            text: "Projetos"
            color: Theme.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontTitle
            font.weight: Theme.weightBold
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }

        // Takes no width, so "Abrir" sits two spacings from the title.
        Item {
            id: titleSpacer

            objectName: "TitleSpacer"
            x: title.x + title.width + headerRow.spacing
            y: 20
            width: 0
            height: 0
        }

        OutlineButton {
            id: openFileButton

            objectName: "OpenFileButton"
            x: titleSpacer.x + titleSpacer.width + headerRow.spacing
            y: 4
            width: 70
            height: 32
            text: "Abrir"
            background: Theme.accent
            textColor: Theme.surface
            onClicked: root.openProjectFile()
        }

        OutlineButton {
            id: projectsFolderButton

            objectName: "ProjectsFolderButton"
            x: openFileButton.x + openFileButton.width + headerRow.spacing
            y: 4
            width: 300
            height: 32
            folderForm: true
            icon: "qrc:/Hub/ui/images/folder-icon.svg"
            text: root.projectsFolder
            onClicked: root.chooseProjectsFolder()
        }

        // Drawn after the folder button, so it covers a long path running out of it.
        Rectangle {
            id: searchBox

            objectName: "SearchBox"
            x: projectsFolderButton.x + projectsFolderButton.width + headerRow.spacing
            y: 3
            width: 220
            height: 34
            color: Theme.surfaceRaised
            border.color: Theme.border
            border.width: Theme.borderWidthThin
            radius: Theme.radiusControl

            TextInput {
                id: searchField

                objectName: "SearchField"
                x: 10
                width: 200
                height: 34
                clip: true
                color: Theme.mint
                font.pixelSize: Theme.fontControl
                horizontalAlignment: TextInput.AlignLeft
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                // The one place the system's scheme shows on this page.
                selectionColor: StylePalette.accent
                selectedTextColor: StylePalette.contrast
                Accessible.role: Accessible.EditableText
                // Every change of the text is an edit: typing, deleting, pasting, cutting,
                // and an assistive technology setting the value, which writes the text
                // directly and raises no textEdited. Nothing else writes it.
                onTextChanged: root.searchChanged(text)
            }
        }

        OutlineButton {
            id: searchButton

            objectName: "SearchButton"
            x: searchBox.x + searchBox.width + headerRow.spacing
            y: 4
            width: 36
            height: 32
            text: ""
            icon: "qrc:/Hub/ui/images/search-icon.svg"
            iconSize: 18
            onClicked: root.refreshProjects()
        }
    }

    Item {
        id: headerSpacer

        objectName: "HeaderSpacer"
        x: root.padding
        y: headerRow.y + headerRow.height
        width: root.width - 2 * root.padding
        height: 16
    }

    // Exactly one of the empty state and the list, each built afresh when it comes back.
    Loader {
        id: middle

        x: root.padding
        y: headerSpacer.y + headerSpacer.height
        width: root.width - 2 * root.padding
        height: root.middleHeight
        sourceComponent: root.hasProjects ? projectList : emptyState
    }

    // The children are created in this file's context and do see `root`; the Qt 6.4 linter
    // reports every id used across a component boundary as unqualified.
    // qmllint disable unqualified
    Component {
        id: emptyState

        EmptyProjectsState {
            enabled: root.beneathEnabled
            onNewProjectClicked: root.newProjectDialogOpen = true
        }
    }

    Component {
        id: projectList

        ProjectList {
            objectName: "ProjectList"
            model: root.projectModel
            takesInput: root.beneathEnabled
            // Opening moves nothing, so it does not hold back the click after it.
            onOpenProject: path => {
                if (cardGuard.passes())
                    root.openProject(path);
            }
            onDeleteProject: path => {
                if (cardGuard.admit())
                    root.deleteProject(path);
            }
        }
    }
    // qmllint enable unqualified

    // A delete moves the next card under the pointer, so the second click of a double-click
    // would delete that one too, or open it.
    ActionGuard {
        id: cardGuard

        objectName: "CardGuard"
        anchors.fill: middle
    }

    Item {
        id: footSpacer

        objectName: "FootSpacer"
        x: root.padding
        y: middle.y + middle.height
        width: root.width - 2 * root.padding
        height: 16
    }

    Item {
        id: footRow

        objectName: "FootRow"
        x: root.padding
        y: footSpacer.y + footSpacer.height
        width: root.width - 2 * root.padding
        height: 48
        enabled: root.beneathEnabled

        PrimaryButton {
            objectName: "NewProjectButton"
            x: 8 + Math.max(0, (footRow.width - 16 - width) / 2)
            y: 8
            width: 160
            height: 32
            text: "+ Novo Projeto"
            onClicked: root.newProjectDialogOpen = true
        }
    }

    // Last, so it lies over the whole page.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: root.newProjectDialogOpen
        sourceComponent: NewProjectDialog {
            objectName: "NewProjectDialog"
            newProjectName: root.newProjectName
            onNewProjectNameEdited: name => root.newProjectName = name
            onCreateProject: name => root.createProject(name)
            // Closed and emptied before the window hears of it, so a dialog opened again
            // starts from an empty name.
            onCancelNewProject: {
                root.newProjectDialogOpen = false
                root.newProjectName = ""
                root.cancelNewProject()
            }
        }
    }
    // qmllint enable unqualified
}
