/*
 * Draws the button grid beneath the unit panel, explains what is under the mouse, and carries out
 * clicks on the map and the panel. Button numbers tie it together: one number gives the grid
 * position, the icon, the help text and the action. Option buttons take their icon and wording
 * from the live view settings, so a change shows its new state when the button is next drawn.
 * Drawing in game mode records the number of rows, and help and clicks use that record to match
 * what is on screen. Deployment extras and reports go through optional hooks that are skipped when
 * empty.
 */
#include "shell/control_panel.h"

#include <algorithm>
#include <cstdio>

#include "rules/attack_orders.h"
#include "rules/movement.h"
#include "rules/turn.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/end_turn.h"
#include "shell/hit_test.h"
#include "shell/main_window.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/terrain_tiles.h"
#include "shell/text.h"
#include "shell/unit_panel.h"
#include "shell/view_options.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/undo.h"
#include "world/unit_types.h"

namespace {

// The rows of the last game-mode draw.
int g_rows_drawn = 2;

// The value is also the grid position, counted left to right in rows of four, and the index into
// the icon, help and message tables. Renumbering a button therefore means reordering those tables
// too. Numbers 20 to 27 have no name because they just post commands.
enum : int {
    B_PREV_UNIT = 0,
    B_NEXT_UNIT = 1,
    B_UNIT_DISPLAY = 2,
    B_END_TURN = 3,
    B_PREV_FORMATION = 4,
    B_NEXT_FORMATION = 5,
    B_FORMATION_REPORT = 6,
    B_UNDO_BUTTON = 7,
    B_GRID = 8,
    B_PLACE_NAMES = 9,
    B_POSSESSION = 10,
    B_SUPPLY = 11,
    B_UNIT_VISIBILITY = 12,
    B_WEATHER = 13,
    B_VIEW_SIZE = 14,
    B_HELP = 15,
    B_AIRFIELDS = 16,
    B_PORTS = 17,
    B_OBJECTIVES = 18,
    B_REVEAL_HQ = 19,
};

// The fixed icons; -1 for the option buttons.
constexpr int fixed_icons[control_panel_button_count] = {
    91, 90, -1, 12, 93, 92,  85,  4,   -1,  -1,  -1,  -1,  -1,  -1,
    -1, 89, -1, -1, -1, 138, 110, 111, 112, 113, 114, 115, 116, 149,
};

// Buttons 20..27 post these commands.
constexpr uint32_t posted_commands[8] = {40081, 40068, 40070, 40078, 40069, 40071, 40041, 40194};

bool is_3d() { return is_3d_view(view_settings().map_view_mode); }

int mode() { return game_settings().program_mode; }

// The modes in which the unit display button may be drawn; the other option buttons need game
// mode.
bool panel_mode(int m) { return m == PROGRAM_MODE_GAME || m == PROGRAM_MODE_DEPLOYMENT || m == PROGRAM_MODE_PLAYBACK; }

// The result is cut at 199 characters. The arguments must match the format as for printf, so
// strings are passed with c_str().
std::string fmt(const char* f, auto... a)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// The words are indexed by the setting's value. A null word marks a value with no wording, for
// which no sentence is made.
struct OptionSentence {
    const char* lead;
    const char* words[4];
};

// The sentences are static because callers keep the returned pointer. Null means the button has no
// such sentence; the unit display button is among these, as get_view_option_text words it
// separately.
const OptionSentence* sentence_of(int button)
{
    static const OptionSentence grid{"Grid overlay is", {"invisible", "visible"}};
    static const OptionSentence names{"Place names are", {"invisible", "visible", "floating"}};
    static const OptionSentence possession{"Current possession view option:", {"invisible", "visible", "borders"}};
    static const OptionSentence supply{"Current supply view option:", {"invisible", "sources", "trace"}};
    static const OptionSentence visibility{"Unit icons are currently", {"invisible", "visible"}};
    static const OptionSentence weather{"Weather is currently", {"invisible", nullptr, "visible"}};
    static const OptionSentence view{"The current mapview is",
                                     {"large 2d mode", "small 2d mode", "large 3d mode", "small 3d mode"}};
    static const OptionSentence airfields{"Airfields are currently", {nullptr, "not floating", "floating"}};
    static const OptionSentence ports{"Ports are currently", {nullptr, "not floating", "floating"}};
    static const OptionSentence objectives{"Objectives are currently", {nullptr, "not floating", "floating"}};
    switch (button) {
    case B_GRID: return &grid;
    case B_PLACE_NAMES: return &names;
    case B_POSSESSION: return &possession;
    case B_SUPPLY: return &supply;
    case B_UNIT_VISIBILITY: return &visibility;
    case B_WEATHER: return &weather;
    case B_VIEW_SIZE: return &view;
    case B_AIRFIELDS: return &airfields;
    case B_PORTS: return &ports;
    case B_OBJECTIVES: return &objectives;
    default: return nullptr;
    }
}

// Returns -1 for a button that is not tied to one setting, which run_control_panel_button uses to
// tell options from the rest. The unit display button also gives -1, because its setting depends
// on the view, so callers test for it by number.
int option_value(int button)
{
    const ViewSettings& c = view_settings();
    switch (button) {
    case B_GRID: return c.grid_view;
    case B_PLACE_NAMES: return c.place_names_view;
    case B_POSSESSION: return c.possession_view;
    case B_SUPPLY: return c.supply_view;
    case B_UNIT_VISIBILITY: return c.unit_visibility_view;
    case B_WEATHER: return c.weather_view;
    case B_VIEW_SIZE: return c.map_view_mode;
    case B_AIRFIELDS: return c.airfields_view;
    case B_PORTS: return c.ports_view;
    case B_OBJECTIVES: return c.objectives_view;
    default: return -1;
    }
}

// Returns -1 for a value without an icon, and draw_option_button then draws nothing.
int icon_of(int value, std::initializer_list<std::pair<int, int>> table)
{
    for (const auto& [v, icon] : table)
        if (v == value)
            return icon;
    return -1;
}

std::string current_unit_message(const World& w)
{
    return fmt("%s : %s.", "Current Unit", get_unit_full_name(w, w.current_unit).c_str());
}

// Options without a menu group: stored and the hexes they mark redrawn.
void set_floating_option(int32_t ViewSettings::*field, int value, int filter)
{
    // Stored before the notification, so that a redraw made in response sees the new value.
    view_settings().*field = value;
    notify(RefreshMapView{filter});
}

// Moves one option to its next value, then syncs the menu and shows the sentence for the new
// state. The sentence is built last because get_view_option_text reads the settings as they stand
// at that moment.
void change_option(Shell& s, int button)
{
    const ViewSettings& c = view_settings();
    set_busy_cursor(s, 1);
    switch (button) {
    // One button serves two settings: the unit bases in a 3d view and the unit icons in a 2d view.
    // Both switch between 1 and 2, and a value other than 1 becomes 1.
    case B_UNIT_DISPLAY:
        if (is_3d())
            set_option(s, option_group("Unit 3d Bases"), c.unit_bases_view == 1 ? 2 : 1, 0);
        else
            set_option(s, option_group("Unit Icons"), c.unit_icon_view == 1 ? 2 : 1, 0);
        refresh_unit_panel(s);
        notify(RefreshMapView{MAP_FILTER_UNITS});
        break;
    case B_GRID: set_option(s, option_group("Location Grid"), c.grid_view ? 0 : 1, 1); break;
    // Steps through three states and wraps: 0, 1, 2, then 0 again.
    case B_PLACE_NAMES: set_option(s, option_group("Place Names"), (c.place_names_view + 1) % 3, 1); break;
    case B_POSSESSION: set_option(s, option_group("Possession"), (c.possession_view + 1) % 3, 1); break;
    case B_SUPPLY: set_option(s, option_group("Supply"), (c.supply_view + 1) % 3, 1); break;
    case B_UNIT_VISIBILITY: set_option(s, option_group("Unit Visibility"), c.unit_visibility_view ? 0 : 1, 1); break;
    // Weather uses just 0 and 2 here; the value 1 has neither a word nor an icon, and a click
    // turns it into 2.
    case B_WEATHER: set_option(s, option_group("Weather"), c.weather_view == 2 ? 0 : 2, 1); break;
    case B_VIEW_SIZE: {
        // Swaps large and small without leaving 2d or 3d: 0 and 1 change places, as do 2 and 3. A
        // mode outside 0..3 falls back to 0, the large 2d view.
        static constexpr int next[4] = {1, 0, 3, 2};
        const int m = c.map_view_mode;
        set_map_view_mode(s, m >= 0 && m < 4 ? next[m] : 0, 1, 0);
        break;
    }
    // These three options switch between 1, not floating, and 2, floating. They have no menu
    // group, so they bypass set_option; the last argument is the filter sent with the map refresh.
    case B_AIRFIELDS: set_floating_option(&ViewSettings::airfields_view, c.airfields_view == 2 ? 1 : 2, 5); break;
    case B_PORTS: set_floating_option(&ViewSettings::ports_view, c.ports_view == 2 ? 1 : 2, 6); break;
    case B_OBJECTIVES: set_floating_option(&ViewSettings::objectives_view, c.objectives_view == 2 ? 1 : 2, 7); break;
    default: break;
    }
    sync_menu(s, window_menu(s), 1, 0);
    set_busy_cursor(s, 0);
    show_message_line(*s.display, get_view_option_text(s, button), 0);
}

}  // namespace

