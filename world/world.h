// The world: every table that a scenario, saved game or PBEM file holds or that the
// new-scenario reset writes. About 7 MB plus the undo snapshot: always on the heap.
#pragma once

#include <memory>

#include "world/records.h"

// The one-level undo snapshot: the items an undoable action may change.
struct undo_snapshot {
    int32_t current_unit;
    hex_cell map_hexes[MAP_CELLS];
    unit_record units[MAX_UNITS];
    int32_t playback_count;
    formation_record formations[FORCE_COUNT][FORMATIONS_PER_FORCE];
    force_record forces[FORCE_COUNT];
    int32_t aircraft_lost[FORCE_COUNT];
    int16_t hex_stack_top[MAP_CELLS];
    event_record events[EVENT_COUNT];
    int32_t current_formation;
    int32_t theater_interdiction[FORCE_COUNT];
    int32_t nuclear_used[FORCE_COUNT];
    int32_t chemicals_allowed[FORCE_COUNT];
    supply_point supply_points[FORCE_COUNT][SUPPLY_POINTS_PER_FORCE];
    int32_t chemicals_used[FORCE_COUNT];
    int32_t nuclear_attacks_left[FORCE_COUNT];
    int32_t rail_transport_available[FORCE_COUNT];
    int32_t air_transport_available[FORCE_COUNT];
    int32_t sea_transport_available[FORCE_COUNT];
    int32_t game_over;
    int32_t selected_hex[2];
    // What the map editor's boundary, margin and clearing commands change besides the map
    place_name place_names[PLACE_NAME_COUNT];
    int32_t map_max_x;
    int32_t map_max_y;
    int32_t reentry_point[FORCE_COUNT][3];
    environment_block environment;
    weather_zone weather_zones[3];
    calendar_block calendar;  // the calendar editor's settings; the turn is not put back
    // What the inventory edits change
    replacement_entry replacements[FORCE_COUNT][EQUIPMENT_TYPE_COUNT];
};

// Who last wrote `World::route`.
enum class route_writer : int32_t { none, plan_route, search_route, hex_line, attack, probe };
struct route_claim {
    route_writer writer;
    int32_t unit;
    int32_t goal_x;
    int32_t goal_y;
};

// One battle of an assault phase: the target hex; priority 1..100 while in use, 0 free.
struct battle_entry {
    int32_t x;
    int32_t y;
    int32_t priority;
};
static_assert(sizeof(battle_entry) == 12);
inline constexpr int BATTLE_COUNT = 100;
inline constexpr int BATTLE_SIDE_CAPACITY = 2000;

struct World {
    // Order of battle
    unit_record units[MAX_UNITS];
    formation_record formations[FORCE_COUNT][FORMATIONS_PER_FORCE];
    force_record forces[FORCE_COUNT];

    // Per-force values
    int32_t shock[FORCE_COUNT];
    int32_t air_shock[FORCE_COUNT];
    int32_t rail_damage[FORCE_COUNT];
    int32_t rail_repair[FORCE_COUNT];
    int32_t supply_radius[FORCE_COUNT];
    int32_t theater_recon[FORCE_COUNT];
    int32_t guerrillas[FORCE_COUNT];
    int32_t victory_points[FORCE_COUNT];
    int32_t chemicals_allowed[FORCE_COUNT];
    int32_t chemicals_used[FORCE_COUNT];
    int32_t nuclear_attacks[FORCE_COUNT][2];  // {allowed per turn, left this turn}
    int32_t nuclear_used[FORCE_COUNT];
    int32_t reentry_point[FORCE_COUNT][3];  // {x, y, spare}
    int32_t microview_colour[FORCE_COUNT];
    transport_capacity rail_transport[FORCE_COUNT];
    transport_capacity air_transport[FORCE_COUNT];
    transport_capacity sea_transport[FORCE_COUNT];
    int32_t theater_interdiction[FORCE_COUNT];
    int32_t aircraft_lost[FORCE_COUNT];
    int32_t start_strength[FORCE_COUNT];
    int32_t reinforcements_arrived[FORCE_COUNT];
    int32_t icon_tint[FORCE_COUNT];
    int32_t cease_fire;

    // Selection
    int32_t current_unit;
    int32_t current_force;
    int32_t current_formation;
    int32_t panel_unit;
    int32_t first_force_this_turn;
    int32_t selected_hex[2];
    // The event in the events editor's top panel (not saved), 0..497
    int32_t first_shown_event;

    // Map
    hex_cell map_hexes[MAP_CELLS];
    int16_t hex_stack_top[MAP_CELLS];
    int32_t map_max_x;
    int32_t map_max_y;

    // Calendar and environment
    calendar_block calendar;
    environment_block environment;
    weather_zone weather_zones[3];
    weather_front next_fronts[3];
    weather_front current_fronts[3];
    int32_t precipitation_forecast[3];

    // Side tables
    event_record events[EVENT_COUNT];
    supply_point supply_points[FORCE_COUNT][SUPPLY_POINTS_PER_FORCE];
    place_name place_names[PLACE_NAME_COUNT];
    replacement_entry replacements[FORCE_COUNT][EQUIPMENT_TYPE_COUNT];
    news_line news_lines[NEWS_LINE_COUNT];
    int32_t news_count;
    int32_t game_over;
    int32_t game_options[GAME_OPTION_COUNT];

    // File header and session
    scenario_header header;        // loaded_header
    scenario_extension extension;  // loaded_extension
    session_block session;         // also holds play_mode and pbem_phase

    // Game settings stored in saved games
    int32_t computer_player;
    int32_t strength_display_scale;
    int32_t po_intelligence;
    int32_t po_handicap;

    // Playback record of the current force turn
    playback_entry playback_record[PLAYBACK_CAPACITY];
    int32_t playback_count;

    // The last planned route, who wrote it and for which goal (not saved)
    route_step route[ROUTE_CAPACITY];
    route_claim route_owner;
    int32_t route_search_mode;   // weighting of the route search; 0 outside a planning call
    int32_t landing_route_flag;  // 1 only while a sea landing is planned

    // Requests of the event pass for the weather step that follows it (not saved)
    int32_t storms_pending;

    // Undo and unsaved changes
    undo_snapshot undo;
    int32_t undo_available;
    int32_t unsaved_changes;

    // The assault phase (not saved): its battles, and 1 while they are resolved
    battle_entry battles[BATTLE_COUNT];
    int32_t resolving_assaults;

    // Battle resolution (not saved): the units of the battle being fought (4000 ends
    // a list), and the tenths of the turn its force has used
    int16_t battle_attackers[BATTLE_SIDE_CAPACITY];
    int16_t battle_defenders[BATTLE_SIDE_CAPACITY];
    int32_t turn_time_used;

    int32_t current_turn() const { return calendar.current_turn; }
};

static_assert(std::is_trivially_copyable_v<World>);

// A zeroed world on the heap, as the program has it at start-up.
std::unique_ptr<World> make_world();
