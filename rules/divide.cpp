/*
 * Splits one unit record into two or three sub-units in the same hex and later folds them back
 * into it. While divided, the parent keeps its record and formation slot but holds no equipment,
 * has status DIVIDED and leaves the hex stack; the sub-units point to it through their parent
 * field. An undivided unit is its own parent, and both tests rest on that. Callers run the can_
 * test first, as the working functions mostly assert it. Equipment, formation slots and the hex
 * chain change together, so a new early exit must come before the first of those changes.
 */
#include "rules/divide.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

#include "world/geometry.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Unit records lie in one block per force, so a scan of the parent's own block finds all its
// sub-units.
int force_of(int unit) { return unit / UNITS_PER_FORCE; }

bool is_unit_index(int unit) { return unit >= 0 && unit < MAX_UNITS; }

// A retreated unit may still divide but may not recombine; the other listed statuses bar both.
bool in_excluded_set(uint32_t s, bool dividing)
{
    switch (s) {
    case UNIT_STATUS_RETREATED: return !dividing;
    case UNIT_STATUS_ROUTED:
    case UNIT_STATUS_ELIMINATED:
    case UNIT_STATUS_RAIL_TRANSPORT:
    case UNIT_STATUS_AIR_TRANSPORT:
    case UNIT_STATUS_SEA_TRANSPORT:
    case UNIT_STATUS_DIVIDED:
    case UNIT_STATUS_REORGANIZING: return true;
    default: return false;
    }
}

bool in_play(const World& w) { return !w.game_over && game_settings().program_mode == PROGRAM_MODE_GAME; }

// Puts the unit on top of the stack of (x, y).
void push_on_stack(World& w, int unit, int x, int y)
{
    unit_record& u = w.units[unit];
    int16_t& top = w.hex_stack_top[hex_index(x, y)];
    // The old top is linked before it is overwritten, since top refers to the map's own entry. An
    // index out of range counts as an empty hex and ends the chain. The unit must not stand in
    // another chain, or that chain would be cut here.
    u.next_in_hex = is_unit_index(top) ? top : NO_UNIT;
    top = int16_t(unit);
    u.x = x;
    u.y = y;
}

// "Mountain Brigade" -> "Mountain": a name of up to 12 characters whole, a longer one
// up to its first space or its 12th character.
std::string short_name(const unit_record& u)
{
    std::string name(field_text(u.name));
    if (name.size() <= 12)
        return name;
    return name.substr(0, std::min<std::size_t>(name.find(' '), 12));
}

// The recombined unit faces one way: the way the unit that recombined faced.
int facing_direction(uint32_t flags)
{
    // When several facing bits are set, the first in this order wins.
    if (flags & UNIT_FLAG_FACING_N)
        return COMPASS_N;
    if (flags & UNIT_FLAG_FACING_NE)
        return COMPASS_NE;
    if (flags & UNIT_FLAG_FACING_SE)
        return COMPASS_SE;
    if (flags & UNIT_FLAG_FACING_S)
        return COMPASS_S;
    if (flags & UNIT_FLAG_FACING_SW)
        return COMPASS_SW;
    if (flags & UNIT_FLAG_FACING_NW)
        return COMPASS_NW;
    return COMPASS_NONE;
}

}  // namespace

// The largest count in any single slot, not the sum over slots. can_divide_unit needs 3 here, so
// that each of three sub-units gets at least one item.
int get_unit_max_slot_count(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    uint32_t most = 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        most = std::max(most, s.count);
    return int(std::min<uint32_t>(most, INT32_MAX));
}

// Counts by parent link alone, whatever the status or place of the sub-unit. can_recombine_unit
// compares this with the stricter count in the hex.
int count_sub_units(const World& w, int parent)
{
    if (!is_unit_defined(w, parent))
        return 0;
    const int first = first_unit_of_force(force_of(parent));
    int n = 0;
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        n += u != parent && w.units[u].parent == parent;
    return n;
}

