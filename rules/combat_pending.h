// Stand-ins for rules that another item is landing at the same time: movement,
// overrun and division. Declared as that item names them; this file goes as soon
// as they land.
#pragma once

#include "world/world.h"

enum move_kind : int {
    MOVE_KIND_RETREAT = 0,
    MOVE_KIND_ORDERED = 1,
    MOVE_KIND_FOLLOW = 2,
    MOVE_KIND_ADVANCE = 3,
};
int move_unit_step(World& w, int unit, int x, int y, int kind, int reserved, int arrive);
void move_unit_to_hex(World& w, int unit, int x, int y);
int can_reach_hex(World& w, int unit, int x, int y);
int try_overrun(World& w, int unit, int x, int y, int mode);
int can_divide_unit(const World& w, int unit);
int divide_unit(World& w, int unit, int redraw, int ask);
