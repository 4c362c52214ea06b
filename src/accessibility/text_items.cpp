#include "text_items.h"

#include "character_places.h"

#include <QString>
#include <QTextLayout>

#include <algorithm>

namespace {

// Where the caret stops as it skips words forwards from the text's start, the text's end last:
// the start of every word. Qt's text layout knows where its caret stops; no line need be laid
// out for it to tell.
[[nodiscard]] QList<int> word_starts(const QString& text) {
    QTextLayout layout(text);
    QList<int> starts{0};
    for (int at = 0; at < text.size();) {
        const int next = layout.nextCursorPosition(at, QTextLayout::SkipWords);
        if (next <= at)
            break;
        starts.append(at = next);
    }
    if (starts.last() != text.size())
        starts.append(static_cast<int>(text.size()));
    return starts;
}

// Where each word ends: a word runs from where the caret stops to the first blank after it, or to
// where the caret stops next.
[[nodiscard]] QList<int> word_ends(const QString& text) {
    const QList<int> starts = word_starts(text);
    QList<int> ends{0};
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        int end = starts[i];
        while (end < starts[i + 1] && !text[end].isSpace())
            ++end;
        if (end > ends.last())
            ends.append(end);
    }
    if (ends.last() != text.size())
        ends.append(static_cast<int>(text.size()));
    return ends;
}

// Where each sentence ends, before the blanks that follow it.
[[nodiscard]] QList<int> sentence_ends(QStringView text) {
    const QList<int> starts = boundaries(QTextBoundaryFinder::Sentence, text);
    QList<int> ends{0};
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        int end = starts[i + 1];
        while (end > starts[i] && text[end - 1].isSpace())
            --end;
        if (end > ends.last())
            ends.append(end);
    }
    if (ends.last() != text.size())
        ends.append(static_cast<int>(text.size()));
    return ends;
}

} // namespace

QList<int> boundaries(QTextBoundaryFinder::BoundaryType type, QStringView text) {
    QList<int> bounds{0};
    QTextBoundaryFinder finder(type, text.data(), text.size());
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary())
        bounds.append(static_cast<int>(at));
    if (!text.isEmpty())
        bounds.append(static_cast<int>(text.size()));
    return bounds;
}

QList<int> text_item_bounds(QStringView text, TextItem kind) {
    switch (kind) {
    // The caret skips what a single-line text input draws as blanks as blanks.
    case TextItem::word_start:
        return word_starts(CharacterPlaces::shown_text(text.toString()));
    case TextItem::word_end:
        return word_ends(CharacterPlaces::shown_text(text.toString()));
    case TextItem::sentence_start:
        return boundaries(QTextBoundaryFinder::Sentence, text);
    case TextItem::sentence_end:
        return sentence_ends(text);
    }
    return {0};
}

ItemSpan item_around(const QList<int>& bounds, int at, int step) {
    const int size = bounds.last();
    if (at < 0 || at > size)
        return {};
    const qsizetype item =
        std::upper_bound(bounds.begin(), bounds.end(), at) - bounds.begin() - 1 + step;
    if (item < 0)
        return {0, 0};
    if (item >= bounds.size() - 1)
        return {size, size};
    return {bounds[item], bounds[item + 1]};
}

int named_offset(int offset, int size, int caret) {
    return offset == -2 ? caret : offset == -1 ? size : offset;
}

ItemSpan text_item_at(QStringView text, TextItem kind, int offset, int caret, int step) {
    const int size = static_cast<int>(text.size());
    return item_around(text_item_bounds(text, kind), named_offset(offset, size, caret), step);
}

std::pair<int, int> range_within(int start, int end, int size) {
    const int from = std::clamp(start, 0, size);
    if (start == end)
        return {from, from};
    return {from, end == -1 ? size : std::clamp(end, 0, size)};
}
