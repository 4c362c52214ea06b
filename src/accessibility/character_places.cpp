#include "character_places.h"

#include "text_items.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// How many characters a short line holds, about: a box costs what laying out its line costs.
constexpr qsizetype line_length = 48;

// Where Qt's layout puts tab stops: every 80 pixels unless the option names a distance.
[[nodiscard]] qreal tab_stop(const QTextOption& option) {
    return option.tabStopDistance() > 0 ? option.tabStopDistance() : 80;
}

// Lengths as Qt's text layout keeps them, in 64ths of a pixel; the tab stops are found in them.
[[nodiscard]] qint64 fixed(qreal length) {
    return std::llround(length * 64);
}

// What Qt's lines take for blanks, which end a line undrawn: a no-break space is drawn as a letter.
[[nodiscard]] bool is_blank(QChar unit) {
    return unit.isSpace() && unit.decompositionTag() != QChar::NoBreak;
}

// Where the blanks that end the text from `from` to `to` start, which a line of Qt's leaves
// undrawn at its end; with the tabs among them, or only those after the last tab.
[[nodiscard]] qsizetype trailing_blanks(const QString& text, qsizetype from, qsizetype to,
                                        bool tabs_too) {
    while (to > from && is_blank(text[to - 1]) && (tabs_too || text[to - 1] != u'\t'))
        --to;
    return to;
}

// The direction class of the character whose first unit is at `at`.
[[nodiscard]] QChar::Direction direction_at(const QString& text, qsizetype at) {
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::direction(QChar::surrogateToUcs4(unit, text[at + 1]));
    return unit.direction();
}

[[nodiscard]] bool is_strong(QChar::Direction direction) {
    return direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL;
}

// The explicit formatting characters of the bidirectional algorithm (UAX #9), by what each does.
enum class Mark {
    none,
    embedding,         // LRE, RLE
    override_,         // LRO, RLO
    isolate_initiator, // LRI, RLI, FSI
    pop_embedding,     // PDF
    pop_isolate,       // PDI
};

[[nodiscard]] Mark mark_of(QChar::Direction direction) {
    switch (direction) {
    case QChar::DirLRE:
    case QChar::DirRLE:
        return Mark::embedding;
    case QChar::DirLRO:
    case QChar::DirRLO:
        return Mark::override_;
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
        return Mark::isolate_initiator;
    case QChar::DirPDF:
        return Mark::pop_embedding;
    case QChar::DirPDI:
        return Mark::pop_isolate;
    default:
        return Mark::none;
    }
}

[[nodiscard]] bool is_explicit(QChar::Direction direction) {
    return mark_of(direction) != Mark::none;
}

// An embedding, override or isolate that the text's last explicit formatting character to act
// opens, at the paragraph's level, and that nothing closes: all that follows it, to the text's
// end, sits at its level or above, as in a paragraph of its own; more often a mark pasted by
// mistake than meant. An override makes every character inside it a letter of its direction, and
// an isolate that takes its direction from what it holds takes it from its first strong letter.
struct OpenEmbedding {
    qsizetype at = -1; // where the mark that opens it stands; -1 for none
    bool right_to_left = false;
    bool overriding = false;
    [[nodiscard]] bool holds(qsizetype offset) const { return at >= 0 && offset > at; }
};

// The text's explicit embeddings, overrides and isolates as rules X1 to X8 of the bidirectional
// algorithm resolve them, walked once with one directional status stack. The field's layout ends
// a paragraph only at a paragraph separator (U+2029), which a field shows as a blank: a line
// feed or another character of class B ends nothing here, as it ends nothing there.
struct ExplicitDirections {
    // For each unit, how many entries above the paragraph's the stack holds where it stands: an
    // isolate initiator stands outside the isolate it opens, its matching PDI outside too.
    std::vector<int> depth;
    // For each unit, whether an explicit formatting character there counts as one: it opens or
    // closes an entry, or it is an isolate initiator or PDI that does not, which stays in the
    // text as a neutral (rule X9 removes only the embeddings' and overrides' marks).
    std::vector<bool> counts;
    // The isolates whose initiator stands at the paragraph's level: from outside, each with its
    // initiator and PDI is one neutral, as a blank is, and what it holds sits above the
    // paragraph's level. For each unit, the mark that pairs with it where it is the initiator or
    // the matching PDI of one (BD9), else -1; one that nothing closes pairs with the text's end.
    std::vector<qsizetype> partner;
    std::vector<bool> inside; // what a closed one holds
    qsizetype left_open = -1; // the initiator of the one that nothing closes
    OpenEmbedding open_to_the_end;

    [[nodiscard]] bool opens(qsizetype at) const { return partner[at] > at; }
};

// The first strong letter's direction from `from` to the PDI that matches an isolate initiator
// before it, past the isolates within (rules P2 and P3 for an FSI): right to left, or not.
[[nodiscard]] bool first_strong_right_to_left(const QString& text, qsizetype from,
                                              const std::vector<qsizetype>& matching_pdi) {
    for (qsizetype at = from; at < text.size(); ++at) {
        const QChar::Direction direction = direction_at(text, at);
        if (mark_of(direction) == Mark::isolate_initiator) {
            if (matching_pdi[at] < 0)
                return false;
            at = matching_pdi[at];
        } else if (mark_of(direction) == Mark::pop_isolate ||
                   text[at] == QChar::ParagraphSeparator) {
            return false;
        } else if (is_strong(direction)) {
            return direction != QChar::DirL;
        }
    }
    return false;
}

[[nodiscard]] ExplicitDirections explicit_directions(const QString& text, bool right_to_left) {
    const qsizetype size = text.size();
    // BD9: each isolate initiator's matching PDI, where one is.
    std::vector<qsizetype> matching_pdi(size, -1);
    {
        std::vector<qsizetype> initiators;
        for (qsizetype at = 0; at < size; ++at) {
            const Mark mark = mark_of(text[at].direction());
            if (mark == Mark::isolate_initiator) {
                initiators.push_back(at);
            } else if (mark == Mark::pop_isolate && !initiators.empty()) {
                matching_pdi[initiators.back()] = at;
                initiators.pop_back();
            } else if (text[at] == QChar::ParagraphSeparator) {
                initiators.clear();
            }
        }
    }

    ExplicitDirections found;
    found.depth.assign(size, 0);
    found.counts.assign(size, false);
    found.partner.assign(size, -1);
    found.inside.assign(size, false);
    // X1: the stack starts with the paragraph's own entry.
    constexpr int max_depth = 125;
    struct Entry {
        int level = 0;
        bool isolate = false;
        bool overriding = false;
        bool right_to_left = false;
        qsizetype opened_at = -1;
    };
    std::vector<Entry> stack{{right_to_left ? 1 : 0}};
    int overflow_isolates = 0;
    int overflow_embeddings = 0;
    int valid_isolates = 0;
    qsizetype last_to_act = -1;
    for (qsizetype at = 0; at < size; ++at) {
        const QChar::Direction direction = text[at].direction();
        const Mark mark = mark_of(direction);
        found.depth[at] = static_cast<int>(stack.size()) - 1;
        switch (mark) {
        case Mark::embedding:
        case Mark::override_:
        case Mark::isolate_initiator: {
            // X2 to X5c: the least odd level above the current one for what runs right to left,
            // the least even one else.
            const bool rtl = direction == QChar::DirRLE || direction == QChar::DirRLO ||
                             direction == QChar::DirRLI ||
                             (direction == QChar::DirFSI &&
                              first_strong_right_to_left(text, at + 1, matching_pdi));
            const int level = stack.back().level;
            const int next = rtl ? (level + 1) | 1 : (level + 2) & ~1;
            const bool isolate = mark == Mark::isolate_initiator;
            if (next <= max_depth && overflow_isolates == 0 && overflow_embeddings == 0) {
                if (isolate)
                    ++valid_isolates;
                stack.push_back({next, isolate, mark == Mark::override_, rtl, at});
                found.counts[at] = true;
                last_to_act = at;
                if (stack.size() == 2 && isolate) {
                    found.partner[at] = matching_pdi[at] >= 0 ? matching_pdi[at] : size;
                    if (matching_pdi[at] >= 0)
                        found.partner[matching_pdi[at]] = at;
                    else if (found.left_open < 0)
                        found.left_open = at;
                }
            } else if (isolate) {
                ++overflow_isolates;
                found.counts[at] = true;
            } else if (overflow_isolates == 0) {
                ++overflow_embeddings;
            }
            break;
        }
        case Mark::pop_isolate: // X6a
            found.counts[at] = true;
            if (overflow_isolates > 0) {
                --overflow_isolates;
            } else if (valid_isolates > 0) {
                overflow_embeddings = 0;
                while (!stack.back().isolate)
                    stack.pop_back();
                stack.pop_back();
                --valid_isolates;
                last_to_act = at;
            }
            found.depth[at] = static_cast<int>(stack.size()) - 1;
            break;
        case Mark::pop_embedding: // X7
            if (overflow_isolates > 0) {
            } else if (overflow_embeddings > 0) {
                --overflow_embeddings;
            } else if (!stack.back().isolate && stack.size() >= 2) {
                stack.pop_back();
                found.counts[at] = true;
                last_to_act = at;
            }
            break;
        case Mark::none:
            // X8, as the field's layout has it.
            if (text[at] == QChar::ParagraphSeparator) {
                stack.resize(1);
                overflow_isolates = overflow_embeddings = valid_isolates = 0;
            }
            break;
        }
    }
    for (qsizetype at = 0; at < size; ++at) {
        if (found.opens(at) && found.partner[at] < size)
            std::fill(found.inside.begin() + at + 1, found.inside.begin() + found.partner[at],
                      true);
    }
    if (stack.size() == 2 && stack.back().opened_at == last_to_act) {
        const Entry& open = stack.back();
        found.open_to_the_end = {open.opened_at, open.right_to_left, open.overriding};
    }
    return found;
}

