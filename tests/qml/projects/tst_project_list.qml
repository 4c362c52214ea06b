import QtQuick
import QtQuick.Controls.Fusion
import QtTest
import Hub
import "../elements.js" as Elements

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

        // The cards in model order, with their rectangles in the list's content, measured from
        // its top-left corner: rows added or removed above the cards in view move the content's
        // origin, not the cards.
        function cardsOf(list) {
            const flickable = list.contentItem as Flickable;
            const content = flickable.contentItem;
            return Elements.findAll(content, "ProjectCard").map(card => {
                const p = card.mapToItem(content, 0, 0);
                return { card: card, x: p.x - flickable.originX, y: p.y - flickable.originY, width: card.width,
                         height: card.height };
            }).sort((a, b) => a.y - b.y);
        }

        // How far the list is scrolled down from the top of its content, and scrolling it there.
        function positionOf(list) {
            const flickable = list.contentItem as Flickable;
            return flickable.contentY - flickable.originY;
        }

        function scrollTo(list, position) {
            const flickable = list.contentItem as Flickable;
            flickable.contentY = flickable.originY + position;
            waitForItemPolished(list);
        }

        // The most the list scrolls down.
        function endOf(list) {
            return Math.max(0, list.contentHeight - list.height);
        }

        // The card whose rectangle holds the point of the list.
        function cardAt(list, x, y) {
            for (const entry of cardsOf(list)) {
                const p = entry.card.mapFromItem(list, x, y);
                if (entry.card.contains(p))
                    return entry.card;
            }
            return null;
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
            scrollTo(list, 150);
            const before = cardsOf(list).map(entry => entry.card);

            rows.setProperty(2, "sizeText", "2.0 KB");
            rows.set(3, { path: "./d.tarv", modifiedText: "14/11/2023 22:13", displayName: "d", sizeText: "412 B" });
            waitForItemPolished(list);

            const after = cardsOf(list).map(entry => entry.card);
            compare(after.length, before.length);
            for (let i = 0; i < after.length; ++i)
                verify(after[i] === before[i], "card " + i + " kept");
            compare(after[2].sizeText, "2.0 KB");
            compare(positionOf(list), 150);
        }

        function test_hover_follows_a_push_under_a_still_pointer_data() {
            return [
                { tag: "the row under the pointer changed", change: "size" },
                { tag: "a row deleted below the view", change: "delete below" },
                { tag: "a row deleted above the view", change: "delete above" },
                { tag: "a newer row first", change: "newer first" },
            ];
        }

        // The pointer rests over a card while a push arrives: the card under it afterwards is the
        // row now at that index, and it alone shows the highlight.
        function test_hover_follows_a_push_under_a_still_pointer(data) {
            for (let i = 0; i < 100; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "p" + i,
                              sizeText: "1 B" });
            const list = makeList(600, 700);
            const pitch = cardsOf(list)[0].height + 12;
            scrollTo(list, 50 * pitch);
            const point = Qt.point(100, 300);
            mouseMove(list, point.x, point.y);
            const before = cardAt(list, point.x, point.y);
            verify(before);
            tryVerify(() => before.hovered, 5000, "hovered before the push");
            let at = 0;
            while (rows.get(at).path !== before.path)
                ++at;

            if (data.change === "size")
                rows.setProperty(at, "sizeText", "2.0 KB");
            else if (data.change === "delete below")
                rows.remove(90);
            else if (data.change === "delete above")
                rows.remove(10);
            else
                rows.insert(0, { path: "./n.tarv", modifiedText: "14/11/2023 22:14", displayName: "n", sizeText: "1 B" });
            waitForItemPolished(list);

            const after = cardAt(list, point.x, point.y);
            verify(after);
            compare(after.path, rows.get(at).path, "the row now at that index");
            if (data.change === "size" || data.change === "delete below")
                verify(after === before, "the same card");
            tryVerify(() => after.hovered, 5000, "hovered after the push");
            for (const entry of cardsOf(list))
                verify(entry.card === after || !entry.card.hovered, entry.card.displayName + " not hovered");
        }

        function test_fewer_rows_while_scrolled_data() {
            return [
                { tag: "the last rows", first: 3, count: 5, rows: 8 },
                { tag: "the first rows", first: 0, count: 5, rows: 8 },
                { tag: "rows in the middle", first: 2, count: 4, rows: 8 },
                { tag: "all but one", first: 1, count: 7, rows: 8 },
                { tag: "a run above the view in a long list", first: 100, count: 50, rows: 1000 },
                { tag: "the last rows of a long list", first: 990, count: 10, rows: 1000 },
            ];
        }

        // Rows going away while the list is scrolled to its end leave it at the new end: the
        // last card 8 above the bottom of the view, with no blank space below it.
        function test_fewer_rows_while_scrolled(data) {
            for (let i = 0; i < data.rows; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "p" + i,
                              sizeText: "1 B" });
            const list = makeList(600, 400);
            const flickable = list.contentItem as Flickable;
            scrollTo(list, endOf(list));
            rows.remove(data.first, data.count);
            waitForItemPolished(list);
            const left = data.rows - data.count;
            if (data.rows === 8)
                compare(cardsOf(list).length, left);
            verify(positionOf(list) <= endOf(list));
            verify(positionOf(list) >= 0);
            fuzzyCompare(positionOf(list), endOf(list), 0.001, "at the new end");
            const cards = cardsOf(list);
            const last = cards[cards.length - 1];
            compare(last.card.path, rows.get(left - 1).path);
            if (left > 1)
                fuzzyCompare(last.y + last.height, list.contentHeight - 8, 0.001, "the last card at the end");
            verify(last.y + last.height <= positionOf(list) + flickable.height - 8 + 0.001, "the last card in view");
            if (list.contentHeight > flickable.height)
                fuzzyCompare(last.y + last.height, positionOf(list) + flickable.height - 8, 0.001,
                             "no blank space below it");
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

        // Rows added or deleted above the view while it is scrolled down, so that the content's
        // origin is no longer at 0; then back at the top.
        function moveOrigin(list, change) {
            if (change === 0)
                return;
            scrollTo(list, 3000);
            if (change > 0) {
                for (let i = 0; i < change; ++i)
                    rows.insert(0, { path: "./n" + i + ".tarv", modifiedText: "14/11/2023 22:14",
                                     displayName: "n" + i, sizeText: "1 B" });
            } else {
                rows.remove(0, -change);
            }
            waitForItemPolished(list);
            verify((list.contentItem as Flickable).originY !== 0, "the origin moved");
            compare(positionOf(list), 3000);
            scrollTo(list, 0);
        }

        function test_wheel_scrolls_data() {
            return [
                { tag: "a new list", rows: 8, change: 0 },
                { tag: "after rows came above the view", rows: 40, change: 3 },
                { tag: "after rows went from above the view", rows: 40, change: -3 },
            ];
        }

        // The wheel scrolls, from the top to the end and back, wherever the content's origin
        // lies; dragging with the mouse or a finger does not.
        function test_wheel_scrolls(data) {
            for (let i = 0; i < data.rows; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "p" + i,
                              sizeText: "1 B" });
            const list = makeList(600, 400);
            const flickable = list.contentItem as Flickable;
            moveOrigin(list, data.change);
            mouseWheel(list, 300, 200, 0, -120);
            compare(positionOf(list), 72, "three lines a notch");
            for (let i = 0; i < 10 * data.rows; ++i)
                mouseWheel(list, 300, 200, 0, -120);
            compare(positionOf(list), flickable.contentHeight - flickable.height, "stops at the end");
            waitForItemPolished(list);
            const cards = cardsOf(list);
            compare(cards[cards.length - 1].card.path, rows.get(rows.count - 1).path);
            compare(cards[cards.length - 1].y + cards[cards.length - 1].height, positionOf(list) + flickable.height - 8);
            for (let i = 0; i < 10 * data.rows; ++i)
                mouseWheel(list, 300, 200, 0, 120);
            compare(positionOf(list), 0, "stops at the top");
            waitForItemPolished(list);
            compare(cardsOf(list)[0].card.path, rows.get(0).path);
            compare(cardsOf(list)[0].y, 8);
        }

        // The bar shows where the view is in the content, and dragged to either end takes the view
        // there, wherever the content's origin lies.
        function test_scroll_bar_follows_position_data() {
            return [
                { tag: "a new list", change: 0 },
                { tag: "after rows came above the view", change: 3 },
                { tag: "after rows went from above the view", change: -3 },
            ];
        }

        function test_scroll_bar_follows_position(data) {
            for (let i = 0; i < 40; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "p" + i,
                              sizeText: "1 B" });
            const list = makeList(600, 400);
            const bar = list.ScrollBar.vertical;
            moveOrigin(list, data.change);
            scrollTo(list, 1500);
            fuzzyCompare(bar.position, 1500 / list.contentHeight, 1e-9, "the bar's place");
            fuzzyCompare(bar.size, list.height / list.contentHeight, 1e-9, "the bar's size");

            const thumb = bar.contentItem;
            const grip = thumb.mapToItem(bar, thumb.width / 2, thumb.height / 2);
            mouseDrag(bar, grip.x, grip.y, 0, bar.height, Qt.LeftButton, Qt.NoModifier, 10);
            fuzzyCompare(positionOf(list), endOf(list), 0.001, "dragged to the end");
            waitForItemPolished(list);
            const cards = cardsOf(list);
            compare(cards[cards.length - 1].card.path, rows.get(rows.count - 1).path);

            const back = thumb.mapToItem(bar, thumb.width / 2, thumb.height / 2);
            mouseDrag(bar, back.x, back.y, 0, -bar.height, Qt.LeftButton, Qt.NoModifier, 10);
            fuzzyCompare(positionOf(list), 0, 0.001, "dragged to the top");
            waitForItemPolished(list);
            compare(cardsOf(list)[0].card.path, rows.get(0).path);
            compare(cardsOf(list)[0].y, 8);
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
            scrollTo(list, 100);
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
            compare(positionOf(list), 100);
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

            scrollTo(list, flickable.contentHeight - flickable.height);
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
            verify(last.y >= positionOf(list) && last.y + last.height <= positionOf(list) + flickable.height,
                   "in view");
        }

        function test_rows_added_or_removed_keep_scroll_data() {
            return [
                { tag: "deleted in view", index: 502, count: -1 },
                { tag: "deleted below the view", index: 700, count: -1 },
                { tag: "deleted above the view", index: 100, count: -1 },
                { tag: "the last deleted while at the end", index: 999, count: -1, atEnd: true },
                { tag: "a run deleted above the view", index: 100, count: -3 },
                { tag: "deleted just above the view", index: 498, count: -1 },
                { tag: "a run deleted across the top of the view", index: 497, count: -5 },
                { tag: "a newer row first", index: 0, count: 1 },
                { tag: "rows added above the view", index: 300, count: 2 },
                { tag: "added just above the view", index: 499, count: 1 },
                { tag: "added in view", index: 502, count: 1 },
                { tag: "added below the view", index: 700, count: 1 },
                { tag: "a newer row first while at the end", index: 0, count: 1, atEnd: true },
            ];
        }

        // Rows added or deleted anywhere leave the scroll position as it was, so the view shows
        // the rows now at the indices it showed; the column stays in place, and no card that
        // stays is made again.
        function test_rows_added_or_removed_keep_scroll(data) {
            for (let i = 0; i < 1000; ++i)
                rows.append({ path: "./p" + i + ".tarv", modifiedText: "14/11/2023 22:13", displayName: "p" + i,
                              sizeText: "1 B" });
            const list = makeList(600, 700);
            const flickable = list.contentItem as Flickable;
            const cardHeight = cardsOf(list)[0].height;
            const pitch = cardHeight + 12;
            const start = data.atEnd ? endOf(list) : 500 * pitch;
            scrollTo(list, start);
            const shown = cardsOf(list).filter(entry => entry.y >= start && entry.y < start + 700)
                                        .map(entry => entry.card.path);
            const made = {};
            for (const entry of cardsOf(list))
                made[entry.card.path] = entry.card;

            if (data.count < 0) {
                rows.remove(data.index, -data.count);
            } else {
                for (let i = 0; i < data.count; ++i)
                    rows.insert(data.index + i, { path: "./n" + i + ".tarv", modifiedText: "14/11/2023 22:14",
                                                  displayName: "n" + i, sizeText: "1 B" });
            }
            waitForItemPolished(list);
            const n = 1000 + data.count;
            compare(list.contentHeight, n * cardHeight + 12 * (n - 1) + 16);
            const expected = data.atEnd && data.count < 0 ? endOf(list) : start;
            fuzzyCompare(positionOf(list), expected, 0.001, "scroll position");
            const index = {};
            for (let i = 0; i < rows.count; ++i)
                index[rows.get(i).path] = i;
            for (const entry of cardsOf(list)) {
                compare(entry.x, 8);
                fuzzyCompare(entry.y, 8 + index[entry.card.path] * pitch, 0.001, entry.card.displayName);
                if (made[entry.card.path] !== undefined)
                    verify(made[entry.card.path] === entry.card, entry.card.displayName + " kept its card");
            }
            const now = cardsOf(list).filter(entry => entry.y >= positionOf(list)
                                             && entry.y < positionOf(list) + 700).map(entry => entry.card.path);
            const atIndices = [];
            for (let i = 0; i < rows.count; ++i) {
                const y = 8 + i * pitch;
                if (y >= positionOf(list) && y < positionOf(list) + 700)
                    atIndices.push(rows.get(i).path);
            }
            compare(now, atIndices, "the rows now at the indices in view");
            // A row deleted in or below the view takes no other row out of it.
            if (data.count === -1 && data.index >= 500) {
                for (const path of shown)
                    verify(path === "./p" + data.index + ".tarv" || now.includes(path), path + " still in view");
            }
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
            scrollTo(list, flickable.contentHeight - flickable.height);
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
