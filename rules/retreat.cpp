// Retreat, reserves and advance.
#include "rules/retreat.h"

#include <algorithm>
#include <cassert>

#include "rules/attack_orders.h"
#include "rules/command.h"
#include "rules/divide.h"
#include "rules/effectiveness.h"
#include "rules/fog.h"
#include "rules/losses.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules/supply.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/news.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

int force_of(int unit) { return unit / UNITS_PER_FORCE; }
bool is_force(int side) { return side == 0 || side == 1; }

// Asked again after moves and losses, because a unit taken from a stack list may by then be dead
// or elsewhere.
bool stands_in(const World& w, int unit, int x, int y)
{
    return is_unit_alive(w, unit, 1) && w.units[unit].x == x && w.units[unit].y == y;
}

bool is_breaking(const unit_record& u) { return u.status == UNIT_STATUS_RETREATED || u.status == UNIT_STATUS_ROUTED; }

bool is_support_kind(const World& w, int unit)
{
    return is_bombarding_unit(w, unit) || is_hq_unit(w, unit) ||
           can_coastal_artillery_fire_at(w, unit, NO_LOCATION, NO_LOCATION);
}

int step_cost_into(const World& w, int unit, int x, int y)
{
    const unit_record& u = w.units[unit];
    return get_step_cost(w, u.x, u.y, x, y, unit, 1, 0, get_unit_strength(w, unit, STRENGTH_RECON, 0, 1));
}

void post_unit_line(const World& w, int unit, const char* what)
{
    notify(AddCombatMessage{format_text("%s %s.", get_unit_full_name(w, unit).c_str(), what).c_str()});
}

void destroy_left_unit(World& w, int unit)
{
    eliminate_unit(w, unit, 1);
    remove_unit_from_hex(w, unit);
}

// x and y may be read only after a true result: a bad battle number leaves them unset, and a hex
// off the map is written but refused.
bool battle_hex(const World& w, int battle, int& x, int& y)
{
    if (!is_in_range(battle, 0, BATTLE_COUNT - 1))
        return false;
    x = w.battles[battle].x;
    y = w.battles[battle].y;
    return cell_at(w, x, y) != nullptr;
}

// Visits every unit number of the side, dead units included, so the callback must test for life
// itself. It cannot stop early either.
template <class F>
void for_each_unit_of(int side, F&& f)
{
    const int first = first_unit_of_force(side);
    for (int v = first; v < first + UNITS_PER_FORCE; ++v)
        f(v);
}

}  // namespace

// Scores the six neighbours and moves to the lowest score. With step the unit makes a real retreat
// move, and 1 means it arrived; without step it is placed there directly and the result is 0 even
// though it moved.
int retreat_unit(World& w, int unit, int step)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    unit_record& u = w.units[unit];
    // Changed before the search, so it holds even when the unit finds no way out.
    u.emphasis = LOSS_EMPHASIS_MINIMIZE;
    const int force = force_of(unit);

    const int supply = find_nearest_supply_point(w, u.x, u.y, force);
    // NO_LOCATION left in hx after the call is what tells that no headquarters was found.
    int hx = NO_LOCATION, hy = NO_LOCATION;
    find_nearest_command_hq(w, unit, hx, hy);
    const bool has_supply = supply != NO_SUPPLY_POINT;
    const bool has_hq = hx != NO_LOCATION;

    bool found = false;
    int best = 0;
    hex_pos choice{};
    for (const hex_pos n : get_hex_neighbours(u.x, u.y)) {
        if (!cell_at(w, n.x, n.y))
            continue;
        const int cost = step_cost_into(w, unit, n.x, n.y);
        // Costs from ROUTE_ENEMY_HEX upward rule the neighbour out altogether rather than making
        // it a poor choice.
        if (cost >= ROUTE_ENEMY_HEX)
            continue;
        int score;
        // Lower is better. A neighbour 4 from supply and 3 from the headquarters scores 7. Without
        // supply the headquarters distance counts twice, so it scores 6, and with neither the step
        // cost decides.
        if (has_supply) {
            const supply_point& s = w.supply_points[force][supply];
            score = get_effective_distance(w, n.x, n.y, s.x, s.y);
            if (has_hq)
                score += get_effective_distance(w, n.x, n.y, hx, hy);
        } else {
            score = has_hq ? 2 * get_effective_distance(w, n.x, n.y, hx, hy) : cost;
        }
        // Contact with the other side makes a neighbour less attractive but does not exclude it.
        score += is_adjacent_to_side(w, n.x, n.y, 1 - force);
        if (!found || score < best) {
            found = true;
            best = score;
            // The later of two equal neighbours wins 49 times in 100. The draw happens only on a
            // tie, because the comparison comes first.
            choice = n;
        } else if (score == best && random_in_range(1, 100) < 50) {
            choice = n;
        }
    }

    // With no way out, a unit that fails its roll is routed, and one already routed drops to
    // minimum readiness. Without step there is neither a roll nor a change.
    if (!found) {
        if (step && !roll_unit_effectiveness(w, unit)) {
            if (u.status != UNIT_STATUS_ROUTED)
                u.status = UNIT_STATUS_ROUTED;
            else
                u.readiness = game_settings().MINIMUM_READINESS;
        }
        return 0;
    }
    if (!step) {
        move_unit_to_hex(w, unit, choice.x, choice.y);
        return 0;
    }
    move_unit_step(w, unit, choice.x, choice.y, MOVE_KIND_RETREAT, 1, 1);
    // The step may have cost the unit its life or ended elsewhere; neither counts as a retreat.
    if (!stands_in(w, unit, choice.x, choice.y))
        return 0;
    u.flags &= ~uint32_t(UNIT_FLAG_OVERRUN_FAILED);
    post_unit_line(w, unit, "retreats");
    return 1;
}

