// Builds the game folder's pictures and settings (the build runs it into data/):
//   graphics/*.bmp   the interface sheets, the two 8 x 8 fonts, the panel pictures,
//                    the cursors and the program icon
//   SAVES/, Scenarios/, Harnox.hlp, registry.ini
// Everything is drawn here from code and rasterised fonts of the system, the same on every run.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "make_assets_art.h"
#include "make_assets_parts.h"
#include "platform/bmp.h"
#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace art;
using plat::Rect;
using plat::Surface;

namespace {

// Absolute path of the game folder without a closing slash. main sets it once before the first
// save, and save builds its path from it, so nothing may be saved earlier.
std::string out_dir;
// Counts the things that could not be made. save, font_sheet and write_text_file add to it and
// carry on, so one run reports all their problems, and main turns a count above zero into exit
// code 1.
int failures = 0;

// 8 bits with a colour table when the picture has at most 256 colours, else 24 bits.
void save(const std::string& name, const Surface& s)
{
    // The set drops duplicates and sorts ascending, so the colour table depends only on which
    // colours occur, not on where in the picture they first appear.
    std::set<uint32_t> colours(s.px.begin(), s.px.end());
    std::vector<uint8_t> bytes;
    // An 8-bit pixel can name 256 table entries, so a picture with exactly 256 colours still fits
    // and one with 257 goes out at 24 bits.
    if (colours.size() <= 256) {
        std::vector<plat::Rgb> table;
        // Colours are held as 0xRRGGBB; the casts keep the low byte after each shift. 0xC8B050
        // becomes 200, 176, 80.
        for (uint32_t c : colours)
            table.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        bytes = plat::encode_bmp(s, 8, &table);
    } else {
        bytes = plat::encode_bmp(s, 24);
    }
    const std::string path = out_dir + "/graphics/" + name + ".bmp";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that could not be opened is caught here too, because writing to a failed stream
    // leaves it failed. An empty byte vector means there was no picture to write, so it counts as
    // a failure even when the file itself was created.
    if (!f || bytes.empty()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        ++failures;
    }
}

// ---- textures and frames ----

Surface brown_texture(int w, int h, uint32_t seed)
{
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A weighted mean of three noise layers: the coarse one with 64-pixel cells counts
            // double, the finer two once each. Values of 200, 100 and 40 give (400 + 100 + 40) / 4
            // = 135.
            const int n =
                (value_noise(x, y, 64, seed) * 2 + value_noise(x, y, 16, seed + 1) + value_noise(x, y, 4, seed + 2)) /
                4;
            // Faint horizontal grain, like old leather board.
            const int grain = int(hash3(uint32_t(y), uint32_t(x / 23), seed + 3) & 15) - 8;
            // The grain lies between -8 and 7 and is shared by 23 neighbouring pixels of a row,
            // which is what makes it look like horizontal streaks. Added to n it can leave the
            // range 0 to 255, hence the clamp before the colour is looked up.
            s.at(x, y) = ramp(pal::dark_brown, pal::light_brown, std::clamp(n + grain, 0, 255), 24);
        }
    return s;
}

// Draws one 98 x 55 panel whose top edge is at row b. The order matters: the face first, then four
// strips of 4 pixels as the border, then two bevels on top of them. `raised` swaps light and
// shadow, and `black` replaces the brown palette by greys without touching the geometry.
void frame_style(Surface& s, int b, bool raised, bool black)
{
    const uint32_t light = black ? 0xC8C8C0 : pal::tan, mid = black ? 0x707070 : pal::light_brown,
                   shadow = black ? 0x101010 : pal::dark_brown, inner = black ? 0x181818 : pal::brown;
    fill(s, Rect::xywh(0, b, 98, 55), inner);
    const Rect r = Rect::xywh(0, b, 98, 55);
    fill(s, Rect{r.left, r.top, r.right, r.top + 4}, mid);
    fill(s, Rect{r.left, r.bottom - 4, r.right, r.bottom}, mid);
    fill(s, Rect{r.left, r.top, r.left + 4, r.bottom}, mid);
    fill(s, Rect{r.right - 4, r.top, r.right, r.bottom}, mid);
    bevel(s, r, raised ? light : shadow, raised ? shadow : light, 1);
    // The second bevel is inset by 3, so it begins on the last pixel of the 4-pixel border, and it
    // takes the two colours the other way round. Together the bevels make the border look like a
    // rounded ridge, or a groove when the panel is sunken.
    bevel(s, Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, raised ? shadow : light, raised ? light : shadow,
          1);
}

// Stacks three pictures in one sheet: the raised panel in rows 0 to 54, the sunken one in rows 55
// to 109 and the hex frame in rows 110 to 161, which adds up to the height of 162.
Surface frame_sheet(bool black)
{
    Surface s(98, 162, black ? 0x181818 : pal::brown);
    frame_style(s, 0, true, black);
    frame_style(s, 55, false, black);
    // The editor's hex frame: white inside and around is transparent.
    fill(s, Rect::xywh(0, 110, 98, 52), white);
    // Both hexes are given relative to the frame's own corner, in a box of 57 x 52. A pixel is
    // painted when its centre, hence the + 0.5, lies in the outer hex but not in the inner one,
    // which leaves a rim a few pixels wide.
    const std::vector<Pt> outer{{14, 0}, {43, 0}, {57, 26}, {43, 52}, {14, 52}, {0, 26}};
    const std::vector<Pt> inner{{16, 3}, {41, 3}, {53.5, 26}, {41, 49}, {16, 49}, {3.5, 26}};
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 57; ++x)
            if (in_polygon(outer, x + 0.5, y + 0.5) && !in_polygon(inner, x + 0.5, y + 0.5))
                put(s, x, 110 + y, black ? 0xE0E0D8 : pal::brass_light);
    return s;
}

// ---- buttons ----

void button_face(Surface& s, Rect r, uint32_t face)
{
    // The edge colours are mixed from the face colour, so a face of any tint gets a matching light
    // and dark edge.
    fill(s, r, face);
    bevel(s, r, mix(face, pal::pale, 140), mix(face, pal::ink, 150), 2);
}

// Edge pictures drawn over a face while pressed or at release: white inside is transparent.
void button_edges(Surface& s, Rect r, bool pressed)
{
    // The whole cell is cleared to white first, so only the edge remains visible when the picture
    // is laid over a face. The two edge colours trade places between pressed and released.
    fill(s, r, white);
    bevel(s, r, pressed ? pal::ink : pal::pale, pressed ? pal::pale : pal::ink, 2);
}

