// The view, sound and display options with their menu commands and redraws, the menu's
// enabled states and check marks by mode, the map view mode, and the small command dialogs
// of the main window: the leave confirmation, the first force and the 3d icon tints.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"
#include "shell/shell.h"
#include "world/services.h"

enum class OptionRedraw {
    none,
    whole_map,            // wait cursor, framed wait box, the whole map
    whole_map_microview,  // the same and the microview
    units,                // map filter 1
    units_microview,      // map filter 1 and the microview
    current_force,        // map filter 4
    map_view_mode,        // set_map_view_mode
    background,           // starts a track or stops the background
    interface_style,      // reloads the frame, redraws the screen
};

struct OptionChoice {
    int32_t value;
    uint32_t command;
};

// A view option lives in view_settings(), a sound or display option in the configuration.
struct OptionGroup {
    const char* name;
    int32_t ViewSettings::*view;
    int32_t ConfigRecord::*setting;
    std::vector<OptionChoice> choices;
    OptionRedraw redraw;
};

// The fifteen groups.
const std::vector<OptionGroup>& option_groups();
const OptionGroup& option_group(std::string_view name);
int32_t& option_value(Shell& s, const OptionGroup& g);

// The view options between the configuration record and the store the map reads: taken
// from the record once it is loaded, written into it before it is saved.
void load_view_options(const ConfigRecord& c);
void store_view_options(ConfigRecord& c);
// The group and value of an option command, or none.
struct OptionCommand {
    const OptionGroup* group;
    int32_t value;
};
std::optional<OptionCommand> find_option_command(uint32_t command);

void sync_menu(Shell& s, plat::Menu& menu, int redraw_buttons, int defer);
// Stores a new value, syncs the menu and, with redraw, does the group's redraw. Nothing at
// all when the value is already set.
void set_option(Shell& s, const OptionGroup& g, int32_t value, int redraw);
// Entering or leaving the small 3d view rebuilds the 3d icon resources.
bool map_view_change_rebuilds_3d_icons(int from, int to);
void set_map_view_mode(Shell& s, int mode, int redraw, int force);

enum : int { LEAVE_CLOSE = 0, LEAVE_GO_TO_GAME = 1, LEAVE_GO_TO_EDITOR = 2, LEAVE_NEW_OR_OPEN = 3 };
// 1 when the action may go on. "Save and ..." goes on only when the save was made.
int confirm_leave(Shell& s, int kind);
// The two buttons of First Force: the force names, the one that moves first marked with "*"
// (the last of 16 characters replaced).
std::array<std::string, 2> first_force_labels(const World& w);
void choose_first_force(Shell& s);
void choose_icon_tints(Shell& s);
void reset_icon_tints(Shell& s);
