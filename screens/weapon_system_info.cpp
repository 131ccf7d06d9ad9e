/*
 * Formats and draws equipment rows for lists, and shows a box about one equipment type. For the
 * box, describe_weapon_system turns the record into a title, lines and a height without drawing,
 * draw_weapon_system_info lays them out and returns the exit button's place, and
 * show_weapon_system_info runs the loop that tests the mouse against that place. The height is
 * counted from flags, not from the lines, so the sentence tables and SENTENCE_FLAGS have to be
 * changed together.
 */
#include "screens/weapon_system_info.h"

#include <bit>
#include <cstring>

#include "screens/list_screen.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

// The flags that each add a sentence and 9 pixels to the panel.
constexpr uint32_t SENTENCE_FLAGS =
    EQUIPMENT_FLAG_RECON | EQUIPMENT_FLAG_NEEDS_TRANSPORT | EQUIPMENT_FLAG_ENGINEER | EQUIPMENT_FLAG_TRANSPORT |
    EQUIPMENT_FLAG_SLOW | EQUIPMENT_FLAG_MOTORIZED | EQUIPMENT_FLAG_RANGE | EQUIPMENT_FLAG_SMALL_WARSHIP |
    EQUIPMENT_FLAG_WARSHIP | EQUIPMENT_FLAG_LARGE_WARSHIP | EQUIPMENT_FLAG_CARRIER | EQUIPMENT_FLAG_AIRCRAFT_LOW |
    EQUIPMENT_FLAG_AIRCRAFT_HIGH | EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAG_RAIL_REPAIR | EQUIPMENT_FLAG_NIGHT |
    EQUIPMENT_FLAG_ANTI_SHIPPING | EQUIPMENT_FLAG_ATOMIC | EQUIPMENT_FLAG_MOTORIZED_SLOW |
    EQUIPMENT_FLAG_MOTORIZED_FAST;

struct FlagSentence {
    uint32_t flag;
    const char* text;
};

constexpr FlagSentence WARSHIP_SENTENCES[] = {
    {EQUIPMENT_FLAG_SMALL_WARSHIP, "This is a small warship."},
    {EQUIPMENT_FLAG_WARSHIP, "This is a warship."},
    {EQUIPMENT_FLAG_LARGE_WARSHIP, "This is a large warship."},
    {EQUIPMENT_FLAG_CARRIER, "This warship can be used to base aircraft."},
};

// Used for aircraft and other types alike, after their own lines. A flag added here must join
// SENTENCE_FLAGS too, or its line is drawn without the 9 pixels it needs.
constexpr FlagSentence COMMON_SENTENCES[] = {
    {EQUIPMENT_FLAG_RECON, "This equipment has a recon capability."},
    {EQUIPMENT_FLAG_NEEDS_TRANSPORT, "This equipment requires transport."},
    {EQUIPMENT_FLAG_ENGINEER, "This equipment has an engineering capability."},
    {EQUIPMENT_FLAG_TRANSPORT, "This equipment has a transport capability."},
    {EQUIPMENT_FLAG_SLOW, "This equipment moves slowly."},
    {EQUIPMENT_FLAG_MOTORIZED, "This equipment is motorized."},
    {EQUIPMENT_FLAG_MOTORIZED_SLOW, "This equipment is motorized (slow)."},
    {EQUIPMENT_FLAG_MOTORIZED_FAST, "This equipment is motorized (fast)."},
    {EQUIPMENT_FLAG_RAIL_REPAIR, "This equipment can repair rails."},
};

// A name that fills all 24 characters has no terminator, so the length is bounded by the array.
std::string field(const char (&f)[24]) { return std::string(f, strnlen(f, sizeof f)); }

std::string value_line(const char* what, int value) { return std::string(format_text("%s: %d", what, value)); }

void add_sentences(std::vector<std::string>& lines, uint32_t flags, const FlagSentence* first,
                   const FlagSentence* last)
{
    for (const FlagSentence* f = first; f != last; ++f)
        if (flags & f->flag)
            lines.emplace_back(f->text);
}

void draw_equipment_icon(Display& d, int equipment, int x, int y)
{
    int sx = 0, sy = 0;
    get_equipment_icon_cell(equipment, sx, sy);
    blit_masked(d.back_buffer, x, y, 48, 12, d.equipment_sheet, sx, sy, false);
}

}  // namespace

