/*
 * Keeps the options in one table that links each menu command to a stored value and a kind of
 * redraw. A command is looked up in the table, set_option stores its value in either the view
 * settings or the configuration, the menu is synced from the stored values, and the redraw
 * follows. The map view mode takes its own path because it also changes metrics and layout. View
 * options are copied to and from the configuration record separately. The dialogs at the end act
 * on the button number that the message box returns.
 */
#include "shell/view_options.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/message_box.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/scenario_file.h"
#include "world/services.h"

// Exactly one of the two member pointers is set in each row, and option_value relies on that. The
// table is a static built once, so pointers to its groups stay valid for the whole run. Choices
// need not be in value order, but the commands of a group must be consecutive, because check_group
// treats them as one radio range.
const std::vector<OptionGroup>& option_groups()
{
    using R = ConfigRecord;
    using V = ViewSettings;
    using O = OptionRedraw;
    static const std::vector<OptionGroup> groups = {
        {"Possession", &V::possession_view, nullptr, {{1, 40035}, {0, 40036}, {2, 40037}}, O::whole_map},
        {"Place Names", &V::place_names_view, nullptr, {{0, 40038}, {2, 40039}, {1, 40040}}, O::whole_map},
        {"Unit Icons", &V::unit_icon_view, nullptr, {{1, 40042}, {2, 40043}}, O::units},
        {"Formation Hilight", &V::formation_hilight_view, nullptr, {{1, 40045}, {0, 40046}}, O::current_force},
        {"Location Grid", &V::grid_view, nullptr, {{1, 40047}, {0, 40048}}, O::whole_map},
        {"Movement Paths", &V::movement_paths_view, nullptr, {{1, 40059}, {0, 40060}, {2, 40061}}, O::none},
        {"Map View", &V::map_view_mode, nullptr, {{0, 40064}, {1, 40065}, {2, 40066}, {3, 40067}}, O::map_view_mode},
        {"Supply", &V::supply_view, nullptr, {{1, 40072}, {0, 40073}, {2, 40074}}, O::whole_map},
        {"Weather", &V::weather_view, nullptr, {{2, 40075}, {0, 40076}}, O::whole_map_microview},
        {"Background",
         nullptr,
         &R::background_sound_mode,
         {{0, 40087}, {1, 40088}, {2, 40089}, {4, 40090}},
         O::background},
        {"Sound Effects", nullptr, &R::sound_effects_switch, {{3, 40091}, {4, 40092}}, O::none},
        {"Unit Visibility", &V::unit_visibility_view, nullptr, {{0, 40196}, {1, 40197}}, O::units_microview},
        {"Unit 3d Bases", &V::unit_bases_view, nullptr, {{2, 40198}, {1, 40199}}, O::units},
        {"Text Contrast", nullptr, &R::interface_style, {{0, 40207}, {1, 40208}, {2, 40209}}, O::interface_style},
        {"Intro Cinematic", nullptr, &R::intro_option, {{1, 40211}, {0, 40212}}, O::none},
    };
    return groups;
}

// An unknown name gives the first group, Possession, so callers must spell names exactly as in the
// table.
const OptionGroup& option_group(std::string_view name)
{
    for (const OptionGroup& g : option_groups())
        if (g.name == name)
            return g;
    return option_groups().front();
}

// Returns a reference into the live store, so assigning to it changes the option at once, with no
// menu sync or redraw.
int32_t& option_value(Shell& s, const OptionGroup& g) { return g.view ? view_settings().*g.view : s.config.*g.setting; }

namespace {

// Pairs a field of the configuration record with its counterpart in the view settings, so that
// loading and storing walk the same list. A view option without a row here is not carried either
// way. Airfields, ports and objectives have rows although no option group offers them.
struct ViewOptionField {
    int32_t ConfigRecord::*config;
    int32_t ViewSettings::*view;
};
constexpr ViewOptionField view_option_fields[] = {
    {&ConfigRecord::possession_view, &ViewSettings::possession_view},
    {&ConfigRecord::unit_icon_view, &ViewSettings::unit_icon_view},
    {&ConfigRecord::place_names_view, &ViewSettings::place_names_view},
    {&ConfigRecord::formation_hilight_view, &ViewSettings::formation_hilight_view},
    {&ConfigRecord::grid_view, &ViewSettings::grid_view},
    {&ConfigRecord::movement_paths_view, &ViewSettings::movement_paths_view},
    {&ConfigRecord::map_view_mode, &ViewSettings::map_view_mode},
    {&ConfigRecord::supply_view, &ViewSettings::supply_view},
    {&ConfigRecord::weather_view, &ViewSettings::weather_view},
    {&ConfigRecord::unit_bases_view, &ViewSettings::unit_bases_view},
    {&ConfigRecord::airfields_view, &ViewSettings::airfields_view},
    {&ConfigRecord::ports_view, &ViewSettings::ports_view},
    {&ConfigRecord::objectives_view, &ViewSettings::objectives_view},
    {&ConfigRecord::unit_visibility_view, &ViewSettings::unit_visibility_view},
};

}  // namespace

