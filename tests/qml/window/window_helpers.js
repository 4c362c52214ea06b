.pragma library

// Helpers shared by the window's tests: building the real window and reading its elements.

function createWindow(properties) {
    const component = Qt.createComponent("qrc:/Hub/ui/window/HubWindow.qml")
    if (component.status !== 1 /* Component.Ready */)
        throw new Error(component.errorString())
    return component.createObject(null, properties || {})
}

// Every item under `item` (itself included) whose objectName is `name`, in tree order.
function findAll(item, name) {
    let found = []
    if (item.objectName === name)
        found.push(item)
    const children = item.children
    for (let i = 0; children && i < children.length; ++i)
        found = found.concat(findAll(children[i], name))
    return found
}

function entry(window, label) {
    return findAll(window.contentItem, "NavItem").find(item => item.label === label)
}

function part(item, name) {
    return findAll(item, name)[0] || null
}

const labels = ["Projetos", "Instalações", "Sobre"]
const hosts = ["ProjectsPageHost", "InstallationsPageHost", "AboutPageHost"]
