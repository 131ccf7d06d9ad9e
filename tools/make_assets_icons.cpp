// The pictures on the standard buttons that the control panel, the start screen and the
// screens show: each says what its button does, in a few strokes on the 25 x 25 face.
#include <algorithm>
#include <cmath>
#include <functional>

#include "make_assets_art.h"
#include "make_assets_parts.h"

namespace art {

namespace {

using plat::Rect;
using plat::Surface;

constexpr uint32_t ink = pal::ink, red = pal::red;
constexpr double pi = 3.14159265358979323846;

// Face-relative drawing: every coordinate below is inside the 25 x 25 face at (x, y).
struct Face {
    Surface& s;
    int x, y;

    void ln(double x0, double y0, double x1, double y1, double w, uint32_t c) const
    {
        line(s, x + x0, y + y0, x + x1, y + y1, w, c);
    }
    void box(int l, int t, int w, int h, uint32_t c) const { fill(s, Rect::xywh(x + l, y + t, w, h), c); }
    void outline(int l, int t, int w, int h, uint32_t c) const { frame(s, Rect::xywh(x + l, y + t, w, h), c); }
    void poly(const std::vector<Pt>& p, uint32_t c) const { polygon(s, x, y, p, c); }
    void dot(double cx, double cy, double r, uint32_t c) const { disc(s, x + cx, y + cy, r, c); }
    void circle(double cx, double cy, double r, double w, uint32_t c) const { ring(s, x + cx, y + cy, r, w, c); }
    void pixel(int px, int py, uint32_t c) const { put(s, x + px, y + py, c); }
    // An arc from angle a0 to a1 (degrees, clockwise from east on the screen).
    void arc(double cx, double cy, double r, double a0, double a1, double w, uint32_t c) const
    {
        const int steps = 16;
        for (int i = 0; i < steps; ++i) {
            const double t0 = (a0 + (a1 - a0) * i / steps) * pi / 180,
                         t1 = (a0 + (a1 - a0) * (i + 1) / steps) * pi / 180;
            ln(cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1), w, c);
        }
    }
    // A hexagon with flat top and bottom.
    void hex(double cx, double cy, double r, double w, uint32_t c) const
    {
        for (int k = 0; k < 6; ++k) {
            const double a0 = k * pi / 3, a1 = (k + 1) * pi / 3;
            ln(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), w, c);
        }
    }
    // The red stroke that says "off".
    void off() const { ln(5, 20, 20, 5, 2.2, red); }
    // A unit counter: a square in a force's colour with the infantry symbol (a box with a cross).
    void counter(int l, int t, int size) const
    {
        box(l, t, size, size, pal::blue_light);
        outline(l, t, size, size, ink);
        const int m = std::max(size / 5, 2);
        const int bl = l + m, bt = t + m + 1, bw = size - 2 * m, bh = size - 2 * m - 2;
        box(bl, bt, bw, bh, pal::pale);
        outline(bl, bt, bw, bh, ink);
        ln(bl + 0.5, bt + 0.5, bl + bw - 0.5, bt + bh - 0.5, 1, ink);
        ln(bl + bw - 0.5, bt + 0.5, bl + 0.5, bt + bh - 0.5, 1, ink);
    }
    // A place name: a label with letters.
    void name_label(int l, int t) const
    {
        static const char* const glyphs[4][5] = {{"#.#", "###", "###", "#.#", "#.#"},
                                                 {".#.", "#.#", "###", "#.#", "#.#"},
                                                 {"#.#", "###", "###", "#.#", "#.#"},
                                                 {"###", "#..", "##.", "#..", "###"}};
        box(l, t, 19, 9, pal::pale);
        outline(l, t, 19, 9, ink);
        for (int g = 0; g < 4; ++g)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    if (glyphs[g][r][c] == '#')
                        pixel(l + 2 + 4 * g + c, t + 2 + r, ink);
    }
    // Lines of text on a sheet.
    void sheet(int l, int t, int w, int h) const
    {
        box(l, t, w, h, pal::pale);
        outline(l, t, w, h, ink);
        for (int r = t + 3; r < t + h - 2; r += 3)
            box(l + 2, r, w - 4, 1, pal::grey);
    }
    void arrow_head(double tx, double ty, double dx, double dy, double size, uint32_t c) const
    {
        const double px = -dy, py = dx;
        poly({{tx, ty},
              {tx - dx * size + px * size * 0.7, ty - dy * size + py * size * 0.7},
              {tx - dx * size - px * size * 0.7, ty - dy * size - py * size * 0.7}},
             c);
    }
    void aircraft(double cx, double cy, uint32_t c) const
    {
        ln(cx - 7, cy, cx + 7, cy, 2.2, c);                                                 // fuselage
        poly({{cx - 1, cy - 1}, {cx + 2, cy - 1}, {cx - 2, cy - 8}, {cx - 4, cy - 8}}, c);  // wings
        poly({{cx - 1, cy + 1}, {cx + 2, cy + 1}, {cx - 2, cy + 8}, {cx - 4, cy + 8}}, c);
        poly({{cx - 7, cy}, {cx - 5, cy}, {cx - 7, cy - 4}, {cx - 8, cy - 4}}, c);  // tail
    }
    void anchor(double cx, double cy, uint32_t c) const
    {
        circle(cx, cy - 6, 2, 1.2, c);
        ln(cx, cy - 4, cx, cy + 6, 1.6, c);
        ln(cx - 4, cy - 2, cx + 4, cy - 2, 1.4, c);
        arc(cx, cy + 1, 5, 20, 160, 1.5, c);
    }
    void star(double cx, double cy, double r, uint32_t c) const
    {
        std::vector<Pt> p;
        for (int k = 0; k < 10; ++k) {
            const double a = -pi / 2 + k * pi / 5, rr = k % 2 ? r * 0.42 : r;
            p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        poly(p, c);
    }
    void flag(double px, double py, uint32_t c) const
    {
        ln(px, py, px, py + 12, 1.2, ink);
        poly({{px + 1, py}, {px + 8, py + 2.5}, {px + 1, py + 5}}, c);
    }
    void cloud(double cx, double cy, uint32_t c) const
    {
        dot(cx - 4, cy + 1, 3.2, c);
        dot(cx + 1, cy - 2, 4.2, c);
        dot(cx + 5, cy + 1, 3.2, c);
        box(int(cx) - 5, int(cy) + 1, 11, 3, c);
    }
    // "Floating": the mark drawn in front of the units, with a light rim; otherwise the units stand
    // in front of it.
    void behind_or_over_counter(bool floating, const std::function<void(double, double)>& mark) const
    {
        if (floating) {
            counter(3, 10, 12);
            dot(16, 9, 7, pal::pale);
            mark(16, 9);
        } else {
            mark(15, 9);
            counter(3, 10, 12);
        }
    }
    void ground() const { ln(3, 20, 22, 20, 1.2, pal::olive_dark); }
    void cog(double cx, double cy) const
    {
        for (int k = 0; k < 8; ++k) {
            const double a = k * pi / 4;
            ln(cx + 4 * std::cos(a), cy + 4 * std::sin(a), cx + 8 * std::cos(a), cy + 8 * std::sin(a), 2.4, ink);
        }
        dot(cx, cy, 5.5, pal::grey_dark);
        dot(cx, cy, 2.2, pal::khaki);
    }
};

}  // namespace

