// Versions of the scenario, saved-game and PBEM format (and of the map, order-of-battle
// and unit files, which share the numbering), each named for what it added. A file of a
// later version is read as the current one.
#pragma once

enum file_version : int {
    VERSION_OLDEST_MAP_FILE = 30,      // the oldest map file opened
    VERSION_OLDEST_SCENARIO = 35,      // the oldest scenario, saved or PBEM game opened
    VERSION_SIXTH_GAME_OPTION = 36,    // game_options: active disengagement stored
    VERSION_VICTORY_POINTS = 37,       // victory_points in run B
    VERSION_FORCE_RECORD_64 = 38,      // the 64-byte force record (was 32 bytes)
    VERSION_EXTENSION_BLOCK = 39,      // the scenario_extension block after the header
    VERSION_RAIL_AND_SHOCK = 40,       // shock, rail_repair, rail_damage and reentry_point in run B
    VERSION_RAIL_AND_SHOCK_KEPT = 41,  // those four survive the opening of a scenario
    VERSION_SUPPLY_RADIUS = 42,        // supply_radius in run B
    VERSION_EVENT_RECORD_180 = 43,     // the 180-byte event record (saved trigger and turn added)
    VERSION_AIR_SHOCK = 44,            // air_shock in run B
    VERSION_CEASE_FIRE = 45,           // cease_fire in run B
    VERSION_CURRENT = VERSION_CEASE_FIRE,
};
