import QtQuick
import QtQuick.Controls.Fusion
import QtTest
import Hub
import "../geometry.js" as Geometry

TestCase {
    id: testCase
    name: "InstallationsPage"
    width: 1100
    height: 800
    // A TestCase is hidden by default; hover and drawing need a visible parent.
    visible: true
    when: windowShown

    ListModel {
        id: versions
    }

    Component {
        id: pageComponent
        InstallationsPage {}
    }

    SignalSpy {
        id: chooseSpy
        signalName: "chooseInstallFolder"
    }

    SignalSpy {
        id: installSpy
        signalName: "installVersion"
    }

    SignalSpy {
        id: uninstallSpy
        signalName: "uninstallVersion"
    }

    function row(version, title, changes, extra) {
        return {
            version: version, title: title, change1: changes[0] || "", change2: changes[1] || "",
            change3: changes[2] || "", change4: changes[3] || "", extraChanges: extra || 0,
            installState: "idle", progress: 0.0, progressText: "", downloadSizeText: "",
            isCurrent: version === "12.5", installed: version === "12.5",
            action: version === "12.5" ? "uninstall" : "install"
        }
    }

    // Cards of different heights, so that a layout that ignores an entry's own size shows.
    readonly property var history: [
        row("12.5", "Hub de Projetos", ["Tela inicial com gerenciador de projetos",
                                        "Criar, abrir, excluir projetos",
                                        "Escolha manual da pasta de projetos"]),
        row("12.4", "Exportação", ["Melhorias no pipeline de exportação"]),
        row("12.3", "Ícones e UI", ["Novos ícones SVG", "Painel de grupos de nós", "Três",
                                    "Quatro"], 2),
        row("12.2", "Timeline", ["Scrub de keyframes", "Loop configurável por trecho"]),
        row("12.1", "Editor de Script (DSL)", ["Janela de script com exemplos"]),
        row("12", "Grafo de Nós", ["Editor de grafo baseado em nós"]),
        row("11.9", "Preview em Tempo Real", ["Renderização ao vivo sincronizada"]),
        row("11.8", "Motor Procedural", ["Sistema de ruído e animação paramétrica"]),
        row("10.9", "Primeira Versão Estável", ["Lançamento inicial do Tarvendale"])
    ]

    function makePage(w, h, rowCount, folder) {
        versions.clear()
        for (const r of history.slice(0, rowCount))
            versions.append(r)
        return Geometry.createSettled(testCase, pageComponent, {
            width: w, height: h, versionModel: versions, installFolder: folder || "."
        }, "VersionColumn")
    }

    function settle(page) {
        Geometry.settle(testCase, findChild(page, "VersionColumn"))
    }

    function entries(page) {
        return Geometry.entriesOf(findChild(page, "VersionColumn"), "VersionCard")
    }

    function test_header_data() {
        return [
            { tag: "default window", w: 823, h: 720 },
            { tag: "smallest window", w: 599, h: 560 },
            { tag: "narrower than the header", w: 300, h: 400 }
        ]
    }

    // The title, spacer and button keep their own widths and stand centred as one group; a
    // page too narrow for them keeps the row at its minimum from the left padding.
    function test_header(data) {
        const page = makePage(data.w, data.h, 0)
        const header = findChild(page, "HeaderRow")
        const title = findChild(page, "InstallationsTitle")
        const spacer = findChild(page, "HeaderSpacer")
        const button = findChild(page, "InstallFolderButton")
        const P = Math.ceil(title.implicitWidth)
        const h = Math.ceil(title.implicitHeight)
        const R = Math.max(data.w - 48, P + 340)
        const titleX = R > P + 340 ? 8 + (R - 16 - P - 324) / 2 : 8

        compare(title.text, "Instalações")
        compare(title.color, Theme.textPrimary)
        Geometry.compareRect(testCase, Geometry.rectIn(header, page),
                             Qt.rect(24, 24, R, 40), "header row")
        Geometry.compareRect(testCase, Geometry.rectIn(title, header),
                             Qt.rect(titleX, 8 + (24 - h) / 2, P, h), "title")
        compare(Geometry.rectIn(spacer, header).x, titleX + P + 12, "spacer x")
        compare(spacer.width, 0)
        Geometry.compareRect(testCase, Geometry.rectIn(button, header),
                             Qt.rect(titleX + P + 24, 4, 300, 32), "button")
        // Centred: as much room on the right of the button as on the left of the title.
        fuzzyCompare(R - (titleX + P + 324), titleX, 0.01, "group centred")
    }

    function test_list_rectangle_data() {
        return [
            { tag: "default window", w: 823, h: 720 },
            { tag: "smallest window", w: 599, h: 560 },
            { tag: "lower than its minimum", w: 599, h: 120 },
            { tag: "narrower than its minimum", w: 80, h: 400 }
        ]
    }

    function test_list_rectangle(data) {
        const page = makePage(data.w, data.h, 3)
        const list = findChild(page, "VersionList")
        Geometry.compareRect(testCase, Geometry.rectIn(list, page),
                             Qt.rect(24, 80, Math.max(50, data.w - 48), Math.max(50, data.h - 104)),
                             "list")
    }

    function test_folder_text_data() {
        return [
            { tag: "default folder", folder: "." },
            { tag: "ordinary folder", folder: "/home/ana/Tarvendale" },
            { tag: "wider than the button",
              folder: "/home/ana/Documentos/Animações/Tarvendale/Versões instaladas do editor/2026" }
        ]
    }

    // The path starts after the icon and is never wrapped or shortened: a long one runs past
    // the button's right edge while the button stays 300 wide.
    function test_folder_text(data) {
        const page = makePage(823, 720, 0, data.folder)
        const button = findChild(page, "InstallFolderButton")
        const label = findChild(page, "InstallFolderButtonLabel")
        const icon = findChild(page, "InstallFolderButtonIcon")
        compare(label.text, data.folder)
        compare(label.Accessible.name, data.folder)
        compare(label.color, Theme.textMuted)
        compare(label.font.pixelSize, Theme.fontSmall)
        compare(label.wrapMode, Text.NoWrap)
        compare(label.elide, Text.ElideNone)
        Geometry.compareRect(testCase, Geometry.rectIn(icon, button), Qt.rect(8, 8, 16, 16), "icon")
        Geometry.compareRect(testCase, Geometry.rectIn(label, button),
                             Qt.rect(30, 8 + (16 - label.implicitHeight) / 2,
                                     Math.max(262, label.implicitWidth), label.implicitHeight),
                             "folder text")
        compare(button.width, 300)
        compare(Geometry.rectIn(label, button).x + label.width > 300, label.implicitWidth > 262,
                "runs past the button")

        page.installFolder = "/outra/pasta"
        compare(label.text, "/outra/pasta")
        compare(label.Accessible.name, "/outra/pasta")
    }

    // The overlay while it is in the scene; a dropped one is deleted a little later.
    function overlayOf(button) {
        const overlay = findChild(button, "InstallFolderButtonHover")
        return overlay && overlay.parent && overlay.visible ? overlay : null
    }

    function test_folder_button_hover_and_click() {
        const page = makePage(823, 720, 0, "/pasta")
        const button = findChild(page, "InstallFolderButton")
        chooseSpy.target = page
        chooseSpy.clear()

        mouseMove(testCase, testCase.width - 5, testCase.height - 5)
        verify(!overlayOf(button), "no overlay when built")
        mouseMove(button, 150, 16)
        tryVerify(() => overlayOf(button) !== null)
        const overlay = overlayOf(button)
        Geometry.compareRect(testCase, Geometry.rectIn(overlay, button),
                             Qt.rect(0, 0, 300, 32), "overlay")
        compare(overlay.color, Theme.hoverOverlay)

        mouseClick(button, 150, 16)
        compare(chooseSpy.count, 1)
        compare(chooseSpy.signalArguments[0].length, 0)
        // The page asks; only the window's answer changes the folder shown.
        compare(findChild(page, "InstallFolderButtonLabel").text, "/pasta")

        mouseMove(page, 10, 10)
        tryVerify(() => overlayOf(button) === null)

        // The whole button takes the click, up to its corner.
        mouseClick(button, 1, 1)
        compare(chooseSpy.count, 2)
    }

    function test_entries_data() {
        return [
            { tag: "nine rows, list shorter than the cards", w: 823, h: 720, rows: 9 },
            { tag: "nine rows, smallest window", w: 599, h: 560, rows: 9 },
            { tag: "two rows, height to spare", w: 823, h: 720, rows: 2 },
            { tag: "one row, height to spare", w: 599, h: 560, rows: 1 },
            { tag: "no row", w: 823, h: 720, rows: 0 }
        ]
    }

    // Entries stand in model order at x 8, 16 narrower than the viewport, 12 apart: exactly
    // their own heights when they do not fit, and sharing the spare height when they do.
    function test_entries(data) {
        const page = makePage(data.w, data.h, data.rows)
        const list = findChild(page, "VersionList")
        const column = findChild(page, "VersionColumn")
        const content = column.parent
        const shown = entries(page)
        compare(shown.length, data.rows)

        const visibleHeight = data.h - 104
        let minimumHeight = 16 + 12 * Math.max(0, data.rows - 1)
        for (const entry of shown)
            minimumHeight += entry.implicitHeight
        const viewportHeight = Math.max(visibleHeight, minimumHeight)
        const extra = data.rows > 0 ? (viewportHeight - minimumHeight) / data.rows : 0

        compare(list.contentWidth, data.w - 48)
        compare(list.contentHeight, viewportHeight)
        compare(list.ScrollBar.vertical.size < 1, minimumHeight > visibleHeight,
                "vertical bar needed")
        compare(list.ScrollBar.horizontal.size < 1, false, "horizontal bar needed")
        compare(list.contentItem.contentY, 0)

        let y = 8
        for (let i = 0; i < shown.length; ++i) {
            compare(shown[i].version, history[i].version, "model order")
            Geometry.compareRect(testCase, Geometry.rectIn(shown[i], content),
                                 Qt.rect(8, y, data.w - 48 - 16, shown[i].implicitHeight + extra),
                                 "entry " + i)
            y += shown[i].height + 12
        }
    }

    function test_narrow_list_scrolls_sideways() {
        const page = makePage(160, 560, 9)
        const list = findChild(page, "VersionList")
        const content = findChild(page, "VersionColumn").parent
        let widest = 0
        for (const entry of entries(page))
            widest = Math.max(widest, entry.implicitWidth)
        verify(widest + 16 > 160 - 48, "the fixture must be narrower than the cards")

        compare(list.contentWidth, widest + 16)
        verify(list.ScrollBar.horizontal.size < 1, "horizontal bar needed")
        for (const entry of entries(page)) {
            const r = Geometry.rectIn(entry, content)
            Geometry.compareRect(testCase, r, Qt.rect(8, r.y, widest, entry.height),
                                 "entry " + entry.index)
        }
    }

    function test_entry_requests_forwarded_data() {
        return [
            { tag: "install", signal: "installVersion", spy: installSpy, version: "12.4" },
            { tag: "uninstall", signal: "uninstallVersion", spy: uninstallSpy, version: "12.5" },
            { tag: "text passed unchanged", signal: "installVersion", spy: installSpy,
              version: " 12.3 beta " }
        ]
    }

    function test_entry_requests_forwarded(data) {
        const page = makePage(823, 720, 3)
        installSpy.target = page
        uninstallSpy.target = page
        installSpy.clear()
        uninstallSpy.clear()
        entries(page)[1][data.signal](data.version)
        compare(data.spy.count, 1)
        compare(data.spy.signalArguments[0][0], data.version)
        compare(installSpy.count + uninstallSpy.count, 1, "nothing else raised")
    }

    // The window's model updates rows in place: the shown cards follow at once, and the same
    // cards stay (their hover and the list's scroll position survive a push).
    function test_push_updates_entries_in_place() {
        const page = makePage(823, 720, 3)
        const before = entries(page)
        versions.setProperty(1, "installState", "downloading")
        versions.setProperty(1, "action", "progress")
        versions.setProperty(1, "progress", 0.25)
        versions.setProperty(2, "title", "Ícones novos")
        const after = entries(page)
        compare(after.length, 3)
        for (let i = 0; i < 3; ++i)
            verify(after[i] === before[i], "entry " + i + " kept")
        compare(after[1].installState, "downloading")
        compare(after[1].progress, 0.25)
        compare(after[2].title, "Ícones novos")

        versions.append(row("13", "Nova", ["Uma"]))
        compare(entries(page).length, 4)
        versions.remove(0)
        const shown = entries(page)
        compare(shown.length, 3)
        compare(shown[0].version, "12.4")
        compare(shown[2].version, "13")

        // The column is laid out again for the new rows, and the content follows its height.
        settle(page)
        const content = findChild(page, "VersionColumn").parent
        let y = 8
        for (const entry of shown) {
            compare(Geometry.rectIn(entry, content).y, y)
            y += entry.height + 12
        }
        compare(findChild(page, "VersionList").contentHeight, Math.max(720 - 104, y - 12 + 8))
    }

    // A card that grows (here: a new change line) pushes the cards below it down.
    function test_growing_card_moves_the_ones_below() {
        const page = makePage(823, 720, 9)
        const shown = entries(page)
        const before = shown[0].height
        versions.setProperty(0, "change4", "Mais uma mudança")
        tryVerify(() => shown[0].height > before, 5000)
        settle(page)
        const content = findChild(page, "VersionColumn").parent
        compare(Geometry.rectIn(shown[1], content).y, 8 + shown[0].height + 12)
    }
}
