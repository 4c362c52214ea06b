import QtQuick
import Hub

// The about page: the product panel and the version history in one scrolling column, centred
// in the page while it fits and scrolled from its top when it does not.
Rectangle {
    id: root

    property string currentVersion: ""
    property var versionModel: null

    objectName: "AboutPage"
    color: Theme.surface

    // How narrow the page can get before it scrolls sideways: the widest one-line text or
    // history line. The description wraps and asks for no width of its own.
    readonly property real minimumColumnWidth: {
        let widest = Math.max(Math.ceil(title.implicitWidth), Math.ceil(heading.implicitWidth),
                              Math.max(Math.ceil(productName.implicitWidth),
                                       Math.ceil(versionLine.implicitWidth)) + 48)
        for (let i = 0; i < history.count; ++i) {
            const entry = history.itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    ScrollPane {
        id: scroll
        objectName: "AboutScroll"
        anchors.fill: parent

        // The content never shrinks below what the column needs, so nothing in it is squeezed;
        // beyond that it takes the whole page. (Read from the page, not the view: the view's own
        // size feeds back into its content size during construction.)
        contentWidth: Math.max(root.width, root.minimumColumnWidth + 48)
        contentHeight: Math.max(root.height, pageColumn.implicitHeight + 48)

        Item {
            width: scroll.contentWidth
            height: scroll.contentHeight

            Column {
                id: pageColumn
                objectName: "AboutColumn"
                x: 24
                // The spare height is split evenly above and below the column.
                y: (parent.height - implicitHeight) / 2
                width: parent.width - 48

                HubText {
                    id: title
                    objectName: "AboutTitle"
                    width: parent.width
                    height: Math.ceil(implicitHeight)
                    horizontalAlignment: Text.AlignHCenter
                    text: "Sobre"
                    color: Theme.textPrimary
                    font.family: Theme.displayFamily
                    font.pixelSize: Theme.fontTitleLarge
                    font.weight: Theme.weightBold
                }

                Item {
                    width: parent.width
                    height: 24
                }

                Rectangle {
                    objectName: "ProductPanel"
                    width: parent.width
                    height: panelColumn.implicitHeight + 48
                    color: Theme.surfaceRaised
                    border.color: Theme.border
                    border.width: Theme.borderWidthThin
                    radius: Theme.radiusPanel

                    Column {
                        id: panelColumn
                        x: 24
                        y: 24
                        width: parent.width - 48
                        spacing: 8

                        HubText {
                            id: productName
                            objectName: "AboutProductName"
                            width: parent.width
                            height: Math.ceil(implicitHeight)
                            horizontalAlignment: Text.AlignHCenter
                            text: "Tarvendale"
                            color: Theme.textPrimary
                            font.family: Theme.displayFamily
                            font.pixelSize: Theme.fontDisplay
                            font.weight: Theme.weightExtraBold
                        }

                        HubText {
                            id: versionLine
                            objectName: "AboutVersionLine"
                            width: parent.width
                            height: Math.ceil(implicitHeight)
                            horizontalAlignment: Text.AlignHCenter
                            text: "v" + root.currentVersion
                            color: Theme.accent
                            font.family: Theme.displayFamily
                            font.pixelSize: Theme.fontLead
                            font.weight: Theme.weightSemiBold
                        }

                        Item {
                            width: parent.width
                            height: 8
                        }

                        HubText {
                            objectName: "AboutDescription"
                            width: parent.width
                            height: Math.ceil(implicitHeight)
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Editor de animação procedural baseado em nós."
                            color: Theme.textMuted
                            font.pixelSize: Theme.fontControl
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: 24
                }

                HubText {
                    id: heading
                    objectName: "HistoryHeading"
                    width: parent.width
                    height: Math.ceil(implicitHeight)
                    horizontalAlignment: Text.AlignHCenter
                    text: "Histórico de Versões"
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontHeading
                    font.weight: Theme.weightBold
                }

                Item {
                    width: parent.width
                    height: 12
                }

                Repeater {
                    id: history
                    model: root.versionModel

                    // The delegate is created in this file's context and sees its ids; the Qt 6.4
                    // linter does not follow them into a component.
                    // qmllint disable unqualified
                    HistoryEntry {
                        width: pageColumn.width
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
