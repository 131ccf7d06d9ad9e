/*
 * Relinks units between hex stacks and remembers which route marks are on the map so that they can
 * be taken off again. The route functions share one static record. Showing a new route first
 * erases the old one from that record, and erasing follows the recorded steps up to an entry with
 * x NO_LOCATION, so each drawing must leave such an entry behind its last step.
 */
#include "rules/move_display.h"

#include "rules/movement.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

shown_route_state& state()
{
    static shown_route_state s;
    return s;
}

bool is_array_hex(int x, int y) { return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE; }

}  // namespace

void relink_unit_to_hex(World& w, int unit, int x, int y)
{
    if (unit < 0 || unit >= MAX_UNITS || !is_array_hex(x, y))
        return;
    // remove_unit_from_hex rather than take_unit_off_map: outside the game that one
    // also undeploys the unit, and a unit put back on the map keeps its status.
    remove_unit_from_hex(w, unit);
    unit_record& u = w.units[unit];
    // Read after the removal: if the unit was already on top of this hex, an earlier read would
    // link it to itself.
    int16_t& top = w.hex_stack_top[hex_index(x, y)];
    u.next_in_hex = top >= 0 && top < MAX_UNITS ? top : NO_UNIT;
    top = int16_t(unit);
    u.x = x;
    u.y = y;
    mark_enemy_contact_around(w, x, y, 1 - unit / UNITS_PER_FORCE);
}

void animate_unit_move(World& w, int unit, int x0, int y0, int x1, int y1, int kind, int animate)
{
    relink_unit_to_hex(w, unit, x1, y1);
    if (animate)
        notify(AnimateUnitMove{unit, x0, y0, x1, y1, kind, 1, 0, 0});
}

const shown_route_state& shown_route() { return state(); }

void reset_shown_route() { state() = shown_route_state{}; }

int is_route_shown() { return state().route_shown; }

void erase_shown_route(const World& w)
{
    shown_route_state& s = state();
    if (!s.route_shown)
        return;
    for (int k = 0; k < SHOWN_ROUTE_LIMIT && s.steps[k].x != NO_LOCATION; ++k)
        if (cell_at(w, s.steps[k].x, s.steps[k].y))
            notify(RouteHexMarked{s.steps[k].x, s.steps[k].y, 0});
    s.route_shown = 0;
    notify(RouteMarksDone{});
}

void show_planned_route(const World& w, int x0, int y0, int x1, int y1, int unit, int attack_only,
                        int movement_paths_view)
{
    shown_route_state& s = state();
    if (movement_paths_view == 0)
        return;
    if (s.route_shown && s.last[0] == x0 && s.last[1] == y0 && s.last[2] == x1 && s.last[3] == y1)
        return;
    s.last[0] = x0;
    s.last[1] = y0;
    s.last[2] = x1;
    s.last[3] = y1;
    // The old marks go before steps is overwritten, since it is the only record of what to erase.
    erase_shown_route(w);
    if (x1 == x0 && y1 == y0)
        return;
    const route_step end{NO_LOCATION, NO_LOCATION, 0};
    if (attack_only) {
        if (w.route[0].x != NO_LOCATION && cell_at(w, w.route[1].x, w.route[1].y)) {
            s.route_shown = 1;
            notify(RouteHexMarked{w.route[1].x, w.route[1].y, 1});
            s.steps[0] = w.route[0];
            s.steps[1] = w.route[1];
            s.steps[2] = end;
        }
    } else {
        int points = get_unit_movement_allowance(w, unit, 2);
        int drawn = 0;
        // Entry 0 is the starting hex and gets no mark. With 10 points and costs of 4, 4 and 4,
        // two hexes are marked and the third ends the loop at -2.
        for (int k = 1; k < SHOWN_ROUTE_LIMIT && w.route[k].x != NO_LOCATION; ++k) {
            if (!cell_at(w, w.route[k].x, w.route[k].y))
                continue;
            points -= w.route[k].cost;
            if (points < 0)
                break;
            s.route_shown = 1;
            notify(RouteHexMarked{w.route[k].x, w.route[k].y, k});
            s.steps[drawn++] = w.route[k];
            // Written after each step, so the list is closed wherever the loop stops.
            s.steps[drawn] = end;
        }
    }
    notify(RouteMarksDone{});
}