// Searches square rings outward and returns the first usable airfield in scan order. x and y are
// written only on success. Rings count coordinate offsets; the effective distance only has to
// differ from 0.
int find_air_relocation_hex(const World& w, int unit, int reach, int& x, int& y, bool whole_squares)
{
    const unit_record& u = w.units[unit];
    // Past this ring no square holds a hex of the map.
    const int last = std::min(reach, std::max(w.map_max_x, w.map_max_y) + 1);
    for (int r = 1; r <= last; ++r)
        for (int hx = u.x - r; hx <= u.x + r; ++hx)
            for (int hy = u.y - r; hy <= u.y + r; ++hy) {
                // The inner square was scanned with the same answers one ring before.
                if (!whole_squares && std::abs(hx - u.x) < r && std::abs(hy - u.y) < r)
                    continue;
                if (get_effective_distance(w, u.x, u.y, hx, hy) != 0 && can_air_unit_use_airfield(w, hx, hy, 1, unit)) {
                    x = hx;
                    y = hy;
                    return 1;
                }
            }
    return 0;
}

// When the reach is below 1 or no airfield is found, the unit stays where it is and the caller
// gets no sign of it; clear_air_and_naval_units therefore checks the hex again.
void relocate_air_unit(World& w, int unit, int forced)
{
    if (!is_unit_alive(w, unit, 1) || !is_air_unit(w, unit))
        return;
    unit_record& u = w.units[unit];
    const int reach = get_unit_movement_allowance(w, unit, forced ? 3 : 2);
    if (reach < 1)
        return;
    int x = 0, y = 0;
    if (!find_air_relocation_hex(w, unit, reach, x, y))
        return;
    // Saved before the move, because u refers to the live record and its position changes with it.
    // Both the distance charge and the redraw need the old hex.
    const int ox = u.x, oy = u.y;
    spot_around_hex(w, x, y, force_of(unit), 0);
    move_unit_to_hex(w, unit, x, y);
    // A forced move uses up the unit's turn, while a voluntary one only pays the distance flown.
    if (forced) {
        u.status = UNIT_STATUS_REORGANIZING;
        u.movement_left = 0;
        u.flags |= UNIT_FLAG_ACTED | UNIT_FLAG_MOVE_DONE;
    } else {
        u.status = UNIT_STATUS_MOVING;
        u.movement_left -= get_effective_distance(w, ox, oy, x, y);
        u.flags |= UNIT_FLAG_ACTED;
    }
    notify(RedrawHex{ox, oy, 0, 1});
    notify(RedrawHex{x, y, 0, 1});
}