// Only copies values. The map view mode is stored without setting metrics or layout, so a later
// set_map_view_mode to that same mode does nothing unless forced.
void load_view_options(const ConfigRecord& c)
{
    for (const ViewOptionField& f : view_option_fields)
        view_settings().*f.view = c.*f.config;
}

// Changes made through set_option to view options reach the record only here, whereas sound and
// display options are written to the configuration directly.
void store_view_options(ConfigRecord& c)
{
    for (const ViewOptionField& f : view_option_fields)
        c.*f.config = view_settings().*f.view;
}

// For example, 40039 gives the Place Names group with value 2. The returned group points into the
// static table, so the caller does not own it.
std::optional<OptionCommand> find_option_command(uint32_t command)
{
    for (const OptionGroup& g : option_groups())
        for (const OptionChoice& c : g.choices)
            if (c.command == command)
                return OptionCommand{&g, c.value};
    return std::nullopt;
}

namespace {

// Finds the radio range from the lowest and highest command of the group and enables each item in
// it. With Place Names at 2 the range is 40038 to 40040 and 40039 is checked. If the stored value
// matches no choice, checked stays 0, which lies outside the range.
void check_group(Shell& s, plat::Menu& menu, const char* name)
{
    const OptionGroup& g = option_group(name);
    const int32_t value = option_value(s, g);
    uint32_t first = UINT32_MAX, last = 0, checked = 0;
    for (const OptionChoice& c : g.choices) {
        first = std::min(first, c.command);
        last = std::max(last, c.command);
        enable_item(menu, c.command, true);
        if (c.value == value)
            checked = c.command;
    }
    plat::check_radio(menu, first, last, checked);
}

}  // namespace

void sync_menu(Shell& s, plat::Menu& menu, int redraw_buttons, int defer)
{
    const int mode = game_settings().program_mode;
    // Mode 5 is not among the Background choices, so its four items are disabled and unchecked
    // instead of going through check_group.
    if (s.config.background_sound_mode == 5) {
        for (uint32_t id = 40087; id <= 40090; ++id) {
            enable_item(menu, id, false);
            check_item(menu, id, false);
        }
    } else {
        check_group(s, menu, "Background");
    }
    check_group(s, menu, "Sound Effects");
    const bool map_mode =
        mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_MAP_EDITOR || mode == PROGRAM_MODE_DEPLOYMENT;
    // Groups are touched only in the modes listed for them; in other modes this function leaves
    // their items as they were.
    if (map_mode)
        for (const char* g : {"Unit Icons", "Unit Visibility", "Unit 3d Bases", "Possession", "Place Names",
                              "Formation Hilight", "Location Grid"})
            check_group(s, menu, g);
    if (mode == PROGRAM_MODE_GAME)
        for (const char* g : {"Supply", "Movement Paths", "Weather"})
            check_group(s, menu, g);
    if (map_mode)
        for (const char* g : {"Map View", "Text Contrast", "Intro Cinematic"})
            check_group(s, menu, g);
    if (mode == PROGRAM_MODE_GAME)
        enable_item(menu, 40079, s.world->game_over == 0);
    // The start screen and playback leave before the option buttons are redrawn, whatever
    // redraw_buttons says.
    if (mode == PROGRAM_MODE_START_SCREEN || mode == PROGRAM_MODE_PLAYBACK)
        return;
    if (redraw_buttons)
        redraw_option_buttons(s, defer);
}

