#include "field_characters.h"

#include <QQuickItem>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Calls back whenever the field sends one of the signals: where it may have moved its text, or
// changed what it shows.
class FieldWatch final : public QObject {
    Q_OBJECT

public:
    FieldWatch(QQuickItem* field, std::initializer_list<const char*> sent,
               std::function<void()> changed)
        : changed_(std::move(changed)) {
        for (const char* signal : sent)
            connect(field, signal, this, SLOT(changed()));
    }

private slots:
    void changed() { changed_(); }

private:
    std::function<void()> changed_;
};

} // namespace

FieldCharacters::FieldCharacters(QQuickItem* field)
    : field_(field),
      watch_(std::make_unique<FieldWatch>(
          field,
          std::initializer_list<const char*>{
              SIGNAL(cursorRectangleChanged()), SIGNAL(widthChanged()),
              SIGNAL(effectiveHorizontalAlignmentChanged()), SIGNAL(paddingChanged()),
              SIGNAL(leftPaddingChanged()), SIGNAL(rightPaddingChanged()), SIGNAL(textChanged())},
          [this] { anchor_.reset(); })),
      // The text shown changes with every composition and echo, and with the text; how it is
      // laid out, with the font and the render type.
      shown_watch_(std::make_unique<FieldWatch>(
          field,
          std::initializer_list<const char*>{
              SIGNAL(displayTextChanged()), SIGNAL(preeditTextChanged()),
              SIGNAL(echoModeChanged(QQuickTextInput::EchoMode)), SIGNAL(wrapModeChanged()),
              SIGNAL(fontChanged(QFont)), SIGNAL(renderTypeChanged())},
          [this] { forget_places(); })) {}

FieldCharacters::~FieldCharacters() = default;

const QList<int>& FieldCharacters::bounds(const QString& text) {
    if (text.constData() != of_.constData() || text.size() != of_.size()) {
        of_ = text;
        bounds_ = CharacterPlaces::character_bounds(text);
        forget_places();
    }
    return bounds_;
}

void FieldCharacters::forget_places() {
    places_.reset();
    looked_ = false;
    anchor_.reset();
}

std::optional<int> FieldCharacters::Shown::offset_of(qsizetype shown, const QList<int>& of) const {
    if (shown < composition || (shown == composition && caret_before_composition))
        return of[shown];
    if (shown > composition + composed)
        return of[shown - composed];
    return std::nullopt;
}

std::optional<qsizetype> FieldCharacters::Shown::character_of(qsizetype shown) const {
    if (shown < composition)
        return shown;
    if (shown >= composition + composed)
        return shown - composed;
    return std::nullopt;
}

// The field shows its text, or a composition inserted at its caret, or (echoing other characters)
// one character for each unit; a text shown any other way, or wrapped, is not laid out here.
std::optional<FieldCharacters::Shown> FieldCharacters::shown(const QString& text) const {
    if (field_->property("wrapMode").toInt() != QTextOption::NoWrap)
        return std::nullopt;
    Shown shown{field_->property("displayText").toString(), bounds_};
    const QString composing = field_->property("preeditText").toString();
    // The field shows the separators of lines and paragraphs and the object replacement character
    // as blanks already.
    const auto shows = [&shown](const QString& laid) {
        return shown.text == laid || shown.text == CharacterPlaces::shown_text(laid);
    };
    if (composing.isEmpty()) {
        const bool echoed = shown.text.size() == text.size() &&
                            field_->property("echoMode").toInt() != 0 && !shown.text.isEmpty();
        if (!shows(text) && !echoed)
            return std::nullopt;
        return shown;
    }
    const int at = field_->property("cursorPosition").toInt();
    const auto before = std::lower_bound(bounds_.begin(), bounds_.end(), at);
    if (before == bounds_.end() || *before != at ||
        !shows(text.left(at) + composing + text.mid(at)))
        return std::nullopt;
    shown.composition = before - bounds_.begin();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown.text);
    characters.setPosition(at);
    shown.caret_before_composition = characters.isAtBoundary();
    QList<int> composed = CharacterPlaces::character_bounds(composing);
    shown.composed = composed.size() - 1;
    shown.bounds = bounds_.first(shown.composition);
    for (const int bound : composed.first(shown.composed))
        shown.bounds.append(at + bound);
    for (qsizetype c = shown.composition; c < bounds_.size(); ++c)
        shown.bounds.append(bounds_[c] + static_cast<int>(composing.size()));
    return shown;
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
        const std::optional<int> offset = shown_.offset_of(c, bounds_);
        if (const std::optional<qreal> place = offset ? places.caret_place(c) : std::nullopt) {
            const QRectF at = caret(*offset);
            anchor_ = Anchor{at.x() - *place, at.top(), at.height()};
        }
    }
    return anchor_;
}

