// The unit pictures: 110 large and 110 small icon sets (a counter per unit type, NATO-style
// symbols on the colour of the set), the 3d figures of every picture slot in four tints
// (six facings side by side) and the coloured 3d bases.
#include <cstring>
#include <map>
#include <string>

#include "make_assets_art.h"
#include "make_assets_parts.h"
#include "world/equipment.h"
#include "world/unit_types.h"

namespace art {
namespace {

// Everything is drawn from shapes and hashes in memory and then written out, with
// make_unit_pictures at the end driving the whole run. For counters, set_colour picks the
// background, ink_on the symbol colour, and unit_symbol builds the symbol from words found in the
// type's name. For figures, figure_of_slot turns equipment flags into a shape, figure_frame draws
// it once per facing, and outline_figures edges the finished strip. The small counters, figures
// and bases lie on this key colour; the outline step takes any pixel of that value as empty
// ground, so figures must not be painted with it.
constexpr uint32_t key = white;

uint32_t set_colour(int k)
{
    static constexpr uint32_t base[22] = {
        0x4A6A9A, 0x8A6440, 0x8A8A84, 0x5E7A44, 0xA04434, 0x7C9AC0, 0xD8D4C8, 0xC8B050, 0xB89A70, 0x8AA468, 0x3E5430,
        0x6A5A8A, 0x4A8A8A, 0xA87A4A, 0x7A4A3A, 0x5A6A5A, 0x9A8A5A, 0x6A7A9A, 0xB07A6A, 0x4A4A5A, 0x8A9A7A, 0xA09A8A};
    // Five consecutive sets share one base colour, each darker than the last. Set 7 gives colour 1
    // and shade 2, an ink weight of 72; shade 0 is the pure base. The clamp keeps the table index
    // valid for any k above the last set.
    const int c = std::clamp(k / 5, 0, 21), shade = k % 5;
    return mix(base[c], pal::ink, shade * 36);
}

uint32_t ink_on(uint32_t bg)
{
    // Weighted brightness from 0 to 255, green counting most. 0xD8D4C8 gives (648 + 1272 + 200) /
    // 10 = 212 and gets dark ink; 0x3E5430 gives 73 and gets the pale one.
    const int lum = int(((bg >> 16) & 0xFF) * 3 + ((bg >> 8) & 0xFF) * 6 + (bg & 0xFF)) / 10;
    return lum > 110 ? pal::ink : pal::pale;
}

// The match is case-sensitive and finds parts of words, so "Cav" also hits "Cavalry", while "Tank"
// does not hit "Antitank".
bool has(const char* name, const char* word) { return std::strstr(name, word) != nullptr; }

// The symbol of a unit type inside the frame (l, t)-(r, b), NATO style.
void unit_symbol(Surface& s, int l, int t, int r, int b, int type, uint32_t c)
{
    // The type indexes the name table directly, even for the embarked types that never use the
    // name, so it must be a valid index there.
    const char* n = unit_type_names[type];
    // Right and bottom are exclusive: the last pixel inside the box is (r - 1, b - 1).
    const double w = r - l, h = b - t, cx = l + w / 2, cy = t + h / 2;
    const double lw = 1.0;
    const auto oval = [&]() {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                const double dx = (x + 0.5 - cx) / (w * 0.36), dy = (y + 0.5 - cy) / (h * 0.3);
                const double d = std::hypot(dx, dy);
                // Distance is 1 on the rim, and the ring is about 1.6 pixels thick measured on the
                // shorter radius. In the large 15 x 10 box that radius is 3, so pixels from 0.47
                // outwards are set; in the small 7 x 5 box it is 1.5, the lower limit falls below
                // zero and the oval comes out solid.
                if (d <= 1 && d > 1 - 1.6 / std::min(w * 0.36, h * 0.3))
                    put(s, x, y, c);
            }
    };
    const auto cross = [&]() {
        line(s, l, t, r - 1, b - 1, lw, c);
        line(s, l, b - 1, r - 1, t, lw, c);
    };
    const auto slash = [&]() { line(s, l, b - 1, r - 1, t, lw, c); };
    const auto dot = [&](double size) { disc(s, cx, cy, size, c); };
    // The wheels sit below the bottom edge of the box, so the caller must leave room under it.
    const auto wheels = [&]() {
        disc(s, l + w * 0.3, b + 1.2, 0.9, c);
        disc(s, l + w * 0.7, b + 1.2, 0.9, c);
    };