int count_sub_units_in_hex(const World& w, int parent, int x, int y)
{
    const hex_stack_units stack = walk_hex_stack(w, x, y);
    if (stack.count == 0 || !is_unit_alive(w, stack.units[0], 0))
        return 0;
    int n = 0;
    for (int u : stack)
        n += u != parent && w.units[u].parent == parent && is_unit_alive(w, u, 1) &&
             !in_excluded_set(w.units[u].status, false);
    return n;
}

text132 list_sub_unit_names(const World& w, int parent)
{
    text132 out;
    if (!is_unit_defined(w, parent))
        return out;
    const int first = first_unit_of_force(force_of(parent));
    for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
        if (u == parent || w.units[u].parent != parent)
            continue;
        if (!out.empty())
            append_text_bounded(out.data, ",");
        if (is_unit_defined(w, u))
            append_text_bounded(out.data, display_unit_name(field_text(w.units[u].name)).c_str());
    }
    return out;
}

// Clears the slot in place and does not close the gap, so the other units keep their slot numbers.
void remove_unit_from_formation(World& w, int unit, int force, int formation)
{
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return;
    note_formation_slots_changed(w);
    for (int32_t& slot : w.formations[force][formation].units)
        if (slot == unit)
            slot = NO_UNIT;
}

void append_unit_to_formation(World& w, int unit, int force, int formation)
{
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return;
    const int slot = get_formation_size(w, force, formation, 1);
    // A full formation stops a debug build; with asserts off the unit is left out of the formation
    // and nothing is overwritten.
    assert(slot < FORMATION_UNIT_SLOTS);
    note_formation_slots_changed(w);
    if (slot < FORMATION_UNIT_SLOTS)
        w.formations[force][formation].units[slot] = unit;
}

namespace {

// The tests of can_divide_unit that fire cannot undo. The loss rules let a unit under
// reaction fire divide, then rout it and may take more items (or its last ones)
// before the reaction fire divides it.
bool has_divisible_kind(const World& w, int unit)
{
    // A sub-unit has another unit as parent, so it cannot divide again. The parent keeps its
    // formation slot, so 29 filled slots become at most 32 with three sub-units.
    const unit_record& u = w.units[unit];
    // A unit of no formation may divide; its sub-units then belong to none either.
    return in_play(w) && u.parent == unit && u.status != UNIT_STATUS_DIVIDED && u.size >= 1 &&
           count_filled_formation_slots(w, force_of(unit), get_unit_formation(w, unit)) < 30 &&
           is_unit_defined(w, unit) && is_ground_unit(w, unit) && !is_hq_unit(w, unit);
}

}  // namespace

