/*
 * Each edit works out its new value or slot layout and hands run_editor_command a check and a
 * change, so an edit that would alter nothing is refused rather than carried out. Unit equipment
 * edits copy the slots, change the copy, then write it back and sort it by weight; this keeps
 * empty slots at the end, where the search for a free slot expects them. Names and values are
 * tested or clamped before they are stored. Formation sorting builds a permutation first and moves
 * the records only if it differs from the standing order.
 */
#include "editor/force_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>

#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/unit_types.h"

namespace {

bool is_unit_index(int unit) { return is_in_range(unit, 0, MAX_UNITS - 1); }
bool is_formation_of(int force, int n)
{
    return is_in_range(force, 0, FORCE_COUNT - 1) && is_in_range(n, 0, FORMATIONS_PER_FORCE - 1);
}

EditResult not_compatible()
{
    return edit_refused("Not Compatible", "This equipment is|not compatible|with the unit.");
}

// The unit's slots after one slot's counts changed (and, for a new system, its type was put
// in): a slot left without an authorized count is taken out, the slots behind move up.
struct SlotEdit {
    // Holds the whole set of slots as it will stand after the edit, so the check and the change
    // work from the same result.
    equipment_slot slots[EQUIPMENT_SLOTS];
    bool deletes_unit = false;
};

// Works on a copy and leaves the unit untouched. With also_authorized a count of 0 clears both
// counts and so drops the slot; without it a count of 0 keeps the slot as long as its authorized
// count is above 0.
SlotEdit edited_slots(const unit_record& u, int slot, uint32_t type, int count, bool also_authorized)
{
    SlotEdit e{};
    std::memcpy(e.slots, u.equipment, sizeof e.slots);
    const bool had_system = u.equipment[0].type != 0;
    equipment_slot& s = e.slots[slot];
    if (s.type != type)
        s = {type, 0, s.authorized};
    // Callers clamp the count to 0..999 beforehand; a negative number would wrap to a large one in
    // this unsigned field.
    s.count = uint32_t(count);
    if (also_authorized)
        s.authorized = uint32_t(count);
    if (s.authorized == 0) {
        // Closing the gap keeps the filled slots contiguous. Removing slot 2 moves slot 3 to 2, 4
        // to 3 and so on, and the last slot is then blanked because its old content has been
        // copied down. For the last slot itself nothing moves.
        std::copy(e.slots + slot + 1, e.slots + EQUIPMENT_SLOTS, e.slots + slot);
        e.slots[EQUIPMENT_SLOTS - 1] = {};
    }
    // Only a unit that had a system before the edit counts as emptied, so a count of 0 given to a
    // unit with no equipment does not delete it.
    e.deletes_unit = had_system && e.slots[0].type == 0;
    return e;
}

EditResult edit_slot(World& w, int unit, int slot, uint32_t type, int count, bool also_authorized)
{
    const SlotEdit e = edited_slots(w.units[unit], slot, type, count, also_authorized);
    return run_editor_command(
        w,
        [&](const World& v) {
            // A deletion always counts as a change; otherwise the slots are compared byte for byte
            // with those in the unit.
            return e.deletes_unit || std::memcmp(e.slots, v.units[unit].equipment, sizeof e.slots) != 0
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) {
            std::memcpy(v.units[unit].equipment, e.slots, sizeof e.slots);
            // Once the record is removed the same index no longer names this unit, so sorting
            // applies only when it stays. The removal is called directly, not through delete_unit,
            // which would start a second command inside this one.
            if (e.deletes_unit)
                remove_unit_record(v, unit);
            else
                sort_unit_equipment(v, unit);
        });
}

bool is_name_text(const std::string& name)
{
    // The cast matters where char is signed: byte 0xE9 would read as -23, fall below 32 and be
    // refused as a control character. An empty name passes.
    return name.size() <= size_t(EDITOR_NAME_LENGTH) &&
           std::none_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 32 || uint8_t(c) == 127; });
}

template <std::size_t N>
void store_name(char (&field)[N], const std::string& name)
{
    // Clearing the whole field first leaves no tail of a longer old name behind the new one.
    std::memset(field, 0, N);
    set_field_text(field, name);
}

