// Where the characters of a single-line text are drawn, found from the text laid out in short
// lines, against the text laid out as one line, as a text input lays it out, and against a text
// input itself: every character of a text a few lines long, and on texts as long as a field takes,
// every place where the short lines meet with the characters beside it and a sample between.
#include "character_places.h"
#include "field_characters.h"
#include "one_line.h"
#include "text_kinds.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <memory>
#include <set>

using Box = CharacterPlaces::Box;

namespace {

constexpr int full_field = 32767;

[[nodiscard]] QFont field_font() {
    QFont font;
    font.setPixelSize(13);
    return font;
}

[[nodiscard]] QString describe(const QString& text, const QList<int>& bounds, qsizetype index) {
    const int from = bounds[index];
    return QStringLiteral("character %1 (offset %2, U+%3) of %4 units")
        .arg(index)
        .arg(from)
        .arg(text[from].unicode(), 4, 16, QLatin1Char('0'))
        .arg(text.size());
}

// Every character of a short text, and around every seam and a sample between of a long one.
[[nodiscard]] std::set<qsizetype> characters_to_check(const CharacterPlaces& places) {
    const qsizetype characters = places.bounds().size() - 1;
    std::set<qsizetype> checked;
    if (characters <= 400) {
        for (qsizetype c = 0; c < characters; ++c)
            checked.insert(c);
        return checked;
    }
    for (const int seam : places.seams()) {
        const qsizetype at = places.character_of(seam);
        for (qsizetype c = std::max<qsizetype>(at - 2, 0); c < std::min(at + 2, characters); ++c)
            checked.insert(c);
    }
    for (qsizetype c = 0; c < characters; c += 61)
        checked.insert(c);
    checked.insert(characters - 1);
    return checked;
}

// How far the glyphs of `drawn` advance, alone, in the font that the text's one line draws the
// character at `offset` in.
[[nodiscard]] qreal glyph_advance(const QString& text, const QFont& font, int offset,
                                  const QString& drawn) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(static_cast<int>(text.size()));
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns(offset, 1);
    if (runs.isEmpty())
        return -1;
    const QRawFont raw = runs.front().rawFont();
    qreal advance = 0;
    for (const QPointF& one :
         raw.advancesForGlyphIndexes(raw.glyphIndexesForString(drawn), QRawFont::UseDesignMetrics))
        advance += one.x();
    return advance;
}

} // namespace