// For every unit, whether its character surely sits at the paragraph's own embedding level. Such
// a character is one of the paragraph's direction outside every explicit embedding, override and
// isolate; in a left-to-right paragraph with no explicit direction at all, also a European digit
// with such a letter, or nothing, before it, which the digit then takes for its own direction.
// In an embedding left open of the paragraph's own direction, two levels above it, a letter of
// that direction stands for such a character too: whatever sits between the two levels holds all
// of the embedding, so its letters stand in the paragraph's order as the paragraph's own do.
[[nodiscard]] std::vector<bool> at_paragraph_level(const QString& text, bool right_to_left,
                                                   const ExplicitDirections& directions) {
    const ExplicitDirections& isolates = directions;
    const auto own = [right_to_left](QChar::Direction direction) {
        return right_to_left ? direction == QChar::DirR || direction == QChar::DirAL
                             : direction == QChar::DirL;
    };
    // With no letter or number that takes another direction and no explicit direction, nothing
    // rises above the paragraph's level: every neutral between its letters, the text's ends and
    // its digits takes the paragraph's direction (rules W7, N1 and N2), emoji and blanks alike.
    const bool one_level = std::none_of(text.begin(), text.end(), [right_to_left](QChar unit) {
        const QChar::Direction direction = unit.direction();
        if (is_explicit(direction) || direction == QChar::DirAN)
            return true;
        return right_to_left ? direction == QChar::DirL || direction == QChar::DirEN
                             : direction == QChar::DirR || direction == QChar::DirAL;
    });
    std::vector<bool> level(text.size(), one_level);
    if (one_level)
        return level;
    bool any_explicit = false; // an explicit formatting character but an outermost isolate's
    bool follows_own = true;   // the last strong character was of the paragraph's direction
    // Digits count as written right to left for the blanks beside them, unless a left-to-right
    // letter leads them, which they then take for their own direction.
    std::vector<bool> digit_against_left(text.size(), false);
    const OpenEmbedding& open_to_the_end = directions.open_to_the_end;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate()) {
            level[at] = level[at - 1];
            continue;
        }
        const QChar::Direction direction = direction_at(text, at);
        if (is_explicit(direction)) {
            any_explicit = any_explicit || (directions.counts[at] && directions.partner[at] < 0);
            continue;
        }
        if (directions.depth[at] > 0) {
            level[at] = open_to_the_end.holds(at) &&
                        open_to_the_end.right_to_left == right_to_left &&
                        (open_to_the_end.overriding ? !is_blank(text[at]) : own(direction));
            continue;
        }
        level[at] = own(direction) ||
                    (!right_to_left && !any_explicit && direction == QChar::DirEN && follows_own);
        digit_against_left[at] =
            direction == QChar::DirAN ||
            (direction == QChar::DirEN && (right_to_left ? follows_own : !follows_own));
        if (is_strong(direction))
            follows_own = own(direction);
    }
    // Qt lays every tab out at the paragraph's level. Blanks take the paragraph's direction
    // unless what stands on both sides of them is written the other way (digits count as such),
    // so a run of blanks beside a letter of the paragraph's own direction, or at either end of the
    // text, sits at its level too, and in a paragraph written right to left beside a digit that
    // no left-to-right letter leads; where no explicit direction decides the sides otherwise.
    std::vector<bool> own_letter(text.size(), false);
    for (qsizetype at = 0; at < text.size(); ++at)
        own_letter[at] = (level[at] && is_strong(direction_at(text, at))) ||
                         (right_to_left && digit_against_left[at]);
    // A no-break space takes its direction from its sides as a blank does, and so do the marks
    // of an outermost isolate, whose sides are those of the blanks around it: what it holds stays
    // above the paragraph's level, but for its tabs.
    for (qsizetype at = 0; at < text.size();) {
        if (!text[at].isSpace() && !isolates.opens(at)) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && (text[end].isSpace() || isolates.opens(end)))
            end = isolates.opens(end) ? isolates.partner[end] + 1 : end + 1;
        const bool beside_own = at == 0 || end >= text.size() || own_letter[at - 1] ||
                                own_letter[end] ||
                                (text[at - 1].isLowSurrogate() && at > 1 && own_letter[at - 2]);
        for (qsizetype unit = at; unit < end;) {
            if (!isolates.opens(unit)) {
                level[unit] = text[unit] == u'\t' || (!any_explicit && beside_own);
                ++unit;
                continue;
            }
            const qsizetype closes = isolates.partner[unit];
            level[unit] = !any_explicit && beside_own;
            for (qsizetype held = unit + 1; held < closes; ++held)
                level[held] = level[held] || text[held] == u'\t';
            if (closes < text.size())
                level[closes] = level[unit];
            unit = closes + 1;
        }
        at = std::min(end, text.size());
    }
    // The mark that opens an embedding left open, after a letter of the paragraph's direction
    // and the blanks after it, ends a run of the paragraph's level whatever the embedding holds:
    // it is drawn where that run ends, and the embedding stands beside it.
    if (const qsizetype mark = open_to_the_end.at; mark >= 0) {
        qsizetype before = trailing_blanks(text, 0, mark, false);
        if (before > 0 && text[before - 1].isLowSurrogate() && before > 1 &&
            text[before - 2].isHighSurrogate())
            --before;
        level[mark] = before == 0 || own_letter[before - 1];
    }
    return level;
}

// The line broken where the text may be broken here: where it is laid out as it is in one line.
struct Breaks {
    const QString& text;
    const std::vector<bool>& level;
    bool right_to_left;
    const ExplicitDirections& isolates;
    std::vector<bool> boundary; // between two characters
    // Explicit directions but for the marks of the outermost isolates and what closed ones hold.
    bool explicit_directions = false;
    // An embedding left open written against the paragraph's direction, one level above it: the
    // run it holds is drawn reversed from the paragraph's order as one written that way is.
    OpenEmbedding against;

    Breaks(const QString& text, const std::vector<bool>& level, const QList<int>& bounds,
           bool right_to_left, const ExplicitDirections& isolates)
        : text(text), level(level), right_to_left(right_to_left), isolates(isolates),
          boundary(text.size() + 1, false) {
        for (const int bound : bounds)
            boundary[bound] = true;
        for (qsizetype at = 0; at < text.size() && !explicit_directions; ++at)
            explicit_directions =
                isolates.counts[at] && isolates.partner[at] < 0 && !isolates.inside[at];
        if (isolates.open_to_the_end.right_to_left != right_to_left)
            against = isolates.open_to_the_end;
    }

