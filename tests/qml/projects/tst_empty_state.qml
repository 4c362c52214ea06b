import QtQuick
import QtTest
import Hub
import "../geometry.js" as Geometry

// The empty state's card: the block of title, hint and button centred on the card, or from
// 48 below its top when the card is too short; its button's fade and click.
TestCase {
    id: testCase

    name: "EmptyProjectsState"
    width: 1300
    height: 800
    when: windowShown
    // A TestCase is hidden by default; the button needs a visible parent to get hover events.
    visible: true

    Component {
        id: stateComponent

        EmptyProjectsState {
            x: 24
            y: 80
        }
    }

    SignalSpy {
        id: newProjectSpy

        signalName: "newProjectClicked"
    }

    function makeState(width, height) {
        const state = createTemporaryObject(stateComponent, testCase, { width: width, height: height })
        verify(state)
        newProjectSpy.target = state
        newProjectSpy.clear()
        return state
    }

    function named(root, name) {
        const item = findChild(root, name)
        verify(item, name + " exists")
        return item
    }

    function moveAway() {
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function init() {
        moveAway()
    }

    // Heights given as an offset from the block's own height B: B + 96 (the state's own
    // minimum) still starts the block at 48, anything more centres it.
    // "narrow" is a card narrower than the hint: the texts keep their widths, centred.
    function test_card_layout_data() {
        return [
            { tag: "1024 x 720 window", width: 775, height: 552 },
            { tag: "wide", width: 1200, height: 700 },
            { tag: "just too short", width: 775, overBlock: 96 },
            { tag: "just roomy enough", width: 775, overBlock: 98 },
            { tag: "short", width: 775, height: 200 },
            { tag: "narrow", width: 100, height: 400 },
        ]
    }

    function test_card_layout(data) {
        const state = makeState(data.width, 400)
        const title = named(state, "EmptyStateTitle")
        const hint = named(state, "EmptyStateHint")
        const Tt = title.implicitHeight
        const Th = hint.implicitHeight
        const Tw = title.implicitWidth
        const Hw = hint.implicitWidth
        const B = Tt + Th + 76
        const Hc = data.height !== undefined ? data.height : B + data.overBlock
        state.height = Hc
        const Wc = data.width
        const Y = Hc > B + 96 ? (Hc - B) / 2 : 48

        const card = named(state, "EmptyStateCard")
        Geometry.compareRect(testCase, Geometry.rectIn(card, state), Qt.rect(0, 0, Wc, Hc), "card")
        Geometry.compareRect(testCase, Geometry.rectIn(title, card),
                             Qt.rect((Wc - Tw) / 2, Y, Tw, Tt), "title")
        Geometry.compareRect(testCase, Geometry.rectIn(hint, card),
                             Qt.rect((Wc - Hw) / 2, Y + Tt + 12, Hw, Th), "hint")
        Geometry.compareRect(testCase, Geometry.rectIn(named(state, "EmptyStateSpacer"), card),
                             Qt.rect(Wc / 2, Y + Tt + Th + 24, 0, 8), "spacer")
        const button = named(state, "EmptyStateButton")
        Geometry.compareRect(testCase, Geometry.rectIn(button, card),
                             Qt.rect((Wc - 160) / 2, Y + Tt + Th + 44, 160, 32), "button")
        Geometry.compareRect(testCase, Geometry.rectIn(named(button, "EmptyStateButtonLabel"), button),
                             Qt.rect(14, 8, 132, 16), "button label")
        compare(findChild(button, "EmptyStateButtonIcon"), null)
    }

    // In a 1024-wide window the card is 775 wide and its button stands at x 307.5.
    function test_button_in_the_default_window() {
        const state = makeState(775, 552)
        const button = Geometry.rectIn(named(state, "EmptyStateButton"), named(state, "EmptyStateCard"))
        fuzzyCompare(button.x, 307.5, 1e-6)
    }

    // The block never starts less than 48 below the card's top, and a card given exactly the
    // state's own height has the button 48 above its bottom.
    function test_floor_of_48_data() {
        return [
            { tag: "minimum height", height: -1 },
            { tag: "200 high", height: 200 },
            { tag: "100 high", height: 100 },
        ]
    }

    function test_floor_of_48(data) {
        const state = makeState(775, 400)
        const minimum = state.implicitHeight
        state.height = data.height < 0 ? minimum : data.height
        const card = named(state, "EmptyStateCard")
        fuzzyCompare(Geometry.rectIn(named(state, "EmptyStateTitle"), card).y, 48, 1e-6)
        if (data.height < 0) {
            const button = Geometry.rectIn(named(state, "EmptyStateButton"), card)
            fuzzyCompare(state.height - (button.y + button.height), 48, 1e-6)
        }
    }

    // What the state asks of the page: its content's height, and a width that holds the
    // widest of its elements between paddings of 48.
    function test_size_request() {
        const state = makeState(775, 552)
        const title = named(state, "EmptyStateTitle")
        const hint = named(state, "EmptyStateHint")
        compare(state.implicitHeight, 172 + title.implicitHeight + hint.implicitHeight)
        compare(state.implicitWidth, Math.max(title.implicitWidth, hint.implicitWidth, 160) + 96)
    }

    // Growing the card only moves the block: it stays centred on the card's centre line.
    function test_resize_moves_block() {
        const state = makeState(775, 552)
        const card = named(state, "EmptyStateCard")
        const before = Geometry.rectIn(named(state, "EmptyStateButton"), card)
        state.width = 875
        state.height = 652
        const after = Geometry.rectIn(named(state, "EmptyStateButton"), card)
        fuzzyCompare(after.x - before.x, 50, 1e-6)
        fuzzyCompare(after.y - before.y, 50, 1e-6)
    }

    function test_look() {
        const state = makeState(775, 552)
        const card = named(state, "EmptyStateCard")
        compare(card.color, Theme.surfaceRaised)
        compare(card.border.color, Theme.border)
        compare(card.border.width, 1)
        compare(card.radius, Theme.radiusCard)
        const title = named(state, "EmptyStateTitle")
        compare(title.text, "Nenhum projeto ainda")
        compare(title.color, Theme.textPrimary)
        compare(title.font.family, Theme.displayFamily)
        compare(title.font.pixelSize, Theme.fontHeading)
        compare(title.font.weight, Theme.weightSemiBold)
        const hint = named(state, "EmptyStateHint")
        compare(hint.text, "Crie um novo projeto para começar")
        compare(hint.color, Theme.textMuted)
        compare(hint.font.pixelSize, Theme.fontBody)
        compare(hint.font.weight, Theme.weightRegular)
        verify(hint.font.family !== Theme.displayFamily)
        const label = named(state, "EmptyStateButtonLabel")
        compare(label.text, "+ Novo Projeto")
    }

    function test_button_fade() {
        const state = makeState(775, 552)
        const button = named(state, "EmptyStateButton")
        compare(button.opacity, 1)
        mouseMove(button, 80, 16)
        compare(button.opacity, 1)
        tryCompare(button, "opacity", 0.85, 5000)
        moveAway()
        tryCompare(button, "opacity", 1, 5000)
    }

    // The button asks for the dialog once per click; the card around it does nothing.
    function test_clicks_data() {
        return [
            { tag: "button", target: "EmptyStateButton", x: 80, y: 16, count: 1 },
            { tag: "card outside the button", target: "EmptyStateCard", x: 20, y: 20, count: 0 },
            { tag: "title", target: "EmptyStateTitle", x: 5, y: 5, count: 0 },
        ]
    }

    function test_clicks(data) {
        const state = makeState(775, 552)
        mouseClick(named(state, data.target), data.x, data.y)
        compare(newProjectSpy.count, data.count)
    }
}