// Pictograms for the standard buttons whose meaning the screens give.
void pictogram(Surface& s, int x, int y, int n)
{
    // Pictures known to draw_button_picture win: when it returns true nothing below runs, so
    // changing a case here has an effect only for numbers it declines. Numbers with neither a
    // picture nor a case end up at the bottom, where the number itself is written, starting
    // further left the more digits it has.
    if (draw_button_picture(s, x, y, n))
        return;
    const uint32_t ink = pal::ink, hi = pal::red;
    // Centre of the 25 x 25 cell. Shapes built around it use absolute sheet coordinates, while
    // most polygons below are relative to the cell corner and get x, y as their offset.
    const double cx = x + 12.5, cy = y + 12.5;
    // (dx, dy) is the direction and should have a length of about 1, because every size is a
    // multiple of it. arrow(1, 0) puts the tip 7 to the right of the centre, the two barbs 1 to
    // the left and 6 above and below, and the shaft from 6 left of the centre up to it.
    const auto arrow = [&](double dx, double dy, uint32_t c) {
        const double px = -dy, py = dx;
        polygon(s, 0, 0,
                {{cx + dx * 7, cy + dy * 7},
                 {cx - dx * 1 + px * 6, cy - dy * 1 + py * 6},
                 {cx - dx * 1 - px * 6, cy - dy * 1 - py * 6}},
                c);
        line(s, cx - dx * 6, cy - dy * 6, cx, cy, 3, c);
    };
    switch (n) {
    case 0:  // exit: a tick
        line(s, x + 6, y + 13, x + 10, y + 18, 3, pal::olive_dark);
        line(s, x + 10, y + 18, x + 19, y + 7, 3, pal::olive_dark);
        return;
    case 10: polygon(s, x, y, {{12.5, 6}, {20, 17}, {5, 17}}, ink); return;
    case 11: polygon(s, x, y, {{5, 8}, {20, 8}, {12.5, 19}}, ink); return;
    case 12:  // switch sides
        arrow(1, 0, ink);
        polygon(s, x, y, {{4, 17}, {9, 13}, {9, 21}}, hi);
        return;
    case 90: arrow(1, 0, ink); return;
    case 91: arrow(-1, 0, ink); return;
    case 92:
        polygon(s, x, y, {{8, 6}, {16, 12.5}, {8, 19}}, ink);
        polygon(s, x, y, {{14, 6}, {22, 12.5}, {14, 19}}, ink);
        return;
    case 93:
        polygon(s, x, y, {{17, 6}, {9, 12.5}, {17, 19}}, ink);
        polygon(s, x, y, {{11, 6}, {3, 12.5}, {11, 19}}, ink);
        return;
    case 140:
    case 141:  // losses of attacker / defender: a burst in the force's colour
        disc(s, cx, cy, 7, n == 140 ? pal::red : pal::blue);
        ring(s, cx, cy, 9, 1.5, ink);
        return;
    // 0.7 in both directions is a vector of length 0.99, near enough to 1 to keep the arrow's
    // size. Rows grow downwards, so two negative parts point up and left.
    case 142: arrow(-0.7, -0.7, ink); return;
    case 117:  // play modes: who plays each side (the first force on the left)
    case 118:
    case 119:
    case 120: {
        // Both figures are 9 pixels wide and placed by ox at 2 and 14, so a cell splits into 2 + 9
        // + 3 + 9 + 2 = 25 pixels and the pair sits in the middle.
        const auto computer = [&](int ox) {
            frame(s, Rect::xywh(x + ox, y + 7, 9, 7), ink);
            fill(s, Rect::xywh(x + ox + 1, y + 8, 7, 5), pal::blue_light);
            fill(s, Rect::xywh(x + ox + 3, y + 14, 3, 2), ink);
            fill(s, Rect::xywh(x + ox + 1, y + 16, 7, 1), ink);
        };
        const auto person = [&](int ox) {
            disc(s, x + ox + 4.5, y + 8.5, 2.5, ink);
            polygon(s, x + ox, y, {{0.5, 18}, {2, 12.5}, {7, 12.5}, {8.5, 18}}, ink);
        };
        // The number encodes who plays: 117 computer and person, 118 person and computer, 119 two
        // computers, 120 two persons.
        const bool first_computer = n == 117 || n == 119, second_computer = n == 118 || n == 119;
        first_computer ? computer(2) : person(2);
        second_computer ? computer(14) : person(14);
        return;
    }
    case 121:  // play by e-mail: an envelope
        fill(s, Rect::xywh(x + 4, y + 7, 17, 11), pal::pale);
        frame(s, Rect::xywh(x + 4, y + 7, 17, 11), ink);
        line(s, x + 4.5, y + 7.5, x + 12.5, y + 13, 1.2, ink);
        line(s, x + 20.5, y + 7.5, x + 12.5, y + 13, 1.2, ink);
        return;
    // The playback buttons: rewind, play, stop, one step.
    case 1:
        fill(s, Rect::xywh(x + 4, y + 7, 2, 11), ink);
        polygon(s, x, y, {{13, 7}, {6, 12.5}, {13, 18}}, ink);
        polygon(s, x, y, {{20, 7}, {13, 12.5}, {20, 18}}, ink);
        return;
    case 2: polygon(s, x, y, {{8, 6}, {19, 12.5}, {8, 19}}, ink); return;
    case 125: fill(s, Rect::xywh(x + 7, y + 7, 11, 11), ink); return;
    case 139:
        polygon(s, x, y, {{6, 7}, {15, 12.5}, {6, 18}}, ink);
        fill(s, Rect::xywh(x + 17, y + 7, 2, 11), ink);
        return;
    // The map editor's draw modes.
    case 5: disc(s, cx, cy, 3, ink); return;  // point
    case 6:                                   // blob: a hex and its six neighbours
        disc(s, cx, cy, 2.2, ink);
        // Six dots at a distance of 6 around the middle one; 1.0471976 is a sixth of a full turn
        // in radians.
        for (int k = 0; k < 6; ++k)
            disc(s, cx + 6 * std::cos(k * 1.0471976), cy + 6 * std::sin(k * 1.0471976), 2.2, ink);
        return;
    case 7:  // line: a chain between two ends
        line(s, x + 6, y + 18, x + 19, y + 7, 2, ink);
        disc(s, x + 6, y + 18, 2.5, hi);
        disc(s, x + 19, y + 7, 2.5, hi);
        return;
    case 8:  // fill: a filled hex
        polygon(s, x, y, {{7, 6}, {18, 6}, {22, 12.5}, {18, 19}, {7, 19}, {3, 12.5}}, pal::olive);
        line(s, x + 7, y + 6, x + 18, y + 6, 1.5, ink);
        line(s, x + 7, y + 19, x + 18, y + 19, 1.5, ink);
        return;
    case 9:  // erase: a rubber
        polygon(s, x, y, {{4, 15}, {13, 6}, {21, 14}, {12, 23}}, pal::pale);
        polygon(s, x, y, {{4, 15}, {8.5, 10.5}, {16.5, 18.5}, {12, 23}}, hi);
        return;
    case 94:  // place name: a sign on a post
        line(s, cx, y + 11, cx, y + 21, 2, pal::dark_brown);
        fill(s, Rect::xywh(x + 5, y + 5, 15, 7), pal::pale);
        frame(s, Rect::xywh(x + 5, y + 5, 15, 7), ink);
        line(s, x + 8, y + 8.5, x + 17, y + 8.5, 1, ink);
        return;
    case 105:  // border: a hex with one dashed side
        polygon(s, x, y, {{8, 6}, {17, 6}, {21.5, 12.5}, {17, 19}, {8, 19}, {3.5, 12.5}}, pal::parchment);
        line(s, x + 16.5, y + 5.5, x + 18.5, y + 8.5, 2.6, hi);
        line(s, x + 20, y + 10.5, x + 22, y + 13.5, 2.6, hi);
        return;
    case 13:  // the weapon systems: a gun on its carriage
        line(s, x + 5, y + 15, x + 20, y + 8, 3, ink);
        fill(s, Rect::xywh(x + 6, y + 14, 8, 4), pal::grey);
        ring(s, x + 10, y + 19, 2.8, 1.4, ink);
        return;
    case 14:  // the force's units: a column of counters
        for (int i = 0; i < 3; ++i) {
            fill(s, Rect::xywh(x + 7, y + 4 + 6 * i, 11, 5), pal::pale);
            frame(s, Rect::xywh(x + 7, y + 4 + 6 * i, 11, 5), ink);
        }
        return;
    case 15:  // veteran: a chevron
        line(s, x + 6, y + 10, x + 12.5, y + 16, 3, ink);
        line(s, x + 12.5, y + 16, x + 19, y + 10, 3, ink);
        line(s, x + 6, y + 15, x + 12.5, y + 21, 2, hi);
        line(s, x + 12.5, y + 21, x + 19, y + 15, 2, hi);
        return;
    case 95:  // the next unit of the stack: two counters and an arrow
        fill(s, Rect::xywh(x + 4, y + 7, 9, 9), pal::pale);
        frame(s, Rect::xywh(x + 4, y + 7, 9, 9), ink);
        fill(s, Rect::xywh(x + 7, y + 10, 9, 9), pal::pale);
        // The front counter is filled before it is framed, so it hides the corner of the one
        // behind it and the two read as a stack.
        frame(s, Rect::xywh(x + 7, y + 10, 9, 9), ink);
        polygon(s, x, y, {{17, 8}, {22, 12.5}, {17, 17}}, hi);
        return;
    case 150:
    case 151:  // sort by trigger (a clock) or by effect (a burst): bars in order beside it
        for (int i = 0; i < 3; ++i)
            fill(s, Rect::xywh(x + 4, y + 6 + 5 * i, 5 + 3 * i, 3), ink);
        if (n == 150) {
            ring(s, x + 18, cy, 4.5, 1.3, ink);
            line(s, x + 18, cy, x + 18, cy - 3, 1.2, ink);
            line(s, x + 18, cy, x + 20, cy, 1.2, ink);
        } else {
            disc(s, x + 18, cy, 4, hi);
        }
        return;
    default: break;
    }
    if (n >= 20 && n <= 28) {
        // Unit sizes: dots, bars, crosses.
        const int k = n - 20, count = k % 3 + 1;
        // k is 0 to 8: each group of three shares a shape and k % 3 + 1 tells how often it is
        // drawn. Number 24 gives k = 4, so two bars. The marks are 6 apart and centred: two stand
        // at -3 and +3 from the middle, three at -6, 0 and +6.
        for (int i = 0; i < count; ++i) {
            const double px = cx + (i - (count - 1) / 2.0) * 6;
            if (k < 3)
                disc(s, px, cy, 2, ink);
            else if (k < 6)
                line(s, px, cy - 6, px, cy + 6, 2.5, ink);
            else {
                line(s, px - 2.5, cy - 5, px + 2.5, cy + 5, 1.6, ink);
                line(s, px + 2.5, cy - 5, px - 2.5, cy + 5, 1.6, ink);
            }
        }
        return;
    }
    if (n == 17 || n == 18 || n == 19) {
        if (n == 17) {  // three gauges
            // The gauges are 4, 8 and 12 pixels high; taking the height off y + 18 gives them one
            // common base line.
            for (int i = 0; i < 3; ++i)
                fill(s, Rect::xywh(x + 6 + i * 5, y + 18 - 4 * (i + 1), 3, 4 * (i + 1)), ink);
        } else if (n == 18) {  // copy: two sheets
            frame(s, Rect::xywh(x + 6, y + 5, 9, 11), ink);
            fill(s, Rect::xywh(x + 10, y + 9, 9, 11), pal::pale);
            frame(s, Rect::xywh(x + 10, y + 9, 9, 11), ink);
        } else {  // delete: a bin
            fill(s, Rect::xywh(x + 8, y + 9, 9, 11), pal::grey);
            fill(s, Rect::xywh(x + 6, y + 6, 13, 2), ink);
            frame(s, Rect::xywh(x + 8, y + 9, 9, 11), ink);
        }
        return;
    }
    // Everything else: its number, plain, so that every icon is told apart.
    number(s, x + (n >= 100 ? 4 : n >= 10 ? 7 : 10), y + 10, n, ink);
}

// Maps a colour set 0 to 109 to its colour: 22 base colours with five shades each, every shade
// mixed further towards ink. Set 57 is base 11 with shade 2, a weight of 72. The clamp keeps a k
// that is too large inside the table; both callers pass 0 to 109 only.
uint32_t colour_set_colour(int k)
{
    static constexpr uint32_t base[22] = {
        0x4A6A9A, 0x8A6440, 0x8A8A84, 0x5E7A44, 0xA04434, 0x7C9AC0, 0xD8D4C8, 0xC8B050, 0xB89A70, 0x8AA468, 0x3E5430,
        0x6A5A8A, 0x4A8A8A, 0xA87A4A, 0x7A4A3A, 0x5A6A5A, 0x9A8A5A, 0x6A7A9A, 0xB07A6A, 0x4A4A5A, 0x8A9A7A, 0xA09A8A};
    const int c = std::clamp(k / 5, 0, 21), shade = k % 5;
    return mix(base[c], pal::ink, shade * 36);
}

// The sheet has 22 columns and 11 rows of 25-pixel cells. Row 0 holds the empty face and the two
// edge pictures; the 220 icons fill the rows below.
Surface standard_buttons()
{
    // 22 columns hold every icon the screens use (colour sets 55..109 are icons 160..214).
    Surface s(550, 275, pal::khaki);
    button_face(s, Rect::xywh(0, 0, 25, 25), pal::khaki);
    button_edges(s, Rect::xywh(25, 0, 25, 25), true);
    button_edges(s, Rect::xywh(50, 0, 25, 25), false);
    for (int n = 0; n < 220; ++n) {
        // Icons run down the columns, ten to each, under the reserved row. Icon 57 is in column 5
        // at x = 125 and y = 25 * (7 + 1) = 200.
        const int x = 25 * (n / 10), y = 25 * (n % 10 + 1);
        // Two ranges of icons show colour sets instead of pictures: 30 to 84 are sets 0 to 54, and
        // 160 to 214 are sets 55 to 109. Any other icon gets -1 and goes to pictogram.
        const int set = n >= 30 && n < 85 ? n - 30 : n >= 160 && n < 215 ? n - 105 : -1;
        button_face(s, Rect::xywh(x, y, 25, 25), pal::khaki);
        if (set >= 0) {
            fill(s, Rect::xywh(x + 5, y + 5, 15, 15), colour_set_colour(set));
            frame(s, Rect::xywh(x + 5, y + 5, 15, 15), pal::ink);
        } else {
            pictogram(s, x, y, n);
        }
    }
    return s;
}

