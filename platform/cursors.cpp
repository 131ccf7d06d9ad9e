/*
 * Draws the program cursors and the icon from geometry instead of loading image files. Each cursor
 * is a test of whether a point lies inside a figure; shape samples it over the pixel grid and adds
 * the outline on a white background. install_program_cursors then takes each picture from
 * cursor_picture, turns white into transparency and hands it to the input backend with its hot
 * spot. The drawings and the hot spots are separate data, so moving a figure means changing its
 * hot spot too.
 */
#include "platform/cursors.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/geometry.h"

namespace plat {
namespace {

constexpr uint32_t ink = 0x141210;     // outline
constexpr uint32_t fill = 0xF2EAD2;    // body: never pure white, which is transparent
constexpr uint32_t accent = 0xB0402C;  // the scroll arrows' red

using P = PointF;

// Pixels inside get the body colour, their outside neighbours the outline.
Surface shape(const std::function<bool(double, double)>& inside, uint32_t body = fill)
{
    Surface s(cursor_size, cursor_size, rgb_white);
    std::vector<uint8_t> in(size_t(cursor_size * cursor_size));
    // The figure is sampled once at pixel centres into a mask. The outline pass looks at this mask
    // and not at the painted surface, so outline pixels do not grow outlines of their own.
    for (int y = 0; y < cursor_size; ++y)
        for (int x = 0; x < cursor_size; ++x)
            in[size_t(y * cursor_size + x)] = inside(x + 0.5, y + 0.5);
    for (int y = 0; y < cursor_size; ++y) {
        for (int x = 0; x < cursor_size; ++x) {
            if (in[size_t(y * cursor_size + x)]) {
                s.at(x, y) = body;
                continue;
            }
            // Diagonal neighbours count too. The bounds test cuts the outline off at the picture's
            // border, so a figure touching the border has no outline there.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < cursor_size && ny < cursor_size && in[size_t(ny * cursor_size + nx)])
                        s.at(x, y) = ink;
                }
        }
    }
    return s;
}

// A scroll arrow from the centre towards compass direction d (0 north, clockwise).
Surface scroll_arrow(int d)
{
    // Each step of d is 45 degrees. Because y grows downwards, north needs the minus sign on the
    // cosine: d = 0 gives (0, -1) and d = 2 gives (1, 0).
    const double a = d * M_PI / 4;
    const double ux = std::sin(a), uy = -std::cos(a);  // along the arrow
    const double vx = -uy, vy = ux;                    // across
    const auto at = [&](double along, double across) {
        return P{16 + ux * along + vx * across, 16 + uy * along + vy * across};
    };
    // The points run round the arrow in order: tip, one side of the head, the shaft and the other
    // side. For north the tip at(13, 0) falls on (16, 3), the hot spot in cursor_hot_spot.
    const std::vector<P> poly{at(13, 0), at(3, -9), at(3, -4), at(-11, -4), at(-11, 4), at(3, 4), at(3, 9)};
    return shape([&](double x, double y) { return in_polygon(poly, x, y); }, accent);
}

Surface pointer()
{
    const std::vector<P> poly{{1, 1}, {1, 19}, {5.5, 14.5}, {9, 22}, {12, 20.5}, {8.5, 13.5}, {14, 13.5}};
    return shape([&](double x, double y) { return in_polygon(poly, x, y); });
}

Surface finger()
{
    return shape([](double x, double y) {
        // The right and bottom sides are excluded, so boxes that share a side meet without a gap
        // or an overlap.
        const auto box = [&](double l, double t, double r, double b) { return x >= l && x < r && y >= t && y < b; };
        const bool tip = std::hypot(x - 12, y - 4) < 2.1;
        return tip || box(10, 4, 14, 16) || box(14, 11, 17, 17) || box(17, 12, 20, 18) || box(20, 13, 23, 19) ||
               box(7, 13, 10, 19) || box(8, 16, 23, 25) || box(10, 25, 21, 28);
    });
}

Surface crosshair()
{
    return shape([](double x, double y) {
        const double r = std::hypot(x - 16, y - 16);
        const bool ring = r > 8 && r < 9.6;
        // A band from 15 to 17 covers the pixel centres 15.5 and 16.5, so the arm is two pixels
        // thick. The arms start 3 from the centre, which leaves space around the dot.
        const bool h = y > 15 && y < 17 && (std::abs(x - 16) > 3) && std::abs(x - 16) < 14;
        const bool v = x > 15 && x < 17 && (std::abs(y - 16) > 3) && std::abs(y - 16) < 14;
        return ring || h || v || (r < 1.2);
    });
}

Surface circles()
{
    return shape([](double x, double y) {
        const double r = std::hypot(x - 16, y - 16);
        return (r > 11 && r < 12.6) || (r > 6 && r < 7.6) || r < 2;
    });
}

Surface box_cursor()
{
    return shape([](double x, double y) {
        const double dx = std::abs(x - 16), dy = std::abs(y - 16);
        // The larger of dx and dy is constant along a square, so limiting it to 9..11 gives a
        // square frame. Requiring the smaller to exceed 4 removes the middle of each side and
        // leaves four corner brackets.
        const bool frame = std::max(dx, dy) > 9 && std::max(dx, dy) < 11 && std::min(dx, dy) > 4;
        return frame || (dx < 1.1 && dy < 1.1);
    });
}

}  // namespace