// Air units get a chance to fly out, then naval units to retreat, and whatever still stands in the
// hex is destroyed. The destroying sweep must come last, or no unit would have had its chance.
void clear_air_and_naval_units(World& w, int x, int y)
{
    for (int v : walk_hex_stack(w, x, y))
        if (stands_in(w, v, x, y) && is_air_unit(w, v))
            relocate_air_unit(w, v, 1);
    for (int v : walk_hex_stack(w, x, y))
        if (stands_in(w, v, x, y) && is_naval_unit(w, v))
            retreat_unit(w, v, 1);
    for (int v : walk_hex_stack(w, x, y))
        if (stands_in(w, v, x, y) && (is_air_unit(w, v) || is_naval_unit(w, v)))
            destroy_left_unit(w, v);
    notify(RedrawHex{x, y, 0, 0});
}

// Returns 1 when at least one unit got away. Support units move first, then breaking units may
// divide, then they retreat, and last the units left behind are judged.
int retreat_defenders(World& w, int x, int y, int attack_kind)
{
    // A copy of the stack, so moving units out does not disturb the loop over it.
    const hex_stack_units stack = walk_hex_stack(w, x, y);
    if (stack.count == 0 || std::none_of(stack.begin(), stack.end(), [&](int v) { return is_breaking(w.units[v]); }))
        return 0;
    // Measured while the whole stack is still present; after the support units leave, the share
    // could differ. Exactly 90 does not doom the stack.
    const bool doomed = get_passive_item_share(w, x, y) > 90;
    int retreated = 0;

    // Support units go along.
    for (int v : stack) {
        if (!stands_in(w, v, x, y) || !is_support_kind(w, v))
            continue;
        // The new status makes a support unit count as breaking, so the later loop finds it if it
        // could not leave. A routed one stays routed.
        if (w.units[v].status != UNIT_STATUS_ROUTED)
            w.units[v].status = UNIT_STATUS_RETREATED;
        // The |= runs the retreat for each unit even after one has succeeded; a short-circuiting
        // || would stop at the first.
        retreated |= retreat_unit(w, v, 1);
    }

    // Breaking units may split.
    for (int v : walk_hex_stack(w, x, y))
        if (is_breaking(w.units[v]) && !is_support_kind(w, v) && random_in_range(1, 100) > w.units[v].proficiency &&
            can_divide_unit(w, v))
            divide_unit(w, v, 0, 0);

    hex_stack_units left;
    // Walks the stack afresh, so that parts added to the hex by divide_unit get their own retreat.
    for (int v : walk_hex_stack(w, x, y)) {
        if (!stands_in(w, v, x, y) || !is_breaking(w.units[v]))
            continue;
        // Support units had their attempt above and are not given a second one.
        if (is_support_kind(w, v)) {
            left.units[left.count++] = v;
        } else {
            const int moved = retreat_unit(w, v, 1);
            retreated |= moved;
            if (!moved)
                left.units[left.count++] = v;
        }
    }

    // A limited attack destroys none of those left behind. Otherwise a doomed stack is lost
    // without a roll, and in other stacks each unit survives by passing its effectiveness roll.
    if (attack_kind != UNIT_STATUS_LIMITED_ATTACK)
        for (int v : left)
            if (is_unit_alive(w, v, 1) && (doomed || !roll_unit_effectiveness(w, v)))
                destroy_left_unit(w, v);
    return retreated;
}

