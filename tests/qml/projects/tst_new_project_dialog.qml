import QtQuick
import QtTest
import Hub
import "../geometry.js" as Geometry

Item {
    id: window

    width: 1000
    height: 700

    // Stands in for the projects page: it keeps the name the dialog reports, closes the dialog
    // on cancelNewProject and records what reaches it, in order.
    Item {
        id: page

        property bool dialogOpen: false
        property string newProjectName: ""
        property var events: []
        property int pagePresses: 0
        property int pageWheels: 0

        width: 800
        height: 600

        // What the page beneath offers: it must not react while the dialog is open.
        MouseArea {
            id: beneath

            anchors.fill: parent
            hoverEnabled: true
            onPressed: ++page.pagePresses
            onWheel: ++page.pageWheels
        }

        // A field beneath that had the keyboard, and would take the focus on Tab.
        TextInput {
            id: beneathField

            width: 200
            height: 20
            activeFocusOnTab: true
        }

        // An element beneath that takes no focus, as the page beneath the open dialog: a focus
        // forced onto it falls to the window.
        TextInput {
            id: disabledBeneath

            y: 30
            width: 200
            height: 20
            enabled: false
        }

        Loader {
            id: loader

            anchors.fill: parent
            active: page.dialogOpen
            sourceComponent: NewProjectDialog {
                newProjectName: page.newProjectName
                onNewProjectNameEdited: name => {
                    page.events.push("edited:" + name);
                    page.newProjectName = name;
                }
                onCreateProject: name => page.events.push("create:" + name)
                onCancelNewProject: {
                    page.events.push("cancel");
                    page.newProjectName = "";
                    page.dialogOpen = false;
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "NewProjectDialog"
        when: windowShown

        function init() {
            page.width = 800;
            page.height = 600;
            page.newProjectName = "";
            page.events = [];
            page.pagePresses = 0;
            page.pageWheels = 0;
            page.dialogOpen = true;
            verify(loader.item);
            waitForItemPolished(loader.item);
        }

        function cleanup() {
            page.dialogOpen = false;
            mouseMove(window, window.width - 1, window.height - 1);
        }

        function part(name) {
            const item = findChild(loader.item, name);
            verify(item, name);
            return item;
        }

        function test_geometry_data() {
            return [
                { tag: "800 × 600", width: 800, height: 600, boxX: 240 },
                { tag: "1199 × 901", width: 1199, height: 901, boxX: 439.5 },
                { tag: "narrower than the box", width: 300, height: 600, boxX: -10 },
                { tag: "lower than the box", width: 800, height: 200, boxX: 240 },
            ];
        }

        // The backdrop covers the page; the box is 320 wide and centred, 8 from the top when the
        // page is too low for it; inside, the column of Parts stands 24 in from the box's edges.
        function test_geometry(data) {
            page.width = data.width;
            page.height = data.height;
            waitForItemPolished(loader.item);
            const dialog = loader.item;
            Geometry.compareRect(testCase, Geometry.rectIn(dialog, page),
                                 Qt.rect(0, 0, data.width, data.height), "backdrop");
            verify(dialog.clip);
            compare(dialog.color, Theme.backdrop);

            const title = part("NewProjectTitle");
            const label = part("NewProjectLabel");
            const t = Math.ceil(title.implicitHeight);
            const l = Math.ceil(label.implicitHeight);
            const box = part("NewProjectBox");
            const boxHeight = t + l + 212;
            const boxY = data.height >= boxHeight + 16 ? (data.height - boxHeight) / 2 : 8;
            Geometry.compareRect(testCase, Geometry.rectIn(box, page),
                                 Qt.rect(data.boxX, boxY, 320, boxHeight), "box");

            Geometry.compareRect(testCase, Geometry.rectIn(title, box),
                                 Qt.rect(24, 24, 272, t), "title");
            Geometry.compareRect(testCase, Geometry.rectIn(label, box),
                                 Qt.rect(24, t + 56, 272, l), "label");
            Geometry.compareRect(testCase, Geometry.rectIn(part("NameField"), box),
                                 Qt.rect(24, t + l + 68, 272, 36), "NameField");
            Geometry.compareRect(testCase, Geometry.rectIn(part("NameInput"), part("NameField")),
                                 Qt.rect(8, 4, 256, 28), "name field");
            const row = part("NewProjectButtons");
            Geometry.compareRect(testCase, Geometry.rectIn(row, box),
                                 Qt.rect(24, t + l + 140, 272, 48), "button row");

            const create = part("CreateButton");
            const cancel = part("CancelButton");
            const createWidth = part("CreateButtonLabel").implicitWidth + 28;
            const cancelWidth = part("CancelButtonLabel").implicitWidth + 24;
            Geometry.compareRect(testCase, Geometry.rectIn(create, row),
                                 Qt.rect(264 - createWidth, 8, createWidth, 32), "Criar");
            Geometry.compareRect(testCase, Geometry.rectIn(cancel, row),
                                 Qt.rect(256 - createWidth - cancelWidth, 8, cancelWidth, 32),
                                 "Cancelar");
            verify(!findChild(loader.item, "CreateButtonIcon"), "Criar shows no icon");
        }

        function test_clicks_data() {
            return [
                { tag: "Cancelar without a name", typed: "", button: "CancelButton", events: ["cancel"] },
                { tag: "Cancelar after typing", typed: "ab", button: "CancelButton",
                  events: ["edited:a", "edited:ab", "cancel"] },
                { tag: "Criar without a name", typed: "", button: "CreateButton", events: ["create:", "cancel"] },
                { tag: "Criar with blanks around the name", typed: " x ", button: "CreateButton",
                  events: ["edited: ", "edited: x", "edited: x ", "create: x ", "cancel"] },
            ];
        }

        // Every edit reports the whole text; Criar passes the name untrimmed and then cancels;
        // either button closes the dialog, and the next one opens empty.
        function test_clicks(data) {
            if (data.typed !== "") {
                mouseClick(part("NameInput"));
                for (const key of data.typed)
                    keyClick(key);
            }
            mouseClick(part(data.button));
            compare(page.events, data.events);
            verify(!loader.item, "closed");

            page.dialogOpen = true;
            compare(part("NameInput").text, "");
            verify(!part("CancelButton").hovered);
            verify(!part("CreateButton").hovered);
        }

        // Enter and Escape edit nothing away and press nothing; deleting reports every step.
        function test_keys() {
            const input = part("NameInput");
            verify(!input.activeFocus, "no focus when opened");
            keyClick(Qt.Key_A);
            compare(page.events, [], "typing before clicking the field goes nowhere");

            mouseClick(input);
            verify(input.activeFocus);
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_B);
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Enter);
            keyClick(Qt.Key_Escape);
            verify(loader.item, "still open");
            compare(input.text, "ab");
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_Backspace);
            compare(page.events, ["edited:a", "edited:ab", "edited:a", "edited:"]);
            compare(page.newProjectName, "");
        }

        function test_keys_stay_in_the_dialog_data() {
            return [
                { tag: "letters", fieldClicked: false, keys: [Qt.Key_C, Qt.Key_E] },
                { tag: "Tab", fieldClicked: false, keys: [Qt.Key_Tab] },
                { tag: "Backtab", fieldClicked: false, keys: [Qt.Key_Backtab] },
                { tag: "Enter and Escape", fieldClicked: false, keys: [Qt.Key_Return, Qt.Key_Escape] },
                { tag: "Tab in the name field", fieldClicked: true, keys: [Qt.Key_A, Qt.Key_Tab, Qt.Key_B] },
                { tag: "Backtab in the name field", fieldClicked: true,
                  keys: [Qt.Key_A, Qt.Key_Backtab, Qt.Key_B] },
            ];
        }

        // While the dialog is open no key reaches the page beneath, nor moves the focus there;
        // once it closes, the field beneath has the keyboard again.
        function test_keys_stay_in_the_dialog(data) {
            page.dialogOpen = false;
            beneathField.text = "";
            beneathField.forceActiveFocus();
            page.dialogOpen = true;
            const input = part("NameInput");
            verify(!input.activeFocus, "the name field waits for a click");
            if (data.fieldClicked)
                mouseClick(input);
            for (const key of data.keys)
                keyClick(key);
            compare(beneathField.text, "");
            verify(!beneathField.activeFocus);
            compare(input.activeFocus, data.fieldClicked);
            compare(input.text, data.fieldClicked ? "ab" : "");
            verify(loader.item, "still open");

            mouseClick(part("CancelButton"));
            verify(!loader.item, "closed");
            verify(beneathField.activeFocus, "the focus is back");
            keyClick(Qt.Key_X);
            compare(beneathField.text, "x");
        }

        function test_focus_taken_away_comes_back_data() {
            return [
                { tag: "by a field beneath", fieldClicked: false, disabled: false },
                { tag: "by a field beneath, the name clicked", fieldClicked: true, disabled: false },
                { tag: "through an element that takes none", fieldClicked: false, disabled: true },
                { tag: "through an element that takes none, the name clicked", fieldClicked: true,
                  disabled: true },
            ];
        }

        // The focus taken from the open dialog, as assistive technology takes it with a focus
        // request, comes straight back: to the name field if the user had clicked it, else to
        // the dialog. The focus falling to the window is no exception.
        function test_focus_taken_away_comes_back(data) {
            beneathField.text = "";
            const input = part("NameInput");
            if (data.fieldClicked)
                mouseClick(input);
            (data.disabled ? disabledBeneath : beneathField).forceActiveFocus();
            verify(loader.item.activeFocus, "the focus is in the dialog");
            compare(input.activeFocus, data.fieldClicked);
            keyClick(Qt.Key_X);
            compare(input.text, data.fieldClicked ? "x" : "");
            compare(beneathField.text, "");
        }

        // A text replaced without typing, as assistive technology does, is an edit as well.
        function test_text_set_from_outside() {
            part("NameInput").text = "Cena";
            compare(page.events, ["edited:Cena"]);
            compare(page.newProjectName, "Cena");
            mouseClick(part("CreateButton"));
            compare(page.events, ["edited:Cena", "create:Cena", "cancel"]);
        }

        function test_hover_data() {
            return [
                { tag: "Cancelar", button: "CancelButton" },
                { tag: "Criar", button: "CreateButton" },
            ];
        }

        function test_hover(data) {
            const create = part("CreateButton");
            mouseMove(part(data.button));
            if (data.button === "CancelButton") {
                verify(findChild(loader.item, "CancelButtonHover"));
                compare(create.opacity, 1);
            } else {
                verify(!findChild(loader.item, "CancelButtonHover"));
                tryCompare(create, "opacity", 0.85);
            }
            mouseMove(part("NewProjectBox"), 4, 4);
            tryVerify(() => !findChild(loader.item, "CancelButtonHover"));
            tryCompare(create, "opacity", 1);
        }

        // Nothing beneath the dialog sees the pointer: not presses, not hover, not the wheel.
        function test_modal() {
            const box = part("NewProjectBox");
            for (const point of [[10, 10], [400, 590]]) {
                mouseMove(page, point[0], point[1]);
                mouseClick(page, point[0], point[1]);
                mouseWheel(page, point[0], point[1], 0, -120);
            }
            mouseClick(box, 4, 4);
            mouseClick(part("NewProjectTitle"));
            verify(!beneath.containsMouse);
            compare(page.pagePresses, 0);
            compare(page.pageWheels, 0);
            compare(page.events, []);
            verify(loader.item, "a click beside the box does not close the dialog");
        }

        // The selection follows the standard widgets' palette, which follows the system scheme.
        function test_selection_colours() {
            const input = part("NameInput");
            compare(input.selectionColor, StylePalette.accent);
            compare(input.selectedTextColor, StylePalette.contrast);
        }
    }
}
