// Stand-ins until the movement and division item lands (see the header).
#include "rules/combat_pending.h"

#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

void relink(World& w, int unit, int x, int y)
{
    unit_record& u = w.units[unit];
    const int tx = u.target_x, ty = u.target_y;
    remove_unit_from_hex(w, unit);
    u.target_x = tx;
    u.target_y = ty;
    int16_t& top = w.hex_stack_top[hex_index(x, y)];
    u.next_in_hex = top;
    top = int16_t(unit);
    u.x = x;
    u.y = y;
}

}  // namespace

int move_unit_step(World& w, int unit, int x, int y, int kind, int, int)
{
    if (!is_unit_alive(w, unit, 1) || !cell_at(w, x, y))
        return 0;
    unit_record& u = w.units[unit];
    const int cost = get_step_cost(w, u.x, u.y, x, y, unit, kind != MOVE_KIND_RETREAT, 0, 0);
    if (cost >= ROUTE_ENEMY_HEX || walk_hex_stack(w, x, y).count >= STACK_WALK_LIMIT)
        return 0;
    relink(w, unit, x, y);
    u.movement_left = cost > u.movement_left ? 0 : u.movement_left - cost;
    set_hex_owner(w, x, y, unit / UNITS_PER_FORCE);
    if (kind == MOVE_KIND_ORDERED || kind == MOVE_KIND_FOLLOW)
        u.status = UNIT_STATUS_MOVING;
    return 0;
}

void move_unit_to_hex(World& w, int unit, int x, int y)
{
    if (is_unit_alive(w, unit, 1) && cell_at(w, x, y))
        relink(w, unit, x, y);
}

int can_reach_hex(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    plan_route(w, u.x, u.y, x, y, unit, 1);
    const int n = count_route_entries(w);
    if (n < 2 || w.route[n - 1].x != x || w.route[n - 1].y != y)
        return 0;
    return get_route_cost(w, unit, 0) <= u.movement_left;
}

int try_overrun(World&, int, int, int, int) { return 0; }
int can_divide_unit(const World&, int) { return 0; }
int divide_unit(World&, int unit, int, int) { return unit; }