// Four columns of 55 and eleven rows of 19 pixels. Row 0 holds a face, the two edge pictures and a
// second face; below it 40 numbered buttons run down the columns, ten to each, so button 23 is at
// x = 110, y = 76. Button 0 stays blank.
Surface wide_buttons()
{
    Surface s(220, 209, pal::khaki);
    button_face(s, Rect::xywh(0, 0, 55, 19), pal::khaki);
    button_edges(s, Rect::xywh(55, 0, 55, 19), true);
    button_edges(s, Rect::xywh(110, 0, 55, 19), false);
    button_face(s, Rect::xywh(165, 0, 55, 19), pal::khaki);
    for (int n = 0; n < 40; ++n) {
        const int x = 55 * (n / 10), y = 19 * (n % 10 + 1);
        button_face(s, Rect::xywh(x, y, 55, 19), pal::khaki);
        if (n > 0)
            number(s, x + 20, y + 7, n, pal::ink);
    }
    return s;
}

// Text faces: one tint per face, the text is drawn over them.
uint32_t face_tint(int n)
{
    static constexpr uint32_t tints[9] = {pal::khaki, pal::parchment, pal::tan, pal::olive_light, pal::steel,
                                          0xB89A8A,   0x9AAAB8,       0xC8B878, pal::grey_light};
    // The remainder keeps the index inside the nine tints, so a larger face number starts over
    // with the first one.
    return tints[n % 9];
}

// Builds a sheet with three columns and four rows of 17 pixels, so the caller has to pass w = 3 *
// cell_w and h = 68. Row 0 holds the plain face and the two edge pictures, and the nine tinted
// faces lie below it.
Surface text_buttons(int w, int h, int cell_w, bool down_columns)
{
    Surface s(w, h, pal::khaki);
    button_face(s, Rect::xywh(0, 0, cell_w, 17), pal::parchment);
    button_edges(s, Rect::xywh(cell_w, 0, cell_w, 17), true);
    button_edges(s, Rect::xywh(2 * cell_w, 0, cell_w, 17), false);
    const int faces = 9;
    for (int n = 0; n < faces; ++n) {
        // The same nine faces can be laid out in two orders. Face 5 is in the second column and
        // third face row (y = 51) when they run down, and in the third column and second face row
        // (y = 34) when they run across.
        const int x = down_columns ? cell_w * (n / 3) : cell_w * (n % 3);
        const int y = down_columns ? 17 * (n % 3 + 1) : 17 * (n / 3 + 1);
        button_face(s, Rect::xywh(x, y, cell_w, 17), face_tint(n));
    }
    return s;
}

// ---- flags ----

void draw_flag(Surface& s, int x, int y, int w, int h, int f)
{
    // A flag number splits into colours (f / 8) and pattern (f % 8), so 9 colour rows times 8
    // patterns give 72 different flags. Flag 29 has colour row 3 and pattern 5. The number must be
    // 0 to 71, since it indexes the table directly.
    static constexpr uint32_t colours[9][3] = {
        {0x3E5470, 0xD8D0B8, 0x8A2E22}, {0x2C2B28, 0xB08A3A, 0x8A2E22}, {0x5E6236, 0xD8D0B8, 0x3E5470},
        {0x8A2E22, 0xC8B050, 0x2C2B28}, {0x4E6A7E, 0xD8D0B8, 0x5E6236}, {0x6A5A8A, 0xC8B050, 0xD8D0B8},
        {0x7A4A3A, 0xB8A77A, 0x3E4226}, {0xD8D0B8, 0x3E5470, 0xB0502E}, {0x3E4226, 0xA88A64, 0x8A2E22}};
    const uint32_t* c = colours[f / 8];
    const Rect r = Rect::xywh(x, y, w, h);
    switch (f % 8) {
    case 0:  // three bands across
        // Multiplying before dividing makes each band end exactly where the next begins, even when
        // the height does not divide by three. A height of 7 gives the edges 0, 2, 4 and 7.
        for (int i = 0; i < 3; ++i)
            fill(s, Rect{r.left, r.top + h * i / 3, r.right, r.top + h * (i + 1) / 3}, c[i]);
        break;
    case 1:  // three bands down
        for (int i = 0; i < 3; ++i)
            fill(s, Rect{r.left + w * i / 3, r.top, r.left + w * (i + 1) / 3, r.bottom}, c[i]);
        break;
    case 2:  // a cross
        fill(s, r, c[0]);
        // The max calls keep the cross visible on the small flags. With a height of 7, h / 10 is 0
        // and the bar would vanish; with the minimum of 1 it covers rows 2 and 3.
        fill(s, Rect{r.left + w / 3, r.top, r.left + w / 3 + std::max(w / 6, 1), r.bottom}, c[1]);
        fill(s, Rect{r.left, r.top + h / 2 - std::max(h / 10, 1), r.right, r.top + h / 2 + std::max(h / 10, 1)}, c[1]);
        break;
    case 3:  // a saltire
        fill(s, r, c[0]);
        line(s, r.left, r.top, r.right, r.bottom, std::max(h / 5.0, 1.2), c[1]);
        line(s, r.left, r.bottom, r.right, r.top, std::max(h / 5.0, 1.2), c[1]);
        break;
    case 4:  // a canton
        fill(s, r, c[0]);
        fill(s, Rect{r.left, r.top, r.left + w / 2, r.top + h / 2}, c[1]);
        fill(s, Rect{r.left + w / 8, r.top + h / 8, r.left + w / 2 - w / 8, r.top + h / 2 - h / 8}, c[2]);
        break;
    case 5:  // two halves across with a disc
        fill(s, Rect{r.left, r.top, r.right, r.top + h / 2}, c[0]);
        fill(s, Rect{r.left, r.top + h / 2, r.right, r.bottom}, c[1]);
        disc(s, r.left + w / 2.0, r.top + h / 2.0, h / 3.5, c[2]);
        break;
    case 6:  // a diagonal
        // Compares xx / w with yy / h by cross-multiplying, which avoids rounding. Pixels above
        // the diagonal take the first colour, the rest the third, and the line drawn afterwards
        // covers the jagged seam between them.
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                put(s, x + xx, y + yy, xx * h > yy * w ? c[0] : c[2]);
        line(s, r.left, r.top, r.right, r.bottom, std::max(h / 6.0, 1.0), c[1]);
        break;
    default:  // a field with a border
        // The field is laid over a full fill of the border colour and inset from each side, so
        // what remains uncovered is the border.
        fill(s, r, c[1]);
        fill(s,
             Rect{r.left + std::max(w / 8, 1), r.top + std::max(h / 6, 1), r.right - std::max(w / 8, 1),
                  r.bottom - std::max(h / 6, 1)},
             c[0]);
        disc(s, r.left + w / 2.0, r.top + h / 2.0, h / 5.0, c[2]);
        break;
    }
}

// Lays out all 72 flags in three columns of 24. fw and fh are the size of a flag, cw and ch the
// distance from one to the next; the sheet ends with the last flag, without a gap after it. The
// large sheet is 2 * 30 + 25 = 85 wide and 23 * 20 + 15 = 475 high.
Surface flags(int w, int h, int fw, int fh, int cw, int ch)
{
    Surface s(w, h, pal::grey_dark);
    for (int f = 0; f < 72; ++f)
        draw_flag(s, cw * (f / 24), ch * (f % 24), fw, fh, f);
    return s;
}

// ---- unit view, numbers ----

Surface unitview()
{
    // The symbols sit in a grid of 12-pixel cells on white. Polygons are given relative to their
    // cell, whose corner is passed as the offset, so a symbol can be moved by changing that offset
    // alone.
    Surface s(60, 60, white);
    for (int d = 0; d <= 4; ++d) {  // gauge levels
        frame(s, Rect::xywh(13, 12 * d + 1, 10, 10), pal::ink);
        fill(s, Rect::xywh(14, 12 * d + 2, 8, 8), pal::grey_light);
        // The bar grows from the bottom by 2 pixels per level. Level 3 starts at row 36 + 2 + 8 -
        // 6 = 40 and is 6 high; level 0 has no height and leaves the gauge empty. The colour turns
        // from red to brass at level 2 and to olive at level 3.
        fill(s, Rect::xywh(14, 12 * d + 2 + 8 - 2 * d, 8, 2 * d), d >= 3 ? pal::olive : d == 2 ? pal::brass : pal::red);
    }
    line(s, 2, 10, 10, 2, 2, pal::steel);  // attack: a blade
    line(s, 2, 10, 10, 2, 0.8, pal::ink);
    line(s, 2, 6, 6, 10, 1.5, pal::brown);
    polygon(s, 0, 12, {{2, 1}, {10, 1}, {10, 6}, {6, 11}, {2, 6}}, pal::blue);  // defence: a shield
    polygon(s, 0, 24, {{1, 4}, {7, 4}, {7, 1}, {11, 6}, {7, 11}, {7, 8}, {1, 8}}, pal::olive_dark);  // movement
    // Transport: train, aircraft, ship, disembark.
    fill(s, Rect::xywh(37, 3, 10, 5), pal::grey_dark);
    fill(s, Rect::xywh(38, 1, 3, 2), pal::grey_dark);
    disc(s, 39, 9.5, 1.5, pal::ink);
    disc(s, 45, 9.5, 1.5, pal::ink);
    line(s, 37, 18, 47, 18, 2, pal::grey_dark);
    line(s, 42, 13, 42, 23, 2, pal::grey_dark);
    line(s, 39, 22, 45, 22, 1.5, pal::grey_dark);
    polygon(s, 36, 24, {{0, 5}, {12, 5}, {9, 9}, {2, 9}}, pal::grey_dark);
    fill(s, Rect::xywh(41, 26, 2, 3), pal::grey_dark);
    polygon(s, 36, 36, {{0, 8}, {8, 8}, {6, 11}, {1, 11}}, pal::grey_dark);
    polygon(s, 36, 36, {{7, 0}, {11, 4}, {9, 4}, {9, 7}, {7, 7}, {7, 4}, {5, 4}}, pal::red);
    // Engineering: rebuild bridge, destroy bridge, rebuild rail.
    fill(s, Rect::xywh(48, 4, 12, 2), pal::mid_brown);
    fill(s, Rect::xywh(49, 6, 2, 5), pal::mid_brown);
    fill(s, Rect::xywh(57, 6, 2, 5), pal::mid_brown);
    fill(s, Rect::xywh(48, 16, 5, 2), pal::mid_brown);
    fill(s, Rect::xywh(55, 17, 5, 2), pal::mid_brown);
    line(s, 53, 13, 55, 21, 1.2, pal::red);
    line(s, 48, 29, 60, 29, 1, pal::grey_dark);
    line(s, 48, 32, 60, 32, 1, pal::grey_dark);
    // Four sleepers 3 pixels apart, tall enough to cross both rails at rows 29 and 32.
    for (int i = 0; i < 4; ++i)
        fill(s, Rect::xywh(49 + 3 * i, 28, 1, 6), pal::mid_brown);
    return s;
}

