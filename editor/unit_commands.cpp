/*
 * Inserts, removes and regroups unit records in the world's unit array, where a record's index is
 * its identity, so formation slots and events have to follow each move. The commands hand
 * run_editor_command one lambda that checks and one that makes the change. For an insertion the
 * check wants free records at the force's end; then insert_records opens the gap and renumbers,
 * and the caller fills it. Cuts save the records and the events naming them in ForceEditorState
 * before removing anything; paste_unit and paste_formation read them back from there.
 */
#include "editor/unit_commands.h"

#include <algorithm>
#include <cstring>

#include "editor/force_commands.h"
#include "world/events.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace {

int force_of(int unit) { return unit / UNITS_PER_FORCE; }
int last_of(int force) { return first_unit_of_force(force) + UNITS_PER_FORCE - 1; }
bool is_formation_index(int n) { return is_in_range(n, 0, FORMATIONS_PER_FORCE - 1); }

// n records opened at p: the force's records from p on move up by n and every reference
// follows them. The caller has checked that the last n records are free, and fills p .. p+n-1.
void insert_records(World& v, int force, int p, int n)
{
    const int last = last_of(force);
    // The ranges overlap, hence memmove. The last n records are overwritten: with last 99, p 90
    // and n 3, records 90..96 move to 93..99. A gap reaching past the force's end would make the
    // count negative and, as size_t, huge.
    std::memmove(&v.units[p + n], &v.units[p], sizeof(unit_record) * size_t(last - p + 1 - n));
    renumber_unit_references(v, p, n);
}

// The unit into the formation's slot, the members from there on one slot further; nothing
// when all 32 slots hold members (no member falls out).
void insert_formation_member(World& v, int force, int formation, int slot, int unit)
{
    int32_t* slots = v.formations[force][formation].units;
    // Slot 32 arrives here when a duplicated unit sits in slot 31; the range test turns that into
    // no change, and the copy stays without a formation.
    if (!is_in_range(slot, 0, FORMATION_UNIT_SLOTS - 1) || is_unit_defined(v, slots[FORMATION_UNIT_SLOTS - 1]))
        return;
    // Copied from the end because source and target overlap: for slot 2, entries 2..30 land in
    // 3..31 and the unused entry 31 is overwritten.
    std::copy_backward(slots + slot, slots + FORMATION_UNIT_SLOTS - 1, slots + FORMATION_UNIT_SLOTS);
    slots[slot] = unit;
}

// Where an insertion goes: inside the force, and no further than its first free record, so
// that the records in use stay packed.
int insertion_point(const World& w, int force, int index)
{
    if (get_unit_side(index) != force)
        index = first_unit_of_force(force);
    // With the first free record at 12, an index of 40 becomes 12. The callers have already
    // checked for room, so a free record exists.
    return std::min(index, find_free_unit(w, force));
}

// Tests the effect as well as the value, since under other effects the same number is no unit. Has
// to run before the removal, while the events still carry the number.
std::vector<int> events_naming(const World& w, int unit)
{
    std::vector<int> events;
    for (int e = 0; e < EVENT_COUNT; ++e)
        if (event_effect_names_unit(w.events[e].effect) && w.events[e].value == unit)
            events.push_back(e);
    return events;
}

// An event that named a cut unit (and names none since) names it again.
void name_again(World& v, int event, int unit)
{
    // The effect is tested again because the list dates from the cut and the event may have been
    // edited since; one that now names another unit keeps it.
    if (is_event_index(event) && event_effect_names_unit(v.events[event].effect) && v.events[event].value == NO_UNIT)
        v.events[event].value = unit;
}

// Expects an index among the used records or the first free one, and the force's last record free.
// Stack link, parent and formation slot are rebuilt, because the numbers saved in the record may
// belong to other units by now.
void put_in_unit(World& v, int index, const unit_record& record, const std::vector<int>& events)
{
    const int force = force_of(index);
    insert_records(v, force, index, 1);
    unit_record& u = v.units[index];
    u = record;
    // Kept aside before x is wiped, so that the unit goes onto its hex as one that stands nowhere
    // and has no old stack link.
    const int x = u.x, y = u.y;
    u.x = NO_LOCATION;
    u.next_in_hex = NO_UNIT;
    u.parent = index;
    // The unit takes the formation slot of the one that stood at the index.
    const int follower = index + 1;
    // The displaced unit is now at index + 1, and its slot was renumbered too. Pasting at 7, where
    // the old unit 7 held slot 3, puts 7 in slot 3 and moves 8 to slot 4. Behind the last used
    // record there is no follower, and the unit joins no formation.
    if (follower <= last_of(force) && is_unit_defined(v, follower))
        if (const int k = get_unit_formation(v, follower); k != NO_FORMATION)
            insert_formation_member(v, force, k, get_unitlist_slot(v, follower), index);
    if (is_on_map(v, x, y)) {
        u.status = UNIT_STATUS_NOT_DEPLOYED;
        place_unit_in_hex(v, x, y, index);
    }
    for (const int e : events)
        name_again(v, e, index);
    v.current_unit = index;
}