int can_divide_unit(const World& w, int unit)
{
    if (!in_play(w) || !is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    const int f = force_of(unit);
    if (in_excluded_set(u.status, true))
        return 0;
    // The limits leave room for three sub-units: a stack of 6 loses the parent and gains three,
    // making 8, and 1997 defined units become at most 2000.
    if (count_hex_stack(w, u.x, u.y, f) > 6 || count_defined_units(w, f) > 1997 || get_unit_max_slot_count(w, unit) < 3)
        return 0;
    return has_divisible_kind(w, unit);
}

int divide_unit(World& w, int unit, int redraw, int ask)
{
    if (!is_unit_alive(w, unit, 1))
        return unit;
    assert(has_divisible_kind(w, unit));
    int n = 3;
    if (ask) {
        const int b = decisions().show_message_box("Divide Unit", "Create how|many sub|units?", "Cancel", "2", "3", "");
        // The answer is used directly as the number of sub-units. Any other answer leaves before a
        // record has been touched.
        if (b != 2 && b != 3)
            return w.current_unit;
        n = b;
    }
    unit_record& u = w.units[unit];
    const int f = force_of(unit);
    const int x = u.x, y = u.y;
    // Kept now because the parent's own status becomes DIVIDED before the sub-units are given
    // theirs.
    const uint32_t status = u.status;

    int subs[3];
    for (int k = 0; k < n; ++k) {
        subs[k] = find_free_unit(w, f);
        if (subs[k] == NO_UNIT) {
            // can_divide_unit keeps three records free; put back the ones taken.
            for (int j = 0; j < k; ++j)
                w.units[subs[j]].status = UNIT_STATUS_NOT_DEPLOYED;
            return unit;
        }
        // Marks the record as taken, so that the next search does not hand it out again.
        w.units[subs[k]].status = UNIT_STATUS_DIVIDED;
    }

    for (int i = 0; i < EQUIPMENT_SLOTS; ++i) {
        equipment_slot& slot = u.equipment[i];
        for (int k = 0; k < n; ++k) {
            equipment_slot& to = w.units[subs[k]].equipment[i];
            to.type = slot.type;
            // The remainder goes one item each to the first sub-units: 11 items in three parts
            // give 4, 4 and 3. The shares add up exactly to what the parent held.
            to.authorized = slot.authorized / n + (uint32_t(k) < slot.authorized % n ? 1 : 0);
            to.count = slot.count / n + (uint32_t(k) < slot.count % n ? 1 : 0);
        }
        // Emptied only after all shares are taken. recombine_unit adds to these fields, so
        // anything left here would be counted twice.
        slot.count = slot.authorized = 0;
    }
    u.status = UNIT_STATUS_DIVIDED;

    const int formation = get_unit_formation(w, unit);
    const std::string base = short_name(u);
    for (int k = 0; k < n; ++k) {
        unit_record& s = w.units[subs[k]];
        set_field_text(s.name, std::string(format_ordinal(k + 1)) + "/" + base);
        // Sub-units fight at four fifths of the parent's proficiency: 70 becomes 56.
        // recombine_unit reverses this with 10 / 8.
        s.proficiency = u.proficiency * 8 / 10;
        // One size step down, except that size 6 in three parts drops two steps to 4. In two parts
        // it gives 5.
        s.size = u.size == 6 && n == 3 ? 4 : u.size - 1;
        s.flags = u.flags;
        s.movement_left = u.movement_left;
        s.readiness = u.readiness;
        s.supply = u.supply;
        s.saved_movement = u.saved_movement;
        s.icon = u.icon;
        s.entry_turn = u.entry_turn;
        s.target_x = u.target_x;
        s.target_y = u.target_y;
        s.emphasis = u.emphasis;
        s.movement_full = u.movement_full;
        s.x = x;
        s.y = y;
        s.status = status;
        s.parent = unit;
        s.next_in_hex = NO_UNIT;
        append_unit_to_formation(w, subs[k], f, formation);
    }
    // The parent leaves the chain before the sub-units enter it. The last one pushed ends on top,
    // while the function returns the first.
    remove_unit_from_hex(w, unit);
    for (int k = 0; k < n; ++k)
        push_on_stack(w, subs[k], x, y);
    if (redraw)
        notify(RedrawHex{x, y, 0, 1});
    return subs[0];
}

int can_recombine_unit(const World& w, int unit)
{
    if (!in_play(w) || !is_unit_alive(w, unit, 1) || in_excluded_set(w.units[unit].status, false))
        return 0;
    const int p = w.units[unit].parent;
    if (p == unit || !is_unit_index(p) || force_of(p) != force_of(unit) || !is_unit_defined(w, p))
        return 0;
    // Equal only when each sub-unit is alive, in this hex and in a status that allows it. One
    // sub-unit elsewhere or destroyed but still linked to the parent blocks the whole
    // recombination.
    return count_sub_units_in_hex(w, p, w.units[unit].x, w.units[unit].y) == count_sub_units(w, p);
}

int recombine_unit(World& w, int unit, int redraw)
{
    assert(can_recombine_unit(w, unit));
    if (!is_unit_alive(w, unit, 1))
        return unit;
    const int p = w.units[unit].parent;
    if (!is_unit_index(p) || p == unit || force_of(p) != force_of(unit))
        return unit;
    const int f = force_of(p);
    const int x = w.units[unit].x, y = w.units[unit].y;
    // Read before the loop, which merges the flags of all sub-units and so may mix several
    // facings.
    const int facing = facing_direction(w.units[unit].flags);
    unit_record& pu = w.units[p];
    pu.flags |= UNIT_FLAG_ACTED;
    const int formation = get_unit_formation(w, p);

    int64_t left = 0, full = 0, proficiency = 0, readiness = 0, supply = 0;
    int m = 0;
    const int first = first_unit_of_force(f);
    for (int s = first; s < first + UNITS_PER_FORCE; ++s) {
        if (s == p || w.units[s].parent != p)
            continue;
        unit_record& su = w.units[s];
        remove_unit_from_hex(w, s);
        if (formation < FORMATIONS_PER_FORCE)
            remove_unit_from_formation(w, s, f, formation);
        for (int k = 0; k < EQUIPMENT_SLOTS; ++k) {
            pu.equipment[k].count += su.equipment[k].count;
            pu.equipment[k].authorized += su.equipment[k].authorized;
            su.equipment[k].count = su.equipment[k].authorized = 0;
        }
        // A flag set on any one sub-unit passes to the parent.
        pu.flags |= su.flags;
        left += su.movement_left;
        full += su.movement_full;
        proficiency += su.proficiency;
        readiness += su.readiness;
        supply += su.supply;
        // Gives the record back for reuse. Being its own parent again, it no longer counts as a
        // sub-unit.
        su.status = UNIT_STATUS_NOT_DEPLOYED;
        su.parent = s;
        ++m;
    }
    if (m == 0)
        return p;
    // Plain means over the sub-units, not weighted by their equipment: movement of 10, 8 and 9
    // gives 9.
    pu.movement_full = int(full / m);
    pu.movement_left = min_int(int(left / m), pu.movement_full);
    // Undoes the loss from dividing, apart from rounding: 70 was cut to 56 and comes back as 70,
    // but 73 was cut to 58 and comes back as 72.
    pu.proficiency = clamp_int(int(proficiency / m * 10 / 8), 1, 100);
    pu.readiness = clamp_int(int(readiness / m), game_settings().MINIMUM_READINESS, 100);
    pu.supply = clamp_int(int(supply / m), 1, 100);
    pu.saved_movement = 0;
    pu.status = UNIT_STATUS_MOBILE;
    pu.target_x = NO_LOCATION;
    pu.emphasis = LOSS_EMPHASIS_LIMIT;
    // A divided parent stands nowhere; one that stands in a chain leaves it first.
    remove_unit_from_hex(w, p);
    pu.target_x = NO_LOCATION;
    push_on_stack(w, p, x, y);
    // The sub-units' flags were merged; the facing is one direction again.
    pu.flags &= ~uint32_t(UNIT_FLAGS_FACING);
    if (facing != COMPASS_NONE)
        set_unit_facing(w, p, facing, 0);
    if (redraw)
        notify(RedrawHex{x, y, 0, 1});
    return p;
}

// The two tests exclude each other, since one needs a foreign parent and the other the unit itself
// as parent. When neither holds, the unit is returned unchanged.
int divide_or_recombine_unit(World& w, int unit, int redraw)
{
    if (can_recombine_unit(w, unit))
        return recombine_unit(w, unit, redraw);
    if (can_divide_unit(w, unit))
        return divide_unit(w, unit, redraw, 1);
    return unit;
}

int can_divide_or_recombine_unit(const World& w, int unit)
{
    return can_recombine_unit(w, unit) || can_divide_unit(w, unit);
}
