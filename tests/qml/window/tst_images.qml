import QtQuick
import QtTest
import Hub

// The compiled-in images: each must decode from the resources at the size its users lay out.
TestCase {
    id: testCase
    name: "Images"
    when: windowShown

    Component {
        id: imageComponent
        Image {}
    }

    function test_image_data() {
        return [
            { tag: "app-icon", file: "app-icon.png", width: 256, height: 256 },
            { tag: "folder-icon", file: "folder-icon.svg", width: 16, height: 16 },
            { tag: "search-icon", file: "search-icon.svg", width: 18, height: 18 },
            { tag: "trash-icon", file: "trash-icon.svg", width: 24, height: 24 },
            { tag: "install-glyph", file: "install-glyph.svg", width: 48, height: 54 },
        ]
    }

    function test_image(data) {
        const image = createTemporaryObject(imageComponent, testCase,
                                            { source: "qrc:/Hub/ui/images/" + data.file })
        tryCompare(image, "status", Image.Ready, 5000)
        fuzzyCompare(image.implicitWidth, data.width, 1)
        fuzzyCompare(image.implicitHeight, data.height, 1)
    }

    // The install button fits the 4.82275 × 5.44423 glyph into a 16 × 16 box: about 14.2 × 16.
    function test_install_glyph_keeps_its_proportions_in_its_box() {
        const image = createTemporaryObject(imageComponent, testCase, {
            source: "qrc:/Hub/ui/images/install-glyph.svg", width: 16, height: 16,
            sourceSize: Qt.size(16, 16), fillMode: Image.PreserveAspectFit
        })
        tryCompare(image, "status", Image.Ready, 5000)
        fuzzyCompare(image.paintedWidth, 16 * 4.82275 / 5.44423, 0.15)
        compare(image.paintedHeight, 16)
    }
}
