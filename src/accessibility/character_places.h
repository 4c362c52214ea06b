// Where each character of a single line of text is drawn, answered for any character or point at
// the cost of a short stretch of the text rather than of all of it.
//
// Qt lays a single-line field's text out as one line, and the line answers where its caret stands
// by adding up the advance of every glyph before it, so asking it about every character of a long
// text costs the text's length squared. Here the same text is laid out in the same font once more,
// broken into short lines. Qt shapes a text run by run, over the whole text and whatever its lines,
// so every glyph keeps its advance; what a break changes is only how the runs of a line are ordered
// and where its tab stops stand, and both are put right:
// - The text breaks where a character that surely sits at the paragraph's own embedding level
//   stands beside the break: a letter of the paragraph's own direction outside any explicit
//   embedding, or a European digit that such a letter leads in a left-to-right paragraph. No run
//   written the other way crosses such a break, so the short lines stand side by side in the
//   paragraph's direction exactly as their parts stand in the one line.
// - A stretch with no such character (a long run written against the paragraph's direction) breaks
//   anywhere, and each piece is then found within the stretch laid out as one line; a piece whose
//   characters the stretch does not draw side by side is answered from the stretch itself. Where
//   the stretch is one run written the other way (nothing of the paragraph's direction in it, and
//   no explicit direction in the text), it is laid out in parts of a few pieces instead, broken
//   where a letter of the run follows another or a blank: all of the run sits one level above the
//   paragraph's, so the parts stand side by side in the run's own order, each as its own line
//   draws it, and what is found in a part's line costs that part, not the run.
// - A tab reaches the next stop from where it stands in the whole text, which the short line does
//   not know; its width, and where what follows it stands, are taken from the whole text's stops.
// A character's box is where Qt draws its glyphs, as it draws a selection of that character: in a
// run written right to left as well, where the caret before a character and the caret after it can
// stand at opposite ends of the run.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class CharacterPlaces {
public:
    // Lays out `text` (what the field shows, not its text: see shown_text), whose characters
    // `bounds` gives (see character_bounds), in `font`, with the paragraph direction and metrics
    // that the field lays it out with.
    CharacterPlaces(const QString& text, QList<int> bounds, const QFont& font,
                    Qt::LayoutDirection direction, bool design_metrics);
    ~CharacterPlaces();
    CharacterPlaces(const CharacterPlaces&) = delete;
    CharacterPlaces& operator=(const CharacterPlaces&) = delete;

    // The offsets between the characters of a text as the user sees them (a letter and its
    // accents, an emoji, a flag), from 0 to the text's end: character `i` runs from bounds[i] to
    // bounds[i + 1].
    [[nodiscard]] static QList<int> character_bounds(const QString& text);
    // The text a single-line text input shows for its text: it draws the separators of lines and
    // paragraphs and the object replacement character as blanks, and every other unit as it is.
    [[nodiscard]] static QString shown_text(const QString& text);

    [[nodiscard]] const QList<int>& bounds() const { return bounds_; }
    // The character that holds the offset, which lies within the text.
    [[nodiscard]] qsizetype character_of(int offset) const;

    struct Box {
        qreal left = 0;
        qreal right = 0;
        bool operator==(const Box&) const = default;
    };
    // Where character `index` is drawn, in the line's own coordinates, where the line starts at
    // 0. Boxes of neighbours meet; a character with nothing to draw has an empty one.
    [[nodiscard]] Box box(qsizetype index) const;
    // The character drawn at `x`, or none beside the text.
    [[nodiscard]] std::optional<qsizetype> character_at(qreal x) const;

    // Where the one line's caret stands at the start of character `index`, where that is known:
    // where the character is drawn in the paragraph's own direction, the caret stands on the
    // edge it starts from. Another layout of the text that puts its caret at these places, less
    // one distance, lays the text out alike.
    [[nodiscard]] std::optional<qreal> caret_place(qsizetype index) const;

    // The offsets where the text is broken into lines here, for checking what stands beside them.
    [[nodiscard]] QList<int> seams() const;

    // How the places of a text are found, from the cheapest: in short lines alone; with the short
    // lines of a long run written against the paragraph's direction found in that run laid out in
    // parts, where it turns; in such a run laid out whole; or, where no layout here agrees with
    // the field, from the field's own caret, which costs the text's length for each character.
    enum class Way { short_lines, runs_in_parts, runs_laid_out_whole, field_caret };
    [[nodiscard]] Way way() const;

private:
    struct Layout;
    QList<int> bounds_;
    std::unique_ptr<Layout> layout_;
};
