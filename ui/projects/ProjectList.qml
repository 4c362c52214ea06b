pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Hub

// The scrolling column of project cards, one per row of the model, in model order.
//
// The cards stand 8 from every edge and at least 12 apart; when they are fewer than the height
// holds, the first stays at the top, the last moves to the bottom and the gaps between them grow
// equally. Each card is as wide as its texts ask, up to the list's width.
ScrollView {
    id: root

    // The page's projectModel: a list model with the roles path, modifiedText, displayName and
    // sizeText. It is updated in place, so cards, hover and scroll position survive each push.
    property var model: null

    signal openProject(string path)
    signal deleteProject(string path)

    // The column at its minimum: every card at its minimum size, 12 apart, with the padding.
    readonly property real minimumContentWidth: column.implicitWidth + 16
    readonly property real minimumContentHeight: column.implicitHeight + 16
    readonly property real innerWidth: contentWidth - 16
    // What each gap gets beyond its 12 when the cards leave height over.
    readonly property real extraGap: cards.count > 1
                                     ? (contentHeight - minimumContentHeight) / (cards.count - 1) : 0

    objectName: "ProjectList"
    // A bar stands for as long as its direction has more than the list shows, instead of
    // appearing only while the list moves or the pointer is over it.
    ScrollBar.vertical.policy: root.ScrollBar.vertical.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    ScrollBar.horizontal.policy: root.ScrollBar.horizontal.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    contentWidth: Math.max(availableWidth, minimumContentWidth)
    contentHeight: Math.max(availableHeight, minimumContentHeight)

    // The content cannot be dragged, by mouse or by touch; the wheel and the scroll bars move it.
    Component.onCompleted: {
        const flickable = contentItem as Flickable;
        flickable.interactive = false;
        flickable.boundsBehavior = Flickable.StopAtBounds;
    }

    Item {
        width: root.contentWidth
        height: root.contentHeight

        // A flickable that is not interactive ignores the wheel, so the list scrolls itself.
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => root.scrollByWheel(event)
        }

        // Each row sits in a slot as large as its card's minimum, so that the column measures
        // the minimum size of its cards; the card itself takes its own width and moves down by
        // the gaps' share of the free height.
        Column {
            id: column

            x: 8
            y: 8
            spacing: 12

            Repeater {
                id: cards

                model: root.model

                delegate: Item {
                    id: slot

                    required property int index
                    required property string path
                    required property string modifiedText
                    required property string displayName
                    required property string sizeText

                    width: card.minimumWidth
                    height: card.implicitHeight

                    ProjectCard {
                        id: card

                        y: slot.index * root.extraGap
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
        }
    }

    function scrollByWheel(event: WheelEvent) {
        const flickable = contentItem as Flickable;
        let delta = event.pixelDelta;
        if (delta.x === 0 && delta.y === 0) {
            // A notch of the wheel is 120 units: three lines of 24 pixels, as far as the
            // toolkit's own scroll views move for one notch.
            const step = Qt.styleHints.wheelScrollLines * 24 / 120;
            delta = Qt.point(event.angleDelta.x * step, event.angleDelta.y * step);
        }
        const maxX = Math.max(0, flickable.contentWidth - flickable.width);
        const maxY = Math.max(0, flickable.contentHeight - flickable.height);
        flickable.contentX = Math.min(maxX, Math.max(0, flickable.contentX - delta.x));
        flickable.contentY = Math.min(maxY, Math.max(0, flickable.contentY - delta.y));
    }
}