EditResult check_insertion(const World& w, int index)
{
    // The range comes first because force_of needs a valid index: -1 would divide to force 0.
    if (!is_in_range(index, 0, MAX_UNITS - 1))
        return edit_refused();
    if (!has_room_for_units(w, force_of(index), 1))
        return {false, force_full_refusal()};
    return edit_allowed();
}

// Slot 0 alone decides, as members fill a formation from the front. A cut formation waiting for
// its paste looks free too, so copy_formation has to reserve it.
bool is_free_formation(const World& w, int force, int n) { return !is_unit_defined(w, w.formations[force][n].units[0]); }

// False for an empty list, so a true answer also means there is a first member; copy_formation and
// paste_formation depend on that.
bool has_live_member(const World& w, const std::vector<int>& members)
{
    return std::any_of(members.begin(), members.end(), [&w](int u) { return is_unit_alive(w, u, 0) != 0; });
}

// After a formation sort the clipboard's formation follows its record.
void follow_sort(ForceEditorState& st, const FormationOrder& order)
{
    // If the sort moves the waiting record from 5 to 3, new_index gives 3 for 5. With no cut
    // waiting the clipboard holds NO_FORMATION, fails the index test and stays as it is.
    if (is_formation_index(st.formation_clipboard) && is_in_range(st.formation_clipboard_force, 0, FORCE_COUNT - 1))
        st.formation_clipboard = order.new_index[st.formation_clipboard_force][st.formation_clipboard];
}

void sort_keeping_clipboard(World& v, ForceEditorState& st)
{
    FormationOrder order{};
    // Without a reported sort the zeroed order must not be used: it would send the clipboard to
    // formation 0.
    if (apply_formation_sort(v, &order))
        follow_sort(st, order);
}

}  // namespace

int get_unitlist_slot(const World& w, int unit)
{
    const int k = get_unit_formation(w, unit);
    if (k == NO_FORMATION)
        return FORMATION_UNIT_SLOTS;
    const int32_t* slots = w.formations[force_of(unit)][k].units;
    return int(std::find(slots, slots + FORMATION_UNIT_SLOTS, unit) - slots);
}

int first_free_formation(const World& w, int force, int reserved)
{
    if (!is_in_range(force, 0, FORCE_COUNT - 1))
        return NO_FORMATION;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        if (n != reserved && is_free_formation(w, force, n))
            return n;
    return NO_FORMATION;
}

bool has_room_for_units(const World& w, int force, int n)
{
    if (!is_in_range(force, 0, FORCE_COUNT - 1) || n > UNITS_PER_FORCE)
        return false;
    // Looking at the end is enough because used records are packed at the front. For n = 3 this
    // covers last - 2 to last; for n = 0 the loop does not run and the answer is true.
    for (int u = last_of(force) - n + 1; u <= last_of(force); ++u)
        if (is_unit_defined(w, u))
            return false;
    return true;
}

EditRefusal force_full_refusal() { return {"Force Full", "There is no room|in the force for|more units."}; }

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------
EditResult duplicate_unit(World& w, int unit)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            // Behind the force's last unit, unit + 1 belongs to no record of this force, and
            // check_insertion would judge the wrong force.
            if (!is_unit_defined(v, unit) || !is_own_parent(v, unit) || unit == last_of(force_of(unit)))
                return edit_refused();
            return check_insertion(v, unit + 1);
        },
        [&](World& v) {
            const int force = force_of(unit), copy = unit + 1;
            // The gap opens behind the unit, so `unit` still names the source when its record is
            // copied.
            insert_records(v, force, copy, 1);
            v.units[copy] = v.units[unit];
            prepare_unit_copy(v, copy);
            if (const int k = get_unit_formation(v, unit); k != NO_FORMATION)
                insert_formation_member(v, force, k, get_unitlist_slot(v, unit) + 1, copy);
            v.current_unit = copy;
        });
}

EditResult cut_unit(World& w, ForceEditorState& st, int unit)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            return !st.unit_paste_pending && is_unit_defined(v, unit) && is_own_parent(v, unit) ? edit_allowed()
                                                                                                 : edit_refused();
        },
        [&](World& v) {
            // Record and events are saved first, because after the removal the index no longer
            // stands for this unit.
            st.unit_clipboard = v.units[unit];
            st.unit_clipboard_events = events_naming(v, unit);
            remove_unit_record(v, unit);
            st.unit_paste_pending = 1;
        });
}

