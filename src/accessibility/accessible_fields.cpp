#include "accessible_fields.h"

#include "accessible_items.h"
#include "field_characters.h"
#include "text_items.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Qt Quick asks for an element's interface as soon as the element becomes exposed, before QML
// has set its role, and keeps that interface; so the claim is by kind, and the role is read when
// asked.
[[nodiscard]] bool is_exposed_text_input(const QObject* object) {
    return object->inherits("QQuickTextInput") && accessible_attached(object);
}

// The object's property of that name, found once for the many reads to come.
[[nodiscard]] QMetaProperty property_of(const QObject* object, const char* name) {
    return object->metaObject()->property(object->metaObject()->indexOfProperty(name));
}

// Whether the exposed text input presents itself as editable text and takes what the user types.
[[nodiscard]] bool takes_typing(const QQuickItem* field) {
    const QObject* attached = accessible_attached(field);
    return attached && attached->property("role").toInt() == QAccessible::EditableText &&
           field->isEnabled() && !field->property("readOnly").toBool();
}

// Whether `at` falls between the two halves of a character, where no edit or event may cut.
[[nodiscard]] bool inside_a_pair(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
           text[at].isLowSurrogate();
}

// As much of the text as `room` units hold, cut between whole characters, where Qt Quick's text
// input would cut it at the unit.
[[nodiscard]] QStringView fitting(QStringView text, qsizetype room) {
    qsizetype end = std::clamp<qsizetype>(room, 0, text.size());
    if (inside_a_pair(text, end))
        --end;
    return text.first(end);
}

// The most UTF-16 units the field holds.
[[nodiscard]] int maximum_length(const QQuickItem* field) {
    return field->property("maximumLength").toInt();
}

// How many units the field has room for, in place of `replaced` of its own.
[[nodiscard]] qsizetype room_in(const QQuickItem* field, qsizetype replaced) {
    return maximum_length(field) - field->property("text").toString().size() + replaced;
}

// The text without any half of a character whose other half is not beside it: such a half is
// no character at all, and a name holding one names no file.
[[nodiscard]] QString without_lone_halves(QStringView text) {
    QString whole;
    whole.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            whole.append(text.sliced(i, 2));
            ++i;
        } else if (!text[i].isSurrogate()) {
            whole.append(text[i]);
        }
    }
    return whole;
}

// One change of a field's text: `removed` gave way to `inserted` at `position`.
struct TextChange {
    int position = 0;
    QString removed;
    QString inserted;
};

// The change that turns `before` into `after`, the caret standing at `cursor` afterwards, in
// whole characters. Where the text repeats itself (a letter typed into "aa"), several positions
// explain the change alike; the caret tells which: it ends behind what was inserted, and where
// something was removed.
[[nodiscard]] TextChange text_change(const QString& before, const QString& after, int cursor) {
    const auto shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;

    qsizetype position = prefix;
    if (before.size() != after.size() && prefix + suffix >= shorter) {
        // A pure insertion or removal: it may start anywhere from `lowest` to the prefix's end.
        const qsizetype grown = after.size() - before.size();
        const qsizetype lowest = std::max<qsizetype>(0, shorter - suffix);
        const qsizetype caret_start = grown > 0 ? cursor - grown : cursor;
        position = std::clamp(caret_start, lowest, prefix);
    }
    // Neither end may fall between a character's halves: the change takes the whole character.
    if (inside_a_pair(before, position) || inside_a_pair(after, position))
        --position;
    qsizetype kept_after = std::min(suffix, shorter - position);
    if (inside_a_pair(before, before.size() - kept_after) ||
        inside_a_pair(after, after.size() - kept_after))
        --kept_after;
    return {static_cast<int>(position), before.mid(position, before.size() - position - kept_after),
            after.mid(position, after.size() - position - kept_after)};
}

