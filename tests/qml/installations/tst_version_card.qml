import QtQuick
import QtTest
import Hub
import "../geometry.js" as Geometry

TestCase {
    id: testCase

    name: "VersionCard"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: cardComponent

        VersionCard {
            width: 600
            height: implicitHeight
        }
    }

    TextMetrics {
        id: badgeCaption
        font.pixelSize: Theme.fontCaption
        text: "atual"
    }

    SignalSpy {
        id: installSpy
        signalName: "installVersion"
    }

    SignalSpy {
        id: uninstallSpy
        signalName: "uninstallVersion"
    }

    // An idle, uninstalled version with two changes; each case overrides what it needs.
    function makeCard(fields) {
        const row = {
            version: "12.4",
            title: "Exportação",
            change1: "Melhorias no pipeline de exportação",
            change2: "Ajustes de performance no preview",
            change3: "",
            change4: "",
            extraChanges: 0,
            installState: "idle",
            progress: 0,
            progressText: "",
            downloadSizeText: "",
            isCurrent: false,
            action: "install"
        };
        for (const key in fields)
            row[key] = fields[key];
        const card = createTemporaryObject(cardComponent, testCase, row);
        verify(card);
        installSpy.clear();
        installSpy.target = card;
        uninstallSpy.clear();
        uninstallSpy.target = card;
        return card;
    }

    // The column places its cells when the scene is next polished.
    function settle(card) {
        waitForItemPolished(findChild(card, "cardColumn"));
    }

    // A Loader drops its item from the tree at once but deletes it later.
    function shown(card, name) {
        const item = findChild(card, name);
        return item !== null && item.parent !== null;
    }

    function bottomIn(item, card) {
        const r = Geometry.rectIn(item, card);
        return r.y + r.height;
    }

    readonly property var optionalNames: ["CurrentVersionBadge", "ChangeLine1", "ChangeLine2",
        "ChangeLine3", "ChangeLine4", "MoreChangesLabel", "UninstallButton", "InstallButton",
        "InstallProgress", "ProgressPercentLabel"]

    function test_conditions_data() {
        return [
            { tag: "idle", fields: {}, present: ["ChangeLine1", "ChangeLine2", "InstallButton"] },
            { tag: "downloading", fields: { action: "progress", installState: "downloading", progressText: "0%" },
              present: ["ChangeLine1", "ChangeLine2", "InstallProgress", "ProgressPercentLabel"] },
            { tag: "installing", fields: { action: "progress", installState: "installing", progress: 1 },
              present: ["ChangeLine1", "ChangeLine2", "InstallProgress"] },
            { tag: "capital Downloading", fields: { action: "progress", installState: "Downloading" },
              present: ["ChangeLine1", "ChangeLine2", "InstallProgress"] },
            { tag: "empty state", fields: { action: "progress", installState: "" },
              present: ["ChangeLine1", "ChangeLine2", "InstallProgress"] },
            { tag: "installed while downloading", fields: { action: "uninstall", installState: "downloading" },
              present: ["ChangeLine1", "ChangeLine2", "UninstallButton"] },
            { tag: "current and installed", fields: { isCurrent: true, action: "uninstall" },
              present: ["CurrentVersionBadge", "ChangeLine1", "ChangeLine2", "UninstallButton"] },
            { tag: "current, not installed", fields: { isCurrent: true },
              present: ["CurrentVersionBadge", "ChangeLine1", "ChangeLine2", "InstallButton"] },
            { tag: "no changes", fields: { change1: "", change2: "" }, present: ["InstallButton"] },
            { tag: "blanks-only changes", fields: { change1: " ", change2: "  ", change3: "\t", change4: " " },
              present: ["ChangeLine1", "ChangeLine2", "ChangeLine3", "ChangeLine4", "InstallButton"] },
            { tag: "change2 empty between set ones", fields: { change2: "", change3: "Novos ícones SVG" },
              present: ["ChangeLine1", "ChangeLine3", "InstallButton"] },
            { tag: "only change3", fields: { change1: "", change2: "", change3: "x" },
              present: ["ChangeLine3", "InstallButton"] },
            { tag: "extra 0", fields: { extraChanges: 0 }, present: ["ChangeLine1", "ChangeLine2", "InstallButton"] },
            { tag: "extra -1", fields: { extraChanges: -1 }, present: ["ChangeLine1", "ChangeLine2", "InstallButton"] },
            { tag: "extra 1", fields: { extraChanges: 1 },
              present: ["ChangeLine1", "ChangeLine2", "MoreChangesLabel", "InstallButton"] },
            { tag: "extra without change lines", fields: { change1: "", change2: "", extraChanges: 2 },
              present: ["MoreChangesLabel", "InstallButton"] },
        ];
    }

    function test_conditions(data) {
        const card = makeCard(data.fields);
        for (const name of optionalNames)
            compare(shown(card, name), data.present.indexOf(name) >= 0, name);
    }

    function test_texts_data() {
        return [
            { tag: "version", fields: { version: "12.5" }, name: "versionText", text: "v12.5" },
            { tag: "empty version", fields: { version: "" }, name: "versionText", text: "v" },
            { tag: "title", fields: { title: "Ícones e UI" }, name: "titleText", text: "Ícones e UI" },
            { tag: "badge", fields: { isCurrent: true }, name: "CurrentVersionBadge", text: "atual" },
            { tag: "change kept as is", fields: { change1: "  dois  espaços " }, name: "ChangeLine1",
              text: "  dois  espaços " },
            { tag: "extra 1", fields: { extraChanges: 1 }, name: "MoreChangesLabel", text: "+1 mais" },
            { tag: "extra 12", fields: { extraChanges: 12 }, name: "MoreChangesLabel", text: "+12 mais" },
            { tag: "extra max", fields: { extraChanges: 2147483647 }, name: "MoreChangesLabel",
              text: "+2147483647 mais" },
            { tag: "downloading", fields: { action: "progress", installState: "downloading",
              downloadSizeText: "49 MB" }, name: "statusText", text: "Baixando 49 MB" },
            { tag: "downloading, no size", fields: { action: "progress", installState: "downloading",
              downloadSizeText: "" }, name: "statusText", text: "Baixando " },
            { tag: "installing", fields: { action: "progress", installState: "installing",
              downloadSizeText: "49 MB" }, name: "statusText", text: "Instalando..." },
            { tag: "odd state", fields: { action: "progress", installState: "Downloading",
              downloadSizeText: "49 MB" }, name: "statusText", text: "Instalando..." },
            { tag: "0%", fields: { action: "progress", installState: "downloading", progressText: "0%" },
              name: "ProgressPercentLabel", text: "0%" },
            { tag: "15%", fields: { action: "progress", installState: "downloading", progress: 0.15,
              progressText: "15%" }, name: "ProgressPercentLabel", text: "15%" },
            { tag: "100%", fields: { action: "progress", installState: "downloading", progress: 1,
              progressText: "100%" }, name: "ProgressPercentLabel", text: "100%" },
            { tag: "no percent text", fields: { action: "progress", installState: "downloading",
              progressText: "" }, name: "ProgressPercentLabel", text: "" },
        ];
    }

    function test_texts(data) {
        const card = makeCard(data.fields);
        const item = findChild(card, data.name);
        verify(item, data.name);
        compare(item.text, data.text);
    }

    function test_border_follows_current_data() {
        return [
            { tag: "current", current: true, colour: Theme.accent },
            { tag: "not current", current: false, colour: Theme.border },
        ];
    }

    function test_border_follows_current(data) {
        const card = makeCard({ isCurrent: data.current });
        compare(card.border.color, data.colour);
        compare(card.color, Theme.surfaceRaised);
        compare(card.radius, Theme.radiusCard);
        compare(card.border.width, 1);
    }

    function test_title_row_data() {
        return [
            { tag: "current", current: true },
            { tag: "not current", current: false },
        ];
    }

    function test_title_row(data) {
        const card = makeCard({ version: "12.5", isCurrent: data.current });
        const row = findChild(card, "titleRow");
        const text = findChild(card, "versionText");
        const textHeight = Math.ceil(text.implicitHeight);
        compare(Geometry.rectIn(text, card).y, 24);
        compare(text.x, 8);
        compare(text.width, Math.ceil(text.implicitWidth));
        compare(row.height, 16 + (data.current ? Math.max(textHeight, 22) : textHeight));
        compare(text.height, row.height - 16);
        compare(Geometry.rectIn(findChild(card, "titleText"), card).y, bottomIn(row, card) + 4);
        if (!data.current) {
            compare(row.width, 16 + text.width);
            return;
        }
        const badge = findChild(card, "CurrentVersionBadge");
        const badgeRect = Geometry.rectIn(badge, row);
        compare(badgeRect.x, text.x + text.width + 8);
        compare(badgeRect.y, 8);
        compare(badgeRect.height, 22);
        compare(badgeRect.width, Math.ceil(badgeCaption.advanceWidth) + 16);
        compare(row.width, 16 + text.width + 8 + badge.width);
        compare(badge.color, Theme.accentTint);
        compare(badge.radius, Theme.radiusBadge);
        compare(badge.border.width, 0);
        // The caption stands whole in the middle of the badge.
        const caption = badge.children[0];
        compare(caption.color, Theme.accent);
        const c = Geometry.rectIn(caption, badge);
        fuzzyCompare(c.x + c.width / 2, badge.width / 2, 0.5);
        fuzzyCompare(c.y + c.height / 2, 11, 0.5);
        verify(c.y >= 0 && c.y + c.height <= 22);
    }

    // Gaps between one shown cell's bottom and the next one's top, in column order.
    function test_column_gaps_data() {
        const four = { change1: "Um", change2: "Dois", change3: "Três", change4: "Quatro" };
        return [
            { tag: "no changes", fields: { change1: "", change2: "" },
              cells: ["titleText", "action"], gaps: [32] },
            { tag: "two changes", fields: {},
              cells: ["titleText", "ChangeLine1", "ChangeLine2", "action"], gaps: [16, 4, 20] },
            { tag: "change2 empty", fields: { change2: "", change3: "Três" },
              cells: ["titleText", "ChangeLine1", "ChangeLine3", "action"], gaps: [16, 4, 20] },
            { tag: "four changes and more", fields: Object.assign({ extraChanges: 3 }, four),
              cells: ["titleText", "ChangeLine1", "ChangeLine2", "ChangeLine3", "ChangeLine4",
                      "MoreChangesLabel", "action"], gaps: [16, 4, 4, 4, 4, 20] },
            { tag: "more without changes", fields: { change1: "", change2: "", extraChanges: 1 },
              cells: ["titleText", "MoreChangesLabel", "action"], gaps: [16, 20] },
            { tag: "downloading", fields: { action: "progress", installState: "downloading" },
              cells: ["titleText", "ChangeLine1", "ChangeLine2", "action"], gaps: [16, 4, 20] },
            { tag: "installed", fields: { action: "uninstall" },
              cells: ["titleText", "ChangeLine1", "ChangeLine2", "action"], gaps: [16, 4, 20] },
        ];
    }

    function actionOf(card) {
        return findChild(card, "InstallButton") || findChild(card, "UninstallButton")
                || findChild(card, "InstallProgress");
    }

    function test_column_gaps(data) {
        const card = makeCard(data.fields);
        const items = data.cells.map(name => name === "action" ? actionOf(card) : findChild(card, name));
        for (let i = 0; i < data.gaps.length; ++i)
            compare(Geometry.rectIn(items[i + 1], card).y - bottomIn(items[i], card), data.gaps[i],
                    data.cells[i] + " to " + data.cells[i + 1]);
        const action = actionOf(card);
        compare(action.width, 120);
        compare(action.height, 32);
        // The action element is the last cell, 16 above the card's lower edge.
        compare(bottomIn(action, card), card.implicitHeight - 16);
        let contents = 0;
        for (const item of items)
            contents += item.height;
        const row = findChild(card, "titleRow");
        compare(card.implicitHeight, 32 + row.height + contents + 8 + 12 + 4 * (items.length + 2));
        if (data.cells.length === 2)
            compare(card.implicitHeight, row.height + findChild(card, "titleText").height + 100);
    }

    // The card keeps its height and the action its box through a whole install.
    function test_action_box_is_stable() {
        const card = makeCard({});
        const height = card.implicitHeight;
        const box = Geometry.rectIn(actionOf(card), card);
        const steps = [
            { action: "progress", installState: "downloading", progress: 0, progressText: "0%",
              downloadSizeText: "49 MB" },
            { progress: 0.5, progressText: "50%" },
            { installState: "installing", progress: 1, progressText: "" },
            { action: "uninstall", installState: "idle", progress: 0, downloadSizeText: "" },
            { action: "install" },
        ];
        for (const step of steps) {
            for (const key in step)
                card[key] = step[key];
            settle(card);
            compare(card.implicitHeight, height, JSON.stringify(step));
            compare(Geometry.rectIn(actionOf(card), card), box, JSON.stringify(step));
        }
    }

    // Every cell keeps its own width and is centred between the side paddings.
    function test_cells_are_centred_data() {
        return [
            { tag: "wide card", width: 600 },
            { tag: "narrow card", width: 140 },
        ];
    }

    function test_cells_are_centred(data) {
        const card = makeCard({ isCurrent: true, extraChanges: 4, change1: "Um", change2: "",
                                title: "Um título bem mais largo que o cartão estreito" });
        card.width = data.width;
        settle(card);
        const inner = data.width - 32;
        for (const name of ["titleRow", "titleText", "ChangeLine1", "MoreChangesLabel", "InstallButton"]) {
            const r = Geometry.rectIn(findChild(card, name), card);
            fuzzyCompare(r.x, 16 + (inner - r.width) / 2, 1e-6, name);
        }
        compare(findChild(card, "InstallButton").width, 120);
        const title = findChild(card, "titleText");
        compare(title.width, Math.ceil(title.implicitWidth));
        // The card asks for room for its widest cell.
        compare(card.implicitWidth, 32 + Math.max(title.width, findChild(card, "titleRow").width, 120));
    }

    function test_change_line_wraps_data() {
        const longText = "Editor de grafo baseado em nós com cenas, formas, textos e canetas, "
                + "pré-visualização ao vivo e exportação em vários formatos de vídeo e imagem";
        return [
            { tag: "short", text: "Novos ícones SVG", wraps: false },
            { tag: "long", text: longText, wraps: true },
            { tag: "one long word", text: "x".repeat(200), wraps: true },
        ];
    }

    function test_change_line_wraps(data) {
        const card = makeCard({ change1: "", change2: "" });
        const bare = card.implicitHeight;
        card.change3 = data.text;
        settle(card);
        const line = findChild(card, "ChangeLine3");
        const bullet = findChild(line, "bullet");
        const text = findChild(line, "changeText");
        compare(bullet.x, 0);
        compare(bullet.width, 12);
        compare(bullet.text, "•");
        compare(bullet.color, Theme.accent);
        compare(text.x, 18);
        compare(text.color, Theme.textMuted);
        compare(text.font.pixelSize, Theme.fontSmall);
        const oneLine = Math.ceil(bullet.implicitHeight);
        if (data.wraps) {
            compare(line.width, card.width - 32);
            compare(text.width, card.width - 32 - 18);
            verify(text.lineCount > 1);
        } else {
            compare(line.width, 18 + Math.ceil(text.implicitWidth));
            compare(text.lineCount, 1);
        }
        compare(line.height, Math.max(oneLine, Math.ceil(text.implicitHeight)));
        verify(text.contentWidth <= text.width + 0.5);
        // The line takes its height and one spacing in the column.
        compare(card.implicitHeight, bare + line.height + 4);
        // A shorter text brings the line and the card back down.
        card.change3 = "x";
        settle(card);
        compare(line.height, oneLine);
        compare(card.implicitHeight, bare + oneLine + 4);
    }

    function test_fill_data() {
        return [
            { tag: "0", progress: 0, x: 60, width: 0 },
            { tag: "0.05", progress: 0.05, x: 57, width: 6 },
            { tag: "0.5", progress: 0.5, x: 30, width: 60 },
            { tag: "1", progress: 1, x: 0, width: 120 },
            { tag: "1.1", progress: 1.1, x: -6, width: 132 },
        ];
    }

    function test_fill(data) {
        const card = makeCard({ action: "progress", installState: "downloading", progress: data.progress });
        const box = findChild(card, "InstallProgress");
        const group = findChild(box, "fillGroup");
        const fill = findChild(box, "fill");
        fuzzyCompare(group.x, data.x, 1e-4);
        fuzzyCompare(group.width, data.width, 1e-4);
        compare(group.y, 0);
        compare(group.height, 32);
        compare(group.opacity, 0.5);
        compare(Geometry.rectIn(fill, group), Qt.rect(0, 0, group.width, 32));
        compare(fill.color, Theme.accent);
        compare(box.border.color, Theme.accent);
        compare(box.radius, Theme.radiusControl);
        // The box's own face is the accent at half strength, so the fill shows on it.
        fuzzyCompare(box.color.a, 0.5, 0.01);
        compare(Qt.rgba(box.color.r, box.color.g, box.color.b, 1), Theme.accent);
    }

    function test_progress_lines_are_centred_data() {
        return [
            { tag: "downloading", from: "downloading", state: "downloading", percent: true },
            { tag: "installing", from: "installing", state: "installing", percent: false },
            { tag: "installing after downloading", from: "downloading", state: "installing", percent: false },
            { tag: "downloading after an odd state", from: "Idle", state: "downloading", percent: true },
        ];
    }

    function test_progress_lines_are_centred(data) {
        const card = makeCard({ action: "progress", installState: data.from, progress: 0.15,
                                progressText: "15%", downloadSizeText: "49 MB" });
        card.installState = data.state;
        const box = findChild(card, "InstallProgress");
        const status = findChild(box, "statusText");
        compare(status.color, Theme.surface);
        compare(status.font.weight, Theme.weightBold);
        compare(status.font.pixelSize, Theme.fontCaption);
        fuzzyCompare(status.x + status.width / 2, 60, 1e-6);
        if (!data.percent) {
            fuzzyCompare(status.y, (32 - status.height) / 2, 1e-6);
            return;
        }
        const percent = findChild(box, "ProgressPercentLabel");
        const p = Geometry.rectIn(percent, box);
        compare(percent.color, Theme.surface);
        compare(percent.font.pixelSize, Theme.fontCaption);
        fuzzyCompare(p.x + p.width / 2, 60, 1e-6);
        compare(p.y, status.y + status.height);
        // Together the two lines sit in the middle of the box, inside it.
        fuzzyCompare(status.y, (32 - status.height - p.height) / 2, 1e-6);
        verify(status.y >= 0 && p.y + p.height <= 32);
    }

    // What stays true keeps its element; what turns false goes, and what turns true is new.
    function test_row_changes_keep_shown_children() {
        const card = makeCard({ isCurrent: true, action: "progress", installState: "downloading",
                                progressText: "0%", downloadSizeText: "49 MB" });
        const badge = findChild(card, "CurrentVersionBadge");
        const line = findChild(card, "ChangeLine1");
        const box = findChild(card, "InstallProgress");
        const percent = findChild(card, "ProgressPercentLabel");
        card.progress = 0.55;
        card.progressText = "55%";
        card.change1 = "Outro texto";
        compare(findChild(card, "CurrentVersionBadge"), badge);
        compare(findChild(card, "ChangeLine1"), line);
        compare(line.text, "Outro texto");
        compare(findChild(card, "InstallProgress"), box);
        compare(findChild(card, "ProgressPercentLabel"), percent);
        compare(percent.text, "55%");
        fuzzyCompare(findChild(box, "fillGroup").width, 66, 1e-4);
        card.installState = "installing";
        compare(findChild(card, "InstallProgress"), box);
        compare(findChild(box, "statusText").text, "Instalando...");
        verify(!shown(card, "ProgressPercentLabel"));
        card.action = "uninstall";
        verify(!shown(card, "InstallProgress"));
        verify(shown(card, "UninstallButton"));
        card.isCurrent = false;
        verify(!shown(card, "CurrentVersionBadge"));
        compare(card.border.color, Theme.border);
    }

    function test_install_button_face() {
        const card = makeCard({});
        const button = findChild(card, "InstallButton");
        const label = findChild(button, "InstallButtonLabel");
        const icon = findChild(button, "InstallButtonIcon");
        compare(label.text, "Instalar");
        compare(label.color, Theme.surface);
        compare(label.font.weight, Theme.weightSemiBold);
        compare(Geometry.rectIn(label, button), Qt.rect(14, 8, 70, 16));
        compare(Geometry.rectIn(icon, button), Qt.rect(90, 8, 16, 16));
        compare(icon.source, Qt.resolvedUrl("qrc:/Hub/ui/images/install-glyph.svg"));
        tryCompare(icon, "status", Image.Ready);
        compare(button.color, Theme.accent);
    }

    function test_uninstall_button_face() {
        const card = makeCard({ action: "uninstall" });
        const button = findChild(card, "UninstallButton");
        const label = findChild(button, "UninstallButtonLabel");
        compare(label.text, "Desinstalar");
        compare(label.color, Theme.danger);
        compare(label.font.weight, Theme.weightMedium);
        compare(Geometry.rectIn(label, button), Qt.rect(12, 8, 96, 16));
        compare(button.border.color, Theme.border);
        compare(button.color, Theme.transparent);
    }

    function buttonCases() {
        return [
            { tag: "Instalar", fields: { version: "12.4" }, name: "InstallButton", spy: "install",
              version: "12.4" },
            { tag: "Instalar, odd version", fields: { version: " 12.4-beta " }, name: "InstallButton",
              spy: "install", version: " 12.4-beta " },
            { tag: "Desinstalar", fields: { version: "12.5", action: "uninstall", isCurrent: true },
              name: "UninstallButton", spy: "uninstall", version: "12.5" },
            { tag: "Desinstalar while downloading", fields: { version: "11.9", action: "uninstall",
              installState: "downloading" }, name: "UninstallButton", spy: "uninstall", version: "11.9" },
        ];
    }

    function spies(data) {
        return data.spy === "install" ? [installSpy, uninstallSpy] : [uninstallSpy, installSpy];
    }

    // Opacity fade for "Instalar", the overlay for "Desinstalar".
    function highlighted(button) {
        if (button.objectName === "InstallButton")
            return button.opacity === 0.85;
        const hover = findChild(button, "UninstallButtonHover");
        return hover !== null && hover.parent !== null && hover.color === Theme.hoverOverlay
                && hover.width === 120 && hover.height === 32;
    }

    function unhighlighted(button) {
        if (button.objectName === "InstallButton")
            return button.opacity === 1;
        const hover = findChild(button, "UninstallButtonHover");
        return hover === null || hover.parent === null;
    }

    function test_click_raises_with_the_version_data() {
        return buttonCases();
    }

    function test_click_raises_with_the_version(data) {
        const card = makeCard(data.fields);
        const button = findChild(card, data.name);
        const [raised, silent] = spies(data);
        mouseClick(button);
        compare(raised.count, 1);
        compare(raised.signalArguments[0][0], data.version);
        compare(silent.count, 0);
        // A press and a release on different sides of the button's edge are no click.
        mousePress(button, 60, 16);
        mouseMove(card, 4, 4);
        mouseRelease(card, 4, 4);
        mousePress(card, 4, 4);
        mouseMove(button, 60, 16);
        mouseRelease(button, 60, 16);
        compare(raised.count, 1);
    }

    function test_hover_data() {
        return buttonCases();
    }

    function test_hover(data) {
        const card = makeCard(data.fields);
        const button = findChild(card, data.name);
        verify(unhighlighted(button));
        mouseMove(button, 60, 16);
        tryVerify(() => highlighted(button), 2000);
        // A push that keeps the button keeps its highlight.
        card.title = "Outro título";
        card.progress = 0.5;
        compare(findChild(card, data.name), button);
        verify(highlighted(button));
        mousePress(button, 60, 16);
        mouseRelease(button, 60, 16);
        verify(highlighted(button));
        mouseMove(card, 4, 4);
        tryVerify(() => unhighlighted(button), 2000);
    }

    // A button that goes and comes back is a new one, without the old one's highlight.
    function test_rebuilt_button_starts_plain() {
        const card = makeCard({});
        const first = findChild(card, "InstallButton");
        mouseMove(first, 60, 16);
        tryVerify(() => highlighted(first), 2000);
        card.action = "progress";
        card.action = "install";
        const second = findChild(card, "InstallButton");
        verify(second !== first);
        compare(second.opacity, 1);
    }
}