plat::Point control_panel_origin(const Shell& s) { return {s.layout.right_column.left, s.layout.unit_panel.top + 116}; }

int compute_control_panel_rows(const Shell& s)
{
    const int top = control_panel_origin(s).y;
    // Rows are 37 pixels apart and a button is 25 high, so adding 8 asks for 4 spare pixels below
    // the last row. A height of 251 gives 259 / 37 = 7 rows, while 250 gives 6. Two rows are kept
    // even when the space is too small.
    return std::clamp((s.layout.control_panel_bottom - top + 8) / 37, 2, 7);
}

// Uses the count from the last draw rather than a fresh computation, so the mouse is tested
// against the buttons actually drawn. Outside game mode the panel has just its first two rows.
int control_panel_rows_in_use(const Shell&) { return mode() == PROGRAM_MODE_GAME ? g_rows_drawn : 2; }

plat::Point control_panel_button_position(const Shell& s, int button)
{
    const plat::Point o = control_panel_origin(s);
    // Button 9 is in column 1 of row 2, which puts it 50 pixels right of the origin and 74 below
    // it.
    return {o.x + 13 + 37 * (button % 4), o.y + 37 * (button / 4)};
}

int option_button_icon(const Shell&, int button)
{
    const ViewSettings& c = view_settings();
    switch (button) {
    case B_UNIT_DISPLAY:
        // The view is tested before the mode, so in 3d the bases icon is chosen whatever the mode.
        // In 2d, modes other than game and deployment get -1 and the button stays undrawn.
        if (is_3d())
            return icon_of(c.unit_bases_view, {{2, 130}, {1, 131}});
        if (mode() == PROGRAM_MODE_GAME || mode() == PROGRAM_MODE_DEPLOYMENT)
            return icon_of(c.unit_icon_view, {{1, 127}, {2, 126}});
        return -1;
    case B_GRID: return icon_of(c.grid_view, {{0, 97}, {1, 96}});
    case B_PLACE_NAMES: return icon_of(c.place_names_view, {{0, 99}, {1, 94}, {2, 98}});
    case B_POSSESSION: return icon_of(c.possession_view, {{0, 106}, {1, 104}, {2, 105}});
    case B_SUPPLY: return icon_of(c.supply_view, {{0, 109}, {1, 107}, {2, 108}});
    case B_UNIT_VISIBILITY: return icon_of(c.unit_visibility_view, {{0, 129}, {1, 128}});
    case B_WEATHER: return icon_of(c.weather_view, {{0, 145}, {2, 146}});
    // The icon tells size alone: both large views share 132 and both small ones 133.
    case B_VIEW_SIZE: return icon_of(c.map_view_mode, {{0, 132}, {2, 132}, {1, 133}, {3, 133}});
    case B_AIRFIELDS: return icon_of(c.airfields_view, {{1, 134}, {2, 135}});
    case B_PORTS: return icon_of(c.ports_view, {{1, 147}, {2, 148}});
    case B_OBJECTIVES: return icon_of(c.objectives_view, {{1, 136}, {2, 137}});
    default: return button >= 0 && button < control_panel_button_count ? fixed_icons[button] : -1;
    }
}

