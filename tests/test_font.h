// A font made on the spot, so that a test of font loading needs no font file: a TrueType font of
// two empty glyphs (the missing glyph and "A") that carries the family, style and weight it is
// given, and little else.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace test_font_detail {

// Big-endian 16-bit fields, as TrueType stores them; a negative value is stored in two's
// complement.
inline std::string u16(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out += char(value >> 8 & 0xFF);
        out += char(value & 0xFF);
    }
    return out;
}

inline std::string u32(std::uint32_t value) {
    return u16({int(value >> 16), int(value & 0xFFFF)});
}

inline std::string zeros(std::size_t count) {
    return std::string(count, '\0');
}

inline std::uint32_t checksum(std::string_view table) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t j = 0; j < 4; ++j)
            word = word << 8 | (i + j < table.size() ? std::uint8_t(table[i + j]) : 0);
        sum += word;
    }
    return sum;
}

// The naming table's Windows records, in UTF-16BE: family, style, full name, PostScript name.
inline std::string name_table(std::string_view family, std::string_view style) {
    std::string postscript;
    for (const char c : std::string(family) + "-" + std::string(style))
        if (c != ' ')
            postscript += c;
    const std::pair<int, std::string> names[] = {
        {1, std::string(family)},
        {2, std::string(style)},
        {4, std::string(family) + " " + std::string(style)},
        {6, postscript},
    };
    std::string records, strings;
    for (const auto& [id, text] : names) {
        std::string encoded;
        for (const char c : text)
            encoded += u16({std::uint8_t(c)});
        records += u16({3, 1, 0x409, id, int(encoded.size()), int(strings.size())});
        strings += encoded;
    }
    return u16({0, int(std::size(names)), 6 + int(records.size())}) + records + strings;
}

} // namespace test_font_detail

// Family and style in ASCII; the weight on the usual 100–900 scale, 700 and above bold.
[[nodiscard]] inline std::string test_font(std::string_view family, std::string_view style,
                                           int weight) {
    using namespace test_font_detail;
    const bool bold = weight >= 700;
    std::map<std::string, std::string> tables; // by tag, the order the directory lists them in
    // Version, revision, checksum adjustment, magic number, flags, units per em, two dates, the
    // bounding box, bold bit, smallest size, direction, short glyph offsets.
    tables["head"] = u32(0x00010000) + u32(0x00010000) + u32(0) + u32(0x5F0F3CF5) +
                     u16({0x000B, 1000}) + zeros(16) + u16({0, 0, 500, 800, bold, 8, 2, 0, 0});
    // Ascender, descender, line gap, widest advance, bearings and extent, caret, reserved, two
    // metrics.
    tables["hhea"] =
        u32(0x00010000) + u16({800, -200, 0, 500, 0, 0, 500, 1, 0, 0}) + zeros(8) + u16({0, 2});
    tables["maxp"] = u32(0x00010000) + u16({2}) + zeros(12) + u16({1}) + zeros(12);
    tables["hmtx"] = u16({500, 0, 500, 0});
    tables["loca"] = u16({0, 0, 0});
    tables["glyf"] = std::string();
    // One Unicode subtable of format 4: "A" is glyph 1, then the segment every one ends with.
    tables["cmap"] = u16({0, 1, 3, 1}) + u32(12) +
                     u16({4, 32, 0, 4, 4, 1, 0, 0x41, 0xFFFF, 0, 0x41, 0xFFFF, 1 - 0x41, 1, 0, 0});
    tables["name"] = name_table(family, style);
    // Version, average width, weight, width class, no embedding limits, sub- and superscripts,
    // strikeout, family class, panose, Unicode ranges, vendor, bold or regular, first and last
    // character, typographic and Windows metrics, code pages, heights, default and break
    // characters, context.
    tables["OS/2"] = u16({4, 500, weight, 5, 0}) + zeros(16) + u16({50, 250, 0}) + zeros(26) +
                     "TEST" + u16({bold ? 0x20 : 0x40, 0x41, 0x41, 800, -200, 0, 800, 200}) +
                     zeros(8) + u16({0, 0, 0, 0, 0});
    tables["post"] = u32(0x00030000) + zeros(28);

    const int count = int(tables.size());
    int power = 1, exponent = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++exponent;
    }
    std::string directory =
        u32(0x00010000) + u16({count, power * 16, exponent, (count - power) * 16});
    std::string data;
    for (const auto& [tag, table] : tables) {
        const std::size_t offset = 12 + 16 * std::size_t(count) + data.size();
        directory += tag + u32(checksum(table)) + u32(std::uint32_t(offset)) +
                     u32(std::uint32_t(table.size()));
        data += table + zeros((4 - table.size() % 4) % 4);
    }
    return directory + data;
}