// Tells assistive technology what changes in a field, as desktop entry fields do: every edit as
// the text it removed and inserted, with its offset, and every change of the selection.
//
// Qt Quick itself announces the caret's moves and a write of the whole text property (a value
// set, a binding), as one replacement of the whole text; an edit (typing, deleting, cutting,
// pasting, undo) it announces not at all. It says which is which: an edit raises textEdited
// before textChanged.
class FieldEvents final : public QObject {
    Q_OBJECT

public:
    explicit FieldEvents(QQuickItem* field)
        : field_(field), text_(field->property("text").toString()), selection_(selection()) {
        connect(field, SIGNAL(textEdited()), this, SLOT(text_edited()));
        connect(field, SIGNAL(textChanged()), this, SLOT(text_changed()));
        connect(field, SIGNAL(selectedTextChanged()), this, SLOT(selection_changed()));
        // The attached object listens to the caret as well and reports each move a second
        // time; the field's own report is enough. It starts listening only once it is built,
        // which may be after this: then its listener goes at the first move, before it hears
        // of it.
        if (!drop_attached_caret())
            connect(field, SIGNAL(cursorPositionChanged()), this, SLOT(caret_moved()));
    }

    // Holds back what is said of the selection until the hold ends, and then says the selection
    // the field has once, if it changed: an edit that mends the selection Qt Quick leaves behind
    // is heard with the selection it ends with, not the one it mends.
    class Hold {
    public:
        explicit Hold(FieldEvents& events) : events_(events) { ++events_.held_; }
        ~Hold() {
            if (--events_.held_ == 0)
                events_.selection_changed();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        FieldEvents& events_;
    };

private slots:
    void text_edited() { edited_ = true; }

    void caret_moved() {
        drop_attached_caret();
        disconnect(field_, SIGNAL(cursorPositionChanged()), this, SLOT(caret_moved()));
    }

    void text_changed() {
        const bool edited = std::exchange(edited_, false);
        const QString before = std::exchange(text_, field_->property("text").toString());
        if (edited && QAccessible::isActive())
            announce(text_change(before, text_, field_->property("cursorPosition").toInt()));
        // Text inserted or removed before a selection moves it, the selected text unchanged
        // ("x" of "x" becoming the "x" of "yx"), and the field says nothing of the selection.
        selection_changed();
    }

    void selection_changed() {
        if (held_ > 0)
            return;
        const Selection now = selection();
        if (now == std::exchange(selection_, now) || !QAccessible::isActive())
            return;
        const int cursor = field_->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QAccessibleTextSelectionEvent event(field_, now.empty() ? cursor : now.start,
                                            now.empty() ? cursor : now.end);
        event.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&event);
    }

private:
    void announce(const TextChange& change) {
        if (change.removed.isEmpty()) {
            QAccessibleTextInsertEvent event(field_, change.position, change.inserted);
            QAccessible::updateAccessibility(&event);
        } else if (change.inserted.isEmpty()) {
            QAccessibleTextRemoveEvent event(field_, change.position, change.removed);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(field_, change.position, change.removed,
                                             change.inserted);
            QAccessible::updateAccessibility(&event);
        }
    }

    // The selected range; every empty one is the same absence of a selection, wherever the
    // caret stands.
    struct Selection {
        int start = 0;
        int end = 0;
        [[nodiscard]] bool empty() const { return start == end; }
        bool operator==(const Selection&) const = default;
    };
    // Read from the field's input method state: the selection properties lag behind it while
    // the field announces a change, and stay behind after an edit that moves the selection.
    [[nodiscard]] Selection selection() const {
        const int anchor = field_->inputMethodQuery(Qt::ImAnchorPosition).toInt();
        const int cursor = field_->inputMethodQuery(Qt::ImCursorPosition).toInt();
        if (anchor == cursor)
            return {};
        return {std::min(anchor, cursor), std::max(anchor, cursor)};
    }