// The comparison uses the clamped value: asking for 200 where the top is 150 stores 150, and is
// refused if the field already holds 150. The reference must point into w, since the change writes
// through it and ignores its own argument.
EditResult set_value(World& w, int32_t& field, int value, ValueRange r)
{
    const int v = clamp_int(value, r.low, r.high);
    return run_editor_command(
        w, [&](const World&) { return field == v ? edit_refused() : edit_allowed(); },
        [&](World&) { field = v; });
}

}  // namespace

int count_unit_equipment_slots(const World& w, int unit)
{
    if (!is_unit_index(unit))
        return 0;
    for (int i = 0; i < EQUIPMENT_SLOTS; ++i)
        if (w.units[unit].equipment[i].type == 0)
            return i;
    return EQUIPMENT_SLOTS - 1;
}

int64_t equipment_slot_weight(const equipment_slot& s, bool armour_unit)
{
    if (s.type == 0 || s.type >= uint32_t(EQUIPMENT_TYPE_COUNT))
        return 0;
    const equipment_type& t = equipment_types[s.type];
    // Widened to 64 bits before multiplying. Example: strengths summing to 10 with a count of 10
    // give 100; not transport makes 2000, not active 400, armoured in an armour unit 1200, and the
    // result is 1201.
    int64_t weight = (int64_t(t.anti_armor) + t.anti_personnel + t.defense) * int64_t(s.count);
    if (!(t.flags & EQUIPMENT_FLAG_TRANSPORT))
        weight *= 20;
    if (!(t.flags & EQUIPMENT_FLAG_ACTIVE))
        weight /= 5;
    if (armour_unit && (t.flags & EQUIPMENT_FLAG_ARMORED))
        weight *= 3;
    // The extra 1 keeps a filled slot with a count of 0, or one whose division rounds down to 0,
    // ahead of the empty slots, which weigh 0.
    return weight + 1;
}

int compare_equipment_slots(const equipment_slot& a, const equipment_slot& b, bool armour_unit)
{
    const int64_t wa = equipment_slot_weight(a, armour_unit), wb = equipment_slot_weight(b, armour_unit);
    if (wa != wb)
        return wa > wb ? -1 : 1;
    // Two weightless slots are equal whatever their type, and so are two slots of one type with
    // the same weight; the stable sort then leaves them in their present order.
    if (wa == 0 || a.type == b.type)
        return 0;
    return a.type > b.type ? -1 : 1;
}

void sort_unit_equipment(World& w, int unit)
{
    if (!is_unit_index(unit))
        return;
    // Read once before sorting, so every comparison uses the same rule while the slots are being
    // moved.
    const bool armour = is_armor_unit_type(w, unit) != 0;
    equipment_slot* slots = w.units[unit].equipment;
    std::stable_sort(slots, slots + EQUIPMENT_SLOTS, [armour](const equipment_slot& a, const equipment_slot& b) {
        return compare_equipment_slots(a, b, armour) < 0;
    });
}

EditResult check_equipment_assignment(const World& w, int unit, int type)
{
    if (!is_unit_index(unit) || !is_equipment_type_valid(type))
        return edit_refused();
    if (!is_equipment_compatible(w, type, unit))
        return not_compatible();
    const equipment_slot* slots = w.units[unit].equipment;
    // A unit with all slots filled still passes if one of them holds this system, because the
    // assignment then changes that slot and needs no new one.
    const bool has_room = std::any_of(slots, slots + EQUIPMENT_SLOTS, [type](const equipment_slot& s) {
        return s.type == 0 || s.type == uint32_t(type);
    });
    if (!has_room)
        return edit_refused("Equipment Full", "All 24 equipment|slots of the unit|are in use.");
    return edit_allowed();
}

EditResult assign_equipment_to_unit(World& w, int unit, int type, int count)
{
    if (EditResult r = check_equipment_assignment(w, unit, type); !r)
        return r;
    const equipment_slot* slots = w.units[unit].equipment;
    int slot = -1;
    // The loop runs on after a match, so the last slot with this system wins.
    for (int i = 0; i < EQUIPMENT_SLOTS; ++i)
        if (slots[i].type == uint32_t(type))
            slot = i;
    // count_unit_equipment_slots gives the last index both for a full unit and for one with only
    // that slot free. The check above has ruled out the full case, so the slot found here is
    // empty.
    if (slot < 0)
        slot = count_unit_equipment_slots(w, unit);
    return edit_slot(w, unit, slot, uint32_t(type), clamp_int(count, 0, EQUIPMENT_COUNT_MAX), true);
}