// Gives each reserve of the side the nearest battle it can get to, then marks those with a battle
// as ready. Until then the target serves as the record of the best battle so far.
void ready_reserves(World& w, int side, int battle_count, bool reference)
{
    if (!is_force(side))
        return;
    auto is_reserve = [](const unit_record& u) {
        return u.status == UNIT_STATUS_TACTICAL_RESERVE || u.status == UNIT_STATUS_LOCAL_RESERVE;
    };
    for_each_unit_of(side, [&](int v) {
        // Drops targets from earlier use, since an old one would count as a battle already chosen.
        // Clearing x alone is enough for the test below.
        if (is_unit_alive(w, v, 1) && is_reserve(w.units[v]))
            w.units[v].target_x = NO_LOCATION;
    });
    // Runs from the last battle to the first, and only a strictly shorter distance replaces a
    // choice. With battles 7 and 4 both at distance 3, battle 7 stays; battle 2 at distance 2
    // would take over.
    for (int b = std::min(battle_count, BATTLE_COUNT) - 1; b >= 0; --b) {
        int bx, by;
        if (!battle_hex(w, b, bx, by) || !is_unit_alive(w, get_hex_top_unit(w, bx, by), 1))
            continue;
        // A battle calls for reserves only if a living unit of the other side attacks this very
        // hex with an assault order.
        bool counts = false;
        for_each_unit_of(1 - side, [&](int a) {
            const unit_record& u = w.units[a];
            if (!counts && is_unit_alive(w, a, 1) &&
                (u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK ||
                 u.status == UNIT_STATUS_ATOMIC_ATTACK) &&
                u.target_x == bx && u.target_y == by && has_assault_order(w, a))
                counts = true;
        });
        if (!counts)
            continue;
        for_each_unit_of(side, [&](int v) {
            if (!is_unit_alive(w, v, 1) || !is_ground_unit(w, v))
                return;
            unit_record& u = w.units[v];
            if (u.status != UNIT_STATUS_TACTICAL_RESERVE && u.status != UNIT_STATUS_LOCAL_RESERVE)
                return;
            const bool nearer =
                u.target_x == NO_LOCATION || get_effective_distance(w, u.x, u.y, bx, by) <
                                                 get_effective_distance(w, u.x, u.y, u.target_x, u.target_y);
            // The distance test first spares the route planning of a battle that could
            // not be taken anyway; the reference reading plans first.
            if (!reference && !nearer)
                return;
            // A tactical reserve must afford the cost of entering the battle hex, while a local
            // reserve needs a planned route to it.
            const bool qualifies = (u.status == UNIT_STATUS_TACTICAL_RESERVE &&
                                    step_cost_into(w, v, bx, by) <= get_unit_movement_allowance(w, v, 2)) ||
                                   (u.status == UNIT_STATUS_LOCAL_RESERVE && can_reach_hex(w, v, bx, by));
            if (qualifies && nearer) {
                u.target_x = bx;
                u.target_y = by;
            }
        });
    }
    // A reserve for which no battle qualified keeps its plain reserve status.
    for_each_unit_of(side, [&](int v) {
        unit_record& u = w.units[v];
        if (!is_unit_alive(w, v, 1) || !is_on_map(w, u.target_x, u.target_y))
            return;
        if (u.status == UNIT_STATUS_TACTICAL_RESERVE)
            u.status = UNIT_STATUS_TACTICAL_RESERVE_READY;
        else if (u.status == UNIT_STATUS_LOCAL_RESERVE)
            u.status = UNIT_STATUS_LOCAL_RESERVE_READY;
    });
}

// Moves each ready reserve aimed at this battle one hex along its route. Those that do not arrive
// stay ready and can be called again.
void commit_reserves(World& w, int battle, int side)
{
    int bx, by;
    if (!is_force(side) || !battle_hex(w, battle, bx, by))
        return;
    for_each_unit_of(side, [&](int v) {
        unit_record& u = w.units[v];
        // Kept because the step may change the status, and the unit must return to the same kind
        // of readiness.
        const uint32_t ready = u.status;
        // can_reach_hex comes last: it is the costly test, and it fills w.route, which the step
        // below reads. Nothing that plans another route may come between them.
        if (!is_unit_alive(w, v, 1) ||
            (ready != UNIT_STATUS_TACTICAL_RESERVE_READY && ready != UNIT_STATUS_LOCAL_RESERVE_READY) ||
            u.target_x != bx || u.target_y != by || !can_reach_hex(w, v, bx, by))
            return;
        // The route is the one can_reach_hex just planned, never an attack route.
        assert(get_route_claim(w).writer != route_writer::attack);
        if (w.route[1].x == NO_LOCATION)
            return;
        move_unit_step(w, v, w.route[1].x, w.route[1].y, MOVE_KIND_ORDERED, 1, 1);
        if (stands_in(w, v, bx, by)) {
            u.target_x = NO_LOCATION;
            post_unit_line(w, v, "enters the battle.");
        } else {
            // Only a unit the step left moving becomes ready again. Any other new status stands,
            // and the target is then not restored.
            if (u.status == UNIT_STATUS_MOVING)
                u.status = ready;
            // Still aimed at the battle (a step leaves the target at the hex it came
            // from), so it marches on after the next round.
            if (u.status == ready) {
                u.target_x = bx;
                u.target_y = by;
            }
        }
    });
}

