// 32-bit colour and monochrome surfaces and the raster operations between them: copies,
// AND/OR, colour keys, stretching, fills and clipping.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace plat {

// 32-bit colour surface, pixels 0x00RRGGBB, rows top-down. Drawing is limited to `clip`.
struct Surface {
    Surface() = default;
    Surface(int width, int height, uint32_t fill = 0);

    int w = 0;
    int h = 0;
    std::vector<uint32_t> px;
    Rect clip{};

    Rect bounds() const { return Rect::xywh(0, 0, w, h); }
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    uint32_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Monochrome bitmap: one byte per pixel, 0 or 1 (1 = white, the background colour).
struct Mono {
    Mono() = default;
    Mono(int width, int height, uint8_t fill = 0);

    int w = 0;
    int h = 0;
    std::vector<uint8_t> bit;

    Rect bounds() const { return Rect::xywh(0, 0, w, h); }
    uint8_t at(int x, int y) const { return bit[size_t(y) * size_t(w) + size_t(x)]; }
    uint8_t& at(int x, int y) { return bit[size_t(y) * size_t(w) + size_t(x)]; }
};

inline constexpr uint32_t rgb_white = 0xFFFFFF;
inline constexpr uint32_t rgb_black = 0x000000;

// Raster operations: destination := source, dest AND source, dest OR source, NOT source.
enum class Rop { copy, and_, or_, not_copy };

// Every blit clips the destination to its clip rectangle and the source to its bounds; parts of
// the source rectangle outside the source draw nothing. Copies within one surface may overlap.
void blit(Surface& d, int dx, int dy, int w, int h, const Surface& s, int sx, int sy, Rop rop);
// Mono source: 1 becomes `one_colour` (background, white), 0 becomes `zero_colour` (text, black).
void blit(Surface& d, int dx, int dy, int w, int h, const Mono& s, int sx, int sy, Rop rop,
          uint32_t zero_colour = rgb_black, uint32_t one_colour = rgb_white);
// Colour to mono: 1 where the source pixel equals the background colour, else 0.
void blit(Mono& d, int dx, int dy, int w, int h, const Surface& s, int sx, int sy, uint32_t background);
void blit(Mono& d, int dx, int dy, int w, int h, const Mono& s, int sx, int sy, Rop rop);
// Copies all pixels but those of the key colour.
void blit_keyed(Surface& d, int dx, int dy, int w, int h, const Surface& s, int sx, int sy, uint32_t key);

// Nearest-neighbour stretch: rows and columns are dropped or repeated, never blended.
void stretch_nearest(Surface& d, Rect dr, const Surface& s, Rect sr);

// New size; the overlapping top-left part of the pixels is kept, the rest is black.
void resize_keep(Surface& s, int w, int h);

void fill_rect(Surface& d, Rect r, uint32_t rgb);
// One-pixel frame inside r.
void frame_rect(Surface& d, Rect r, uint32_t rgb);

// Narrows the clip rectangle for its lifetime.
class ClipScope {
public:
    ClipScope(Surface& s, Rect r) : s_(s), saved_(s.clip) { s.clip = intersect(s.clip, r); }
    ~ClipScope() { s_.clip = saved_; }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Surface& s_;
    Rect saved_;
};

}  // namespace plat
