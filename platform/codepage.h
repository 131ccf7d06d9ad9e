// The world's 8-bit code page (437) and UTF-8: conversions both ways and the test that
// decides which typed characters a text field may take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

char32_t cp437_to_unicode(uint8_t c);
std::optional<uint8_t> unicode_to_cp437(char32_t cp);
// A typed character as a code page byte: printable characters only (no controls, none of
// the picture glyphs of codes 1-31 and 127).
std::optional<uint8_t> typed_char_to_cp437(char32_t cp);

// The next code point of s at i (advanced); a malformed sequence gives U+FFFD and one byte.
char32_t next_utf8(std::string_view s, size_t& i);
void append_utf8(std::string& out, char32_t cp);

std::string cp437_to_utf8(std::string_view cp437);
// Characters the code page lacks are left out and counted in `refused`.
std::string utf8_to_cp437(std::string_view utf8, int* refused = nullptr);
// For showing a name: characters the code page lacks become '?'.
std::string utf8_to_cp437_shown(std::string_view utf8);
// Letters with a capital in the code page become it (a-z, the accented letters, some Greek).
std::string cp437_to_upper(std::string_view cp437);

}  // namespace plat