// For each of the first 55 colour sets, the band of the numbers sheet that shows it. Several sets
// may share a band, as sets 0 to 2 share band 8, and some bands belong to no set. numbers searches
// this table backwards, from band to set.
constexpr int colour_set_row_table[55] = {8,  8,  8,  9,  6,  13, 13, 13, 14, 10, 0,  3,  3,  0,  0,  15, 15, 19, 19,
                                          18, 22, 20, 21, 20, 23, 29, 25, 29, 25, 29, 30, 32, 30, 32, 30, 37, 35, 35,
                                          39, 37, 40, 44, 40, 42, 42, 45, 49, 45, 47, 49, 53, 53, 53, 54, 50};

// Draws a unit size 0 to 8 with the scheme of the unit size buttons: dots, bars or crosses, one to
// three of each. The marks are 6 apart around x + 9, so three of them stand at x + 3, x + 9 and x
// + 15.
void size_mark(Surface& s, int x, int y, int size, uint32_t c)
{
    const int count = size % 3 + 1;
    for (int i = 0; i < count; ++i) {
        const int px = x + 9 - (count - 1) * 3 + i * 6;
        if (size < 3) {
            fill(s, Rect::xywh(px - 1, y + 1, 3, 3), c);
        } else if (size < 6) {
            fill(s, Rect::xywh(px, y, 1, 5), c);
        } else {
            // Two diagonals of five pixels, one from each upper corner, make the cross; they meet
            // at k = 2.
            for (int k = 0; k < 5; ++k) {
                put(s, px - 2 + k, y + k, c);
                put(s, px + 2 - k, y + k, c);
            }
        }
    }
}

// The sheet has 110 bands of 7 rows, one for each colour set, and below row 770 the supply of
// small dots, bars and extra digits. In a band the columns are fixed: digits from 0, unit sizes
// from 60, the loss mark at 232 and the posture letters from 238 to the right edge.
Surface numbers()
{
    Surface s(262, 802, pal::grey_dark);
    for (int band = 0; band < 110; ++band) {
        // Bands from 55 on are their own colour set. A lower band takes the first set that the
        // table assigns to it: band 8 finds set 0, although sets 1 and 2 name it too. A band that
        // is not in the table, such as 1, keeps k = -1 and turns grey.
        int k = band >= 55 ? band : -1;
        for (int j = 0; j < 55 && k < 0; ++j)
            if (colour_set_row_table[j] == band)
                k = j;
        const uint32_t bg = k >= 0 ? colour_set_colour(k) : pal::grey;
        // Brightness as a weighted mean of red, green and blue with the weights 3, 6 and 1.
        // 0xD8D4C8 gives (648 + 1272 + 200) / 10 = 212, so the text is dark; 0x3E5430 gives 73, so
        // it is light.
        const int lum = int(((bg >> 16) & 0xFF) * 3 + ((bg >> 8) & 0xFF) * 6 + (bg & 0xFF)) / 10;
        const uint32_t fg = lum > 110 ? pal::ink : pal::pale;
        const int r = 7 * band;
        fill(s, Rect::xywh(0, r, 262, 7), bg);
        for (int d = 0; d < 10; ++d)
            digit(s, 6 * d, r, d, fg);
        for (int size = 0; size <= 8; ++size)
            size_mark(s, 60 + 19 * size, r + 1, size, fg);
        fill(s, Rect::xywh(232, r + 2, 4, 3), pal::red);  // loss emphasis: a gap below each mark
        // Posture letters: local and tactical reserve, defending, entrenched, fortified, then the
        // air missions interdiction, air superiority and combat support.
        static const char* const postures[8][5] = {
            {"###", "#.#", "##.", "#.#", "#.#"}, {"###", ".#.", ".#.", ".#.", ".#."},
            {"##.", "#.#", "#.#", "#.#", "##."}, {"###", "#..", "##.", "#..", "###"},
            {"###", "#..", "##.", "#..", "#.."}, {"###", ".#.", ".#.", ".#.", "###"},
            {".##", "#..", ".#.", "..#", "##."}, {".##", "#..", "#..", "#..", ".##"}};
        // Letters are 3 pixels wide and follow one another without a gap. Eight of them fill
        // columns 238 to 261, the last of the sheet, so there is no room for a ninth.
        for (int p = 0; p < 8; ++p)
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (postures[p][row][col] == '#')
                        put(s, 238 + 3 * p + col, r + 1 + row, fg);
    }
    const uint32_t dots[5] = {pal::olive_light, 0xC8B050, 0xC07A30, pal::red_light, pal::grey_light};
    for (int d = 0; d < 5; ++d) {
        fill(s, Rect::xywh((d + 2) * 5, 770, 5, 5), pal::grey_dark);
        disc(s, (d + 2) * 5 + 2.5, 772.5, 2.4, dots[d]);
    }
    for (int i = 0; i < 2; ++i) {
        fill(s, Rect::xywh(10 + 25 * i, 775, 25, 6), pal::ink);
        fill(s, Rect::xywh(11 + 25 * i, 776, 23, 4), i == 0 ? pal::olive_light : pal::red_light);
        fill(s, Rect::xywh(10 + 25 * i, 781, 13, 2), i == 0 ? pal::olive_light : pal::red_light);
    }
    // The ten digits again, once pale and once yellow, side by side in the last rows of the sheet.
    for (int d = 0; d < 10; ++d) {
        digit(s, 6 * d, 796, d, pal::pale);
        digit(s, 60 + 6 * d, 796, d, 0xC8B050);
    }
    return s;
}

// ---- terrain pictures of the unit panel ----

Surface terrain_background(int kind)
{
    // Two colours and the size of the noise cells for each ground. The index is the kind, and
    // main's list of bk_ names has to stay in the same order, as do the tests on kind below.
    static constexpr struct {
        uint32_t a, b;
        int cell;
    } looks[11] = {{0x5E6A3A, 0x7E8A4E, 24}, {0x9A8456, 0xB8A26E, 20}, {0xC8B27E, 0xDCC894, 32},
                   {0xB49C6A, 0xD0BC88, 8},  {0x6A6A3E, 0x8E8A56, 28}, {0x6E6454, 0x9A907C, 18},
                   {0x4E4A44, 0x7A746A, 10}, {0x4E5A3A, 0x6E7A52, 12}, {0x4A5A4E, 0x6A7A72, 10},
                   {0x5E7A8A, 0x7E96A2, 26}, {0x2E4458, 0x42607A, 30}};
    Surface s(152, 102);
    for (int y = 0; y < 102; ++y)
        for (int x = 0; x < 152; ++x) {
            // Three parts of coarse noise and one part of fine noise with 5-pixel cells. The
            // different seeds per kind keep two grounds from showing the same pattern.
            int n = (value_noise(x, y, looks[kind].cell, 100 + kind) * 3 + value_noise(x, y, 5, 200 + kind)) / 4;
            // The sine adds up to 30 either way. Since y counts three times as much as x, a wave
            // repeats about every 25 pixels across but every 8 pixels down, which gives flat
            // crests. The clamp brings the sum back into range.
            if (kind == 9 || kind == 10)  // waves
                n = std::clamp(n + int(std::sin((x + y * 3) * 0.25) * 30), 0, 255);
            s.at(x, y) = ramp(looks[kind].a, looks[kind].b, n, 16);
        }
    if (kind == 4 || kind == 5 || kind == 6) {  // ridges and peaks
        const int peaks = kind == 4 ? 3 : 4;
        for (int i = 0; i < peaks; ++i) {
            // Peaks stand 38 pixels apart with up to 11 pixels of shift, and are 60 wide, so
            // neighbours overlap into a range. Kind 4 starts them at row 55 for low hills, the
            // others at row 20; every second peak is 10 pixels lower.
            const double px = 20 + i * 38.0 + (hash3(i, kind, 7) % 12), base = 90, top = kind == 4 ? 55 : 20;
            polygon(s, 0, 0, {{px - 30, base}, {px, top + (i % 2) * 10}, {px + 30, base}},
                    kind == 4   ? 0x7A7A48
                    : kind == 5 ? 0x847A66
                                : 0x5A5650);
            line(s, px, top + (i % 2) * 10, px + 30, base, 2, kind == 4 ? 0x5A5A34 : 0x4E463A);
            if (kind == 6)
                polygon(
                    s, 0, 0,
                    {{px - 8, top + 14 + (i % 2) * 10}, {px, top + (i % 2) * 10}, {px + 8, top + 14 + (i % 2) * 10}},
                    pal::snow);
        }
    }
    if (kind == 3)
        for (int i = 0; i < 14; ++i)
            disc(s, hash3(i, 1, 3) % 152, hash3(i, 2, 3) % 102, 2 + hash3(i, 3, 3) % 3, 0x8A7A5A);
    if (kind == 7 || kind == 8)
        for (int i = 0; i < (kind == 8 ? 16 : 8); ++i) {
            // The tufts start at 139 at most, so the 12-pixel stroke of water still ends inside
            // the picture's 152 columns.
            const int x = hash3(i, 4, kind) % 140, y = hash3(i, 5, kind) % 96;
            line(s, x, y, x + 12, y, 2, pal::water);
            line(s, x + 4, y - 4, x + 4, y, 1, 0x3E4A2A);
        }
    return s;
}

