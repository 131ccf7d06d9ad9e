/*
 * Keeps a single step of undo by copying a fixed set of world tables into the snapshot inside the
 * world, and back again. Saving, restoring and comparing all walk the same item list, so they
 * cannot drift apart. A snapshot has to be taken before the action changes anything; undoing
 * restores it and clears the available flag. The current turn, the playback count and the current
 * force are handled outside that list.
 */
#include "world/undo.h"

#include <cstring>

#include "world/geometry.h"
#include "world/playback.h"
#include "world/services.h"

namespace {

// Copies one table of the same size.
template <class A, class B>
void copy_item(A& to, const B& from)
{
    // The bytes are copied as they are, so a pointer in a table would be copied as an address, not
    // what it points to.
    static_assert(sizeof(A) == sizeof(B));
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(A));
}

// Visits every snapshot item but the playback count as (snapshot item, live item).
template <class Visit>
void for_each_snapshot_item(undo_snapshot& s, World& w, Visit visit)
{
    // State that an action can change must be listed here, or it survives an undo and goes
    // unnoticed by the comparison.
    visit(s.current_unit, w.current_unit);
    visit(s.map_hexes, w.map_hexes);
    visit(s.units, w.units);
    visit(s.formations, w.formations);
    visit(s.forces, w.forces);
    visit(s.aircraft_lost, w.aircraft_lost);
    visit(s.hex_stack_top, w.hex_stack_top);
    visit(s.events, w.events);
    visit(s.current_formation, w.current_formation);
    visit(s.theater_interdiction, w.theater_interdiction);
    visit(s.nuclear_used, w.nuclear_used);
    visit(s.chemicals_allowed, w.chemicals_allowed);
    visit(s.supply_points, w.supply_points);
    visit(s.chemicals_used, w.chemicals_used);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        visit(s.nuclear_attacks_left[f], w.nuclear_attacks[f][1]);
        visit(s.rail_transport_available[f], w.rail_transport[f].available);
        visit(s.air_transport_available[f], w.air_transport[f].available);
        visit(s.sea_transport_available[f], w.sea_transport[f].available);
    }
    visit(s.game_over, w.game_over);
    visit(s.selected_hex, w.selected_hex);
    visit(s.place_names, w.place_names);
    visit(s.map_max_x, w.map_max_x);
    visit(s.map_max_y, w.map_max_y);
    visit(s.reentry_point, w.reentry_point);
    visit(s.environment, w.environment);
    visit(s.weather_zones, w.weather_zones);
    visit(s.calendar, w.calendar);
    visit(s.replacements, w.replacements);
}

void copy_to_snapshot(World& w, undo_snapshot& s)
{
    for_each_snapshot_item(s, w, [](auto& snap, const auto& live) { copy_item(snap, live); });
    s.playback_count = w.playback_count;
}

// Everything but the playback count.
void copy_from_snapshot(undo_snapshot& s, World& w)
{
    // The calendar is restored whole, so the running turn is set aside and put back: undo never
    // moves the turn.
    const int32_t turn = w.calendar.current_turn;
    for_each_snapshot_item(s, w, [](const auto& snap, auto& live) { copy_item(live, snap); });
    w.calendar.current_turn = turn;
}

// The snapshot holds what the world holds now: the last action changed nothing.
bool snapshot_matches(undo_snapshot& s, World& w)
{
    bool same = true;
    for_each_snapshot_item(s, w, [&](const auto& snap, const auto& live) {
        static_assert(sizeof(snap) == sizeof(live));
        // After the first difference the remaining tables are no longer compared. The calendar's
        // current turn takes part, although a restore leaves it alone.
        same = same && std::memcmp(static_cast<const void*>(&snap), static_cast<const void*>(&live), sizeof(snap)) == 0;
    });
    return same;
}

}  // namespace

void take_undo_snapshot(World& w)
{
    // Overwrites the previous snapshot, so only the latest action can be undone.
    copy_to_snapshot(w, w.undo);
    w.undo_available = 1;
    w.unsaved_changes = 1;
}

void undo_last_action(World& w, int show)
{
    if (!w.undo_available || (show && snapshot_matches(w.undo, w))) {
        if (show) {
            notify(ShowMessageLine{"Can not undo last action.", 0});
            return;
        }
    } else if (show) {
        notify(ShowMessageLine{"Undoing last action. Please Wait", 0});
    }
    notify(BusyCursor{1});
    // Read before the restore, which overwrites both limits.
    const int32_t max_x = w.map_max_x, max_y = w.map_max_y;
    copy_from_snapshot(w.undo, w);
    // The view's scroll limits follow a restored map size.
    if (w.map_max_x != max_x || w.map_max_y != max_y)
        set_map_size(w, w.map_max_x, w.map_max_y);
    // The force is not kept in the snapshot: take it from the restored unit, so
    // that unit, formation and force agree again.
    if (w.current_unit >= 0 && w.current_unit < MAX_UNITS)
        w.current_force = w.current_unit / UNITS_PER_FORCE;
    w.undo_available = 0;
    if (show) {
        notify(RedrawScreen{});
        notify(DrawHelpLine{"Last action has been undone.", 0});
        notify(PresentBackBuffer{});
        // Wound back before the undo event is recorded; done afterwards, it would discard the
        // count the recording left.
        w.playback_count = w.undo.playback_count;
        record_playback_event(w, PLAYBACK_UNDO, NO_UNIT, 0, NO_LOCATION, NO_LOCATION, 0, NO_LOCATION, NO_LOCATION, 0,
                              NO_UNIT);
        w.unsaved_changes = 1;
    }
    notify(BusyCursor{0});
}

// Points into the snapshot itself: writing through it changes what the next undo restores, and the
// next snapshot overwrites it.
hex_cell* get_undo_buffer(World& w) { return w.undo.map_hexes; }
