#include "accessible_scroll_bars.h"

#include "accessible_items.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// A Quick Controls scroll bar makes its attached object, and is exposed, once an assistive
// technology listens.
[[nodiscard]] bool is_exposed_scroll_bar(const QObject* object) {
    return object->inherits("QQuickScrollBar") && accessible_attached(object);
}

// The view a bar moves: the content of the scroll view that holds it, or else the flickable it
// is attached to, which it takes as its parent.
[[nodiscard]] const QQuickItem* scrolled_view(const QQuickItem* bar) {
    const QQuickItem* holder = bar->parentItem();
    if (holder && holder->inherits("QQuickScrollView"))
        return holder->property("contentItem").value<QQuickItem*>();
    return holder;
}

// A scroll bar as assistive technology sees it: where it stands in the tree and on the screen,
// whether it shows, as Qt Quick's own interface reports them, and its position as its value.
class AccessibleScrollBar final : public AccessibleLeafItem,
                                  public QAccessibleActionInterface,
                                  public QAccessibleValueInterface {
public:
    explicit AccessibleScrollBar(QQuickItem* bar) : AccessibleLeafItem(bar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface*>(this);
        default:
            return nullptr;
        }
    }

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ScrollBar; }

    [[nodiscard]] QAccessible::State state() const override {
        if (!item_)
            return {};
        QAccessible::State state = shown_state(item_);
        state.pressed = item_->property("pressed").toBool();
        state.disabled = !takes_requests();
        return state;
    }

    // Value: the position of the bar's top (or left) end along its track, from 0 at the start of
    // the content to 1 less the bar's size at its end.
    [[nodiscard]] QVariant currentValue() const override { return position(); }
    void setCurrentValue(const QVariant& value) override {
        bool number = false;
        const double wanted = value.toDouble(&number);
        if (number && takes_requests())
            item_->setProperty("position", std::clamp(wanted, 0.0, last_position()));
    }
    [[nodiscard]] QVariant maximumValue() const override { return last_position(); }
    [[nodiscard]] QVariant minimumValue() const override { return 0.0; }
    // What the bar's own step is; a bar without one steps by a tenth.
    [[nodiscard]] QVariant minimumStepSize() const override {
        const double step = item_ ? item_->property("stepSize").toDouble() : 0.0;
        return qFuzzyIsNull(step) ? 0.1 : step;
    }

    // Actions: a step towards the end or the start, as the bar's own increase() and decrease()
    // take it.
    [[nodiscard]] QStringList actionNames() const override {
        if (!takes_requests())
            return {};
        return {increaseAction(), decreaseAction()};
    }
    void doAction(const QString& name) override {
        if (!takes_requests())
            return;
        if (name == increaseAction())
            QMetaObject::invokeMethod(item_, "increase");
        else if (name == decreaseAction())
            QMetaObject::invokeMethod(item_, "decrease");
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // A bar takes a request while the user could move it: it is enabled, and so is the view
    // it scrolls.
    [[nodiscard]] bool takes_requests() const {
        if (!item_ || !item_->isEnabled())
            return false;
        const QQuickItem* view = scrolled_view(item_);
        return !view || view->isEnabled();
    }

    [[nodiscard]] double position() const {
        return item_ ? item_->property("position").toDouble() : 0.0;
    }
    [[nodiscard]] double last_position() const {
        return item_ ? std::max(0.0, 1.0 - item_->property("size").toDouble()) : 0.0;
    }
};

} // namespace

QAccessibleInterface* new_accessible_scroll_bar(QQuickItem* item) {
    return is_exposed_scroll_bar(item) ? new AccessibleScrollBar(item) : nullptr;
}