Surface terrain_overlay(int kind)
{
    // White is the background that stays see-through, so each case paints only the feature itself,
    // and white painted later cuts a hole into it.
    Surface s(152, 102, white);
    switch (kind) {
    case 0:  // cultivated: field strips
        for (int i = 0; i < 6; ++i)
            fill(s, Rect::xywh(8 + i * 23, 14 + (i % 2) * 10, 18, 70), i % 2 ? 0x9A9A4E : 0xB4A25E);
        break;
    case 1:
    case 2:
    case 3:
    case 4: {  // towns: light, heavy, and their ruins
        // Kinds 1 and 2 are the light and the heavy town, 3 and 4 the same two in ruins.
        const bool heavy = kind == 2 || kind == 4, ruin = kind >= 3;
        const int count = heavy ? 22 : 9;
        for (int i = 0; i < count; ++i) {
            // The hash takes kind % 2, which is 1 for both light towns and 0 for both heavy ones.
            // With the same count and house size, a ruined town therefore has its houses exactly
            // where the intact one has them.
            const int x = 10 + int(hash3(i, 7, kind % 2) % 120), y = 10 + int(hash3(i, 8, kind % 2) % 72);
            const int w = heavy ? 14 : 10, h = heavy ? 12 : 8;
            fill(s, Rect::xywh(x, y, w, h), ruin ? 0x6A625A : 0x9A6A4A);
            polygon(s, x, y - 5, {{0, 5}, {w / 2.0, 0}, {double(w), 5}}, ruin ? 0x4A4640 : 0x7A3E2E);
            // Runs after wall and roof are drawn: a crack across the wall, then a white block over
            // the right half of the roof and of the upper wall, which turns that part see-through.
            if (ruin) {
                line(s, x, y + h, x + w, y, 1.5, 0x2C2B28);
                fill(s, Rect::xywh(x + w / 2, y - 5, w / 2, h / 2 + 5), white);
            }
        }
        break;
    }
    case 5:  // river
        // Drawn as one short piece per column along a sine curve, with a thin lighter streak 3
        // pixels above the middle.
        for (int x = 0; x < 152; ++x) {
            const double y = 51 + std::sin(x * 0.07) * 16;
            line(s, x, y, x + 1, y, 9, pal::water);
            line(s, x, y - 3, x + 1, y - 3, 1.5, 0x7E96A2);
        }
        break;
    case 6:  // forest
        for (int i = 0; i < 34; ++i) {
            const double x = 10 + hash3(i, 9, 1) % 132, y = 12 + hash3(i, 10, 1) % 80, r = 6 + hash3(i, 11, 1) % 4;
            disc(s, x, y, r, i % 3 ? 0x3E5A2E : 0x4E6A34);
            disc(s, x - 2, y - 2, r / 2.5, 0x6A8446);
        }
        break;
    case 7: line(s, 0, 70, 152, 32, 5, 0x8A6A44); break;  // road
    case 8:
        line(s, 0, 70, 152, 32, 8, 0x6A665E);
        line(s, 0, 70, 152, 32, 1, 0xC8B050);
        break;
    default:  // railroad
        // Twenty sleepers spread from t = 0 to t = 1 along the line from (0, 70) to (152, 32), the
        // same line both roads follow. The rails run 4 pixels above and below it.
        for (int i = 0; i < 20; ++i) {
            const double t = i / 19.0, x = t * 152, y = 70 - t * 38;
            line(s, x - 3, y - 6, x + 3, y + 6, 2, 0x5A412A);
        }
        line(s, 0, 66, 152, 28, 1.5, pal::grey_dark);
        line(s, 0, 74, 152, 36, 1.5, pal::grey_dark);
        break;
    }
    return s;
}

// ---- small sheets ----

Surface arrowheads()
{
    // Eight 10 x 10 cells from top to bottom, each turned 45 degrees further clockwise. Sine for x
    // and minus cosine for y make cell 0 point up; cell 2 points right, with its tip at (9.5, 25).
    Surface s(10, 80, white);
    for (int d = 0; d < 8; ++d) {
        const double a = d * M_PI / 4, ux = std::sin(a), uy = -std::cos(a);
        const double cx = 5, cy = 10 * d + 5;
        polygon(s, 0, 0,
                {{cx + ux * 4.5, cy + uy * 4.5},
                 {cx - ux * 3.5 - uy * 4, cy - uy * 3.5 + ux * 4},
                 {cx - ux * 3.5 + uy * 4, cy - uy * 3.5 - ux * 4}},
                pal::red);
    }
    return s;
}

Surface screws()
{
    // Four 16 x 16 screw heads, built from the rim inwards: dark disc, steel disc, highlight, and
    // the slot last. The slot turns by 45 degrees from one to the next, with a small extra angle
    // so that none is exactly level.
    Surface s(64, 16, white);
    for (int i = 0; i < 4; ++i) {
        const double cx = 16 * i + 8, cy = 8, a = i * M_PI / 4 + 0.3;
        disc(s, cx, cy, 7, pal::grey_dark);
        disc(s, cx - 0.5, cy - 0.5, 6, pal::steel);
        disc(s, cx - 2, cy - 2, 2, 0xC8C4B8);
        line(s, cx - std::cos(a) * 5, cy - std::sin(a) * 5, cx + std::cos(a) * 5, cy + std::sin(a) * 5, 1.6,
             pal::grey_dark);
    }
    return s;
}

Surface microtiles(int sheet)
{
    // Each value is a 2 x 2 cell; columns of eight values. The misc sheet has fixed meanings.
    static constexpr uint32_t themes[8][2] = {{0x6A4E3E, 0x9A7A5E}, {0x6A6A3E, 0x9A9A5E}, {0x8A6A4E, 0xB89A7A},
                                              {0x4E5A3A, 0x6E8A6A}, {0x5E6A3A, 0x9AA46A}, {0x5A5650, 0x9A948A},
                                              {0xB49C6A, 0xDCC894}, {0x2E4458, 0x7E96A2}};
    Surface s(16, 16, white);
    for (int v = 1; v <= 64; ++v) {
        const int col = (v - 1) / 8, row = (v - 1) % 8;
        // 37 and 256 have no common factor, so the 64 values all give different points on the
        // colour ramp, and neighbouring values land far apart.
        const uint32_t c = ramp(themes[sheet][0], themes[sheet][1], (v * 37) % 256, 8);
        // Odd values are mixed towards ink, even ones towards the theme's light colour, with a
        // weight of 0 to 80 taken from v % 5.
        fill(s, Rect::xywh(col * 2, row * 2, 2, 2), mix(c, (v % 2) ? pal::ink : themes[sheet][1], (v % 5) * 20));
    }
    // Sheet 4 overwrites some of its cells with fixed colours: values 1 to 8, then 9 and 13, then
    // 17 and 18. The rest keep the themed pattern, so this has to come after the loop.
    if (sheet == 4) {
        const uint32_t misc[8] = {0x7E8A4E,       pal::water, 0x8A6A44, 0x6A665E,
                                  pal::grey_dark, 0x3E5A2E,   0xB08A3A, 0x181818};
        for (int r = 0; r < 8; ++r)
            fill(s, Rect::xywh(0, r * 2, 2, 2), misc[r]);
        fill(s, Rect::xywh(2, 0, 2, 2), pal::red);
        fill(s, Rect::xywh(2, 8, 2, 2), pal::blue);
        fill(s, Rect::xywh(4, 0, 2, 2), 0x9AAAB8);
        fill(s, Rect::xywh(4, 2, 2, 2), 0x6C84A0);
    }
    return s;
}

// Side views 48 x 11 of the equipment kinds, varied by index.
void equipment_icon(Surface& s, int x, int y, int i)
{
    // The index alone decides the picture: its range selects the kind, and remainders and the hash
    // vary colour, length and details. The ranges are tested in ascending order, and 129 must be
    // caught with the trucks before the test for i < 240 would make it a tank.
    const uint32_t body = i % 3 == 0 ? pal::olive : i % 3 == 1 ? pal::grey : 0x6A5A3E, ink = pal::ink;
    const int v = int(hash3(uint32_t(i), 3, 17) % 8);
    if (i < 10) {  // infantry: figures
        // One to five figures, 8 pixels apart. Index 7 has the most, 1 + 3 + 1 = 5, and its last
        // figure begins at x + 38, still inside the 48-pixel picture.
        const int n = 1 + i % 4 + (i >= 5);
        for (int k = 0; k < n; ++k) {
            const int fx = x + 6 + k * 8;
            disc(s, fx + 1.5, y + 1.5, 1.5, ink);
            fill(s, Rect::xywh(fx, y + 3, 3, 5), body);
            fill(s, Rect::xywh(fx, y + 8, 1, 3), ink);
            fill(s, Rect::xywh(fx + 2, y + 8, 1, 3), ink);
            line(s, fx + 3, y + 4, fx + 3 + (i % 3) + 2, y + 2, 1, ink);
        }
        return;
    }
    if (i < 14 || i == 129) {  // trucks and cars
        fill(s, Rect::xywh(x + 6, y + 3, 22 + v, 5), body);
        fill(s, Rect::xywh(x + 30 + v, y + 1, 8, 7), body);
        fill(s, Rect::xywh(x + 32 + v, y + 2, 4, 2), pal::steel);
        // The third wheel moves along with v because the cab does; without that a long truck would
        // have no wheel under its cab.
        for (int k = 0; k < 3; ++k)
            disc(s, x + 10 + k * 11 + (k == 2 ? v : 0), y + 9, 1.8, ink);
        return;
    }
    if (i < 30) {  // towed guns and artillery
        // The remainder is taken before the doubling, so barrels are 14 to 28 pixels long in steps
        // of 2.
        const int len = 14 + (i - 14) % 8 * 2;
        line(s, x + 12, y + 7, x + 12 + len, y + 2, 1.6, ink);
        polygon(s, x, y, {{8, 5}, {18, 5}, {16, 9}, {10, 9}}, body);
        disc(s, x + 13, y + 9, 2, ink);
        line(s, x + 4, y + 10, x + 10, y + 7, 1.2, body);
        return;
    }
    if (i < 240) {  // tanks, self-propelled guns, armoured cars
        // The hull is 22 to 29 pixels long and the gun 8 to 21. Both mounts end their barrel at tx
        // + 10 + gun, at most x + 44, so it never reaches the next picture.
        const int hull = 22 + v, tx = x + 10 + v / 2, gun = 8 + (i * 7) % 14;
        polygon(s, x, y, {{4, 6}, {4.0 + hull + 6, 6}, {2.0 + hull + 6, 10}, {7, 10}}, body);
        fill(s, Rect::xywh(x + 5, y + 9, hull + 3, 2), ink);
        if (i < 40 || (i % 5 == 2)) {  // open gun mount
            line(s, tx + 4, y + 5, tx + 4 + gun + 6, y + 1, 1.4, ink);
            fill(s, Rect::xywh(tx, y + 3, 8, 3), body);
        } else {
            fill(s, Rect::xywh(tx, y + 2, 10 + v % 3, 4), mix(body, ink, 40));
            line(s, tx + 10, y + 3.5, tx + 10 + gun, y + 3.5, 1.2, ink);
        }
        for (int k = 0; k < 4; ++k)
            disc(s, x + 9 + k * (hull / 4.0), y + 9, 1.2, pal::grey_light);
        return;
    }
    if (i < 258) {  // aircraft
        const int span = 14 + (i - 240) % 6 * 2;
        polygon(s, x, y, {{6, 5}, {40, 4}, {44, 6}, {40, 7}, {6, 7}}, body);
        polygon(s, x, y, {{20, 5}, {20.0 + span / 2, 0}, {24.0 + span / 2, 0}, {28, 5}}, mix(body, ink, 60));
        polygon(s, x, y, {{6, 5}, {4, 1}, {8, 1}, {10, 5}}, body);
        if ((i - 240) % 3 == 1)
            disc(s, x + 44, y + 6, 1.5, pal::steel);  // a second engine
        return;
    }
    // Ships and the last self-propelled weapon.
    polygon(s, x, y, {{2, 6}, {46, 6}, {42, 10}, {6, 10}}, i == 258 ? pal::grey : body);
    fill(s, Rect::xywh(x + 16, y + 3, 12, 3), mix(body, ink, 40));
    fill(s, Rect::xywh(x + 22, y, 2, 3), ink);
}

