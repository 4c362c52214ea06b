import QtQuick
import Hub

// One change of a version: an accent bullet beside a muted text. The card gives the line at most
// its inner width; a text that does not fit beside the bullet wraps and the line grows taller.
Item {
    id: root

    property string text: ""

    // The bullet and its gap always keep their room; only the text may shrink.
    readonly property real minimumWidth: change.x

    implicitWidth: change.x + Math.ceil(change.implicitWidth)
    implicitHeight: Math.max(Math.ceil(bullet.implicitHeight), Math.ceil(change.implicitHeight))

    HubText {
        id: bullet
        objectName: "bullet"
        width: 12
        height: root.height
        text: "•"
        color: Theme.accent
        font.pixelSize: Theme.fontSmall
    }

    HubText {
        id: change
        objectName: "changeText"
        x: bullet.width + 6
        width: Math.max(0, root.width - x)
        height: root.height
        text: root.text
        color: Theme.textMuted
        font.pixelSize: Theme.fontSmall
        // Breaks between words; a single word wider than the line is broken rather than cut off.
        wrapMode: Text.Wrap
    }
}
