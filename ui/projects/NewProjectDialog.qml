import QtQuick
import Hub

// The dialog that asks for a new project's name, drawn over the whole projects page.
Item {
    id: root

    // The name field's starting text.
    property string newProjectName: ""

    // The field's whole text after every edit.
    signal newProjectNameEdited(string name)
    signal createProject(string name)
    signal cancelNewProject()
}
