.pragma library
.import "../elements.js" as Elements

// Helpers shared by the window's tests: building the real window and reading its elements.

function createWindow(properties) {
    const component = Qt.createComponent("qrc:/Hub/ui/window/HubWindow.qml")
    if (component.status !== 1 /* Component.Ready */)
        throw new Error(component.errorString())
    return component.createObject(null, properties || {})
}

function entry(window, label) {
    return Elements.findAll(window.contentItem, "NavItem").find(item => item.label === label)
}

const labels = ["Projetos", "Instalações", "Sobre"]
const hosts = ["ProjectsPageHost", "InstallationsPageHost", "AboutPageHost"]
