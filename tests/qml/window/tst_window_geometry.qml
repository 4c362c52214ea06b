import QtQuick
import QtTest
import Hub
import "../geometry.js" as Geometry
import "../elements.js" as Elements
import "window_helpers.js" as Helpers

// Where everything in the window sits, as a function of the window's size and the measured
// heights of the sidebar's texts.
TestCase {
    id: testCase
    name: "WindowGeometry"

    property var window: null

    function init() {
        window = Helpers.createWindow({ currentVersion: "12.5", hasUninstalledVersions: true })
        window.visible = true
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        window.destroy()
        window = null
    }

    function resize(width, height) {
        window.width = width
        window.height = height
        tryCompare(window.contentItem, "width", width, 5000)
        tryCompare(window.contentItem, "height", height, 5000)
    }

    function sizes_data() {
        return [
            { tag: "preferred 1024x720", w: 1024, h: 720 },
            { tag: "minimum 800x560", w: 800, h: 560 },
            { tag: "tall 1024x1500", w: 1024, h: 1500 },
            { tag: "wide 2560x720", w: 2560, h: 720 },
        ]
    }

    function test_window_opens_at_its_preferred_size_with_its_limits() {
        compare(window.width, 1024)
        compare(window.height, 720)
        compare(window.minimumWidth, 800)
        compare(window.minimumHeight, 560)
        // No maximum: Qt's own unbounded limit.
        compare(window.maximumWidth, 16777215)
        compare(window.maximumHeight, 16777215)
        compare(window.title, "Tarvendale Hub")
        compare(window.color, Theme.windowBg)
    }

    function test_window_row_data() { return sizes_data() }
    function test_window_row(data) {
        resize(data.w, data.h)
        const content = window.contentItem
        const pageArea = Elements.first(content, "PageArea")
        Geometry.compareRect(testCase, Geometry.rectIn(Elements.first(content, "Sidebar"), content),
                             Qt.rect(0, 0, 200, data.h), "Sidebar")
        Geometry.compareRect(testCase,
                             Geometry.rectIn(Elements.first(content, "SidebarEdge"), content),
                             Qt.rect(200, 0, 1, data.h), "SidebarEdge")
        Geometry.compareRect(testCase, Geometry.rectIn(pageArea, content),
                             Qt.rect(201, 0, data.w - 201, data.h), "PageArea")
        Geometry.compareRect(testCase, Geometry.rectIn(Elements.first(content, "PageClip"), pageArea),
                             Qt.rect(0, 0, data.w - 201, data.h), "PageClip")
        verify(Elements.first(content, "PageClip").clip)
    }

    // Each page, whichever is shown, fills the page area exactly.
    function test_page_fills_the_page_area_data() {
        let rows = []
        for (const size of sizes_data())
            for (let page = 0; page < 3; ++page)
                rows.push({ tag: size.tag + " page " + page, w: size.w, h: size.h, page: page })
        return rows
    }
    function test_page_fills_the_page_area(data) {
        resize(data.w, data.h)
        window.currentPage = data.page
        const host = Elements.first(window.contentItem, Helpers.hosts[data.page])
        tryVerify(() => host.item !== null, 5000)
        const clip = Elements.first(window.contentItem, "PageClip")
        Geometry.compareRect(testCase, Geometry.rectIn(host.item, clip),
                             Qt.rect(0, 0, data.w - 201, data.h), "page")
    }

    function test_sidebar_column_data() { return sizes_data() }
    function test_sidebar_column(data) {
        resize(data.w, data.h)
        const sidebar = Elements.first(window.contentItem, "Sidebar")
        const tn = Elements.first(sidebar, "ProductName").implicitHeight
        const tv = Elements.first(sidebar, "VersionLine").implicitHeight
        const tf = Elements.first(sidebar, "SidebarFooter").implicitHeight
        verify(tn > 0 && tv > 0 && tf > 0)
        const s = Math.max(0, data.h - 225 - tn - tv - tf)
        verify(s > 0, "the minimum height leaves room for the fill")
        const y7 = 186 + tn + tv
        const y8 = y7 + s + 6
        const expected = [
            ["ProductName", 16, tn],
            ["VersionLine", 22 + tn, tv],
            ["SidebarHeaderGap", 28 + tn + tv, 20],
            ["SidebarFill", y7, s],
            ["SidebarRule", y8, 1],
            ["FooterGap", y8 + 7, 4],
            ["SidebarFooter", y8 + 17, tf],
        ]
        for (const [name, y, height] of expected)
            Geometry.compareRect(testCase, Geometry.rectIn(Elements.first(sidebar, name), sidebar),
                                 Qt.rect(16, y, 168, height), name)
        for (let i = 0; i < 3; ++i)
            Geometry.compareRect(testCase,
                                 Geometry.rectIn(Helpers.entry(window, Helpers.labels[i]), sidebar),
                                 Qt.rect(16, 54 + tn + tv + 44 * i, 168, 38), Helpers.labels[i])
        // The footer ends 16 above the window's bottom edge.
        const footer = Geometry.rectIn(Elements.first(sidebar, "SidebarFooter"), sidebar)
        fuzzyCompare(footer.y + footer.height, data.h - 16, 1e-4)
    }

    // The parts of each entry, at either weight: the label's height can change with it.
    function test_entry_parts_data() {
        let rows = []
        for (let i = 0; i < 3; ++i)
            for (const current of [true, false])
                rows.push({ tag: Helpers.labels[i] + (current ? " current" : " other"),
                            index: i, current: current })
        return rows
    }
    function test_entry_parts(data) {
        window.currentPage = data.current ? data.index : (data.index + 1) % 3
        const entry = Helpers.entry(window, Helpers.labels[data.index])
        const label = Elements.first(entry, "NavLabel")
        Geometry.compareRect(testCase, Geometry.rectIn(Elements.first(entry, "NavTouchArea"), entry),
                             Qt.rect(0, 0, 168, 38), "NavTouchArea")
        Geometry.compareRect(testCase, Geometry.rectIn(label, entry),
                             Qt.rect(12, (38 - label.implicitHeight) / 2,
                                     label.implicitWidth, label.implicitHeight),
                             "NavLabel")
        compare(label.font.weight, data.current ? Font.Bold : Font.Normal)
    }

    function test_dot_sits_at_the_right_of_its_entry() {
        const entry = Helpers.entry(window, "Instalações")
        const dot = Elements.first(entry, "InstallationsNavDot")
        verify(dot)
        Geometry.compareRect(testCase, Geometry.rectIn(dot, entry), Qt.rect(150, 14, 10, 10), "dot")
        compare(dot.radius, 5)
        compare(dot.color, Theme.dotGreen)
        compare(dot.border.width, 0)
    }

    // A longer or shorter version changes the version line's height at most, never a width.
    function test_version_text_changes_no_width_data() {
        return [
            { tag: "empty", version: "" },
            { tag: "long", version: "12.5.0-release-candidate-with-a-long-name" },
        ]
    }
    function test_version_text_changes_no_width(data) {
        window.currentVersion = data.version
        const sidebar = Elements.first(window.contentItem, "Sidebar")
        const line = Elements.first(sidebar, "VersionLine")
        compare(line.text, "v" + data.version)
        Geometry.compareRect(testCase, Geometry.rectIn(line, sidebar),
                             Qt.rect(16, 22 + Elements.first(sidebar, "ProductName").implicitHeight,
                                     168, line.implicitHeight),
                             "VersionLine")
        compare(sidebar.width, 200)
        compare(Helpers.entry(window, "Projetos").width, 168)
    }

    // The look of the sidebar's texts: fonts are what the measured sizes above depend on.
    function test_sidebar_texts_data() {
        return [
            { tag: "ProductName", text: "Tarvendale", colour: Theme.textPrimary,
              family: Theme.displayFamily, size: 18, weight: Font.ExtraBold },
            { tag: "VersionLine", text: "v12.5", colour: Theme.accent,
              family: Theme.displayFamily, size: 11, weight: Font.DemiBold },
            { tag: "SidebarFooter", text: "Tarvendale Hub", colour: Theme.textMuted,
              family: Theme.displayFamily, size: 9, weight: Font.Normal },
        ]
    }
    function test_sidebar_texts(data) {
        const text = Elements.first(window.contentItem, data.tag)
        compare(text.text, data.text)
        compare(text.color, data.colour)
        compare(text.font.family, data.family)
        compare(text.font.pixelSize, data.size)
        compare(text.font.weight, data.weight)
        compare(text.horizontalAlignment, Text.AlignHCenter)
        compare(text.wrapMode, Text.NoWrap)
        compare(text.elide, Text.ElideNone)
        compare(text.lineCount, 1)
    }

    // The toolkit's default font for the entries, unlike the display texts.
    function test_entry_labels_use_the_default_font() {
        for (const labelText of Helpers.labels) {
            const label = Elements.first(Helpers.entry(window, labelText), "NavLabel")
            compare(label.text, labelText)
            compare(label.font.family, Qt.application.font.family)
            compare(label.font.pixelSize, 13)
        }
    }
}