Surface cursor_picture(CursorId id)
{
    switch (id) {
    case CursorId::north: return scroll_arrow(0);
    case CursorId::north_east: return scroll_arrow(1);
    case CursorId::east: return scroll_arrow(2);
    case CursorId::south_east: return scroll_arrow(3);
    case CursorId::south: return scroll_arrow(4);
    case CursorId::south_west: return scroll_arrow(5);
    case CursorId::west: return scroll_arrow(6);
    case CursorId::north_west: return scroll_arrow(7);
    case CursorId::finger: return finger();
    case CursorId::null_pointer: return pointer();
    case CursorId::crosshair: return crosshair();
    case CursorId::circles: return circles();
    case CursorId::box: return box_cursor();
    default: return {};
    }
}

Point cursor_hot_spot(CursorId id)
{
    // Scroll arrows: their tips; the pointer and the finger: their points; the rest: the centre.
    static constexpr Point tips[8] = {{16, 3}, {25, 7}, {28, 16}, {25, 25}, {16, 28}, {7, 25}, {3, 16}, {7, 7}};
    // Relies on the eight directions being consecutive in CursorId, clockwise from north, in the
    // order of `tips`.
    const int i = int(id) - int(CursorId::north);
    if (i >= 0 && i < 8)
        return tips[i];
    switch (id) {
    case CursorId::finger: return {12, 2};
    case CursorId::null_pointer: return {1, 1};
    case CursorId::crosshair:
    case CursorId::circles:
    case CursorId::box: return {16, 16};
    default: return {0, 0};
    }
}

Surface with_white_transparent(const Surface& s)
{
    Surface out = s;
    // The drawn colours have a zero top byte, so they need full alpha added: 0x141210 becomes
    // 0xFF141210. White is compared first, while the pixel still has no alpha.
    for (uint32_t& p : out.px)
        p = p == rgb_white ? 0 : (p | 0xFF000000u);
    return out;
}

void install_program_cursors(Input& in)
{
    // Walks the enum values from north to box, so a value added between them also needs a case in
    // cursor_picture and in cursor_hot_spot, or it gets an empty picture.
    for (int i = int(CursorId::north); i <= int(CursorId::box); ++i) {
        const CursorId id = CursorId(i);
        in.set_cursor_picture(id, with_white_transparent(cursor_picture(id)), cursor_hot_spot(id));
    }
}

Surface program_icon()
{
    // A shield of muted olive and brown with a pale chevron.
    Surface s(32, 32, rgb_white);
    const std::vector<P> shield{{4, 3}, {28, 3}, {28, 16}, {16, 30}, {4, 16}};
    const std::vector<P> chevron{{7, 12}, {16, 20}, {25, 12}, {25, 17}, {16, 25}, {7, 17}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!in_polygon(shield, px, py))
                continue;
            // Later colours override earlier ones: the two halves first, then the chevron, then
            // the red bar near the top.
            uint32_t c = x < 16 ? 0x5E6236 : 0x6E4E2E;
            if (in_polygon(chevron, px, py))
                c = 0xE2D6AE;
            if (py < 9 && px > 10 && px < 22)
                c = 0xB0402C;
            s.at(x, y) = c;
        }
    }
    // The shield's dark rim.
    Surface rimmed = s;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (s.at(x, y) == rgb_white)
                continue;
            // The border tests come first so that short-circuiting keeps the neighbour reads
            // inside the 32 x 32 surface. Only the four direct neighbours count, so a pixel that
            // meets white just at a corner keeps its colour.
            const bool edge = x == 0 || y == 0 || x == 31 || y == 31 || s.at(x - 1, y) == rgb_white ||
                              s.at(x + 1, y) == rgb_white || s.at(x, y - 1) == rgb_white || s.at(x, y + 1) == rgb_white;
            if (edge)
                rimmed.at(x, y) = 0x1E1A12;
        }
    return rimmed;
}

}  // namespace plat
