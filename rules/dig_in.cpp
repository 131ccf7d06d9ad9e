/*
 * Raises a ground unit through Defending, Entrenched and Fortified and keeps the entrenchment of
 * its hex in step. An attempt weighs the unit's effectiveness and the help of engineers and
 * existing works; in play it also spends the unit's movement and digs the hex a little. The hex
 * value is then raised to what the dug-in stack supports. Outside play there is no digging gain,
 * and the value simply follows the stack.
 */
#include "rules/dig_in.h"

#include <algorithm>
#include <cstdint>

#include "rules/effectiveness.h"
#include "world/stacks.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

bool in_play() { return game_settings().program_mode == PROGRAM_MODE_GAME; }

int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int64_t count_active_items(const World& w, int unit)
{
    int64_t n = 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (equipment_flags(s.type) & EQUIPMENT_FLAG_ACTIVE)
            n += s.count;
    return n;
}

int64_t sum_stack_strength(const World& w, const hex_stack_units& stack, int kind)
{
    int64_t sum = 0;
    for (int u : stack)
        sum += get_unit_strength(w, u, kind, STRENGTH_CONTEXT_PLAIN, 0);
    return sum;
}

}  // namespace

int get_hex_crossing_strength(const World& w, int x, int y, int kind)
{
    if (kind != STRENGTH_RIVER_CROSSING && kind != STRENGTH_BRIDGING)
        return 0;
    return saturate(sum_stack_strength(w, walk_hex_stack(w, x, y), kind));
}

int get_hex_engineering_strength(const World& w, int x, int y)
{
    const hex_stack_units stack = walk_hex_stack(w, x, y);
    // The owner is read from the first unit, so an empty stack must leave before that. A computer
    // force gets half as much again: 30 becomes 45.
    if (stack.count == 0)
        return 0;
    int64_t sum = sum_stack_strength(w, stack, STRENGTH_ENGINEERING);
    if (is_force_computer_controlled(w, get_unit_side(stack.units[0])))
        sum += sum / 2;
    return saturate(sum);
}

int get_hex_entrenchment(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c ? c->entrenchment : 0;
}

int is_unit_dug_in(const World& w, int unit)
{
    // The ground test matters because air missions are stored under these same three statuses.
    if (!is_unit_alive(w, unit, 1) || !is_unit_defined(w, unit) || !is_ground_unit(w, unit))
        return 0;
    const uint32_t s = w.units[unit].status;
    return s == UNIT_STATUS_DEFENDING || s == UNIT_STATUS_ENTRENCHED || s == UNIT_STATUS_FORTIFIED;
}

void dig_hex_entrenchment(World& w, int unit, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!in_play() || !c || !is_unit_alive(w, unit, 0))
        return;
    // With 60 active items and a stacking limit of 300 the gain is 5. The lower bound makes even a
    // tiny unit add 1, and the hex stops at 100.
    const int64_t gain = std::clamp<int64_t>(count_active_items(w, unit) * 25 / get_stacking_limit(w), 1, 100);
    c->entrenchment = uint8_t(std::clamp<int64_t>(c->entrenchment + gain, 1, 100));
}

int update_hex_entrenchment(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    const hex_stack_units stack = walk_hex_stack(w, x, y);
    int64_t sum = 0;
    // The first unit decides whether the stack counts as ground.
    if (stack.count > 0 && is_unit_defined(w, stack.units[0]) && is_ground_unit(w, stack.units[0]))
        for (int u : stack) {
            if (w.units[u].status == UNIT_STATUS_ENTRENCHED)
                sum += count_active_items(w, u);
            else if (w.units[u].status == UNIT_STATUS_FORTIFIED)
                sum += 2 * count_active_items(w, u);
        }
    // Entrenched items count once and Fortified ones twice: 60 and 90 under a limit of 300 give
    // 240 * 50 / 300 = 40. In play the hex keeps a higher old value; outside play it can drop.
    const int v = int(std::clamp<int64_t>(sum * 50 / get_stacking_limit(w), 0, 100));
    c->entrenchment = uint8_t(in_play() ? std::max<int>(v, c->entrenchment) : v);
    return c->entrenchment;
}

int dig_in_unit(World& w, int unit, int forced, const unit_report_callback& show)
{
    if (!is_unit_alive(w, unit, 1) || !is_unit_defined(w, unit) || !is_ground_unit(w, unit))
        return 0;
    unit_record& u = w.units[unit];
    bool certain = forced != 0 || !in_play();
    if (u.movement_left != 0) {
        const int help =
            saturate(int64_t(get_hex_engineering_strength(w, u.x, u.y)) + get_hex_entrenchment(w, u.x, u.y));
        // Both rolls are drawn even when success is already certain, so the number of draws
        // doesn't depend on the outcome.
        const int r1 = random_in_range(1, 100);
        const bool bonus = help > r1 && in_play();
        if (u.status != UNIT_STATUS_DEFENDING && u.status != UNIT_STATUS_ENTRENCHED)
            certain = true;
        const int r2 = random_in_range(1, 100);
        if (r2 <= get_unit_effectiveness_chance(w, unit) || certain || bonus) {
            if (u.status == UNIT_STATUS_DEFENDING)
                u.status = UNIT_STATUS_ENTRENCHED;
            else if (u.status == UNIT_STATUS_ENTRENCHED)
                u.status = UNIT_STATUS_FORTIFIED;
            else
                u.status = UNIT_STATUS_DEFENDING;
            // Good help adds a second step, so a Mobile unit can reach Entrenched in one go. The
            // increment needs the three statuses to be consecutive numbers.
            if (bonus && u.status < UNIT_STATUS_FORTIFIED)
                ++u.status;
            certain = true;
        }
        // This runs after a failed attempt too: the movement is gone, but the hex still gains.
        if (in_play()) {
            u.movement_left = 0;
            dig_hex_entrenchment(w, unit, u.x, u.y);
        }
        if (show)
            show(w, unit);
    }
    // A unit without movement gets here with its status unchanged, and the hex is refreshed only
    // if the call was forced or made outside play.
    return certain ? update_hex_entrenchment(w, u.x, u.y) : 0;
}

text132 format_unit_characteristics(const World& w, int unit)
{
    // Only the index is checked, so a unit without items is still described; an index out of range
    // gives an empty text.
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return {};
    const unit_record& u = w.units[unit];
    return format_text("%s - %s:%d%%, %s:%d%%, %s:%d%%", "Characteristics", "proficiency", u.proficiency, "readiness",
                       u.readiness, "supply", u.supply);
}
