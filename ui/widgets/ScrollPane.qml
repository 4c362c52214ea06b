import QtQuick
import QtQuick.Controls.Fusion

// The hub's scroll view: the toolkit's own, with its own bars, arrows and colours, in the style
// named here. The plain import would take the style the environment names, which may not be
// installed or may draw other bars over the cards. A bar stands, and is reported to assistive
// technology, for as long as its direction has more than the view shows, and at no other time:
// not only while the view moves or the pointer is over it.
ScrollView {
    id: root

    ScrollBar.vertical.policy: root.ScrollBar.vertical.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    ScrollBar.horizontal.policy: root.ScrollBar.horizontal.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
}