    // Qt's lines end after the blanks that follow their last word, never before one but a tab,
    // and with a hyphen drawn for a soft hyphen that ends them.
    [[nodiscard]] bool allowed(qsizetype at) const {
        return at > 0 && at < text.size() && boundary[at] &&
               (!is_blank(text[at]) || text[at] == u'\t') && text[at - 1] != QChar::SoftHyphen;
    }
    // Where no run written against the paragraph's direction crosses, and blanks that end the
    // line before it sit at the paragraph's level.
    [[nodiscard]] bool safe(qsizetype at) const {
        return allowed(at) && (level[at] || level[at - 1]) &&
               (!is_blank(text[at - 1]) || level[at - 1]);
    }
    // Where two characters of the same strong direction meet: what holds one holds the other.
    [[nodiscard]] bool same_direction(qsizetype at) const {
        const QChar::Direction after = direction_at(text, at);
        qsizetype before = at - 1;
        if (text[before].isLowSurrogate() && before > 0 && text[before - 1].isHighSurrogate())
            --before;
        return is_strong(after) && direction_at(text, before) == after;
    }
    // Where a letter written against the paragraph's direction follows another, outside every
    // explicit direction and closed isolate: both sit one level above the paragraph's, so the
    // run that holds them is drawn reversed from the paragraph's order, and what stands before
    // the break is drawn on the far side of what stands after it, each part as it is drawn alone
    // in a line. The blanks between two words of such a run sit at its level too; but after a
    // number, which sits a level above the run, the line that ends in them does not draw them
    // where the run does.
    [[nodiscard]] bool turns(qsizetype at) const {
        const bool held_open = isolates.left_open >= 0 && at > isolates.left_open;
        if (((explicit_directions || held_open) && !against.holds(at - 1)) || !allowed(at) ||
            isolates.inside[at])
            return false;
        if (against.overriding)
            return !is_blank(text[at - 1]);
        const auto other = [this](QChar::Direction direction) {
            return right_to_left ? direction == QChar::DirL
                                 : direction == QChar::DirR || direction == QChar::DirAL;
        };
        if (!other(direction_at(text, at)))
            return false;
        if (same_direction(at))
            return true;
        const qsizetype word_end = trailing_blanks(text, 0, at, true);
        if (word_end == at || word_end == 0)
            return false;
        qsizetype last = word_end - 1;
        if (text[last].isLowSurrogate() && last > 0 && text[last - 1].isHighSurrogate())
            --last;
        const QChar::Direction before = direction_at(text, last);
        return other(before) || before == QChar::DirNSM;
    }
};

// Lays `line` out from its start to `end`, or as near as its glyphs allow, and says where it ends.
// A line holds a number of glyph clusters, which are the characters but where glyphs join several,
// and counts a tab as the letters that would fill it; where several counts end the line at `end`
// after a tab, the largest is taken, which lets the line draw the tab that a smaller count leaves
// undrawn at its end, as a line of the whole text draws it.
int lay_out_to(QTextLine& line, int end, const QList<int>& bounds, const QString& text,
               int tab_columns) {
    // The line keeps what it was last laid out with.
    int laid_with = -1;
    int laid_to = 0;
    const auto reach = [&line, &laid_with, &laid_to](int columns) {
        if (columns != laid_with) {
            line.setNumColumns(columns);
            laid_with = columns;
            laid_to = line.textStart() + line.textLength();
        }
        return laid_to;
    };
    // The last line takes the rest, its blanks drawn as a line of the whole text draws them.
    if (end == text.size())
        return reach(std::numeric_limits<int>::max());
    // The least count of columns with which the line reaches `target`, above `low`, with which it
    // reaches `low_reach`: each count tried is put where the counts known on either side say the
    // target lies, as though the columns grew evenly with the text, and every third halves the
    // counts still open, as a count that reaches a character reaches everything before it. Where
    // `reaching_will_do`, the first count found that ends the line at `target` is taken.
    const auto least = [&reach](int target, int low, int low_reach, int guess,
                                bool reaching_will_do) {
        constexpr int most = 1 << 28;
        int high = most;
        int high_reach = -1;
        int columns = std::clamp(guess, low + 1, most);
        for (int tried = 1; high - low > 1; ++tried) {
            const int reached = reach(columns);
            if (reaching_will_do && reached == target)
                return columns;
            (reached >= target ? high : low) = columns;
            (reached >= target ? high_reach : low_reach) = reached;
            qint64 next = 0;
            if (tried % 3 == 0)
                next = low + (qint64(high) - low) / 2;
            else if (high_reach >= 0)
                next = low + (qint64(high) - low) * (target - low_reach) /
                                 std::max(1, high_reach - low_reach);
            else
                next = qint64(low) * 2 + 1;
            columns =
                static_cast<int>(std::clamp<qint64>(next, low + 1, std::max(low + 1, high - 1)));
        }
        return high;
    };
    // The columns the line's characters take, a tab as many as fill a whole stop: the first
    // guess.
    const int start = line.textStart();
    const auto from = std::lower_bound(bounds.begin(), bounds.end(), start);
    const auto to = std::lower_bound(from, bounds.end(), end);
    const int tabs = static_cast<int>(std::count(text.begin() + start, text.begin() + end, u'\t'));
    const int guess = std::max(1, static_cast<int>(to - from) + tabs * (tab_columns - 1));
    // No columns reach less than `end`; any that end the line there will do.
    const int high = least(end, 0, start, guess, true);
    // A line that reaches `end` past blanks after a tab has drawn that tab, or it would have
    // ended right after it; only a tab right before `end` may be left undrawn by too few.
    const int reached = reach(high);
    if (reached != end || text[end - 1] != u'\t' || text[end] == u'\t')
        return reached;
    // The most that still end there: one less than the least that reach past.
    return reach(least(end + 1, high, end, high + tab_columns, false) - 1);
}

// Where a line of a layout that breaks anywhere draws its characters. Its x starts at 0 at the
// line's left edge.
struct LineGeometry {
    // The box of the characters from `from` to `to`: where their glyphs are drawn, as a selection
    // of them is; else, for what draws no glyph (a blank that ends a line), between the caret's
    // two places at it. Whether the run that draws them runs right to left, and whether they
    // are drawn by glyphs of their own, say where the line's caret stands at `from`.
    [[nodiscard]] static CharacterPlaces::Box box(const QTextLine& line, int from, int to,
                                                  bool* reversed = nullptr,
                                                  bool* caret_known = nullptr) {
        CharacterPlaces::Box box{HUGE_VAL, -HUGE_VAL};
        for (const QGlyphRun& run : line.glyphRuns(from, to - from)) {
            const QRectF bounds = run.boundingRect();
            box.left = std::min(box.left, bounds.left());
            box.right = std::max(box.right, bounds.right());
            if (reversed)
                *reversed = run.flags().testFlag(QGlyphRun::RightToLeft);
            // Inside a glyph that draws several characters, the caret stands where each takes an
            // equal share of the glyph, which is not where the selection of one is drawn.
            if (caret_known && run.flags().testFlag(QGlyphRun::SplitLigature))
                *caret_known = false;
        }
        if (box.left > box.right) {
            const qreal leading = line.cursorToX(from);
            const qreal trailing = line.cursorToX(from, QTextLine::Trailing);
            box = {std::min(leading, trailing), std::max(leading, trailing)};
        }
        return box;
    }
    // The extent of the characters from `from` to `to` and the length of their glyphs: the two
    // are equal where the line draws them side by side. Each glyph run of a text run drawn in
    // several fonts carries the bounds of the whole run.
    [[nodiscard]] static std::pair<CharacterPlaces::Box, qreal> extent(const QTextLine& line,
                                                                       int from, int to) {
        CharacterPlaces::Box extent{HUGE_VAL, -HUGE_VAL};
        QList<QRectF> seen;
        qreal length = 0;
        for (const QGlyphRun& run : line.glyphRuns(from, to - from)) {
            const QRectF bounds = run.boundingRect();
            if (seen.contains(bounds))
                continue;
            seen.append(bounds);
            length += bounds.width();
            extent.left = std::min(extent.left, bounds.left());
            extent.right = std::max(extent.right, bounds.right());
        }
        return {extent, length};
    }
};

using Box = CharacterPlaces::Box;