    if (type >= 125) {  // embarked: a dashed frame and the carrier
        for (int x = l; x < r; x += 2) {
            put(s, x, t - 1, c);
            put(s, x, b, c);
        }
        if (type == 125)
            line(s, l + 2, cy + 1, r - 3, cy + 1, 2, c), line(s, cx, cy - 3, cx, cy, 1, c);
        else if (type == 126)
            line(s, l + 1, cy, r - 2, cy, 1, c), line(s, l + 3, cy - 2, l + 3, cy + 2, 1, c),
                line(s, r - 4, cy - 2, r - 4, cy + 2, 1, c);
        else
            line(s, l + 2, cy, r - 3, cy, 1, c), line(s, cx, cy - 3, cx, cy + 3, 1, c);
        return;
    }
    // A type without a name keeps the plain counter that icon_set has already painted.
    if (!*n)
        return;
    // Aircraft and ships have no frame.
    const bool air = has(n, "Fighter") || has(n, "Bomber") || has(n, "Naval Attack") || std::strcmp(n, "Air") == 0;
    // "Naval" also occurs in aircraft names such as Naval Attack, so the aircraft words rule it
    // out here.
    const bool ship =
        (has(n, "Naval") && !has(n, "Attack") && !has(n, "Fighter") && !has(n, "Bomber")) || has(n, "Naval Task");
    // Aircraft are settled before ships, so a name that fits both gets the aircraft symbol. The
    // bare name "Air" is compared whole because as a part it would also catch Airborne and Anti
    // Air.
    if (air) {
        line(s, l + 1, cy, r - 2, cy, 1.2, c);
        line(s, cx - w * 0.12, cy - h * 0.35, cx - w * 0.12, cy + h * 0.35, 1.2, c);
        line(s, r - 3, cy - 2, r - 3, cy + 2, 1, c);
        if (has(n, "Bomber"))
            disc(s, cx + w * 0.15, cy, 1.2, c);
        if (has(n, "Jet"))
            line(s, l + 1, cy - 2, l + 1, cy + 2, 1, c);
        return;
    }
    if (ship) {
        polygon(s, 0, 0, {{double(l), cy}, {double(r), cy}, {r - w * 0.15, b - 1.0}, {l + w * 0.15, b - 1.0}}, c);
        fill(s, Rect{int(cx - 2), int(cy - h * 0.35), int(cx + 2), int(cy)}, c);
        if (has(n, "Carrier"))
            fill(s, Rect{l, int(cy - 1), r, int(cy)}, c);
        return;
    }
    // From here on the marks add up instead of excluding each other, apart from headquarters. A
    // Mechanized type gets both oval and cross, a Motorcycle type both slash and wheels.
    frame(s, Rect{l - 1, t - 1, r + 1, b + 1}, c);
    // "Amored" is listed separately because a name spelled that way does not contain "Armor".
    const bool armor = has(n, "Tank") || has(n, "Armor") || has(n, "Armored") || has(n, "Amored") ||
                       has(n, "Mechanized") || has(n, "Assault Gun") || has(n, "Combat Command") ||
                       has(n, "Kampfgruppe");
    // Headquarters return early, so no arm-of-service mark covers the filled corner block.
    if (type <= 1 || has(n, "Headquarters")) {
        line(s, l - 1, b, l - 1, b + 3, 1, c);
        fill(s, Rect{l + 2, t + 2, int(cx), int(cy)}, c);
        return;
    }
    if (armor)
        oval();
    if (has(n, "Infantry") || has(n, "Mechanized") || has(n, "Parachute") || has(n, "Glider Inf") || has(n, "Marine") ||
        has(n, "Bicycle") || has(n, "Ski") || has(n, "Security") || has(n, "Border") || has(n, "Irregular") ||
        has(n, "Special") || has(n, "Reserve") || has(n, "Battlegroup") || has(n, "Task Force") ||
        has(n, "Kampfgruppe") || has(n, "Military Police") || has(n, "Combat Command"))
        cross();
    // The slash lies exactly on one diagonal of the cross, so it changes nothing on a type that
    // already has one.
    if (has(n, "Cavalry") || has(n, "Recon") || has(n, "Motorcycle") || has(n, "Cav"))
        slash();
    // The lower limit keeps the dot visible in small icons: a height of 10 gives radius 1.6, but a
    // height of 5 would give only 0.8 and is raised to 1.2.
    if (has(n, "Artillery") || has(n, "Arty") || has(n, "Rocket") || has(n, "Mortar"))
        dot(std::max(1.2, h * 0.16));
    if (has(n, "Rocket"))
        line(s, cx + 3, cy + 2, cx + 3, cy - 3, 1, c);
    if (has(n, "Mortar"))
        line(s, cx, cy, cx, t + 1.0, 1, c);
    if (has(n, "Antitank"))
        line(s, l, b - 1, cx, t, lw, c), line(s, cx, t, r - 1, b - 1, lw, c);
    if (has(n, "Anti Air") || has(n, "Anti Aircraft")) {
        for (int x = l; x < r; ++x) {
            // A parabola: dx runs from about -1 to 1, so the arc starts near the bottom edge and
            // peaks in the middle. With a height of 10 it rises 6 pixels.
            const double dx = (x + 0.5 - cx) / (w / 2);
            put(s, x, int(b - 1 - (1 - dx * dx) * h * 0.6), c);
        }
    }
    if (has(n, "Engineer") || has(n, "Railroad Repair")) {
        line(s, l + 2, cy - 1, r - 3, cy - 1, 1, c);
        for (double x : {l + 2.0, cx, r - 3.0})
            line(s, x, cy - 1, x, cy + 2, 1, c);
    }
    if (has(n, "Machine") || has(n, "Hvy Wpns"))
        line(s, cx - 2, cy, cx + 2, cy, 1, c), line(s, cx, cy - 2, cx, cy + 2, 1, c);
    if (has(n, "Mountain"))
        polygon(s, 0, 0, {{cx - 3, b - 1.0}, {cx, b - 4.0}, {cx + 3, b - 1.0}}, c);
    if (has(n, "Parachute") || has(n, "Airborne") || has(n, "Glider"))
        for (int x = int(cx - 3); x <= int(cx + 3); ++x)
            put(s, x, int(t + 1 + std::abs(x + 0.5 - cx) * 0.4), c);
    if (has(n, "Motor") || has(n, "Transport") || has(n, "Bicycle"))
        wheels();
    if (has(n, "Train") || has(n, "Rail"))
        for (int x = l; x < r; x += 3)
            put(s, x, b + 1, c);
    // Pairs of columns alternate between rows b - 2 and b - 1, which makes a wave: columns 4 and 5
    // are high, 6 and 7 low.
    if (has(n, "Amphib") || has(n, "Marine") || has(n, "Ferry"))
        for (int x = l + 1; x < r - 1; ++x)
            put(s, x, int(b - 2 + ((x / 2) % 2)), c);
    if (has(n, "Fixed") || has(n, "Coastal"))
        line(s, l + 1, b - 2, r - 2, b - 2, 1, c);
    if (has(n, "Chemical"))
        for (int y = t + 1; y < b - 1; ++y)
            put(s, l + 2, y, c);
    if (has(n, "Ski"))
        line(s, l + 2, b + 1, cx - 1, b + 1, 1, c), line(s, cx + 1, b + 1, r - 3, b + 1, 1, c);
}

Surface icon_set(int k, bool small)
{
    const uint32_t bg = set_colour(k), c = ink_on(bg);
    const uint32_t light = mix(bg, pal::pale, 90), dark = mix(bg, pal::ink, 110);
    if (!small) {
        // Sixteen columns by eight rows of 31-pixel cells, one per type. Type 20 lands in column
        // 4, row 1, at (124, 31).
        Surface s(496, 248, bg);
        for (int t = 0; t < 128; ++t) {
            const int x = 31 * (t % 16), y = 31 * (t / 16);
            fill(s, Rect::xywh(x, y, 31, 31), bg);
            bevel(s, Rect::xywh(x, y, 31, 31), light, dark, 1);
            frame(s, Rect::xywh(x, y, 31, 31), pal::ink);
            unit_symbol(s, x + 8, y + 10, x + 23, y + 20, t, c);
        }
        return s;
    }
    // Cells are 17 x 16 here, with an 11 x 10 counter set in by 3 pixels, so key colour remains
    // around each. Type 20 starts at (71, 19).
    Surface s(272, 128, key);
    for (int t = 0; t < 128; ++t) {
        const int x = 17 * (t % 16) + 3, y = 16 * (t / 16) + 3;
        fill(s, Rect::xywh(x, y, 11, 10), bg);
        frame(s, Rect::xywh(x, y, 11, 10), dark);
        unit_symbol(s, x + 2, y + 2, x + 9, y + 7, t, c);
    }
    return s;
}

// ---- 3d figures ----

enum class Figure { troops, tank, truck, gun, aircraft, ship, headquarters };

Figure figure_of_slot(int slot)
{
    // This slot is fixed before the equipment table is searched, so no entry there can change it.
    if (slot == 211)
        return Figure::headquarters;
    for (int i = 0; i < EQUIPMENT_TYPE_COUNT; ++i) {
        const equipment_type& e = equipment_types[i];
        // The first entry that uses the slot and is not a header decides; later ones sharing the
        // picture are ignored.
        if (int(e.picture_3d) != slot || (e.flags & EQUIPMENT_FLAG_HEADER))
            continue;
        // The order of the tests is the priority when several flags are set: an armored type with
        // a range becomes a tank, not a gun. A slot that no entry uses falls through to troops.
        if (e.flags & EQUIPMENT_FLAGS_AIRCRAFT)
            return Figure::aircraft;
        if (e.flags & EQUIPMENT_FLAGS_SHIP)
            return Figure::ship;
        if (e.flags & EQUIPMENT_FLAG_ARMORED)
            return Figure::tank;
        if (e.flags & EQUIPMENT_FLAG_RANGE)
            return Figure::gun;
        if (e.flags & (EQUIPMENT_FLAG_MOTORIZED | EQUIPMENT_FLAG_TRANSPORT))
            return Figure::truck;
        return Figure::troops;
    }
    return Figure::troops;
}

constexpr uint32_t tints[4] = {0x7E7C74, 0x5E6236, 0xA88A64, 0xB8A050};
// Parallel to tints: the letter at the same index ends the file name of that tint.
constexpr char tint_letters[4] = {'g', 'o', 't', 'y'};

// One facing of a figure into the frame at (fx, 0), fw x fh. Facing 0 N .. 5 NW.
void figure_frame(Surface& s, int fx, int fw, int fh, Figure f, int facing, uint32_t body, uint32_t seed)
{
    const uint32_t light = mix(body, pal::pale, 80), dark = mix(body, pal::ink, 120);
    const bool end_on = facing == 0 || facing == 3;         // seen from behind or in front
    const int dir = (facing == 4 || facing == 5) ? -1 : 1;  // facing left or right
    const double k = fw / 36.0;                             // shapes are laid out for 36-pixel frames
    const double cx = fx + fw / 2.0, base = fh - 3 * k;
    // The seed varies the length from 0.55 to 0.75 of the frame width, and the end-on views use
    // half of it. With 54-pixel frames that is 29.7 to 40.5 pixels seen from the side.
    const double len = (0.55 + (seed % 5) * 0.05) * fw * (end_on ? 0.5 : 1.0);
    // Turns a height above the ground line, in layout units, into a pixel row; rows grow
    // downwards, hence the minus.
    const auto up = [&](double v) { return base - v * k; };
    // Left and right are offsets from the frame centre, but top and bottom are absolute rows,
    // normally from up() or base.
    const auto hull = [&](double l, double t, double r, double b, uint32_t c) {
        fill(s, Rect{int(cx + l), int(t), int(cx + r), int(b)}, c);
    };
    switch (f) {
    case Figure::tank: {
        const double hl = len / 2;
        hull(-hl, up(7), hl, base, dark);
        hull(-hl + k, up(9), hl - k, up(6), body);
        hull(-hl * 0.45, up(13), hl * 0.45, up(9), light);
        if (!end_on)
            line(s, cx, up(11), cx + dir * (hl + 5 * k), up(11 + double(seed % 3)), 1.5 * k, dark);
        else
            disc(s, cx, up(11), 1.3 * k, pal::ink);
        for (double x = -hl + 2 * k; x < hl - k; x += 3 * k)
            disc(s, cx + x, up(1.5), 1.2 * k, pal::ink);
        break;
    }
    case Figure::truck: {
        const double hl = len / 2;
        hull(-hl, up(9), hl * 0.35, up(2), body);
        // Drawn after the body because, facing left, the cab overlaps the body's left end and has
        // to cover it.
        if (!end_on)
            hull(dir > 0 ? hl * 0.35 : -hl - k, up(7), dir > 0 ? hl : -hl * 0.35 - k, up(2), light);
        disc(s, cx - hl * 0.6, up(1.5), 1.8 * k, pal::ink);
        disc(s, cx + hl * 0.6, up(1.5), 1.8 * k, pal::ink);
        break;
    }
    case Figure::gun: {
        const double hl = len / 2;
        disc(s, cx, up(3), 2.6 * k, pal::ink);
        hull(-hl * 0.5, up(6), hl * 0.5, up(3), body);
        if (!end_on)
            line(s, cx, up(5), cx + dir * hl, up(12), 1.6 * k, dark);
        else
            disc(s, cx, up(8), 1.4 * k, dark);
        // The trail runs to the ground on the side opposite the barrel.
        line(s, cx, up(3), cx - dir * hl, base, k, dark);
        break;
    }
    case Figure::aircraft: {
        const double hl = len / 2;
        if (end_on) {
            hull(-hl, up(12), hl, up(10), body);
            disc(s, cx, up(11), 2.2 * k, dark);
        } else {
            hull(-hl, up(13), hl, up(10), body);
            line(s, cx - dir * hl * 0.1, up(15), cx + dir * hl * 0.2, up(8), 2.2 * k, light);
            line(s, cx - dir * hl, up(11), cx - dir * hl, up(16), 1.5 * k, dark);
        }
        disc(s, cx, up(1), 1.5 * k, 0x4A4640);  // its shadow on the ground
        break;
    }
    case Figure::ship: {
        const double hl = len / 2 + 2 * k;
        polygon(s, 0, 0, {{cx - hl, up(5)}, {cx + hl, up(5)}, {cx + hl * 0.8, base}, {cx - hl * 0.8, base}}, dark);
        hull(-hl * 0.3, up(10), hl * 0.3, up(5), body);
        line(s, cx, up(10), cx, up(15), k, pal::ink);
        break;
    }
    // Neither the direction nor the length is used, so all six facings look the same.
    case Figure::headquarters: {
        polygon(s, 0, 0, {{cx - 7 * k, base}, {cx, up(9)}, {cx + 7 * k, base}}, body);
        line(s, cx, up(9), cx, base, k, dark);
        line(s, cx + 5 * k, base, cx + 5 * k, up(16), k, pal::ink);
        fill(s, Rect{int(cx + 6 * k), int(up(16)), int(cx + 11 * k), int(up(13))}, pal::red);
        break;
    }
    case Figure::troops:
    default: {
        const int count = 2 + int(seed % 2);
        for (int i = 0; i < count; ++i) {
            // Spreads the men evenly about the centre, 5 units apart: three stand at -5, 0 and 5,
            // two at -2.5 and 2.5.
            const double x = cx + (i - (count - 1) / 2.0) * 5 * k;
            disc(s, x, up(11), 1.6 * k, light);
            fill(s, Rect{int(x - 1.5 * k), int(up(9)), int(x + 2 * k), int(up(3))}, body);
            // On odd facings the feet move by one unit, apart when dir is 1 and together when it
            // is -1; on even facings the legs are straight.
            line(s, x - k, up(3), x - k - dir * (facing % 2) * k, base, k, dark);
            line(s, x + k, up(3), x + k + dir * (facing % 2) * k, base, k, dark);
            if (!end_on)
                line(s, x + dir * 1.5 * k, up(8), x + dir * 4 * k, up(12), k, pal::ink);
        }
        break;
    }
    }
}

// A dark edge around every figure, so that it reads on any ground.
void outline_figures(Surface& s)
{
    // Neighbours are read from s and the edge is written to a copy. Writing into s would make each
    // new edge pixel count as figure, and the outline would spread across the ground.
    Surface out = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            if (s.at(x, y) != key)
                continue;
            for (int d = 0; d < 4; ++d) {
                const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                // The last test stops a figure from casting an edge into the next facing: column
                // 53 ignores column 54. The 54 must stay equal to fw in figure_picture.
                if (nx >= 0 && ny >= 0 && nx < s.w && ny < s.h && s.at(nx, ny) != key && (nx / 54 == x / 54)) {
                    out.at(x, y) = pal::ink;
                    break;
                }
            }
        }
    s = std::move(out);
}

