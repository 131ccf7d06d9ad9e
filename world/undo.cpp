#include "world/undo.h"

#include <cstring>

#include "world/playback.h"
#include "world/services.h"

namespace {

// Copies one table of the same size.
template <class A, class B>
void copy_item(A& to, const B& from)
{
    static_assert(sizeof(A) == sizeof(B));
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(A));
}

void copy_to_snapshot(const World& w, undo_snapshot& s)
{
    s.current_unit = w.current_unit;
    copy_item(s.map_hexes, w.map_hexes);
    copy_item(s.units, w.units);
    s.playback_count = w.playback_count;
    copy_item(s.formations, w.formations);
    copy_item(s.forces, w.forces);
    copy_item(s.aircraft_lost, w.aircraft_lost);
    copy_item(s.hex_stack_top, w.hex_stack_top);
    copy_item(s.events, w.events);
    s.current_formation = w.current_formation;
    copy_item(s.theater_interdiction, w.theater_interdiction);
    copy_item(s.nuclear_used, w.nuclear_used);
    copy_item(s.chemicals_allowed, w.chemicals_allowed);
    copy_item(s.supply_points, w.supply_points);
    copy_item(s.chemicals_used, w.chemicals_used);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        s.nuclear_attacks_left[f] = w.nuclear_attacks[f][1];
        s.rail_transport_available[f] = w.rail_transport[f].available;
        s.air_transport_available[f] = w.air_transport[f].available;
        s.sea_transport_available[f] = w.sea_transport[f].available;
    }
    s.game_over = w.game_over;
    copy_item(s.selected_hex, w.selected_hex);
}

// Everything but the playback count.
void copy_from_snapshot(const undo_snapshot& s, World& w)
{
    w.current_unit = s.current_unit;
    copy_item(w.map_hexes, s.map_hexes);
    copy_item(w.units, s.units);
    copy_item(w.formations, s.formations);
    copy_item(w.forces, s.forces);
    copy_item(w.aircraft_lost, s.aircraft_lost);
    copy_item(w.hex_stack_top, s.hex_stack_top);
    copy_item(w.events, s.events);
    w.current_formation = s.current_formation;
    copy_item(w.theater_interdiction, s.theater_interdiction);
    copy_item(w.nuclear_used, s.nuclear_used);
    copy_item(w.chemicals_allowed, s.chemicals_allowed);
    copy_item(w.supply_points, s.supply_points);
    copy_item(w.chemicals_used, s.chemicals_used);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        w.nuclear_attacks[f][1] = s.nuclear_attacks_left[f];
        w.rail_transport[f].available = s.rail_transport_available[f];
        w.air_transport[f].available = s.air_transport_available[f];
        w.sea_transport[f].available = s.sea_transport_available[f];
    }
    w.game_over = s.game_over;
    copy_item(w.selected_hex, s.selected_hex);
}

}  // namespace

void take_undo_snapshot(World& w)
{
    copy_to_snapshot(w, w.undo);
    w.undo_available = 1;
    w.unsaved_changes = 1;
}

void undo_last_action(World& w, int show)
{
    Services& s = services();
    if (!w.undo_available) {
        if (show) {
            s.show_message_line("Can not undo last action.", 0);
            return;
        }
    } else if (show) {
        s.show_message_line("Undoing last action. Please Wait", 0);
    }
    s.set_busy_cursor(1);
    copy_from_snapshot(w.undo, w);
    w.undo_available = 0;
    if (show) {
        s.redraw_screen();
        s.draw_help_line("Last action has been undone.", 0);
        s.present_back_buffer();
        w.playback_count = w.undo.playback_count;
        record_playback_event(w, PLAYBACK_UNDO, NO_UNIT, 0, NO_LOCATION, NO_LOCATION, 0, NO_LOCATION, NO_LOCATION, 0,
                              NO_UNIT);
        w.unsaved_changes = 1;
    }
    s.set_busy_cursor(0);
}

hex_cell* get_undo_buffer(World& w) { return w.undo.map_hexes; }