Surface equipment_sheet()
{
    // 18 columns of 48 pixels with 15 pictures in each. Pictures come in pairs: the second lies 11
    // rows under the first, and the next pair starts after 23 rows. Picture 37 is in column 2, row
    // 7, so x = 96 and y = 3 * 23 + 11 = 80.
    Surface s(864, 173, white);
    for (int i = 0; i < 260; ++i) {
        const int x = (i / 15) * 48, y = ((i % 15) / 2) * 23 + (i % 15 % 2) * 11;
        equipment_icon(s, x, y, i);
    }
    return s;
}

Surface combat_view_stuff()
{
    Surface s(47, 72, white);
    // Three markers, one per 24 rows, with one, two and three bars, so that they differ by more
    // than their colour.
    for (int k = 0; k < 3; ++k) {
        fill(s, Rect::xywh(2, 24 * k + 2, 10, 20), k == 0 ? pal::olive_light : k == 1 ? 0xC8B050 : pal::red_light);
        frame(s, Rect::xywh(2, 24 * k + 2, 10, 20), pal::ink);
        for (int b = 0; b <= k; ++b)
            fill(s, Rect::xywh(4, 24 * k + 5 + b * 5, 6, 2), pal::ink);
    }
    // Three frames, each one pixel further in than the last, form one thick outline whose middle
    // line is lighter.
    for (int i = 0; i < 3; ++i)
        frame(s, Rect{14 + i, i, 47 - i, 33 - i}, i == 1 ? pal::red_light : pal::red);
    return s;
}

// ---- panel pictures ----

Surface landscape(int w, int h, uint32_t seed, bool vehicles)
{
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sky ramp is complete after the upper six tenths of the height; below that the
            // clamp holds it at its end. The max avoids a division by zero for a very low picture.
            const int sky = 255 * y / std::max(h * 6 / 10, 1);
            const int haze = value_noise(x, y, 40, seed) / 8;
            s.at(x, y) = ramp(0x8A8E88, 0xC8B894, std::clamp(sky + haze, 0, 255), 16);
        }
    // Layers go from back to front, each covering the lower part of the one before. A nearer layer
    // starts lower, has smaller noise cells (60, 45, 30) and a smaller divisor (6, 5, 4), so its
    // outline is rougher.
    for (int layer = 0; layer < 3; ++layer) {
        const uint32_t c = layer == 0 ? 0x6E6E56 : layer == 1 ? 0x545A3A : 0x3E3A28;
        for (int x = 0; x < w; ++x) {
            const int ridge =
                h * (5 + layer) / 10 + value_noise(x, layer, 60 - layer * 15, seed + 10 + layer) / (6 - layer) - 20;
            // A ridge can lie above the picture, since 20 is taken off, so filling starts at row 0
            // at the earliest. The ground darkens with the distance below its ridge.
            for (int y = std::max(ridge, 0); y < h; ++y)
                s.at(x, y) = mix(c, pal::ink, (y - ridge) * 60 / std::max(h, 1));
        }
    }
    if (vehicles) {
        for (int i = 0; i < 3; ++i) {
            // The vehicles shrink from scale 5 to 3 and stand 6 pixels higher each time, so they
            // seem to drive into the distance. All their measures are multiples of sc.
            const int x = w / 6 + i * w / 4, y = h * 82 / 100 - i * 6, sc = 5 - i;
            polygon(s, x, y, {{0, 0}, {16.0 * sc, 0}, {14.0 * sc, 3.0 * sc}, {2.0 * sc, 3.0 * sc}}, 0x2A2820);
            fill(s, Rect::xywh(x + 5 * sc, y - 3 * sc, 6 * sc, 3 * sc), 0x2A2820);
            line(s, x + 10 * sc, y - 2 * sc, x + 21 * sc, y - 3 * sc, sc * 0.7, 0x2A2820);
        }
    }
    return s;
}

// The product picture: the emblem above a parchment band that carries the version and credit
// lines (rows 118 to 170), the valley below.
Surface about_picture()
{
    Surface s = landscape(256, 256, 41, false);
    // The emblem is painted from the outside in: the olive disc is 5 pixels smaller in radius than
    // the brown one, and what remains of that is the rim.
    disc(s, 128, 62, 50, pal::dark_brown);
    disc(s, 128, 62, 45, pal::olive);
    polygon(s, 0, 0, {{98, 50}, {128, 80}, {158, 50}, {158, 62}, {128, 94}, {98, 62}}, pal::parchment);
    disc(s, 128, 34, 9, pal::red);
    fill(s, Rect::xywh(0, 116, 256, 2), pal::brass);
    fill(s, Rect::xywh(0, 118, 256, 52), pal::parchment);
    fill(s, Rect::xywh(0, 170, 256, 2), pal::brass);
    return s;
}

// The news list is read over it: dark newsprint, so that the light text stands out.
Surface news_picture()
{
    Surface s(592, 312);
    for (int y = 0; y < 312; ++y)
        for (int x = 0; x < 592; ++x)
            s.at(x, y) = ramp(0x2E241A, 0x44362A, value_noise(x, y, 30, 77) * 3 / 4 + value_noise(x, y, 6, 78) / 4, 12);
    for (int i = 0; i < 2; ++i)
        frame(s, Rect{6 + 3 * i, 4 + 3 * i, 586 - 3 * i, 308 - 3 * i}, 0x5E4A34);
    // Column rules and faint lines of print between the rows the news takes.
    for (int col = 1; col < 3; ++col)
        fill(s, Rect::xywh(col * 197, 14, 1, 284), 0x54422F);
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 3; ++col) {
            // Lines are 101 to 150 pixels long, so their right ends look ragged like set type and
            // stay within a column of 197.
            const int len = 150 - int(hash3(uint32_t(col), uint32_t(row), 5) % 50);
            fill(s, Rect::xywh(20 + col * 197, 20 + row * 19, len, 1), 0x3E3124);
        }
    return s;
}

// Scenario pictures: line drawings on white (drawn with white transparent), so that the
// briefing's text reads over them.
struct Sketch {
    // The sheet all methods draw on. Nothing is kept apart from the pixels, so the order of calls
    // is the order of layers: the callers draw the hexes first and towns or arrows last, and then
    // return s.
    Surface s{256, 256, 0xFFFFFF};
    // Draws hexes with a corner to the right and left. Columns are 1.5 sizes apart, rows 1.732
    // (the root of 3) sizes, and every second column is half a row lower so that the edges meet. A
    // size of 16 gives steps of 24 and about 27.7 pixels.
    void hexes(int rows, int cols, double size, uint32_t c)
    {
        const double w = size * 1.5, h = size * 1.732;
        for (int q = 0; q < cols; ++q)
            for (int r = 0; r < rows; ++r) {
                const double cx = 20 + q * w, cy = 20 + r * h + (q % 2 ? h / 2 : 0);
                for (int k = 0; k < 6; ++k) {
                    const double a0 = k * 1.0472, a1 = (k + 1) * 1.0472;
                    line(s, cx + size * std::cos(a0), cy + size * std::sin(a0), cx + size * std::cos(a1),
                         cy + size * std::sin(a1), 1, c);
                }
            }
    }
    // A river from (x0, y0) to (x1, y1) that meanders `wave` pixels to either side.
    void river(double x0, double y0, double x1, double y1, double wave, uint32_t seed)
    {
        // (nx, ny) is the unit vector at right angles to the course, along which the bends are
        // pushed. The lower limit of 1 prevents a division by zero when both ends are the same
        // point.
        const double n = std::max(std::hypot(x1 - x0, y1 - y0), 1.0), nx = -(y1 - y0) / n, ny = (x1 - x0) / n;
        const double phase = double(seed % 7);
        double px = x0, py = y0;
        for (int i = 1; i <= 64; ++i) {
            const double t = i / 64.0;
            // A slow and a fast sine are added with weights 0.7 and 0.3, so the shift cannot
            // exceed `wave`. The phase comes from seed % 7, so seeds that differ by 7 give the
            // same bends.
            const double off = wave * (0.7 * std::sin(t * 9.4 + phase) + 0.3 * std::sin(t * 23 + 2 * phase));
            const double x = x0 + (x1 - x0) * t + off * nx, y = y0 + (y1 - y0) * t + off * ny;
            line(s, px, py, x, y, 4, pal::blue_light);
            px = x;
            py = y;
        }
    }
    void hill(double cx, double cy, double r)
    {
        // Three nested arcs with radius r, r - 6 and r - 12, so r should be above 12. The angles
        // 200 to 340 degrees are the upper half, as rows grow downwards, and the factor 0.6
        // flattens them.
        for (int k = 0; k < 3; ++k) {
            const double rr = r - 6 * k;
            for (int a = 200; a < 340; a += 10)
                line(s, cx + rr * std::cos(a * 0.01745), cy + rr * std::sin(a * 0.01745) * 0.6,
                     cx + rr * std::cos((a + 10) * 0.01745), cy + rr * std::sin((a + 10) * 0.01745) * 0.6, 1.5,
                     pal::mid_brown);
        }
    }
    void town(double x, double y)
    {
        fill(s, Rect::xywh(int(x) - 5, int(y) - 5, 10, 10), pal::dark_brown);
        frame(s, Rect::xywh(int(x) - 7, int(y) - 7, 14, 14), pal::dark_brown);
    }
    void arrow(double x0, double y0, double x1, double y1, uint32_t c)
    {
        line(s, x0, y0, x1, y1, 4, c);
        // The head reaches 10 pixels past (x1, y1), and its barbs lie 8 behind that point and 8 to
        // each side. An arrow from (30, 128) to (100, 128) has its tip at x = 110 and its barbs at
        // x = 92.
        const double dx = x1 - x0, dy = y1 - y0, n = std::max(std::hypot(dx, dy), 1.0);
        const double ux = dx / n, uy = dy / n;
        polygon(s, 0, 0, {{x1 + ux * 10, y1 + uy * 10}, {x1 - uy * 8, y1 + ux * 8}, {x1 + uy * 8, y1 - ux * 8}}, c);
    }
};

