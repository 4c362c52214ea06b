import QtQuick
import Hub

// The dialog that asks for a new project's name, drawn over the whole projects page.
//
// It keeps no name of its own: every edit goes to the page through newProjectNameEdited, and
// the page closes the dialog when it raises cancelNewProject. No key is bound: Enter and Escape
// only edit the field.
//
// A focus scope: the focus that comes back to the dialog goes on to the field if the field had
// it, and to the dialog itself if not.
FocusScope {
    id: root

    // The name field's starting text.
    property string newProjectName: ""
    // What the dialog lays over the page.
    readonly property alias color: backdrop.color

    // The field's whole text after every edit.
    signal newProjectNameEdited(string name)
    signal createProject(string name)
    signal cancelNewProject()

    objectName: "NewProjectDialog"
    anchors.fill: parent
    clip: true

    // Modal for the keyboard as well: the dialog takes the focus from whatever held it (the
    // search field, say) and keeps every key, Tab included, that its field does not use; the
    // field itself gets the focus only when clicked. Closing gives the focus back.
    Keys.onPressed: event => event.accepted = true
    Keys.onReleased: event => event.accepted = true
    Component.onCompleted: {
        focusBefore.item = Window.activeFocusItem;
        forceActiveFocus();
    }
    // Run before the dialog leaves the window: from here on the focus leaving it is its closing.
    Component.onDestruction: {
        focusGuard.enabled = false;
        if (focusBefore.item)
            focusBefore.item.forceActiveFocus();
    }

    QtObject {
        id: focusBefore

        property Item item: null
    }

    // Modal for assistive technology too: a focus request to an element outside the dialog (a
    // text of the sidebar, say) moves the focus there, and one to an element that takes no focus
    // (anything of the page beneath) drops it to the window. As in a desktop modal dialog, the
    // focus stays here: taken away, it comes straight back. Only a window that has lost the
    // focus to another keeps it lost.
    Connections {
        id: focusGuard

        target: root.Window.window
        function onActiveFocusItemChanged() {
            if (!root.activeFocus && root.Window.activeFocusItem)
                root.forceActiveFocus();
        }
    }

    Rectangle {
        id: backdrop

        anchors.fill: parent
        color: Theme.backdrop
    }

    // The dialog is modal: the pointer, hover and wheel stop at the backdrop, so nothing on the
    // page beneath reacts while it is open.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: box

        objectName: "NewProjectBox"
        // Centred; a page too low for the box keeps it 8 below its top and cuts off the rest.
        x: (root.width - width) / 2
        y: Math.max(8, (root.height - height) / 2)
        width: 320
        height: content.implicitHeight + 48
        color: Theme.surfaceRaised
        border.color: Theme.border
        border.width: Theme.borderWidthThin
        radius: Theme.radiusCard

        Column {
            id: content

            x: 24
            y: 24
            width: 272
            spacing: 12

            HubText {
                objectName: "NewProjectTitle"
                width: parent.width
                height: Math.ceil(implicitHeight)
                text: "Novo Projeto"
                color: Theme.textPrimary
                font.family: Theme.displayFamily
                font.pixelSize: Theme.fontHeading
                font.weight: Theme.weightBold
                horizontalAlignment: Text.AlignHCenter
            }

            Item {
                width: parent.width
                height: 8
            }

            HubText {
                objectName: "NewProjectLabel"
                width: parent.width
                height: Math.ceil(implicitHeight)
                text: "Nome do projeto:"
                color: Theme.textMuted
                font.pixelSize: Theme.fontBody
            }

            Rectangle {
                objectName: "NameField"
                width: parent.width
                height: 36
                color: Theme.surface
                border.color: Theme.border
                border.width: Theme.borderWidthThin
                radius: Theme.radiusControl

                TextInput {
                    id: nameInput

                    objectName: "NameInput"
                    x: 8
                    y: 4
                    width: 256
                    height: 28
                    text: root.newProjectName
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontControl
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    selectByMouse: true
                    selectionColor: StylePalette.accent
                    selectedTextColor: StylePalette.contrast
                    Accessible.role: Accessible.EditableText

                    // Typing, pasting and cutting, and a value set through assistive technology,
                    // which changes the text without an edit signal. The page's own name coming
                    // back into the field is not an edit.
                    onTextChanged: {
                        if (text !== root.newProjectName)
                            root.newProjectNameEdited(text);
                    }
                }
            }

            Item {
                width: parent.width
                height: 12
            }

            Item {
                objectName: "NewProjectButtons"
                width: parent.width
                height: 48

                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    y: 8
                    spacing: 8

                    OutlineButton {
                        objectName: "CancelButton"
                        height: 32
                        text: "Cancelar"
                        background: Theme.transparent
                        textColor: Theme.textMuted
                        onClicked: root.cancelNewProject()
                    }

                    // The name goes as typed, blanks and all: the logic decides what it means.
                    PrimaryButton {
                        objectName: "CreateButton"
                        height: 32
                        text: "Criar"
                        onClicked: {
                            root.createProject(nameInput.text);
                            root.cancelNewProject();
                        }
                    }
                }
            }
        }
    }
}
