/*
 * Carries out the force editor's mass changes, each as one call to run_editor_command with two
 * callables: the first judges whether the request is valid, the second writes. Unit functions
 * gather their unit indices beforehand and use the same list for judging and writing. Formations
 * are reached through pointers, so the writing step collects them afresh from the world it is
 * handed. Random draws are left to the writing step. Equipment changes that can empty a unit also
 * take it off the map.
 */
#include "editor/force_modify.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

constexpr int FLAG_COUNT = 72;
constexpr int EDITOR_NAME_MAX = 16;

bool is_unit_index(int unit) { return is_in_range(unit, 0, MAX_UNITS - 1); }

// The unit and the records of its force not in use, each changed by `edit`; refused when the
// unit is out of range or nothing would change.
EditResult edit_unit_and_unused(World& w, int unit, bool valid, const std::function<void(unit_record&)>& edit)
{
    // An invalid value or unit leaves this list empty, so nothing counts as a change and the
    // command is refused. The chosen unit goes in whatever its state, the rest of its force only
    // when not defined, so other units in use keep their looks.
    std::vector<int> records;
    if (valid && is_unit_index(unit)) {
        records.push_back(unit);
        const int lo = first_unit_of_force(unit / UNITS_PER_FORCE);
        for (int u = lo; u < lo + UNITS_PER_FORCE; ++u)
            if (u != unit && !is_unit_defined(w, u))
                records.push_back(u);
    }
    // The edit runs here on a copy and later on the record itself, so it must depend on nothing
    // but the record it gets. One differing record is enough: if the unit already has size 3 but
    // an unused record has 2, the command is still allowed.
    const bool changes = std::any_of(records.begin(), records.end(), [&](int u) {
        unit_record r = w.units[u];
        edit(r);
        return std::memcmp(&r, &w.units[u], sizeof r) != 0;
    });
    return run_editor_command(
        w, [&](const World&) { return changes ? edit_allowed() : edit_refused(); },
        [&](World& v) {
            for (const int u : records)
                edit(v.units[u]);
        });
}

// Gives a reference so that the caller changes the record in place. Any value other than readiness
// or supply selects proficiency.
int32_t& unit_field(unit_record& u, BulkValue value)
{
    switch (value) {
    case BulkValue::readiness: return u.readiness;
    case BulkValue::supply: return u.supply;
    default: return u.proficiency;
    }
}

// The pointers lead into the world passed in and must not be used for another one. Any scope but
// force means the current formation; an index out of range, such as 400 for no formation, gives an
// empty list.
std::vector<formation_record*> formations_of_scope(World& w, BulkScope scope)
{
    std::vector<formation_record*> out;
    const int force = clamp_int(w.current_force, 0, FORCE_COUNT - 1);
    if (scope == BulkScope::force)
        for (formation_record& f : w.formations[force])
            out.push_back(&f);
    else if (is_in_range(w.current_formation, 0, FORMATIONS_PER_FORCE - 1))
        out.push_back(&w.formations[force][w.current_formation]);
    return out;
}

// Slots that fail this are left out of the percentage and keep their counts in the equipment
// changes below.
bool is_valid_slot(const equipment_slot& s)
{
    return s.authorized > 0 && is_equipment_type_valid(int(s.type));
}

// The ceiling for a count: 40 authorized gives 40, 1500 authorized gives 999.
int slot_limit(const equipment_slot& s) { return std::min(999, int(s.authorized)); }

// A unit command's scope and number: any record reached and n within 1..100.
EditResult check_bulk(const std::vector<int>& units, int n)
{
    return !units.empty() && is_in_range(n, 1, 100) ? edit_allowed() : edit_refused();
}

// The first occurrence of `find` replaced, cut to 16 characters; false when nothing changed.
template <std::size_t N>
bool replace_in_name(char (&name)[N], const std::string& find, const std::string& replacement, bool apply)
{
    // The zero-filled buffer takes at most 79 characters of the name, so the text stays
    // terminated, and a long replacement has room before the cut.
    char work[80] = {};
    const std::string_view current = field_text(name);
    std::memcpy(work, current.data(), std::min(current.size(), sizeof work - 1));
    if (!replace_first_text(work, sizeof work, find.c_str(), replacement.c_str()))
        return false;
    const std::string_view result(work, std::min<std::size_t>(std::strlen(work), EDITOR_NAME_MAX));
    // A replacement can vanish in the cut: in ABCDEFGHIJKLMNOP, changing P to PQ gives 17
    // characters, which cut to 16 are the old name again.
    if (result == current)
        return false;
    // The result lies in the work buffer, not in the name, so the field can be cleared first.
    // Without clearing, the tail of a longer old name could stay behind a shorter new one.
    if (apply) {
        std::memset(name, 0, N);
        set_field_text(name, result);
    }
    return true;
}