// Moves the side's attackers into the battle hex in three passes and returns 1 when any advanced.
int advance_after_combat(World& w, int battle, int side)
{
    int bx, by;
    if (!is_force(side) || !battle_hex(w, battle, bx, by))
        return 0;
    // Runs before the candidates are counted, so the hex is cleared even if nobody advances
    // afterwards.
    clear_air_and_naval_units(w, bx, by);

    // Asked again in each pass. A unit that has advanced no longer has the hex as its target, so
    // it is not moved twice.
    auto may_advance = [&](int v) {
        if (!is_unit_alive(w, v, 1))
            return false;
        const unit_record& u = w.units[v];
        if (is_naval_unit(w, v) && !is_hex_deep_water(w, bx, by))
            return false;
        if (is_carrier_unit(w, v) || is_air_unit(w, v))
            return false;
        // Only a full attack qualifies; units on limited attack stay put, as do artillery and
        // headquarters. Units in sea transport are let through separately.
        const bool attacker = u.status == UNIT_STATUS_ATTACK && !is_artillery_unit(w, v) && !is_hq_unit(w, v);
        if (!attacker && u.status != UNIT_STATUS_SEA_TRANSPORT)
            return false;
        if (u.target_x != bx || u.target_y != by)
            return false;
        return step_cost_into(w, v, bx, by) <= get_unit_movement_allowance(w, v, 2);
    };

    // Fixed before anyone moves, so the roll below keeps the same range through all passes.
    int candidates = 0;
    for_each_unit_of(side, [&](int v) { candidates += may_advance(v); });
    int advanced = 0;
    // Mobile units go first, then those that are not support units, and support units follow only
    // once someone has advanced. A unit turned back by the roll may try again in a later pass.
    for (int pass = 1; pass <= 3; ++pass)
        for_each_unit_of(side, [&](int v) {
            const bool passes = pass == 1   ? is_mobile_unit_type(w, v)
                                : pass == 2 ? !is_support_unit(w, v)
                                            : !is_support_unit(w, v) || advanced > 0;
            if (!passes || !may_advance(v))
                return;
            unit_record& u = w.units[v];
            // The more units have advanced, the likelier the next is held back: with 4 candidates
            // and 2 advanced, a roll of 0 or 1 out of 0 to 4 stops it. The first is never stopped
            // by the roll. Units on water skip both the roll and the stacking limit.
            if (!is_hex_water(w, u.x, u.y) &&
                (advanced > random_in_range(0, candidates) || get_stacking_density(w, bx, by, v, 100) > 100))
                return;
            u.status = UNIT_STATUS_ADVANCED;
            move_unit_step(w, v, bx, by, MOVE_KIND_ADVANCE, 1, 1);
            u.target_x = NO_LOCATION;
            u.status = u.status == UNIT_STATUS_MOVING ? UNIT_STATUS_ADVANCED : UNIT_STATUS_MOVING;
            ++advanced;
        });
    if (!advanced)
        return 0;
    const text132 forces = format_forces_name(w, side);
    notify(AddCombatMessage{
        format_text("%s %s %s.", forces.c_str(), "advance on location", get_location_text(w, bx, by).c_str()).c_str()});
    // Only a town with a named place makes the news, and the first matching name ends the search,
    // so one capture gives one line.
    if (is_hex_urban(w, bx, by) || is_hex_dense_urban(w, bx, by))
        for (const place_name& p : w.place_names)
            if (p.x == bx && p.y == by && !field_text(p.name).empty()) {
                // The name is copied into a std::string to give %s a terminated text; the
                // temporary lives until the line has been formatted.
                const text132 line =
                    format_text("%s %s %s.", forces.c_str(), "capture", std::string(field_text(p.name)).c_str());
                add_news_line(w, line.c_str());
                break;
            }
    return 1;
}