// What every stage reads: the text, its characters (character `i` runs from bounds[i] to
// bounds[i + 1]), the paragraph's direction, and how many columns a line counts a tab that fills
// a whole stop as: as many letters of the font's average width as fill it.
struct Input {
    QString text;
    const QList<int>& bounds;
    bool right_to_left = false;
    int tab_columns = 1;

    [[nodiscard]] qsizetype character_of(int offset) const {
        return std::upper_bound(bounds.begin(), bounds.end(), offset) - bounds.begin() - 1;
    }
};

// The text laid out again: in short lines, one for each piece, and, where some stretch breaks
// anywhere, in a second layout in which each such stretch is one line.
struct Lines {
    QTextLayout pieces;
    std::optional<QTextLayout> stretches;

    Lines(const QString& text, const QFont& font) : pieces(text, font) {}
};

// A short line of the text: its characters, where it stands in the whole line and how wide it
// is there, and its boxes once asked for. Its fields are grouped by the stage that writes them;
// a later stage reads what an earlier one wrote.
struct Piece {
    // lay_out_pieces: its units and characters, and the stretch whose one line it is found
    // in where its stretch breaks anywhere.
    int from = 0;
    int to = 0;
    qsizetype first = 0;
    qsizetype last = 0;
    qsizetype stretch = -1;

    // place_pieces, and place_in_stretch for a piece of a stretch laid out alone: its left
    // edge in the whole line, how wide it is there, and whether the stretch's line draws it
    // side by side as its own line does.
    qreal offset = 0;
    qreal width = 0;
    bool side_by_side = true;
    // Its tabs: where each stands in the piece's line and how wide it is in the whole text.
    struct Tab {
        int at = 0;
        qreal left = 0;
        qreal right = 0;
        qreal width = 0;
    };
    QList<Tab> tabs; // in the text's order
    // The tabs' right edges in the line, left to right, and how far each place right of
    // them moves, all told.
    QList<qreal> tab_rights;
    QList<qreal> tab_moves;
    void sort_tabs() {
        QList<const Tab*> by_place;
        for (const Tab& tab : tabs)
            by_place.append(&tab);
        std::sort(by_place.begin(), by_place.end(),
                  [](const Tab* one, const Tab* other) { return one->right < other->right; });
        qreal moved = 0;
        for (const Tab* tab : by_place) {
            moved += tab->width - (tab->right - tab->left);
            tab_rights.append(tab->right);
            tab_moves.append(moved);
        }
    }
    [[nodiscard]] const Tab* tab_at(int offset) const {
        const auto tab = std::lower_bound(tabs.begin(), tabs.end(), offset,
                                          [](const Tab& one, int at) { return one.at < at; });
        return tab != tabs.end() && tab->at == offset ? &*tab : nullptr;
    }
    // The blanks after a line's last tab or glyph are not drawn, so its other glyphs stand
    // as though they took no room; in the whole line they do. From `trailing_from` on, the
    // piece's characters stand where the whole line draws them, and the glyphs drawn right of
    // where those blanks stand move right by their width; the blanks that end the text are as
    // undrawn there as here.
    int trailing_from = 0;
    QList<Box> trailing_boxes; // where the blanks stand, in the piece's line
    qreal trailing_left = 0;
    qreal trailing_width = 0;
    // Blanks at the paragraph's level end the line in the paragraph's direction: right of
    // everything else in it, or left of it, which then all moves.
    void take_trailing(QList<Box> boxes, bool right_to_left) {
        take_trailing(std::move(boxes));
        trailing_left = right_to_left ? -HUGE_VAL : HUGE_VAL;
    }
    void take_trailing(QList<Box> boxes) {
        trailing_left = HUGE_VAL;
        for (const Box& box : boxes) {
            trailing_left = std::min(trailing_left, box.left);
            trailing_width += box.right - box.left;
        }
        trailing_boxes = std::move(boxes);
    }

    // boxes_of, once a character of it is asked about.
    std::optional<QList<Box>> boxes;
    // Whether the one line's caret stands on the edge each character starts from: where it
    // is drawn in the paragraph's direction, and whole.
    QList<bool> caret_known;
};

// A run of pieces between two places where the text breaks safely, which stands in the whole
// line as it does laid out alone.
struct Stretch {
    // lay_out_pieces: its units and pieces, whether it is laid out alone (it breaks
    // anywhere), and where a long run written against the paragraph's direction is broken
    // where it turns, each part is a stretch, drawn with the next in the other order from
    // the paragraph's.
    int from = 0;
    int to = 0;
    qsizetype first_piece = 0;
    qsizetype end_piece = 0;
    bool alone = false;
    bool turns = false;

    // lay_out_stretches: its one line in `Lines::stretches`, where it is laid out alone.
    int line = -1;

    // place_pieces: where it stands in the whole line and how wide it is there.
    qreal offset = 0;
    qreal width = 0;
    // Where its characters stand: in a run broken where it turns, anywhere in the run.
    qreal reach_left = 0;
    qreal reach_right = 0;

    // place_turning, for the parts of a run that turns. In the last part, the blanks that end
    // it sit at the paragraph's level, past the whole run: where they start (its end until
    // then), and how far they move from where its own line draws them.
    int tail = 0;
    qreal tail_shift = 0;
    bool ends_run = false;
    // In the other parts, the blanks that end one sit in the run, on its far side: its own
    // line draws its glyphs as though they took no room, and they move past them.
    int trailing_from = 0;
    qreal trailing_shift = 0;
};

// The short lines and the stretches they make up: lay_out_pieces writes where each starts and
// ends, lay_out_stretches the line of each stretch laid out alone, and place_pieces where each
// stands in the whole line.
struct Pieces {
    QList<Piece> pieces;
    QList<Stretch> stretches;
};

[[nodiscard]] QTextOption text_option(Qt::LayoutDirection direction, bool design_metrics) {
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setUseDesignMetrics(design_metrics);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    return option;
}

// Whether the text from `from` to `to` is one run written against the paragraph's direction,
// but for the blanks that end it, each of its characters one level above the paragraph's, a
// number within it or a closed isolate, which sits above it: it starts with a letter of the
// other direction and ends with one, a mark or a digit, and holds no letter of the
// paragraph's direction, no tab and no separator of paragraphs, so that whatever stands
// between its letters and digits takes their direction (in a paragraph written right to
// left, which makes the European digits of such a run its letters, no Arabic digits either).
[[nodiscard]] bool runs_against(const Input& input, const Breaks& breaks, int from, int to) {
    const QString& text = input.text;
    const bool right_to_left = input.right_to_left;
    to = static_cast<int>(trailing_blanks(text, from, to, true));
    // All that an embedding written the other way holds is such a run, whatever it holds
    // but for a tab, which stands at the paragraph's level.
    if (breaks.against.at >= 0 && from >= breaks.against.at && to > from + 1) {
        const QStringView held = QStringView(text).sliced(from, to - from);
        return !held.contains(u'\t') && !held.contains(QChar::ParagraphSeparator);
    }
    if (breaks.explicit_directions || to <= from || breaks.isolates.inside[from] ||
        breaks.isolates.inside[to - 1] ||
        (breaks.isolates.left_open >= 0 && to > breaks.isolates.left_open))
        return false;
    const auto other = [right_to_left](QChar::Direction direction) {
        return right_to_left ? direction == QChar::DirL
                             : direction == QChar::DirR || direction == QChar::DirAL;
    };
    if (!other(direction_at(text, from)))
        return false;
    QChar::Direction last = QChar::DirON;
    for (int at = from; at < to; ++at) {
        if (text[at].isLowSurrogate() && at > from && text[at - 1].isHighSurrogate())
            continue;
        // A closed isolate sits above the run whatever it holds but a tab, as a neutral
        // within it.
        if (breaks.isolates.opens(at)) {
            const qsizetype closes = breaks.isolates.partner[at];
            if (closes >= to || QStringView(text).sliced(at, closes - at).contains(u'\t'))
                return false;
            at = static_cast<int>(closes);
        }
        last = direction_at(text, at);
        const bool own = right_to_left
                             ? last == QChar::DirR || last == QChar::DirAL || last == QChar::DirAN
                             : last == QChar::DirL;
        if (own || last == QChar::DirB || last == QChar::DirS)
            return false;
    }
    return other(last) || last == QChar::DirNSM || last == QChar::DirEN ||
           (!right_to_left && last == QChar::DirAN);
}

