// A text laid out as a single-line text input lays it out: all of it in one line. The tests of
// where a field's characters stand take where this line draws each character for the truth,
// once they have found its caret where the field's own caret stands.
#pragma once

#include "character_places.h"

#include <QGlyphRun>
#include <QQuickItem>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

class OneLine {
public:
    OneLine(const QString& shown, const QFont& font, Qt::LayoutDirection direction)
        : text_(shown), layout_(shown, font) {
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setUseDesignMetrics(true);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        line_ = layout_.createLine();
        line_.setLineWidth(200);
        layout_.endLayout();
    }

    // Where the line draws the glyphs of the characters from `from` to `to`; a tab, which draws
    // none, from the caret before it to the caret after it.
    [[nodiscard]] CharacterPlaces::Box box(int from, int to) const {
        if (text_[from] == u'\t') {
            const qreal before = line_.cursorToX(from);
            const qreal after = line_.cursorToX(to);
            return {std::min(before, after), std::max(before, after)};
        }
        CharacterPlaces::Box box{HUGE_VAL, -HUGE_VAL};
        for (const QGlyphRun& run : line_.glyphRuns(from, to - from)) {
            box.left = std::min(box.left, run.boundingRect().left());
            box.right = std::max(box.right, run.boundingRect().right());
        }
        return box;
    }
    [[nodiscard]] qreal caret(int position) const { return line_.cursorToX(position); }

private:
    QString text_;
    QTextLayout layout_;
    QTextLine line_;
};

[[nodiscard]] inline Qt::LayoutDirection paragraph_direction(const QString& text) {
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// The one line of a text input's text, in the direction whose caret stands where the field's
// does at a few places spread over the text, and how far the field moves it; no line if neither
// direction lays the text out alike.
struct FieldLine {
    std::unique_ptr<OneLine> line;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qreal shift = 0;
};
[[nodiscard]] inline QRectF field_caret(QQuickItem* field, int position) {
    QRectF caret;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, caret),
                              Q_ARG(int, position));
    return caret;
}
// The same for a field that shows other than its text (a composition, a mask): `shown` is what it
// lays out, and `shown_at` the place in it where the field's caret at each offset of its text of
// `size` units stands.
[[nodiscard]] inline FieldLine field_line(QQuickItem* field, const QString& shown, int size,
                                          const std::function<int(int)>& shown_at) {
    const QString laid = CharacterPlaces::shown_text(shown);
    const QFont font = field->property("font").value<QFont>();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        auto line = std::make_unique<OneLine>(laid, font, direction);
        const qreal shift = field_caret(field, 0).x() - line->caret(shown_at(0));
        bool alike = true;
        // The end too, where blanks that end the text stand on the paragraph's side.
        for (int position = 0; position <= size && alike;
             position = position < size ? std::min(size, position + std::max(1, size / 40))
                                        : size + 1)
            alike = std::abs(field_caret(field, position).x() - line->caret(shown_at(position)) -
                             shift) < 1e-3;
        if (alike)
            return {std::move(line), direction, shift};
    }
    return {};
}
[[nodiscard]] inline FieldLine field_line(QQuickItem* field, const QString& text) {
    return field_line(field, text, static_cast<int>(text.size()), [](int at) { return at; });
}
