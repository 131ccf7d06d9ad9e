/*
 * Changes formation orders, emphasis and activation turns and the replacement table on behalf of
 * the report screens. Each edit works out beforehand whether mode, indexes and value permit it,
 * then goes through apply_report_edit to run_editor_command and returns whether it was applied.
 * sum_assigned_systems is the exception: it writes derived totals straight into the world, in
 * whatever mode.
 */
#include "screens/report_edits.h"

#include <algorithm>

#include "world/edit_door.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"

namespace {

// `allowed` is settled by the caller before the command runs. Callers count on a refusal leaving
// `apply` uncalled, since its indexes or pointer may then be invalid.
template <class Apply>
int apply_report_edit(World& w, bool allowed, Apply&& apply)
{
    return run_editor_command(
        w, [allowed](const World&) { return allowed ? edit_allowed() : edit_refused(); },
        [&apply](World&) { apply(); }).applied;
}

bool deploying() { return game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT; }
bool editing()
{
    const int m = game_settings().program_mode;
    return m == PROGRAM_MODE_MAP_EDITOR || m == PROGRAM_MODE_FORCE_EDITOR || m == PROGRAM_MODE_DEPLOYMENT;
}
bool is_formation(int force, int formation)
{
    return is_in_range(force, 0, FORCE_COUNT - 1) && is_in_range(formation, 0, FORMATIONS_PER_FORCE - 1);
}

}  // namespace

int cycle_formation_orders(World& w, int force, int formation)
{
    return apply_report_edit(w, deploying() && is_formation(force, formation), [&] {
        uint32_t& o = w.formations[force][formation].orders;
        // Steps up by one and wraps from FORMATION_ORDERS_FIXED, or anything above it, to
        // FORMATION_ORDERS_DEFEND.
        o = o >= FORMATION_ORDERS_FIXED ? FORMATION_ORDERS_DEFEND : o + 1;
    });
}

int cycle_formation_emphasis(World& w, int force, int formation)
{
    return apply_report_edit(w, deploying() && is_formation(force, formation), [&] {
        uint32_t& e = w.formations[force][formation].emphasis;
        // Runs 0, 1, 2 and back to 0.
        e = e >= 2 ? 0 : e + 1;
    });
}

int set_formation_activation_turn(World& w, int force, int formation, int entered)
{
    // Entered turns count from 1, stored ones from 0: 5 is stored as 4, and 0 or less as 0.
    const int turn = clamp_int(entered, 1, 999) - 1;
    const bool ok = deploying() && is_formation(force, formation);
    // `ok` is tested first so the table is never read with a bad index. An unchanged turn is
    // refused and returns 0.
    return apply_report_edit(w, ok && w.formations[force][formation].activation_turn != turn,
                             [&] { w.formations[force][formation].activation_turn = turn; });
}

namespace {

int32_t* replacement_field(replacement_entry& r, int column)
{
    switch (column) {
    case REPLACEMENT_ON_HAND: return &r.on_hand;
    case REPLACEMENT_RATE: return &r.rate;
    case REPLACEMENT_BEGIN: return &r.begin_turn;
    case REPLACEMENT_END: return &r.end_turn;
    default: return nullptr;
    }
}

}  // namespace

int set_replacement_value(World& w, int force, int type, int column, int entered)
{
    // These checks come first because the next line already indexes the table.
    if (!editing() || !is_in_range(force, 0, FORCE_COUNT - 1) || !is_equipment_type_valid(type))
        return 0;
    int32_t* field = replacement_field(w.replacements[force][type], column);
    // Quantities are kept within 0 to 99999; turns are entered as 1 to 1000 and stored as 0 to
    // 999.
    const int value = column <= REPLACEMENT_RATE ? clamp_int(entered, 0, 99999) : clamp_int(entered, 1, 1000) - 1;
    return apply_report_edit(w, field && *field != value, [&] { *field = value; });
}

void sum_assigned_systems(World& w)
{
    for (int force = 0; force < FORCE_COUNT; ++force) {
        // Clearing first makes the totals independent of earlier calls.
        for (replacement_entry& r : w.replacements[force])
            r.assigned = 0;
        for (int unit = first_unit_of_force(force); unit < first_unit_of_force(force) + UNITS_PER_FORCE; ++unit) {
            if (!is_unit_alive(w, unit, 0))
                continue;
            for (const equipment_slot& e : w.units[unit].equipment)
                if (e.type < uint32_t(EQUIPMENT_TYPE_COUNT) && is_equipment_type_valid(int(e.type)))
                    w.replacements[force][e.type].assigned = int32_t(
                        std::min<int64_t>(int64_t(w.replacements[force][e.type].assigned) + e.count, INT32_MAX));
        }
    }
}

int set_default_replacement_rates(World& w, int percent)
{
    return apply_report_edit(w, editing() && (percent == 1 || percent == 2), [&] {
        // The rates below derive from `assigned`, so it is brought up to date first.
        sum_assigned_systems(w);
        for (auto& force : w.replacements)
            for (replacement_entry& r : force) {
                // The 64-bit product can't overflow; 340 systems at 1 percent give 3.
                int rate = int(int64_t(r.assigned) * percent / 100);
                if (random_in_range(1, 100) < (r.assigned % 100) * percent)
                    ++rate;
                // Drawn once the rate is final, as the rate is its upper limit.
                r.on_hand = random_in_range(0, rate);
                r.rate = rate;
            }
    });
}
