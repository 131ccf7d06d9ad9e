// Drawing one hex of the map view in the current view mode: the terrain layers from the
// tile sheets, weather, borders, possession, supply, selection, place names, route arrows
// and the unit layer, with the cell rules that pick a sheet's cell.
#pragma once

#include <vector>

#include "shell/display.h"
#include "world/world.h"

struct TileCell {
    int column = 0, row = 0;
    friend bool operator==(const TileCell&, const TileCell&) = default;
};

// The area rule: 63 picks one of 16 variants by position. Masks 1..62 and the whole hex 0x40
// (any value above it too) follow the hexside rule.
TileCell get_area_tile_cell(int value, int x, int y);
// The hexside rule: cell ((v - 1) / 8, (v - 1) mod 8); values above 0x40 are taken as 0x40.
TileCell get_hexside_tile_cell(int value);
// Kind 8 frozen (hex_cell.conditions), 32 muddy or 64 snowy (hex_cell.flags).
TileCell get_overlay_blend_cell(const World& w, int kind, int x, int y);
// The route-arrow cell of route step k >= 1.
TileCell get_route_arrow_cell(const World& w, int step);

int get_viewing_force(const World& w);

// The step number of the shown route painted on the hex being redrawn (step 0: none). The map
// holds it only while it redraws that hex; the world's cells are never written for it.
struct RouteMark {
    int x = 999, y = 999, step = 0;
};
RouteMark& route_mark();
// The route step painted on (x, y) now; 0 for none.
int route_mark_at(int x, int y);

// Screen position of a hex in the current view.
void hex_screen_position(int x, int y, int& screen_x, int& screen_y);

void draw_hex(Display& d, World& w, plat::Surface& dc, int x, int y, int screen_x, int screen_y);
void draw_hex_units(Display& d, World& w, plat::Surface& dc, int x, int y, int screen_x, int screen_y);
void draw_possession_borders(Display& d, const World& w, plat::Surface& dc, int x, int y, int screen_x, int screen_y);
void draw_objective_marker(Display& d, const World& w, plat::Surface& dc, int x, int y, int screen_x, int screen_y);
// While it lives (a whole view drawn in deployment), the objective markers read the
// formations' objective hexes found once instead of searching every list per hex.
class ObjectiveHexesForPass {
public:
    explicit ObjectiveHexesForPass(const World& w);
    ~ObjectiveHexesForPass();
    ObjectiveHexesForPass(const ObjectiveHexesForPass&) = delete;
    ObjectiveHexesForPass& operator=(const ObjectiveHexesForPass&) = delete;

private:
    std::vector<bool> held_;
    const std::vector<bool>* outer_;
};
void draw_place_names_in_box(Display& d, const World& w, plat::Surface& dc, int screen_x, int screen_y);
// Where label i starts on the screen and how wide it is; screen_x 9999 when it is not shown.
void get_place_name_position(const Display& d, const World& w, int index, int& screen_x, int& screen_y, int& width);
// Every visible hex of the map area, column by column, terrain and units together.
void draw_map_area(Display& d, World& w, plat::Surface& dc);
