pragma ComponentBehavior: Bound

import QtQuick
import Hub

// The scrolling column of project cards, one per row of the model, in model order.
//
// The cards stand 8 from every edge and at least 12 apart; when they are fewer than the height
// holds, the first stays at the top, the last moves to the bottom and the gaps between them grow
// equally. Each card is as wide as its texts ask, up to the list's width.
//
// Only the cards in view, and a few beyond, exist; the rest are made as the list scrolls to
// them. Everything the layout needs of the cards it does not hold comes from elsewhere: their
// height from the fonts, which is the same for every card, and the widest of the texts a card
// never cuts from the model.
ScrollPane {
    id: root

    // The page's projectModel: a list model with the roles path, modifiedText, displayName and
    // sizeText. It is updated in place, so cards, hover and scroll position survive each push.
    // A model with a widestCaptionWidth (the widest modified or size text of all its rows) lets
    // the content grow wide enough for a card far down the list; without one only the button
    // row counts. A model with a captionFont is handed the font the cards draw those texts in.
    property var model: null
    // False while the list lies beneath a modal dialog: its cards take no input then, and its
    // scroll bars, which follow the view they scroll, take no request from assistive technology.
    // Disabling the whole list would do as much, but would grey its bars in some styles.
    property bool takesInput: true

    signal openProject(string path)
    signal deleteProject(string path)

    // The card's own layout: 16 above, three lines 6 apart, 18 to the 48-high button row, 16.
    readonly property real cardHeight: 16 + Math.ceil(nameMetrics.height) + 6
                                       + 2 * Math.ceil(captionMetrics.height) + 6 + 18 + 48 + 16
    readonly property real minimumCardWidth: 32 + Math.max(160, model?.widestCaptionWidth ?? 0)

    // The column at its minimum: every card at its minimum size, 12 apart, with the padding.
    readonly property real minimumContentWidth: minimumCardWidth + 16
    readonly property real minimumContentHeight: cards.count * cardHeight + 12 * Math.max(0, cards.count - 1) + 16
    readonly property real innerWidth: cards.contentWidth - 16
    // What each gap gets beyond its 12 when the cards leave height over.
    readonly property real extraGap: cards.count > 1
                                     ? Math.max(0, cards.height - minimumContentHeight) / (cards.count - 1) : 0

    objectName: "ProjectList"

    // The first child, so that the scroll view scrolls it rather than a flickable of its own.
    ListView {
        id: cards

        // How far the view is scrolled down from the top of the content. Rows added or removed
        // above the cards in view leave those cards where they are and move the content's origin
        // instead, so this, not contentY, is the place a push must keep.
        property real scrollPosition: 0

        // Lays out the rows a push added or removed at once, and puts the view back at its place,
        // as far as the new content reaches: the rows now at the indices in view show there. The
        // only move the list makes on its own while laying out is back to its end when the
        // content got shorter, which is where the place is clamped to anyway.
        function keepScrollPosition() {
            forceLayout();
            scrollPosition = Math.max(0, Math.min(scrollPosition, contentHeight - height));
            contentY = originY + scrollPosition;
        }

        model: root.model
        enabled: root.takesInput
        // Cards beyond the visible area exist too; they must not show outside it.
        clip: true
        contentWidth: Math.max(width, root.minimumContentWidth)
        // The content cannot be dragged, by mouse or by touch; the wheel and the scroll bars
        // move it.
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        // No current row: nothing is kept alive, or scrolled to, for its sake.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        // Each slot holds its card with the padding above and below it, so neighbouring slots
        // overlap by what the padding takes from the gap.
        spacing: 12 + root.extraGap - 16
        // Cards are made, at once and not in the background, for about six cards beyond each
        // edge as well: scrolling by a notch or a page never waits for a card, and a short list
        // keeps all its cards.
        displayMarginBeginning: 1000
        displayMarginEnd: 1000
        cacheBuffer: 0

        // The list lays itself out on its next polish; do it now, so that a push or a new height
        // is in place as soon as it has been made, as it is for the rest of the page.
        onSpacingChanged: forceLayout()
        onContentYChanged: scrollPosition = contentY - originY

        // A flickable that is not interactive ignores the wheel, so the list scrolls itself.
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => root.scrollByWheel(event)
        }

        delegate: Item {
            id: slot

            required property string path
            required property string modifiedText
            required property string displayName
            required property string sizeText

            width: card.x + card.width
            // A single card leaves the rest of the height below it.
            height: Math.max(card.y + card.height + 8, cards.count === 1 ? cards.height : 0)

            ProjectCard {
                id: card

                x: 8
                y: 8
                width: Math.max(minimumWidth, Math.min(implicitWidth, root.innerWidth))
                height: implicitHeight
                path: slot.path
                modifiedText: slot.modifiedText
                displayName: slot.displayName
                sizeText: slot.sizeText
                onOpenProject: path => root.openProject(path)
                onDeleteProject: path => root.deleteProject(path)
            }
        }
    }

    FontMetrics {
        id: nameMetrics

        font.pixelSize: Theme.fontControl
        font.weight: Theme.weightBold
    }

    FontMetrics {
        id: captionMetrics

        font.pixelSize: Theme.fontCaption
    }

    // The model measures the texts of rows that have no card in the font the cards draw them in.
    // It keeps the font when the list goes, for the next list to hand it the same.
    Binding {
        target: root.model
        property: "captionFont"
        value: captionMetrics.font
        when: root.model?.captionFont !== undefined
        restoreMode: Binding.RestoreNone
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true

        function onCountChanged() {
            cards.keepScrollPosition();
        }
    }

    function scrollByWheel(event: WheelEvent) {
        let delta = event.pixelDelta;
        if (delta.x === 0 && delta.y === 0) {
            // A notch of the wheel is 120 units: three lines of 24 pixels, as far as the
            // toolkit's own scroll views move for one notch.
            const step = Qt.styleHints.wheelScrollLines * 24 / 120;
            delta = Qt.point(event.angleDelta.x * step, event.angleDelta.y * step);
        }
        // The content spans from its origin, which rows added or removed above the view move.
        const left = cards.originX;
        const top = cards.originY;
        const maxX = left + Math.max(0, cards.contentWidth - cards.width);
        const maxY = top + Math.max(0, cards.contentHeight - cards.height);
        cards.contentX = Math.min(maxX, Math.max(left, cards.contentX - delta.x));
        cards.contentY = Math.min(maxY, Math.max(top, cards.contentY - delta.y));
    }
}