// A header type gives its bare name, uncut and without counts. Otherwise 12 of 20 puts "12/20 "
// before the name, unless have is EQUIPMENT_ROW_NAME_ONLY, and the result goes through
// shorten_text.
std::string equipment_row_text(int equipment, int have, int need)
{
    if (!is_in_range(equipment, 0, EQUIPMENT_TYPE_COUNT - 1))
        return "";
    const equipment_type& t = equipment_types[equipment];
    const std::string name = field(t.name);
    if (t.flags & EQUIPMENT_FLAG_HEADER)
        return name;
    // Two ints of up to 11 characters, a slash, a space, 24 name characters and the terminator
    // come to 49 bytes, so nothing is cut here.
    char text[132];
    if (have == EQUIPMENT_ROW_NAME_ONLY)
        std::snprintf(text, sizeof text, "%s", name.c_str());
    else
        std::snprintf(text, sizeof text, "%d/%d %s", have, need, name.c_str());
    return std::string(shorten_text(text, 26));
}

// Headers are centred text without button or icon. In other rows the 48 pixel icon ends at x + 52,
// leaving 8 pixels before the text.
void draw_equipment_row(Display& d, int x, int y, int equipment, int have, int need)
{
    if (!is_in_range(equipment, 0, EQUIPMENT_TYPE_COUNT - 1))
        return;
    const std::string text = equipment_row_text(equipment, have, need);
    if (equipment_types[equipment].flags & EQUIPMENT_FLAG_HEADER) {
        draw_normal_text_centred(d, text, x + 136, y + 5, 1);
        return;
    }
    draw_wide_button(d, x, y, 0, 1);
    draw_equipment_icon(d, equipment, x + 4, y + 3);
    draw_normal_text(d, text, x + 60, y + 5, 1);
}

// Five lines are there for any type: origin, anti armor, anti personnel, anti air and defense. The
// range in hexes is passed in, as the record is read only for kilometers.
WeaponSystemInfo describe_weapon_system(const equipment_type& t, int range_hexes)
{
    WeaponSystemInfo info;
    info.title = field(t.name);
    const uint32_t f = t.flags;
    const bool aircraft = (f & EQUIPMENT_FLAGS_AIRCRAFT) != 0;
    std::vector<std::string>& lines = info.lines;
    lines.push_back(field(t.origin));
    lines.push_back(value_line("Anti Armor Strength", t.anti_armor));
    lines.push_back(value_line("Anti Personnel Strength", t.anti_personnel));
    if (f & EQUIPMENT_FLAG_RANGE)
        lines.emplace_back(format_text("%s: %d %s (%d %s).", aircraft ? "Combat radius" : "Bombardment range",
                                       t.range_km, "kilometers", range_hexes, "hexes"));
    if (aircraft) {
        lines.push_back(value_line("Anti Air Strength", t.anti_air));
        lines.push_back(value_line("Defense Strength", t.defense));
        // The active flag is tested before the altitude, so a high-flying fighter is still called
        // a fighter. With neither anti armor nor anti personnel strength it is an interceptor.
        if (f & EQUIPMENT_FLAG_ACTIVE)
            lines.emplace_back(t.anti_armor == 0 && t.anti_personnel == 0 ? "This is an interceptor aircraft."
                                                                          : "This is a fighter bomber.");
        else if (f & EQUIPMENT_FLAG_AIRCRAFT_HIGH)
            lines.emplace_back("This is a high altitude bomber.");
        else
            lines.emplace_back("This is a low altitude bomber.");
        // Built here, not with the tables above, because the anti-shipping line depends on
        // anti_personnel: 0 means naval targets only.
        const FlagSentence air[] = {
            {EQUIPMENT_FLAG_NIGHT, "This aircraft has a night/all weather capability."},
            {EQUIPMENT_FLAG_CARRIER_BASED, "This aircraft can be carrier based."},
            {EQUIPMENT_FLAG_ANTI_SHIPPING, t.anti_personnel == 0 ? "This aircraft can only attack naval units."
                                                                 : "This aircraft has an anti-shipping capability."},
            {EQUIPMENT_FLAG_ATOMIC, "This aircraft may make atomic attacks."},
        };
        add_sentences(lines, f, std::begin(air), std::end(air));
    } else {
        std::string aa = value_line("Anti Air Strength", t.anti_air);
        if (f & EQUIPMENT_FLAG_HIGH_AA)
            aa += " (High Altitude)";
        else if (t.anti_air != 0)
            aa += " (Low Altitude)";
        lines.push_back(aa);
        add_sentences(lines, f, std::begin(WARSHIP_SENTENCES), std::end(WARSHIP_SENTENCES));
        std::string defence = value_line("Defense Strength", t.defense);
        if (f & EQUIPMENT_FLAG_ARMORED)
            defence += " (Armored)";
        defence += (f & EQUIPMENT_FLAG_ACTIVE) ? " (Active defender)" : " (Passive defender)";
        lines.push_back(defence);
    }
    add_sentences(lines, f, std::begin(COMMON_SENTENCES), std::end(COMMON_SENTENCES));
    // 141 covers the five fixed lines. A recon, motorized ground type with a range has three
    // counted flags: 141 + 27 = 168. The armored, active and high altitude notes extend existing
    // lines, so their flags are not counted.
    info.height = 141 + 9 * std::popcount(f & SENTENCE_FLAGS);
    return info;
}