EditResult paste_unit(World& w, ForceEditorState& st, int index)
{
    return run_editor_command(
        w, [&](const World& v) { return st.unit_paste_pending ? check_insertion(v, index) : edit_refused(); },
        [&](World& v) {
            put_in_unit(v, insertion_point(v, force_of(index), index), st.unit_clipboard, st.unit_clipboard_events);
            st.unit_paste_pending = 0;
            st.unit_clipboard_events.clear();
        });
}

EditResult paste_unit_record(World& w, int index, const unit_record& record)
{
    return run_editor_command(
        w, [&](const World& v) { return check_insertion(v, index); },
        [&](World& v) { put_in_unit(v, insertion_point(v, force_of(index), index), record, {}); });
}

// ---------------------------------------------------------------------------
// Membership
// ---------------------------------------------------------------------------
int formation_to_extend(const World& w, int unit)
{
    // The first unit of a force has no neighbour in front: unit - 1 would be the other force's
    // last record, or -1 for unit 0.
    if (!is_in_range(unit, 0, MAX_UNITS - 1) || unit == first_unit_of_force(force_of(unit)))
        return NO_FORMATION;
    const int f = get_unit_formation(w, unit - 1);
    if (f == NO_FORMATION || get_formation_size(w, force_of(unit), f, 0) >= FORMATION_UNIT_SLOTS)
        return NO_FORMATION;
    return f;
}

EditResult assign_unit_to_formation(World& w, int unit, int formation)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            if (!is_unit_defined(v, unit) || !is_formation_index(formation) ||
                get_unit_formation(v, unit) != NO_FORMATION)
                return edit_refused();
            return get_formation_size(v, force_of(unit), formation, 0) < FORMATION_UNIT_SLOTS ? edit_allowed()
                                                                                               : edit_refused();
        },
        [&](World& v) {
            const int force = force_of(unit);
            int32_t* slots = v.formations[force][formation].units;
            int s = get_formation_size(v, force, formation, 0);
            // The run ends at the first unused record, unit with a formation or occupied slot;
            // nothing is skipped. With 30 members and free units 10, 11 and 12, units 10 and 11
            // take slots 30 and 31, and 12 stays out.
            for (int u = unit; s < FORMATION_UNIT_SLOTS && u <= last_of(force); ++u, ++s) {
                if (!is_unit_defined(v, u) || get_unit_formation(v, u) != NO_FORMATION || is_unit_defined(v, slots[s]))
                    break;
                slots[s] = u;
            }
        });
}

EditResult unassign_unit_and_followers(World& w, int unit)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            return is_unit_defined(v, unit) && get_unit_formation(v, unit) != NO_FORMATION ? edit_allowed()
                                                                                           : edit_refused();
        },
        [&](World& v) {
            int32_t* slots = v.formations[force_of(unit)][get_unit_formation(v, unit)].units;
            // Clearing to the end leaves no gap among the members: for a unit in slot 2, slots 0
            // and 1 stay and 2..31 are emptied.
            std::fill(slots + get_unitlist_slot(v, unit), slots + FORMATION_UNIT_SLOTS, NO_UNIT);
        });
}

// ---------------------------------------------------------------------------
// The formation clipboard
// ---------------------------------------------------------------------------
std::vector<int> formation_members(const World& w, int force, int formation)
{
    std::vector<int> members;
    if (!is_in_range(force, 0, FORCE_COUNT - 1) || !is_formation_index(formation))
        return members;
    for (const int32_t u : w.formations[force][formation].units) {
        // The first gap ends the list, so a unit in a slot behind an empty one would not be copied
        // or cut along.
        if (!is_unit_defined(w, u) || get_unit_side(u) != force)
            break;
        members.push_back(u);
    }
    return members;
}

EditResult copy_formation(World& w, ForceEditorState& st, int formation)
{
    const int force = w.current_force;
    const std::vector<int> members = formation_members(w, force, formation);
    const int n = int(members.size());
    // The waiting record must keep its name and settings until the paste, so the copy may not
    // settle in it. A cut from the other force reserves nothing here.
    const int reserved = st.formation_clipboard_force == force ? st.formation_clipboard : NO_FORMATION;
    const int target = first_free_formation(w, force, reserved);
    return run_editor_command(
        w,
        [&](const World& v) {
            return has_live_member(v, members) && target != NO_FORMATION && has_room_for_units(v, force, n)
                       ? edit_allowed()
                       : edit_refused();
        },
        [&](World& v) {
            purge_formation_slots(v);
            // Right behind the last member, in member order.
            const int p = *std::max_element(members.begin(), members.end()) + 1;
            // The gap lies above the highest member, so the numbers in `members` stay valid.
            // Members 4, 9, 6 give p 10, and records 10, 11, 12 become copies of 4, 9, 6.
            insert_records(v, force, p, n);
            int32_t* slots = v.formations[force][target].units;
            std::fill(slots, slots + FORMATION_UNIT_SLOTS, NO_UNIT);
            for (int j = 0; j < n; ++j) {
                v.units[p + j] = v.units[members[size_t(j)]];
                prepare_unit_copy(v, p + j);
                slots[j] = p + j;
            }
            sort_keeping_clipboard(v, st);
        });
}

