/*
 * Answers questions about single hexes, such as terrain, crossings, ice and entry, and carries out
 * the few changes to bridges and rail. Most tests fetch the cell through playable_cell_at, so a
 * hex that is off the map or not playable answers 0, and two opposite questions can both be
 * answered 0. Small cell helpers hold the shared rules and the public functions combine them.
 * Changes are entered in the hex journal and may play a sound.
 */
#include "world/map.h"

#include "world/geometry.h"
#include "world/hex_journal.h"
#include "world/hex_weather.h"
#include "world/services.h"
#include "world/strength.h"

// Names have at most 31 characters plus the terminator. The table also names things that the code
// below reads from the cell's flags and not from its terrain, such as anchorages, airfields and
// peaks.
const char terrain_names[43][32] = {
    "open",
    "arid",
    "sand",
    "dunes",
    "badlands",
    "hills",
    "mountains",
    "alpine",
    "marsh",
    "flooded marsh",
    "shallow water",
    "deep water",
    "cropland",
    "bocage/hedgerow",
    "urban",
    "dense urban",
    "urban ruin",
    "dense urban ruin",
    "rocky",
    "escarpment",
    "major escarpment",
    "wadi",
    "river",
    "super river",
    "canal",
    "Suez canal",
    "evergreen forest",
    "forest",
    "light woods",
    "jungle",
    "fortified",
    "road",
    "improved road",
    "rail",
    "broken rail",
    "anchorage",
    "airfield",
    "peak",
    "contaminated",
    "non playable",
    "muddy",
    "snowy",
    "bridge destroyed",
};

namespace {

bool has_kind(const hex_cell& c, int kind) { return c.terrain(kind) != 0; }

// Tests an unbroken range of kinds with both ends included, so callers depend on the numeric order
// of the terrain constants.
bool has_any_kind(const hex_cell& c, int first, int last)
{
    for (int k = first; k <= last; ++k)
        if (c.terrain(k))
            return true;
    return false;
}

// The common path of the one-kind questions. The stored terrain value is reduced to 0 or 1.
int kind_test(const World& w, int x, int y, int kind)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && has_kind(*c, kind);
}

// The same for features kept as bits in the cell's flags.
int flag_test(const World& w, int x, int y, uint8_t flag)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && (c->flags & flag);
}

// Covers the whole range from river to major canal, so a kind added between the two would count as
// water to be bridged.
bool has_river_or_canal(const hex_cell& c) { return has_any_kind(c, TERRAIN_RIVER, TERRAIN_MAJOR_CANAL); }

// A bridge is not stored as such: it exists where a road, improved road or rail shares the hex
// with a river or canal. Broken rail does not count, so a hex with nothing else has no bridge
// until the rail is repaired.
bool has_crossing(const hex_cell& c)
{
    return (has_kind(c, TERRAIN_ROAD) || has_kind(c, TERRAIN_IMPROVED_ROAD) || has_kind(c, TERRAIN_RAIL)) &&
           has_river_or_canal(c);
}

// The destroyed flag matters only where there is water to cross. A road over a river with the flag
// set gives 0, while a road without water gives 1 whatever the flag says.
int road_usable(const World& w, int x, int y, int kind)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    if (!c || !has_kind(*c, kind))
        return 0;
    return !has_river_or_canal(*c) || !(c->flags & HEX_BRIDGE_DESTROYED);
}

void play_map_sound(const World& w, const char* name)
{
    // The computer's own force plays its bridges and rail silently.
    if (!is_force_computer_controlled(w, w.current_force))
        notify(PlaySound{name, 0});
}

}  // namespace

int is_hex_playable(const World& w, int x, int y) { return playable_cell_at(w, x, y) != nullptr; }

int is_hex_shallow_water(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_SHALLOW_WATER); }
int is_hex_deep_water(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_DEEP_WATER); }

int is_hex_water(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && (has_kind(*c, TERRAIN_SHALLOW_WATER) || has_kind(*c, TERRAIN_DEEP_WATER));
}

// Not the plain opposite of is_hex_water: both give 0 for a hex that is not playable.
int is_hex_land(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && !has_kind(*c, TERRAIN_SHALLOW_WATER) && !has_kind(*c, TERRAIN_DEEP_WATER);
}

int is_hex_arid(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_ARID); }
int is_hex_sand(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_SAND); }
int is_hex_dunes(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_DUNES); }
int is_hex_badlands(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_BADLANDS); }
int is_hex_hills(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_HILLS); }
int is_hex_mountains(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_MOUNTAINS); }
int is_hex_alpine(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_ALPINE); }
int is_hex_marsh(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_MARSH); }
int is_hex_flooded_marsh(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_FLOODED_MARSH); }
int is_hex_cropland(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_CROPLAND); }
int is_hex_bocage(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_BOCAGE); }

// Ruins count as urban here. Dense urban terrain and its ruins have their own test, so a caller
// that wants any town must ask both.
int is_hex_urban(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && (has_kind(*c, TERRAIN_URBAN) || has_kind(*c, TERRAIN_URBAN_RUIN));
}

