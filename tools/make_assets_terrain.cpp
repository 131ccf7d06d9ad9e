// The map's tile sheets in the four view modes: terrain kinds, linear features, weather,
// the misc marks, borders, cursors, grid, supply marks and route arrows, each in the cell
// layout of its mode (10 x 8 cells; hexside masks, the whole hex and 16 area variants).
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "make_assets_art.h"
#include "make_assets_parts.h"

namespace art {
namespace {

// Geometry and file name prefixes of one view mode. w and h are the cell size in pixels, and step
// is w less the horizontal run of one slanted side, so 51 and 40 leave an overhang of 11.
struct Mode {
    int w, h, step;
    const char* prefix;          // terrain sheets
    const char* feature_prefix;  // feature sheets
};
// The order counts: make_terrain_sheets goes by index and treats 1 and 3, the two small modes,
// differently from 0 and 2.
constexpr Mode modes[4] = {{51, 44, 40, "tiles_", ""},
                           {27, 24, 21, "s_tiles_", "s_"},
                           {101, 42, 78, "d3_tiles_", "d3_"},
                           {51, 22, 41, "s_d3_tiles_", "s_d3_"}};

// The hex of a cell: which side's wedge each pixel lies in (-1 outside), its distance to the
// outline and the side midpoints, for lines from the centre.
struct HexShape {
    // overhang is how far the left and right corners stick out past the ends of the flat top and
    // bottom sides.
    int w = 0, h = 0, overhang = 0;
    // One entry per pixel, row by row: the side 0 to 5 whose wedge holds the pixel, or -1 outside
    // the hex. inside() rests on the sign alone.
    std::vector<int8_t> side;
    // Same layout as side. It stays 0 outside the hex, so a small value alone does not mean the
    // rim; test inside() first.
    std::vector<float> edge;
    double cx = 0, cy = 0;
    std::array<Pt, 6> mid{};