// The pieces, each a line of `lines`: lines about `line_length` characters long that end where
// the text breaks safely. A stretch with no safe break for longer than two such lines, and no tab
// (whose stop is found in the piece that holds it), breaks anywhere into pieces of that length,
// preferably between two characters of one direction, which keeps whatever run holds them whole
// in both. The stretches are the runs of pieces between safe breaks.
[[nodiscard]] Pieces lay_out_pieces(const Input& input, const Breaks& breaks, QTextLayout& lines) {
    const QString& text = input.text;
    const QList<int>& bounds = input.bounds;
    Pieces found;
    QList<Piece>& pieces = found.pieces;
    QList<Stretch>& stretches = found.stretches;
    const qsizetype characters = bounds.size() - 1;
    // For each character, the first safe break at or after its start, and the tabs before it.
    std::vector<qsizetype> next_safe(characters + 1, characters);
    for (qsizetype c = characters - 1; c > 0; --c)
        next_safe[c] = breaks.safe(bounds[c]) ? c : next_safe[c + 1];
    std::vector<int> tabs_before(characters + 1, 0);
    for (qsizetype c = 0; c < characters; ++c)
        tabs_before[c + 1] = tabs_before[c] + (text[bounds[c]] == u'\t' ? 1 : 0);

    // The break a piece from `from` ends at, and whether it is safe.
    const auto piece_end = [&](qsizetype from) -> std::pair<qsizetype, bool> {
        const qsizetype safe = next_safe[std::min(from + line_length, characters)];
        if (safe - from <= 2 * line_length || tabs_before[safe] != tabs_before[from])
            return {safe, true};
        // A stretch that breaks anywhere starts a piece, so that where it is one run written
        // the other way, the run starts one too.
        for (qsizetype c = std::min(from + line_length, characters) - 1; c > from; --c) {
            if (breaks.safe(bounds[c]))
                return {c, true};
        }
        const qsizetype look = from + line_length + line_length / 2;
        for (qsizetype c = from + line_length; c < look; ++c) {
            if (breaks.turns(bounds[c]))
                return {c, false};
        }
        for (qsizetype c = from + line_length; c < look; ++c) {
            if (breaks.allowed(bounds[c]) && breaks.same_direction(bounds[c]))
                return {c, false};
        }
        // Then where no blank ends the piece, which would leave its place in the stretch to
        // be found character by character.
        for (const bool after_blank : {false, true}) {
            for (qsizetype c = from + line_length; c < safe; ++c) {
                if (breaks.allowed(bounds[c]) && (after_blank || !is_blank(text[bounds[c] - 1])))
                    return {c, false};
            }
        }
        return {safe, true};
    };

    lines.beginLayout();
    QList<bool> ends_safely;
    QList<bool> ends_turning;
    for (qsizetype from = 0; from < characters;) {
        auto [end, safe] = piece_end(from);
        QTextLine line = lines.createLine();
        int reached = lay_out_to(line, bounds[end], bounds, text, input.tab_columns);
        // Where glyphs join the characters on both sides of the break, or a mark of
        // direction joins what it follows, the line cannot end there; it ends at the next
        // safe break it can reach, not much further on, else at the next break it can.
        while (reached != bounds[end] && end < characters) {
            if (safe && end + 1 < characters && next_safe[end + 1] - from <= 3 * line_length) {
                end = next_safe[end + 1];
            } else {
                do
                    ++end;
                while (end < characters && !breaks.allowed(bounds[end]));
            }
            safe = end == characters || breaks.safe(bounds[end]);
            reached = lay_out_to(line, bounds[end], bounds, text, input.tab_columns);
        }
        if (reached != bounds[end])
            safe = reached >= text.size() || breaks.safe(reached);
        Piece piece;
        piece.from = bounds[from];
        piece.to = reached;
        piece.first = from;
        piece.last = input.character_of(reached - 1) + 1;
        pieces.append(piece);
        ends_safely.append(safe || reached >= text.size());
        ends_turning.append(!ends_safely.back() && breaks.turns(reached));
        from = piece.last;
    }
    lines.endLayout();

    // A stretch whose line is long costs that length for each of its pieces and each
    // character drawn apart: where it is one run written the other way, it is broken where
    // the run turns into parts of a few pieces.
    constexpr qsizetype turning_pieces = 4;
    for (qsizetype p = 0; p < pieces.size();) {
        qsizetype end = p;
        while (end < pieces.size() && !ends_safely[end])
            ++end;
        end = std::min(end + 1, pieces.size());
        const bool turning = end - p > turning_pieces &&
                             runs_against(input, breaks, pieces[p].from, pieces[end - 1].to);
        for (qsizetype first = p; first < end;) {
            qsizetype last = turning ? first : end - 1;
            while (last < end - 1 && !(ends_turning[last] && last + 1 - first >= turning_pieces))
                ++last;
            Stretch stretch{pieces[first].from, pieces[last].to, first, last + 1};
            stretch.turns = last < end - 1;
            stretch.tail = stretch.to;
            stretch.alone = turning || last > first;
            for (qsizetype q = first; q <= last; ++q)
                pieces[q].stretch = stretch.alone ? stretches.size() : -1;
            stretches.append(stretch);
            first = last + 1;
        }
        p = end;
    }
    return found;
}

// Each stretch that breaks anywhere laid out as one line of `lines`, which its `line` names.
void lay_out_stretches(const Input& input, QList<Stretch>& stretches, QTextLayout& lines) {
    lines.beginLayout();
    int from = 0;
    for (Stretch& stretch : stretches) {
        if (!stretch.alone)
            continue;
        if (stretch.from > from) {
            QTextLine before = lines.createLine();
            from = lay_out_to(before, stretch.from, input.bounds, input.text, input.tab_columns);
        }
        QTextLine line = lines.createLine();
        stretch.line = line.lineNumber();
        from = lay_out_to(line, stretch.to, input.bounds, input.text, input.tab_columns);
    }
    lines.endLayout();
}

// Where the caret passes over the blank at `at`, in the piece's line: a tab as wide as the
// line makes it, which the piece's tabs say once they are found. A carriage return and the
// line feed after it are one blank, which the caret passes over at the first: inside it, the
// caret's trailing place is past the next character.
[[nodiscard]] Box caret_box(const Piece& piece, const QTextLine& line, int at) {
    if (const Piece::Tab* tab = piece.tab_at(at))
        return {tab->left, tab->right};
    const qreal leading = line.cursorToX(at);
    const qreal trailing = line.cursorToX(at, QTextLine::Trailing);
    return {std::min(leading, trailing), std::max(leading, trailing)};
}

// Where the caret passes over each of the blanks that end the piece's line. Many of one blank
// stand side by side, each as wide as the others, which three of the caret's places show:
// each place costs the line's length.
[[nodiscard]] QList<Box> caret_boxes(const Input& input, const Piece& piece,
                                     const QTextLine& line) {
    const QList<int>& bounds = input.bounds;
    QList<Box> boxes;
    const int count = piece.to - piece.trailing_from;
    const QStringView trailing = QStringView(input.text).sliced(piece.trailing_from, count);
    if (count >= 16 && trailing.count(trailing.front()) == count) {
        const qreal first = line.cursorToX(piece.trailing_from);
        const qreal middle = line.cursorToX(piece.trailing_from + count / 2);
        const qreal last = line.cursorToX(piece.to);
        if (fixed(middle - first) * count == fixed(last - first) * (count / 2)) {
            const qreal each = (last - first) / count;
            for (int i = 0; i < count; ++i) {
                const qreal before = first + i * each;
                boxes.append({std::min(before, before + each), std::max(before, before + each)});
            }
            return boxes;
        }
    }
    for (qsizetype c = input.character_of(piece.trailing_from); bounds[c] < piece.to; ++c)
        boxes.append(caret_box(piece, line, bounds[c]));
    return boxes;
}

// How far the characters from `from` to `to` of a piece advance together, in its line,
// whatever order they are drawn in: their glyphs, and the blanks that end the line.
[[nodiscard]] qreal advance(const Input& input, const QTextLine& line, const Piece& piece, int from,
                            int to) {
    const QList<int>& bounds = input.bounds;
    qreal length = 0;
    if (from < std::min(to, piece.trailing_from))
        length += LineGeometry::extent(line, from, std::min(to, piece.trailing_from)).second;
    for (qsizetype c = input.character_of(std::max(from, piece.trailing_from)); bounds[c] < to;
         ++c) {
        const Box box = caret_box(piece, line, bounds[c]);
        length += box.right - box.left;
    }
    return length;
}