namespace {

// The busy cursor and wait box go up before the slow map refresh, and the cursor is released only
// after the last refresh.
void redraw_whole_map(Shell& s, bool microview)
{
    set_busy_cursor(s, 1);
    notify(PleaseWaitBox{1});
    notify(RefreshMapView{MAP_FILTER_ALL});
    if (microview)
        notify(RefreshMicroview{});
    set_busy_cursor(s, 0);
}

}  // namespace

void set_option(Shell& s, const OptionGroup& g, int32_t value, int redraw)
{
    // Diverted before anything is stored: set_map_view_mode compares the new mode with the stored
    // one, so writing the value here first would make it return without doing anything.
    if (g.redraw == OptionRedraw::map_view_mode) {
        set_map_view_mode(s, value, redraw, 0);
        return;
    }
    int32_t& field = option_value(s, g);
    if (field == value)
        return;
    field = value;
    // The display and the sound settings hold their own copies of these values. They are updated
    // before the redraw check, so they stay in step with the configuration even when redraw is 0.
    if (g.redraw == OptionRedraw::interface_style)
        s.display->interface_style = value;
    if (g.redraw == OptionRedraw::background)
        s.sound_settings.background_sound_mode = value;
    // Sound Effects has no redraw kind of its own, so the group is recognised by the configuration
    // field it points to.
    if (g.setting == &ConfigRecord::sound_effects_switch)
        s.sound_settings.sound_effects_switch = value;
    // Must follow the store, since the check marks are read back from the stored values.
    sync_menu(s, window_menu(s), 1, 0);
    if (!redraw)
        return;
    switch (g.redraw) {
    case OptionRedraw::none:
    case OptionRedraw::map_view_mode: break;
    case OptionRedraw::whole_map: redraw_whole_map(s, false); break;
    case OptionRedraw::whole_map_microview: redraw_whole_map(s, true); break;
    case OptionRedraw::units: notify(RefreshMapView{MAP_FILTER_UNITS}); break;
    case OptionRedraw::units_microview:
        notify(RefreshMapView{MAP_FILTER_UNITS});
        notify(RefreshMicroview{});
        break;
    case OptionRedraw::current_force: notify(RefreshMapView{MAP_FILTER_CURRENT_FORCE}); break;
    case OptionRedraw::background:
        // There may be no sound object; the setting is then still stored. Value 4 stops the
        // background, and the other values start playing.
        if (s.sound) {
            if (value != 4)
                s.sound->play_background("", &s.backend.queue());
            else
                s.sound->stop_background(&s.backend.queue());
        }
        break;
    case OptionRedraw::interface_style:
        set_busy_cursor(s, 1);
        notify(PleaseWaitBox{1});
        // The frame is brought to the new style, already set on the display above, before the
        // screen is redrawn with it and presented.
        sync_frame_to_interface_style(*s.display);
        redraw_screen(s);
        present_back_buffer(*s.display);
        set_busy_cursor(s, 0);
        break;
    }
}

// Only crossing the boundary of mode 3 counts: 0 to 3 and 3 to 1 give true, while 1 to 2 and a
// forced 3 to 3 give false.
bool map_view_change_rebuilds_3d_icons(int from, int to) { return (from == 3) != (to == 3); }

// With redraw 0 the metrics, layout, icon resources and menu are still updated; only the wait
// display, the full redraw and the presenting are left out. A nonzero force runs the whole
// sequence even when the mode is unchanged.
void set_map_view_mode(Shell& s, int mode, int redraw, int force)
{
    if (mode == view_settings().map_view_mode && !force)
        return;
    // Decided before set_view_metrics is given the new mode, because the comparison needs the old
    // one.
    const bool rebuild = map_view_change_rebuilds_3d_icons(view_settings().map_view_mode, mode);
    if (redraw) {
        set_busy_cursor(s, 1);
        notify(PleaseWaitBox{1});
    }
    // Metrics come first, then the window layout, then any icon rebuild, so the final redraw works
    // with the new mode's state throughout.
    set_view_metrics(*s.display, *s.world, mode, 1);
    relayout_window(s, 0);
    if (rebuild)
        rebuild_3d_icon_resources(*s.display, *s.world);
    sync_menu(s, window_menu(s), 1, 1);
    if (redraw) {
        redraw_screen(s);
        present_back_buffer(*s.display);
        set_busy_cursor(s, 0);
    }
}