// Can be called for a button that is not on screen, in which case it returns without drawing. The
// unit display button sits in the first row, so it needs no row test; button 18, for example,
// needs 18 / 4 + 1 = 5 rows.
void draw_option_button(Shell& s, int button, int defer)
{
    if (button == B_UNIT_DISPLAY) {
        if (!panel_mode(mode()))
            return;
    } else if (mode() != PROGRAM_MODE_GAME || compute_control_panel_rows(s) < button / 4 + 1) {
        return;
    }
    const int icon = option_button_icon(s, button);
    if (icon < 0)
        return;
    const plat::Point p = control_panel_button_position(s, button);
    draw_standard_button(*s.display, p.x, p.y, icon, 1, defer);
}

// Fills the space left below a full panel of seven rows. The seventh row ends 6 * 37 + 25 = 247
// pixels below the origin, and the plate starts 8 pixels further down, at 255. It is left out when
// 32 pixels or fewer remain.
void draw_control_panel_plate(Shell& s)
{
    if (compute_control_panel_rows(s) != 7)
        return;
    Display& d = *s.display;
    const plat::Point o = control_panel_origin(s);
    const int bottom = s.layout.control_panel_bottom;
    const int y0 = o.y + 255, h = bottom - y0;
    if (h <= 32)
        return;
    draw_panel(d, o.x, y0, 160, h - 4, PANEL_SUNK, 1);
    draw_panel(d, o.x + 4, y0 + 4, 152, h - 12, PANEL_RAISED, 1);
    // The screws need a taller plate and a loaded sheet; without either the plain plate stays.
    if (h <= 64 || !d.screws_sheet.loaded())
        return;
    // Each 16-pixel screw lies 4 pixels inside the raised panel, which ends 8 pixels above the
    // bottom: bottom - 28 + 16 = bottom - 12.
    const plat::Point at[4] = {
        {o.x + 8, y0 + 8}, {o.x + 136, y0 + 8}, {o.x + 8, bottom - 28}, {o.x + 136, bottom - 28}};
    for (int i = 0; i < 4; ++i)
        blit_masked(d.back_buffer, at[i].x, at[i].y, 16, 16, d.screws_sheet, 16 * i, 0, false);
}

