// What the hub's own accessibility interfaces share with Qt Quick's for every element: the
// element's `Accessible` attached object, its place in the tree and on the screen, and whether
// it shows. An element that the hub gives an interface of its own stands where Qt Quick's own
// would put it.
#pragma once

#include <QAccessible>
#include <QRect>

class QObject;
class QQuickItem;

// The element's `Accessible` attached object, made by QML as a child of the element when the
// element sets any of its properties (or a Quick Control sets them for it); null when none is.
[[nodiscard]] QObject* accessible_attached(const QObject* object);

// The attached object's text of that kind: the element's name or description; empty for any
// other kind.
[[nodiscard]] QString attached_text(const QQuickItem* item, QAccessible::Text type);

// The nearest exposed element above the item, or the window when there is none below its root:
// the node whose children list the item.
[[nodiscard]] QAccessibleInterface* exposed_parent(const QQuickItem* item);

// The item's own rectangle on the screen, placed as Qt Quick places every element: its scene
// position rounded to whole pixels, its size cut to them; empty while it does not show.
[[nodiscard]] QRect screen_rect(const QQuickItem* item);

// The states that say whether the item shows: invisible, and off the window's screen area.
[[nodiscard]] QAccessible::State shown_state(const QQuickItem* item);
