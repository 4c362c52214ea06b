#include "accessible_fields.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// The element's `Accessible` attached object, made by QML as a child of the element when the
// element sets any of its properties; null when it sets none.
[[nodiscard]] const QObject* accessible_attached(const QObject* object) {
    for (const QObject* child : object->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

// Qt Quick asks for an element's interface as soon as the element becomes exposed, before QML
// has set its role, and keeps that interface; so the claim is by kind, and the role is read when
// asked.
[[nodiscard]] bool is_exposed_text_input(const QObject* object) {
    return object->inherits("QQuickTextInput") && accessible_attached(object);
}

// A text input as assistive technology sees it: the same name, role, states and value as
// Qt Quick gives it and, while its role is editable text, the text and editable-text interfaces;
// the set-focus action.
class AccessibleTextField final : public QAccessibleObject,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface,
                                  public QAccessibleActionInterface {
public:
    explicit AccessibleTextField(QQuickItem* field) : QAccessibleObject(field), field_(field) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::TextInterface:
            return is_editable_text() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        case QAccessible::EditableTextInterface:
            return is_editable_text() ? static_cast<QAccessibleEditableTextInterface*>(this)
                                      : nullptr;
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        default:
            return nullptr;
        }
    }

    [[nodiscard]] QWindow* window() const override { return field_ ? field_->window() : nullptr; }

    // The nearest exposed element above the field, or the window when there is none below its
    // root: the node whose children list the field.
    [[nodiscard]] QAccessibleInterface* parent() const override {
        if (!field_)
            return nullptr;
        QQuickWindow* const window = field_->window();
        const QQuickItem* const root = window ? window->contentItem() : nullptr;
        for (QQuickItem* above = field_->parentItem(); above; above = above->parentItem()) {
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
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    [[nodiscard]] QAccessible::Role role() const override {
        const QObject* attached = field_ ? accessible_attached(field_) : nullptr;
        return attached ? static_cast<QAccessible::Role>(attached->property("role").toInt())
                        : QAccessible::NoRole;
    }

    [[nodiscard]] QString text(QAccessible::Text type) const override {
        if (!field_)
            return {};
        switch (type) {
        case QAccessible::Name:
        case QAccessible::Description: {
            const QObject* attached = accessible_attached(field_);
            return attached ? attached->property(type == QAccessible::Name ? "name" : "description")
                                  .toString()
                            : QString();
        }
        case QAccessible::Value:
            return is_editable_text() ? current_text() : QString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text type, const QString& text) override {
        if (type == QAccessible::Value)
            edit(0, characterCount(), text);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        if (!field_)
            return state;
        const QQuickWindow* window = field_->window();
        if (!window || !window->isVisible() || !field_->isVisible() ||
            qFuzzyIsNull(field_->opacity()))
            state.invisible = true;
        else if (!rect().intersects(QRect(window->mapToGlobal(QPoint(0, 0)), window->size())))
            state.offscreen = true;
        state.editable = is_editable_text();
        state.selectableText = is_editable_text();
        state.readOnly = field_->property("readOnly").toBool();
        state.disabled = !field_->isEnabled();
        state.focusable = field_->isEnabled();
        state.focused = field_->hasActiveFocus();
        return state;
    }

    [[nodiscard]] QRect rect() const override {
        if (!field_ || !field_->window())
            return {};
        return global_rect(field_->mapRectToScene(field_->boundingRect()));
    }

    // Text interface: a single line with at most one selection.
    void selection(int index, int* start, int* end) const override {
        *start = 0;
        *end = 0;
        if (index == 0 && selectionCount() == 1) {
            *start = field_->property("selectionStart").toInt();
            *end = field_->property("selectionEnd").toInt();
        }
    }
    [[nodiscard]] int selectionCount() const override {
        return field_ && field_->property("selectionStart") != field_->property("selectionEnd") ? 1
                                                                                                : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (field_ && index == 0)
            QMetaObject::invokeMethod(field_, "deselect");
    }
    void setSelection(int index, int start, int end) override {
        if (field_ && index == 0)
            QMetaObject::invokeMethod(field_, "select", Q_ARG(int, clamped(start)),
                                      Q_ARG(int, clamped(end)));
    }
    [[nodiscard]] int cursorPosition() const override {
        return field_ ? field_->property("cursorPosition").toInt() : 0;
    }
    void setCursorPosition(int position) override {
        if (field_)
            field_->setProperty("cursorPosition", clamped(position));
    }
    [[nodiscard]] QString text(int start, int end) const override {
        const int from = clamped(start);
        return current_text().mid(from, std::max(0, clamped(end) - from));
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(current_text().size());
    }
    [[nodiscard]] QRect characterRect(int offset) const override {
        QRectF local;
        if (!field_ || !field_->window() ||
            !QMetaObject::invokeMethod(field_, "positionToRectangle", Q_RETURN_ARG(QRectF, local),
                                       Q_ARG(int, clamped(offset))))
            return {};
        return global_rect(field_->mapRectToScene(local));
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        QVariant offset;
        if (!field_ || !field_->window())
            return -1;
        const QPointF local = field_->mapFromScene(field_->window()->mapFromGlobal(point));
        if (!field_->contains(local) ||
            !QMetaObject::invokeMethod(field_, "inputMethodQuery", Q_RETURN_ARG(QVariant, offset),
                                       Q_ARG(Qt::InputMethodQuery, Qt::ImCursorPosition),
                                       Q_ARG(QVariant, QVariant(local))))
            return -1;
        return offset.toInt();
    }
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // Editable text: every request becomes one write of the whole text.
    void deleteText(int start, int end) override { edit(start, end, QString()); }
    void insertText(int offset, const QString& text) override { edit(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { edit(start, end, text); }

    // Actions: the field takes the keyboard focus, as a click gives it.
    [[nodiscard]] QStringList actionNames() const override {
        return state().focusable ? QStringList{setFocusAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == setFocusAction() && state().focusable)
            field_->forceActiveFocus(Qt::OtherFocusReason);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] bool is_editable_text() const { return role() == QAccessible::EditableText; }

    [[nodiscard]] QString current_text() const {
        return field_ ? field_->property("text").toString() : QString();
    }

    // Offsets from outside are clamped to the text, as a negative end commonly means its end.
    [[nodiscard]] int clamped(int offset) const {
        const int count = characterCount();
        return offset < 0 ? count : std::min(offset, count);
    }

    [[nodiscard]] QRect global_rect(const QRectF& scene) const {
        const QPoint origin = field_->window()->mapToGlobal(QPoint(0, 0));
        return scene.toAlignedRect().translated(origin);
    }

    // Writing the text property is how the field's change handler learns of the edit; a field the
    // user could not type into takes nothing either.
    void edit(int start, int end, const QString& replacement) {
        if (!field_ || !is_editable_text() || !field_->isEnabled() ||
            field_->property("readOnly").toBool())
            return;
        const int from = std::min(clamped(start), clamped(end));
        const int to = std::max(clamped(start), clamped(end));
        QString text = current_text();
        text.replace(from, to - from, replacement);
        field_->setProperty("text", text);
    }

    QPointer<QQuickItem> field_;
};

// Asked before Qt Quick's own factory, which claims every exposed item by the first class name
// it is shown; the interface it returns is owned and deleted by Qt's interface cache.
QAccessibleInterface* field_factory(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !is_exposed_text_input(item))
        return nullptr;
    return new AccessibleTextField(item);
}

} // namespace

void install_accessible_fields() {
    // Qt asks the most recently installed factory first; Qt Quick installs its own when its
    // library is loaded, so this one, installed later, is asked before it.
    QAccessible::installFactory(field_factory);
}
