// Windows bitmap files: the checked decoder (1, 4, 8 and 24 bits per pixel), palettes,
// conversion to surfaces, and BMP and PNG writing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace plat {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class BmpError {
    none,
    too_short,
    not_bmp,
    unsupported_header,
    bad_header,
    bad_dimensions,
    unsupported_format,
    bad_colour_table,
    truncated,
};
const char* bmp_error_text(BmpError e);

// A decoded Windows bitmap file: 1, 4, 8 or 24 bits per pixel, rows top-down, each row
// `stride` bytes as in the file. `table` holds the colour entries the file supplied.
struct Dib {
    int w = 0;
    int h = 0;
    int bpp = 0;
    int stride = 0;
    std::vector<Rgb> table;
    std::vector<uint8_t> bits;
};

// Every header field is checked against the size of `file` before use.
std::optional<Dib> decode_bmp(std::span<const uint8_t> file, BmpError* why = nullptr);
// 2^bpp entries for up to 8 bits per pixel (entries the file lacked are black); none above.
std::vector<Rgb> palette_entries(const Dib& dib);
uint8_t dib_index(const Dib& dib, int x, int y);
Surface dib_to_surface(const Dib& dib);

// 24 bits per pixel, or 1, 4 or 8 with a table holding every colour of the surface.
// Empty when a colour is missing from the table or the depth is not one of those.
std::vector<uint8_t> encode_bmp(const Surface& s, int bpp = 24, const std::vector<Rgb>* table = nullptr);

// Reads and decodes a file (path resolved as files.h does); the error names the cause.
std::optional<Surface> load_bmp_file(const std::string& path, std::string* error = nullptr);

// 8-bit RGB PNG through libpng.
bool write_png(const Surface& s, const std::string& path);

}  // namespace plat
