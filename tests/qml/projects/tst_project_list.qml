import QtQuick
import QtQuick.Controls
import QtTest
import Hub

Item {
    id: page

    width: 900
    height: 700

    ListModel {
        id: rows
    }

    // What the hub's own model adds: the widest never-cut text over all rows.
    ListModel {
        id: measuredRows

        property int widestCaptionWidth: 0
    }

    Component {
        id: listComponent

        ProjectList {
            model: rows
        }
    }

    Component {
        id: spyComponent

        SignalSpy {}
    }

    TestCase {
        name: "ProjectList"
        when: windowShown

        function init() {
            rows.clear();
            measuredRows.clear();
            measuredRows.widestCaptionWidth = 0;
        }

        function fill(names) {
            for (const name of names)
                rows.append({ path: "./" + name + ".tarv", modifiedText: "14/11/2023 22:13", displayName: name,
                              sizeText: "412 B" });
        }

        function makeList(width, height) {
            const list = createTemporaryObject(listComponent, page, { width: width, height: height });
            verify(list);
            waitForItemPolished(list);
            return list;
        }

        // The cards in model order, with their rectangles in the list's content.
        function cardsOf(list) {
            const content = (list.contentItem as Flickable).contentItem;
            const found = [];
            collect(content, found);
            return found.map(card => {
                const p = card.mapToItem(content, 0, 0);
                return { card: card, x: p.x, y: p.y, width: card.width, height: card.height };
            }).sort((a, b) => a.y - b.y);
        }

        function collect(item, found) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.objectName === "ProjectCard")
                    found.push(child);
                else
                    collect(child, found);
            }
        }

        // Drawn, not only laid out: at rest, without the pointer over it.
        function barShown(bar) {
            return bar.visible && bar.contentItem.opacity > 0 && bar.size < 1;
        }

        function test_placement_data() {
            return [
                { tag: "one row", names: ["Cena"], height: 500 },
                { tag: "two rows", names: ["Cena", "Outra"], height: 500 },
                { tag: "three rows", names: ["Cena", "Outra", "Terceira"], height: 500 },
                { tag: "three rows that just fit", names: ["a", "b", "c"], height: 0 },
                { tag: "overflowing rows", names: ["a", "b", "c", "d", "e", "f", "g"], height: 400 },
            ];
        }

        // Cards at x 8 from y 8; when they fit, the last ends 8 above the bottom and the gaps are
        // equal; when they do not, they follow 12 apart and the content grows to hold them.
        function test_placement(data) {
            fill(data.names);
            const n = data.names.length;
            const probe = makeList(600, 500);
            const cardHeight = cardsOf(probe)[0].height;
            const minimum = n * cardHeight + 12 * (n - 1) + 16;
            probe.destroy();
            const height = data.height > 0 ? data.height : minimum;
            const list = makeList(600, height);
            const cards = cardsOf(list);
            compare(cards.length, n);
            const fits = minimum <= height;
            compare(list.contentHeight, fits ? height : minimum);
            compare(barShown(list.ScrollBar.vertical), !fits, "vertical bar shown exactly when needed");
            verify(!barShown(list.ScrollBar.horizontal), "no horizontal bar");
            const gap = n > 1 ? (list.contentHeight - 16 - n * cardHeight) / (n - 1) : 0;
            if (!fits)
                fuzzyCompare(gap, 12, 0.001);
            for (let i = 0; i < n; ++i) {
                compare(cards[i].card.displayName, data.names[i], "model order");
                compare(cards[i].x, 8);
                fuzzyCompare(cards[i].y, 8 + i * (cardHeight + gap), 0.001, "card " + i + " y");
                compare(cards[i].width, cards[i].card.implicitWidth);
                compare(cards[i].height, cards[i].card.implicitHeight);
            }
            if (n > 1)
                fuzzyCompare(cards[n - 1].y + cardHeight, list.contentHeight - 8, 0.001, "last card's bottom");
        }

        // Each card is as wide as its own texts ask, up to the list's width less the padding.
        function test_widths() {
            fill(["Cena", "Uma animação procedural com um nome tão comprido que não cabe na lista de forma alguma"]);
            const list = makeList(400, 500);
            const cards = cardsOf(list);
            compare(cards[0].width, 192);
            verify(cards[1].card.implicitWidth > 384);
            compare(cards[1].width, 384);
            compare(list.contentWidth, 400);
            verify(!barShown(list.ScrollBar.horizontal));

            // Given the room, it takes its own width and no more.
            list.width = 1000;
            waitForItemPolished(list);
            verify(cards[1].card.implicitWidth < 984);
            compare(cardsOf(list)[1].width, cards[1].card.implicitWidth);
        }

        // Narrower than a card's minimum, the content keeps the minimum and scrolls sideways;
        // widening the list again gives the room back.
        function test_narrow_list_scrolls_sideways() {
            fill(["Cena", "Outra com nome maior"]);
            const list = makeList(120, 500);
            const cards = cardsOf(list);
            compare(cards[0].width, 192);
            compare(cards[1].width, 192);
            compare(list.contentWidth, 208);
            verify(barShown(list.ScrollBar.horizontal));

            list.width = 600;
            waitForItemPolished(list);
            compare(list.contentWidth, 600);
            verify(!barShown(list.ScrollBar.horizontal));
            compare(cardsOf(list)[1].width, cardsOf(list)[1].card.implicitWidth);
        }

        // Rows replaced in place keep their cards, their hover and the scroll position.
        function test_push_keeps_cards_and_scroll() {
            fill(["a", "b", "c", "d", "e", "f", "g", "h"]);
            const list = makeList(600, 400);
            const flickable = list.contentItem as Flickable;
            flickable.contentY = 150;
            const before = cardsOf(list).map(entry => entry.card);

            rows.setProperty(2, "sizeText", "2.0 KB");
            rows.set(3, { path: "./d.tarv", modifiedText: "14/11/2023 22:13", displayName: "d", sizeText: "412 B" });
            waitForItemPolished(list);

            const after = cardsOf(list).map(entry => entry.card);
            compare(after.length, before.length);
            for (let i = 0; i < after.length; ++i)
                verify(after[i] === before[i], "card " + i + " kept");
            compare(after[2].sizeText, "2.0 KB");
            compare(flickable.contentY, 150);
        }

        // Rows going away while the list is scrolled to its end leave it at the new end.
        function test_fewer_rows_while_scrolled() {
            fill(["a", "b", "c", "d", "e", "f", "g", "h"]);
            const list = makeList(600, 400);
            const flickable = list.contentItem as Flickable;
            flickable.contentY = flickable.contentHeight - flickable.height;
            rows.remove(3, 5);
            waitForItemPolished(list);
            compare(cardsOf(list).length, 3);
            verify(flickable.contentY <= Math.max(0, flickable.contentHeight - flickable.height));
            verify(flickable.contentY >= 0);
        }

        function test_forwarded_clicks_data() {
            return [
                { tag: "Abrir", button: "CardOpenButton", signalName: "openProject" },
                { tag: "delete", button: "CardDeleteButton", signalName: "deleteProject" },
            ];
        }

        function test_forwarded_clicks(data) {
            fill(["a", "b", "c"]);
            const list = makeList(600, 600);
            const opens = createTemporaryObject(spyComponent, page, { target: list, signalName: "openProject" });
            const deletes = createTemporaryObject(spyComponent, page, { target: list, signalName: "deleteProject" });
            mouseClick(findChild(cardsOf(list)[1].card, data.button));
            const spy = data.signalName === "openProject" ? opens : deletes;
            const other = spy === opens ? deletes : opens;
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], "./b.tarv");
            compare(other.count, 0);
        }

        // The wheel scrolls; dragging with the mouse or a finger does not.
        function test_wheel_scrolls() {
            fill(["a", "b", "c", "d", "e", "f", "g", "h"]);
            const list = makeList(600, 400);
            const flickable = list.contentItem as Flickable;
            mouseWheel(list, 300, 200, 0, -120);
            compare(flickable.contentY, 72, "three lines a notch");
            for (let i = 0; i < 40; ++i)
                mouseWheel(list, 300, 200, 0, -120);
            compare(flickable.contentY, flickable.contentHeight - flickable.height, "stops at the end");
            for (let i = 0; i < 40; ++i)
                mouseWheel(list, 300, 200, 0, 120);
            compare(flickable.contentY, 0, "stops at the top");
        }

        function test_drag_does_not_scroll_data() {
            return [
                { tag: "mouse on a card", touch: false, x: 100, y: 60 },
                { tag: "mouse between cards", touch: false, x: 500, y: 60 },
                { tag: "touch on a card", touch: true, x: 100, y: 60 },
                { tag: "touch between cards", touch: true, x: 500, y: 60 },
            ];
        }

        function test_drag_does_not_scroll(data) {
            fill(["a", "b", "c", "d", "e", "f", "g", "h"]);
            const list = makeList(600, 400);
            const flickable = list.contentItem as Flickable;
            flickable.contentY = 100;
            if (data.touch) {
                const touch = touchEvent(list);
                touch.press(0, list, data.x, data.y + 200).commit();
                for (let step = 1; step <= 10; ++step)
                    touch.move(0, list, data.x, data.y + 200 - 15 * step).commit();
                touch.release(0, list, data.x, data.y + 50).commit();
            } else {
                mouseDrag(list, data.x, data.y + 200, 0, -150, Qt.LeftButton, Qt.NoModifier, 10);
            }
            verify(!flickable.moving);
            compare(flickable.contentY, 100);
        }

        // However many rows, only the cards in view and a margin beyond exist; the content still
        // has the height of them all, and at its end shows the last project with its texts.
        function test_many_rows_make_cards_in_view_only() {
            const n = 10000;
            for (let i = 0; i < n; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "Projeto " + i,
                              sizeText: i + " B" });
            const list = makeList(600, 700);
            const flickable = list.contentItem as Flickable;
            const cardHeight = cardsOf(list)[0].height;
            const view = flickable as ListView;
            const margin = view.cacheBuffer + Math.max(view.displayMarginBeginning, view.displayMarginEnd);
            const most = Math.ceil((list.height + 2 * margin) / (cardHeight + 12)) + 2;
            verify(most < 25);
            verify(cardsOf(list).length <= most, cardsOf(list).length + " cards");
            compare(list.contentHeight, n * cardHeight + 12 * (n - 1) + 16);
            verify(barShown(list.ScrollBar.vertical));

            flickable.contentY = flickable.contentHeight - flickable.height;
            waitForItemPolished(list);
            tryVerify(() => cardsOf(list).length <= most, 5000, "cards made at the end");
            const cards = cardsOf(list);
            const last = cards[cards.length - 1];
            compare(last.card.displayName, "Projeto " + (n - 1));
            compare(findChild(last.card, "ProjectName").text, "Projeto " + (n - 1));
            compare(findChild(last.card, "ProjectModified").text, "14/11/2023 22:13");
            compare(findChild(last.card, "ProjectSize").text, (n - 1) + " B");
            compare(last.x, 8);
            fuzzyCompare(last.y, 8 + (n - 1) * (cardHeight + 12), 0.001);
            compare(last.y + last.height, list.contentHeight - 8);
            verify(last.y >= flickable.contentY && last.y + last.height <= flickable.contentY + flickable.height,
                   "in view");
        }

        function test_deletion_keeps_scroll_data() {
            return [
                { tag: "in view", index: 502, scroll: 0 },
                { tag: "below the view", index: 700, scroll: 0 },
                { tag: "above the view", index: 100, scroll: -1 },
                { tag: "the last while at the end", index: 999, scroll: -1 },
            ];
        }

        // A row deleted in or below the view leaves the scroll position as it was; one above it
        // keeps the cards in view in view; the column stays in place either way.
        function test_deletion_keeps_scroll(data) {
            for (let i = 0; i < 1000; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "p" + i,
                              sizeText: "1 B" });
            const list = makeList(600, 700);
            const flickable = list.contentItem as Flickable;
            const cardHeight = cardsOf(list)[0].height;
            const pitch = cardHeight + 12;
            const start = data.index === 999 ? flickable.contentHeight - flickable.height : 500 * pitch;
            flickable.contentY = start;
            waitForItemPolished(list);
            const shown = cardsOf(list).filter(entry => entry.y >= start && entry.y < start + 700)
                                        .map(entry => entry.card.path);
            rows.remove(data.index);
            waitForItemPolished(list);
            const expected = data.index === 999 ? flickable.contentHeight - flickable.height
                                                : data.index < 500 ? start - pitch : start;
            fuzzyCompare(flickable.contentY, expected, 0.001);
            compare(list.contentHeight, 999 * cardHeight + 12 * 998 + 16);
            for (const entry of cardsOf(list)) {
                const row = Number(entry.card.displayName.slice(1));
                const index = row > data.index ? row - 1 : row;
                fuzzyCompare(entry.y, 8 + index * pitch, 0.001, entry.card.displayName);
            }
            const now = cardsOf(list).filter(entry => entry.y >= flickable.contentY
                                             && entry.y < flickable.contentY + 700).map(entry => entry.card.path);
            for (const path of shown)
                verify(path === "./p" + data.index + ".tarv" || now.includes(path), path + " still in view");
        }

        // The content is as wide as the widest card's minimum over all rows, created or not, so a
        // long text far down the list widens the scroll range from the start.
        function test_width_counts_rows_not_made() {
            for (let i = 0; i < 1000; ++i)
                measuredRows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13",
                                      displayName: "p" + i, sizeText: "1 B" });
            measuredRows.widestCaptionWidth = 120;
            const list = createTemporaryObject(listComponent, page, { width: 300, height: 500, model: measuredRows });
            waitForItemPolished(list);
            compare(list.contentWidth, 300, "the button row is wider");
            verify(!barShown(list.ScrollBar.horizontal));

            measuredRows.widestCaptionWidth = 700;
            waitForItemPolished(list);
            compare(list.contentWidth, 32 + 700 + 16);
            verify(barShown(list.ScrollBar.horizontal));
            for (const entry of cardsOf(list))
                compare(entry.width, entry.card.minimumWidth, "cards in view keep their own width");
        }

        function test_odd_rows_data() {
            const longName = "Ç".repeat(127) + "x";
            return [
                { tag: "empty texts", row: { path: "", modifiedText: "", displayName: "", sizeText: "" } },
                { tag: "name of 255 bytes", row: { path: "./" + longName + ".tarv", modifiedText: "14/11/2023 22:13",
                                                   displayName: longName, sizeText: "412 B" } },
                { tag: "wide texts", row: { path: "./w.tarv", modifiedText: "W".repeat(80), displayName: "w",
                                            sizeText: "W".repeat(90) } },
            ];
        }

        // A row of odd texts among ordinary ones keeps the column's spacing, heights and scroll
        // range.
        function test_odd_rows(data) {
            fill(["a", "b", "c", "d", "e", "f"]);
            rows.insert(3, data.row);
            const list = makeList(500, 400);
            const flickable = list.contentItem as Flickable;
            const n = rows.count;
            const cardHeight = cardsOf(list)[0].height;
            compare(list.contentHeight, n * cardHeight + 12 * (n - 1) + 16);
            flickable.contentY = flickable.contentHeight - flickable.height;
            waitForItemPolished(list);
            const cards = cardsOf(list);
            const odd = cards.find(entry => entry.card.path === data.row.path);
            verify(odd, "the odd row has its card");
            compare(odd.height, cardHeight);
            fuzzyCompare(odd.y, 8 + 3 * (cardHeight + 12), 0.001);
            compare(odd.x, 8);
            verify(odd.width >= odd.card.minimumWidth && odd.width <= Math.max(odd.card.minimumWidth, 484));
            compare(cards[cards.length - 1].y + cardHeight, list.contentHeight - 8);
        }
    }
}