int is_hex_dense_urban(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && (has_kind(*c, TERRAIN_DENSE_URBAN) || has_kind(*c, TERRAIN_DENSE_URBAN_RUIN));
}

int is_hex_rocky(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_ROCKY); }
int has_hex_escarpment(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_ESCARPMENT); }
int has_hex_major_escarpment(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_MAJOR_ESCARPMENT); }
int has_hex_wadi(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_WADI); }
int has_hex_river(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_RIVER); }
int has_hex_super_river(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_SUPER_RIVER); }
int has_hex_canal(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_CANAL); }
int has_hex_major_canal(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_MAJOR_CANAL); }

int has_hex_river_or_canal(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && has_river_or_canal(*c);
}

// Light woods are left out and have their own test.
int is_hex_forest(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c &&
           (has_kind(*c, TERRAIN_EVERGREEN_FOREST) || has_kind(*c, TERRAIN_FOREST) || has_kind(*c, TERRAIN_JUNGLE));
}

int is_hex_light_woods(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_LIGHT_WOODS); }
int has_hex_fortified_line(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_FORTIFIED); }
int has_hex_rail(const World& w, int x, int y) { return kind_test(w, x, y, TERRAIN_RAIL); }

// Open means that none of the kinds from sand to jungle is present. A kind inserted between those
// constants makes a hex that has it no longer open.
int is_hex_open(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    return c && !has_any_kind(*c, TERRAIN_SAND, TERRAIN_JUNGLE);
}

int has_hex_anchorage(const World& w, int x, int y) { return flag_test(w, x, y, HEX_ANCHORAGE); }
int has_hex_airfield(const World& w, int x, int y) { return flag_test(w, x, y, HEX_AIRFIELD); }
int has_hex_peak(const World& w, int x, int y) { return flag_test(w, x, y, HEX_PEAK); }

int is_map_edge_hex(const World& w, int x, int y)
{
    if (!playable_cell_at(w, x, y))
        return 0;
    return x == 0 || x == w.map_max_x || y == 1 || y == w.map_max_y;
}

// A hex is coastal when it is not deep water itself but touches a playable deep water hex. A
// shallow water hex can therefore be coastal, and deep water outside the playable area does not
// count.
int is_hex_coastal(const World& w, int x, int y)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    if (!c || has_kind(*c, TERRAIN_DEEP_WATER))
        return 0;
    for (hex_pos n : get_hex_neighbours(x, y))
        if (is_hex_deep_water(w, n.x, n.y))
            return 1;
    return 0;
}

int is_hex_road_usable(const World& w, int x, int y) { return road_usable(w, x, y, TERRAIN_ROAD); }
int is_hex_improved_road_usable(const World& w, int x, int y) { return road_usable(w, x, y, TERRAIN_IMPROVED_ROAD); }

int is_hex_any_road_usable(const World& w, int x, int y)
{
    return is_hex_road_usable(w, x, y) || is_hex_improved_road_usable(w, x, y);
}

int has_hex_road_refugees(const World& w, int x, int y, int side)
{
    if (!is_hex_road_usable(w, x, y))
        return 0;
    // The road test above has already proved that the cell exists, so the pointer needs no check.
    uint8_t v = cell_at(w, x, y)->visibility;
    if (side == 0)
        return (v & (HEX_REFUGEES_F1 | HEX_REFUGEES_F2)) != 0;
    if (side == 1)
        return (v & HEX_REFUGEES_F2) != 0;
    return 0;
}

// With `destroyed` 0 it asks for a standing bridge, with 1 for a destroyed one. Any other value
// gives 0, as does a hex without a crossing, so a 0 does not mean that the bridge is in the other
// state.
int has_hex_bridge(const World& w, int x, int y, int destroyed)
{
    const hex_cell* c = playable_cell_at(w, x, y);
    if (!c || !has_crossing(*c))
        return 0;
    bool down = (c->flags & HEX_BRIDGE_DESTROYED) != 0;
    if (destroyed == 0)
        return !down;
    if (destroyed == 1)
        return down;
    return 0;
}

// Needs the environment option at 1. Temperature levels 0 and 1 freeze rivers and canals, level 2
// does not. Super rivers and major canals are judged by the next function.
int is_hex_river_or_canal_frozen(const World& w, int x, int y)
{
    if (w.game_options[OPTION_ENVIRONMENT] != 1)
        return 0;
    const hex_cell* c = playable_cell_at(w, x, y);
    if (!c || !(has_kind(*c, TERRAIN_RIVER) || has_kind(*c, TERRAIN_CANAL)))
        return 0;
    return get_hex_temperature_level(w, x, y) < 2;
}

