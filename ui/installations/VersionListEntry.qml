import QtQuick
import Hub

// One row of the installations list: the card itself, fed by the row's roles. The list sets its
// x, y, width and height; its implicit size is the least the card needs. The model updates only
// the roles that changed, so a progress step reaches only the bindings that read progress.
VersionCard {
    required property int index
    required version
    required title
    required change1
    required change2
    required change3
    required change4
    required extraChanges
    required installState
    required progress
    required progressText
    required downloadSizeText
    required isCurrent
    required action
}
