// Texts of every kind a field may hold, for the tests and benchmarks of where its characters
// stand: scripts written either way, mixed at every distance, tabs, control characters, blanks
// and explicit directions, each as long as wanted in whole characters.
#pragma once

#include <QList>
#include <QString>

struct TextKind {
    const char* name;
    QString pattern; // repeated to fill a text
    // Where the pattern changes in the middle of the text, the one text put there.
    QString middle = {};
    // What the text starts with, before the pattern.
    QString first = {};
};

// The pattern repeated to `units` UTF-16 units, cut between whole characters, after `first` and
// with `middle` in the middle where a kind has them.
[[nodiscard]] inline QString text_of_kind(const TextKind& kind, qsizetype units) {
    const qsizetype around = units - kind.middle.size();
    QString text = kind.first;
    while (text.size() < around)
        text += kind.pattern;
    text.truncate(around);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    text.insert(text.size() / 2 - (text.size() / 2 > 0 && text[text.size() / 2].isLowSurrogate()),
                kind.middle);
    return text;
}

[[nodiscard]] inline const QList<TextKind>& text_kinds() {
    static const QList<TextKind> kinds = {
        {"Latin", "uma pesquisa muito longa que passa da largura "},
        {"emoji with Latin", QString::fromUtf8("😀 👍🏽 🇧🇷 👨‍👩‍👧 ab ")},
        {"Hebrew", QString::fromUtf8("שלום עולם טוב ")},
        {"Arabic", QString::fromUtf8("مرحبا بالعالم الجميل ")},
        {"Latin with one Hebrew letter", "uma pesquisa muito longa ", QString::fromUtf8("ש")},
        {"Japanese", QString::fromUtf8("日本語のテキストです。漢字とかなカタカナ、")},
        {"Chinese with Latin", QString::fromUtf8("中文混合 English 文字 text ")},
        {"Latin with one tab", "uma pesquisa muito longa ", "\t"},
        {"tabs", "ab\tcd efg\t"},
        {"control characters", QString("abc") + QChar(1)},
        {"scripts every few characters", QString::fromUtf8("ab שלום cd 日本 عربي дом 12 אב (x) ")},
        {"Hebrew after one Latin letter", QString::fromUtf8("שלום עולם "), {}, "a"},
        {"letters apart", "a b c d e f "},
        {"Hebrew letters apart with digits", QString::fromUtf8("ש ל 1 2 ו (ם) "), {}, "a "},
        {"explicit directions", QString("ab ") + QChar(0x202B) + QString::fromUtf8("שלום cd") +
                                    QChar(0x202C) + " ef " + QChar(0x2067) + "gh" + QChar(0x2069) +
                                    " "},
        {"ligatures and a soft hyphen", QString("office fjord af") + QChar(0x00AD) + "fluent "},
        {"blanks only", " "},
        {"tabs only", "\t"},
        {"tabs and blanks", "\t \t  "},
        {"a long run of blanks between Hebrew letters", " ", QString::fromUtf8("ל"),
         QString::fromUtf8("ש")},
        // Names decomposed into their letters: leading consonants, vowels and trailing
        // consonants that a Korean font draws as syllables.
        {"Korean written as conjoining jamo",
         QString::fromUtf16(u"\u1100\u1175\u11B7\u1106\u1175\u11AB\u1109\u116E "
                            u"\u110B\u1175\u1109\u1165\u110B\u1167\u11AB ")},
        // Drawn as letters, not as blanks that end a line.
        {"a long run of no-break spaces around a letter", QString(QChar(0x00A0)), "b"},
        // A run written the other way with numbers in it, which sit a level above it.
        {"Arabic words and numbers after a Latin letter",
         QString::fromUtf8("العدد ١٢٣٤ و 56 "),
         {},
         "a "},
        // Numbers apart in a paragraph written right to left, the blanks between them at its
        // level.
        {"numbers with separators after an Arabic letter",
         "12,345.67 1/2 ",
         {},
         QString::fromUtf8("م ")},
        // A field takes its direction from an Arabic digit, and a number sits a level above it.
        {"one long Arabic-Indic number", QString::fromUtf8("١٢٣٤٥٦٧٨٩٠")},
        // What the field shows as blanks.
        {"separators of lines and paragraphs and an object",
         QString::fromUtf16(u"ab\u2028cd\u2029ef\uFFFC ")},
        // An embedding and an isolate that nothing closes, as a stray mark pasted in leaves
        // them: all the rest of the text sits inside.
        {"an embedding left open",
         QString::fromUtf8("שלום abc 12 "),
         {},
         QString::fromUtf8("ש ") + QChar(0x202A)},
        {"an isolate left open", QString::fromUtf8("שלום abc "), {}, QString(QChar(0x2067))},
        // A text pasted from several lines: a carriage return and a line feed are one character.
        {"line breaks of a pasted text", "ab\ncd\r\nef "},
        // Isolates that take their direction from what they hold, each closed, as an editor
        // puts words of another script between numbers.
        {"isolated words between numbers",
         QString::fromUtf16(u"\u2068\u05E9\u05DC\u05D5\u05DD\u2069 12 \u2068abc\u2069 ")},
        // Marks of direction glue to what they follow, and a tab stands after each.
        {"Hebrew words closed by left-to-right marks, with tabs",
         QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD\u200E\tabc \u05D8\u05D5\u05D1\u200E "),
         {},
         "a "},
        // A tab after glyphs that join several letters, where a short line starts among them.
        {"ligatures before tabs", "ffi(ffi(\tfl"},
        // Closed isolates within Latin words, in a field written right to left.
        {"isolates in a Latin run of a right-to-left text",
         QString::fromUtf16(
             u"uma longa \u2066pesquisa\u2069 \u2067\u05E9\u05DC\u05D5\u05DD\u2069 "),
         {},
         QString::fromUtf8("ש ")},
        // Marks of direction between the words of a text mixing scripts and numbers, as an
        // editor of right-to-left text leaves them: a right-to-left, a left-to-right and an
        // Arabic letter mark.
        {"Latin, Hebrew and digits with marks of direction between the words",
         QString::fromUtf16(u"abc \u200F\u05E9\u05DC\u05D5\u05DD 123\u200E def \u061C45 "
                            u"\u05E2\u05D5\u05DC\u05DD\u200F 6.7 ")},
        // Emoji made of several joined with zero-width joiners, with skin tones: one glyph each
        // where the font has them.
        {"emoji families joined with zero-width joiners, with skin tones",
         QString::fromUtf8("👨‍👩‍👧‍👦 👩🏽‍💻 🧑🏿‍🤝‍🧑🏻 "
                           "👨🏻‍👩🏻‍👦🏻 👍🏾 ")},
        // A mark that closes an embedding closes no isolate: the isolate stays open to the end.
        {"an isolate left open, with a stray closing of an embedding in it",
         QString::fromUtf8("abc שלום 12 "), QString(QChar(0x202C)), QString("x") + QChar(0x2066)},
    };
    return kinds;
}
