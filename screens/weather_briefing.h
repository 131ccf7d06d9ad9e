// The "WEATHER BRIEFING" box: this turn's weather of each zone, the fronts and the outlook,
// above a map of the whole scenario with the zone boundaries marked. The map is scaled down
// when it would not fit the box, and nothing is drawn outside the box.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "shell/shell.h"
#include "world/world.h"

struct WeatherBriefingLine {
    std::string text;
    bool bold = false;
    int y = 0;  // from the box's top
};

struct WeatherBriefingLayout {
    int last_zone = 0;         // zones 0..last_zone are in use
    int map_w = 0, map_h = 0;  // the zone map in pixels: 2 per hex unless it had to shrink
    int w = 536, h = 0;        // the box, at most 480 high
};
WeatherBriefingLayout weather_briefing_layout(const World& w);
std::vector<WeatherBriefingLine> weather_briefing_lines(const World& w);

// The box drawn and presented (its backdrop saved); answers where its exit button is.
plat::Point draw_weather_briefing(Shell& s);
void show_weather_briefing(Shell& s);
