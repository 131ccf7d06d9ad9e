/*
 * Writes a surface as an 8-bit RGB PNG through libpng. write_png() owns the pixel buffer, the row
 * pointers and the file, while write_png_rows() makes the libpng calls, so an error jump never
 * skips a destructor.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/bmp.h"
#include "platform/files.h"

namespace plat {
namespace {

// Closes the file if the scope is left before write_png() releases it. unique_ptr does not call it
// for a null pointer.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Only plain data lives in this frame, so a libpng error may jump out of it.
bool write_png_rows(FILE* f, int w, int h, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // libpng errors in the calls below come back here as a non-zero setjmp. png and info are not
    // changed after this point, so both are still valid for the cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const Surface& s, const std::string& path)
{
    if (s.w <= 0 || s.h <= 0)
        return false;
    std::vector<uint8_t> pixels(size_t(s.w) * size_t(s.h) * 3);
    std::vector<png_bytep> rows(size_t(s.h));
    for (int y = 0; y < s.h; ++y) {
        uint8_t* row = pixels.data() + size_t(y) * size_t(s.w) * 3;
        // The row pointers point into pixels, which must not be resized after this.
        rows[size_t(y)] = row;
        for (int x = 0; x < s.w; ++x) {
            const uint32_t px = s.at(x, y);
            // Pixels are 0xRRGGBB: 0x4A5E7A is written as 4A, 5E, 7A, and the top byte is dropped.
            row[x * 3] = uint8_t(px >> 16);
            row[x * 3 + 1] = uint8_t(px >> 8);
            row[x * 3 + 2] = uint8_t(px);
        }
    }
    std::unique_ptr<FILE, FileCloser> f(std::fopen(resolve_for_write(path).c_str(), "wb"));
    if (!f)
        return false;
    const bool ok = write_png_rows(f.get(), s.w, s.h, rows.data());
    // release() keeps the deleter from closing the file twice. fclose comes first so that it runs
    // even when ok is false, and its failure to flush buffered data also counts as failure.
    return std::fclose(f.release()) == 0 && ok;
}

}  // namespace plat
