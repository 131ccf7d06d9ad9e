/*
 * Converts text between code page 437 and UTF-8 by way of single Unicode code points. Two glyph
 * tables drive cp437_to_unicode, and unicode_to_cp437 searches that same mapping backwards, so the
 * two directions cannot disagree. The string functions walk UTF-8 with next_utf8, which moves the
 * index forward on each call, even over malformed bytes, so their loops end. They differ in what
 * they do with a character that has no code: drop and count it, or show a question mark.
 */
#include "platform/codepage.h"

#include <array>

namespace plat {
namespace {

// Indexed directly by codes 0 to 31; the order is the mapping.
constexpr std::array<char16_t, 32> low_glyphs{0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                              0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                              0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                              0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by code minus 0x80, so code 0x82 is entry 2, U+00E9.
constexpr std::array<char16_t, 128> high_glyphs{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437_to_unicode(uint8_t c)
{
    if (c < 0x20)
        return low_glyphs[c];
    if (c < 0x7F)
        return c;
    if (c == 0x7F)
        return 0x2302;
    return high_glyphs[c - 0x80];
}

std::optional<uint8_t> unicode_to_cp437(char32_t cp)
{
    // Printable ASCII has the same value on both sides and skips the search.
    if (cp >= 0x20 && cp < 0x7F)
        return uint8_t(cp);
    // Control characters such as U+000A find no match here, because the low codes map to picture
    // glyphs.
    for (int c = 0; c < 256; ++c) {
        if (cp437_to_unicode(uint8_t(c)) == cp)
            return uint8_t(c);
    }
    return std::nullopt;
}

std::optional<uint8_t> typed_char_to_cp437(char32_t cp)
{
    const auto c = unicode_to_cp437(cp);
    if (!c || *c < 0x20 || *c == 0x7F)
        return std::nullopt;
    return c;
}

char32_t next_utf8(std::string_view s, size_t& i)
{
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the
    // end of the string is handled as malformed.
    const auto byte = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
    const uint8_t b0 = byte(i);
    int len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const uint8_t b = byte(i + size_t(k));
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a valid character after a broken sequence
            // survives: E2 82 41 gives U+FFFD twice and then 'A'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // The smallest code point that needs each length, indexed by length. It refuses overlong
    // forms: C0 80 decodes to 0, below 0x80.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

// Expects a valid code point and does not check for surrogates. U+00E9 becomes C3 A9: 0xC0 | 3,
// then 0x80 | 0x29.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string cp437_to_utf8(std::string_view cp437)
{
    std::string out;
    for (char c : cp437) {
        const uint8_t b = uint8_t(c);
        // Line breaks and tabs stay what they are.
        append_utf8(out, b == '\n' || b == '\r' || b == '\t' ? char32_t(b) : cp437_to_unicode(b));
    }
    return out;
}

std::string utf8_to_cp437(std::string_view utf8, int* refused)
{
    std::string out;
    int bad = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = next_utf8(utf8, i);
        // Tested before the lookup, which would refuse these three.
        if (cp == '\n' || cp == '\r' || cp == '\t') {
            out += char(cp);
        } else if (const auto c = unicode_to_cp437(cp); c && *c != 0) {
            out += char(*c);
        } else {
            // A NUL also lands here, so the result has no zero bytes. Each malformed byte that
            // next_utf8 reports counts separately.
            ++bad;
        }
    }
    if (refused)
        *refused = bad;
    return out;
}

std::string utf8_to_cp437_shown(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = typed_char_to_cp437(next_utf8(utf8, i));
        out += c ? char(*c) : '?';
    }
    return out;
}

namespace {

char32_t unicode_capital(char32_t cp)
{
    // Capitals lie 0x20 below their small letters in these ranges. The exceptions are the division
    // sign, which would become a multiplication sign, and the final sigma, which has no capital at
    // that distance.
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) ||
        (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2))
        return cp - 0x20;
    return cp;
}

}  // namespace

std::string cp437_to_upper(std::string_view cp437)
{
    std::string out(cp437);
    for (char& c : out) {
        // A letter whose capital is not in the code page stays small: 0x82 (U+00E9) becomes 0x90
        // (U+00C9), but 0x85 (U+00E0) is unchanged. The length never changes.
        const auto capital = unicode_to_cp437(unicode_capital(cp437_to_unicode(uint8_t(c))));
        if (capital)
            c = char(*capital);
    }
    return out;
}

}  // namespace plat