plat::Point draw_weapon_system_info(Shell& s, int equipment)
{
    if (!is_equipment_type_valid(equipment))
        return {};
    Display& d = *s.display;
    const WeaponSystemInfo info = describe_weapon_system(equipment_types[equipment],
                                                         get_equipment_range_hexes(*s.world, equipment));
    // The dialog rectangle is read before the box opens and put back once the button is drawn, so
    // the caller's rectangle stays in force.
    int rx = 0, ry = 0, rw = 0, rh = 0;
    get_dialog_rect(d, rx, ry, rw, rh);
    int x = 0, y = 0, w = WEAPON_SYSTEM_INFO_WIDTH, h = info.height;
    open_dialog_box(s, info.title, x, y, w, h, 0, 1, 1, 1);
    const int cx = x + w / 2, y0 = y + 31;
    draw_equipment_icon(d, equipment, cx - 24, y + 23);
    for (size_t i = 0; i < info.lines.size(); ++i)
        draw_normal_text_centred(d, info.lines[i], cx, y0 + 9 * int(i + 1), 1);
    // Moving 12 pixels left centres the 25 pixel button. With a height of 168 and eight lines, the
    // last line is at y + 103 and the button at y + 131.
    const plat::Point exit{cx - 12, y + h - 37};
    draw_standard_button(d, exit.x, exit.y, 0, 1, 1);
    set_dialog_rect(d, rx, ry, rw, rh);
    draw_message_line(d, "Showing weapon system info.", 1);
    draw_help_line(d, "Click here to exit.", 1);
    present_back_buffer(d);
    return exit;
}

void show_weapon_system_info(Shell& s, int equipment)
{
    if (!s.world || !s.display || !is_equipment_type_valid(equipment))
        return;
    Display& d = *s.display;
    // Both keepers must be made before the drawing, which overwrites the message and help lines
    // and the screen under the box; they last until the function returns.
    const StatusLinesKeeper lines(s);
    BackdropKeeper keep(s);
    const plat::Point exit = draw_weapon_system_info(s, equipment);

    StatusMemory status;
    // These are the texts the drawing has just put on the two lines, so the strings must stay the
    // same in both places.
    status.remember("Click here to exit.", "Showing weapon system info.");
    begin_modal_loop(s);
    // Only the left button acts; right-button presses are dropped without a beep.
    const ScreenEnd end = run_box_loop(
        s,
        [&] {
            StatusTexts t;
            if (is_mouse_in_rect(d, exit.x, exit.y, 25, 25)) {
                t.help = "Click here to exit.";
                t.cursor = plat::CursorId::finger;
            }
            status.show(s, t);
        },
        [&](int right) {
            if (right)
                return true;
            // A left press away from the button is reported as not taken; one on it calls
            // close_screen first and then counts as taken.
            if (!track_button_press(d, exit.x, exit.y, 25, 25, 1))
                return false;
            close_screen(s);
            return true;
        });
    finish_box(s, end);
}