EditResult set_equipment_count(World& w, int unit, int slot, int count)
{
    // The index tests come first because the parent test reads the record. A unit whose parent is
    // not itself is refused.
    if (!is_unit_index(unit) || !is_in_range(slot, 0, EQUIPMENT_SLOTS - 1) || w.units[unit].parent != unit)
        return edit_refused();
    const equipment_slot& s = w.units[unit].equipment[slot];
    if (!is_equipment_type_valid(int(s.type)))
        return edit_refused();
    // Passes the slot's own type, so edited_slots keeps the entry and changes just its count; 1200
    // is stored as 999.
    return edit_slot(w, unit, slot, s.type, clamp_int(count, 0, EQUIPMENT_COUNT_MAX), false);
}

EditResult paste_unit_equipment(World& w, int unit, const equipment_slot (&slots)[EQUIPMENT_SLOTS])
{
    return run_editor_command(
        w,
        [&](const World& v) {
            // Bounds are tested before the record is read. Empty slots in the copy skip the type
            // and compatibility tests, and one bad slot refuses the whole paste.
            if (!is_unit_index(unit) || v.units[unit].parent != unit)
                return edit_refused();
            for (const equipment_slot& s : slots) {
                if (s.type != 0 && !is_equipment_type_valid(int(s.type)))
                    return edit_refused();
                if (s.type != 0 && !is_equipment_compatible(v, int(s.type), unit))
                    return not_compatible();
            }
            // The parameter is a reference to an array, so sizeof covers all the slots and not
            // just a pointer.
            return std::memcmp(slots, v.units[unit].equipment, sizeof slots) == 0 ? edit_refused() : edit_allowed();
        },
        [&](World& v) { std::memcpy(v.units[unit].equipment, slots, sizeof slots); });
}

EditResult delete_unit(World& w, int unit)
{
    return run_editor_command(
        w, [&](const World& v) { return is_unit_defined(v, unit) ? edit_allowed() : edit_refused(); },
        [&](World& v) { remove_unit_record(v, unit); });
}

EditResult rename_unit(World& w, int unit, const std::string& name)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            return is_unit_index(unit) && is_name_text(name) && field_text(v.units[unit].name) != name
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) { store_name(v.units[unit].name, name); });
}

EditResult rename_formation(World& w, int force, int n, const std::string& name)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            return is_formation_of(force, n) && is_name_text(name) && field_text(v.formations[force][n].name) != name
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) { store_name(v.formations[force][n].name, name); });
}

EditResult rename_force(World& w, int force, const std::string& name)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            // The name is kept in two places. A difference in either one allows the edit, so
            // entering the same name again can bring a differing copy back in line.
            return is_in_range(force, 0, FORCE_COUNT - 1) && is_name_text(name) &&
                           (field_text(v.forces[force].name) != name || field_text(v.header.force_name[force]) != name)
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) {
            store_name(v.forces[force].name, name);
            store_name(v.header.force_name[force], name);
        });
}

ValueRange unit_value_range(int field)
{
    switch (field) {
    // The lower bound comes from the game settings, so it is read at each call and not fixed here.
    case UNIT_VALUE_READINESS: return {game_settings().MINIMUM_READINESS, 100};
    case UNIT_VALUE_SUPPLY: return {0, 150};
    default: return {1, 100};
    }
}

ValueRange formation_value_range(int field) { return field == 2 ? ValueRange{0, 100} : ValueRange{1, 100}; }

ValueRange force_value_range(int) { return {1, 100}; }

EditResult set_unit_value(World& w, int unit, int field, int value)
{
    // The field is tested here because the selection below treats whatever is not readiness or
    // supply as proficiency.
    if (!is_unit_index(unit) || !is_in_range(field, UNIT_VALUE_READINESS, UNIT_VALUE_PROFICIENCY))
        return edit_refused();
    unit_record& u = w.units[unit];
    int32_t& f = field == UNIT_VALUE_READINESS ? u.readiness : field == UNIT_VALUE_SUPPLY ? u.supply : u.proficiency;
    return set_value(w, f, value, unit_value_range(field));
}