    // Works out every table once for a mode, so that the sheet painters only look pixels up. The
    // cell size must not change afterwards, since the tables are indexed with w.
    explicit HexShape(const Mode& m) : w(m.w), h(m.h), overhang(m.w - m.step)
    {
        side.assign(size_t(w * h), -1);
        edge.assign(size_t(w * h), 0);
        cx = w / 2.0;
        cy = h / 2.0;
        const double ov = overhang;
        // The corners run clockwise on screen from the top left, and side k joins corner k to
        // corner k + 1. That makes side 0 the top, 1 the upper right, 2 the lower right, 3 the
        // bottom, 4 the lower left and 5 the upper left. The mask bits of the sheets follow this
        // numbering.
        const std::array<Pt, 6> v = {Pt{ov, 0},         Pt{w - ov, 0}, Pt{double(w), h / 2.0}, Pt{w - ov, double(h)},
                                     Pt{ov, double(h)}, Pt{0, h / 2.0}};
        for (int k = 0; k < 6; ++k)
            mid[size_t(k)] = {(v[size_t(k)].x + v[size_t((k + 1) % 6)].x) / 2,
                              (v[size_t(k)].y + v[size_t((k + 1) % 6)].y) / 2};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Tests are made at pixel centres, which keeps the shape symmetrical.
                const double px = x + 0.5, py = y + 0.5;
                // Left limit of the hex in this row; the right limit is its mirror image. With a
                // cell 44 high and an overhang of 11 it is 10.75 in the top row and 0.25 in the
                // rows beside the middle.
                const double xl = ov * std::abs(2 * py - h) / h;
                if (px < xl || px >= w - xl)
                    continue;
                // Distance to the outline, in pixels, roughly.
                const double dx = std::min(px - xl, w - xl - px) * (h / std::hypot(double(h), 2 * ov));
                // dx above is the horizontal gap to a slanted side, scaled by that side's slope to
                // a perpendicular distance: about 0.89 of the gap for 51 x 44. dy is the gap to
                // the nearer flat side, and the smaller of the two counts.
                const double dy = std::min(py, h - py);
                edge[size_t(y * w + x)] = float(std::min(dx, dy));
                // Wedge: the triangle centre, vertex k, vertex k + 1.
                for (int k = 0; k < 6; ++k) {
                    const Pt a = v[size_t(k)], b = v[size_t((k + 1) % 6)];
                    // Twice the signed area of triangle o, p, q. With y pointing down and the
                    // corners clockwise, a point inside gives zero or more for all three edges.
                    const auto cross = [](Pt o, Pt p, Pt q) {
                        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
                    };
                    const Pt c{cx, cy}, p{px, py};
                    if (cross(c, a, p) >= 0 && cross(a, b, p) >= 0 && cross(b, c, p) >= 0) {
                        side[size_t(y * w + x)] = int8_t(k);
                        break;
                    }
                }
                // Rounding can leave a pixel on a seam outside all six wedges. It is given to side
                // 0, because a -1 here would count as outside and leave a hole.
                if (side[size_t(y * w + x)] < 0)
                    side[size_t(y * w + x)] = 0;
            }
    }
    bool inside(int x, int y) const { return side[size_t(y * w + x)] >= 0; }
    // Distance from (px, py) to the segment centre -> midpoint of side k.
    double to_spoke(double px, double py, int k) const
    {
        const Pt m = mid[size_t(k)];
        // Projects the point onto the line from the centre and clamps the result to the segment,
        // so the distance is taken to an end point when the pixel lies beyond the centre or the
        // side. Lines thus get round ends.
        const double lx = m.x - cx, ly = m.y - cy, len2 = lx * lx + ly * ly;
        double u = ((px - cx) * lx + (py - cy) * ly) / len2;
        u = std::clamp(u, 0.0, 1.0);
        return std::hypot(cx + u * lx - px, cy + u * ly - py);
    }
};

// The see-through colour. Sheets start filled with it and painters skip it, so a mark or terrain
// that used this exact colour would leave holes.
constexpr uint32_t key = white;

// A terrain's look: the colour of a pixel of a covered hex (key where it lets the layer
// below show). lx, ly are the pixel in the cell, seed varies it per cell.
using Texel = std::function<uint32_t(const HexShape& g, int lx, int ly, uint32_t seed)>;

uint32_t speckle(uint32_t base, uint32_t other, int lx, int ly, uint32_t seed, int percent)
{
    // Decides pixel by pixel from a hash, so the same seed always gives the same grains; percent
    // is the share that takes the other colour.
    return int(hash3(uint32_t(lx), uint32_t(ly), seed) % 100) < percent ? other : base;
}

uint32_t ground(uint32_t a, uint32_t b, int lx, int ly, uint32_t seed)
{
    // The noise is read 64 pixels away in both directions from the lookups that some terrains make
    // at (x, y) themselves, such as the dark lines of badlands.
    return ramp(a, b, value_noise(lx + 64, ly + 64, 5, seed), 4);
}

// Small shapes repeated on a jittered grid: trees, houses, stones, peaks.
struct Scatter {
    // Pitch of the grid in pixels; one shape at most belongs to each grid square.
    int spacing;
    // Largest shift of a shape from the middle of its square, on each axis and in both directions.
    int jitter;
};

// Looks for a shape near the pixel and gives the pixel's offset from the shape's centre in ox, oy
// and the shape's hash in h. The first match in row order wins, not the nearest. When it returns
// false the three outputs hold leftovers of the last square tried and must not be used.
bool near_scatter(const Scatter& s, int lx, int ly, uint32_t seed, int& ox, int& oy, uint32_t& h)
{
    const int gx = lx / s.spacing, gy = ly / s.spacing;
    // The neighbouring squares are searched too, because jitter can push a shape over the border
    // of its own square.
    for (int j = gy - 1; j <= gy + 1; ++j)
        for (int i = gx - 1; i <= gx + 1; ++i) {
            // One hash per square drives everything about its shape: the low bits shift it in x,
            // the bits from 8 up in y, and bits 16 to 18 drop about one shape in eight. Callers
            // draw further choices from the same h, so a shape looks the same from each of its
            // pixels.
            h = hash3(uint32_t(i + 100), uint32_t(j + 100), seed);
            const int px = i * s.spacing + s.spacing / 2 + int(h % uint32_t(2 * s.jitter + 1)) - s.jitter;
            const int py = j * s.spacing + s.spacing / 2 + int((h >> 8) % uint32_t(2 * s.jitter + 1)) - s.jitter;
            ox = lx - px;
            oy = ly - py;
            if (std::abs(ox) <= s.spacing && std::abs(oy) <= s.spacing && ((h >> 16) & 7) != 0) {
                // The reach of a shape is a box of half the spacing plus one, so anything larger
                // is cut off there. A spacing of 7 allows offsets from -3 to 3.
                if (std::abs(ox) < s.spacing / 2 + 1 && std::abs(oy) < s.spacing / 2 + 1)
                    return true;
            }
        }
    return false;
}

// Returns a painter that holds copies of its settings. spacing and radius are meant for a cell 44
// high and shrink with the cell; density is how many trees in ten are kept, so 6 thins a wood and
// 10 keeps them all.
Texel trees(uint32_t dark, uint32_t light, int spacing, double radius, bool conifer, int density)
{
    return [=](const HexShape& g, int lx, int ly, uint32_t seed) -> uint32_t {
        // The lower limits keep trees apart and visible on small cells: a spacing of 7 in a cell
        // 24 high would give 3, and a radius of 2.6 would give 1.4.
        const int sp = std::max(3, spacing * g.h / 44);
        const double r = std::max(1.2, radius * g.h / 44);
        int ox = 0, oy = 0;
        uint32_t h = 0;
        if (!near_scatter({sp, sp / 3}, lx, ly, seed, ox, oy, h) || int(h % 10) >= density)
            return key;
        if (conifer) {
            // A triangle with its tip at oy = -r that widens by half a pixel to each side per row
            // and ends at 0.8 r. The left half is light, the right half dark.
            if (oy < -r || oy > r * 0.8 || std::abs(ox) > (oy + r) * 0.5)
                return key;
            return ox < 0 ? light : dark;
        }
        const double d = std::hypot(ox + 0.3, oy + 0.3);
        if (d > r)
            return key;
        // Round crowns are lit from the upper left, in keeping with the light left flank of the
        // conifers.
        return (ox + oy < -1) ? light : dark;
    };
}

Texel houses(uint32_t roof, uint32_t wall, int spacing, int size, bool ruined)
{
    return [=](const HexShape& g, int lx, int ly, uint32_t seed) -> uint32_t {
        const int sp = std::max(3, spacing * g.h / 44);
        // A half size, so 2 gives a house five pixels wide. It must stay at 1 or more: the height
        // test below subtracts a hash bit in unsigned arithmetic, and 0 - 1 would wrap to a huge
        // limit.
        const int sz = std::max(1, size * g.h / 44);
        int ox = 0, oy = 0;
        uint32_t h = 0;
        if (!near_scatter({sp, 1}, lx, ly, seed, ox, oy, h))
            return key;
        // Bit 20 of the hash makes some houses one row shorter at the top and at the bottom.
        if (std::abs(ox) > sz || std::abs(oy) > sz - ((h >> 20) & 1))
            return key;
        // Ruins lose about a third of their pixels to grey. The seed is moved by 7 so that this
        // hash differs from the plain per-pixel one of the same seed.
        if (ruined && hash3(uint32_t(lx), uint32_t(ly), seed + 7) % 3 == 0)
            return pal::grey_dark;
        // The roof is the top two rows of a full house: with sz = 2 the rows -2 and -1, while 0 to
        // 2 are wall.
        return oy <= -sz + 1 ? roof : wall;
    };
}

// One entry of the terrain table. An area terrain needs texel; a linear one leaves it empty and is
// drawn by linear_texel from the fields after it, so linear must be checked before texel is
// called.
struct Terrain {
    // Also the base of the hash seeds in cell_kind, so changing an id changes the look of the
    // terrain.
    int id;
    // Stem of the sheet's file name, put after the prefix of the mode.
    const char* base;
    bool linear;
    Texel texel;                    // area terrains
    uint32_t colour = 0, edge = 0;  // linear features
    double width = 2;               // at the large 2d size
    int style = 0;                  // linear: 0 plain, 1 ticks, 2 dashes, 3 rail, 4 teeth, 5 broken rail
};

// Linear feature pixel: key outside the line.
uint32_t linear_texel(const Terrain& t, const HexShape& g, int lx, int ly, int mask, bool whole)
{
    // Lines shrink with the cell, but not below 0.55, and half not below 0.6, so thin lines do not
    // vanish. A road of width 2.6 has half = 1.3 in a cell 44 high and about 0.72 in one 22 high.
    const double scale = std::max(0.55, g.h / 44.0);
    const double half = std::max(0.6, t.width * scale / 2);
    const double px = lx + 0.5, py = ly + 0.5;
    double best = 1e9;
    int best_side = 0;
    if (whole) {
        // The isolated hex has no side to run to, so the feature becomes a flattened blob at the
        // centre. Taking 1.6 half off the distance lets the tests below work unchanged: best <=
        // half now means a radius of 2.6 half.
        best = std::hypot(px - g.cx, (py - g.cy) * 1.3) - half * 1.6;
    } else {
        // Only the nearest spoke among the mask's sides counts, so lines merge at the centre
        // without seams.
        for (int k = 0; k < 6; ++k)
            if (mask & (1 << k)) {
                const double dd = g.to_spoke(px, py, k);
                if (dd < best)
                    best = dd, best_side = k;
            }
    }
    // Distance from the centre, used as the position along a spoke. Dashes, ties and teeth are
    // counted from it, so they are spaced alike on all six spokes.
    const double along = std::hypot(px - g.cx, py - g.cy);
    switch (t.style) {
    case 1:  // escarpment: a line with hachures on one side
        if (best <= half)
            return t.colour;
        if (best <= half + 2.5 * scale && int(along) % 3 == 0)
            return t.edge;
        return key;
    case 2:  // wadi: dashes
        // Dashes of 2.5 pixels with gaps of 2.5, in every mode, because this length is not scaled.
        return best <= half && int(along / 2.5) % 2 == 0 ? t.colour : key;
    case 3:  // rail: a dark line with ties
    case 5:
        // Broken rail: of each nine pixels of length, the middle three become a red patch, first
        // at 3 to 6 from the centre. Outside these stretches the line is drawn like plain rail.
        if (t.style == 5 && int(along / 3) % 3 == 1)
            return best <= half + 1 ? pal::red : key;
        if (best <= 0.7)
            return t.colour;
        return best <= half + 1.2 * scale && int(along) % 3 == 0 ? t.colour : key;
    case 4:  // fortified line: teeth
        // A thin core of 0.6 half carries teeth out to 1.6 half, two pixels on and two off.
        if (best <= half * 0.6)
            return t.colour;
        return best <= half * 1.6 && int(along) % 4 < 2 ? t.colour : key;
    default:
        // The fill leaves an edge of 0.8 pixel on each side. Where half is below 0.8, as for the
        // road on small cells, no spoke pixel passes this test and the line is all edge colour.
        if (best <= half - 0.8 && t.edge != t.colour)
            return t.colour;
        if (best <= half)
            return t.edge;
        (void)best_side;
        return key;
    }
}

// Builds the table that every mode shares. Entry 0 has to stay first, since misc_sheet takes
// all[0] as the open ground.
std::vector<Terrain> terrains()
{
    std::vector<Terrain> t;
    const auto area = [&](int id, const char* base, Texel f) { t.push_back({id, base, false, std::move(f)}); };
    const auto line_ = [&](int id, const char* base, uint32_t c, uint32_t e, double w, int style) {
        t.push_back({id, base, true, nullptr, c, e, w, style});
    };
    area(0, "misc",
         [](const HexShape&, int x, int y, uint32_t s) -> uint32_t { return ground(0x8C8A5C, 0x9C9868, x, y, s); });
    area(1, "arid",
         [](const HexShape&, int x, int y, uint32_t s) -> uint32_t { return ground(0xAE9868, 0xBCA676, x, y, s); });
    area(2, "sandy", [](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
        return speckle(ground(0xCDBB88, 0xD6C696, x, y, s), 0xB8A470, x, y, s, 8);
    });
    area(3, "r_sandy", [](const HexShape& g, int x, int y, uint32_t s) -> uint32_t {
        // Dark ripples on a slant. 6.3 is about a full turn, so the waves repeat every h / 5
        // pixels along x, 8.8 in a cell 44 high; the noise bends them. The 0.6 limit darkens about
        // three tenths of each wave.
        const double band = std::sin((x + y * 1.7) * 6.3 / std::max(4.0, g.h / 5.0) + value_noise(x, y, 6, s) / 40.0);
        return band > 0.6 ? 0xB09A66 : ground(0xCDBB88, 0xD8C898, x, y, s);
    });
    area(4, "badlands", [](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
        const int n = value_noise(x, y, 4, s);
        // Only the noise values 119 to 131 turn dark, so the colour follows a contour of the noise
        // instead of filling patches.
        return (n > 118 && n < 132) ? 0x5A4030 : ground(0x8A6A48, 0x9A7A56, x, y, s);
    });
    area(5, "hills", [](const HexShape& g, int x, int y, uint32_t s) -> uint32_t {
        const int sp = std::max(6, g.h / 3);
        int ox = 0, oy = 0;
        uint32_t h = 0;
        // Each hill is the upper half of a flattened ellipse. With a cell 44 high sp is 14 and r
        // is 7.7, so a hill is about 15 wide and 5 tall, with its left side light.
        if (near_scatter({sp, sp / 4}, x, y, s, ox, oy, h)) {
            const double r = sp * 0.55;
            if (oy <= 0 && std::hypot(ox, oy * 1.6) <= r)
                return ox < 0 ? 0xA89A68 : 0x6E6440;
        }
        return ground(0x8A8254, 0x948C5E, x, y, s);
    });
    const auto peaks = [](uint32_t rock, uint32_t light, uint32_t cap) {
        return [=](const HexShape& g, int x, int y, uint32_t s) -> uint32_t {
            // A cell 44 high gives a spacing of 17 and r = 10.2. Peaks are triangles, light on the
            // left and darkened on the right, over ground made from the same two colours.
            const int sp = std::max(7, g.h * 2 / 5);
            int ox = 0, oy = 0;
            uint32_t h = 0;
            if (near_scatter({sp, sp / 5}, x, y, s, ox, oy, h)) {
                const double r = sp * 0.6;
                if (oy >= -r && oy <= r * 0.5 && std::abs(ox) <= (oy + r) * 0.7) {
                    // A cap of 0 means no snow: the plain mountains pass 0 and skip this branch.
                    // Otherwise the part above 0.45 r gets the cap colour.
                    if (cap && oy < -r * 0.45)
                        return cap;
                    return ox < 0 ? light : mix(rock, pal::ink, 90);
                }
            }
            return ground(rock, mix(rock, light, 80), x, y, s);
        };
    };
    area(6, "mountainous", peaks(0x7A6E5A, 0xA89A80, 0));
    area(7, "impassable", peaks(0x6E6A66, 0x9A968E, pal::snow));
    area(8, "marsh", [](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
        // Dashes of three pixels out of six on every fourth row. The hash of the row shifts each
        // row's dashes, so that they do not line up in columns.
        if (y % 4 == 1 && (x + int(hash3(uint32_t(y), 0, s) % 5)) % 6 < 3)
            return uint32_t(0x5E7A86);
        return speckle(ground(0x6E7A52, 0x7A8658, x, y, s), 0x4E5A36, x, y, s, 10);
    });
    area(9, "floodedmarsh", [](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
        if (y % 3 == 1 && (x + int(hash3(uint32_t(y), 1, s) % 5)) % 5 < 3)
            return uint32_t(0x6E7A52);
        return ground(0x5A7A82, 0x668690, x, y, s);
    });
    const auto water = [](uint32_t a, uint32_t b, uint32_t ripple) {
        return [=](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
            // Ripples: three pixels out of nine on every fifth row, again shifted row by row.
            if (y % 5 == 2 && (x + int(hash3(uint32_t(y), 3, s) % 7)) % 9 < 3)
                return ripple;
            return ground(a, b, x, y, s);
        };
    };
    area(10, "s_water", water(0x6A8A9A, 0x7494A2, 0x8EAAB4));
    area(11, "d_water", water(0x3E5A72, 0x44607A, 0x587690));
    area(12, "l_cultivated", [](const HexShape& g, int x, int y, uint32_t s) -> uint32_t {
        const int cell = std::max(5, g.h / 4);
        // The field number along x includes y / 2, which slants the side borders. All pixels of a
        // field share one hash and so one colour; fields are 11 pixels across in a cell 44 high.
        const uint32_t h = hash3(uint32_t((x + y / 2) / cell), uint32_t(y / cell), s);
        static const uint32_t fields[4] = {0xA0A060, 0x8C9458, 0xB4A86C, 0x96884E};
        const uint32_t f = fields[h % 4];
        return ((x + y) % 3 == 0) ? mix(f, pal::ink, 30) : f;
    });
    area(13, "h_cultivated", [](const HexShape& g, int x, int y, uint32_t s) -> uint32_t {
        const int cell = std::max(5, g.h / 4);
        // The hedges use the same expressions as the field numbers below, so they fall exactly on
        // the field borders. Both must change together.
        if ((x + y / 2) % cell == 0 || y % cell == 0)
            return uint32_t(0x3E5430);
        const uint32_t h = hash3(uint32_t((x + y / 2) / cell), uint32_t(y / cell), s);
        return (h & 1) ? 0x8A9458u : 0x9AA064u;
    });
    area(14, "l_urban", houses(0x8A4A3A, 0xA09A8E, 8, 2, false));
    area(15, "h_urban", houses(0x6A3A2E, 0x847E74, 5, 2, false));
    area(16, "rl_urban", houses(0x6A5A4A, 0x8A847A, 8, 2, true));
    area(17, "rh_urban", houses(0x5A4A3E, 0x767068, 5, 2, true));
    area(18, "rocky", [](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
        // The hash is taken per block of 2 x 2 pixels, so a stone is two pixels wide with a light
        // left and a dark right column. About one block in nine holds one and the rest stays
        // see-through.
        const uint32_t h = hash3(uint32_t(x / 2), uint32_t(y / 2), s);
        return h % 9 == 0 ? (x % 2 ? 0x5E5A54u : 0x8A867Eu) : key;
    });
    // The arguments after the name are fill colour, edge colour, width for a cell 44 high, and
    // style. Styles 2 to 5 never read the edge colour.
    line_(19, "escarpment", 0x5A3E26, 0x7A5A3A, 2, 1);
    line_(20, "major_escarpment", 0x3E2A1A, 0x5A3E26, 3.5, 1);
    line_(21, "dry_river", 0x8A6A44, 0x8A6A44, 2, 2);
    line_(22, "river", 0x4E6E92, 0x3E5A7A, 3.2, 0);
    line_(23, "major_river", 0x4E6E92, 0x34506E, 6, 0);
    line_(24, "canal", 0x5A7A9E, 0x2E3E52, 3, 0);
    line_(25, "major_canal", 0x5A7A9E, 0x2E3E52, 5, 0);
    area(26, "c_forest", trees(0x2E4426, 0x46603A, 7, 3.6, true, 9));
    area(27, "d_forest", trees(0x3A5230, 0x56703E, 6, 3.2, false, 10));
    area(28, "m_forest", trees(0x4E6A3A, 0x6E8A4E, 8, 2.6, false, 6));
    area(29, "t_forest", trees(0x2E5A2A, 0x4E7E3A, 5, 3.0, false, 10));
    line_(30, "fortifiedline", pal::ink, pal::ink, 3, 4);
    line_(31, "road", 0xC8A878, 0x6A5236, 2.6, 0);
    line_(32, "improvedroad", 0xE2CC94, 0x4A3A26, 3.8, 0);
    line_(33, "railroad", 0x1E1A16, 0x1E1A16, 2.4, 3);
    line_(34, "damaged_railroad", 0x1E1A16, 0x1E1A16, 2.4, 5);
    // Weather over the ground: a dither lets the terrain show through.
    const auto dither = [](uint32_t c, int every) {
        return [=](const HexShape&, int x, int y, uint32_t s) -> uint32_t {
            // A regular pattern plus about one random pixel in seven. With every = 2 the y term
            // drops out, leaving every other column, and some 57 percent is covered; with 3 the
            // pattern is diagonal and covers about 43 percent.
            return ((x + 2 * y) % every == 0 || hash3(uint32_t(x), uint32_t(y), s) % 7 == 0) ? c : key;
        };
    };
    area(72, "snow", dither(pal::snow, 2));
    area(73, "mud", dither(0x5A4026, 3));
    area(74, "frozen", dither(0xC4D6E0, 2));
    return t;
}

// Cell (col, row) of a sheet: which sides a pixel belongs to and whether the cell is the
// whole hex, a variant or a mask.
struct CellKind {
    int mask;    // sides covered (1..63)
    bool whole;  // the isolated hex (0x40)
    uint32_t seed;
};

CellKind cell_kind(int col, int row, int base_seed)
{
    // Columns 8 and 9 hold the 16 variants: the full hex, each with its own seed, so the same
    // terrain need not repeat on the map.
    if (col >= 8) {
        const int n = (col - 8) * 8 + row;
        return {63, false, uint32_t(base_seed * 31 + n)};
    }
    // The first eight columns count down and then across from 1. Mask 5, sides 0 and 2, lies in
    // column 0, row 4; mask 63 is at (7, 6), and 64, at (7, 7), stands for the isolated hex.
    const int v = col * 8 + row + 1;
    if (v == 0x40)
        return {63, true, uint32_t(base_seed * 31 + 99)};
    // All masks of a terrain share one seed, so a pixel has the same colour in each mask that
    // covers it.
    return {v, false, uint32_t(base_seed * 31 + 17)};
}

// Paints one terrain in all its cells. Everything left unpainted, such as the corners outside the
// hex and the sides missing from a mask, keeps the key colour.
Surface terrain_sheet(const Terrain& t, const HexShape& g)
{
    Surface s(10 * g.w, 8 * g.h, key);
    for (int col = 0; col < 10; ++col)
        for (int row = 0; row < 8; ++row) {
            // The variants exist for areas only; for a linear feature these two columns stay
            // see-through.
            if (t.linear && col >= 8)
                continue;
            const CellKind k = cell_kind(col, row, t.id);
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    if (!g.inside(x, y))
                        continue;
                    uint32_t c = key;
                    if (t.linear) {
                        c = linear_texel(t, g, x, y, k.mask, k.whole);
                    } else {
                        const int side = g.side[size_t(y * g.w + x)];
                        // Areas are cut by wedge: a pixel is painted only if the mask has the bit
                        // of the side it belongs to.
                        if (!(k.mask & (1 << side)))
                            continue;
                        // The isolated hex keeps a rim of what lies around it.
                        if (k.whole && g.edge[size_t(y * g.w + x)] < std::max(1.0, g.h / 16.0))
                            continue;
                        c = t.texel(g, x, y, k.seed);
                    }
                    if (c != key)
                        s.at(col * g.w + x, row * g.h + y) = c;
                }
        }
    return s;
}

