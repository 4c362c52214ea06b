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
// is drawn in the field, as the field's accessibility interface answers for them. What the field
// shows for its text (the text, the text with what an input method composes at the caret, or a
// mask of one character a unit) is laid out once more (CharacterPlaces) the first time a place is
// asked for, and is kept only once the field's own caret is found where that layout puts it, at
// characters spread over the whole text; else, and while the field wraps its text or shows it
// otherwise, the field itself is asked, character by character.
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
    // How the places of the field's `text` are found: from it laid out again, in one of the ways
    // of CharacterPlaces, or by asking the field character by character.
    [[nodiscard]] CharacterPlaces::Way way(const QString& text) {
        const CharacterPlaces* laid_out = places(text);
        return laid_out ? laid_out->way() : CharacterPlaces::Way::field_caret;
    }

private:
    // Where the field draws the one line of its text, scrolled as it is: where the line's 0
    // stands, and the caret's top and height.
    struct Anchor {
        qreal shift = 0;
        qreal top = 0;
        qreal height = 0;
    };
    // What the field lays out for its text, in one line, and how the characters of the two
    // correspond: a composition stands at a boundary of the text's characters, and its own
    // characters are none of the text's.
    struct Shown {
        QString text;
        QList<int> bounds{0};      // its characters: the text's, and the composition's among them
        qsizetype composition = 0; // the text's character the composition stands before
        qsizetype composed = 0;    // the composition's characters
        // Whether the field's caret can stand right before the composition: not where the
        // composition joins the character before it (a vowel composed after its leading
        // consonant), where the field moves its caret past the joined character.
        bool caret_before_composition = true;
        [[nodiscard]] qsizetype shown_character(qsizetype character) const {
            return character < composition ? character : character + composed;
        }
        // The text's offset at which the field's caret stands at the start of a shown character:
        // the field puts its caret at the composition's offset before the composition.
        [[nodiscard]] std::optional<int> offset_of(qsizetype shown, const QList<int>& of) const;
        [[nodiscard]] std::optional<qsizetype> character_of(qsizetype shown) const;
    };
    [[nodiscard]] std::optional<Shown> shown(const QString& text) const;
    [[nodiscard]] const CharacterPlaces* places(const QString& text);
    [[nodiscard]] QRectF caret(int position) const;
    [[nodiscard]] std::optional<Anchor> anchored(const CharacterPlaces& places);
    [[nodiscard]] std::optional<bool> agrees(const CharacterPlaces& laid_out, bool from_any);
    void forget_places();

    QPointer<QQuickItem> field_;
    QString of_;
    QList<int> bounds_{0};
    Shown shown_;
    std::unique_ptr<CharacterPlaces> places_;
    bool looked_ = false; // for places of the text kept
    // Found from the field's caret at a character whose place is known; dropped whenever the
    // field may have scrolled its text, which it does as its caret moves.
    std::optional<Anchor> anchor_;
    std::unique_ptr<QObject> watch_;
    std::unique_ptr<QObject> shown_watch_;
};
