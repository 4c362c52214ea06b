import QtQuick
import QtTest
import Hub
import HubTest
import "../elements.js" as Elements
import "window_helpers.js" as Helpers

// A page meets the window only through its host: the page's properties follow the window's,
// and every signal the page raises reaches the window once, with its argument untouched.
TestCase {
    id: testCase
    name: "PageHosts"
    when: windowShown

    property var window: null
    property var calls: []

    readonly property var windowSignals: [
        "navigate", "refreshProjects", "searchChanged", "openProject", "deleteProject",
        "createDefaultProject", "cancelNewProject", "chooseProjectsFolder", "openProjectFile",
        "createProject", "installVersion", "uninstallVersion", "chooseInstallFolder"
    ]

    readonly property ProjectListModel projects: TestModels.projectModel([
        { path: "./a.tarv", modifiedText: "01/02/2026 10:00", displayName: "a", sizeText: "1 KB" }
    ])

    readonly property VersionListModel versions: TestModels.versionModel([{
        version: "12.5", title: "Tarvendale 12.5", change1: "Nós de ruído", change2: "",
        change3: "", change4: "", extraChanges: 0, installState: "idle", progress: 0,
        progressText: "", downloadSizeText: "", isCurrent: true, installed: true
    }])

    readonly property VersionListModel otherVersions: TestModels.versionModel([{
        version: "12.4", title: "Tarvendale 12.4", change1: "Curvas", change2: "",
        change3: "", change4: "", extraChanges: 0, installState: "idle", progress: 0,
        progressText: "", downloadSizeText: "", isCurrent: false, installed: false
    }])

    function init() {
        calls = []
        window = Helpers.createWindow({
            currentVersion: "12.5", projectsFolder: ".", installFolder: ".",
            projectModel: projects, versionModel: versions
        })
        // The recording double of the logic's handlers.
        for (const name of windowSignals)
            window[name].connect((...args) => calls.push([name].concat(args)))
        window.visible = true
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        window.destroy()
        window = null
    }

    function show(index) {
        window.currentPage = index
        const host = Elements.first(window.contentItem, Helpers.hosts[index])
        tryVerify(() => host.item !== null, 5000)
        return host.item
    }

    function test_page_starts_from_the_window_values_data() {
        return [
            { tag: "projects folder", page: 0, property: "projectsFolder", expected: "." },
            { tag: "dialog flag", page: 0, property: "newProjectDialogOpen", expected: false },
            { tag: "typed name", page: 0, property: "newProjectName", expected: "" },
            { tag: "install folder", page: 1, property: "installFolder", expected: "." },
            { tag: "current version", page: 2, property: "currentVersion", expected: "12.5" },
        ]
    }
    function test_page_starts_from_the_window_values(data) {
        compare(show(data.page)[data.property], data.expected)
    }

    function test_models_are_shared_with_the_page_data() {
        return [
            { tag: "projects", page: 0, property: "projectModel", model: projects },
            { tag: "installations", page: 1, property: "versionModel", model: versions },
            { tag: "about", page: 2, property: "versionModel", model: versions },
        ]
    }
    function test_models_are_shared_with_the_page(data) {
        const page = show(data.page)
        compare(page[data.property], data.model)
        if (data.property === "versionModel") {
            window.versionModel = otherVersions
            compare(page.versionModel, otherVersions)
        }
    }

    // Every later push reaches the page that is shown.
    function test_page_follows_the_window_data() {
        return [
            { tag: "projects folder", page: 0, property: "projectsFolder", value: "/home/ana/cenas" },
            { tag: "dialog flag", page: 0, property: "newProjectDialogOpen", value: true },
            { tag: "typed name", page: 0, property: "newProjectName", value: "nova" },
            { tag: "install folder", page: 1, property: "installFolder", value: "/opt/tarvendale" },
            { tag: "current version", page: 2, property: "currentVersion", value: "13.0" },
        ]
    }
    function test_page_follows_the_window(data) {
        const page = show(data.page)
        window[data.property] = data.value
        compare(page[data.property], data.value)
    }

    // Once the page writes its dialog flag or its typed name, the value is the page's own: the
    // logic's pushes no longer open or close the dialog or change the name.
    function test_page_own_value_outlasts_pushes_data() {
        return [
            { tag: "dialog flag", property: "newProjectDialogOpen", own: true, pushes: [false, true, false] },
            { tag: "typed name", property: "newProjectName", own: "cena 1", pushes: ["", "x", ""] },
        ]
    }
    function test_page_own_value_outlasts_pushes(data) {
        const page = show(0)
        page[data.property] = data.own
        for (const pushed of data.pushes) {
            window[data.property] = pushed
            compare(page[data.property], data.own)
        }
        // The page writes nothing back into the window.
        compare(window[data.property], data.pushes[data.pushes.length - 1])
    }

    // Arguments pass unchanged: spaces, separators and accents included.
    function test_page_signals_reach_the_window_data() {
        const path = "  /home/ana/Cenas Novas/ação.tarv "
        return [
            { tag: "open project file", page: 0, signal: "openProjectFile", args: [] },
            { tag: "choose projects folder", page: 0, signal: "chooseProjectsFolder", args: [] },
            { tag: "refresh projects", page: 0, signal: "refreshProjects", args: [] },
            { tag: "cancel new project", page: 0, signal: "cancelNewProject", args: [] },
            { tag: "search changed", page: 0, signal: "searchChanged", args: [" ab "] },
            { tag: "search cleared", page: 0, signal: "searchChanged", args: [""] },
            { tag: "open project", page: 0, signal: "openProject", args: [path] },
            { tag: "delete project relative", page: 0, signal: "deleteProject", args: ["./a.tarv"] },
            { tag: "delete project", page: 0, signal: "deleteProject", args: [path] },
            { tag: "create project", page: 0, signal: "createProject", args: ["  Cena 1 "] },
            { tag: "install version", page: 1, signal: "installVersion", args: ["12.4"] },
            { tag: "uninstall version", page: 1, signal: "uninstallVersion", args: ["12.5"] },
            { tag: "choose install folder", page: 1, signal: "chooseInstallFolder", args: [] },
        ]
    }
    function test_page_signals_reach_the_window(data) {
        const page = show(data.page)
        page[data.signal](...data.args)
        compare(calls, [[data.signal].concat(data.args)])
    }

    // Typing letter by letter: each edit's whole text reaches the window, in order.
    function test_successive_searches_reach_the_window_in_order() {
        const page = show(0)
        for (const text of ["c", "ce", "cen"])
            page.searchChanged(text)
        compare(calls, [["searchChanged", "c"], ["searchChanged", "ce"], ["searchChanged", "cen"]])
    }
}
