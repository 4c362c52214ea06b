import QtQuick
import QtTest
import Hub
import "../geometry.js" as Geometry

Item {
    id: page

    width: 900
    height: 400

    Component {
        id: cardComponent

        ProjectCard {
            path: "./Cena.tarv"
            modifiedText: "14/11/2023 22:13"
            displayName: "Cena"
            sizeText: "412 B"
        }
    }

    Component {
        id: spyComponent

        SignalSpy {}
    }

    // Text sizes measured apart from the card, in the fonts the card's texts use.
    TextMetrics {
        id: nameMetrics

        font.pixelSize: Theme.fontControl
        font.weight: Theme.weightBold
    }

    TextMetrics {
        id: captionMetrics

        font.pixelSize: Theme.fontCaption
    }

    FontMetrics {
        id: nameFont

        font: nameMetrics.font
    }

    FontMetrics {
        id: captionFont

        font: captionMetrics.font
    }

    TestCase {
        id: testCase
        name: "ProjectCard"
        when: windowShown

        function makeCard(properties) {
            const card = createTemporaryObject(cardComponent, page, properties);
            verify(card);
            card.width = Qt.binding(() => card.implicitWidth);
            card.height = Qt.binding(() => card.implicitHeight);
            return card;
        }

        function test_size_data() {
            return [
                { tag: "short texts", displayName: "Cena", modifiedText: "14/11/2023 22:13", sizeText: "412 B" },
                { tag: "long name", displayName: "Uma animação procedural com um nome comprido demais",
                  modifiedText: "14/11/2023 22:13", sizeText: "1.2 KB" },
                { tag: "no texts", displayName: "", modifiedText: "", sizeText: "" },
                { tag: "unreadable time", displayName: "x", modifiedText: "---", sizeText: "0 B" },
            ];
        }

        // The card asks for the width of its widest text, never less than the button row, and
        // for 110 plus its three line heights.
        function test_size(data) {
            const card = makeCard({ displayName: data.displayName, modifiedText: data.modifiedText,
                                    sizeText: data.sizeText });
            nameMetrics.text = data.displayName;
            captionMetrics.text = data.modifiedText;
            const captionWidth = Math.ceil(captionMetrics.advanceWidth);
            captionMetrics.text = data.sizeText;
            const sizeWidth = Math.ceil(captionMetrics.advanceWidth);
            const preferred = 32 + Math.max(160, Math.ceil(nameMetrics.advanceWidth), captionWidth, sizeWidth);
            compare(card.implicitWidth, preferred);
            compare(card.minimumWidth, 32 + Math.max(160, captionWidth, sizeWidth));
            const lines = Math.ceil(nameFont.height) + 2 * Math.ceil(captionFont.height);
            compare(card.implicitHeight, 110 + lines);
            if (data.tag === "short texts")
                compare(card.implicitWidth, 192);
        }

        function test_layout_data() {
            return [
                { tag: "preferred width", width: 0 },
                { tag: "wider", width: 500 },
                { tag: "minimum width", width: 192 },
            ];
        }

        function test_layout(data) {
            const card = makeCard({});
            if (data.width > 0)
                card.width = data.width;
            const W = card.width;
            const H = card.height;
            const n = Math.ceil(nameFont.height);
            const c = Math.ceil(captionFont.height);
            Geometry.compareRect(testCase, Geometry.rectIn(findChild(card, "ProjectName"), card),
                                 Qt.rect(16, 16, W - 32, n), "name");
            Geometry.compareRect(testCase, Geometry.rectIn(findChild(card, "ProjectModified"), card),
                                 Qt.rect(16, 22 + n, W - 32, c), "modified");
            Geometry.compareRect(testCase, Geometry.rectIn(findChild(card, "ProjectSize"), card),
                                 Qt.rect(16, 28 + n + c, W - 32, c), "size");
            Geometry.compareRect(testCase, Geometry.rectIn(findChild(card, "CardOpenButton"), card),
                                 Qt.rect(24, H - 56, 68, 32), "Abrir");
            Geometry.compareRect(testCase, Geometry.rectIn(findChild(card, "CardDeleteButton"), card),
                                 Qt.rect(100, H - 56, 68, 32), "delete");
            Geometry.compareRect(testCase, Geometry.rectIn(findChild(card, "CardDeleteButtonIcon"), card),
                                 Qt.rect(125, H - 49, 18, 18), "trash icon");
            verify(!findChild(card, "CardOpenButtonIcon"), "Abrir shows no icon");
        }

        // Only the name gives way: the last change and the size are drawn whole.
        function test_only_the_name_is_elided() {
            const card = makeCard({ displayName: "Projeto ".repeat(30), modifiedText: "14/11/2023 22:13",
                                    sizeText: "5120.0 MB" });
            card.width = 300;
            verify(findChild(card, "ProjectName").truncated);
            for (const objectName of ["ProjectModified", "ProjectSize"]) {
                const text = findChild(card, objectName);
                verify(!text.truncated, objectName);
                verify(text.implicitWidth <= text.width, objectName);
            }
        }

        // A name that looks like markup is a file name like any other.
        function test_texts_are_plain() {
            const card = makeCard({ displayName: "<b>negrito</b>", modifiedText: "<i>x</i>", sizeText: "&amp;" });
            nameMetrics.text = "<b>negrito</b>";
            compare(card.implicitWidth, 32 + Math.max(160, Math.ceil(nameMetrics.advanceWidth)));
            compare(findChild(card, "ProjectName").textFormat, Text.PlainText);
            compare(findChild(card, "ProjectModified").textFormat, Text.PlainText);
            compare(findChild(card, "ProjectSize").textFormat, Text.PlainText);
        }

        function test_clicks_data() {
            return [
                { tag: "Abrir", target: "CardOpenButton", opens: 1, deletes: 0 },
                { tag: "delete", target: "CardDeleteButton", opens: 0, deletes: 1 },
                { tag: "the name", target: "ProjectName", opens: 0, deletes: 0 },
                { tag: "beside the buttons", target: "", opens: 0, deletes: 0 },
            ];
        }

        // Each button raises its callback once with the row's path as it stands, at once.
        function test_clicks(data) {
            const path = "/home/ana/Cenas Antigas/ação & reação.tarv";
            const card = makeCard({ path: path });
            const opens = createTemporaryObject(spyComponent, page, { target: card, signalName: "openProject" });
            const deletes = createTemporaryObject(spyComponent, page, { target: card, signalName: "deleteProject" });
            if (data.target === "")
                mouseClick(card, card.width - 10, card.height - 30);
            else
                mouseClick(findChild(card, data.target));
            compare(opens.count, data.opens);
            compare(deletes.count, data.deletes);
            const spy = data.opens ? opens : data.deletes ? deletes : null;
            if (spy)
                compare(spy.signalArguments[0][0], path);
            verify(findChild(card, "CardOpenButton"), "the card stays as it was");
        }

        // The path is read at the moment of the click, after the row behind the card changed.
        function test_click_uses_the_current_row() {
            const card = makeCard({ path: "./a.tarv" });
            const opens = createTemporaryObject(spyComponent, page, { target: card, signalName: "openProject" });
            card.path = "./b.tarv";
            mouseClick(findChild(card, "CardOpenButton"));
            compare(opens.signalArguments[0][0], "./b.tarv");
        }

        function test_hover_data() {
            return [
                { tag: "card", target: "ProjectModified" },
                { tag: "Abrir", target: "CardOpenButton" },
                { tag: "delete", target: "CardDeleteButton" },
            ];
        }

        // The border lights up wherever the pointer is over the card, its buttons included, and
        // fades between the two colours; each button shows its own highlight as well.
        function test_hover(data) {
            const card = makeCard({});
            const target = findChild(card, data.target);
            mouseMove(page, page.width - 1, page.height - 1);
            verify(!card.hovered);
            compare(card.border.color, Theme.border);

            mouseMove(target);
            verify(card.hovered);
            compare(card.border.color, Theme.border, "the colour fades instead of jumping");
            tryCompare(card.border, "color", Theme.accentTint);
            const open = findChild(card, "CardOpenButton");
            if (data.target === "CardOpenButton")
                tryCompare(open, "opacity", 0.85);
            else
                compare(open.opacity, 1);
            compare(findChild(card, "CardDeleteButtonHover") !== null, data.target === "CardDeleteButton");

            mouseMove(page, page.width - 1, page.height - 1);
            verify(!card.hovered);
            tryCompare(card.border, "color", Theme.border);
            tryCompare(open, "opacity", 1);
            verify(!findChild(card, "CardDeleteButtonHover"));
        }
    }
}