int is_hex_wide_water_frozen(const World& w, int x, int y)
{
    if (w.game_options[OPTION_ENVIRONMENT] != 1)
        return 0;
    const hex_cell* c = playable_cell_at(w, x, y);
    if (!c)
        return 0;
    bool shallow = has_kind(*c, TERRAIN_SHALLOW_WATER);
    bool wide = has_kind(*c, TERRAIN_SUPER_RIVER) || has_kind(*c, TERRAIN_MAJOR_CANAL);
    if (!shallow && !wide)
        return 0;
    int level = get_hex_temperature_level(w, x, y);
    // Shallow water freezes at levels 0 and 1, but a super river or major canal only at 0. At
    // level 1 a shallow hex is frozen and a super river is not, and a hex with both counts as
    // frozen through its shallow water.
    return (shallow && level < 2) || (wide && level == 0);
}

// Does nothing unless a standing bridge is there, so a repeated call adds no second journal entry
// and no second explosion.
void destroy_hex_bridge(World& w, int x, int y)
{
    if (!has_hex_bridge(w, x, y, 0))
        return;
    cell_at(w, x, y)->flags |= HEX_BRIDGE_DESTROYED;
    journal_hex_change(w, x, y);
    play_map_sound(w, "explosion1");
}

// The counterpart of destroy_hex_bridge: it acts only on a destroyed bridge. With `sound` 0 the
// repair is silent for every player.
void repair_hex_bridge(World& w, int x, int y, int sound)
{
    if (!has_hex_bridge(w, x, y, 1))
        return;
    // The complement is computed as an int, so the cast brings the mask back to the 8 bits of the
    // flags.
    cell_at(w, x, y)->flags &= uint8_t(~HEX_BRIDGE_DESTROYED);
    journal_hex_change(w, x, y);
    if (sound)
        play_map_sound(w, "railrd repair");
}

void repair_hex_rail(World& w, int x, int y, int sound)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || c->terrain(TERRAIN_BROKEN_RAIL) == 0)
        return;
    // The broken rail's stored value is carried over as it is and not just set to 1. It has to be
    // copied before the next line clears it.
    c->set_terrain(TERRAIN_RAIL, c->terrain(TERRAIN_BROKEN_RAIL));
    c->set_terrain(TERRAIN_BROKEN_RAIL, 0);
    journal_hex_change(w, x, y);
    // The rail must be back in place before this test, because a crossing made by rail alone is
    // not recognised while the rail is broken.
    if (has_hex_bridge(w, x, y, 1))
        c->flags &= uint8_t(~HEX_BRIDGE_DESTROYED);
    if (sound)
        play_map_sound(w, "railrd repair");
}

// The order of the tests is the rule. A usable road admits land units before any terrain is looked
// at, so a road through flooded marsh can be entered. If its bridge over a river is destroyed, the
// road no longer helps and the hex is judged by its terrain. A plain river does not bar entry.
int can_land_units_enter_hex(const World& w, int x, int y)
{
    if (!is_hex_playable(w, x, y))
        return 0;
    if (is_hex_road_usable(w, x, y) || is_hex_improved_road_usable(w, x, y))
        return 1;
    if (is_hex_alpine(w, x, y) || is_hex_flooded_marsh(w, x, y))
        return 0;
    if (is_hex_shallow_water(w, x, y) && !is_hex_wide_water_frozen(w, x, y))
        return 0;
    if (is_hex_deep_water(w, x, y) || has_hex_super_river(w, x, y))
        return 0;
    if (has_hex_major_canal(w, x, y))
        return 0;
    return 1;
}

// Deep water stays navigable at any temperature, while shallow water counts only as long as it is
// not frozen.
int is_navigable_water_hex(const World& w, int x, int y)
{
    if (!is_hex_playable(w, x, y))
        return 0;
    return is_hex_deep_water(w, x, y) || (is_hex_shallow_water(w, x, y) && !is_hex_wide_water_frozen(w, x, y));
}

// Canals do not count, and ice makes no difference here.
int is_river_or_shallow_water_hex(const World& w, int x, int y)
{
    if (!is_hex_playable(w, x, y))
        return 0;
    return has_hex_river(w, x, y) || has_hex_super_river(w, x, y) || is_hex_shallow_water(w, x, y);
}

text132 get_location_text(const World& w, int x, int y)
{
    text132 t;
    // Uses the plain cell lookup, so a hex on the map that is not playable still gets its
    // coordinates. The empty text is returned only when there is no cell.
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return t;
    bool urban =
        !(c->flags & HEX_NON_PLAYABLE) && (has_kind(*c, TERRAIN_URBAN) || has_kind(*c, TERRAIN_DENSE_URBAN) ||
                                           has_kind(*c, TERRAIN_URBAN_RUIN) || has_kind(*c, TERRAIN_DENSE_URBAN_RUIN));
    if (urban) {
        // Place names are searched only for urban hexes, ruins included. The first entry at the
        // hex with a name that is not empty wins, and a place on other terrain is shown by
        // coordinates alone.
        for (const place_name& p : w.place_names) {
            if (p.x == x && p.y == y && !field_text(p.name).empty()) {
                std::string_view name = field_text(p.name);
                // The length is passed along because a name that fills its field has no
                // terminator. A town at 12,7 reads "12,7 (name)".
                return format_text("%d,%d (%.*s)", x, y, int(name.size()), name.data());
            }
        }
    }
    return format_text("%d,%d", x, y);
}