// A unit on the map that the new counts leave without items leaves the map (a stack holds
// only units with items).
void set_counts_keeping_stacks(World& v, int unit, const std::function<void()>& change)
{
    // This has to be read before the change, because afterwards a unit without items no longer
    // shows whether it stood on the map.
    const bool on_map = is_unit_alive(v, unit, 1) != 0;
    unit_record& u = v.units[unit];
    equipment_slot before[EQUIPMENT_SLOTS];
    std::memcpy(before, u.equipment, sizeof before);
    change();
    if (!on_map || is_unit_alive(v, unit, 0))
        return;
    equipment_slot after[EQUIPMENT_SLOTS];
    std::memcpy(after, u.equipment, sizeof after);
    // The old slots are put back while the unit is taken off, so it still has items as long as it
    // is in its stack. The new slots are written only after it has left.
    std::memcpy(u.equipment, before, sizeof before);
    take_unit_off_map(v, unit, 1);
    std::memcpy(u.equipment, after, sizeof after);
}

}  // namespace

// ---------------------------------------------------------------------------
// Looks
// ---------------------------------------------------------------------------
EditResult set_force_flag(World& w, int force, int flag)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            // The range tests must stay in front, since the last test uses the force as an index.
            return is_in_range(force, 0, FORCE_COUNT - 1) && is_in_range(flag, 0, FLAG_COUNT - 1) &&
                           v.forces[force].flag != flag
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) { v.forces[force].flag = flag; });
}

EditResult set_unit_size(World& w, int unit, int size)
{
    return edit_unit_and_unused(w, unit, is_in_range(size, 0, UNIT_SIZE_COUNT - 1),
                                [size](unit_record& u) { u.size = size; });
}

EditResult set_unit_type(World& w, int unit, int type)
{
    // An icon holds colour set * 128 + type. Icon 300 is set 2, type 44; giving it type 5 makes 2
    // * 128 + 5 = 261.
    return edit_unit_and_unused(w, unit, is_in_range(type, 0, UNIT_TYPE_COUNT - 1),
                                [type](unit_record& u) { u.icon = u.icon / 128 * 128 + uint32_t(type); });
}

EditResult set_unit_colour_set(World& w, int unit, int colour_set)
{
    // The remainder keeps the type: icon 300 with colour set 7 becomes 44 + 896 = 940.
    return edit_unit_and_unused(w, unit, is_in_range(colour_set, 0, COLOUR_SET_COUNT - 1),
                                [colour_set](unit_record& u) { u.icon = u.icon % 128 + uint32_t(colour_set) * 128; });
}

// ---------------------------------------------------------------------------
// Bulk values
// ---------------------------------------------------------------------------
const char* bulk_operation_name(BulkOperation op)
{
    // The order must match the numbers of BulkOperation, which serve as the index; values outside
    // 0..3 are clamped to the nearest name.
    static const char* const names[4] = {"Subtract", "Set", "Add", "Randomize"};
    return names[clamp_int(int(op), 0, 3)];
}

std::vector<int> units_of_scope(const World& w, BulkScope scope)
{
    std::vector<int> units;
    const int force = clamp_int(w.current_force, 0, FORCE_COUNT - 1);
    switch (scope) {
    case BulkScope::force:
        // Records not in use are included, so force-wide changes also reach units that are yet to
        // be made.
        for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
            units.push_back(u);
        break;
    case BulkScope::formation:
        // The formation's entries are tested for being defined before their side is asked for.
        // Entries that belong to another force are dropped.
        if (is_in_range(w.current_formation, 0, FORMATIONS_PER_FORCE - 1))
            for (const int32_t u : w.formations[force][w.current_formation].units)
                if (is_unit_defined(w, u) && get_unit_side(u) == force)
                    units.push_back(u);
        break;
    case BulkScope::unit:
        // Only the index is tested here, not whether the record is in use.
        if (is_unit_index(w.current_unit))
            units.push_back(w.current_unit);
        break;
    }
    return units;
}