EditResult set_formation_value(World& w, int force, int n, int field, int value)
{
    if (!is_formation_of(force, n) || !is_in_range(field, 2, 3))
        return edit_refused();
    formation_record& f = w.formations[force][n];
    return set_value(w, field == 2 ? f.supply : f.proficiency, value, formation_value_range(field));
}

EditResult set_force_value(World& w, int force, int field, int value)
{
    if (!is_in_range(force, 0, FORCE_COUNT - 1) || !is_in_range(field, FORCE_VALUE_PROFICIENCY, FORCE_VALUE_SUPPLY))
        return edit_refused();
    force_record& f = w.forces[force];
    return set_value(w, field == FORCE_VALUE_PROFICIENCY ? f.proficiency : f.supply, value, force_value_range(field));
}

EditResult cycle_support_scope(World& w, int force, int n)
{
    if (!is_formation_of(force, n))
        return edit_refused();
    // No check is passed, since every call on a valid formation changes the value: 0, 1, 2, 3,
    // then 0 again. A stored value above 3 also goes back to 0.
    return run_editor_command(w, nullptr, [&](World& v) {
        uint32_t& scope = v.formations[force][n].support_scope;
        scope = scope >= 3 ? 0 : scope + 1;
    });
}

namespace {

// Each force's formations in their new order, and whether that is the order standing.
struct FormationSorting {
    // Indexed by new position and holding the old index, the reverse of FormationOrder, which is
    // indexed by old position.
    std::array<std::array<int16_t, FORMATIONS_PER_FORCE>, FORCE_COUNT> by_first{};
    bool sorted = true;
};

FormationSorting formation_sorting(const World& w, FormationOrder* order)
{
    FormationSorting sorting;
    for (int force = 0; force < FORCE_COUNT; ++force) {
        auto& index = sorting.by_first[size_t(force)];
        std::iota(index.begin(), index.end(), int16_t(0));
        const auto& f = w.formations[force];
        // With first units 30, 10 and 20 in formations 0, 1 and 2, the index becomes 1, 2, 0. The
        // inverse written to order is then 2, 0, 1: old formation 0 goes to place 2.
        std::stable_sort(index.begin(), index.end(), [&f](int16_t a, int16_t b) { return f[a].units[0] < f[b].units[0]; });
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
            sorting.sorted = sorting.sorted && index[size_t(n)] == n;
            // Filled in even when nothing moves, so a caller gets a complete mapping, then the
            // identity, although the sort reports no change.
            if (order)
                order->new_index[force][index[size_t(n)]] = int16_t(n);
        }
    }
    return sorting;
}

void apply_sorting(World& v, const FormationSorting& sorting)
{
    for (int force = 0; force < FORCE_COUNT; ++force) {
        const auto& index = sorting.by_first[size_t(force)];
        // The records are read from a full copy, because writing in place would overwrite some
        // that later positions still need.
        auto kept = std::make_unique<formation_record[]>(FORMATIONS_PER_FORCE);
        std::copy(v.formations[force], v.formations[force] + FORMATIONS_PER_FORCE, kept.get());
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            v.formations[force][n] = kept[size_t(index[size_t(n)])];
        // Only the current force's selection needs remapping, and an index outside the range is
        // left as it is. In the order 1, 2, 0 a selected formation 0 is found at position 2, so
        // the selection becomes 2.
        if (force == v.current_force && is_in_range(v.current_formation, 0, FORMATIONS_PER_FORCE - 1)) {
            const auto at = std::find(index.begin(), index.end(), int16_t(v.current_formation));
            v.current_formation = int(at - index.begin());
        }
    }
}

}  // namespace

bool apply_formation_sort(World& w, FormationOrder* order)
{
    const FormationSorting sorting = formation_sorting(w, order);
    if (sorting.sorted)
        return false;
    apply_sorting(w, sorting);
    return true;
}

EditResult sort_formations(World& w, FormationOrder* order)
{
    // The permutation is taken before the command starts and used by both the check and the
    // change, so the formations must not change in between.
    const FormationSorting sorting = formation_sorting(w, order);
    return run_editor_command(
        w, [&](const World&) { return sorting.sorted ? edit_refused() : edit_allowed(); },
        [&](World& v) { apply_sorting(v, sorting); });
}