// ---- the misc sheet's marks ----

void mark_at(Surface& s, const HexShape& g, int col, int row, const std::function<uint32_t(double, double)>& f)
{
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            if (!g.inside(x, y))
                continue;
            // Coordinates around the centre in large 2d units, so every mode shows the same mark.
            const double u = (x + 0.5 - g.cx) * 44.0 / g.h, v = (y + 0.5 - g.cy) * 44.0 / g.h;
            // The mark function sees only centred units, with v growing downwards. A cell is
            // always 44 units high, but 3d cells are far wider in these units, with u reaching
            // beyond 50 on either side; the offsets added before int() in the marks keep the
            // patterns from mirroring at zero.
            const uint32_t c = f(u, v);
            if (c != key)
                s.at(col * g.w + x, row * g.h + y) = c;
        }
}

// Starts from the ordinary sheet of the ground, clears the mask cells and then paints the marks.
// The marks have to come after the clearing.
Surface misc_sheet(const std::vector<Terrain>& all, const HexShape& g)
{
    Surface s = terrain_sheet(all[0], g);
    // Only the variants and (0, 0) are ground; the other cells hold marks.
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row)
            if (col || row)
                fill(s, Rect::xywh(col * g.w, row * g.h, g.w, g.h), key);
    // Cell (0, 0) came out of terrain_sheet as mask 1, the top wedge alone, so it is painted again
    // as a full hex. Only the seed of this value is read.
    const CellKind open{63, false, 5};
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            if (!g.inside(x, y))
                s.at(x, y) = key;
            else
                s.at(x, y) = all[0].texel(g, x, y, open.seed);
    const auto box = [](double u, double v, double l, double t, double r, double b) {
        return u >= l && u < r && v >= t && v < b;
    };
    // (1, 1): outside the map.
    mark_at(s, g, 1, 1, [](double u, double v) { return (int(u + v + 100) % 6 < 2) ? 0x2A2822u : 0x3A3830u; });
    // (0, 1) anchorage
    mark_at(s, g, 0, 1, [](double u, double v) -> uint32_t {
        // Ring of the anchor around (0, -6); the tests below add the shank, the crossbar and two
        // arms that spread downwards.
        const double d = std::hypot(u, v + 6);
        if ((d < 2.6 && d > 1.2) || (std::abs(u) < 0.9 && v > -5 && v < 6) ||
            (std::abs(v + 2) < 0.8 && std::abs(u) < 4) || (v > 3 && v < 6.5 && std::abs(std::abs(u) - (v - 1)) < 1.2))
            return pal::ink;
        return key;
    });
    // (0, 2) airfield: a runway with a cross strip
    mark_at(s, g, 0, 2, [&](double u, double v) -> uint32_t {
        if (box(u, v, -12, -2, 12, 2) || box(u, v, -2, -7, 2, 7))
            return (std::abs(v) < 0.6 && int(u + 12) % 4 < 2) ? pal::pale : 0x4A4640u;
        return key;
    });
    // (0, 3) peak
    mark_at(s, g, 0, 3, [](double u, double v) -> uint32_t {
        return (v > -7 && v < 3 && std::abs(u) < (v + 7) * 0.55) ? (u < 0 ? pal::pale : pal::dark_brown) : key;
    });
    // (0, 4) contaminated: a yellow trefoil dot
    mark_at(s, g, 0, 4, [](double u, double v) -> uint32_t {
        const double d = std::hypot(u, v);
        if (d < 1.8)
            return pal::ink;
        if (d < 7 && d > 3) {
            // Turns the angle into three sectors around the ring, each half ink and half yellow.
            // Taking off the floor keeps the fraction from 0 to 1 for negative angles as well.
            const double a = std::atan2(v, u) * 3 / 6.283185;
            return (a - std::floor(a)) < 0.5 ? pal::ink : 0xD8C040u;
        }
        return key;
    });
    // (0, 5) non playable: dark hatching over the hex
    mark_at(s, g, 0, 5, [](double u, double v) { return int(u - v + 200) % 4 < 2 ? 0x2A2620u : key; });
    // (0, 6) muddy and (0, 7) snowy
    mark_at(s, g, 0, 6, [](double u, double v) { return int(u * 3 + v * 7 + 500) % 5 == 0 ? 0x5A4026u : key; });
    mark_at(s, g, 0, 7, [](double u, double v) { return int(u * 5 + v * 3 + 500) % 4 == 0 ? pal::snow : key; });
    // (1, 2) extra distance: a ring of dots
    mark_at(s, g, 1, 2, [](double u, double v) -> uint32_t {
        const double d = std::hypot(u, v);
        // The angle times 8 splits the circle into about 50 steps, and every other one is painted,
        // which gives some 25 dots.
        return (d > 11 && d < 13.5 && int(std::atan2(v, u) * 8 + 100) % 2 == 0) ? 0x7A2A1Eu : key;
    });
    // (1, 3..6) overstacking: one to four red bars
    for (int r = 0; r < 4; ++r)
        mark_at(s, g, 1, 3 + r, [&, r](double u, double v) -> uint32_t {
            for (int i = 0; i <= r; ++i)
                if (box(u, v, -18 + 5 * i, 8, -15 + 5 * i, 16))
                    return pal::red;
            return key;
        });
    // (2, 0..5) weather: rain heavy/light, wet, dry; (2, 7) frozen
    for (int r = 0; r < 6; ++r)
        mark_at(s, g, 2, r, [r](double u, double v) -> uint32_t {
            // Rows 0 to 2 are the dense set and 3 to 5 the sparse one, each in the order snow,
            // rain, dry. Row 4, for example, is light rain: slanted streaks repeating every five
            // units. All sit in a small box at the upper right.
            const bool heavy = r < 3;
            const int kind = r % 3;  // 0 precipitation on frozen ground (snow), 1 wet (rain), 2 dry
            if (v < -17 || v > -8 || u < 4 || u > 18)
                return key;
            const int every = heavy ? 3 : 5;
            if (kind == 0)
                return (int(u + 40) % every == 0 && int(v + 40) % 3 == 0) ? pal::snow : key;
            if (kind == 1)
                return int(u - v * 0.5 + 40) % every == 0 ? 0x4E6E92u : key;
            return (int(u + 40) % every == 0 && int(v + 40) % 2 == 0) ? 0x8AA0AEu : key;
        });
    mark_at(s, g, 2, 7, [](double u, double v) { return (int(u + 2 * v + 300) % 3 == 0) ? 0xC4D6E0u : key; });
    // (3, 0..5) explosion frames
    for (int r = 0; r < 6; ++r)
        mark_at(s, g, 3, r, [r](double u, double v) -> uint32_t {
            // The size grows by 3.2 per frame up to 12.6 in frame 3, then falls to 11.8 and 11.
            // The last two frames are grey smoke instead of fire.
            const double d = std::hypot(u, v * 1.2), size = 3.0 + 3.2 * r - (r > 3 ? 4 * (r - 3) : 0);
            const double a = std::atan2(v, u);
            // Seven spikes: the radius swings between half the size and the full size around the
            // circle.
            const double spike = size * (0.75 + 0.25 * std::cos(a * 7));
            if (d < spike * 0.5)
                return r > 3 ? 0x6A6660u : 0xF0D070u;
            if (d < spike)
                return r > 3 ? 0x4A4640u : 0xD0602Au;
            return key;
        });
    // (3, 6), (3, 7) entrenchment
    for (int r = 0; r < 2; ++r)
        mark_at(s, g, 3, 6 + r, [r](double u, double v) -> uint32_t {
            const double d = std::hypot(u, v - 2);
            // The upper half of a ring around (0, 2), broken at every third unit. The second level
            // thickens it inwards from 13 to 11 and adds an inner ring.
            if (v < 2 && d > 13 - r * 2 && d < 15 && int(u + 40) % 3 != 0)
                return 0x4A3A26u;
            if (r == 1 && v < 2 && d > 9 && d < 10.5 && int(u + 40) % 3 != 0)
                return 0x4A3A26u;
            return key;
        });
    // (4, r) stack size 2..9 (and the reentry point in deployment): a digit at its own size in
    // a box at the upper right, so that it reads in every mode.
    for (int r = 0; r < 8; ++r) {
        // These positions scale with the cell while the box stays 9 pixels square, which is why
        // mark_at is not used. In the narrowest cell, 27 wide, the box takes columns 16 to 24.
        const int bx = 4 * g.w + int(g.w * 0.6), by = r * g.h + std::max(1, int(g.h * 0.08));
        fill(s, Rect::xywh(bx, by, 9, 9), pal::parchment);
        frame(s, Rect::xywh(bx, by, 9, 9), pal::ink);
        digit(s, bx + 2, by + 2, r + 2, pal::ink);
    }
    return s;
}