class TestCharacterPlaces : public QObject {
    Q_OBJECT

private slots:
    void every_character_is_drawn_where_one_line_draws_it_data() {
        QTest::addColumn<QString>("text");
        for (const TextKind& kind : text_kinds()) {
            for (const int units : {300, full_field})
                QTest::addRow("%s, %d units", kind.name, units) << text_of_kind(kind, units);
        }
        QTest::newRow("a text that ends in blanks, right to left")
            << QString::fromUtf8("שלום עולם  ");
        // A long run written against the paragraph's direction is laid out in parts where it
        // turns; the blanks that end it stand past all of it.
        for (const int units : {300, full_field}) {
            const QString hebrew = QString::fromUtf8("שלום עולם טוב ").repeated(units / 14);
            const QString latin = QString("uma pesquisa muito longa ").repeated(units / 25);
            QTest::addRow("a Hebrew run that ends the text in blanks, %d units", units)
                << "a" + hebrew + "  ";
            QTest::addRow("a Hebrew run that ends in blanks before Latin, %d units", units)
                << "a" + hebrew + "  bc";
            QTest::addRow("a Latin run that ends the text in blanks, %d units", units)
                << QString::fromUtf8("ש") + latin + "  ";
            QTest::addRow("a Latin run that ends in blanks before Hebrew, %d units", units)
                << QString::fromUtf8("ש") + latin + QString::fromUtf8("  של");
            QTest::addRow("a Latin run that ends the text, %d units", units)
                << QString::fromUtf8("ש") + latin + "xyz";
        }
        // No line breaks in a run of soft hyphens, and none but the last draws anything.
        for (const int units : {300, full_field})
            QTest::addRow("a long run of soft hyphens around a letter, %d units", units)
                << QString(units / 2, QChar::SoftHyphen) + "b" +
                       QString(units - units / 2 - 1, QChar::SoftHyphen);
        QTest::newRow("one letter") << "a";
        QTest::newRow("separators shown as blanks") << QString("ab") + QChar::LineSeparator + "cd" +
                                                           QChar::ParagraphSeparator +
                                                           QChar::ObjectReplacementCharacter;
    }
    // Each box covers its own character where the line draws it, in runs written right to left
    // too, where the caret before a character and the caret after it can stand at opposite ends
    // of the run; a point inside a box finds its character; where the caret's place is known, it
    // is the one line's.
    void every_character_is_drawn_where_one_line_draws_it() {
        QFETCH(QString, text);
        const QString shown = CharacterPlaces::shown_text(text);
        const QFont font = field_font();
        const CharacterPlaces places(shown, CharacterPlaces::character_bounds(shown), font,
                                     paragraph_direction(text), true);
        const OneLine line(shown, font, paragraph_direction(text));
        const QList<int>& bounds = places.bounds();
        for (const qsizetype c : characters_to_check(places)) {
            const Box expected = line.box(bounds[c], bounds[c + 1]);
            const Box found = places.box(c);
            const QString at = describe(shown, bounds, c);
            if (expected.left <= expected.right) {
                QVERIFY2(std::abs(found.left - expected.left) < 1e-3 &&
                             std::abs(found.right - expected.right) < 1e-3,
                         qPrintable(QStringLiteral("%1: %2 to %3, not %4 to %5")
                                        .arg(at)
                                        .arg(found.left)
                                        .arg(found.right)
                                        .arg(expected.left)
                                        .arg(expected.right)));
            }
            if (found.right - found.left > 0.5) {
                const std::optional<qsizetype> pointed =
                    places.character_at((found.left + found.right) / 2);
                QVERIFY2(pointed == c, qPrintable(QStringLiteral("%1 is not found at its middle, "
                                                                 "but %2")
                                                      .arg(at)
                                                      .arg(pointed.value_or(-1))));
            }
            if (const std::optional<qreal> place = places.caret_place(c))
                QVERIFY2(std::abs(*place - line.caret(bounds[c])) < 1e-3,
                         qPrintable(QStringLiteral("%1: the caret is at %2, not %3")
                                        .arg(at)
                                        .arg(line.caret(bounds[c]))
                                        .arg(*place)));
        }
    }