Surface figure_picture(int slot, int tint)
{
    // Height is 36, 38, 40 or 42. Both hashes take only the slot and constants, not the tint, so
    // the four tints of a slot share size and shape.
    const int fw = 54, fh = 36 + int(hash3(uint32_t(slot), 1, 2) % 4) * 2;
    Surface s(6 * fw, fh, key);
    const Figure f = figure_of_slot(slot);
    for (int facing = 0; facing < 6; ++facing)
        figure_frame(s, facing * fw, fw, fh, f, facing, tints[tint], hash3(uint32_t(slot), 7, 3));
    outline_figures(s);
    return s;
}

Surface bases()
{
    Surface s(56, 704, key);
    for (int c = 0; c < 22; ++c) {
        // Multiplying by 5 picks shade 0 of each colour, so there is one base per colour in a
        // stack of 32-row cells.
        const uint32_t colour = set_colour(c * 5), rim = mix(colour, pal::ink, 120);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 56; ++x) {
                const double dx = (x + 0.5 - 28) / 26, dy = (y + 0.5 - 16) / 11;
                const double d = dx * dx + dy * dy;
                // d is a squared distance, so the rim begins at about 0.85 of the radius, the root
                // of 0.72. Pixels outside the ellipse keep the key colour.
                if (d <= 1)
                    s.at(x, c * 32 + y) = d > 0.72 ? rim : colour;
            }
    }
    return s;
}

}  // namespace

