.pragma library
.import "elements.js" as Elements

// Geometry for the Quick Tests: an element's rectangle in another's coordinates, compared with
// the rectangle the layout formulas give, and the cells a Column has placed.

// Formulas that halve or centre measured text sizes differ from the layout's own arithmetic
// in the last bits only; this is far below a visible fraction of a pixel.
const tolerance = 1e-6

// The rectangle of `item` in the coordinates of `reference`.
function rectIn(item, reference) {
    const p = item.mapToItem(reference, 0, 0)
    return Qt.rect(p.x, p.y, item.width, item.height)
}

// Fails `testCase` unless `actual` has the position and size of `expected` (a Qt.rect).
function compareRect(testCase, actual, expected, what) {
    for (const key of ["x", "y", "width", "height"])
        testCase.fuzzyCompare(actual[key], expected[key], tolerance, what + " " + key)
}

// A Column places its children when the scene is next polished; wait for that, not for a clock.
function settle(testCase, column) {
    testCase.tryVerify(() => !testCase.isPolishScheduled(column), 5000)
}

// A page made from `component` under `testCase`, once the Column named `columnName` in it has
// placed its cells.
function createSettled(testCase, component, properties, columnName) {
    const page = testCase.createTemporaryObject(component, testCase, properties)
    testCase.verify(page, "the page was created")
    settle(testCase, testCase.findChild(page, columnName))
    return page
}

// The entries named `objectName` in `column`, in the order of their model rows (a Repeater's
// delegates need not stand in that order among the column's children).
function entriesOf(column, objectName) {
    return Elements.findAll(column, objectName).sort((a, b) => a.index - b.index)
}
