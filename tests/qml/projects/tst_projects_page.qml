import QtQuick
import QtTest
import Hub
import "../geometry.js" as Geometry

// The projects page: where everything sits at any size, what each control raises, the
// middle cell following the model, the dialog flag, and the search field's edits.
TestCase {
    id: testCase

    name: "ProjectsPage"
    width: 1400
    height: 900
    when: windowShown
    // A TestCase is hidden by default; the page needs a visible parent to get hover events.
    visible: true

    ListModel {
        id: emptyModel
    }

    ListModel {
        id: oneProject

        ListElement {
            path: "./cena.tarv"
            modifiedText: "14/12/2026 09:30"
            displayName: "cena"
            sizeText: "1 KB"
        }
    }

    // The window side of the page's host: the dialog flag and the name stay bound to the
    // window's values until the page writes them itself.
    Component {
        id: hostComponent

        Item {
            property bool windowDialogOpen: false
            property string windowNewProjectName: ""
            property alias page: page

            width: 823
            height: 720

            ProjectsPage {
                id: page

                anchors.fill: parent
                projectModel: emptyModel
                projectsFolder: "."
                newProjectDialogOpen: parent.windowDialogOpen
                newProjectName: parent.windowNewProjectName
            }
        }
    }

    Component {
        id: pageComponent

        ProjectsPage {
            width: 823
            height: 720
            projectModel: emptyModel
            projectsFolder: "."
        }
    }

    // Every signal the page raises, in order, as [name, argument].
    Component {
        id: recorderComponent

        QtObject {
            property var calls: []
            property ProjectsPage page

            function record(name, arg) {
                calls = calls.concat([[name, arg]])
            }

            Component.onCompleted: {
                page.openProjectFile.connect(() => record("openProjectFile"))
                page.chooseProjectsFolder.connect(() => record("chooseProjectsFolder"))
                page.refreshProjects.connect(() => record("refreshProjects"))
                page.cancelNewProject.connect(() => record("cancelNewProject"))
                page.searchChanged.connect(text => record("searchChanged", text))
                page.openProject.connect(path => record("openProject", path))
                page.deleteProject.connect(path => record("deleteProject", path))
                page.createProject.connect(name => record("createProject", name))
            }
        }
    }

    function makePage(props) {
        const page = createTemporaryObject(pageComponent, testCase, props || {})
        verify(page)
        return page
    }

    function recorderFor(page) {
        const recorder = createTemporaryObject(recorderComponent, testCase, { page: page })
        verify(recorder)
        return recorder
    }

    function named(page, name) {
        const item = findChild(page, name)
        verify(item, name + " exists")
        return item
    }

    // A conditional child while it is in the scene (a dropped one leaves the scene at once,
    // though the object is deleted a little later).
    function shown(page, name) {
        const item = findChild(page, name)
        return item && item.parent && item.visible ? item : null
    }

    function moveAway() {
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function init() {
        moveAway()
    }

    // The page's rectangles as functions of W, H and the measured texts. "boundary" is the
    // width at which the header group just fits (tw + 750); "short" is below the empty
    // state's own height, which then sets the middle cell.
    function test_rectangles_data() {
        return [
            { tag: "1024 x 720 window", width: 823, height: 720 },
            { tag: "minimum window", width: 599, height: 560 },
            { tag: "wide", width: 1399, height: 900 },
            { tag: "boundary", width: -1, height: 600 },
            { tag: "short", width: 823, height: 200 },
        ]
    }

    function test_rectangles(data) {
        const page = makePage()
        const title = named(page, "ProjectsTitle")
        const tw = title.implicitWidth
        const th = title.implicitHeight
        const W = data.width < 0 ? tw + 750 : data.width
        const H = data.height
        page.width = W
        page.height = H

        const empty = named(page, "EmptyProjectsState")
        const M = Math.max(H - 168, empty.implicitHeight)
        const p = 8 + Math.max(0, (W - 750 - tw) / 2)
        const q = 8 + Math.max(0, (W - 224) / 2)
        const header = named(page, "HeaderRow")
        const foot = named(page, "FootRow")

        Geometry.compareRect(testCase, Geometry.rectIn(header, page),
                             Qt.rect(24, 24, W - 48, 40), "HeaderRow")
        Geometry.compareRect(testCase, Geometry.rectIn(title, header),
                             Qt.rect(p, 8 + (24 - th) / 2, tw, th), "ProjectsTitle")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "TitleSpacer"), header),
                             Qt.rect(p + tw + 12, 20, 0, 0), "TitleSpacer")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "OpenFileButton"), header),
                             Qt.rect(p + tw + 24, 4, 70, 32), "OpenFileButton")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "ProjectsFolderButton"), header),
                             Qt.rect(p + tw + 106, 4, 300, 32), "ProjectsFolderButton")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "SearchBox"), header),
                             Qt.rect(p + tw + 418, 3, 220, 34), "SearchBox")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "SearchButton"), header),
                             Qt.rect(p + tw + 650, 4, 36, 32), "SearchButton")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "SearchField"), named(page, "SearchBox")),
                             Qt.rect(10, 0, 200, 34), "SearchField")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "HeaderSpacer"), page),
                             Qt.rect(24, 64, W - 48, 16), "HeaderSpacer")
        Geometry.compareRect(testCase, Geometry.rectIn(empty, page),
                             Qt.rect(24, 80, W - 48, M), "middle cell")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "EmptyStateCard"), page),
                             Qt.rect(24, 80, W - 48, M), "EmptyStateCard")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "FootSpacer"), page),
                             Qt.rect(24, 80 + M, W - 48, 16), "FootSpacer")
        Geometry.compareRect(testCase, Geometry.rectIn(foot, page),
                             Qt.rect(24, 96 + M, W - 48, 48), "FootRow")
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "NewProjectButton"), foot),
                             Qt.rect(q, 8, 160, 32), "NewProjectButton")

        // The foot button stays centred on the page, 64 above its bottom while the page is
        // tall enough for the middle cell's content.
        const button = Geometry.rectIn(named(page, "NewProjectButton"), page)
        fuzzyCompare(button.x, (W - 160) / 2, 1e-4, "foot button centred")
        if (H - 168 >= empty.implicitHeight)
            fuzzyCompare(button.y, H - 64, 1e-4, "foot button from the bottom")
    }

    // Inside the header buttons and the foot button, with the texts' measured sizes; a long
    // folder path keeps its natural width from x 30.
    function test_button_contents_data() {
        return [
            { tag: "folder .", folder: "." },
            { tag: "long folder", folder: "/home/animadora/Documentos/projetos/tarvendale/temporada-2/episodio-14" },
            { tag: "empty folder", folder: "" },
        ]
    }

    function test_button_contents(data) {
        const page = makePage({ projectsFolder: data.folder })

        const open = named(page, "OpenFileButton")
        const openLabel = named(open, "OpenFileButtonLabel")
        compare(openLabel.text, "Abrir")
        Geometry.compareRect(testCase, Geometry.rectIn(openLabel, open),
                             Qt.rect(12, 8, Math.max(46, openLabel.implicitWidth), 16),
                             "Abrir label")
        compare(openLabel.color, Theme.surface)
        compare(open.color, Theme.accent)
        compare(open.border.color, Theme.border)

        const folder = named(page, "ProjectsFolderButton")
        const folderIcon = named(folder, "ProjectsFolderButtonIcon")
        const folderText = named(folder, "ProjectsFolderButtonLabel")
        compare(folderIcon.source, Qt.resolvedUrl("qrc:/Hub/ui/images/folder-icon.svg"))
        Geometry.compareRect(testCase, Geometry.rectIn(folderIcon, folder),
                             Qt.rect(8, 8, 16, 16), "folder icon")
        compare(folderText.text, data.folder)
        const fh = folderText.implicitHeight
        Geometry.compareRect(testCase, Geometry.rectIn(folderText, folder),
                             Qt.rect(30, 8 + (16 - fh) / 2, Math.max(262, folderText.implicitWidth), fh),
                             "folder text")
        compare(folderText.color, Theme.textMuted)
        compare(folder.color, Theme.transparent)

        const search = named(page, "SearchButton")
        const searchLabel = named(search, "SearchButtonLabel")
        compare(searchLabel.text, "")
        Geometry.compareRect(testCase, Geometry.rectIn(searchLabel, search),
                             Qt.rect(12, 8, 12, 16), "magnifier label")
        const searchIcon = named(search, "SearchButtonIcon")
        compare(searchIcon.source, Qt.resolvedUrl("qrc:/Hub/ui/images/search-icon.svg"))
        Geometry.compareRect(testCase, Geometry.rectIn(searchIcon, search),
                             Qt.rect(9, 7, 18, 18), "magnifier icon")

        const newProject = named(page, "NewProjectButton")
        const newLabel = named(newProject, "NewProjectButtonLabel")
        compare(newLabel.text, "+ Novo Projeto")
        Geometry.compareRect(testCase, Geometry.rectIn(newLabel, newProject),
                             Qt.rect(14, 8, 132, 16), "foot label")
        compare(findChild(newProject, "NewProjectButtonIcon"), null)

        // The search box is drawn after the folder button, so it covers a path running out.
        const row = named(page, "SearchBox").parent
        let folderIndex = -1
        let boxIndex = -1
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i] === folder)
                folderIndex = i
            if (row.children[i] === named(page, "SearchBox"))
                boxIndex = i
        }
        verify(folderIndex >= 0 && boxIndex > folderIndex)
    }

    function test_look() {
        const page = makePage()
        compare(page.color, Theme.surface)
        const title = named(page, "ProjectsTitle")
        compare(title.text, "Projetos")
        compare(title.color, Theme.textPrimary)
        compare(title.font.family, Theme.displayFamily)
        compare(title.font.pixelSize, Theme.fontTitle)
        compare(title.font.weight, Theme.weightBold)
        const box = named(page, "SearchBox")
        compare(box.color, Theme.surfaceRaised)
        compare(box.border.color, Theme.border)
        compare(box.border.width, 1)
        compare(box.radius, Theme.radiusControl)
        const field = named(page, "SearchField")
        compare(field.color, Theme.mint)
        compare(field.font.pixelSize, Theme.fontControl)
        compare(field.text, "")
        compare(field.echoMode, TextInput.Normal)
        compare(field.readOnly, false)
        compare(field.verticalAlignment, TextInput.AlignVCenter)
        compare(field.selectionColor, StylePalette.accent)
        compare(field.selectedTextColor, StylePalette.contrast)
    }

    // The page is built with the placeholder folder text, which the host's binding replaces.
    function test_starting_values() {
        const page = createTemporaryObject(Qt.createComponent("qrc:/Hub/ui/projects/ProjectsPage.qml"), testCase)
        verify(page)
        compare(page.projectsFolder, "Selecione um pasta")
        compare(page.newProjectDialogOpen, false)
        compare(page.newProjectName, "")
        compare(page.projectModel, null)
        verify(shown(page, "EmptyProjectsState"))
        compare(shown(page, "ProjectList"), null)
        compare(shown(page, "NewProjectDialog"), null)
    }

    // Each header button shows its overlay at once while the pointer is over it.
    function test_hover_overlay_data() {
        return [
            { tag: "Abrir", button: "OpenFileButton", width: 70 },
            { tag: "folder", button: "ProjectsFolderButton", width: 300 },
            { tag: "magnifier", button: "SearchButton", width: 36 },
        ]
    }

    function test_hover_overlay(data) {
        const page = makePage()
        const button = named(page, data.button)
        compare(shown(page, data.button + "Hover"), null)
        mouseMove(button, button.width / 2, 16)
        const overlay = shown(page, data.button + "Hover")
        verify(overlay)
        Geometry.compareRect(testCase, Geometry.rectIn(overlay, button),
                             Qt.rect(0, 0, data.width, 32), "overlay")
        compare(overlay.color, Theme.hoverOverlay)
        moveAway()
        compare(shown(page, data.button + "Hover"), null)
    }

    function test_hover_moves_between_header_buttons() {
        const page = makePage()
        mouseMove(named(page, "OpenFileButton"), 35, 16)
        verify(shown(page, "OpenFileButtonHover"))
        mouseMove(named(page, "ProjectsFolderButton"), 150, 16)
        compare(shown(page, "OpenFileButtonHover"), null)
        verify(shown(page, "ProjectsFolderButtonHover"))
        moveAway()
        compare(shown(page, "OpenFileButtonHover"), null)
        compare(shown(page, "ProjectsFolderButtonHover"), null)
    }

    // Both "+ Novo Projeto" fade to 0.85 while the pointer is over them and back after.
    function test_fade_data() {
        return [
            { tag: "foot", button: "NewProjectButton" },
            { tag: "empty state", button: "EmptyStateButton" },
        ]
    }

    function test_fade(data) {
        const page = makePage()
        const button = named(page, data.button)
        compare(button.opacity, 1)
        mouseMove(button, 80, 16)
        compare(button.opacity, 1)
        tryCompare(button, "opacity", 0.85, 5000)
        moveAway()
        compare(button.opacity, 0.85)
        tryCompare(button, "opacity", 1, 5000)
    }

    // Each click raises its one callback; the two "+ Novo Projeto" only open the dialog.
    function test_clicks_data() {
        return [
            { tag: "Abrir", button: "OpenFileButton", calls: [["openProjectFile", undefined]], dialog: false },
            { tag: "folder", button: "ProjectsFolderButton", calls: [["chooseProjectsFolder", undefined]], dialog: false },
            { tag: "magnifier", button: "SearchButton", calls: [["refreshProjects", undefined]], dialog: false },
            { tag: "foot + Novo Projeto", button: "NewProjectButton", calls: [], dialog: true },
            { tag: "empty state + Novo Projeto", button: "EmptyStateButton", calls: [], dialog: true },
        ]
    }

    function test_clicks(data) {
        const page = makePage()
        const recorder = recorderFor(page)
        const button = named(page, data.button)
        mouseClick(button, button.width / 2, 16)
        compare(recorder.calls, data.calls)
        compare(page.newProjectDialogOpen, data.dialog)
        compare(!!shown(page, "NewProjectDialog"), data.dialog)
    }

    // The magnifier rescans whatever the field holds, and the field keeps its text.
    function test_rescan_keeps_search_text() {
        const page = makePage()
        const field = named(page, "SearchField")
        mouseClick(field, 20, 17)
        keyClick(Qt.Key_A)
        const recorder = recorderFor(page)
        mouseClick(named(page, "SearchButton"), 18, 16)
        compare(recorder.calls, [["refreshProjects", undefined]])
        compare(field.text, "a")
    }

    function test_dialog_over_the_whole_page() {
        const page = makePage()
        mouseClick(named(page, "NewProjectButton"), 80, 16)
        const dialog = shown(page, "NewProjectDialog")
        verify(dialog)
        Geometry.compareRect(testCase, Geometry.rectIn(dialog, page),
                             Qt.rect(0, 0, page.width, page.height), "dialog")
        // Drawn over everything else on the page.
        const last = page.children[page.children.length - 1]
        verify(last === dialog || last === dialog.parent)
        compare(dialog.newProjectName, "")

        // Asking again keeps the open dialog, with what was typed in it.
        dialog.newProjectNameEdited("cena")
        page.newProjectDialogOpen = true
        compare(shown(page, "NewProjectDialog"), dialog)
        compare(page.newProjectName, "cena")
    }

    // The dialog's edits write the page's name; "Criar" forwards the name; closing empties
    // the name, drops the dialog and tells the window, and the next dialog starts empty.
    function test_dialog_round_trip() {
        const page = makePage()
        const recorder = recorderFor(page)
        page.newProjectDialogOpen = true
        let dialog = shown(page, "NewProjectDialog")
        dialog.newProjectNameEdited("c")
        dialog.newProjectNameEdited("cena")
        compare(page.newProjectName, "cena")
        dialog.createProject("cena")
        dialog.cancelNewProject()
        compare(recorder.calls, [["createProject", "cena"], ["cancelNewProject", undefined]])
        compare(page.newProjectDialogOpen, false)
        compare(page.newProjectName, "")
        compare(shown(page, "NewProjectDialog"), null)

        mouseClick(named(page, "NewProjectButton"), 80, 16)
        dialog = shown(page, "NewProjectDialog")
        verify(dialog)
        compare(dialog.newProjectName, "")
    }

    // The window pushes false and an empty name; once the page has written its own values,
    // such a push neither closes the dialog nor clears the typed name.
    function test_window_pushes_do_not_reach_an_open_dialog() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        const page = host.page
        compare(shown(page, "NewProjectDialog"), null)
        mouseClick(named(page, "NewProjectButton"), 80, 16)
        const dialog = shown(page, "NewProjectDialog")
        verify(dialog)
        dialog.newProjectNameEdited("cena")
        compare(host.windowDialogOpen, false)

        host.windowDialogOpen = true
        host.windowDialogOpen = false
        host.windowNewProjectName = "x"
        host.windowNewProjectName = ""
        compare(shown(page, "NewProjectDialog"), dialog)
        compare(page.newProjectDialogOpen, true)
        compare(page.newProjectName, "cena")
    }

    // Every edit raises searchChanged with the whole text; Enter raises nothing.
    function test_search_edits_data() {
        return [
            { tag: "typing", keys: ["a", "b", "c"], expected: ["a", "ab", "abc"] },
            { tag: "deleting", keys: ["a", "b", Qt.Key_Backspace, Qt.Key_Backspace], expected: ["a", "ab", "a", ""] },
            { tag: "Enter", keys: ["a", Qt.Key_Return, Qt.Key_Enter], expected: ["a"] },
            { tag: "blanks and case kept", keys: [" ", "A", " "], expected: [" ", " A", " A "] },
            { tag: "cut and paste", keys: ["a", "b", "selectAll", "cut", "paste", "paste"],
              expected: ["a", "ab", "", "ab", "abab"] },
        ]
    }

    function test_search_edits(data) {
        const page = makePage()
        const field = named(page, "SearchField")
        mouseClick(field, 20, 17)
        verify(field.activeFocus)
        const recorder = recorderFor(page)
        for (const key of data.keys) {
            if (key === "selectAll")
                field.selectAll()
            else if (key === "cut")
                keySequence(StandardKey.Cut)
            else if (key === "paste")
                keySequence(StandardKey.Paste)
            else
                keyClick(key)
        }
        compare(recorder.calls, data.expected.map(text => ["searchChanged", text]))
        compare(field.text, data.expected.length ? data.expected[data.expected.length - 1] : "")
    }

    // An assistive technology's set-value writes the text property directly; that is an
    // edit too, raised once with the new text.
    function test_search_set_value() {
        const page = makePage()
        const field = named(page, "SearchField")
        const recorder = recorderFor(page)
        field.text = "x"
        compare(recorder.calls, [["searchChanged", "x"]])
        compare(field.text, "x")
    }

    // The middle cell follows the model: the empty state while it has no row, the list
    // while it has one or more, each built afresh when it comes back.
    function test_middle_cell_follows_model() {
        const model = createTemporaryQmlObject("import QtQuick; ListModel {}", testCase)
        const page = makePage({ projectModel: model })
        let empty = shown(page, "EmptyProjectsState")
        verify(empty)
        compare(shown(page, "ProjectList"), null)

        // Hovered when the list replaces it: the state that comes back starts unfaded.
        mouseMove(named(page, "EmptyStateButton"), 80, 16)
        model.append({ path: "./cena.tarv", modifiedText: "14/12/2026 09:30", displayName: "cena", sizeText: "1 KB" })
        compare(shown(page, "EmptyProjectsState"), null)
        const list = shown(page, "ProjectList")
        verify(list)
        compare(list.model, model)
        Geometry.compareRect(testCase, Geometry.rectIn(list, page),
                             Qt.rect(24, 80, page.width - 48, page.height - 168), "list cell")

        model.clear()
        compare(shown(page, "ProjectList"), null)
        empty = shown(page, "EmptyProjectsState")
        verify(empty)
        compare(named(page, "EmptyStateButton").opacity, 1)
        Geometry.compareRect(testCase, Geometry.rectIn(empty, page),
                             Qt.rect(24, 80, page.width - 48, page.height - 168), "empty cell")
    }

    function test_middle_cell_models_data() {
        return [
            { tag: "no model", model: null, list: false },
            { tag: "empty model", model: emptyModel, list: false },
            { tag: "one row", model: oneProject, list: true },
        ]
    }

    function test_middle_cell_models(data) {
        const page = makePage({ projectModel: data.model })
        compare(!!shown(page, "ProjectList"), data.list)
        compare(!!shown(page, "EmptyProjectsState"), !data.list)
        // The header and the foot are the same either way.
        Geometry.compareRect(testCase, Geometry.rectIn(named(page, "FootRow"), page),
                             Qt.rect(24, page.height - 72, page.width - 48, 48), "FootRow")
    }

    function test_list_callbacks_reach_the_page() {
        const page = makePage({ projectModel: oneProject })
        const recorder = recorderFor(page)
        const list = shown(page, "ProjectList")
        list.openProject("./cena.tarv")
        list.deleteProject("./cena.tarv")
        compare(recorder.calls, [["openProject", "./cena.tarv"], ["deleteProject", "./cena.tarv"]])
    }

    // Swapping the model object itself swaps the middle child too.
    function test_model_replaced() {
        const page = makePage({ projectModel: emptyModel })
        verify(shown(page, "EmptyProjectsState"))
        page.projectModel = oneProject
        verify(shown(page, "ProjectList"))
        page.projectModel = null
        verify(shown(page, "EmptyProjectsState"))
    }
}