EditResult cut_formation(World& w, ForceEditorState& st, int formation)
{
    const int force = w.current_force;
    const std::vector<int> members = formation_members(w, force, formation);
    return run_editor_command(
        w,
        [&](const World&) {
            if (members.empty())
                return edit_refused();
            if (st.formation_clipboard != NO_FORMATION)
                return edit_refused("Cut Formation", "Paste the cut|formation before|cutting another.");
            return edit_allowed();
        },
        [&](World& v) {
            purge_formation_slots(v);
            st.formation_clipboard = formation;
            st.formation_clipboard_force = force;
            st.formation_clipboard_count = int(members.size());
            st.formation_clipboard_events.clear();
            for (size_t j = 0; j < members.size(); ++j) {
                st.formation_clipboard_units[j] = v.units[members[j]];
                // Events are stored with the member's position, not its record number, as the
                // paste assigns new numbers: position j becomes p + j.
                for (const int e : events_naming(v, members[j]))
                    st.formation_clipboard_events.emplace_back(e, int(j));
            }
            // Highest index first: a removal moves later records down, so taking out 4 before 6
            // would leave 6 standing at 5.
            std::vector<int> by_index = members;
            std::sort(by_index.rbegin(), by_index.rend());
            for (const int u : by_index)
                remove_unit_record(v, u);
            // The selection: the first unit of the current unit's formation, when it has one.
            if (!is_unit_defined(v, v.current_unit)) {
                v.current_unit = first_unit_of_force(force);
            } else if (const int k = get_unit_formation(v, v.current_unit);
                       k != NO_FORMATION && has_live_member(v, formation_members(v, force, k))) {
                v.current_formation = k;
                v.current_unit = v.formations[force][k].units[0];
            } else {
                v.current_formation = 0;
            }
        });
}

EditResult paste_formation(World& w, ForceEditorState& st, int formation, int fallback_unit)
{
    const int force = w.current_force;
    const int n = st.formation_clipboard_count;
    // After a paste this is false, but the units and their count remain, so they can be pasted
    // again as a new formation that claims no events.
    const bool pending = is_formation_index(st.formation_clipboard);
    // The formation the cut waits in, while it is still free; else a new one.
    const bool into_reserved = pending && st.formation_clipboard_force == force &&
                               is_free_formation(w, force, st.formation_clipboard);
    const int target = into_reserved ? st.formation_clipboard : first_free_formation(w, force);
    const std::vector<int> members = formation_members(w, force, formation);
    const int before = has_live_member(w, members) ? members.front() : fallback_unit;
    return run_editor_command(
        w,
        [&](const World& v) {
            if (target == NO_FORMATION || !is_in_range(n, 0, FORMATION_UNIT_SLOTS))
                return edit_refused();
            if (!has_room_for_units(v, force, n))
                return edit_refused("Paste Formation", "There is no room|in the force for|the formation.");
            return edit_allowed();
        },
        [&](World& v) {
            purge_formation_slots(v);
            formation_record& f = v.formations[force][target];
            if (!into_reserved) {
                init_formation(v, force, target);
                if (pending && st.formation_clipboard_force != force) {
                    // From the other force: the cut formation's name and settings go with it.
                    const int32_t activation = f.activation_turn;
                    // Copies the whole record, slots included; the fill below empties those. The
                    // activation turn stays the one init_formation gave.
                    f = v.formations[st.formation_clipboard_force][st.formation_clipboard];
                    f.activation_turn = activation;
                }
            }
            std::fill(f.units, f.units + FORMATION_UNIT_SLOTS, NO_UNIT);
            if (n > 0) {
                const int p = insertion_point(v, force, before);
                insert_records(v, force, p, n);
                for (int j = 0; j < n; ++j) {
                    v.units[p + j] = st.formation_clipboard_units[j];
                    prepare_unit_copy(v, p + j);
                    v.formations[force][target].units[j] = p + j;
                }
                if (pending)
                    for (const auto& [e, j] : st.formation_clipboard_events)
                        name_again(v, e, p + j);
            }
            // Released before the sort, which therefore needs no order to keep the clipboard in
            // step.
            st.formation_clipboard = NO_FORMATION;
            st.formation_clipboard_events.clear();
            apply_formation_sort(v);
        });
}
