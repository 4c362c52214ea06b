import QtQuick
import Hub

// Marks the card of the version the hub counts as current.
Badge {
    objectName: "CurrentVersionBadge"
    text: "atual"
    background: Theme.accentTint
    textColor: Theme.accent
}