// A report table 592 x 312: a dark ground with a caption band, alternate row bands and the
// rules between the columns.
struct TableLook {
    // Height of the caption band; one line of brass follows right under it. The tables below fill
    // this struct by position, so the order of its fields must not change.
    int caption_h;
    int first_row;  // top of row 0
    int row_h;
    // Number of rows the bands are counted over; only the odd ones are tinted.
    int rows;
    std::vector<int> rules;  // columns of the rules
    // Seed of the ground noise, different for each table so that no two have the same grain.
    uint32_t seed;
};

// Paints from the bottom layer up: ground, caption, tinted rows, column rules. The rules come last
// so that the row tint does not change their colour.
Surface table_picture(const TableLook& t)
{
    Surface s(592, 312);
    for (int y = 0; y < 312; ++y)
        for (int x = 0; x < 592; ++x)
            s.at(x, y) = ramp(0x2A2418, 0x3A3222, value_noise(x, y, 40, t.seed), 6);
    fill(s, Rect::xywh(0, 0, 592, t.caption_h), pal::dark_brown);
    fill(s, Rect::xywh(0, t.caption_h, 592, 1), pal::brass);
    for (int r = 1; r < t.rows; r += 2)
        for (int y = t.first_row + t.row_h * r; y < std::min(312, t.first_row + t.row_h * (r + 1)); ++y)
            for (int x = 0; x < 592; ++x)
                s.at(x, y) = mix(s.at(x, y), 0x443A28, 96);
    for (int x : t.rules)
        fill(s, Rect::xywh(x, 2, 1, 306), 0x5C4E34);
    return s;
}

// The order of battle: 17 rows of 17 pixels; unit, formation, location, unit info.
Surface all_units_picture() { return table_picture({17, 19, 17, 17, {134, 270, 408}, 53}); }

// The expected reinforcements: 16 rows of 19 pixels; turn, date, location, unit name, unit
// info; a column of arrows coming in at the left edge.
Surface reinforcements_picture()
{
    // Rows are written at their tops: the bands start 5 pixels higher, around the text.
    Surface s = table_picture({13, 14, 19, 16, {40, 114, 234, 414}, 61});
    for (int r = 0; r < 16; ++r) {
        const double y = 14 + 19 * r + 9;
        // Stops before an arrow would be cut off at the bottom edge. For row 15 the middle is 14 +
        // 285 + 9 = 308 and 308 + 4 reaches 312, so the arrows end with row 14.
        if (y + 4 >= 312)
            break;
        polygon(s, 0, 0, {{0, y - 1}, {4, y - 1}, {4, y - 4}, {9, y}, {4, y + 4}, {4, y + 1}, {0, y + 1}}, pal::brass);
    }
    return s;
}

// The inventory: 15 rows of 19 pixels; the equipment column and five value columns on darker
// panels.
Surface replacements_picture()
{
    Surface s = table_picture({20, 21, 19, 15, {256}, 67});
    // Five panels of 55 pixels, one every 64, from column 262 to 572. They darken what is already
    // there, so the row bands still show through.
    for (int c = 0; c < 5; ++c)
        for (int y = 21; y < 306; ++y)
            for (int x = 262 + 64 * c; x < 317 + 64 * c; ++x)
                s.at(x, y) = mix(s.at(x, y), 0x1E1A12, 80);
    return s;
}

Surface map_picture()
{
    Sketch k;
    k.hexes(7, 9, 16, pal::tan);
    k.river(40, 0, 200, 256, 30, 3);
    k.hill(190, 90, 36);
    k.town(100, 150);
    for (int a = 0; a < 360; a += 90)  // a compass mark
        line(k.s, 222, 222, 222 + 14 * std::cos(a * 0.01745), 222 + 14 * std::sin(a * 0.01745), 2, pal::ink);
    return k.s;
}

Surface border_crossing_picture()
{
    Sketch k;
    k.hexes(7, 9, 16, pal::tan);
    k.river(128, 0, 128, 256, 20, 11);
    k.town(70, 170);
    k.town(190, 160);
    k.town(120, 70);
    k.arrow(40, 120, 100, 110, pal::red);
    k.arrow(220, 200, 160, 190, pal::blue);
    return k.s;
}

Surface harrow_gap_picture()
{
    Sketch k;
    k.hexes(7, 9, 16, pal::tan);
    k.hill(70, 70, 44);
    k.hill(190, 80, 44);
    k.hill(60, 200, 40);
    k.hill(200, 210, 40);
    k.river(128, 0, 128, 256, 14, 21);
    // The river bends at most 14 pixels from column 128 and is drawn 4 wide. Bars from 112 to 144
    // therefore span it wherever it happens to be in that row.
    for (const double y : {48.0, 128.0, 208.0})  // the three crossings
        line(k.s, 112, y, 144, y, 3, pal::dark_brown);
    k.arrow(30, 128, 100, 128, pal::red);
    k.arrow(226, 140, 160, 140, pal::blue);
    return k.s;
}

Surface grand_campaign_picture()
{
    Sketch k;
    // Hexes of half the size used in the other sketches, with twice the rows and columns, so the
    // same area reads as a much larger map.
    k.hexes(14, 18, 8, pal::tan);
    k.river(0, 60, 256, 110, 30, 31);
    k.river(90, 256, 200, 0, 30, 32);
    // Towns are spaced evenly, 40 pixels apart; only their height comes from the hash, between 30
    // and 229.
    for (int i = 0; i < 6; ++i)
        k.town(30 + 40 * i, 30 + int(hash3(uint32_t(i), 1, 33) % 200));
    for (int i = 0; i < 4; ++i) {
        k.arrow(20 + 60 * i, 230, 40 + 60 * i, 180, pal::red);
        k.arrow(40 + 60 * i, 20, 20 + 60 * i, 70, pal::blue);
    }
    return k.s;
}

// ---- fonts ----

struct Glyph {
    // One byte for each pixel, row by row, 0 or 1. Both font_glyphs and font_sheet rely on index =
    // row * 8 + column.
    std::array<uint8_t, 64> bits{};
    // Gives glyphs an order so that a std::set can hold them and find two with the same pixels.
    friend bool operator<(const Glyph& a, const Glyph& b) { return a.bits < b.bits; }
};

// Owns the FreeType library and one opened face, and turns single characters into glyphs. The
// destructor releases both handles, so there must be one owner; it is handed on by reference. Call
// render only when ok() is true, because it uses the face without checking it.
class Rasteriser {
public:
    explicit Rasteriser(const std::string& path)
    {
        // The chain stops at the first step that fails, leaving ok_ false and later handles null.
        // The characters are set 10 pixels wide and 8 high, to fill the small cell.
        ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path.c_str(), 0, &face_) == 0 &&
              FT_Set_Pixel_Sizes(face_, 10, 8) == 0;
    }
    ~Rasteriser()
    {
        // The face goes before the library it belongs to. The null tests cover a constructor that
        // got only part of the way.
        if (face_)
            FT_Done_Face(face_);
        if (lib_)
            FT_Done_FreeType(lib_);
    }
    bool ok() const { return ok_; }

    // The code page character in an 8 x 8 cell, baseline on row 6, shifted by (dx, dy).
    Glyph render(uint8_t c, int dx, int dy)
    {
        Glyph g;
        // The mono flags ask for hinting and a bitmap made for one bit per pixel, which the bit
        // reading below depends on. A character that cannot be loaded gives an empty glyph, and
        // font_glyphs treats that as not found.
        if (FT_Load_Char(face_, plat::cp437_to_unicode(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) !=
            0)
            return g;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // FreeType gives the advance in 64ths of a pixel, so the shift leaves whole pixels. The
        // next line centres that width in the cell: an advance of 6 leaves 1 pixel on the left
        // before the bitmap's own offset.
        const int advance = int(slot->advance.x >> 6);
        const int ox = (8 - advance) / 2 + slot->bitmap_left + dx;
        // bitmap_top is the height of the first bitmap row above the baseline. With a value of 7
        // the glyph starts at row 0 and its seventh row, row 6, stands on the baseline.
        const int oy = 7 - slot->bitmap_top + dy;
        for (int r = 0; r < int(bm.rows); ++r)
            for (int x = 0; x < int(bm.width); ++x) {
                // Rows are `pitch` bytes apart, and the leftmost pixel is the highest bit of a
                // byte: pixel 10 is bit 5 of byte 1.
                const bool on = (bm.buffer[r * bm.pitch + x / 8] >> (7 - x % 8)) & 1;
                const int X = ox + x, Y = oy + r;
                // Pixels outside the 8 x 8 cell are dropped, so a wide or shifted character loses
                // its edge instead of running into another row.
                if (on && X >= 0 && X < 8 && Y >= 0 && Y < 8)
                    g.bits[size_t(Y * 8 + X)] = 1;
            }
        return g;
    }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

// Codes whose glyph the font sheet shows; the rest (0, 32, 255) are blank.
bool printable(int c) { return c != 0 && c != 32 && c != 255; }

// Turns eight strings of eight characters into a glyph; '#' is a set pixel and anything else is
// empty.
Glyph pixel_glyph(const char* const rows[8])
{
    Glyph g;
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            g.bits[size_t(r * 8 + x)] = rows[r][x] == '#';
    return g;
}

// Renders the 255 glyphs; one that equals an earlier glyph is shifted, and as a last resort
// marked with one pixel, so that every character can be told apart.
std::array<Glyph, 256> font_glyphs(Rasteriser& r, bool bold)
{
    std::array<Glyph, 256> out{};
    std::set<Glyph> seen;
    // Codes 1 and 2 stand for the two letters of a unit name's "SS": our own runes.
    static const char* const rune1[8] = {"...##...", "..##....", ".##.....", "######..",
                                         "...##...", "..##....", ".##.....", "........"};
    static const char* const rune2[8] = {"....##..", "...##...", "..##....", ".######.",
                                         "....##..", "...##...", "..##....", "........"};
    // Bold 3, 4, 5: the highlight bar's left end, middle and right end.
    static const char* const bar_left[8] = {"........", "..######", ".#######", "########",
                                            "########", ".#######", "..######", "........"};
    static const char* const bar_mid[8] = {"........", "########", "########", "########",
                                           "########", "########", "########", "........"};
    static const char* const bar_right[8] = {"........", "######..", "#######.", "########",
                                             "########", "#######.", "######..", "........"};
    // Codes are taken in ascending order and each finished glyph goes into `seen`. An earlier code
    // therefore keeps its shape and a later twin has to give way; the order decides which of them
    // is altered.
    for (int c = 0; c < 256; ++c) {
        if (!printable(c))
            continue;
        Glyph g;
        if (c == 1)
            g = pixel_glyph(rune1);
        else if (c == 2)
            g = pixel_glyph(rune2);
        else if (bold && c == 3)
            g = pixel_glyph(bar_left);
        else if (bold && c == 4)
            g = pixel_glyph(bar_mid);
        else if (bold && c == 5)
            g = pixel_glyph(bar_right);
        else {
            // Tried from the least to the most noticeable, starting with no shift. A result that
            // is blank or already taken moves on to the next one.
            static constexpr int shifts[][2] = {{0, 0}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}, {0, -2}};
            bool found = false;
            for (const auto& sh : shifts) {
                g = r.render(uint8_t(c), sh[0], sh[1]);
                const bool blank = std::all_of(g.bits.begin(), g.bits.end(), [](uint8_t b) { return b == 0; });
                if (!blank && !seen.count(g)) {
                    found = true;
                    break;
                }
            }
            // After a failed search g holds the last attempt, shifted up by two, so the unshifted
            // form is made again before it gets its mark.
            if (!found)
                g = r.render(uint8_t(c), 0, 0);
            // Flips one pixel at a time, starting in the lower right corner and working backwards,
            // always from the same g. The first variant not yet seen replaces g, and that ends the
            // loop. A glyph that is already unique does not enter it.
            for (int p = 63; p >= 0 && seen.count(g); --p) {
                Glyph t = g;
                t.bits[size_t(p)] ^= 1;
                if (!seen.count(t))
                    g = t;
            }
        }
        seen.insert(g);
        out[size_t(c)] = g;
    }
    return out;
}