// How wide a tab that starts at `at` is: it reaches the next stop. Qt counts the stops
// passed in 64ths, rounded to the nearest, so a tab that starts less than a 128th of the
// distance short of a stop reaches the one after it.
[[nodiscard]] qreal tab_width(qreal at, qreal stop) {
    const qint64 x = fixed(at);
    const qint64 distance = fixed(stop);
    const qint64 passed = (x * 64 + distance / 2) / distance / 64;
    return static_cast<qreal>((passed + 1) * distance - x) / 64;
}

// How wide a stretch is in its own line of `lines`: what its glyphs advance, and the blanks that
// end it but for those that end the text, which no line draws.
[[nodiscard]] qreal stretch_width(const Input& input, const QTextLayout& lines,
                                  const Stretch& stretch, bool ends_text) {
    const QTextLine line = lines.lineAt(stretch.line);
    qreal width = line.horizontalAdvance();
    if (!ends_text) {
        const qsizetype first_blank = trailing_blanks(input.text, stretch.from, stretch.to, true);
        for (int at = static_cast<int>(first_blank); at < stretch.to; ++at) {
            const qreal leading = line.cursorToX(at);
            width += std::abs(line.cursorToX(at, QTextLine::Trailing) - leading);
        }
    }
    return width;
}

// Places the parts of a run that turns, the stretches from `first` to `last`, whose lines are
// those of `lines`, from `left`, and says where the run ends. The parts stand in the run's own
// order: the last first where the paragraph runs left to right. The last part's own line draws
// the blanks that end the run beside it, and they stand past the whole run.
[[nodiscard]] qreal place_turning(const Input& input, const QTextLayout& lines,
                                  QList<Stretch>& stretches, qsizetype first, qsizetype last,
                                  qreal left) {
    const QString& text = input.text;
    const bool right_to_left = input.right_to_left;
    Stretch& end = stretches[last];
    end.ends_run = true;
    end.tail = static_cast<int>(trailing_blanks(text, end.from, end.tail, true));
    const QTextLine line = lines.lineAt(end.line);
    const Box drawn = end.tail < end.to ? LineGeometry::extent(line, end.from, end.tail).first
                                        : Box{0, end.width};
    const qreal end_blanks = end.width - (drawn.right - drawn.left);
    for (qsizetype s = first; s < last; ++s) {
        Stretch& part = stretches[s];
        part.trailing_from = static_cast<int>(trailing_blanks(text, part.from, part.to, true));
        if (!right_to_left)
            part.trailing_shift = part.width - lines.lineAt(part.line).horizontalAdvance();
    }
    qreal at = left;
    if (right_to_left) {
        at += end_blanks;
        for (qsizetype s = first; s < last; ++s) {
            stretches[s].offset = at;
            at += stretches[s].width;
        }
        end.offset = at - drawn.left;
        end.tail_shift = left - end.offset;
        return at + drawn.right - drawn.left;
    }
    end.offset = at - drawn.left;
    at += drawn.right - drawn.left;
    for (qsizetype s = last - 1; s >= first; --s) {
        stretches[s].offset = at;
        at += stretches[s].width;
    }
    end.tail_shift = at - (end.offset + drawn.right);
    return at + end_blanks;
}

// Where each piece of a stretch that breaks anywhere stands in the stretch's line, if its
// characters stand there side by side as in the piece's own line: its glyphs meet and take
// what they take in the piece. Blanks that end a piece are drawn in the stretch's line, where
// they are found, unless they end the stretch too, where they sit at the paragraph's level.
void place_in_stretch(const Input& input, const Lines& lines, Pieces& placed,
                      const Stretch& stretch) {
    const QList<int>& bounds = input.bounds;
    const bool right_to_left = input.right_to_left;
    const QTextLine line = lines.stretches->lineAt(stretch.line);
    for (qsizetype p = stretch.first_piece; p < stretch.end_piece; ++p) {
        Piece& piece = placed.pieces[p];
        const QTextLine own = lines.pieces.lineAt(static_cast<int>(p));
        const bool drawn_blanks = piece.trailing_from < piece.to && p < stretch.end_piece - 1;
        const auto [extent, length] =
            LineGeometry::extent(line, piece.from, drawn_blanks ? piece.to : piece.trailing_from);
        piece.side_by_side = extent.left <= extent.right &&
                             std::abs(extent.right - extent.left - length) < 1.0 / 128;
        qreal drawn_width = 0; // of the blanks drawn in the stretch's line
        if (drawn_blanks && piece.side_by_side) {
            const auto [drawn, drawn_length] =
                LineGeometry::extent(line, piece.trailing_from, piece.to);
            QList<Box> boxes;
            if (piece.to - piece.trailing_from == 1 ||
                std::abs(drawn.right - drawn.left - drawn_length) >= 1.0 / 128) {
                boxes.append(drawn);
            } else {
                for (qsizetype c = input.character_of(piece.trailing_from); bounds[c] < piece.to;
                     ++c)
                    boxes.append(LineGeometry::box(line, bounds[c], bounds[c + 1]));
            }
            for (Box& box : boxes)
                box = {box.left - extent.left, box.right - extent.left};
            piece.take_trailing(std::move(boxes));
            drawn_width = piece.trailing_width;
        } else if (piece.trailing_from < piece.to && p == stretch.end_piece - 1 &&
                   &stretch != &placed.stretches.back()) {
            if (stretch.ends_run) {
                // Where the part's line draws them, to be moved past the run.
                QList<Box> boxes = caret_boxes(input, piece, line);
                const qreal left = piece.side_by_side ? extent.left : 0;
                for (Box& box : boxes)
                    box = {box.left - left, box.right - left};
                piece.take_trailing(std::move(boxes), false);
            } else {
                // Those of another part of a run that turns end it in the run's direction.
                piece.take_trailing(caret_boxes(input, piece, own), right_to_left != stretch.turns);
            }
        }
        piece.side_by_side =
            piece.side_by_side && std::abs(length - piece.width - drawn_width) < 1.0 / 128;
        piece.offset = stretch.offset + (piece.side_by_side ? extent.left : 0);
        if (piece.side_by_side && p < stretch.end_piece - 1)
            piece.offset += stretch.trailing_shift;
    }
}

