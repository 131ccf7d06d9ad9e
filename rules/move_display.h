// Move animation and the shown route. The rules part of an animated step is the
// relink of the unit (off its hex, on top of the new one, contact marks); the
// drawing goes to the screens as notifications, so a world is the same whether a
// step is shown or not. The shown route is the map's numbered path to a goal.
#pragma once

#include "world/world.h"

// Takes the unit off its hex and puts it on top of the stack of (x, y) with
// contact marks for the other force. Its status is kept in every program mode.
void relink_unit_to_hex(World& w, int unit, int x, int y);

// Relinks the unit from (x0, y0) onto (x1, y1); with animate set the screens carry
// its counter over (AnimateUnitMove). kind is the move kind (2 spares the
// neighbours' redraw).
void animate_unit_move(World& w, int unit, int x0, int y0, int x1, int y1, int kind, int animate);

inline constexpr int SHOWN_ROUTE_LIMIT = 425;

// The route as the map shows it: the hexes with their step numbers, and the
// endpoints last drawn. Map state, not part of the world.
struct shown_route_state {
    route_step steps[ROUTE_CAPACITY];  // the drawn entries, then an end entry (x 999)
    int32_t route_shown = 0;
    int32_t last[4] = {NO_LOCATION, 0, NO_LOCATION, 0};  // start x, y, goal x, y
};
const shown_route_state& shown_route();
void reset_shown_route();

// Shows `w.route` for the unit from (x0, y0) to (x1, y1): every step it can still
// afford, numbered; with attack_only only the target, marked 1. movement_paths_view
// is the map's option (0 shows nothing).
void show_planned_route(const World& w, int x0, int y0, int x1, int y1, int unit, int attack_only,
                        int movement_paths_view);
void erase_shown_route(const World& w);
int is_route_shown();