int bulk_lower_bound(BulkValue value)
{
    return value == BulkValue::readiness ? game_settings().MINIMUM_READINESS : 1;
}

// Set returns n without applying lo, so a readiness can be set below the minimum that Subtract
// stops at. Randomize with v 50 and n 10 gives 40 plus a draw of 0..20, so 40..60; with v 95 it
// gives 85..105, held to 100.
int bulk_value(int v, BulkOperation op, int n, int lo)
{
    switch (op) {
    case BulkOperation::subtract: return clamp_int(v - n, lo, 100);
    case BulkOperation::set: return n;
    case BulkOperation::add: return clamp_int(v + n, lo, 100);
    case BulkOperation::randomize: return clamp_int(v - n + random_in_range(0, 2 * n), lo, 100);
    }
    return v;
}

EditResult adjust_unit_values(World& w, BulkScope scope, BulkValue value, BulkOperation op, int n)
{
    // Indices rather than pointers are kept, so the list also serves the world that the writing
    // step receives.
    const std::vector<int> units = units_of_scope(w, scope);
    return run_editor_command(
        w, [&](const World&) { return check_bulk(units, n); },
        [&](World& v) {
            const int lo = bulk_lower_bound(value);
            for (const int u : units) {
                int32_t& field = unit_field(v.units[u], value);
                field = bulk_value(field, op, n, lo);
            }
        });
}

EditResult adjust_formation_values(World& w, BulkScope scope, BulkValue value, BulkOperation op, int n)
{
    // Only the number of formations is carried into the check. The pointers behind it belong to w
    // and are dropped at once.
    const size_t reached = formations_of_scope(w, scope).size();
    return run_editor_command(
        w,
        [&](const World&) {
            // Readiness is refused because the writing step would otherwise treat it as
            // proficiency.
            return reached > 0 && value != BulkValue::readiness && is_in_range(n, 1, 100) ? edit_allowed()
                                                                                         : edit_refused();
        },
        [&](World& v) {
            for (formation_record* f : formations_of_scope(v, scope)) {
                int32_t& field = value == BulkValue::supply ? f->supply : f->proficiency;
                field = bulk_value(field, op, n, 1);
            }
        });
}

// ---------------------------------------------------------------------------
// Equipment levels
// ---------------------------------------------------------------------------
int get_unit_equipment_percent(const World& w, int unit)
{
    if (!is_unit_index(unit))
        return 0;
    // The sums run over all valid slots, so large slots weigh more: 5 of 10 and 1 of 5 make 6 of
    // 15, which is 40 per cent. The division drops any fraction.
    int64_t count = 0, authorized = 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (is_valid_slot(s)) {
            count += s.count;
            authorized += s.authorized;
        }
    return authorized > 0 ? int(count * 100 / authorized) : 0;
}

void set_unit_equipment_percent(World& w, int unit, int percent)
{
    if (!is_unit_index(unit))
        return;
    const int n = clamp_int(percent, 0, 100);
    for (equipment_slot& s : w.units[unit].equipment) {
        if (!is_valid_slot(s))
            continue;
        const int a = int(s.authorized);
        // The share is drawn anew for each slot. For 50 it is 40 plus 0..20, so 40..60; below 5
        // the spread is 0 and the share is exact. A draw may pass 100, as 99 gives 80..118.
        const int q = n == 100 ? 100 : n - n / 5 + random_in_range(0, 2 * (n / 5));
        const int r = random_in_range(1, 100) < (a % 100) * q ? 1 : 0;
        // The product is taken in 64 bits so that a large authorized count can't overflow it. The
        // clamp holds draws above 100 to the slot's limit, and a share of 0 always gives a count
        // of 0.
        s.count = uint32_t(clamp_int(int(int64_t(a) * q / 100) + r, 0, slot_limit(s)));
    }
}

