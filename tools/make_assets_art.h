// Drawing helpers of the asset generator: a deterministic noise, shapes, the period palette,
// and the small pixel fonts of the counters.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface.h"

namespace art {

using plat::Rect;
using plat::Surface;

inline constexpr uint32_t white = 0xFFFFFF;  // transparent in composite sheets only

// The period palette: browns, olives, khaki, field greys, muted reds and blues.
namespace pal {
inline constexpr uint32_t ink = 0x16130E;
inline constexpr uint32_t dark_brown = 0x3B2A1A;
inline constexpr uint32_t brown = 0x5A412A;
inline constexpr uint32_t mid_brown = 0x74563A;
inline constexpr uint32_t light_brown = 0x8E6E4C;
inline constexpr uint32_t tan = 0xA88A64;
inline constexpr uint32_t khaki = 0xB8A77A;
inline constexpr uint32_t parchment = 0xD9CBA3;
inline constexpr uint32_t pale = 0xECE2C6;
inline constexpr uint32_t olive_dark = 0x3E4226;
inline constexpr uint32_t olive = 0x5E6236;
inline constexpr uint32_t olive_light = 0x838552;
inline constexpr uint32_t grey_dark = 0x2C2B28;
inline constexpr uint32_t grey = 0x5A5852;
inline constexpr uint32_t grey_light = 0x8A867C;
inline constexpr uint32_t steel = 0xA6A296;
inline constexpr uint32_t red = 0x8A2E22;
inline constexpr uint32_t red_light = 0xB0502E;
inline constexpr uint32_t blue = 0x3E5470;
inline constexpr uint32_t blue_light = 0x6C84A0;
inline constexpr uint32_t water = 0x4E6A7E;
inline constexpr uint32_t water_deep = 0x2E4458;
inline constexpr uint32_t brass = 0xB08A3A;
inline constexpr uint32_t brass_light = 0xD6B866;
inline constexpr uint32_t snow = 0xE4E0D6;
}  // namespace pal

// A hash of integers, the same on every machine.
inline uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned arithmetic wraps modulo 2^32, so large products are well defined and the same
    // everywhere.
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    // Multiplication carries only upwards, so these shifts fold high bits down into the low ones;
    // value_noise keeps just the low byte and depends on that.
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Smooth value noise in 0..255 at a cell size, integer arithmetic only.
inline int value_noise(int x, int y, int cell, uint32_t seed)
{
    // Expects x and y from 0 up and cell above 0: a negative remainder would push the weights
    // outside 0..cell. With cell 8, x = 19 gives cx = 2 and fx = 3.
    const int cx = x / cell, cy = y / cell, fx = x % cell, fy = y % cell;
    // Neighbouring cells hash the same corner they share, so the noise has no seam at cell edges.
    const auto v = [&](int i, int j) { return int(hash3(uint32_t(cx + i), uint32_t(cy + j), seed) & 0xFF); };
    const int top = v(0, 0) * (cell - fx) + v(1, 0) * fx;
    const int bottom = v(0, 1) * (cell - fx) + v(1, 1) * fx;
    // The four corner weights add up to cell * cell, so a single division at the end brings the
    // result back to 0..255 and loses little to rounding.
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

// Blends each 8-bit channel by itself: t256 = 0 gives a, 256 gives b, and 16 to 48 at 128 gives
// 32. Keep t256 within 0..256, since a channel that leaves 0..255 would spill into its neighbours.
// Bits above the low 24 come out as zero.
inline uint32_t mix(uint32_t a, uint32_t b, int t256)
{
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
        const int ca = int((a >> s) & 0xFF), cb = int((b >> s) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * t256 / 256) << s;
    }
    return out;
}

// One of `levels` steps between two colours, so that sheets keep few colours.
inline uint32_t ramp(uint32_t a, uint32_t b, int t256, int levels)
{
    // The clamp catches t256 = 256, which would otherwise land one step too far. With 4 levels,
    // 100 falls in step 1 and is mixed at 85, while 200 falls in step 3 and gives b itself. levels
    // must be at least 1; with 1 the result is a.
    const int step = std::clamp(t256 * levels / 256, 0, levels - 1);
    return mix(a, b, step * 256 / std::max(levels - 1, 1));
}

inline void put(Surface& s, int x, int y, uint32_t c)
{
    // The shapes below all end in this test, so they may run over the edge of the surface and are
    // simply cut off.
    if (x >= 0 && y >= 0 && x < s.w && y < s.h)
        s.at(x, y) = c;
}

inline void fill(Surface& s, Rect r, uint32_t c)
{
    // Right and bottom are exclusive, so an empty or inverted rectangle draws nothing.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            put(s, x, y, c);
}

inline void frame(Surface& s, Rect r, uint32_t c)
{
    fill(s, Rect{r.left, r.top, r.right, r.top + 1}, c);
    fill(s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, c);
    fill(s, Rect{r.left, r.top, r.left + 1, r.bottom}, c);
    fill(s, Rect{r.right - 1, r.top, r.right, r.bottom}, c);
}

// Light on top and left, shadow on bottom and right, `n` pixels wide.
inline void bevel(Surface& s, Rect r, uint32_t light, uint32_t shadow, int n)
{
    // Each pass moves one pixel inwards. The shadow is drawn after the light and so takes the top
    // right and bottom left corner pixels.
    for (int i = 0; i < n; ++i) {
        fill(s, Rect{r.left + i, r.top + i, r.right - i, r.top + i + 1}, light);
        fill(s, Rect{r.left + i, r.top + i, r.left + i + 1, r.bottom - i}, light);
        fill(s, Rect{r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i}, shadow);
        fill(s, Rect{r.right - i - 1, r.top + i, r.right - i, r.bottom - i}, shadow);
    }
}

using Pt = plat::PointF;
using plat::in_polygon;

// Fills a polygon given relative to (ox, oy).
inline void polygon(Surface& s, int ox, int oy, const std::vector<Pt>& poly, uint32_t c)
{
    // The bounds start inverted, so an empty polygon leaves the loops below with nothing to visit.
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const Pt& p : poly) {
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
    // The test runs at pixel centres in the polygon's own coordinates; the offset is added only
    // when the pixel is written.
    for (int y = int(std::floor(t)); y <= int(std::ceil(b)); ++y)
        for (int x = int(std::floor(l)); x <= int(std::ceil(r)); ++x)
            if (in_polygon(poly, x + 0.5, y + 0.5))
                put(s, ox + x, oy + y, c);
}

inline void disc(Surface& s, double cx, double cy, double r, uint32_t c)
{
    // The box is a little larger than the disc, and the distance test decides. A radius of 2 about
    // 12.5 reaches pixels 10 to 14.
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r)
                put(s, x, y, c);
}

