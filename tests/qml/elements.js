.pragma library

// Finding the elements of a tree by their objectName, for every Quick Test.

// Every item under `item` (itself included) whose objectName is `name`, in tree order.
function findAll(item, name) {
    let found = []
    if (item.objectName === name)
        found.push(item)
    // A list property is indexable but not iterable.
    const children = item.children
    for (let i = 0; children && i < children.length; ++i)
        found = found.concat(findAll(children[i], name))
    return found
}

// The first of them, or null.
function first(item, name) {
    return findAll(item, name)[0] || null
}
