/*
 * Measures and draws UTF-8 text a character at a time with one of two fonts. The FreeType font
 * renders a character once, caches its coverage and blends that into the surface around a baseline
 * derived from the line's top; the box font draws an outline for each character but the space.
 * open_interface_font tries the environment's font, then the system's, and ends at the box font,
 * so its callers get a font even where neither opens.
 */
#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/codepage.h"

namespace plat {
namespace {

uint32_t blend(uint32_t bg, uint32_t fg, int a)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int b = int((bg >> shift) & 0xFF), f = int((fg >> shift) & 0xFF);
        // Signed arithmetic, as the step from background to foreground may be negative. From 200
        // to 0 at coverage 128 the channel becomes 200 - 100 = 100.
        out |= uint32_t(b + (f - b) * a / 255) << shift;
    }
    return out;
}

struct Glyph {
    int w = 0, h = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> alpha;
};

class FreeTypeFont final : public Font {
public:
    ~FreeTypeFont() override
    {
        // The face goes first, because closing the library frees the faces it still holds.
        if (face_)
            FT_Done_Face(face_);
        if (lib_)
            FT_Done_FreeType(lib_);
    }

    bool open(const std::string& path, int pixel_height, std::string* error)
    {
        // On failure, whatever was opened stays in the members for the destructor to release.
        if (FT_Init_FreeType(&lib_) != 0)
            return fail(error, "FreeType did not start");
        if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0)
            return fail(error, "cannot open the font " + path);
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixel_height)) != 0)
            return fail(error, "the font has no size " + std::to_string(pixel_height));
        // FreeType gives these in 1/64 pixel; the shift rounds down, so 750 becomes 11.
        ascent_ = int(face_->size->metrics.ascender >> 6);
        height_ = int(face_->size->metrics.height >> 6);
        return true;
    }

    int height() const override { return height_; }
    int ascent() const override { return ascent_; }

    int width(std::string_view utf8) const override
    {
        int w = 0;
        for (size_t i = 0; i < utf8.size();)
            w += glyph(next_utf8(utf8, i)).advance;
        return w;
    }

    void draw(Surface& s, int x, int y, std::string_view utf8, uint32_t rgb) const override
    {
        const Rect clip = intersect(s.clip.empty() ? s.bounds() : s.clip, s.bounds());
        for (size_t i = 0; i < utf8.size();) {
            const Glyph& g = glyph(next_utf8(utf8, i));
            // g.top is the height of the bitmap's top above the baseline, which lies ascent_ below
            // y.
            const int gx = x + g.left, gy = y + ascent_ - g.top;
            for (int r = 0; r < g.h; ++r) {
                for (int c = 0; c < g.w; ++c) {
                    const int a = g.alpha[size_t(r) * size_t(g.w) + size_t(c)];
                    const Point p{gx + c, gy + r};
                    if (a && clip.contains(p))
                        s.at(p.x, p.y) = blend(s.at(p.x, p.y), rgb, a);
                }
            }
            x += g.advance;
        }
    }

private:
    static bool fail(std::string* error, const std::string& why)
    {
        if (error)
            *error = why;
        return false;
    }

    // Renders a character on first use and answers from the cache after that, which is why the
    // cache is mutable under the const width and draw. A character that fails to load is cached as
    // an empty glyph of no width. The reference stays valid as the cache grows, since an
    // unordered_map does not move its elements.
    const Glyph& glyph(char32_t cp) const
    {
        auto it = cache_.find(cp);
        if (it != cache_.end())
            return it->second;
        Glyph g;
        if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_Bitmap& bm = face_->glyph->bitmap;
            g.w = int(bm.width);
            g.h = int(bm.rows);
            g.left = face_->glyph->bitmap_left;
            g.top = face_->glyph->bitmap_top;
            // Rounded to the nearest pixel: 480 / 64 = 7.5 gives 8.
            g.advance = int((face_->glyph->advance.x + 32) >> 6);
            g.alpha.resize(size_t(g.w) * size_t(g.h));
            for (int r = 0; r < g.h; ++r) {
                for (int c = 0; c < g.w; ++c) {
                    // The bitmap belongs to the face and is replaced by the next load, hence the
                    // copy. Rows are pitch bytes apart, which may differ from the width.
                    const uint8_t* row = bm.buffer + ptrdiff_t(r) * bm.pitch;
                    // One-bit bitmaps hold the leftmost pixel in the high bit: column 10 is bit 5
                    // of byte 1.
                    g.alpha[size_t(r) * size_t(g.w) + size_t(c)] =
                        bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c / 8] >> (7 - c % 8)) & 1) * 255 : row[c];
                }
            }
        }
        return cache_.emplace(cp, std::move(g)).first->second;
    }

    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0;
    int height_ = 0;
    mutable std::unordered_map<char32_t, Glyph> cache_;
};

class BoxFont final : public Font {
public:
    // At the minimum of 6 the advance is 4 and the outline 2 by 4, so there is still something to
    // see.
    explicit BoxFont(int h) : h_(std::max(h, 6)) {}
    int height() const override { return h_ + 2; }
    int ascent() const override { return h_; }
    int width(std::string_view utf8) const override
    {
        int n = 0;
        for (size_t i = 0; i < utf8.size(); ++n)
            next_utf8(utf8, i);
        return n * advance();
    }
    void draw(Surface& s, int x, int y, std::string_view utf8, uint32_t rgb) const override
    {
        for (size_t i = 0; i < utf8.size(); x += advance()) {
            if (next_utf8(utf8, i) == ' ')
                continue;
            ClipScope scope(s, s.bounds());
            frame_rect(s, Rect::xywh(x, y + 2, advance() - 2, h_ - 2), rgb);
        }
    }

private:
    int advance() const { return h_ * 2 / 3; }
    int h_;
};

}  // namespace

std::unique_ptr<Font> open_font(const std::string& path, int pixel_height, std::string* error)
{
    auto f = std::make_unique<FreeTypeFont>();
    if (!f->open(path, pixel_height, error))
        return nullptr;
    return f;
}

std::string find_system_font(const std::string& file_name)
{
    static const char* const dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/",
                                       "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/"};
    for (const char* d : dirs) {
        std::error_code ec;
        const std::string p = std::string(d) + file_name;
        if (std::filesystem::is_regular_file(p, ec))
            return p;
    }
    return {};
}

std::unique_ptr<Font> open_interface_font(int pixel_height, bool bold)
{
    // This font serves bold and regular alike; one that does not open falls through to the
    // system's.
    if (const char* env = std::getenv("ASHFALL_UI_FONT"); env && *env) {
        if (auto f = open_font(env, pixel_height))
            return f;
    }
    const std::string path = find_system_font(bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    if (!path.empty()) {
        if (auto f = open_font(path, pixel_height))
            return f;
    }
    return box_font(pixel_height);
}

std::unique_ptr<Font> box_font(int pixel_height) { return std::make_unique<BoxFont>(pixel_height); }

}  // namespace plat
