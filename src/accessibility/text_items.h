// The words and sentences a screen reader reads a text by, counted as the desktop's accessibility
// interface counts them: from one boundary to the next, so that every unit of the text lies in
// exactly one item.
//
// A word is what the caret skips with Ctrl+Left and Ctrl+Right in the hub's text fields: a run of
// characters between blanks, where the marks that Qt's text layout stops at (".", ",", "?", "(",
// "-" and the like) make runs of their own. So the word a screen reader asks for at the caret
// after a word move starts at the caret, in every script and mix of scripts; a word split where
// the caret does not stop would leave the screen reader nothing to say for the move.
#pragma once

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <utility>

enum class TextItem {
    // From the start of one word to the start of the next: the blanks after a word are its own.
    word_start,
    // From the end of one word to the end of the next: the blanks before a word are its own.
    word_end,
    // From the start of one sentence to the start of the next.
    sentence_start,
    // From the end of one sentence to the end of the next.
    sentence_end,
};

// The offsets between the text's items of a kind that Qt's boundary finder walks (its graphemes,
// the characters a user sees, or its sentences), from 0 to the text's end: item k runs from
// bounds[k] to bounds[k + 1]. An empty text has none but 0.
[[nodiscard]] QList<int> boundaries(QTextBoundaryFinder::BoundaryType type, QStringView text);

// The offsets between the text's items of that kind, from 0 to the text's end: item k runs from
// bounds[k] to bounds[k + 1]. An empty text has none but 0.
[[nodiscard]] QList<int> text_item_bounds(QStringView text, TextItem kind);

// Where one item runs; an offset outside the text has none, both bounds -1.
struct ItemSpan {
    int start = -1;
    int end = -1;
    bool operator==(const ItemSpan&) const = default;
};

// The item `step` items on from the one that holds `at` (0 the item itself, -1 the one before, 1
// the one after), among the items `bounds` gives. The text's end lies in no item, and before the
// first item or past the last one there is an empty one at that end of the text.
[[nodiscard]] ItemSpan item_around(const QList<int>& bounds, int at, int step);

// An offset as the desktop's text interfaces name one: -1 for the text's end, -2 for the caret,
// which stands at `caret`; any other offset as it is.
[[nodiscard]] int named_offset(int offset, int size, int caret);

// The word or sentence `step` items on from the one that holds the offset, named as the desktop's
// text interfaces name it (named_offset), as item_around finds it.
[[nodiscard]] ItemSpan text_item_at(QStringView text, TextItem kind, int offset, int caret,
                                    int step);

// A range of a text from outside, its ends as the desktop's text interfaces send them brought
// within a text of `size` units, in the order sent: -1 as the end names the text's end (as a read
// of 0 to -1 reads the whole text), any other offset before the text is its start and any past it
// its end. A range whose two ends are one offset is empty, wherever that offset lies.
[[nodiscard]] std::pair<int, int> range_within(int start, int end, int size);