    // True once nothing is left to drop: the attached object's listener is gone, or it cannot
    // be named, which is said once.
    bool drop_attached_caret() {
        QObject* attached = accessible_attached(field_);
        if (!attached)
            return false;
        constexpr const char* listener = "cursorPositionChanged()";
        if (attached->metaObject()->indexOfSlot(listener) < 0) {
            static std::once_flag said;
            std::call_once(said, [attached, listener] {
                qWarning("Text fields report each caret move to assistive technology twice: %s "
                         "has no slot %s to disconnect",
                         attached->metaObject()->className(), listener);
            });
            return true;
        }
        return disconnect(field_, SIGNAL(cursorPositionChanged()), attached,
                          SLOT(cursorPositionChanged()));
    }

    QQuickItem* field_;
    QString text_;
    Selection selection_;
    bool edited_ = false;
    int held_ = 0;
};

// A text input as assistive technology sees it: what Qt Quick's own interface gives it (name,
// role, states, value, its own rectangle, the set-focus action, the text interface) and, while
// its role is editable text, the editable-text interface.
class AccessibleTextField final : public AccessibleLeafItem,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface,
                                  public FocusAction {
public:
    explicit AccessibleTextField(QQuickItem* field)
        : AccessibleLeafItem(field), FocusAction(this),
          events_(std::make_unique<FieldEvents>(field)), text_(property_of(field, "text")),
          length_(property_of(field, "length")), characters_(field) {}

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

    [[nodiscard]] QString text(QAccessible::Text type) const override {
        if (!item_)
            return {};
        switch (type) {
        case QAccessible::Name:
        case QAccessible::Description:
            return attached_text(item_, type);
        case QAccessible::Value:
            return is_editable_text() ? current_text() : QString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text type, const QString& text) override {
        if (type == QAccessible::Value)
            replaceText(0, characterCount(), text);
    }

    // Qt Quick's states, and besides them whether the field takes edits at all.
    [[nodiscard]] QAccessible::State state() const override {
        if (!item_)
            return {};
        QAccessible::State state = shown_state(item_);
        state.editable = is_editable_text();
        state.selectableText = is_editable_text();
        state.readOnly = item_->property("readOnly").toBool();
        state.disabled = !item_->isEnabled();
        state.focusable = item_->isEnabled();
        state.focused = item_->hasActiveFocus();
        return state;
    }

    // Text interface: a single line with at most one selection.
    void selection(int index, int* start, int* end) const override {
        *start = 0;
        *end = 0;
        if (index == 0 && selectionCount() == 1) {
            *start = item_->property("selectionStart").toInt();
            *end = item_->property("selectionEnd").toInt();
        }
    }
    [[nodiscard]] int selectionCount() const override {
        return item_ && item_->property("selectionStart") != item_->property("selectionEnd") ? 1
                                                                                             : 0;
    }
    // A field the user could not reach, a disabled one, keeps its selection and caret too.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (item_ && item_->isEnabled() && index == 0)
            QMetaObject::invokeMethod(item_, "deselect");
    }
    void setSelection(int index, int start, int end) override {
        if (item_ && item_->isEnabled() && index == 0)
            QMetaObject::invokeMethod(item_, "select", Q_ARG(int, caret_offset(start)),
                                      Q_ARG(int, caret_offset(end)));
    }
    [[nodiscard]] int cursorPosition() const override {
        return item_ ? item_->property("cursorPosition").toInt() : 0;
    }
    void setCursorPosition(int position) override {
        if (item_ && item_->isEnabled())
            item_->setProperty("cursorPosition", caret_offset(position));
    }
    // The range read is the one a deletion of it removes, so that a cut, which reads the range
    // for the clipboard and then deletes it, puts there exactly what it takes away.
    [[nodiscard]] QString text(int start, int end) const override {
        const auto [from, to] = range(start, end);
        return current_text().mid(from, to - from);
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(current_text().size());
    }
    // The box of the character that holds the offset; past the text there is none. The bridge
    // asks this of every offset of a range, and of every offset up to the end it was sent, so
    // each answer costs what one character does, and nothing past the text.
    [[nodiscard]] QRect characterRect(int offset) const override {
        if (!item_ || offset < 0 || offset >= length_.read(item_).toInt() || !item_->window())
            return {};
        const QString text = current_text();
        if (offset >= text.size())
            return {};
        const QList<int>& bounds = characters_.bounds(text);
        const qsizetype character =
            std::upper_bound(bounds.begin(), bounds.end(), offset) - bounds.begin() - 1;
        return on_screen(characters_.box(text, character));
    }
    // The character drawn at the point, so that a character is found inside its own box; beside
    // the text, the offset where a click there would put the caret.
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        if (!item_ || !item_->window())
            return -1;
        const QPointF local = item_->mapFromScene(item_->window()->mapFromGlobal(point));
        if (!item_->contains(local))
            return -1;
        const QString text = current_text();
        if (const std::optional<qsizetype> character = characters_.character_at(text, local.x()))
            return characters_.bounds(text)[*character];
        return characters_.nearest_caret(local.x());
    }
    // The item at, before or after an offset. Qt's own answers never return for a word or a
    // sentence at the text's end, where the caret stands after typing, and holding the event
    // loop there holds the whole hub.
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                       int* end) const override {
        return item_text(offset, type, 0, start, end);
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* start, int* end) const override {
        return item_text(offset, type, -1, start, end);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* start, int* end) const override {
        return item_text(offset, type, 1, start, end);
    }
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // Editable text: every request is one edit, in whole characters. An insertion and a
    // removal go the way of typing and deleting, so the field's change handler runs once and
    // assistive technology hears of exactly what changed; any other replacement writes the
    // whole text once, as a value set does.
    void deleteText(int start, int end) override {
        const auto [from, to] = range(start, end);
        if (from == to || !takes_edits())
            return;
        // The field moves the caret and a selection's start that lay in the removed text to
        // where it was, but leaves a selection's end there where it stood, now on other text or
        // between the halves of a character; the selection follows the removal as a whole.
        const auto moved = [from, to](int at) {
            return at <= from ? at : at >= to ? at - (to - from) : from;
        };
        const int anchor = moved(item_->inputMethodQuery(Qt::ImAnchorPosition).toInt());
        const int cursor = moved(item_->inputMethodQuery(Qt::ImCursorPosition).toInt());
        const FieldEvents::Hold held(*events_);
        QMetaObject::invokeMethod(item_, "remove", Q_ARG(int, from), Q_ARG(int, to));
        if (item_->inputMethodQuery(Qt::ImAnchorPosition).toInt() != anchor ||
            item_->inputMethodQuery(Qt::ImCursorPosition).toInt() != cursor)
            QMetaObject::invokeMethod(item_, "select", Q_ARG(int, anchor), Q_ARG(int, cursor));
    }
    void insertText(int offset, const QString& text) override {
        insert(offset, whole_characters(text));
    }
    // A value set is taken as it is sent, as Qt Quick's own interface takes it, up to the
    // field's length limit.
    void replaceText(int start, int end, const QString& text) override {
        const auto [from, to] = range(start, end);
        if (from == to) {
            insert(from, text);
        } else if (text.isEmpty()) {
            deleteText(from, to);
        } else if (takes_edits()) {
            QString whole = current_text();
            whole.replace(from, to - from, text);
            item_->setProperty("text", fitting(whole, maximum_length(item_)).toString());
        }
    }

