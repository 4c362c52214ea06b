/*
 * Supplies the pieces the hub's own accessibility interfaces share. They find an element's
 * attached `Accessible` object among its children, walk up to the nearest exposed ancestor, and
 * place and test the element on the screen. AccessibleLeafItem answers through these helpers, with
 * its QPointer checked first so that a deleted item gives empty answers. FocusAction reads the
 * leaf's state to offer focus and to take it.
 */
#include "accessible_items.h"

#include <QQuickItem>
#include <QQuickWindow>

QObject* accessible_attached(const QObject* object) {
    // The first child whose class inherits the attached type wins; the search goes by class name,
    // not by the object's own name.
    for (QObject* child : object->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

QString attached_text(const QQuickItem* item, QAccessible::Text type) {
    const QObject* attached = accessible_attached(item);
    if (!attached || (type != QAccessible::Name && type != QAccessible::Description))
        return {};
    return attached->property(type == QAccessible::Name ? "name" : "description").toString();
}

QAccessibleInterface* exposed_parent(const QQuickItem* item) {
    QQuickWindow* const window = item->window();
    const QQuickItem* const root = window ? window->contentItem() : nullptr;
    // Ignored ancestors are passed over, so the item is listed under the nearest one that is not
    // ignored. An item whose chain never meets the window's content item gets no parent.
    for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (above == root)
            return QAccessible::queryAccessibleInterface(window);
        const QObject* attached = accessible_attached(above);
        if (attached && attached->property("ignored").toBool())
            continue;
        if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(above))
            return node;
    }
    return nullptr;
}

QRect screen_rect(const QQuickItem* item) {
    if (!item->window() || !item->isVisible() || qFuzzyIsNull(item->opacity()))
        return {};
    // The size is cut and the position rounded, so width 10.7 at scene x 3.6 gives x 4, width 10.
    const QSize size(static_cast<int>(item->width()), static_cast<int>(item->height()));
    const QPoint scene = item->mapToScene(QPointF(0, 0)).toPoint();
    return {item->window()->mapToGlobal(scene), size};
}

QAccessible::State shown_state(const QQuickItem* item) {
    QAccessible::State state;
    const QQuickWindow* window = item->window();
    const QRect own = screen_rect(item);
    if (own.isNull() || !window || !window->isVisible() || !item->isVisible() ||
        qFuzzyIsNull(item->opacity()))
        state.invisible = true;
    // An empty rectangle intersects nothing, so an item that does not show is also offscreen.
    if (!window || !own.intersects(QRect(window->mapToGlobal(QPoint(0, 0)), window->size())))
        state.offscreen = true;
    return state;
}

QWindow* AccessibleLeafItem::window() const {
    return item_ ? item_->window() : nullptr;
}

QAccessibleInterface* AccessibleLeafItem::parent() const {
    return item_ ? exposed_parent(item_) : nullptr;
}

QRect AccessibleLeafItem::rect() const {
    return item_ ? screen_rect(item_) : QRect();
}

QAccessible::Role AccessibleLeafItem::role() const {
    const QObject* attached = item_ ? accessible_attached(item_) : nullptr;
    return attached ? static_cast<QAccessible::Role>(attached->property("role").toInt())
                    : QAccessible::NoRole;
}

QString AccessibleLeafItem::text(QAccessible::Text type) const {
    return item_ ? attached_text(item_, type) : QString();
}

QStringList FocusAction::actionNames() const {
    return element_.state().focusable ? QStringList{setFocusAction()} : QStringList{};
}

void FocusAction::doAction(const QString& name) {
    auto* item = qobject_cast<QQuickItem*>(element_.object());
    // The focusable state is checked again here, because it can change after actionNames was read.
    if (item && name == setFocusAction() && element_.state().focusable)
        item->forceActiveFocus(Qt::OtherFocusReason);
}