void draw_turn_banner(Shell& s)
{
    Display& d = *s.display;
    const plat::Rect& r = s.layout.turn_banner;
    draw_panel(d, r.left, r.top, r.width(), r.height(), PANEL_SUNK, 1);
    const auto texts = get_turn_banner_texts(*s.world);
    const int cx = r.left + r.width() / 2;
    // The three lines are 10 pixels apart, centred on the banner, with the first one 5 pixels
    // below its top.
    for (int i = 0; i < 3; ++i)
        draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, texts[size_t(i)], cx, r.top + 5 + 10 * i, 1);
}

// Draws the first two rows in whatever mode it is called, then the parts that depend on the mode.
// Outside game mode it stops after the microview, without more rows, plate or turn banner.
void draw_control_panel(Shell& s)
{
    Display& d = *s.display;
    draw_current_unit_panel(s);
    select_current_unit_hex(*s.world, 0);
    for (int b = 0; b < 8; ++b) {
        if (b == B_UNIT_DISPLAY) {
            draw_option_button(s, b, 1);
            continue;
        }
        const plat::Point p = control_panel_button_position(s, b);
        draw_standard_button(d, p.x, p.y, fixed_icons[b], 1, 1);
    }
    if (mode() != PROGRAM_MODE_GAME) {
        if (mode() == PROGRAM_MODE_DEPLOYMENT && screen_decisions().draw_deployment_button)
            screen_decisions().draw_deployment_button(s);
        draw_microview(d, *s.world);
        return;
    }
    // Must be set on each game-mode draw, since help and clicks take their row count from it.
    g_rows_drawn = compute_control_panel_rows(s);
    for (int b = 8; b < 4 * g_rows_drawn; ++b) {
        // A negative fixed icon marks an option button, whose icon has to be chosen from its
        // setting. With two rows the loop does not run at all.
        if (fixed_icons[b] < 0) {
            draw_option_button(s, b, 1);
        } else {
            const plat::Point p = control_panel_button_position(s, b);
            draw_standard_button(d, p.x, p.y, fixed_icons[b], 1, 1);
        }
    }
    draw_control_panel_plate(s);
    draw_turn_banner(s);
    draw_microview(d, *s.world);
}