// ---- feature sheets ----

uint32_t owner_colour(int column) { return column == 0 ? 0x9A3626u : 0x34507Au; }

// One column per owner and a third with broken ink lines; the row is the hex side. Each cell
// paints only the rim pixels of its own wedge, so a border of several sides is made by drawing
// several cells.
Surface borders_sheet(const HexShape& g)
{
    Surface s(3 * g.w, 6 * g.h, key);
    const double thick = std::max(1.5, g.h / 14.0);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 6; ++row)
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    if (!g.inside(x, y) || g.side[size_t(y * g.w + x)] != row || g.edge[size_t(y * g.w + x)] >= thick)
                        continue;
                    uint32_t c = col < 2 ? owner_colour(col) : ((x + y) % 4 < 2 ? pal::ink : key);
                    if (c != key)
                        s.at(col * g.w + x, row * g.h + y) = c;
                }
    return s;
}

// A single cell with a ring along the outline, the outer half of its width in one colour and the
// inner half in the other. Callers that want one plain line pass the same colour twice.
Surface outline_sheet(const HexShape& g, uint32_t outer, uint32_t inner, double width)
{
    Surface s(g.w, g.h, key);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            if (g.inside(x, y) && g.edge[size_t(y * g.w + x)] < width)
                s.at(x, y) = g.edge[size_t(y * g.w + x)] < width / 2 ? outer : inner;
    return s;
}

