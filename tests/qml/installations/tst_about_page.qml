import QtQuick
import QtQuick.Controls.Fusion
import QtTest
import Hub
import "../geometry.js" as Geometry

TestCase {
    id: testCase
    name: "AboutPage"
    width: 1100
    height: 800
    // A TestCase is hidden by default; hover and drawing need a visible parent.
    visible: true
    when: windowShown

    // The version roles the window's model carries; the page reads three of them.
    ListModel {
        id: versions
    }

    Component {
        id: pageComponent
        AboutPage {}
    }

    readonly property var history: [
        ["12.5", "Hub de Projetos", true], ["12.4", "Exportação", false],
        ["12.3", "Ícones e UI", false], ["12.2", "Timeline", false],
        ["12.1", "Editor de Script (DSL)", false], ["12", "Grafo de Nós", false],
        ["11.9", "Preview em Tempo Real", false], ["11.8", "Motor Procedural", false],
        ["10.9", "Primeira Versão Estável", false]
    ]

    function fillVersions(rows) {
        versions.clear()
        for (const row of rows) {
            versions.append({
                version: row[0], title: row[1], change1: "", change2: "", change3: "",
                change4: "", extraChanges: 0, installState: "idle", progress: 0,
                progressText: "", downloadSizeText: "", isCurrent: row[2], installed: row[2]
            })
        }
    }

    function makePage(w, h, rowCount) {
        fillVersions(history.slice(0, rowCount))
        return Geometry.createSettled(testCase, pageComponent, {
            width: w, height: h, currentVersion: "12.5", versionModel: versions
        }, "AboutColumn")
    }

    function settle(page) {
        Geometry.settle(testCase, findChild(page, "AboutColumn"))
    }

    function entries(page) {
        return Geometry.entriesOf(findChild(page, "AboutColumn"), "HistoryEntry")
    }

    function test_column_data() {
        return [
            { tag: "taller than the column, nine rows", w: 1024, h: 1200, rows: 9 },
            { tag: "taller than the column, no row", w: 800, h: 560, rows: 0 },
            { tag: "shorter than the column", w: 1024, h: 720, rows: 9 },
            { tag: "page 600 wide", w: 600, h: 900, rows: 3 },
            { tag: "narrower page", w: 580, h: 560, rows: 9 }
        ]
    }

    // Every cell of the column, from the formulas of the column and panel layouts, with the
    // texts' own measured heights.
    function test_column(data) {
        const page = makePage(data.w, data.h, data.rows)
        const scroll = findChild(page, "AboutScroll")
        const content = findChild(page, "AboutColumn").parent
        const title = findChild(page, "AboutTitle")
        const panel = findChild(page, "ProductPanel")
        const name = findChild(page, "AboutProductName")
        const versionLine = findChild(page, "AboutVersionLine")
        const description = findChild(page, "AboutDescription")
        const heading = findChild(page, "HistoryHeading")

        const T = Math.ceil(title.implicitHeight)
        const H = Math.ceil(heading.implicitHeight)
        const Nm = Math.ceil(name.implicitHeight)
        const V = Math.ceil(versionLine.implicitHeight)
        const D = Math.ceil(description.implicitHeight)
        const P = Nm + V + D + 80
        const N = T + P + H + 56 * data.rows + 108
        const viewportHeight = Math.max(data.h, N)
        const c = (viewportHeight - N) / 2
        const cellWidth = data.w - 48

        compare(scroll.contentWidth, data.w)
        compare(scroll.contentHeight, viewportHeight)
        compare(scroll.ScrollBar.vertical.size < 1, N > data.h, "vertical bar needed")
        compare(scroll.ScrollBar.horizontal.size < 1, false, "horizontal bar needed")

        Geometry.compareRect(testCase, Geometry.rectIn(title, content),
                             Qt.rect(24, 24 + c, cellWidth, T), "title")
        Geometry.compareRect(testCase, Geometry.rectIn(panel, content),
                             Qt.rect(24, T + 48 + c, cellWidth, P), "panel")
        Geometry.compareRect(testCase, Geometry.rectIn(heading, content),
                             Qt.rect(24, T + P + 72 + c, cellWidth, H), "heading")

        Geometry.compareRect(testCase, Geometry.rectIn(name, panel),
                             Qt.rect(24, 24, cellWidth - 48, Nm), "product name")
        Geometry.compareRect(testCase, Geometry.rectIn(versionLine, panel),
                             Qt.rect(24, Nm + 32, cellWidth - 48, V), "version line")
        Geometry.compareRect(testCase, Geometry.rectIn(description, panel),
                             Qt.rect(24, Nm + V + 56, cellWidth - 48, D), "description")

        const shown = entries(page)
        compare(shown.length, data.rows)
        for (let k = 0; k < shown.length; ++k) {
            Geometry.compareRect(testCase, Geometry.rectIn(shown[k], content),
                                 Qt.rect(24, T + P + H + 84 + 56 * k + c, cellWidth, 56),
                                 "entry " + k)
        }
        if (shown.length > 0) {
            const last = Geometry.rectIn(shown[shown.length - 1], content)
            fuzzyCompare(viewportHeight - (last.y + last.height), c + 24, 0.01, "space below")
        }
        // The column starts at the top whatever the content's height.
        compare(scroll.contentItem.contentY, 0)
        compare(scroll.contentItem.contentX, 0)
    }

    function test_narrow_page_scrolls_sideways() {
        const page = makePage(240, 560, 9)
        const scroll = findChild(page, "AboutScroll")
        const content = findChild(page, "AboutColumn").parent
        const title = findChild(page, "AboutTitle")
        const heading = findChild(page, "HistoryHeading")
        const name = findChild(page, "AboutProductName")
        const versionLine = findChild(page, "AboutVersionLine")

        let widest = Math.max(Math.ceil(title.implicitWidth), Math.ceil(heading.implicitWidth),
                              Math.max(Math.ceil(name.implicitWidth),
                                       Math.ceil(versionLine.implicitWidth)) + 48)
        for (const entry of entries(page)) {
            const entryTitle = findChild(entry, "HistoryTitleText")
            widest = Math.max(widest, 104 + Math.ceil(entryTitle.implicitWidth))
        }
        verify(widest + 48 > 240, "the fixture must be narrower than the column")

        compare(scroll.contentWidth, widest + 48)
        verify(scroll.ScrollBar.horizontal.size < 1, "horizontal bar needed")
        compare(Geometry.rectIn(title, content).width, widest)
        compare(Geometry.rectIn(findChild(page, "ProductPanel"), content).width, widest)
        for (const entry of entries(page))
            compare(Geometry.rectIn(entry, content).width, widest)
    }

    function test_description_wraps_at_words() {
        const wide = makePage(1024, 720, 1)
        const oneLine = findChild(wide, "AboutDescription").implicitHeight
        const widePanel = findChild(wide, "ProductPanel").height

        const narrow = makePage(300, 720, 1)
        const description = findChild(narrow, "AboutDescription")
        verify(description.implicitHeight >= 2 * oneLine, "wrapped onto several lines")
        compare(description.width, 300 - 96)
        compare(findChild(narrow, "ProductPanel").height - widePanel,
                Math.ceil(description.implicitHeight) - Math.ceil(oneLine))
    }

    function test_version_line_data() {
        return [
            { tag: "current version", version: "12.5", shown: "v12.5" },
            { tag: "whole number", version: "12", shown: "v12" },
            { tag: "empty", version: "", shown: "v" }
        ]
    }

    function test_version_line(data) {
        const page = makePage(1024, 720, 1)
        page.currentVersion = data.version
        const line = findChild(page, "AboutVersionLine")
        compare(line.text, data.shown)
        compare(line.Accessible.name, data.shown)
    }

    function test_entry_layout_data() {
        return [
            { tag: "ordinary title", title: "Hub de Projetos" },
            { tag: "empty title", title: "" },
            { tag: "title wider than the entry",
              title: "Uma versão com um título muito mais longo do que cabe na linha" }
        ]
    }

    function test_entry_layout(data) {
        fillVersions([["12", data.title, false]])
        const page = createTemporaryObject(pageComponent, testCase, {
            width: 300, height: 560, currentVersion: "12.5", versionModel: versions
        })
        settle(page)
        const entry = entries(page)[0]
        const versionText = findChild(entry, "HistoryVersionText")
        const titleText = findChild(entry, "HistoryTitleText")
        const natural = Math.ceil(titleText.implicitWidth)

        compare(versionText.text, "v12")
        Geometry.compareRect(testCase, Geometry.rectIn(versionText, entry),
                             Qt.rect(16, 16, 60, 24), "version text")
        Geometry.compareRect(testCase, Geometry.rectIn(titleText, entry),
                             Qt.rect(88, 16, natural, 24), "title text")
        compare(entry.implicitWidth, 104 + natural)
        // A title too long for the line keeps its width and runs past the padding.
        compare(entry.width, Math.max(300 - 48, 104 + natural))
        verify(!entry.clip)
    }

    function test_current_row_colours() {
        const page = makePage(1024, 720, 2)
        const shown = entries(page)
        compare(shown[0].color, Theme.accentTint)
        compare(shown[0].border.color, Theme.accent)
        compare(shown[1].color, Theme.surfaceRaised)
        compare(shown[1].border.color, Theme.border)

        // A push that moves the mark switches both rows within the same update.
        versions.setProperty(0, "isCurrent", false)
        versions.setProperty(1, "isCurrent", true)
        compare(shown[0].color, Theme.surfaceRaised)
        compare(shown[0].border.color, Theme.border)
        compare(shown[1].color, Theme.accentTint)
        compare(shown[1].border.color, Theme.accent)
        compare(entries(page)[0], shown[0], "the entry was updated, not rebuilt")
    }

    function test_push_updates_history() {
        const page = makePage(1024, 720, 2)
        const first = entries(page)[0]
        versions.setProperty(0, "title", "Outro título")
        versions.setProperty(0, "version", "13")
        compare(findChild(first, "HistoryTitleText").text, "Outro título")
        compare(findChild(first, "HistoryVersionText").text, "v13")

        versions.append({
            version: "14", title: "Nova", change1: "", change2: "", change3: "", change4: "",
            extraChanges: 0, installState: "idle", progress: 0, progressText: "",
            downloadSizeText: "", isCurrent: false, installed: false
        })
        compare(entries(page).length, 3)
        versions.remove(0)
        const shown = entries(page)
        compare(shown.length, 2)
        compare(findChild(shown[1], "HistoryVersionText").text, "v14")

        // The column follows the rows: the new count moves the column's centre.
        settle(page)
        const content = findChild(page, "AboutColumn").parent
        const heading = findChild(page, "HistoryHeading")
        const headingEnd = Geometry.rectIn(heading, content).y + heading.height
        compare(Geometry.rectIn(shown[0], content).y, headingEnd + 12)
        compare(Geometry.rectIn(shown[1], content).y, headingEnd + 12 + 56)

        // A row that arrives later with a title wider than the page widens the content.
        const longTitle = "Um título tão comprido que a página inteira não basta para ele, "
                          + "nem com toda a largura da janela aberta, nem com o dobro dela"
        versions.setProperty(1, "title", longTitle + longTitle)
        const widened = 104 + Math.ceil(findChild(shown[1], "HistoryTitleText").implicitWidth)
        verify(widened + 48 > 1024, "the fixture must be wider than the page")
        compare(findChild(page, "AboutScroll").contentWidth, widened + 48)
        compare(shown[0].width, widened)
    }

    function test_drag_does_not_scroll() {
        const page = makePage(800, 400, 9)
        const scroll = findChild(page, "AboutScroll")
        verify(scroll.contentHeight > scroll.height)
        mouseDrag(scroll, 300, 300, 0, -200)
        compare(scroll.contentItem.contentY, 0)
    }
}