// The width each piece has in the whole text, tabs and blanks and all, and where the pieces and
// the stretches stand in the whole line.
void place_pieces(const Input& input, const Lines& lines, Pieces& placed) {
    const QString& text = input.text;
    const bool right_to_left = input.right_to_left;
    QList<Piece>& pieces = placed.pieces;
    QList<Stretch>& stretches = placed.stretches;
    const qreal stop = tab_stop(lines.pieces.textOption());
    qreal before = 0; // the width of all the text before, in logical order
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        const QTextLine line = lines.pieces.lineAt(static_cast<int>(i));
        const bool ends_text = i == pieces.size() - 1;
        // The line draws its tabs, and leaves undrawn only the blanks after its last one;
        // but a line that ends between two tabs ends full at the first, undrawn.
        piece.trailing_from = piece.to;
        if (!ends_text && text[piece.to] == u'\t' && text[piece.to - 1] == u'\t') {
            --piece.trailing_from;
        } else {
            piece.trailing_from =
                static_cast<int>(trailing_blanks(text, piece.from, piece.to, false));
        }
        // What its glyphs advance, not its natural width, which counts the last glyph's
        // overhang as well.
        piece.width = line.horizontalAdvance();
        if (piece.stretch >= 0) {
            // A stretch that breaks anywhere holds no tab, and its own line says how wide it
            // is; its pieces are found in that line.
            Stretch& stretch = stretches[piece.stretch];
            if (i == stretch.first_piece)
                before += stretch.width = stretch_width(input, *lines.stretches, stretch,
                                                        stretch.end_piece == pieces.size());
            continue;
        }
        // Qt finds a tab's stop from the width of what comes before it, in logical order:
        // the line's own start here, the text's start in the field. It counts so as it
        // breaks the line, which its width says; but it draws a line that starts inside a
        // run of glyphs with what precedes the line counted by glyphs, not by characters,
        // and where glyphs join several characters, or a character draws several, a tab of
        // the line may reach another stop as drawn.
        qreal here = 0;     // as the line counts it
        qreal there = 0;    // as the whole text counts it
        qreal drawn_to = 0; // where the last tab ends as drawn, left to right
        int counted = piece.from;
        for (int at = piece.from; at < piece.to; ++at) {
            if (text[at] != u'\t')
                continue;
            // A tab sits at the paragraph's level and separates what stands on its two
            // sides: left to right, all that comes before it in the line stands left of it,
            // and the caret before it says how far that advances, for less than finding the
            // glyphs of it. Right to left, the caret stands on the tab's right.
            qreal before_tab = 0;
            if (counted < at)
                before_tab = right_to_left ? advance(input, line, piece, counted, at)
                                           : line.cursorToX(at) - drawn_to;
            here += before_tab;
            there += before_tab;
            Piece::Tab tab{at};
            const qreal width_here = tab_width(here, stop);
            tab.width = tab_width(before + there, stop);
            // Beside the tab before it, with nothing between, it starts where that one ends
            // and no caret need be asked; else the caret after it stands at its far edge.
            qreal drawn = width_here;
            qreal leading = 0;
            if (!piece.tabs.isEmpty() && piece.tabs.back().at == at - 1) {
                leading = right_to_left ? piece.tabs.back().left : piece.tabs.back().right;
            } else {
                leading = line.cursorToX(at);
                const qreal far = std::abs(line.cursorToX(at + 1) - leading);
                if (far > 0 && fixed(far) <= fixed(stop) + fixed(stop) / 128)
                    drawn = far;
            }
            tab.left = right_to_left ? leading - drawn : leading;
            tab.right = tab.left + drawn;
            drawn_to = tab.right;
            piece.tabs.append(tab);
            piece.width += tab.width - width_here;
            here += width_here;
            there += tab.width;
            counted = at + 1;
        }
        if (!ends_text && piece.trailing_from < piece.to) {
            // Blanks before a safe break sit at the paragraph's level, where the caret
            // passes over them as the whole line draws them.
            piece.take_trailing(caret_boxes(input, piece, line), right_to_left);
            piece.width += piece.trailing_width;
        }
        piece.sort_tabs();
        before += piece.width;
    }
    qreal at = 0;
    for (qsizetype i = 0; i < stretches.size();) {
        // The stretches from `first` to `last` are the parts of a run that turns.
        qsizetype first = right_to_left ? stretches.size() - 1 - i : i;
        qsizetype last = first;
        while (right_to_left ? first > 0 && stretches[first - 1].turns : stretches[last].turns)
            right_to_left ? --first : ++last;
        i += last - first + 1;
        if (first == last) {
            Stretch& stretch = stretches[first];
            if (stretch.line < 0)
                stretch.width = pieces[stretch.first_piece].width;
            stretch.offset = at;
            at += stretch.width;
            stretch.reach_left = stretch.offset;
            stretch.reach_right = at;
            if (stretch.line < 0)
                pieces[stretch.first_piece].offset = stretch.offset;
            else
                place_in_stretch(input, lines, placed, stretch);
            continue;
        }
        const qreal left = at;
        at = place_turning(input, *lines.stretches, stretches, first, last, at);
        for (qsizetype s = first; s <= last; ++s) {
            stretches[s].reach_left = left;
            stretches[s].reach_right = at;
            place_in_stretch(input, lines, placed, stretches[s]);
        }
    }
}

} // namespace

// The text laid out and placed, stage by stage, which answers for each character where it is
// drawn: its piece's boxes are found when a character of it is first asked about.
struct CharacterPlaces::Layout {
    Input input;
    Lines lines;
    Pieces placed;

    Layout(const QString& text, const QFont& font, Qt::LayoutDirection direction,
           bool design_metrics, const QList<int>& bounds)
        : input{text, bounds, direction == Qt::RightToLeft}, lines(text, font) {
        // The stages, in order: the explicit directions (rules X1 to X8), the characters that
        // surely sit at the paragraph's embedding level, where the text may break, the short
        // lines and the stretches between safe breaks, the stretches that break anywhere each
        // laid out alone, and where every piece and stretch stands in the whole line. Each
        // character's box is found from these when first asked for.
        const bool right_to_left = input.right_to_left;
        const ExplicitDirections directions = explicit_directions(text, right_to_left);
        const std::vector<bool> level = at_paragraph_level(text, right_to_left, directions);
        const Breaks breaks(text, level, bounds, right_to_left, directions);
        const QTextOption option = text_option(direction, design_metrics);
        const qreal average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            input.tab_columns = std::max(1, qRound(tab_stop(option) / average));
        lines.pieces.setTextOption(option);
        lines.pieces.setCacheEnabled(true);
        placed = lay_out_pieces(input, breaks, lines.pieces);
        if (std::any_of(placed.stretches.begin(), placed.stretches.end(),
                        [](const Stretch& stretch) { return stretch.alone; })) {
            lines.stretches.emplace(text, font);
            lines.stretches->setTextOption(option);
            lines.stretches->setCacheEnabled(true);
            lay_out_stretches(input, placed.stretches, *lines.stretches);
        }
        place_pieces(input, lines, placed);
    }

    [[nodiscard]] qsizetype character_of(int offset) const { return input.character_of(offset); }

    [[nodiscard]] const QList<Box>& boxes_of(Piece& piece) {
        const QString& text = input.text;
        const QList<int>& bounds = input.bounds;
        const bool right_to_left = input.right_to_left;
        if (piece.boxes)
            return *piece.boxes;
        QList<Box> boxes;
        boxes.reserve(piece.last - piece.first);
        piece.caret_known.reserve(piece.last - piece.first);
        const qsizetype index = &piece - placed.pieces.data();
        if (piece.side_by_side) {
            const QTextLine line = lines.pieces.lineAt(static_cast<int>(index));
            const QHash<qsizetype, std::pair<Box, bool>> runs = runs_of_one_blank(piece, line);
            for (qsizetype c = piece.first; c < piece.last; ++c) {
                bool reversed = right_to_left;
                bool whole = true;
                std::optional<Box> drawn;
                if (const auto blank = runs.find(c); blank != runs.end()) {
                    drawn = blank->first;
                    reversed = blank->second;
                }
                const Box box = box_in_piece(piece, line, c, &reversed, &whole, drawn);
                boxes.append({box.left + piece.offset, box.right + piece.offset});
                piece.caret_known.append(whole && reversed == right_to_left);
            }
        } else {
            // Drawn apart in its stretch: each character is found in the stretch's line.
            const Stretch& stretch = placed.stretches[piece.stretch];
            const QTextLine line = lines.stretches->lineAt(stretch.line);
            for (qsizetype c = piece.first; c < piece.last; ++c) {
                bool reversed = right_to_left;
                bool whole = true;
                Box box;
                if (text[bounds[c]] == u'\t') {
                    // Drawn at the paragraph's level, from the caret before it to the caret after.
                    const qreal before = line.cursorToX(bounds[c]);
                    const qreal after = line.cursorToX(bounds[c + 1]);
                    box = {std::min(before, after), std::max(before, after)};
                } else {
                    box = LineGeometry::box(line, bounds[c], bounds[c + 1], &reversed, &whole);
                }
                const qreal shift =
                    stretch.offset +
                    (bounds[c] < stretch.trailing_from ? stretch.trailing_shift : 0);
                boxes.append({box.left + shift, box.right + shift});
                piece.caret_known.append(whole && reversed == right_to_left);
            }
        }
        if (piece.stretch >= 0 && placed.stretches[piece.stretch].tail_shift != 0) {
            const Stretch& stretch = placed.stretches[piece.stretch];
            for (qsizetype c = piece.first; c < piece.last; ++c) {
                if (bounds[c] >= stretch.tail) {
                    Box& box = boxes[c - piece.first];
                    box = {box.left + stretch.tail_shift, box.right + stretch.tail_shift};
                }
            }
        }
        piece.boxes = std::move(boxes);
        return *piece.boxes;
    }
    // Where the line draws each character of its long runs of one blank, or of soft hyphens,
    // found at once: a line cannot break in a run of blanks, so a text of blanks is one line, and
    // asking it about each blank would cost the line's length each time. Each blank draws one
    // glyph of its own, where its box starts; it ends where the next starts, in the direction the
    // run is drawn.
    [[nodiscard]] QHash<qsizetype, std::pair<Box, bool>>
    runs_of_one_blank(const Piece& piece, const QTextLine& line) const {
        const QString& text = input.text;
        const QList<int>& bounds = input.bounds;
        constexpr qsizetype long_run = 16;
        // The line that ends the text draws its blanks, as the whole line does.
        const int drawn_to = &piece == &placed.pieces.back() ? piece.to : piece.trailing_from;
        QHash<qsizetype, std::pair<Box, bool>> found;
        for (qsizetype c = piece.first; c < piece.last;) {
            const QChar blank = text[bounds[c]];
            qsizetype end = c;
            // No line breaks after a soft hyphen, where it would draw a hyphen, so a run of them
            // is one line too. They draw nothing, where the caret stands at each, but for the one
            // that ends the text; where the paragraph runs right to left, that one's hyphen stands
            // between, and the caret is not known.
            while (end < piece.last && text[bounds[end]] == QChar::SoftHyphen &&
                   bounds[end + 1] == bounds[end] + 1 && bounds[end + 1] < text.size())
                ++end;
            if (end - c >= long_run) {
                const qreal at = line.cursorToX(bounds[c]);
                if (fixed(line.cursorToX(bounds[end])) == fixed(at)) {
                    for (qsizetype i = c; i < end; ++i)
                        found.insert(i, {Box{at, at}, false});
                }
                c = end;
                continue;
            }
            end = c;
            while (end < piece.last && bounds[end] < drawn_to && text[bounds[end]] == blank &&
                   blank != u'\t' && is_blank(blank) && bounds[end + 1] == bounds[end] + 1)
                ++end;
            if (end - c < long_run) {
                c = std::max(end, c + 1);
                continue;
            }
            QList<qreal> places;
            qreal right = -HUGE_VAL;
            int reversed = 0;
            const QList<QGlyphRun> runs = line.glyphRuns(bounds[c], bounds[end] - bounds[c]);
            for (const QGlyphRun& run : runs) {
                for (const QPointF& place : run.positions())
                    places.append(place.x());
                right = std::max(right, run.boundingRect().right());
                reversed += run.flags().testFlag(QGlyphRun::RightToLeft) ? 1 : 0;
            }
            if (places.size() == end - c && (reversed == 0 || reversed == runs.size())) {
                std::sort(places.begin(), places.end());
                places.append(right);
                for (qsizetype i = 0; i < end - c; ++i) {
                    const qsizetype drawn = reversed ? end - c - 1 - i : i;
                    found.insert(c + i, {Box{places[drawn], places[drawn + 1]}, reversed > 0});
                }
            }
            c = end;
        }
        return found;
    }