private:
    [[nodiscard]] bool is_editable_text() const { return role() == QAccessible::EditableText; }

    // A field the user could not type into takes nothing either.
    [[nodiscard]] bool takes_edits() const { return item_ && takes_typing(item_); }

    // Read through the property found once: the bridge reads the text for every offset it asks
    // about, up to whatever end it was sent.
    [[nodiscard]] QString current_text() const {
        return item_ ? text_.read(item_).toString() : QString();
    }

    // Where the caret or a selection's end stands for an offset from outside: within the text, a
    // negative one at its end; never between a character's halves, where typing or deleting
    // would cut it, but behind the character.
    [[nodiscard]] int caret_offset(int offset) const {
        const int count = characterCount();
        const int at = offset < 0 ? count : std::min(offset, count);
        return inside_a_pair(current_text(), at) ? at + 1 : at;
    }

    // A box of the field on the screen. Its corners are rounded as the field's own are, so that
    // the boxes of neighbours meet and the field holds them all.
    [[nodiscard]] QRect on_screen(const QRectF& box) const {
        const QRectF scene = item_->mapRectToScene(box);
        const QPoint top_left = scene.topLeft().toPoint();
        const QPoint bottom_right = scene.bottomRight().toPoint();
        return QRect(top_left,
                     QSize(bottom_right.x() - top_left.x(), bottom_right.y() - top_left.y()))
            .translated(item_->window()->mapToGlobal(QPoint(0, 0)));
    }

    // The item `step` items on from the one that holds `offset` (-1 meaning the text's end, -2
    // the caret, as Qt's text interface has it), with its bounds; past either end of the text an
    // empty one there. An offset outside the text has no item: -1 for both bounds.
    [[nodiscard]] QString item_text(int offset, QAccessible::TextBoundaryType type, int step,
                                    int* start, int* end) const {
        const QString text = current_text();
        const int size = static_cast<int>(text.size());
        ItemSpan item;
        if (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary) {
            // A word or sentence runs to the start of the next, as the desktop's accessibility
            // interface counts them from their start.
            item = text_item_at(text,
                                type == QAccessible::WordBoundary ? TextItem::word_start
                                                                  : TextItem::sentence_start,
                                offset, cursorPosition(), step);
        } else if (const int at = named_offset(offset, size, cursorPosition());
                   at >= 0 && at <= size) {
            // The character that starts at or before `at` and ends after it, the text's end in
            // none; the line, which is the whole text and holds its end.
            if (type == QAccessible::CharBoundary)
                item = item_around(characters_.bounds(text), at, step);
            else
                item = {step > 0 ? size : 0, step < 0 ? 0 : size};
        }
        *start = item.start;
        *end = item.end;
        return item.start < 0 ? QString() : text.mid(item.start, item.end - item.start);
    }

    // Only as much of the text as the field has room for goes in, in whole characters.
    void insert(int offset, const QString& text) {
        if (text.isEmpty() || !takes_edits())
            return;
        const QStringView fits = fitting(text, room_in(item_, 0));
        if (fits.isEmpty())
            return;
        // An offset between a character's halves leaves that character whole, ahead of the text.
        QMetaObject::invokeMethod(item_, "insert", Q_ARG(int, caret_offset(offset)),
                                  Q_ARG(QString, fits.toString()));
    }
    // A range from outside (range_within), its ends in either order, widened where an end would
    // cut a character in two.
    [[nodiscard]] std::pair<int, int> range(int start, int end) const {
        const auto [first, last] = range_within(start, end, characterCount());
        int from = std::min(first, last);
        int to = std::max(first, last);
        const QString text = current_text();
        if (from < to && inside_a_pair(text, from))
            --from;
        if (from < to && inside_a_pair(text, to))
            ++to;
        return {from, to};
    }

    // The text that an insertion means. A text sent with a length is cut to it in UTF-16 units,
    // even inside a character, and a caller that pads it to a longer one pads it with U+0000,
    // which no bus string holds, so the text ends at the first. A text pasted comes from the
    // clipboard as it is, halves of characters and all.
    [[nodiscard]] static QString whole_characters(const QString& text) {
        QStringView whole(text);
        if (const qsizetype end = whole.indexOf(QChar(0)); end >= 0)
            whole = whole.first(end);
        return without_lone_halves(whole);
    }

    std::unique_ptr<FieldEvents> events_;
    const QMetaProperty text_;
    const QMetaProperty length_; // of the text, read without it
    // The characters of the text the field last held, and where they stand.
    mutable FieldCharacters characters_;
};