std::string get_view_option_text(const Shell&, int button)
{
    if (button == B_UNIT_DISPLAY) {
        if (is_3d()) {
            // Hidden units come first, as saying whether their bases show would mean nothing then.
            if (!view_settings().unit_visibility_view)
                return "Unit icons are currently invisible.";
            return view_settings().unit_bases_view == 2 ? "Unit icons currently show bases."
                                                        : "Unit icons currently show no bases.";
        }
        return view_settings().unit_icon_view == 2 ? "Unit icons currently show movement allowances."
                                                   : "Unit icons currently show attack and defense strengths.";
    }
    const OptionSentence* t = sentence_of(button);
    if (!t)
        return {};
    const int v = option_value(button);
    // Guards the four-entry word table: the value is -1 for an unknown button, and a setting may
    // hold a value without wording. Otherwise grid_view 1 gives "Grid overlay is visible."
    if (v < 0 || v > 3 || !t->words[v])
        return {};
    return fmt("%s %s.", t->lead, t->words[v]);
}

// The two null entries in the table belong to the end turn and undo buttons, whose text depends on
// the state of the game and is chosen before the table is used.
std::string get_control_panel_button_help(Shell& s, int button)
{
    static const char* const texts[control_panel_button_count] = {
        "Click here to go to previous unit.",
        "Click here to go to next unit.",
        "Click here to change the unit icon display.",
        nullptr,
        "Click here to go to previous formation.",
        "Click here to go to next formation.",
        "Click here to display current formation.",
        nullptr,
        "Click here to change the map grid view option.",
        "Click here to change the place name view option.",
        "Click here to change the possession view option.",
        "Click here to change the supply view option.",
        "Click here to change unit visibility.",
        "Click here to change weather visibility.",
        "Click here to change the mapview size.",
        "Click here for help.",
        "Click here to change airfield visibility.",
        "Click here to change port visibility.",
        "Click here to change objective visibility.",
        "Click here to reveal HQ units.",
        "Click here to view the scenario briefing.",
        "Click here to view the situation briefing.",
        "Click here to view the weather briefing.",
        "Click here to view the air briefing.",
        "Click here to view recent news.",
        "Click here to view expected reinforcements.",
        "Click here to view the inventory and replacements briefing.",
        "Click here to view recent reinforcements.",
    };
    if (button < 0 || button >= control_panel_button_count)
        return {};
    if (button == B_END_TURN) {
        // The same button resolves attacks, ends the turn or switches sides. Outstanding attack
        // orders come before ending the turn, and the side switch is offered outside game mode or
        // once the game is over.
        if (mode() == PROGRAM_MODE_GAME && !s.world->game_over)
            return side_has_attack_orders(*s.world) ? "Click here to resolve all attacks."
                                                    : "Click here to end your turn.";
        return "Click here to switch sides";
    }
    if (button == B_UNDO_BUTTON)
        return s.world->undo_available ? "Click here to undo previous action." : "Can not undo previous action.";
    return texts[button] ? texts[button] : std::string();
}

// Answers in three steps: buttons that report the current unit, force or formation, then fixed
// sentences, then the option sentence for entries left null in the table.
std::string get_control_panel_button_message(Shell& s, int button)
{
    static const char* const fixed[control_panel_button_count] = {
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        "This is the help button.",
        nullptr,
        nullptr,
        nullptr,
        "This is the reveal HQ units button.",
        "This is the scenario briefing button.",
        "This is the situation briefing button.",
        "This is the weather briefing button.",
        "This is the air briefing button.",
        "This is the recent news button.",
        "This is the expected reinforcements button.",
        "This is the inventory and replacements button.",
        "This is the recent reinforcements briefing button.",
    };
    const World& w = *s.world;
    switch (button) {
    case B_PREV_UNIT:
    case B_NEXT_UNIT: return current_unit_message(w);
    case B_END_TURN: {
        const int f = w.current_force;
        // The force index is checked before it reaches the name array; a bad one gives an empty
        // name.
        const std::string name = f >= 0 && f < FORCE_COUNT ? std::string(field_text(w.header.force_name[f])) : "";
        return fmt("%s : %s.", "Current force", name.c_str());
    }
    case B_PREV_FORMATION:
    case B_NEXT_FORMATION:
    case B_FORMATION_REPORT:
        return fmt("%s : %s.", "Current Formation",
                   get_formation_label(w, w.current_force, w.current_formation).c_str());
    case B_UNDO_BUTTON: return "This is the undo button.";
    default: break;
    }
    if (button < 0 || button >= control_panel_button_count)
        return {};
    if (fixed[button])
        return fixed[button];
    return get_view_option_text(s, button);
}

