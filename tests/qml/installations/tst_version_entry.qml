import QtQuick
import QtTest
import Hub

TestCase {
    id: testCase

    name: "VersionListEntry"
    width: 800
    height: 900
    visible: true
    when: windowShown

    property var installed: []
    property var uninstalled: []

    // The roles the window's version model has, one row per version.
    ListModel {
        id: versions

        function add(version, fields) {
            const row = {
                version: version, title: "Título " + version, change1: "Uma mudança", change2: "",
                change3: "", change4: "", extraChanges: 0, installState: "idle", progress: 0,
                progressText: "", downloadSizeText: "", isCurrent: false, installed: false,
                action: "install"
            };
            for (const key in fields)
                row[key] = fields[key];
            append(row);
        }
    }

    Column {
        id: list

        x: 8
        spacing: 12

        Repeater {
            id: entries

            model: versions

            VersionListEntry {
                width: 584
                height: implicitHeight
                onInstallVersion: version => testCase.installed.push(version)
                onUninstallVersion: version => testCase.uninstalled.push(version)
            }
        }
    }

    function init() {
        versions.clear();
        versions.add("12.5", { isCurrent: true, installed: true, action: "uninstall" });
        versions.add("12.4", { installState: "downloading", action: "progress", progressText: "0%",
                               downloadSizeText: "49 MB" });
        versions.add("12.3", {});
        installed = [];
        uninstalled = [];
        waitForItemPolished(list);
    }

    function entry(i) {
        return entries.itemAt(i);
    }

    // Every optional element an entry shows, by name.
    function shownChildren(card) {
        const found = {};
        for (const name of ["CurrentVersionBadge", "ChangeLine1", "UninstallButton", "InstallButton",
                            "InstallProgress", "ProgressPercentLabel"]) {
            const item = findChild(card, name);
            if (item && item.parent)
                found[name] = item;
        }
        return found;
    }

    function verifySame(after, before, label) {
        compare(Object.keys(after), Object.keys(before), label);
        for (const name in after)
            verify(after[name] === before[name], name + " of " + label + " was rebuilt");
    }

    function test_entries_show_their_rows() {
        compare(entries.count, 3);
        const texts = [0, 1, 2].map(i => findChild(entry(i), "versionText").text);
        compare(texts, ["v12.5", "v12.4", "v12.3"]);
        verify(findChild(entry(0), "UninstallButton"));
        verify(findChild(entry(1), "InstallProgress"));
        verify(findChild(entry(2), "InstallButton"));
        compare(entry(0).border.color, Theme.accent);
    }

    function test_empty_model_has_no_entry() {
        versions.clear();
        compare(entries.count, 0);
    }

    // A progress step reaches its own entry only, and rebuilds nothing that stays shown.
    function test_progress_update_rebuilds_nothing() {
        const hovered = findChild(entry(2), "InstallButton");
        mouseMove(hovered, 60, 16);
        tryCompare(hovered, "opacity", 0.85, 2000);
        const before = [0, 1, 2].map(i => shownChildren(entry(i)));
        const cards = [0, 1, 2].map(i => entry(i));
        versions.setProperty(1, "progress", 0.35);
        versions.setProperty(1, "progressText", "35%");
        compare(hovered.opacity, 0.85);
        for (let i = 0; i < 3; ++i) {
            verify(entry(i) === cards[i]);
            verifySame(shownChildren(entry(i)), before[i], "entry " + i);
        }
        compare(findChild(entry(1), "ProgressPercentLabel").text, "35%");
        fuzzyCompare(findChild(entry(1), "fillGroup").width, 42, 1e-4);
    }

    function test_rows_change_their_entry_only() {
        const others = [shownChildren(entry(0)), shownChildren(entry(2))];
        versions.setProperty(1, "installState", "installing");
        versions.setProperty(1, "progress", 1);
        versions.setProperty(1, "progressText", "");
        verify(!shownChildren(entry(1)).ProgressPercentLabel);
        versions.setProperty(1, "installed", true);
        versions.setProperty(1, "installState", "idle");
        versions.setProperty(1, "action", "uninstall");
        const now = shownChildren(entry(1));
        verify(now.UninstallButton);
        verify(!now.InstallProgress);
        verifySame(shownChildren(entry(0)), others[0], "entry 0");
        verifySame(shownChildren(entry(2)), others[1], "entry 2");
    }

    function test_size_is_the_cards_least() {
        const e = entry(2);
        waitForItemPolished(findChild(e, "cardColumn"));
        const title = findChild(e, "titleRow");
        const text = findChild(e, "titleText");
        compare(e.implicitWidth, 32 + Math.max(title.width, text.width, 120));
        compare(e.implicitHeight, title.height + text.height + 100 + findChild(e, "ChangeLine1").height + 4);
        compare(e.height, e.implicitHeight);
    }

    function test_clicks_reach_the_list_unchanged() {
        mouseClick(findChild(entry(2), "InstallButton"));
        mouseClick(findChild(entry(0), "UninstallButton"));
        compare(installed, ["12.3"]);
        compare(uninstalled, ["12.5"]);
    }
}
