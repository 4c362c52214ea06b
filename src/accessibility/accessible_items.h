// What the hub's own accessibility interfaces share with Qt Quick's for every element: the
// element's `Accessible` attached object, its place in the tree and on the screen, and whether
// it shows. An element that the hub gives an interface of its own stands where Qt Quick's own
// would put it.
#pragma once

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QRect>

class QObject;
class QWindow;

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

// The interface of an exposed element that lists no children of its own, standing in the tree
// and on the screen where Qt Quick's own interface would put it. The element may go before its
// interface does; then every answer is empty.
class AccessibleLeafItem : public QAccessibleObject {
public:
    explicit AccessibleLeafItem(QQuickItem* item) : QAccessibleObject(item), item_(item) {}

    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QRect rect() const override;
    // The role, name and description the element's `Accessible` object gives it.
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QString text(QAccessible::Text type) const override;

protected:
    QPointer<QQuickItem> item_;
};

// The one action of an element that takes the keyboard focus where its states say it may, as a
// click gives it; as Qt Quick's own interface offers it.
class FocusAction : public QAccessibleActionInterface {
public:
    explicit FocusAction(const AccessibleLeafItem* element) : element_(*element) {}

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& name) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const AccessibleLeafItem& element_;
};
