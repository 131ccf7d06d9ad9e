#include "world/undo.h"

#include <cstring>

namespace {

template <class T>
void copy_item(T& to, const T& from)
{
    std::memcpy(&to, &from, sizeof(T));
}

}  // namespace

void take_undo_snapshot(World& w)
{
    undo_snapshot& u = w.undo;
    u.current_unit = w.current_unit;
    copy_item(u.map_hexes, w.map_hexes);
    copy_item(u.units, w.units);
    u.playback_count = w.playback_count;
    copy_item(u.formations, w.formations);
    copy_item(u.forces, w.forces);
    copy_item(u.aircraft_lost, w.aircraft_lost);
    copy_item(u.hex_stack_top, w.hex_stack_top);
    copy_item(u.events, w.events);
    u.current_formation = w.current_formation;
    copy_item(u.theater_interdiction, w.theater_interdiction);
    copy_item(u.nuclear_used, w.nuclear_used);
    copy_item(u.chemicals_allowed, w.chemicals_allowed);
    copy_item(u.supply_points, w.supply_points);
    copy_item(u.chemicals_used, w.chemicals_used);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        u.nuclear_attacks_left[f] = w.nuclear_attacks[f][1];
        u.rail_transport_available[f] = w.rail_transport[f].available;
        u.air_transport_available[f] = w.air_transport[f].available;
        u.sea_transport_available[f] = w.sea_transport[f].available;
    }
    u.game_over = w.game_over;
    copy_item(u.selected_hex, w.selected_hex);
    w.undo_available = 1;
}
