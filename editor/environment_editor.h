// The "Set Environment" box: the four scenario values (hex scale, climate area,
// precipitation, starting temperature), each change splitting the map rows into weather
// zones again, and the three zone panels with each zone's precipitation, temperature and
// sky; every click changes its value at once through the editor's door.
#pragma once

#include <string>

#include "world/edit_door.h"
#include "platform/geometry.h"
#include "shell/shell.h"

inline constexpr int ENVIRONMENT_EDITOR_WIDTH = 612;
inline constexpr int ENVIRONMENT_EDITOR_HEIGHT = 412;
inline constexpr int ENVIRONMENT_EDITOR_STATUS_AREA = 31;

enum : int {
    ENVIRONMENT_ROW_HEX_SCALE = 0,
    ENVIRONMENT_ROW_CLIMATE = 1,
    ENVIRONMENT_ROW_PRECIPITATION = 2,
    ENVIRONMENT_ROW_TEMPERATURE = 3,
    ENVIRONMENT_ROW_COUNT = 4,
};
enum : int { ZONE_ROW_PRECIPITATION = 0, ZONE_ROW_TEMPERATURE = 1, ZONE_ROW_SKY = 2, ZONE_ROW_COUNT = 3 };

// The commands. A scenario value cycles (scale 6, climate 2, precipitation 4, temperature 7
// wrap to 0) and the zones are split and their weather reset; a zone value cycles
// (precipitation 4, temperature 7, sky 2 wrap to 0), also for a zone the map does not use.
EditResult cycle_environment_value(World& w, int row);
EditResult cycle_zone_weather(World& w, int zone, int row);

// Texts: the value of a scenario row or of a zone's row ("?" for a damaged value), a zone
// panel's title, and the summary of the scenario values.
std::string get_environment_value_text(const World& w, int row);
std::string get_zone_value_text(const World& w, int zone, int row);
std::string get_zone_panel_title(const World& w, int zone);
std::string get_environment_summary(const World& w);

plat::Point environment_editor_origin(plat::Size client);
plat::Rect environment_row_rect(plat::Point box, int row);
plat::Rect zone_panel_rect(plat::Point box, int zone);
plat::Rect zone_row_rect(plat::Point box, int zone, int row);
plat::Rect environment_exit_rect(plat::Point box);

// Opens, runs and closes the box (menu command 40021).
void show_environment_editor(Shell& s);
