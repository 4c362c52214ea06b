// Where the characters of a text input are drawn, as its accessibility interface answers for them.
#pragma once

#include "character_places.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QQuickItem;

// The characters of a single-line text input (Qt Quick's TextInput): their bounds, and where each
// is drawn in the field, as the field's accessibility interface answers for them. The field's text
// is laid out once more (CharacterPlaces) the first time a place is asked for, and is kept only
// once the field's own caret is found where that layout puts it, at characters spread over the
// whole text; else, and while the field shows more than its text (an input method composing, an
// echo of other characters) or wraps it, the field itself is asked, character by character.
class FieldCharacters {
public:
    explicit FieldCharacters(QQuickItem* field);
    ~FieldCharacters();
    FieldCharacters(const FieldCharacters&) = delete;
    FieldCharacters& operator=(const FieldCharacters&) = delete;

    // The bounds of the characters of `text`, the text the field holds: found once for each text.
    // The text kept shares the field's, so a text that shares it is the same one: the field
    // changes its text only by making another.
    [[nodiscard]] const QList<int>& bounds(const QString& text);
    // Where character `index` of the field's `text` is drawn, in the field's coordinates, as high
    // as its caret.
    [[nodiscard]] QRectF box(const QString& text, qsizetype index);
    // The character of the field's `text` drawn at `x`, in the field's coordinates; none beside
    // the text.
    [[nodiscard]] std::optional<qsizetype> character_at(const QString& text, qreal x);
    // The caret position nearest to `x`, where a click there puts the caret.
    [[nodiscard]] int nearest_caret(qreal x) const;

private:
    // Where the field draws the one line of its text, scrolled as it is: where the line's 0
    // stands, and the caret's top and height.
    struct Anchor {
        qreal shift = 0;
        qreal top = 0;
        qreal height = 0;
    };
    [[nodiscard]] const CharacterPlaces* places(const QString& text);
    [[nodiscard]] bool shows_its_text() const;
    [[nodiscard]] QRectF caret(int position) const;
    [[nodiscard]] std::optional<Anchor> anchored(const CharacterPlaces& places);

    QPointer<QQuickItem> field_;
    QString of_;
    QList<int> bounds_{0};
    std::unique_ptr<CharacterPlaces> places_;
    bool looked_ = false; // for places of the text kept
    // Found from the field's caret at a character whose place is known; dropped whenever the
    // field may have scrolled its text, which it does as its caret moves.
    std::optional<Anchor> anchor_;
    std::unique_ptr<QObject> watch_;
};