    // The words a run written right to left puts between others: each letter's box is its own,
    // and the boxes of neighbours meet, in the order the line draws them.
    void boxes_meet_where_the_direction_changes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("drawn"); // the characters from the box's left, as drawn
        QTest::newRow("the first Hebrew letter among Latin")
            << QString::fromUtf8("ab שלום cd") << 3 << QString::fromUtf8("ש");
        QTest::newRow("the last Hebrew letter among Latin")
            << QString::fromUtf8("ab שלום cd") << 6 << QString::fromUtf8("ם");
        QTest::newRow("digits in a Hebrew word among Latin")
            << QString::fromUtf8("abc 123 שלום 45") << 13 << "4";
    }
    void boxes_meet_where_the_direction_changes() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QString, drawn);
        const QFont font = field_font();
        const CharacterPlaces places(text, CharacterPlaces::character_bounds(text), font,
                                     paragraph_direction(text), true);
        const qsizetype index = places.character_of(offset);
        const Box box = places.box(index);
        // As wide as the character's own glyphs in the font that draws it there (digits after a
        // Hebrew letter are drawn in the Hebrew font where it has them), and no other character's
        // box inside it.
        QCOMPARE(box.right - box.left, glyph_advance(text, font, offset, drawn));
        for (qsizetype c = 0; c + 1 < places.bounds().size(); ++c) {
            if (c == index)
                continue;
            const Box other = places.box(c);
            QVERIFY2(other.right <= box.left + 1e-3 || other.left >= box.right - 1e-3,
                     qPrintable(QStringLiteral("character %1 at %2 to %3 lies in %4 to %5")
                                    .arg(c)
                                    .arg(other.left)
                                    .arg(other.right)
                                    .arg(box.left)
                                    .arg(box.right)));
        }
    }

    void a_field_answers_where_it_draws_each_character_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // where the field's caret stands, which scrolls it
        for (const char* kind : {"Latin", "Hebrew", "Arabic", "scripts every few characters",
                                 "Latin with one tab", "Hebrew after one Latin letter"}) {
            const auto found = std::find_if(text_kinds().begin(), text_kinds().end(),
                                            [kind](const TextKind& k) { return k.name == kind; });
            const QString text = text_of_kind(*found, full_field);
            QTest::addRow("%s, scrolled to its start", kind) << text << 0;
            QTest::addRow("%s, scrolled to its middle", kind) << text << int(text.size() / 2);
            QTest::addRow("%s, scrolled to its end", kind) << text << int(text.size());
        }
        // The field takes its direction from its first unit that has one, where a text's
        // direction is found character by character and outside isolates.
        QTest::newRow("an emoji before a Hebrew word") << QString::fromUtf8("😀 שלום abc") << 0;
        QTest::newRow("an Arabic digit before Latin") << QString::fromUtf8("٣ abc שלום") << 0;
        QTest::newRow("an isolated Hebrew word first")
            << QString(QChar(0x2067)) + QString::fromUtf8("שלום") + QChar(0x2069) + " abc" << 0;
        QTest::newRow("an isolated Latin word first")
            << QString(QChar(0x2068)) + "abc" + QChar(0x2069) + QString::fromUtf8(" שלום") << 0;
    }
    // What the field draws where: the text laid out here, found where the field's own caret puts
    // it, moved as far as the field scrolls its text.
    void a_field_answers_where_it_draws_each_character() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        const std::unique_ptr<QQuickItem> field = make_field();
        QVERIFY(field);
        FieldCharacters characters(field.get());
        // Asked once before the field scrolls, so that an answer kept from then would be wrong.
        field->setProperty("text", text);
        (void)characters.box(text, 0);
        field->setProperty("cursorPosition", caret);
        QCoreApplication::processEvents();

        const FieldLine found = field_line(field.get(), text);
        QVERIFY2(found.line, "the field lays its text out as no one line does");
        const OneLine& line = *found.line;
        const qreal shift = found.shift;
        const QFont font = field->property("font").value<QFont>();

        const QList<int>& bounds = characters.bounds(text);
        const CharacterPlaces places(text, bounds, font, found.direction, true);
        for (const qsizetype c : characters_to_check(places)) {
            const Box expected = line.box(bounds[c], bounds[c + 1]);
            const QRectF box = characters.box(text, c);
            const QString at = describe(text, bounds, c);
            QVERIFY2(std::abs(box.left() - expected.left - shift) < 1e-3 &&
                         std::abs(box.right() - expected.right - shift) < 1e-3,
                     qPrintable(QStringLiteral("%1: %2 to %3, not %4 to %5")
                                    .arg(at)
                                    .arg(box.left())
                                    .arg(box.right())
                                    .arg(expected.left + shift)
                                    .arg(expected.right + shift)));
            QCOMPARE(box.top(), field_caret(field.get(), bounds[c]).top());
            QCOMPARE(box.height(), field_caret(field.get(), bounds[c]).height());
            if (box.width() > 0.5)
                QCOMPARE(characters.character_at(text, box.center().x()), std::optional(c));
        }
        QCOMPARE(characters.character_at(text, shift - 10), std::nullopt);
    }

    // Asking the field itself about each character costs the text's length each time, and a run
    // laid out whole costs its length for each of its short lines: every kind of text, as long as
    // a field takes, is laid out the way named here, so that a change that sends a kind to a
    // slower way fails, though it answers each box exactly.
    void every_kind_is_laid_out_the_way_it_was_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("way");
        using Way = CharacterPlaces::Way;
        // Every other kind in short lines.
        const QHash<QString, Way> ways = {
            {"Hebrew after one Latin letter", Way::runs_in_parts},
            {"Hebrew letters apart with digits", Way::runs_in_parts},
            {"Arabic words and numbers after a Latin letter", Way::runs_in_parts},
            {"an embedding left open", Way::runs_in_parts},
            {"isolates in a Latin run of a right-to-left text", Way::runs_in_parts},
            // A number in Arabic's own digits alone: one run, which never turns.
            {"one long Arabic-Indic number", Way::runs_laid_out_whole},
        };
        for (const TextKind& kind : text_kinds())
            QTest::addRow("%s", kind.name)
                << text_of_kind(kind, full_field)
                << static_cast<int>(ways.value(kind.name, Way::short_lines));
    }
    void every_kind_is_laid_out_the_way_it_was() {
        QFETCH(QString, text);
        QFETCH(int, way);
        const std::unique_ptr<QQuickItem> field = make_field();
        QVERIFY(field);
        FieldCharacters characters(field.get());
        field->setProperty("text", text);
        field->setProperty("cursorPosition", int(text.size()));
        QCoreApplication::processEvents();
        const char* const names[] = {"in short lines", "with runs laid out in parts",
                                     "with runs laid out whole", "from the field's caret"};
        const int found = static_cast<int>(characters.way(text));
        QVERIFY2(found == way,
                 qPrintable(QStringLiteral("laid out %1, not %2").arg(names[found], names[way])));
    }

    void a_field_answers_where_it_draws_what_it_shows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("composing"); // what an input method composes at the caret
        QTest::addColumn<int>("echo");          // the field's echo mode
        QTest::newRow("composing among Latin") << "abc def" << 3 << "xyz" << 0;
        QTest::newRow("composing before a Hebrew word")
            << QString::fromUtf8("ab שלום cd") << 3 << "xy" << 0;
        QTest::newRow("composing after a Hebrew word")
            << QString::fromUtf8("ab שלום cd") << 7 << "xy" << 0;
        QTest::newRow("composing Hebrew among Latin")
            << "abc def" << 4 << QString::fromUtf8("של") << 0;
        QTest::newRow("composing at the start") << "office fjord" << 0 << "fi" << 0;
        QTest::newRow("composing at the end") << "a\tb c" << 5 << "\t" << 0;
        // Compositions that join the text's character beside them into one: an accent typed
        // after its letter, and Korean letters composed into a syllable with the text's.
        QTest::newRow("an accent composed after its letter")
            << "cafe au lait" << 4 << QString(QChar(0x0301)) << 0;
        QTest::newRow("a vowel composed after its leading consonant")
            << QString::fromUtf16(u"\u1100\u1161\u11A8 \u1100") << 5 << QString(QChar(0x1161)) << 0;
        QTest::newRow("a leading consonant composed before its vowel")
            << QString::fromUtf16(u"ab \u1161\u11A8") << 3 << QString(QChar(0x1100)) << 0;
        QTest::newRow("an accent composed after a Hebrew letter")
            << QString::fromUtf8("ab שלום cd") << 5 << QString(QChar(0x05B8)) << 0;
        for (const char* kind : {"Latin", "scripts every few characters", "tabs"}) {
            const auto found = std::find_if(text_kinds().begin(), text_kinds().end(),
                                            [kind](const TextKind& k) { return k.name == kind; });
            const QString text = text_of_kind(*found, full_field - 3);
            const int middle = CharacterPlaces::character_bounds(text)[text.size() / 4];
            QTest::addRow("%s, composing in the middle of a full field", kind)
                << text << middle << "xyz" << 0;
            QTest::addRow("%s, an accent composed in the middle of a full field", kind)
                << text << middle << QString(QChar(0x0301)) << 0;
        }
        QTest::newRow("a password") << QString::fromUtf8("ab 😀 שלום\tcd") << 0 << "" << 2;
        QTest::newRow("a password, full")
            << text_of_kind(text_kinds().front(), full_field) << 0 << "" << 2;
    }
    // While an input method composes, the field shows its text with the composition at the caret,
    // and with an echo mode one character for each unit: each of the text's characters is where
    // the field draws it among them, one that the composition joins where the two are drawn
    // together, and a point on a composition drawn apart is none of them.
    void a_field_answers_where_it_draws_what_it_shows() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, composing);
        QFETCH(int, echo);
        const std::unique_ptr<QQuickItem> field = make_field();
        QVERIFY(field);
        FieldCharacters characters(field.get());
        field->setProperty("text", text);
        field->setProperty("echoMode", echo);
        field->setProperty("cursorPosition", caret);
        (void)characters.box(text, 0);
        if (!composing.isEmpty()) {
            field->forceActiveFocus();
            QInputMethodEvent event(composing, {});
            QCoreApplication::sendEvent(field.get(), &event);
            QCOMPARE(field->property("preeditText").toString(), composing);
        }
        QCoreApplication::processEvents();

        const QString shown = field->property("displayText").toString();
        // Where the caret at an offset stands in what the field shows, and where the character
        // that starts there does: after the composition, when it starts at the caret.
        const int composed = static_cast<int>(composing.size());
        const auto shown_at = [&](int at) { return at > caret ? at + composed : at; };
        const auto shown_from = [&](int at) { return at >= caret ? at + composed : at; };
        const FieldLine found =
            field_line(field.get(), shown, static_cast<int>(text.size()), shown_at);
        QVERIFY2(found.line, "the field lays out what it shows as no one line does");
        const QList<int>& bounds = characters.bounds(text);
        const QFont font = field->property("font").value<QFont>();
        const CharacterPlaces places(text, bounds, font, found.direction, true);
        for (const qsizetype c : characters_to_check(places)) {
            const Box expected = found.line->box(shown_from(bounds[c]), shown_at(bounds[c + 1]));
            const QRectF box = characters.box(text, c);
            const QString at = describe(text, bounds, c);
            QVERIFY2(std::abs(box.left() - expected.left - found.shift) < 1e-3 &&
                         std::abs(box.right() - expected.right - found.shift) < 1e-3,
                     qPrintable(QStringLiteral("%1: %2 to %3, not %4 to %5")
                                    .arg(at)
                                    .arg(box.left())
                                    .arg(box.right())
                                    .arg(expected.left + found.shift)
                                    .arg(expected.right + found.shift)));
            QCOMPARE(box.top(), field_caret(field.get(), bounds[c]).top());
            // Where the composition merges the glyphs of characters, a point on one may stand on
            // another drawn there too: it names a character drawn where it stands.
            if (box.width() > 0.5) {
                const qreal middle = box.center().x();
                const std::optional<qsizetype> named = characters.character_at(text, middle);
                const QRectF drawn = named ? characters.box(text, *named) : QRectF();
                QVERIFY2(named == c || (named && drawn.left() <= middle && middle < drawn.right()),
                         qPrintable(at));
            }
        }
        // A composition that joins a character of the text is drawn as part of it.
        const QList<int> shown_bounds = CharacterPlaces::character_bounds(shown);
        const bool apart = shown_bounds.contains(caret) && shown_bounds.contains(caret + composed);
        if (!composing.isEmpty() && apart) {
            const Box drawn = found.line->box(caret, caret + composed);
            if (drawn.right - drawn.left > 0.5)
                QCOMPARE(
                    characters.character_at(text, (drawn.left + drawn.right) / 2 + found.shift),
                    std::nullopt);
        }
    }

private:
    // A text input as the hub's fields are, shown in a window.
    std::unique_ptr<QQuickItem> make_field() {
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nTextInput { width: 200; height: 34; font.pixelSize: 13; "
                          "clip: true; maximumLength: 32767 }",
                          QUrl());
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
        if (!field)
            return nullptr;
        field->setParentItem(window_.contentItem());
        window_.resize(400, 100);
        window_.show();
        return field;
    }

    QQmlEngine engine_;
    QQuickWindow window_;
};

QTEST_MAIN(TestCharacterPlaces)
#include "tst_character_places.moc"