// Clears both texts, then lets the buttons, the deployment hook, the unit panel and the microview
// fill them in that order. The cursor is not reset here, so the caller must give it a starting
// value.
void get_control_panel_help(Shell& s, std::string& help, std::string& message, plat::CursorId& cursor)
{
    help.clear();
    message.clear();
    const int buttons = 4 * control_panel_rows_in_use(s);
    for (int b = 0; b < buttons; ++b) {
        const plat::Point p = control_panel_button_position(s, b);
        // Buttons are 25 pixels wide at a spacing of 37, so the 12-pixel gaps between them match
        // no button.
        if (is_mouse_in_rect(*s.display, p.x, p.y, 25, 25)) {
            help = get_control_panel_button_help(s, b);
            message = get_control_panel_button_message(s, b);
            break;
        }
    }
    if (mode() == PROGRAM_MODE_DEPLOYMENT && screen_decisions().deployment_button_help)
        screen_decisions().deployment_button_help(s, help, message);
    get_unit_panel_help(s, help, message);
    get_microview_status_texts(*s.display, *s.world, help, message, cursor);
}

void select_next_unit(Shell& s, int step, int on_map)
{
    World& w = *s.world;
    int u = w.current_unit;
    // The search needs a starting unit of the force on turn. With no valid current unit, or one of
    // the other side, it starts from the first unit of that force.
    if (u < 0 || u >= MAX_UNITS || get_unit_side(u) != w.current_force)
        u = first_unit_of_force(w.current_force);
    const int next = find_next_unit(w, u, step, on_map);
    // The search result is checked before use, so when no living unit is found the selection stays
    // as it was.
    if (next >= 0 && next < MAX_UNITS && is_unit_alive(w, next, on_map)) {
        select_unit(w, next, 1);
        refresh_unit_panel(s);
    }
}

void select_next_formation(Shell& s, int step, int on_map)
{
    World& w = *s.world;
    const int f = w.current_force;
    if (f < 0 || f >= FORCE_COUNT)
        return;
    const int n = find_next_formation(w, f, w.current_formation, step, on_map);
    // Getting the current formation back means there is no other to go to, so nothing is selected
    // or redrawn.
    if (n == w.current_formation || !is_formation_alive(w, f, n, on_map))
        return;
    const int u = get_first_formation_unit(w, f, n, on_map, 1);
    if (u == NO_UNIT)
        return;
    // Changed after a unit was found, so an early return leaves the formation and the selected
    // unit as they were.
    w.current_formation = n;
    select_unit(w, u, 1);
    refresh_unit_panel(s);
}

// Brings the living headquarters units of the force on turn to the top of their stacks, then
// repairs the selection and redraws the units.
void reveal_hq_units(Shell& s)
{
    World& w = *s.world;
    set_busy_cursor(s, 1);
    const int f = w.current_force;
    if (f >= 0 && f < FORCE_COUNT)
        for (int u = first_unit_of_force(f); u < first_unit_of_force(f) + UNITS_PER_FORCE; ++u)
            if (is_unit_alive(w, u, 1) && is_hq_unit(w, u))
                bring_unit_to_stack_top(w, u, 0);
    // Raising a headquarters may have covered the current unit. The unit now on top of that hex is
    // selected instead, so the selection matches what the map shows.
    const int c = w.current_unit;
    if (is_unit_alive(w, c, 1)) {
        const int top = get_hex_top_unit(w, w.units[c].x, w.units[c].y);
        if (top != c && top >= 0 && top < MAX_UNITS)
            select_unit(w, top, 1);
    }
    notify(RefreshMapView{MAP_FILTER_UNITS});
    sync_menu(s, window_menu(s), 1, 0);
    set_busy_cursor(s, 0);
}