int confirm_leave(Shell& s, int kind)
{
    const int mode = game_settings().program_mode;
    // Going to the editor asks only when leaving play; from any other mode it goes on at once.
    if (kind == LEAVE_GO_TO_EDITOR && mode != PROGRAM_MODE_GAME)
        return 1;
    // An editor keeps its own unsaved-changes mark (an Undo or a navigation step does not
    // clear it); play asks while the last action can be undone.
    const bool editing =
        mode == PROGRAM_MODE_MAP_EDITOR || mode == PROGRAM_MODE_FORCE_EDITOR || mode == PROGRAM_MODE_DEPLOYMENT;
    if (!(editing ? s.world->unsaved_changes : s.world->undo_available))
        return 1;
    // Rows follow the order of the LEAVE_ values. Each holds the title and then the texts of
    // buttons 1 to 3, which the switch below relies on.
    static const char* const titles[4][4] = {
        {"Close Game", "Cancel", "Save and close", "Close"},
        {"Go To Game", "Cancel", "Save and go", "Go"},
        {"Go To Editor", "Cancel", "Save and go", "Go"},
        {"New Scenario", "Cancel", "Save and open", "Open"},
    };
    // The clamp keeps an out-of-range kind inside the table.
    const auto& t = titles[std::clamp(kind, 0, 3)];
    switch (show_message_box(s, t[0], "What would you|like to do?", t[1], t[2], t[3])) {
    // Goes on only if the save returns 1; any other result keeps the user where they are.
    case 2: return save_scenario_file_as(*s.world, mode == PROGRAM_MODE_GAME ? 1 : 0) == 1 ? 1 : 0;
    case 3: return 1;
    default: return 0;  // Cancel, or the box was ended from outside
    }
}

namespace {

// The length is bounded by the array size, so a name that fills the field without a terminator is
// still read correctly. The index must be 0 or 1.
std::string force_name(const World& w, int force)
{
    const char* n = w.header.force_name[force];
    return std::string(n, strnlen(n, sizeof w.header.force_name[force]));
}

// Keeps the result within 16 characters. "Red" becomes "Red*", while the 16 characters of
// "Northern Command" become "Northern Comman*".
std::string starred(std::string name)
{
    name.resize(std::min<size_t>(name.size(), 16));
    if (name.size() == 16)
        name.back() = '*';
    else
        name += '*';
    return name;
}

}  // namespace

std::array<std::string, 2> first_force_labels(const World& w)
{
    std::array<std::string, 2> names = {force_name(w, 0), force_name(w, 1)};
    // Any other stored value leaves both names unmarked and keeps the index within the array.
    if (w.header.first_force == 0 || w.header.first_force == 1)
        names[size_t(w.header.first_force)] = starred(names[size_t(w.header.first_force)]);
    return names;
}

void choose_first_force(Shell& s)
{
    const auto names = first_force_labels(*s.world);
    const int b = show_message_box(s, "First Force", "Which force|should move|first?", names[0], names[1]);
    // Buttons count from 1 and forces from 0, so button 2 stores force 1. Any other result keeps
    // the current choice.
    if (b == 1 || b == 2)
        s.world->header.first_force = b - 1;
}

// Asks for the force, then for its tint. Choosing force 2 and then the third button stores tint 2,
// Tan, in icon_tint[1]. Cancel or any unexpected result changes nothing. Only the value is stored;
// no icons are rebuilt or redrawn here.
void choose_icon_tints(Shell& s)
{
    World& w = *s.world;
    const int force = show_message_box(s, "ICON TINTS", "Set Icon|tints for|which force?", force_name(w, 0),
                                       force_name(w, 1), "Cancel");
    if (force != 1 && force != 2)
        return;
    std::string tints[4] = {"Gray", "Olive", "Tan", "Yellow"};
    const int current = w.icon_tint[force - 1];
    // Marks the tint in use. A stored value outside 0 to 3 marks none, and the check keeps it from
    // indexing past the names.
    if (current >= 0 && current < 4)
        tints[current] += " *";
    const int b = show_message_box(s, force_name(w, force - 1), "Use which 3d|icon tint for|this force?", tints[0],
                                   tints[1], tints[2], tints[3]);
    if (b >= 1 && b <= 4)
        w.icon_tint[force - 1] = b - 1;
}

// Gives the two forces different tints, Gray for the first and Olive for the second, by the
// numbering of choose_icon_tints.
void reset_icon_tints(Shell& s)
{
    s.world->icon_tint[0] = 0;
    s.world->icon_tint[1] = 1;
}