    [[nodiscard]] Piece& piece_of(qsizetype character) {
        const int from = input.bounds[character];
        return *(
            std::upper_bound(placed.pieces.begin(), placed.pieces.end(), from,
                             [](int offset, const Piece& piece) { return offset < piece.from; }) -
            1);
    }

    // A character's box in its piece's line, its tabs as wide as the whole text makes them and
    // the blanks that end the line as wide as they are.
    [[nodiscard]] Box box_in_piece(const Piece& piece, const QTextLine& line, qsizetype c,
                                   bool* reversed, bool* whole,
                                   const std::optional<Box>& drawn = std::nullopt) const {
        const QList<int>& bounds = input.bounds;
        const int from = bounds[c];
        if (const Piece::Tab* tab = piece.tab_at(from)) {
            const qreal left = past_tabs(piece, tab->left);
            return {left, left + tab->width};
        }
        Box box;
        if (from >= piece.trailing_from && !piece.trailing_boxes.isEmpty()) {
            box = piece.trailing_boxes[c - character_of(piece.trailing_from)];
            // Found in a stretch's line, where the run that draws them may run either way.
            if (piece.stretch >= 0)
                *whole = false;
        } else {
            box = drawn ? *drawn : LineGeometry::box(line, from, bounds[c + 1], reversed, whole);
            // What draws nothing where the blanks stand is left of them.
            const bool right_of_blanks = box.right > box.left
                                             ? box.left >= piece.trailing_left - 1.0 / 128
                                             : box.left > piece.trailing_left + 1.0 / 128;
            if (piece.trailing_width > 0 && right_of_blanks) {
                box.left += piece.trailing_width;
                box.right += piece.trailing_width;
            }
        }
        return {past_tabs(piece, box.left), past_tabs(piece, box.right)};
    }
    // Where a place of the piece's line stands once the tabs left of it take their own widths.
    [[nodiscard]] static qreal past_tabs(const Piece& piece, qreal x) {
        const qsizetype left_of =
            std::upper_bound(piece.tab_rights.begin(), piece.tab_rights.end(), x + 1.0 / 128) -
            piece.tab_rights.begin();
        return left_of > 0 ? x + piece.tab_moves[left_of - 1] : x;
    }
};

CharacterPlaces::CharacterPlaces(const QString& text, QList<int> bounds, const QFont& font,
                                 Qt::LayoutDirection direction, bool design_metrics)
    : bounds_(std::move(bounds)) {
    layout_ = std::make_unique<Layout>(text, font, direction, design_metrics, bounds_);
}

QList<int> CharacterPlaces::character_bounds(const QString& text) {
    return boundaries(QTextBoundaryFinder::Grapheme, text);
}

CharacterPlaces::~CharacterPlaces() = default;

QString CharacterPlaces::shown_text(const QString& text) {
    QString shown = text;
    for (QChar& unit : shown) {
        if (unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator ||
            unit == QChar::ObjectReplacementCharacter)
            unit = u' ';
    }
    return shown;
}

qsizetype CharacterPlaces::character_of(int offset) const {
    return layout_->character_of(offset);
}

CharacterPlaces::Box CharacterPlaces::box(qsizetype index) const {
    Piece& piece = layout_->piece_of(index);
    return layout_->boxes_of(piece)[index - piece.first];
}

std::optional<qreal> CharacterPlaces::caret_place(qsizetype index) const {
    Piece& piece = layout_->piece_of(index);
    const Box box = layout_->boxes_of(piece)[index - piece.first];
    if (!piece.caret_known[index - piece.first])
        return std::nullopt;
    return layout_->input.right_to_left ? box.right : box.left;
}

std::optional<qsizetype> CharacterPlaces::character_at(qreal x) const {
    const auto& stretches = layout_->placed.stretches;
    for (const Stretch& stretch : stretches) {
        // Blanks that end the text reach past the width of what is drawn.
        const bool ends_text = &stretch == &stretches.back();
        if (!ends_text && (x < stretch.reach_left || x >= stretch.reach_right))
            continue;
        for (qsizetype p = stretch.first_piece; p < stretch.end_piece; ++p) {
            Piece& piece = layout_->placed.pieces[p];
            // The blanks that end a part of a run that turns stand beside its glyphs.
            const bool moved = stretch.tail_shift != 0 && piece.to > stretch.tail;
            const qreal width = piece.width + (piece.stretch >= 0 ? piece.trailing_width : 0);
            if (piece.side_by_side && !moved && (x < piece.offset || x >= piece.offset + width))
                continue;
            const QList<Box>& boxes = layout_->boxes_of(piece);
            for (qsizetype c = 0; c < boxes.size(); ++c) {
                if (x >= boxes[c].left && x < boxes[c].right)
                    return piece.first + c;
            }
        }
    }
    return std::nullopt;
}

CharacterPlaces::Way CharacterPlaces::way() const {
    Way found = Way::short_lines;
    const auto& stretches = layout_->placed.stretches;
    for (qsizetype s = 0; s < stretches.size(); ++s) {
        if (!stretches[s].alone)
            continue;
        const bool part = stretches[s].turns || (s > 0 && stretches[s - 1].turns);
        found = std::max(found, part ? Way::runs_in_parts : Way::runs_laid_out_whole);
    }
    return found;
}

QList<int> CharacterPlaces::seams() const {
    QList<int> seams;
    for (const Piece& piece : layout_->placed.pieces)
        if (piece.from > 0)
            seams.append(piece.from);
    return seams;
}