namespace {

bool draw_picture(const Face& f, Surface& s, int x, int y, int n)
{
    switch (n) {
    case 4:  // undo: an arrow turning back
        f.arc(12.5, 13.5, 6, 200, 470, 2.2, ink);
        f.arrow_head(5.8, 15.5, -0.34, 0.94, 4, ink);
        return true;
    case 85:  // the current formation: a headquarters over three units
        f.box(9, 4, 7, 5, pal::parchment);
        f.outline(9, 4, 7, 5, ink);
        f.ln(12.5, 9, 12.5, 13, 1, ink);
        f.ln(5.5, 13, 19.5, 13, 1, ink);
        for (int i = 0; i < 3; ++i) {
            f.ln(5.5 + 7 * i, 13, 5.5 + 7 * i, 15, 1, ink);
            f.box(3 + 7 * i, 15, 6, 5, pal::parchment);
            f.outline(3 + 7 * i, 15, 6, 5, ink);
        }
        return true;
    case 89:  // help: a question mark
        f.arc(12.5, 9, 4.5, 180, 400, 2.4, pal::blue);
        f.ln(14.5, 12.5, 12.5, 15.5, 2.4, pal::blue);
        f.dot(12.5, 19.5, 1.6, pal::blue);
        return true;
    case 94:  // place names under the units: the counter stands on the name
    case 98:  // place names floating: the name over the counter
    case 99:  // no place names
        if (n == 98) {
            f.counter(7, 9, 12);
            f.name_label(3, 4);
        } else {
            f.name_label(3, 13);
            f.counter(7, 3, 12);
        }
        if (n == 99)
            f.off();
        return true;
    case 96:  // the grid shown
    case 97:  // no grid
        for (int i = -1; i <= 3; ++i)
            for (int j = -1; j <= 3; ++j)
                f.hex(2 + 7.5 * i, 3 + 8.66 * j + (i & 1 ? 4.33 : 0), 5, 1, ink);
        if (n == 97)
            f.off();
        return true;
    case 104:  // possession as flags
    case 106:  // no possession marks
        f.flag(8, 5, pal::blue);
        f.flag(15, 8, red);
        f.ground();
        if (n == 106)
            f.off();
        return true;
    case 105:  // possession as borders: two colours and the line between them
        f.box(4, 5, 8, 15, pal::blue_light);
        f.box(13, 5, 8, 15, pal::red_light);
        for (int yy = 5; yy < 20; yy += 3)
            f.box(12, yy, 1, 2, ink);
        return true;
    case 107:  // supply sources: a depot
    case 109:  // no supply marks
        f.poly({{4, 12}, {12.5, 5}, {21, 12}}, pal::mid_brown);
        f.box(6, 12, 13, 8, pal::tan);
        f.outline(6, 12, 13, 8, ink);
        f.box(11, 15, 4, 5, pal::dark_brown);
        if (n == 109)
            f.off();
        return true;
    case 108:  // supply traced: the reach of a depot in bands
        f.box(5, 5, 4, 4, pal::brown);
        for (int i = 0; i < 4; ++i)
            f.arc(7, 7, 5 + 3.5 * i, 0, 90, 1.8, mix(pal::olive_dark, pal::khaki, 45 * i));
        return true;
    case 126:  // counters show movement points: a counter with an arrow and its figure
    case 127:  // counters show attack and defence strengths
        f.box(4, 4, 17, 17, pal::parchment);
        f.outline(4, 4, 17, 17, ink);
        if (n == 127) {
            f.outline(8, 6, 9, 6, ink);
            f.ln(8, 6, 16, 11, 1, ink);
            f.ln(16, 6, 8, 11, 1, ink);
            digit(s, x + 6, y + 14, 4, ink);
            f.box(12, 16, 1, 1, ink);
            digit(s, x + 14, y + 14, 2, ink);
        } else {
            f.ln(7, 9, 15, 9, 1.6, pal::olive_dark);
            f.arrow_head(18, 9, 1, 0, 3, pal::olive_dark);
            digit(s, x + 10, y + 14, 6, ink);
        }
        return true;
    case 128:  // units shown
    case 129:  // units hidden
        f.counter(5, 5, 15);
        if (n == 129)
            f.off();
        return true;
    case 130:  // 3d figures on their bases
    case 131:  // 3d figures without bases
        if (n == 130) {
            f.poly({{3, 17}, {22, 17}, {19, 21}, {6, 21}}, pal::olive_light);
            f.ln(3, 17, 22, 17, 1, ink);
        }
        f.box(6, 11, 13, 5, pal::olive_dark);
        f.box(9, 7, 7, 4, pal::olive_dark);
        f.ln(15, 8.5, 22, 8.5, 1.4, pal::olive_dark);
        f.box(6, 16, 13, 1, ink);
        return true;
    case 132:  // the large map
        f.hex(12.5, 12.5, 9, 1.6, ink);
        f.dot(12.5, 12.5, 2, ink);
        return true;
    case 133:  // the small map
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                f.hex(6.5 + 6 * i, 6.5 + 6 * j + (i % 2) * 3 - 1, 2.6, 1, ink);
        return true;
    case 134:  // airfields under the units
    case 135:  // airfields floating over them
        f.behind_or_over_counter(n == 135, [&](double cx, double cy) { f.aircraft(cx, cy, pal::grey_dark); });
        return true;
    case 136:  // objectives under the units
    case 137:  // objectives floating over them
        f.behind_or_over_counter(n == 137, [&](double cx, double cy) { f.star(cx, cy, 6, pal::brass); });
        return true;
    case 138:  // bring the headquarters to the top of their stacks
        f.counter(4, 9, 12);
        f.flag(8, 2, red);
        f.ln(20, 20, 20, 8, 1.6, ink);
        f.arrow_head(20, 5, 0, -1, 3, ink);
        return true;
    case 145:  // no weather
    case 146:  // weather shown
        f.cloud(12.5, 10, pal::grey_light);
        if (n == 146)
            for (int i = 0; i < 3; ++i)
                f.ln(8 + 4.5 * i, 16, 6.5 + 4.5 * i, 20, 1.3, pal::blue);
        else
            f.off();
        return true;
    case 147:  // ports under the units
    case 148:  // ports floating over them
        f.behind_or_over_counter(n == 148, [&](double cx, double cy) { f.anchor(cx, cy + 1, pal::blue); });
        return true;
    case 110:  // the scenario briefing: a document
        f.sheet(6, 3, 13, 18);
        f.box(8, 5, 6, 2, ink);
        return true;
    case 111:  // the situation briefing: a map with the front
        f.box(3, 5, 19, 15, pal::olive_light);
        f.outline(3, 5, 19, 15, ink);
        f.ln(11, 6, 13, 19, 1.2, red);
        f.ln(6, 12, 14, 12, 1.5, pal::blue);
        f.arrow_head(17, 12, 1, 0, 3, pal::blue);
        return true;
    case 112:  // the weather briefing: the sun behind a cloud
        f.dot(15, 8, 4.5, pal::brass_light);
        for (int k = 0; k < 8; ++k) {
            const double a = k * pi / 4;
            f.ln(15 + 6 * std::cos(a), 8 + 6 * std::sin(a), 15 + 8 * std::cos(a), 8 + 8 * std::sin(a), 1, pal::brass);
        }
        f.cloud(10, 15, pal::grey_light);
        return true;
    case 113:  // the air briefing: an aircraft
        f.aircraft(12.5, 12.5, pal::grey_dark);
        return true;
    case 114:  // recent news: a newspaper
        f.box(3, 5, 19, 15, pal::pale);
        f.outline(3, 5, 19, 15, ink);
        f.box(5, 7, 15, 3, ink);
        for (int r = 12; r < 19; r += 2) {
            f.box(5, r, 7, 1, pal::grey);
            f.box(13, r, 7, 1, pal::grey);
        }
        return true;
    case 115:  // expected reinforcements: a counter and a clock
        f.counter(3, 9, 12);
        f.dot(17, 8, 5, pal::pale);
        f.circle(17, 8, 5, 1.2, ink);
        f.ln(17, 8, 17, 5, 1, ink);
        f.ln(17, 8, 19, 9, 1, ink);
        return true;
    case 116:  // inventory and replacements: stacked crates
        for (const auto& [l, t] : {std::pair{3, 13}, std::pair{12, 13}, std::pair{7, 5}}) {
            f.box(l, t, 9, 8, pal::tan);
            f.outline(l, t, 9, 8, ink);
            f.ln(l, t, l + 8, t + 7, 1, pal::mid_brown);
        }
        return true;
    case 149:  // recent reinforcements: a counter arriving
        f.counter(3, 9, 12);
        f.ln(18, 4, 18, 13, 2, pal::olive_dark);
        f.arrow_head(18, 17, 0, 1, 3.5, pal::olive_dark);
        f.ln(13, 21, 23, 21, 1.2, pal::olive_dark);
        return true;
    case 121:  // resume a PBEM game: a letter
        f.box(3, 6, 19, 13, pal::pale);
        f.outline(3, 6, 19, 13, ink);
        f.ln(3, 6, 12.5, 13, 1.2, ink);
        f.ln(21, 6, 12.5, 13, 1.2, ink);
        return true;
    case 122:  // a new game: go
        f.poly({{7, 4}, {20, 12.5}, {7, 21}}, pal::olive_dark);
        return true;
    case 123:  // resume a saved game: a folder
        f.poly({{3, 7}, {9, 7}, {11, 9}, {21, 9}, {21, 20}, {3, 20}}, pal::brass);
        f.poly({{3, 11}, {22, 11}, {21, 20}, {3, 20}}, pal::brass_light);
        f.ln(3, 20, 21, 20, 1, ink);
        return true;
    case 124:  // edit a scenario: a pencil over a map
        f.box(3, 12, 13, 9, pal::olive_light);
        f.outline(3, 12, 13, 9, ink);
        f.ln(8, 18, 20, 5, 3, pal::brass);
        f.ln(19, 6, 21, 4, 3, pal::red_light);
        f.poly({{6.5, 20.5}, {7, 17}, {10, 18.5}}, ink);
        return true;
    case 144:  // game options: a cog
        f.cog(12.5, 12.5);
        return true;
    default: return false;
    }
}

}  // namespace

bool draw_button_picture(Surface& s, int x, int y, int n)
{
    // Drawn on a copy of the face, so that no stroke leaves it, then put back inside the bevel.
    Surface face(25, 25);
    plat::blit(face, 0, 0, 25, 25, s, x, y, plat::Rop::copy);
    if (!draw_picture(Face{face, 0, 0}, face, 0, 0, n))
        return false;
    plat::blit(s, x + 2, y + 2, 21, 21, face, 2, 2, plat::Rop::copy);
    return true;
}

}  // namespace art