bool font_sheet(const std::string& name, const std::string& font_file, bool bold)
{
    // An empty path means the font was not found. The rasteriser is still built with it, and the
    // test below covers both that case and a file FreeType cannot use.
    const std::string path = plat::find_system_font(font_file);
    Rasteriser r(path);
    if (path.empty() || !r.ok()) {
        std::fprintf(stderr, "make_assets: the font %s is missing (install fonts-dejavu-core)\n", font_file.c_str());
        ++failures;
        return false;
    }
    const std::array<Glyph, 256> glyphs = font_glyphs(r, bold);
    // 35 cells of 9 pixels give the width of 315, and 256 codes need 8 rows, so 72. Each glyph
    // starts one pixel into its cell, which leaves a white line to its left and above. Code 65 is
    // in column 30, row 1, and its first pixel is at (271, 10).
    Surface s(315, 72, white);
    const uint32_t ink = bold ? 0xF0E2B0 : 0xE6DCC0;
    for (int c = 0; c < 256; ++c) {
        const int col = c % 35, row = c / 35;
        for (int i = 0; i < 64; ++i)
            if (glyphs[size_t(c)].bits[size_t(i)])
                put(s, 9 * col + 1 + i % 8, 9 * row + 1 + i / 8, ink);
    }
    save(name, s);
    return true;
}

// ---- the game folder ----

void write_text_file(const std::string& path, const std::string& text)
{
    // Binary mode writes each line end exactly as it stands in the string, on every platform.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        ++failures;
    }
}

// Neighbouring literals are joined into one string, so only a \n ends a line of the help. A
// paragraph split over several literals needs the space at the end of each piece, or two words run
// together.
const char* const help_text =
    "Gravenholt, Ashfall: a turn-based operational game of the last war.\n"
    "\n"
    "# Getting started\n"
    "The start screen offers a new game, a saved game, a game by mail, the game options and the scenario editor. "
    "Choose a scenario, then the side you play and who plays the other.\n"
    "\n"
    "# The map\n"
    "Scroll with the keypad or by holding the mouse at the edge of the map. The microview in the control panel "
    "shows the whole map; click on it to jump there.\n"
    "\n"
    "# Giving orders\n"
    "Click on a unit to make it current. Right-click a hex it can reach to move there, an enemy hex next to it to "
    "attack, or its own hex for the unit orders: missions, deployment, transport, engineering and reports.\n"
    "\n"
    "# Combat\n"
    "Attacks are planned during your turn and fought when it ends. Choose who takes part and how many losses to "
    "accept. Supply, readiness and proficiency decide much of the outcome.\n"
    "\n"
    "# Ending a turn\n"
    "Press E or choose End Turn from the Game menu. The other side then moves and the planned battles are fought.\n"
    "\n"
    "# Keys\n"
    "F1 help; arrow keys scroll the microview; keypad scrolls the map and 5 centres it on the current unit; "
    "C group composition; F formation report; G next unit in the hex; I unit visibility; M unit icons; "
    "O order of battle; U unit report; W weather; Z undo; + and - next and previous unit.\n"
    "\n"
    "# The scenario editor\n"
    "Paint terrain on the map, set its boundaries, build both forces in the force editor, deploy them, then set "
    "the calendar, the environment, the events and the briefings.\n";

}  // namespace

// Returns 2 for a wrong call, 1 when a folder or any picture or file could not be made, and 0 when
// everything was written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <game folder>\n");
        return 2;
    }
    std::error_code ec;
    // The path is made absolute because it is also written into registry.ini, where it must hold
    // whatever the current folder is. Closing slashes are removed, as a slash is added with each
    // name; the size test keeps a bare "/" intact.
    out_dir = fs::absolute(argv[1], ec).lexically_normal().string();
    while (out_dir.size() > 1 && out_dir.back() == '/')
        out_dir.pop_back();
    for (const char* sub : {"graphics", "SAVES", "Scenarios"}) {
        // Existing folders are no error, so the tool can run again over its own output. If one
        // cannot be created the run ends at once, since the later files would have nowhere to go.
        fs::create_directories(out_dir + "/" + sub, ec);
        if (ec) {
            std::fprintf(stderr, "make_assets: cannot create %s/%s: %s\n", out_dir.c_str(), sub, ec.message().c_str());
            return 1;
        }
    }

    // brown_texture uses the size only as its loop limits, so with the same seed the 800 picture
    // equals the upper left part of the 1152 one.
    save("browntexture_800", brown_texture(800, 600, 1));
    save("browntexture_1152", brown_texture(1152, 864, 1));
    save("browntexture256", brown_texture(800, 600, 2));
    save("brownframe256", frame_sheet(false));
    save("blackframe256", frame_sheet(true));
    save("standardbuttons256", standard_buttons());
    save("widebuttons", wide_buttons());
    save("widetextbuttons", text_buttons(408, 68, 136, true));
    save("doublewidetextbuttons", text_buttons(792, 68, 264, false));
    save("flags", flags(85, 475, 25, 15, 30, 20));
    save("s_flags", flags(43, 237, 13, 7, 15, 10));
    save("unitview", unitview());
    save("numbers", numbers());
    // Position in this list is the kind passed to terrain_background; a name moved to another
    // place would get another ground's picture.
    static const char* const backgrounds[11] = {"bk_open",
                                                "bk_arid",
                                                "bk_sandy",
                                                "bk_sandy_rough",
                                                "bk_hills",
                                                "bk_mountains",
                                                "bk_mountains_impassable",
                                                "bk_marsh",
                                                "bk_marsh_flooded",
                                                "bk_water_shallow",
                                                "bk_water_deep"};
    for (int i = 0; i < 11; ++i)
        save(backgrounds[i], terrain_background(i));
    // In the order of the cases in terrain_overlay, with the railroad as the default at the end.
    static const char* const overlays[10] = {
        "bk_cultivated", "bk_urban_light", "bk_urban_heavy", "bk_urban_light_ruin", "bk_urban_heavy_ruin",
        "bk_river",      "bk_forest",      "bk_road",        "bk_road_improved",    "bk_railroad"};
    for (int i = 0; i < 10; ++i)
        save(overlays[i], terrain_overlay(i));
    save("arrowheads", arrowheads());
    // The result can be ignored here, because font_sheet has already counted a missing font in
    // `failures`.
    font_sheet("qenfont", "DejaVuSansMono.ttf", false);
    font_sheet("qenboldfont", "DejaVuSansMono-Bold.ttf", true);
    save("screws", screws());
    // In the order of the themes in microtiles; the misc sheet must stay at index 4, where the
    // fixed colours are painted.
    static const char* const micro[8] = {"microtiles_h_urban", "microtiles_hills", "microtiles_l_urban",
                                         "microtiles_marsh",   "microtiles_misc",  "microtiles_mountain",
                                         "microtiles_sandy",   "microtiles_water"};
    for (int i = 0; i < 8; ++i)
        save(micro[i], microtiles(i));
    save("equipment256", equipment_sheet());
    save("combatviewstuff", combat_view_stuff());
    save("panthers256", landscape(580, 276, 5, true));
    save("qen_about", about_picture());
    save("news", news_picture());
    save("all_units", all_units_picture());
    save("reinforcements", reinforcements_picture());
    save("replacements", replacements_picture());
    save("ts_bitmap", map_picture());
    save("Border Crossing", border_crossing_picture());
    save("Harrow Gap", harrow_gap_picture());
    save("Grand Campaign", grand_campaign_picture());
    // Walks the cursor ids as numbers from north to box, both included, and names each file by its
    // resource name.
    for (int i = int(plat::CursorId::north); i <= int(plat::CursorId::box); ++i)
        save(plat::cursor_resource_name(plat::CursorId(i)), plat::cursor_picture(plat::CursorId(i)));
    save("ASHFALL_ICO", plat::program_icon());
    // These builders add their own results to the same count. Unlike out_dir, the folder handed to
    // them ends with a slash.
    failures += make_terrain_sheets(out_dir + "/graphics/");
    failures += make_unit_pictures(out_dir + "/graphics/");
    failures += make_logo_movie(out_dir + "/");

    write_text_file(out_dir + "/Harnox.hlp", help_text);
    // game_path is written without a closing slash and cd_path with one.
    write_text_file(out_dir + "/registry.ini", "[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=" + out_dir +
                                                   "\ncd_path=" + out_dir + "/\n");
    // Returning here keeps the stamp from being written after a failed run. It is the last file
    // made, and if the stamp itself cannot be written the exit code is 1 as well.
    if (failures)
        return 1;
    write_text_file(out_dir + "/graphics/assets.stamp", "made by make_assets\n");
    return failures ? 1 : 0;
}
