#include "field_characters.h"

#include <QQuickItem>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Forgets where the field scrolls its text whenever the field may have moved it.
class ScrollWatch final : public QObject {
    Q_OBJECT

public:
    ScrollWatch(QQuickItem* field, std::function<void()> moved) : moved_(std::move(moved)) {
        for (const char* signal :
             {SIGNAL(cursorRectangleChanged()), SIGNAL(widthChanged()), SIGNAL(fontChanged(QFont)),
              SIGNAL(effectiveHorizontalAlignmentChanged()), SIGNAL(paddingChanged()),
              SIGNAL(leftPaddingChanged()), SIGNAL(rightPaddingChanged()),
              SIGNAL(renderTypeChanged()), SIGNAL(textChanged())})
            connect(field, signal, this, SLOT(moved()));
    }

private slots:
    void moved() { moved_(); }

private:
    std::function<void()> moved_;
};

} // namespace

FieldCharacters::FieldCharacters(QQuickItem* field)
    : field_(field), watch_(std::make_unique<ScrollWatch>(field, [this] { anchor_.reset(); })) {}

FieldCharacters::~FieldCharacters() = default;

const QList<int>& FieldCharacters::bounds(const QString& text) {
    if (text.constData() != of_.constData() || text.size() != of_.size()) {
        of_ = text;
        bounds_ = CharacterPlaces::character_bounds(text);
        places_.reset();
        looked_ = false;
        anchor_.reset();
    }
    return bounds_;
}

bool FieldCharacters::shows_its_text() const {
    return field_->property("preeditText").toString().isEmpty() &&
           field_->property("echoMode").toInt() == 0 &&
           field_->property("wrapMode").toInt() == QTextOption::NoWrap;
}

QRectF FieldCharacters::caret(int position) const {
    QRectF caret;
    QMetaObject::invokeMethod(field_, "positionToRectangle", Q_RETURN_ARG(QRectF, caret),
                              Q_ARG(int, position));
    return caret;
}

// From the field's caret at the first character whose place is known; none where no place is.
std::optional<FieldCharacters::Anchor> FieldCharacters::anchored(const CharacterPlaces& places) {
    for (qsizetype c = 0; !anchor_ && c + 1 < places.bounds().size(); ++c) {
        if (const std::optional<qreal> place = places.caret_place(c)) {
            const QRectF at = caret(places.bounds()[c]);
            anchor_ = Anchor{at.x() - *place, at.top(), at.height()};
        }
    }
    return anchor_;
}

const CharacterPlaces* FieldCharacters::places(const QString& text) {
    (void)bounds(text);
    if (!shows_its_text() || text.isEmpty())
        return nullptr;
    if (looked_)
        return places_.get();
    looked_ = true;
    const QString shown = CharacterPlaces::shown_text(text);
    const QFont font = field_->property("font").value<QFont>();
    // The field lays its text out in design metrics unless it draws it natively, in the
    // direction of its first unit that has one, a digit of Arabic's own included: unit by unit,
    // not character by character, and into isolates.
    const bool designed = field_->property("renderType").toInt() != 1;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (const QChar unit : text) {
        const QChar::Direction of_unit = unit.direction();
        if (of_unit == QChar::DirL)
            break;
        if (of_unit == QChar::DirR || of_unit == QChar::DirAL || of_unit == QChar::DirAN) {
            direction = Qt::RightToLeft;
            break;
        }
    }
    const Qt::LayoutDirection other =
        direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    const qsizetype characters = bounds_.size() - 1;
    for (const auto& [way, design_metrics] :
         {std::pair{direction, designed}, std::pair{direction, !designed},
          std::pair{other, designed}, std::pair{other, !designed}}) {
        auto laid_out =
            std::make_unique<CharacterPlaces>(shown, bounds_, font, way, design_metrics);
        anchor_.reset();
        const std::optional<Anchor> anchor = anchored(*laid_out);
        if (!anchor)
            continue;
        const qreal shift = anchor->shift;
        // The field's caret where the places are known, at about sixteen characters spread over
        // the text, its last among them.
        bool alike = true;
        constexpr qsizetype checks = 16;
        for (qsizetype i = 1; i <= checks && alike; ++i) {
            const qsizetype c = std::min(characters - 1, i * characters / checks);
            if (const std::optional<qreal> place = laid_out->caret_place(c))
                alike = std::abs(caret(bounds_[c]).x() - shift - *place) < 0.01;
        }
        if (alike) {
            places_ = std::move(laid_out);
            return places_.get();
        }
    }
    anchor_.reset();
    return nullptr;
}

QRectF FieldCharacters::box(const QString& text, qsizetype index) {
    if (const CharacterPlaces* laid_out = places(text)) {
        if (const std::optional<Anchor> anchor = anchored(*laid_out)) {
            const CharacterPlaces::Box box = laid_out->box(index);
            return {anchor->shift + box.left, anchor->top, box.right - box.left, anchor->height};
        }
    }
    // Between the caret's places at the character's two ends.
    const QRectF before = caret(bounds_[index]);
    const QRectF after = caret(bounds_[index + 1]);
    return QRectF(QPointF(std::min(before.left(), after.left()), before.top()),
                  QPointF(std::max(before.left(), after.left()), before.bottom()));
}

std::optional<qsizetype> FieldCharacters::character_at(const QString& text, qreal x) {
    if (const CharacterPlaces* laid_out = places(text)) {
        if (const std::optional<Anchor> anchor = anchored(*laid_out))
            return laid_out->character_at(x - anchor->shift);
    }
    if (bounds_.size() < 2)
        return std::nullopt;
    // The character on either side of the caret position nearest to the point: an edge of the
    // character drawn there.
    const qsizetype at = std::clamp<qsizetype>(
        std::upper_bound(bounds_.begin(), bounds_.end(), nearest_caret(x)) - bounds_.begin() - 1, 0,
        bounds_.size() - 2);
    for (qsizetype c = std::max<qsizetype>(at - 1, 0); c <= std::min(at + 1, bounds_.size() - 2);
         ++c) {
        const QRectF found = box(text, c);
        if (x >= found.left() && x < found.right())
            return c;
    }
    return std::nullopt;
}

// A single line: only the point's x tells the place, and the field reads the point (0, 0) as no
// point at all.
int FieldCharacters::nearest_caret(qreal x) const {
    QVariant nearest;
    QMetaObject::invokeMethod(field_, "inputMethodQuery", Q_RETURN_ARG(QVariant, nearest),
                              Q_ARG(Qt::InputMethodQuery, Qt::ImCursorPosition),
                              Q_ARG(QVariant, QPointF(x, field_->height() / 2)));
    return nearest.toInt();
}

#include "field_characters.moc"