void run_control_panel_button(Shell& s, int button)
{
    World& w = *s.world;
    // In game mode stepping is limited to units on the map; in the other modes this passes 0, so
    // units not yet placed can be reached too.
    const int on_map = mode() == PROGRAM_MODE_GAME ? 1 : 0;
    switch (button) {
    case B_PREV_UNIT: select_next_unit(s, -1, on_map); return;
    case B_NEXT_UNIT: select_next_unit(s, 1, on_map); return;
    case B_END_TURN: end_turn_command(s); return;
    case B_PREV_FORMATION: select_next_formation(s, -1, on_map); return;
    case B_NEXT_FORMATION: select_next_formation(s, 1, on_map); return;
    case B_FORMATION_REPORT:
        if (screen_decisions().show_formation_report)
            screen_decisions().show_formation_report(s, w.current_force, w.current_formation);
        return;
    case B_UNDO_BUTTON:
        undo_last_action(w, 1);
        refresh_status_lines(s);
        return;
    // Posted rather than called, so the command runs when the queue is next served, after this
    // click has finished.
    case B_HELP: s.backend.queue().post(plat::msg::command, 40063); return;
    case B_REVEAL_HQ: reveal_hq_units(s); return;
    default: break;
    }
    if (button >= 20 && button < control_panel_button_count) {
        // Button 20 posts the first entry, 40081, and button 27 the last, 40194.
        s.backend.queue().post(plat::msg::command, posted_commands[button - 20]);
        return;
    }
    // The unit display button is named here because option_value gives -1 for it. Other buttons
    // with a negative value do nothing.
    if (option_value(button) >= 0 || button == B_UNIT_DISPLAY)
        change_option(s, button);
}

// Returns nonzero when the click was served, and click_map_and_panel then leaves out the panel
// buttons. A right click goes wholly to the screen's hook, or counts as not served when there is
// none.
int click_map_hex(Shell& s, int x, int y, int right)
{
    World& w = *s.world;
    if (right) {
        auto& screen_click = screen_decisions().map_hex_right_click;
        return screen_click ? screen_click(s, x, y) : 0;
    }
    // A stack: an own one selects its top (or turns over when the top is the current unit);
    // a visible enemy stack turns over and shows its new top. An empty hex leaves the click
    // to the buttons.
    const int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 1)) {
        // In deployment a left click on an empty hex steps the right-click action.
        auto& step = screen_decisions().map_hex_left_click;
        return game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT && step ? step(s, x, y) : 0;
    }
    // Decided from the top unit before the stack turns. Dividing a unit number by UNITS_PER_FORCE
    // gives its force, so during play an enemy stack can be turned without refreshing the unit
    // panel; outside game mode or after the game any stack counts as selectable.
    const bool selects =
        game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || top / UNITS_PER_FORCE == w.current_force;
    const int done = cycle_hex_stack_at(w, x, y);
    if (selects)
        refresh_unit_panel(s);
    return done;
}

// The map gets the click first; a click it does not serve goes on to the buttons, the deployment
// hook and the unit panel. The status lines are refreshed on both paths.
void click_map_and_panel(Shell& s, int button)
{
    Display& d = *s.display;
    World& w = *s.world;
    const plat::Rect& a = s.layout.map_area;
    if (is_mouse_in_rect(d, a.left, a.top, a.width(), a.height())) {
        // Taken before anything reacts to the click, so undo can return to the state before it.
        // Clicks outside the map area take no snapshot here, which keeps the undo button from
        // replacing the one it is about to use.
        take_undo_snapshot(w);
        if (screen_decisions().track_map_click)
            screen_decisions().track_map_click(s);
        int x = 0, y = 0;
        get_hex_under_mouse(d, x, y);
        // The map area can show places beyond the edge of the map, so the hex is checked before it
        // is used.
        if (is_on_map(w, x, y) && click_map_hex(s, x, y, button)) {
            if (!is_mouse_in_rect(d, a.left, a.top, a.width(), a.height()))
                d.mouse_position = {999, 999};
            refresh_status_lines(s);
            return;
        }
    }
    const int buttons = 4 * control_panel_rows_in_use(s);
    for (int b = 0; b < buttons; ++b) {
        const plat::Point p = control_panel_button_position(s, b);
        // The press is tracked just for the button under the mouse, and its action runs when the
        // tracking reports a completed press.
        if (is_mouse_in_rect(d, p.x, p.y, 25, 25) && track_button_press(d, p.x, p.y, 25, 25, 1)) {
            run_control_panel_button(s, b);
            break;
        }
    }
    if (mode() == PROGRAM_MODE_DEPLOYMENT && screen_decisions().click_deployment_button)
        screen_decisions().click_deployment_button(s);
    // Also reached after a button was served, since the break above leaves just the loop.
    click_unit_panel(s);
    refresh_status_lines(s);
}