inline void ring(Surface& s, double cx, double cy, double r, double width, uint32_t c)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // r is the outer radius and the width grows inwards, so a ring fits exactly on the rim
            // of a disc with the same centre and radius.
            if (d <= r && d > r - width)
                put(s, x, y, c);
        }
}

// A line of a given thickness.
inline void line(Surface& s, double x0, double y0, double x1, double y1, double width, uint32_t c)
{
    // The lower limit avoids dividing by zero when both ends coincide; the line then becomes a
    // round dot.
    const double len = std::max(std::hypot(x1 - x0, y1 - y0), 1e-9);
    const int l = int(std::min(x0, x1) - width - 1), r = int(std::max(x0, x1) + width + 1);
    const int t = int(std::min(y0, y1) - width - 1), b = int(std::max(y0, y1) + width + 1);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // u is the pixel centre's projection on the line, 0 at the start and 1 at the end.
            double u = ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (len * len);
            // Clamping measures pixels beyond an end from that end point, which gives round caps.
            u = std::clamp(u, 0.0, 1.0);
            const double dx = x0 + u * (x1 - x0) - px, dy = y0 + u * (y1 - y0) - py;
            // A horizontal line of width 1 at y = 13 lies half a pixel from the centres of rows 12
            // and 13 and fills both; at y = 13.5 it fills row 13 alone.
            if (std::hypot(dx, dy) <= width / 2)
                put(s, x, y, c);
        }
}

// Digits 0-9 in 5 x 5 (counters, bars and small labels).
inline const char* const digit5[10][5] = {
    {".###.", "#..##", "#.#.#", "##..#", ".###."}, {"..#..", ".##..", "..#..", "..#..", ".###."},
    {"####.", "....#", ".###.", "#....", "#####"}, {"####.", "....#", ".###.", "....#", "####."},
    {"#..#.", "#..#.", "#####", "...#.", "...#."}, {"#####", "#....", "####.", "....#", "####."},
    {".###.", "#....", "####.", "#...#", ".###."}, {"#####", "...#.", "..#..", ".#...", ".#..."},
    {".###.", "#...#", ".###.", "#...#", ".###."}, {".###.", "#...#", ".####", "....#", ".###."},
};

inline void digit(Surface& s, int x, int y, int d, uint32_t c)
{
    // d must be 0 to 9, as it indexes the table directly. Dots in the glyph leave the background
    // as it is.
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k)
            if (digit5[d][r][k] == '#')
                put(s, x + k, y + r, c);
}

// A number in 5 x 5 digits, 6 apart.
inline void number(Surface& s, int x, int y, int n, uint32_t c)
{
    std::vector<int> ds;
    // Remainders come lowest digit first, hence the insertion at the front: 407 yields 7, 0, 4 and
    // is stored as 4, 0, 7. Testing at the end lets 0 still print one digit. n must not be
    // negative.
    do {
        ds.insert(ds.begin(), n % 10);
        n /= 10;
    } while (n > 0);
    // x is the left edge and the number grows to the right, with one blank column between digits;
    // three digits take 17 pixels.
    for (size_t i = 0; i < ds.size(); ++i)
        digit(s, x + int(i) * 6, y, ds[i], c);
}

}  // namespace art
