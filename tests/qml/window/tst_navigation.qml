import QtQuick
import QtTest
import Hub
import "../elements.js" as Elements
import "window_helpers.js" as Helpers

// The entries only ask for a page; the page shown, and the entry marked, follow what the logic
// stores in currentPage. The logic is played here by a handler of navigate.
TestCase {
    id: testCase
    name: "Navigation"
    when: windowShown

    property var window: null
    property var requested: []
    property bool logicStores: true

    function init() {
        requested = []
        logicStores = true
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
    }

    function open(properties) {
        window = Helpers.createWindow(properties || {})
        window.navigate.connect(page => {
            requested.push(page)
            if (logicStores)
                window.currentPage = page
        })
        window.visible = true
        waitForRendering(window.contentItem)
    }

    function entry(index) { return Helpers.entry(window, Helpers.labels[index]) }
    function label(index) { return Elements.first(entry(index), "NavLabel") }
    function host(index) { return Elements.first(window.contentItem, Helpers.hosts[index]) }

    function click(index, x, y) {
        mouseClick(entry(index), x === undefined ? 84 : x, y === undefined ? 19 : y)
    }

    // The style each entry shows once its transitions have ended, and the one host that exists.
    function verifySettled(current) {
        for (let i = 0; i < 3; ++i) {
            const isCurrent = i === current
            tryCompare(entry(i), "color", isCurrent ? Theme.accentTint : Theme.transparent, 5000)
            tryCompare(label(i), "color", isCurrent ? Theme.accent : Theme.textMuted, 5000)
            compare(label(i).font.weight, isCurrent ? Font.Bold : Font.Normal)
            compare(host(i).item !== null, isCurrent, Helpers.hosts[i])
        }
    }

    // The state the window is built with shows at once, with no transition to reach it.
    function test_first_state_shows_without_a_transition_data() {
        return [
            { tag: "projects", page: 0 },
            { tag: "installations", page: 1 },
            { tag: "about", page: 2 },
            { tag: "past the last page", page: 3 },
            { tag: "negative", page: -1 },
        ]
    }
    function test_first_state_shows_without_a_transition(data) {
        open({ currentPage: data.page })
        for (let i = 0; i < 3; ++i) {
            const isCurrent = i === data.page
            compare(entry(i).color, isCurrent ? Theme.accentTint : Theme.transparent)
            compare(label(i).color, isCurrent ? Theme.accent : Theme.textMuted)
            compare(label(i).font.weight, isCurrent ? Font.Bold : Font.Normal)
            compare(host(i).item !== null, isCurrent)
        }
    }

    // A click anywhere in an entry, the dot included, asks for that entry's page.
    function test_click_asks_for_the_entry_page_data() {
        return [
            { tag: "Projetos middle", index: 0, x: 84, y: 19 },
            { tag: "Projetos top left", index: 0, x: 1, y: 1 },
            { tag: "Instalações bottom right", index: 1, x: 167, y: 37 },
            { tag: "Instalações on the dot", index: 1, x: 155, y: 19 },
            { tag: "Sobre on the label", index: 2, x: 20, y: 19 },
        ]
    }
    function test_click_asks_for_the_entry_page(data) {
        open({ currentPage: (data.index + 1) % 3, hasUninstalledVersions: true })
        click(data.index, data.x, data.y)
        compare(requested, [data.index])
        verifySettled(data.index)
    }

    function test_nothing_changes_unless_the_logic_stores_the_page() {
        open()
        logicStores = false
        click(2)
        compare(requested, [2])
        verifySettled(0)
    }

    // Choosing the page already shown keeps its host and everything in it.
    function test_same_page_again_keeps_the_page_and_its_state() {
        open()
        const page = host(0).item
        page.newProjectDialogOpen = true
        page.newProjectName = "cena"
        // The user clicks once the window shows the dialog: a press made before acts on nothing.
        waitForRendering(window.contentItem)
        click(0)
        compare(requested, [0])
        compare(host(0).item, page)
        compare(page.newProjectDialogOpen, true)
        compare(page.newProjectName, "cena")
        // No transition started: the entry holds its colour.
        compare(entry(0).color, Theme.accentTint)
        compare(label(0).color, Theme.accent)
    }

    // Leaving a page discards it with its local state; coming back builds it from the window.
    function test_switching_discards_the_page_and_its_state() {
        open()
        const page = host(0).item
        page.newProjectDialogOpen = true
        page.newProjectName = "cena"
        // The user clicks once the window shows the dialog: a press made before acts on nothing.
        waitForRendering(window.contentItem)
        click(2)
        verify(host(0).item === null)
        verify(host(2).item !== null)
        waitForRendering(window.contentItem)
        click(0)
        verify(host(0).item !== page)
        compare(host(0).item.newProjectDialogOpen, false)
        compare(host(0).item.newProjectName, "")
        compare(requested, [2, 0])
    }

    // The weight changes at once, the colours run from what is shown to the new state.
    function test_switch_starts_the_transitions_from_the_colours_shown() {
        open()
        click(2)
        compare(label(2).font.weight, Font.Bold)
        compare(label(0).font.weight, Font.Normal)
        compare(entry(0).color, Theme.accentTint)
        compare(entry(2).color, Theme.transparent)
        compare(label(0).color, Theme.accent)
        compare(label(2).color, Theme.textMuted)
        verifySettled(2)
    }

    // A click during a transition starts the next one from wherever the first had reached.
    function test_a_new_transition_starts_from_the_colour_shown() {
        open()
        click(2)
        tryVerify(() => !Qt.colorEqual(entry(2).color, Theme.transparent), 5000)
        const shownBackground = entry(2).color
        const shownLabel = label(2).color
        click(1)
        compare(entry(2).color, shownBackground)
        compare(label(2).color, shownLabel)
        compare(label(2).font.weight, Font.Normal)
        compare(label(1).font.weight, Font.Bold)
        verifySettled(1)
    }

    // The pointer alone changes nothing: no hover highlight, no pressed look.
    function test_hover_and_press_change_nothing() {
        open({ currentPage: 0 })
        mouseMove(entry(1), 84, 19)
        mousePress(entry(1), 84, 19)
        compare(entry(1).color, Theme.transparent)
        compare(label(1).color, Theme.textMuted)
        compare(label(1).font.weight, Font.Normal)
        mouseRelease(entry(1), 84, 19)
    }

    // A press released outside the entry is no click.
    function test_press_released_elsewhere_asks_for_nothing() {
        open()
        mousePress(entry(2), 84, 19)
        mouseMove(entry(2), 84, 70)
        mouseMove(entry(2), 84, 120)
        mouseRelease(entry(2), 84, 120)
        compare(requested, [])
    }

    // Pages outside 0 to 2 mark no entry and show no page; a click brings the normal state back.
    function test_page_outside_the_range_data() {
        return [ { tag: "3", page: 3 }, { tag: "-1", page: -1 } ]
    }
    function test_page_outside_the_range(data) {
        open()
        window.currentPage = data.page
        verifySettled(-1)
        click(1)
        verifySettled(1)
    }

    function test_dot_follows_the_uninstalled_versions_flag() {
        open({ currentPage: 2 })
        const dotIn = i => Elements.first(entry(i),
                                        ["ProjectsNavDot", "InstallationsNavDot", "AboutNavDot"][i])
        compare(dotIn(1), null)
        window.hasUninstalledVersions = true
        tryVerify(() => dotIn(1) !== null, 5000)
        compare(dotIn(0), null)
        compare(dotIn(2), null)
        window.hasUninstalledVersions = false
        tryVerify(() => dotIn(1) === null, 5000)
        window.hasUninstalledVersions = true
        tryVerify(() => dotIn(1) !== null, 5000)
        // The dot changes neither the styles nor the page shown.
        verifySettled(2)
        compare(requested, [])
    }
}