Surface arrows_sheet(const HexShape& g)
{
    Surface s(6 * g.w, 8 * g.h, key);
    const uint32_t c = 0xA8321E, shade = 0x5A1A10;
    const double half = std::max(0.8, g.h / 22.0);
    // Paints one cell in two passes. The first must be complete before the second, which looks for
    // finished path pixels next to empty ones.
    const auto paint = [&](int col, int row, const std::function<bool(double, double)>& on) {
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                if (g.inside(x, y) && on(x + 0.5, y + 0.5))
                    s.at(col * g.w + x, row * g.h + y) = c;
        // A dark edge so the path reads on any ground.
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                if (s.at(col * g.w + x, row * g.h + y) != key || !g.inside(x, y))
                    continue;
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                    // Neighbours are looked up within the cell only, or a path in the next cell
                    // would leave its edge here. Edge pixels have a different colour from the
                    // path, so the edge stays one pixel wide.
                    if (nx >= 0 && ny >= 0 && nx < g.w && ny < g.h && s.at(col * g.w + nx, row * g.h + ny) == c) {
                        s.at(col * g.w + x, row * g.h + y) = shade;
                        break;
                    }
                }
            }
    };
    // Same order of masks as the terrain sheets, but with six columns only.
    for (int m = 1; m <= 62; ++m) {
        const int col = (m - 1) / 8, row = (m - 1) % 8;
        // Masks 25 to 31 give up their cells to the path ends, and those from 49 up have no
        // column. All of these join three or more sides, so every mask of one or two sides still
        // has its cell.
        if (col > 5 || (col == 3 && row < 7))
            continue;
        paint(col, row, [&](double px, double py) {
            for (int k = 0; k < 6; ++k)
                if ((m & (1 << k)) && g.to_spoke(px, py, k) <= half)
                    return true;
            // A disc slightly wider than the path rounds off the joint where the spokes meet.
            return std::hypot(px - g.cx, py - g.cy) <= half * 1.5;
        });
    }
    // Column 3: the path's end, coming from side r, with its head at the centre.
    for (int r = 0; r <= 6; ++r)
        paint(3, r, [&](double px, double py) {
            // The direction of the head, a unit vector. Row 6 has no side to come from and keeps
            // this default: a head alone, pointing up.
            double dx = 0, dy = -1;
            if (r < 6) {
                dx = g.cx - g.mid[size_t(r)].x, dy = g.cy - g.mid[size_t(r)].y;
                const double l = std::hypot(dx, dy);
                dx /= l, dy /= l;
                // The shaft stops at 3 half from the centre to keep the tip free. In a cell 44
                // high that is 6 pixels, while the head reaches back 7.3, so the two overlap
                // without a gap.
                if (g.to_spoke(px, py, r) <= half && std::hypot(px - g.cx, py - g.cy) > half * 3)
                    return true;
            }
            // Head: a triangle pointing along (dx, dy), tip just past the centre.
            const double size = std::max(3.0, g.h / 6.0);
            const double ax = px - g.cx, ay = py - g.cy;
            // The pixel's position in the arrow's own axes: along its direction and sideways from
            // it.
            const double along = ax * dx + ay * dy, across = -ax * dy + ay * dx;
            // The width shrinks evenly to nothing at the tip, 0.6 size past the centre. With size
            // 7.3 the tip lies 4.4 pixels ahead and the base is about 7 wide on each side.
            return along <= size * 0.6 && along >= -size && std::abs(across) <= (size * 0.6 - along) * 0.6;
        });
    return s;
}