const CharacterPlaces* FieldCharacters::places(const QString& text) {
    (void)bounds(text);
    if (looked_)
        return places_.get();
    looked_ = true;
    std::optional<Shown> found = text.isEmpty() ? std::nullopt : shown(text);
    if (!found)
        return nullptr;
    shown_ = std::move(*found);
    const QString laid = CharacterPlaces::shown_text(shown_.text);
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
    Qt::LayoutDirection other = direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    // A layout knows where the caret stands only at what it draws in its own direction. Right to
    // left, where the text has no letter written that way, nor a blank, which would take that
    // direction, it knows none, and left to right is tried first: a number in Arabic's own digits
    // alone, which the field lays out right to left, is drawn left to right either way.
    const bool knows_none =
        direction == Qt::RightToLeft && std::none_of(laid.begin(), laid.end(), [](QChar unit) {
            const QChar::Direction of_unit = unit.direction();
            return unit.isSpace() || of_unit == QChar::DirR || of_unit == QChar::DirAL;
        });
    if (knows_none)
        std::swap(direction, other);
    // A layout whose caret is known at none of the characters checked is tried from the first
    // character whose caret is known only once no other agrees: finding it may cost the boxes of
    // all the text. The same direction in the other metrics knows no more of them, and is laid
    // out only then.
    struct Way {
        Qt::LayoutDirection direction;
        bool design_metrics;
        std::unique_ptr<CharacterPlaces> laid_out;
    };
    std::vector<Way> unchecked;
    for (const Qt::LayoutDirection way : {direction, other}) {
        for (const bool design_metrics : {designed, !designed}) {
            if (!unchecked.empty() && unchecked.back().direction == way) {
                unchecked.push_back({way, design_metrics, nullptr});
                continue;
            }
            auto laid_out =
                std::make_unique<CharacterPlaces>(laid, shown_.bounds, font, way, design_metrics);
            const std::optional<bool> alike = agrees(*laid_out, false);
            if (!alike)
                unchecked.push_back({way, design_metrics, std::move(laid_out)});
            else if (*alike)
                return (places_ = std::move(laid_out)).get();
        }
    }
    for (Way& way : unchecked) {
        if (!way.laid_out)
            way.laid_out = std::make_unique<CharacterPlaces>(laid, shown_.bounds, font,
                                                             way.direction, way.design_metrics);
        if (agrees(*way.laid_out, true).value_or(false))
            return (places_ = std::move(way.laid_out)).get();
    }
    anchor_.reset();
    return nullptr;
}

// The field's caret where the places are known, at the first character and about sixteen spread
// over the text, its last among them, one distance from where the places put it; from the first
// of them whose place is known, or from the first character whose place is known at all where
// `from_any`. None where no place is known.
std::optional<bool> FieldCharacters::agrees(const CharacterPlaces& laid_out, bool from_any) {
    const qsizetype characters = shown_.bounds.size() - 1;
    anchor_.reset();
    if (from_any && !anchored(laid_out))
        return std::nullopt;
    constexpr qsizetype checks = 16;
    for (qsizetype i = 0; i <= checks; ++i) {
        const qsizetype c = std::min(characters - 1, i * characters / checks);
        const std::optional<int> offset = shown_.offset_of(c, bounds_);
        const std::optional<qreal> place = offset ? laid_out.caret_place(c) : std::nullopt;
        if (!place)
            continue;
        const QRectF at = caret(*offset);
        if (!anchor_)
            anchor_ = Anchor{at.x() - *place, at.top(), at.height()};
        else if (std::abs(at.x() - anchor_->shift - *place) >= 0.01)
            return false;
    }
    if (!anchor_)
        return std::nullopt;
    return true;
}

QRectF FieldCharacters::box(const QString& text, qsizetype index) {
    if (const CharacterPlaces* laid_out = places(text)) {
        if (const std::optional<Anchor> anchor = anchored(*laid_out)) {
            const CharacterPlaces::Box box = laid_out->box(shown_.shown_character(index));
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
        if (const std::optional<Anchor> anchor = anchored(*laid_out)) {
            const std::optional<qsizetype> drawn = laid_out->character_at(x - anchor->shift);
            return drawn ? shown_.character_of(*drawn) : std::nullopt;
        }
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