EditResult adjust_unit_equipment(World& w, BulkScope scope, BulkOperation op, int n)
{
    const std::vector<int> units = units_of_scope(w, scope);
    return run_editor_command(
        w,
        [&](const World&) {
            // Randomize has its own function, which moves each count separately instead of aiming
            // at a percentage for the unit.
            return op == BulkOperation::randomize ? edit_refused() : check_bulk(units, n);
        },
        [&](World& v) {
            for (const int u : units) {
                int target = n;
                // Add and Subtract start from the percentage of the whole unit, so uneven slots
                // are drawn towards one level. A unit at 40 with Add 25 aims at 65, and each slot
                // then draws a share of 52..78. Targets outside 0..100 are clamped by the called
                // function.
                if (op != BulkOperation::set)
                    target = get_unit_equipment_percent(v, u) + (op == BulkOperation::add ? n : -n);
                set_counts_keeping_stacks(v, u, [&] { set_unit_equipment_percent(v, u, target); });
            }
        });
}

EditResult randomize_unit_equipment(World& w, BulkScope scope, int n)
{
    const std::vector<int> units = units_of_scope(w, scope);
    return run_editor_command(
        w, [&](const World&) { return check_bulk(units, n); },
        [&](World& v) {
            for (const int u : units)
                for (equipment_slot& s : v.units[u].equipment) {
                    // Empty slots stay empty, so this operation brings no new kind of item into a
                    // unit.
                    if (!is_valid_slot(s) || s.count == 0)
                        continue;
                    const int c = int(s.count);
                    const int d = c * n / 100 + (random_in_range(1, 100) < (c % 100) * n ? 1 : 0);
                    // The lower bound of 1 means that no slot is emptied. A unit on the map
                    // therefore keeps its items, and the stack handling of the other equipment
                    // change isn't needed.
                    s.count = uint32_t(clamp_int(c - d + random_in_range(0, 2 * d), 1, slot_limit(s)));
                }
        });
}

// ---------------------------------------------------------------------------
// Names and colours
// ---------------------------------------------------------------------------
EditResult rename_units_of_scope(World& w, BulkScope scope, const std::string& find, const std::string& replacement)
{
    // Scope unit gives an empty list, so the command is refused.
    const std::vector<int> units = scope == BulkScope::unit ? std::vector<int>{} : units_of_scope(w, scope);
    return run_editor_command(
        w,
        [&](const World& v) {
            // The world is const in the check, so each name is copied into a scratch record for
            // the trial. The first name that would change settles the answer.
            unit_record probe{};
            for (const int u : units) {
                std::memcpy(probe.name, v.units[u].name, sizeof probe.name);
                if (replace_in_name(probe.name, find, replacement, false))
                    return edit_allowed();
            }
            return edit_refused();
        },
        [&](World& v) {
            for (const int u : units)
                replace_in_name(v.units[u].name, find, replacement, true);
        });
}

EditResult rename_formations_of_force(World& w, const std::string& find, const std::string& replacement)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            formation_record probe{};
            // The force is clamped just as in formations_of_scope, so the check and the change
            // cover the same formations.
            for (const formation_record& f : v.formations[clamp_int(v.current_force, 0, FORCE_COUNT - 1)]) {
                std::memcpy(probe.name, f.name, sizeof probe.name);
                if (replace_in_name(probe.name, find, replacement, false))
                    return edit_allowed();
            }
            return edit_refused();
        },
        [&](World& v) {
            for (formation_record* f : formations_of_scope(v, BulkScope::force))
                replace_in_name(f->name, find, replacement, true);
        });
}

EditResult recolor_unit_icons(World& w, BulkScope scope, int from, int to)
{
    const std::vector<int> units = scope == BulkScope::unit ? std::vector<int>{} : units_of_scope(w, scope);
    // Without at least one icon in the old set the command is refused, as it would change nothing.
    const auto recoloured = [&](const World& v) {
        return std::any_of(units.begin(), units.end(), [&](int u) { return int(v.units[u].icon / 128) == from; });
    };
    return run_editor_command(
        w,
        [&](const World& v) {
            return is_in_range(from, 0, COLOUR_SET_COUNT - 1) && is_in_range(to, 0, COLOUR_SET_COUNT - 1) &&
                           from != to && recoloured(v)
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) {
            // The set is tested again for each unit, as the list also holds units of other sets.
            // From 2 to 5, icon 300 becomes 44 + 640 = 684.
            for (const int u : units)
                if (int(v.units[u].icon / 128) == from)
                    v.units[u].icon = v.units[u].icon % 128 + uint32_t(to) * 128;
        });
}