// "supply" serves 51 x 44 and 101 x 42 cells, "s_supply" 27 x 24 and 51 x 22: the marks lie
// where the cells of both grids overlap.
Surface supply_sheet(bool small)
{
    // Big enough for the larger cell of the two modes in each direction.
    const int w = small ? 51 : 101, h = small ? 3 * 24 : 3 * 44;
    Surface s(w, h, key);
    const double r = small ? 4.5 : 7;
    const double cx = small ? 13 : 25;
    // The row centres are 43, or 23, apart, halfway between the two cell heights. In the large
    // sheet the second row starts at 44 or at 42 and ends at 88 or at 84; the mark covers 56.5 to
    // 70.5 and so lies inside both.
    const double cys[3] = {small ? 10.5 : 20.5, small ? 33.5 : 63.5, small ? 56.5 : 106.5};
    for (int row = 0; row < 3; ++row) {
        const double cy = cys[row];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
                if (d > r)
                    continue;
                // The first two rows belong to one owner each; the third is split down the middle
                // with the colours of both.
                uint32_t c = row == 2 ? owner_colour(dx < 0 ? 0 : 1) : owner_colour(row);
                if (d > r - 1.3)
                    c = pal::ink;
                else if (std::abs(dx) < r * 0.22 || std::abs(dy) < r * 0.22)
                    c = pal::pale;  // a cross: the supply mark
                s.at(x, y) = c;
            }
    }
    return s;
}

}  // namespace