int make_unit_pictures(const std::string& dir)
{
    int failures = 0;
    // A failed save is only counted and the run goes on, so the return value is the number of
    // pictures not written, and 0 means all were.
    const auto save = [&](const std::string& name, const Surface& s) {
        failures += save_picture(dir, name, s) ? 0 : 1;
    };
    static const char* const colours[11] = {"blue",  "brown",  "gray", "green",   "red",    "bluelt",
                                            "white", "yellow", "tan",  "greenlt", "greendk"};
    for (int k = 0; k < 110; ++k) {
        const int c = k / 5;
        // Eight bytes just hold the longest names, such as "greenlt", with the closing zero; a
        // longer name would be cut off.
        char colour[8];
        if (c < 11)
            std::snprintf(colour, sizeof colour, "%s", colours[c]);
        else
            std::snprintf(colour, sizeof colour, "%03d", c + 1);
        const std::string name = std::string("units_1_") + colour + "_" + std::to_string(k % 5);
        save(name, icon_set(k, false));
        save("s_" + name, icon_set(k, true));
    }
    std::map<std::string, int> written;
    for (int slot = 0; slot < EQUIPMENT_PICTURE_COUNT; ++slot) {
        const std::string name = equipment_3d_picture_names[slot];
        // Slots may share a picture name. The first slot with it sets the figure, and later ones
        // are skipped so that they don't overwrite its files.
        if (written.count(name))
            continue;
        written[name] = slot;
        for (int t = 0; t < 4; ++t)
            save(name + tint_letters[t], figure_picture(slot, t));
    }
    save("d3_bases", bases());
    return failures;
}

}  // namespace art