// Whether the field takes the key's text as typed, as Qt Quick's text input judges it: a text
// that begins with a character that shows, a formatting one, one of private use or a whole pair,
// and no Control chord.
[[nodiscard]] bool types_text(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers chord = key.modifiers();
    if (chord == Qt::ControlModifier || chord == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

// Whether the field has text selected, as the field itself sees it: its selection properties can
// lag behind an edit that moved the selection.
[[nodiscard]] bool has_selection(const QQuickItem& field) {
    return field.inputMethodQuery(Qt::ImAnchorPosition).toInt() !=
           field.inputMethodQuery(Qt::ImCursorPosition).toInt();
}

// What of a typed or pasted text goes into a field with `room` units free: its whole characters,
// as many as fit.
[[nodiscard]] QString whole_fitting(QStringView text, qsizetype room) {
    const QString whole = without_lone_halves(text);
    return fitting(whole, room).toString();
}

// Keeps what the user types, an input method commits or a paste key pastes to whole characters.
// Qt Quick's text input cuts such text at its length limit by the UTF-16 unit, leaving the first
// half of a character at its end when the limit falls inside one, and pastes a clipboard's halves
// of characters as they are. The guard sees each such input before the field does; where the
// field would take half a character, it hands the field instead what of the text is whole and
// fits, as one input of the same kind, so that it is still one edit. A text of which no whole
// character fits changes nothing, as a key typed into a full field does.
//
// It keeps a cut key with nothing selected from the field too: Qt Quick's text input then deletes
// the character after the caret and leaves the clipboard as it was, so the character is lost, not
// cut. As in a desktop's other fields, cutting nothing changes nothing.
class TypedTextGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::InputMethod)
            return false;
        auto* field = qobject_cast<QQuickItem*>(watched);
        if (!field || !is_exposed_text_input(field) || !takes_typing(field))
            return false;
        // Typed text takes the selection's place.
        const qsizetype selected =
            field->property("selectionEnd").toInt() - field->property("selectionStart").toInt();
        if (type == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            const QString whole =
                whole_fitting(input->commitString(),
                              room_in(field, selected + std::max(input->replacementLength(), 0)));
            if (whole != input->commitString())
                input->setCommitString(whole, input->replacementStart(),
                                       input->replacementLength());
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Cut) && !has_selection(*field)) {
            key->accept();
            return true;
        }
        const bool paste = key->matches(QKeySequence::Paste);
        if (!paste && !types_text(*key))
            return false;
        const QString typed = paste ? QGuiApplication::clipboard()->text() : key->text();
        const QString whole = whole_fitting(typed, room_in(field, selected));
        if (whole == typed)
            return false;
        key->accept();
        if (whole.isEmpty())
            return true;
        if (paste) {
            QInputMethodEvent commit;
            commit.setCommitString(whole);
            QCoreApplication::sendEvent(field, &commit);
        } else {
            QKeyEvent retyped(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                              key->nativeVirtualKey(), key->nativeModifiers(), whole,
                              key->isAutoRepeat(), static_cast<quint16>(key->count()),
                              key->device());
            QCoreApplication::sendEvent(field, &retyped);
            key->setAccepted(retyped.isAccepted());
        }
        return true;
    }
};

} // namespace

QAccessibleInterface* new_accessible_field(QQuickItem* item) {
    return is_exposed_text_input(item) ? new AccessibleTextField(item) : nullptr;
}

void keep_typed_text_whole() {
    static QPointer<QObject> guard;
    QCoreApplication* const application = QCoreApplication::instance();
    if (guard || !application)
        return;
    guard = new TypedTextGuard(application);
    application->installEventFilter(guard);
}

#include "accessible_fields.moc"