// Writes all sheets of all modes and returns how many could not be saved. A failure does not stop
// the rest, so one run reports every bad file.
int make_terrain_sheets(const std::string& dir)
{
    int failures = 0;
    const auto save = [&](const std::string& name, const Surface& s) {
        failures += save_picture(dir, name, s) ? 0 : 1;
    };
    const std::vector<Terrain> all = terrains();
    for (int m = 0; m < 4; ++m) {
        const Mode& mode = modes[m];
        // Built once per mode and shared by all its sheets.
        const HexShape g(mode);
        for (const Terrain& t : all) {
            // Entry 0 gets the sheet with the marks in place of the plain terrain sheet.
            if (t.id == 0) {
                save(std::string(mode.prefix) + "misc", misc_sheet(all, g));
                continue;
            }
            // The two small modes get no weather sheets.
            if (t.id >= 72 && (m == 1 || m == 3))
                continue;
            std::string base = t.base;
            // In the small 3d mode these two sheets have different file names; the pictures are
            // painted like the others.
            if (m == 3 && t.id == 6)
                base = "mountains3d";
            if (m == 3 && t.id == 7)
                base = "impassable3d";
            save(mode.prefix + base, terrain_sheet(t, g));
        }
        const std::string fp = mode.feature_prefix;
        save(fp + "borders", borders_sheet(g));
        save(fp + "brass_cursor", outline_sheet(g, pal::brass, pal::brass_light, std::max(2.0, g.h / 12.0)));
        save(fp + "steel_cursor", outline_sheet(g, 0x4A5058, pal::steel, std::max(2.0, g.h / 12.0)));
        save(fp + "hexoutline", outline_sheet(g, 0x4A4632, 0x4A4632, 0.9));
        save(fp + "movement_arrows", arrows_sheet(g));
    }
    // Saved outside the loop, because each of the two sheets serves two modes.
    save("supply", supply_sheet(false));
    save("s_supply", supply_sheet(true));
    return failures;
}

}  // namespace art
