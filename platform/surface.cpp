/*
 * Moves rectangles of pixels between colour and one-bit surfaces. Each blit has clip_span cut the
 * request down to pixels that exist on both sides, then walks that span without further bounds
 * checks, either by whole rows or through for_each_pixel, whose order suits overlapping copies.
 * Colour destinations are also held to their clip rectangle, which mono ones lack. Fills clip with
 * a plain intersection, and frames are built from four fills.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

struct Span {
    int dx, dy, sx, sy, w, h;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Clips a transfer against the destination area and the source bounds, moving both together.
Span clip_span(Rect dest_area, Rect src_bounds, int dx, int dy, int w, int h, int sx, int sy)
{
    const Rect want = Rect::xywh(dx, dy, w, h);
    Rect dr = intersect(want, dest_area);
    if (dr.empty())
        return {};
    // The source bounds seen in destination coordinates, so one more intersection drops the pixels
    // the source lacks. With dx 10 and sx -2, source column 0 lands on destination column 12.
    const Rect src_in_dest =
        Rect::xywh(src_bounds.left - sx + dx, src_bounds.top - sy + dy, src_bounds.width(), src_bounds.height());
    dr = intersect(dr, src_in_dest);
    if (dr.empty())
        return {};
    // What was cut off at the left or top is added to the source corner too. With dx -3, sx 5 and
    // w 10 on large unclipped surfaces, the span starts at destination 0 and source 8 and is 7
    // wide.
    return {dr.left, dr.top, sx + (dr.left - dx), sy + (dr.top - dy), dr.width(), dr.height()};
}

uint32_t apply(Rop rop, uint32_t d, uint32_t s)
{
    switch (rop) {
    case Rop::copy: return s;
    case Rop::and_: return d & s;
    case Rop::or_: return d | s;
    // The mask keeps the unused top byte zero after the NOT.
    case Rop::not_copy: return ~s & rgb_white;
    }
    return s;
}

uint8_t apply_bit(Rop rop, uint8_t d, uint8_t s)
{
    switch (rop) {
    case Rop::copy: return s;
    case Rop::and_: return d & s;
    case Rop::or_: return d | s;
    // Flips 0 and 1; a plain NOT would leave the range Mono stores.
    case Rop::not_copy: return s ^ 1u;
    }
    return s;
}

// Visits the span in an order that is safe when source and destination share pixels.
template <typename F>
void for_each_pixel(const Span& sp, bool same, F&& f)
{
    // Moving down within one surface must start at the last row, or rows would be overwritten
    // before they are read. Columns need reversing only when the rows coincide, since otherwise a
    // row does not overlap its own source.
    const bool backwards_y = same && sp.dy > sp.sy;
    const bool backwards_x = same && sp.dy == sp.sy && sp.dx > sp.sx;
    for (int j = 0; j < sp.h; ++j) {
        const int y = backwards_y ? sp.h - 1 - j : j;
        for (int i = 0; i < sp.w; ++i) {
            const int x = backwards_x ? sp.w - 1 - i : i;
            f(sp.dx + x, sp.dy + y, sp.sx + x, sp.sy + y);
        }
    }
}

size_t area(int w, int h) { return (w > 0 && h > 0) ? size_t(w) * size_t(h) : 0; }

}  // namespace

// The pixel count uses the members w and h, already clamped, so they must stay declared before px.
Surface::Surface(int width, int height, uint32_t fill)
        : w(std::max(width, 0)), h(std::max(height, 0)), px(area(w, h), fill), clip(bounds())
{
    // A surface without pixels is 0 by 0, so one asked for as 5 by 0 does not keep its width.
    if (px.empty())
        w = h = 0, clip = {};
}

Mono::Mono(int width, int height, uint8_t fill)
        : w(std::max(width, 0)), h(std::max(height, 0)), bit(area(w, h), uint8_t(fill ? 1 : 0))
{
    if (bit.empty())
        w = h = 0;
}

void blit(Surface& d, int dx, int dy, int w, int h, const Surface& s, int sx, int sy, Rop rop)
{
    const Span sp = clip_span(intersect(d.clip, d.bounds()), s.bounds(), dx, dy, w, h, sx, sy);
    if (sp.empty())
        return;
    // Within one surface row by row; memmove also takes a row moved along itself.
    if (&d == &s && rop == Rop::copy && (sp.dy != sp.sy || sp.dx != sp.sx)) {
        const bool down = sp.dy > sp.sy;
        for (int j = 0; j < sp.h; ++j) {
            const int y = down ? sp.h - 1 - j : j;
            std::memmove(&d.at(sp.dx, sp.dy + y), d.px.data() + size_t(sp.sy + y) * size_t(d.w) + size_t(sp.sx),
                         size_t(sp.w) * 4);
        }
        return;
    }
    if (&d != &s) {
        // Distinct surfaces: row by row, one operation per row.
        for (int j = 0; j < sp.h; ++j) {
            uint32_t* out = &d.at(sp.dx, sp.dy + j);
            const uint32_t* in = s.px.data() + size_t(sp.sy + j) * size_t(s.w) + size_t(sp.sx);
            switch (rop) {
            case Rop::copy: std::memcpy(out, in, size_t(sp.w) * 4); break;
            case Rop::and_: for (int i = 0; i < sp.w; ++i) out[i] &= in[i]; break;
            case Rop::or_: for (int i = 0; i < sp.w; ++i) out[i] |= in[i]; break;
            case Rop::not_copy: for (int i = 0; i < sp.w; ++i) out[i] = ~in[i] & rgb_white; break;
            }
        }
        return;
    }
    // Left for one surface: the combining operations, and a copy that does not move.
    for_each_pixel(sp, true, [&](int x, int y, int u, int v) { d.at(x, y) = apply(rop, d.at(x, y), s.at(u, v)); });
}

void blit(Surface& d, int dx, int dy, int w, int h, const Mono& s, int sx, int sy, Rop rop, uint32_t zero_colour,
          uint32_t one_colour)
{
    const Span sp = clip_span(intersect(d.clip, d.bounds()), s.bounds(), dx, dy, w, h, sx, sy);
    if (sp.empty())
        return;
    for_each_pixel(sp, false, [&](int x, int y, int u, int v) {
        // With the default colours, AND keeps the destination where the bit is 1 and blackens it
        // at 0; OR keeps it at 0 and whitens it at 1.
        const uint32_t c = s.at(u, v) ? one_colour : zero_colour;
        d.at(x, y) = apply(rop, d.at(x, y), c & rgb_white);
    });
}

void blit(Mono& d, int dx, int dy, int w, int h, const Surface& s, int sx, int sy, uint32_t background)
{
    const Span sp = clip_span(d.bounds(), s.bounds(), dx, dy, w, h, sx, sy);
    if (sp.empty())
        return;
    const uint32_t key = background & rgb_white;
    for_each_pixel(sp, false,
                   [&](int x, int y, int u, int v) { d.at(x, y) = (s.at(u, v) & rgb_white) == key ? 1 : 0; });
}

void blit(Mono& d, int dx, int dy, int w, int h, const Mono& s, int sx, int sy, Rop rop)
{
    const Span sp = clip_span(d.bounds(), s.bounds(), dx, dy, w, h, sx, sy);
    if (sp.empty())
        return;
    for_each_pixel(sp, &d == &s,
                   [&](int x, int y, int u, int v) { d.at(x, y) = apply_bit(rop, d.at(x, y), s.at(u, v)); });
}

void blit_keyed(Surface& d, int dx, int dy, int w, int h, const Surface& s, int sx, int sy, uint32_t key)
{
    const Span sp = clip_span(intersect(d.clip, d.bounds()), s.bounds(), dx, dy, w, h, sx, sy);
    if (sp.empty())
        return;
    const uint32_t k = key & rgb_white;
    for_each_pixel(sp, &d == &s, [&](int x, int y, int u, int v) {
        const uint32_t c = s.at(u, v);
        if ((c & rgb_white) != k)
            d.at(x, y) = c;
    });
}

void stretch_nearest(Surface& d, Rect dr, const Surface& s, Rect sr)
{
    if (dr.empty() || sr.empty())
        return;
    const Rect area = intersect(intersect(d.clip, d.bounds()), dr);
    const int64_t dw = dr.width(), dh = dr.height(), sw = sr.width(), shh = sr.height();
    for (int y = area.top; y < area.bottom; ++y) {
        // Offsets count from dr, not from the clipped area, so clipping does not shift the
        // picture. Stretching 2 rows to 4 reads rows 0, 0, 1, 1.
        const int64_t v = sr.top + (int64_t(y - dr.top) * shh) / dh;
        if (v < 0 || v >= s.h)
            continue;
        for (int x = area.left; x < area.right; ++x) {
            const int64_t u = sr.left + (int64_t(x - dr.left) * sw) / dw;
            if (u < 0 || u >= s.w)
                continue;
            d.at(x, y) = s.at(int(u), int(v));
        }
    }
}

void resize_keep(Surface& s, int w, int h)
{
    // The new surface has its clip at full size, so a narrower clip on the old one is not carried
    // over.
    Surface next(w, h);
    blit(next, 0, 0, next.w, next.h, s, 0, 0, Rop::copy);
    s = std::move(next);
}

void fill_rect(Surface& d, Rect r, uint32_t rgb)
{
    const Rect a = intersect(intersect(d.clip, d.bounds()), r);
    for (int y = a.top; y < a.bottom; ++y) {
        std::fill_n(&d.at(a.left, y), a.width(), rgb & rgb_white);
    }
}

void frame_rect(Surface& d, Rect r, uint32_t rgb)
{
    // Without this a rectangle of zero width would still get its left edge drawn.
    if (r.empty())
        return;
    fill_rect(d, {r.left, r.top, r.right, r.top + 1}, rgb);
    fill_rect(d, {r.left, r.bottom - 1, r.right, r.bottom}, rgb);
    fill_rect(d, {r.left, r.top, r.left + 1, r.bottom}, rgb);
    fill_rect(d, {r.right - 1, r.top, r.right, r.bottom}, rgb);
}

}  // namespace plat
