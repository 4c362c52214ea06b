#include "accessible_items.h"

#include "accessibility_bus.h"
#include "accessible_fields.h"
#include "accessible_scroll_bars.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Asked before Qt Quick's own factory, which claims every exposed item by the first class name
// it is shown; the interface it returns is owned and deleted by Qt's interface cache.
QAccessibleInterface* hub_factory(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    if (QAccessibleInterface* field = new_accessible_field(item))
        return field;
    return new_accessible_scroll_bar(item);
}

} // namespace

void install_accessible_items() {
    // Qt asks the most recently installed factory first; Qt Quick installs its own when its
    // library is loaded, so this one, installed later, is asked before it.
    QAccessible::installFactory(hub_factory);
    keep_typed_text_whole();
    guard_accessibility_bus();
}

QObject* accessible_attached(const QObject* object) {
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
