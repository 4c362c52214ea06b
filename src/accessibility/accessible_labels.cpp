#include "accessible_labels.h"

#include "accessible_items.h"
#include "text_items.h"

#include <QAccessible>
#include <QQuickItem>

#include <algorithm>

namespace {

// An exposed text item: a text that sets one of its `Accessible` properties.
[[nodiscard]] bool is_exposed_text(const QObject* object) {
    return object->inherits("QQuickText") && accessible_attached(object);
}

// A text item as assistive technology sees it: its name, role, states, place and the focus
// action as Qt Quick's own interface gives them, and while it presents itself as static text,
// a text interface that reads the text it shows. It has no caret and no selection, and its
// characters' boxes are not known.
class AccessibleLabel final : public AccessibleLeafItem,
                              public QAccessibleTextInterface,
                              public FocusAction {
public:
    explicit AccessibleLabel(QQuickItem* label) : AccessibleLeafItem(label), FocusAction(this) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::TextInterface:
            return role() == QAccessible::StaticText ? static_cast<QAccessibleTextInterface*>(this)
                                                     : nullptr;
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        default:
            return nullptr;
        }
    }

    // A text item is static text unless its `Accessible` object says otherwise.
    [[nodiscard]] QAccessible::Role role() const override {
        const QAccessible::Role role = AccessibleLeafItem::role();
        return role == QAccessible::NoRole ? QAccessible::StaticText : role;
    }

    // The states the `Accessible` object holds, which a static text's role makes read-only and
    // focusable, and besides them whether the text shows and has the focus.
    [[nodiscard]] QAccessible::State state() const override {
        if (!item_)
            return {};
        QAccessible::State state = shown_state(item_);
        if (const QObject* attached = accessible_attached(item_)) {
            const auto holds = [attached](const char* flag) {
                return attached->property(flag).toBool();
            };
            state.focusable = holds("focusable");
            state.readOnly = holds("readOnly");
            state.multiLine = holds("multiLine");
            state.selectable = holds("selectable");
            state.selectableText = holds("selectableText");
        }
        if (item_->activeFocusOnTab())
            state.focusable = true;
        state.focused = item_->hasActiveFocus();
        return state;
    }

    // Text interface: the text shown, read in any range of it.
    [[nodiscard]] QString text(int start, int end) const override {
        const QString shown = shown_text();
        const auto [first, last] = range_within(start, end, static_cast<int>(shown.size()));
        return shown.mid(std::min(first, last), std::abs(last - first));
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(shown_text().size());
    }
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    [[nodiscard]] QString shown_text() const {
        return item_ ? item_->property("text").toString() : QString();
    }
};

} // namespace

QAccessibleInterface* new_accessible_label(QQuickItem* item) {
    return is_exposed_text(item) ? new AccessibleLabel(item) : nullptr;
}
