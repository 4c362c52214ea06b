import QtQuick
import QtTest
import Hub
import HubTest
import "../geometry.js" as Geometry

// The two shared buttons: where their content sits, the hover overlay and fade, clicks.
TestCase {
    id: testCase

    name: "Buttons"
    width: 400
    height: 200
    when: windowShown
    // A TestCase is hidden by default; the buttons need a visible parent to get hover events.
    visible: true

    Component {
        id: outlineComponent

        OutlineButton {
            x: 20
            y: 20
            width: 70
            height: 32
            objectName: "Probe"
        }
    }

    Component {
        id: primaryComponent

        PrimaryButton {
            x: 20
            y: 20
            width: 160
            height: 32
            objectName: "Probe"
        }
    }

    // A known colour under the button, so the blended pixels can be worked out.
    Component {
        id: backdropComponent

        Rectangle {
            width: 200
            height: 72
            color: Theme.surfaceRaised
        }
    }

    SignalSpy {
        id: clickSpy

        signalName: "clicked"
    }

    function outline(props) {
        const button = createTemporaryObject(outlineComponent, testCase, props)
        verify(button)
        return button
    }

    function primary(props) {
        const button = createTemporaryObject(primaryComponent, testCase, props)
        verify(button)
        return button
    }

    // The overlay while it is in the scene: a dropped overlay leaves the scene at once, even
    // though the object itself is deleted a little later.
    function overlayOf(button) {
        const overlay = findChild(button, button.objectName + "Hover")
        return overlay && overlay.parent && overlay.visible ? overlay : null
    }

    // The place, among the button's own children, of the child that holds item.
    function drawIndex(button, item) {
        let top = item
        while (top.parent !== button)
            top = top.parent
        for (let i = 0; i < button.children.length; ++i) {
            if (button.children[i] === top)
                return i
        }
        return -1
    }

    function moveAway() {
        mouseMove(testCase, testCase.width - 5, testCase.height - 5)
    }

    function init() {
        moveAway()
        clickSpy.clear()
    }

    // Label form: the label fills the row between paddings of 12, 16 high at y 8; a label
    // wider than that keeps its natural width from the left padding.
    function test_outline_label_data() {
        return [
            { tag: "Abrir 70", text: "Abrir", width: 70 },
            { tag: "Desinstalar 120", text: "Desinstalar", width: 120 },
            { tag: "empty label", text: "", width: 36 },
            { tag: "label wider than the room", text: "Um rótulo muito comprido", width: 70 },
        ]
    }

    function test_outline_label(data) {
        const button = outline({ text: data.text, width: data.width })
        const label = findChild(button, "ProbeLabel")
        verify(label)
        compare(label.text, data.text)
        Geometry.compareRect(testCase, Geometry.rectIn(label, button),
                             Qt.rect(12, 8, Math.max(data.width - 24, label.implicitWidth), 16),
                             "label")
        compare(label.horizontalAlignment, Text.AlignHCenter)
        compare(label.verticalAlignment, Text.AlignVCenter)
        compare(label.font.pixelSize, Theme.fontBody)
        compare(label.font.weight, Theme.weightMedium)
        compare(button.implicitWidth, label.implicitWidth + 24)
        compare(button.implicitHeight, 32)
    }

    // An icon of the label form is drawn centred over the button, whatever the button's size.
    function test_outline_icon_data() {
        return [
            { tag: "magnifier", width: 36, iconSize: 18, source: "qrc:/Hub/ui/images/search-icon.svg" },
            { tag: "delete", width: 68, iconSize: 16, source: "qrc:/Hub/ui/images/trash-icon.svg" },
        ]
    }

    function test_outline_icon(data) {
        const button = outline({ text: "", width: data.width, icon: data.source, iconSize: data.iconSize })
        const icon = findChild(button, "ProbeIcon")
        verify(icon)
        verify(icon.visible)
        Geometry.compareRect(testCase, Geometry.rectIn(icon, button),
                             Qt.rect((data.width - data.iconSize) / 2, (32 - data.iconSize) / 2,
                            data.iconSize, data.iconSize),
                             "icon")
    }

    function test_outline_without_icon_shows_none() {
        const button = outline({ text: "Cancelar" })
        verify(!findChild(button, "ProbeIcon").visible)
    }

    // Folder form: the 16 × 16 icon at 8, 8, then the path from x 30, centred on the icon's
    // band, taking the rest of the row or its natural width when that is larger.
    function test_outline_folder_form_data() {
        return [
            { tag: "short path", path: "." },
            { tag: "empty path", path: "" },
            { tag: "long path", path: "/home/animadora/projetos/tarvendale/cenas/temporada-2/episodio-14" },
        ]
    }

    function test_outline_folder_form(data) {
        const button = outline({ folderForm: true, width: 300, text: data.path,
                                 icon: "qrc:/Hub/ui/images/folder-icon.svg" })
        const icon = findChild(button, "ProbeIcon")
        const path = findChild(button, "ProbeLabel")
        Geometry.compareRect(testCase, Geometry.rectIn(icon, button),
                             Qt.rect(8, 8, 16, 16), "folder icon")
        compare(icon.horizontalAlignment, Image.AlignLeft)
        compare(path.text, data.path)
        const fh = path.implicitHeight
        Geometry.compareRect(testCase, Geometry.rectIn(path, button),
                             Qt.rect(30, 8 + (16 - fh) / 2, Math.max(262, path.implicitWidth), fh),
                             "path")
        compare(path.font.pixelSize, Theme.fontSmall)
        compare(path.font.weight, Theme.weightRegular)
        compare(path.horizontalAlignment, Text.AlignLeft)
        compare(path.wrapMode, Text.NoWrap)
        compare(path.elide, Text.ElideNone)
        compare(path.color, Theme.textMuted)
    }

    TextMetrics {
        id: plainMetrics
    }

    // Labels and paths are shown as typed: markup in a folder name is not drawn as markup.
    function test_labels_show_markup_as_typed_data() {
        const forms = [
            { form: "outline label", make: text => outline({ text: text, width: 120 }) },
            { form: "folder path", make: text => outline({ text: text, width: 300, folderForm: true,
                                                           icon: "qrc:/Hub/ui/images/folder-icon.svg" }) },
            { form: "primary label", make: text => primary({ text: text }) },
        ]
        const texts = ["x<b>BOLD</b>y", "/home/ana/<i>cenas</i>", "a &amp; b<br>c"]
        const rows = []
        for (const f of forms)
            for (const text of texts)
                rows.push({ tag: f.form + " " + text, make: f.make, text: text })
        return rows
    }

    function test_labels_show_markup_as_typed(data) {
        const button = data.make(data.text)
        const label = findChild(button, "ProbeLabel")
        compare(label.text, data.text)
        compare(label.textFormat, Text.PlainText)
        compare(label.lineCount, 1)
        plainMetrics.font = label.font
        plainMetrics.text = data.text
        fuzzyCompare(label.implicitWidth, plainMetrics.advanceWidth, 1)
    }

    function test_outline_colours() {
        const plain = outline({ text: "Cancelar" })
        compare(plain.color, Theme.transparent)
        compare(plain.border.color, Theme.border)
        compare(plain.border.width, 1)
        compare(plain.radius, Theme.radiusControl)
        compare(findChild(plain, "ProbeLabel").color, Theme.textMuted)

        const accent = outline({ text: "Abrir", background: Theme.accent, textColor: Theme.surface })
        compare(accent.color, Theme.accent)
        compare(accent.border.color, Theme.border)
        compare(findChild(accent, "ProbeLabel").color, Theme.surface)
    }

    // The overlay comes and goes with the pointer at once, covers the whole button and lies
    // under the content; pressing and clicking leave it alone.
    function test_outline_hover_overlay_data() {
        return [
            { tag: "label form", props: { text: "Abrir", width: 70 } },
            { tag: "folder form", props: { folderForm: true, text: ".", width: 300,
                                           icon: "qrc:/Hub/ui/images/folder-icon.svg" } },
            { tag: "icon only", props: { text: "", width: 36,
                                         icon: "qrc:/Hub/ui/images/search-icon.svg" } },
        ]
    }

    function test_outline_hover_overlay(data) {
        const button = outline(data.props)
        verify(!button.hovered)
        compare(overlayOf(button), null)

        // Over the label or the icon counts as over the button.
        mouseMove(button, button.width / 2, 16)
        verify(button.hovered)
        const overlay = overlayOf(button)
        verify(overlay)
        Geometry.compareRect(testCase, Geometry.rectIn(overlay, button),
                             Qt.rect(0, 0, button.width, 32), "overlay")
        compare(overlay.color, Theme.hoverOverlay)
        compare(overlay.radius, Theme.radiusControl)
        compare(overlay.border.width, 0)
        // Drawn over the pointer area and under the label and the icon.
        verify(drawIndex(button, overlay) > drawIndex(button, button.children[0]))
        verify(drawIndex(button, overlay) < drawIndex(button, findChild(button, "ProbeLabel")))
        verify(drawIndex(button, overlay) < drawIndex(button, findChild(button, "ProbeIcon")))

        mouseClick(button, button.width / 2, 16)
        verify(overlayOf(button))

        moveAway()
        verify(!button.hovered)
        compare(overlayOf(button), null)

        mouseMove(button, 2, 2)
        verify(overlayOf(button))
    }

    // Moving straight from one button onto its neighbour hands the overlay over.
    function test_outline_overlay_moves_between_buttons() {
        const left = outline({ text: "Abrir", x: 20, width: 70, objectName: "Left" })
        const right = outline({ text: "Pasta", x: 90, width: 70, objectName: "Right" })
        mouseMove(left, 35, 16)
        verify(overlayOf(left))
        compare(overlayOf(right), null)
        mouseMove(right, 35, 16)
        compare(overlayOf(left), null)
        verify(overlayOf(right))
        moveAway()
        compare(overlayOf(left), null)
        compare(overlayOf(right), null)
    }

    // A click is a press and a release on the button; one click raises clicked once.
    function test_click_data() {
        return [
            { tag: "outline, inside", kind: "outline", pressAt: [10, 10], releaseAt: [30, 20], clicks: 1 },
            { tag: "outline, released outside", kind: "outline", pressAt: [10, 10], releaseAt: [120, 20], clicks: 0 },
            { tag: "outline, right button", kind: "outline", pressAt: [10, 10], releaseAt: [10, 10], clicks: 0, button: Qt.RightButton },
            { tag: "primary, inside", kind: "primary", pressAt: [10, 10], releaseAt: [150, 30], clicks: 1 },
            { tag: "primary, released outside", kind: "primary", pressAt: [10, 10], releaseAt: [10, 60], clicks: 0 },
            { tag: "primary, right button", kind: "primary", pressAt: [10, 10], releaseAt: [10, 10], clicks: 0, button: Qt.RightButton },
        ]
    }

    function test_click(data) {
        const button = data.kind === "outline" ? outline({ text: "Abrir" }) : primary({ text: "+ Novo Projeto" })
        clickSpy.target = button
        const mouseButton = data.button === undefined ? Qt.LeftButton : data.button
        mousePress(button, data.pressAt[0], data.pressAt[1], mouseButton)
        mouseMove(button, data.releaseAt[0], data.releaseAt[1])
        mouseRelease(button, data.releaseAt[0], data.releaseAt[1], mouseButton)
        compare(clickSpy.count, data.clicks)
    }

    function test_double_click_raises_twice() {
        const button = primary({ text: "+ Novo Projeto" })
        clickSpy.target = button
        mouseClick(button, 20, 16)
        mouseClick(button, 20, 16)
        compare(clickSpy.count, 2)
    }

    // The label box spans the row between paddings of 14; with the icon slot the label
    // gives up the icon's 16 and the spacing's 6, and the icon follows it at y 8.
    function test_primary_content_row_data() {
        return [
            { tag: "+ Novo Projeto", text: "+ Novo Projeto", width: 160, showIcon: false },
            { tag: "card Abrir", text: "Abrir", width: 68, showIcon: false },
            { tag: "Instalar", text: "Instalar", width: 120, showIcon: true },
        ]
    }

    function test_primary_content_row(data) {
        const button = primary({ text: data.text, width: data.width, showIcon: data.showIcon,
                                 icon: data.showIcon ? "qrc:/Hub/ui/images/install-glyph.svg" : "" })
        const label = findChild(button, "ProbeLabel")
        const labelWidth = data.width - 28 - (data.showIcon ? 22 : 0)
        Geometry.compareRect(testCase, Geometry.rectIn(label, button),
                             Qt.rect(14, 8, labelWidth, 16), "label")
        compare(label.text, data.text)
        compare(label.color, Theme.surface)
        compare(label.font.pixelSize, Theme.fontBody)
        compare(label.font.weight, Theme.weightSemiBold)
        compare(label.horizontalAlignment, Text.AlignHCenter)
        compare(label.verticalAlignment, Text.AlignVCenter)
        const icon = findChild(button, "ProbeIcon")
        if (data.showIcon) {
            verify(icon)
            Geometry.compareRect(testCase, Geometry.rectIn(icon, button),
                                 Qt.rect(data.width - 30, 8, 16, 16), "icon")
            compare(icon.fillMode, Image.PreserveAspectFit)
        } else {
            compare(icon, null)
        }
    }

    function test_primary_natural_width_data() {
        return [
            { tag: "Criar", showIcon: false, extra: 28 },
            { tag: "with icon", showIcon: true, extra: 50 },
        ]
    }

    function test_primary_natural_width(data) {
        const button = primary({ text: "Criar", showIcon: data.showIcon })
        button.width = Qt.binding(() => button.implicitWidth)
        const label = findChild(button, "ProbeLabel")
        compare(button.implicitWidth, label.implicitWidth + data.extra)
        compare(label.width, label.implicitWidth)
        compare(button.implicitHeight, 32)
    }

    function test_primary_look() {
        const button = primary({ text: "+ Novo Projeto" })
        compare(button.color, Theme.accent)
        compare(button.radius, Theme.radiusControl)
        compare(button.border.width, 0)
        compare(button.opacity, 1)
    }

    // The fade is a 120 ms run, not a jump: the opacity is still 1 right after the pointer
    // arrives and reaches 0.85 no sooner than the fade's length; leaving fades it back.
    function test_primary_fade() {
        const button = primary({ text: "+ Novo Projeto" })
        const started = Date.now()
        mouseMove(button, 80, 16)
        verify(button.hovered)
        compare(button.opacity, 1)
        tryCompare(button, "opacity", 0.85, 5000)
        verify(Date.now() - started >= Theme.transitionFade - 20,
               "the fade in took " + (Date.now() - started) + " ms")

        mouseClick(button, 80, 16)
        compare(button.opacity, 0.85)

        const left = Date.now()
        moveAway()
        verify(!button.hovered)
        compare(button.opacity, 0.85)
        tryCompare(button, "opacity", 1, 5000)
        verify(Date.now() - left >= Theme.transitionFade - 20,
               "the fade out took " + (Date.now() - left) + " ms")
    }

    // Leaving during the fade turns it round from where it stands.
    function test_primary_fade_reverses() {
        const button = primary({ text: "+ Novo Projeto" })
        mouseMove(button, 80, 16)
        moveAway()
        tryCompare(button, "opacity", 1, 5000)
        verify(!button.hovered)
    }

    // Each channel of `over` at `alpha` on `under`, in 0–255.
    function blended(over, under, alpha) {
        const below = [under.r, under.g, under.b]
        return [over.r, over.g, over.b].map((c, i) => 255 * (alpha * c + (1 - alpha) * below[i]))
    }

    // A picture of the backdrop: a grabbed image, or a frame that the window showed.
    function grabbed(image) {
        return { rgb: (x, y) => [image.red(x, y), image.green(x, y), image.blue(x, y)] }
    }

    function shownFrame(frame, backdrop) {
        const origin = backdrop.mapToItem(null, 0, 0)
        return { rgb: (x, y) => recorder.rgb(frame, x + origin.x, y + origin.y) }
    }

    function compareColour(picture, x, y, expected, what) {
        const actual = picture.rgb(x, y)
        for (let i = 0; i < 3; ++i)
            verify(Math.abs(actual[i] - expected[i]) <= 3,
                   what + ": " + actual + " is not about " + expected.map(Math.round))
    }

    // The button at `alpha` as one picture: where the label covers the face it shows the label
    // colour over what lies beneath, with none of the face showing through; the face shows the
    // accent over it.
    function compareOnePicture(picture, button, backdrop, alpha, what) {
        const origin = button.mapToItem(backdrop, 0, 0)
        compareColour(picture, Math.ceil(origin.x) + 4, Math.ceil(origin.y) + 16,
                      blended(Theme.accent, backdrop.color, alpha), what + ", face")

        // The glyphs' inner pixels are the label colour itself; the darkest pixel of the
        // label's box is one of them.
        const box = findChild(button, "ProbeLabel").mapToItem(backdrop, 0, 0)
        let darkest = null
        for (let y = Math.floor(box.y); y < Math.ceil(box.y + 16); ++y) {
            for (let x = Math.floor(box.x); x < Math.ceil(box.x + 70); ++x) {
                const rgb = picture.rgb(x, y)
                const sum = rgb[0] + rgb[1] + rgb[2]
                if (darkest === null || sum < darkest.sum)
                    darkest = { x: x, y: y, sum: sum }
            }
        }
        compareColour(picture, darkest.x, darkest.y, blended(Theme.surface, backdrop.color, alpha),
                      what + ", label at " + darkest.x + ", " + darkest.y)
    }

    // The faded button is one picture at 0.85, also where it stands on half a pixel.
    function test_primary_fades_as_one_data() {
        return [
            { tag: "whole pixel", x: 20, y: 20 },
            { tag: "half pixel", x: 20.5, y: 20.5 },
        ]
    }

    function test_primary_fades_as_one(data) {
        const backdrop = createTemporaryObject(backdropComponent, testCase)
        const button = createTemporaryObject(primaryComponent, backdrop,
                                             { text: "Instalar", x: data.x, y: data.y, width: 120 })
        mouseMove(button, 110, 4)
        tryCompare(button, "opacity", 0.85, 5000)
        compareOnePicture(grabbed(grabImage(backdrop)), button, backdrop, 0.85, "faded")
    }

    // Every frame the window shows, read back from the screen, with the opacity that the
    // watched button had in it.
    FrameRecorder {
        id: recorder

        property Item watched: null
        property var opacities: []

        window: testCase.Window.window
        onCountChanged: opacities = count > 0 ? opacities.concat(watched ? watched.opacity : NaN) : []
    }

    function cleanup() {
        recorder.recording = false
        recorder.watched = null
        recorder.clear()
    }

    // Each frame that the screen shows, from the one in which the button first appears to the
    // end of its fades, shows the whole button as one picture at that frame's opacity: never
    // the background alone, nor the label blended with the fill. A step of the pointer's path:
    // "in" rests on the button until it has faded, "out" leaves it until it is back, "turn"
    // leaves it as soon as the fade has begun, "brush" crosses it without waiting at all.
    function test_primary_every_frame_shows_the_button_data() {
        return [
            { tag: "fading in", x: 20, y: 20, path: ["in"] },
            { tag: "fading in on half a pixel", x: 20.5, y: 20.5, path: ["in"] },
            { tag: "fading in and out", x: 20, y: 20, path: ["in", "out"] },
            { tag: "turned round", x: 20, y: 20, path: ["turn", "out"] },
            { tag: "fading in again", x: 20, y: 20, path: ["in", "out", "in"] },
            { tag: "brushed, then fading in", x: 20, y: 20, path: ["brush", "in"] },
        ]
    }

    function test_primary_every_frame_shows_the_button(data) {
        const backdrop = createTemporaryObject(backdropComponent, testCase)
        waitForRendering(backdrop)
        recorder.recording = true
        const button = createTemporaryObject(primaryComponent, backdrop,
                                             { text: "Instalar", x: data.x, y: data.y, width: 120 })
        recorder.watched = button
        tryVerify(() => recorder.count > 0, 5000,
                  "the window showed no frame that could be read back on the test's thread")

        const lastShown = () => recorder.opacities[recorder.opacities.length - 1]
        for (const step of data.path) {
            if (step === "brush") {
                mouseMove(button, 60, 16)
                moveAway()
            } else if (step === "turn") {
                mouseMove(button, 60, 16)
                tryVerify(() => lastShown() < 1, 5000, "the fade never began")
                moveAway()
            } else if (step === "in") {
                mouseMove(button, 60, 16)
                tryVerify(() => lastShown() === 0.85, 5000, "the fade in never ended")
            } else {
                moveAway()
                tryVerify(() => lastShown() === 1, 5000, "the fade out never ended")
            }
        }
        recorder.recording = false

        const frames = recorder.opacities.slice()
        for (let frame = 0; frame < frames.length; ++frame) {
            compareOnePicture(shownFrame(frame, backdrop), button, backdrop, frames[frame],
                              "frame " + (frame + 1) + " of " + frames.length + " at opacity "
                              + frames[frame].toFixed(3))
        }
    }
}
