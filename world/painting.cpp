/*
 * Paints terrain and features onto map hexes and keeps the masks that join them to their
 * neighbours. paint_hex_tile is the full edit: it copies the cell, lets apply_hex_tile run the
 * paint step for the tile, then recomputes masks for the new kind and for kinds the step removed.
 * The paint steps alone change one cell and leave the neighbours' masks stale. A kind's mask is 0
 * when absent, and otherwise holds either hex sides or the whole-hex mark. The tests at the end
 * read a cell without changing it and answer 0 off the map.
 */
#include "world/painting.h"

#include <algorithm>
#include <initializer_list>

#include "world/geometry.h"
#include "world/map.h"

namespace {

// Kinds tried, in order, when a hex lacks the asked kind.
struct equivalents {
    // Only this many entries of kinds are valid. The rest are zero-filled and must not be tried as
    // kinds.
    int count;
    int kinds[4];
};

// Watercourses stand in for one another, and so do the two kinds of road, rail, escarpment and
// marsh. No list names the asked kind itself, since get_connected_kind tests that first. Any other
// kind joins only with itself.
equivalents equivalents_of(int kind)
{
    switch (kind) {
    case TERRAIN_WADI: return {4, {22, 23, 25, 24}};
    case TERRAIN_RIVER: return {4, {23, 21, 25, 24}};
    case TERRAIN_SUPER_RIVER: return {4, {22, 21, 25, 24}};
    case TERRAIN_CANAL: return {4, {22, 23, 21, 25}};
    case TERRAIN_MAJOR_CANAL: return {4, {22, 23, 21, 24}};
    case TERRAIN_ROAD: return {1, {TERRAIN_IMPROVED_ROAD}};
    case TERRAIN_IMPROVED_ROAD: return {1, {TERRAIN_ROAD}};
    case TERRAIN_RAIL: return {1, {TERRAIN_BROKEN_RAIL}};
    case TERRAIN_BROKEN_RAIL: return {1, {TERRAIN_RAIL}};
    case TERRAIN_ESCARPMENT: return {1, {TERRAIN_MAJOR_ESCARPMENT}};
    case TERRAIN_MAJOR_ESCARPMENT: return {1, {TERRAIN_ESCARPMENT}};
    case TERRAIN_MARSH: return {1, {TERRAIN_FLOODED_MARSH}};
    case TERRAIN_FLOODED_MARSH: return {1, {TERRAIN_MARSH}};
    default: return {0, {}};
    }
}

bool is_water_kind(int kind) { return kind == TERRAIN_SHALLOW_WATER || kind == TERRAIN_DEEP_WATER; }

// Edge kinds list the sides that do not face the kind; water is listed the same way.
bool clears_sides(int kind)
{
    return is_water_kind(kind) || kind == TERRAIN_ESCARPMENT || kind == TERRAIN_MAJOR_ESCARPMENT ||
           kind == TERRAIN_FORTIFIED;
}

void clear_kinds(hex_cell& c, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        c.set_terrain(k, 0);
}

// Both ends are included, so the kinds to clear must be numbered without a break.
void clear_range(hex_cell& c, int first, int last)
{
    for (int k = first; k <= last; ++k)
        c.set_terrain(k, 0);
}

bool holds_water(const hex_cell& c) { return c.terrain(TERRAIN_SHALLOW_WATER) || c.terrain(TERRAIN_DEEP_WATER); }

// A mask of 0 removes the kind. A hex off the map is ignored, so callers need no test of their
// own.
void set_kind(World& w, int x, int y, int kind, uint8_t mask = TERRAIN_WHOLE_HEX)
{
    if (hex_cell* c = cell_at(w, x, y))
        c->set_terrain(kind, mask);
}

}  // namespace

// k is written only when the answer is 1; it then names the kind found, which may be an equivalent
// of the one asked for.
int get_connected_kind(const World& w, int x, int y, int kind, int& k)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    if (c->terrain(kind)) {
        k = kind;
        return 1;
    }
    equivalents e = equivalents_of(kind);
    for (int i = 0; i < e.count; ++i)
        if (c->terrain(e.kinds[i])) {
            k = e.kinds[i];
            return 1;
        }
    return 0;
}

// Works out which sides the mask should list, from the six neighbours. Edge kinds and water start
// with all sides and lose those facing a match; other kinds start as whole hex and gain the sides
// that connect. It only reads the map, so the result does not depend on masks computed earlier,
// just on which kinds are present.
int compute_feature_mask(const World& w, int x, int y, int kind)
{
    bool edge = clears_sides(kind);
    int m = edge ? HEXSIDE_ALL : TERRAIN_WHOLE_HEX;
    for (hex_pos n : get_hex_neighbours(x, y)) {
        bool counts;
        if (!cell_at(w, n.x, n.y)) {
            // Features run off the map edge; water does not.
            if (is_water_kind(kind))
                continue;
            counts = true;
        } else {
            int k;
            counts = get_connected_kind(w, n.x, n.y, kind, k);
        }
        if (!counts)
            continue;
        int side = get_hexside_of_direction(get_hex_direction(n.x, n.y, x, y));
        if (edge)
            m &= ~side;
        else
            m |= side;
    }
    // The whole-hex mark stands for a feature with no connection. A lone road hex keeps it; a road
    // with two connected neighbours ends up with just those two sides.
    if ((m & HEXSIDE_ALL) && (m & TERRAIN_WHOLE_HEX))
        m &= ~TERRAIN_WHOLE_HEX;
    // A fortified hex enclosed by others has no open side left. Storing 0 would delete the kind,
    // so it becomes whole hex.
    if (kind == TERRAIN_FORTIFIED)
        return m == 0 ? TERRAIN_WHOLE_HEX : m;
    if (is_water_kind(kind)) {
        // No side left means water on all six, stored as whole hex.
        if (m == 0)
            return TERRAIN_WHOLE_HEX;
        // All sides still set means that no neighbour has this water, so there is no shore and the
        // mask is 0. One water neighbour leaves the other five sides.
        return m == HEXSIDE_ALL ? 0 : m;
    }
    return m;
}

// Call it after the terrain has changed, as it derives everything from the kinds now present.
// Water kinds touch only the shore masks; other kinds rewrite the feature's own masks and then the
// shores nearby.
void update_hex_feature_masks(World& w, int x, int y, int kind)
{
    if (is_water_kind(kind)) {
        // Shallow water uses shore entry 0 and deep water entry 1.
        int shore = kind - TERRAIN_SHALLOW_WATER;
        auto update = [&](int cx, int cy) {
            hex_cell* c = cell_at(w, cx, cy);
            if (!c)
                return;
            // A hex that is itself this water, or deep water, has no shore, so both entries are
            // cleared.
            if (c->terrain(kind) || c->terrain(TERRAIN_DEEP_WATER)) {
                c->shore[0] = c->shore[1] = 0;
            } else {
                c->shore[shore] = uint8_t(compute_feature_mask(w, cx, cy, kind));
            }
        };
        update(x, y);
        for (hex_pos n : get_hex_neighbours(x, y))
            update(n.x, n.y);
        return;
    }
    // Covers the hex and the eight cells around it. Recomputing a cell that is not a true
    // neighbour does no more than derive its mask again from its own surroundings.
    for (int cx = x - 1; cx <= x + 1; ++cx)
        for (int cy = y - 1; cy <= y + 1; ++cy) {
            int k;
            // k can be an equivalent, so painting a road also refreshes an improved road next to
            // it, under its own kind. A result of 1 also means that the cell exists, which the
            // next line relies on.
            if (get_connected_kind(w, cx, cy, kind, k))
                cell_at(w, cx, cy)->set_terrain(k, uint8_t(compute_feature_mask(w, cx, cy, k)));
        }
    // Many land steps remove water from the hex, so both shore entries of the dry cells around are
    // derived again.
    for (int water = TERRAIN_SHALLOW_WATER; water <= TERRAIN_DEEP_WATER; ++water)
        for (int cx = x - 1; cx <= x + 1; ++cx)
            for (int cy = y - 1; cy <= y + 1; ++cy) {
                hex_cell* c = cell_at(w, cx, cy);
                if (!c || is_hex_water(w, cx, cy))
                    continue;
                c->shore[water - TERRAIN_SHALLOW_WATER] = uint8_t(compute_feature_mask(w, cx, cy, water));
            }
}

int is_hex_fully_covered(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    // Looks for a mask equal to all sides, the value paint_hex_water stores. The whole-hex mark
    // does not count as full cover here.
    for (int k = 1; k <= TERRAIN_DEEP_WATER; ++k)
        if (c->terrain(k) == HEXSIDE_ALL)
            return 1;
    return 0;
}

// Any non-zero mask from kind 1 to deep water counts as base terrain. Off the map the answer is 0,
// not 1.
int has_no_base_terrain(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    for (int k = 1; k <= TERRAIN_DEEP_WATER; ++k)
        if (c->terrain(k))
            return 0;
    return 1;
}

void clear_map(World& w)
{
    // Opens the map to its largest size. Cells, stack tops and place names are reset, but the unit
    // and formation records are not touched.
    w.map_max_x = MAP_SIZE - 1;
    w.map_max_y = MAP_SIZE - 1;
    std::fill(std::begin(w.map_hexes), std::end(w.map_hexes), hex_cell{});
    std::fill(std::begin(w.hex_stack_top), std::end(w.hex_stack_top), int16_t(NO_UNIT));
    for (place_name& p : w.place_names) {
        p.x = NO_LOCATION;
        // A zero first character makes the name empty; the rest of the buffer may keep old text.
        p.name[0] = 0;
    }
}

// ---------------------------------------------------------------------------
// Paint steps
// ---------------------------------------------------------------------------
void paint_hex_open(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    c->interdiction = 0;  // byte 0 of the cell
    // Kinds missing from this list keep their masks, and the flags stay as they are, so an opened
    // hex is not an empty one.
    clear_kinds(*c, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20});
}

namespace {

// Set the kind, clearing water (arid, dunes, badlands, hills).
void paint_dry_kind(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    // Nothing but water is cleared, so these kinds can lie together: painting hills on an arid hex
    // leaves it arid as well.
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
    clear_kinds(*c, {10, 11});
}

void paint_watercourse(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    c->interdiction = 0;
    // A hex carries one watercourse at a time. The range includes the new kind, so clearing has to
    // come before setting. Unlike paint_hex_wadi, this leaves shallow or deep water in place.
    clear_range(*c, TERRAIN_WADI, TERRAIN_MAJOR_CANAL);
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
}

}  // namespace

void paint_hex_arid(World& w, int x, int y) { paint_dry_kind(w, x, y, TERRAIN_ARID); }
void paint_hex_dunes(World& w, int x, int y) { paint_dry_kind(w, x, y, TERRAIN_DUNES); }
void paint_hex_badlands(World& w, int x, int y) { paint_dry_kind(w, x, y, TERRAIN_BADLANDS); }
void paint_hex_hills(World& w, int x, int y) { paint_dry_kind(w, x, y, TERRAIN_HILLS); }

void paint_hex_sand(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    c->set_terrain(TERRAIN_SAND, TERRAIN_WHOLE_HEX);
    clear_kinds(*c, {10, 11});
    // Sand also drops kinds 26 to 29, which the steps built on paint_dry_kind keep.
    clear_range(*c, 26, 29);
}

void paint_hex_mountains(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    // One step serves two kinds, and any other kind is refused before the cell changes.
    if (!c || (kind != TERRAIN_MOUNTAINS && kind != TERRAIN_ALPINE))
        return;
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
    clear_kinds(*c, {10, 11, 12, 13});
    clear_range(*c, 26, 29);
}

void paint_hex_marsh(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || (kind != TERRAIN_MARSH && kind != TERRAIN_FLOODED_MARSH))
        return;
    clear_kinds(*c, {1, 3, 5, 8, 9, 10, 11, 12, 13, 18, 19, 20});
    clear_range(*c, 26, 29);
    // Set last, so that nothing in the lists above can erase the new kind.
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
}

void paint_hex_water(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || !is_water_kind(kind))
        return;
    // Both water kinds go first, so a hex painted from shallow to deep holds only the new one.
    clear_kinds(*c, {10, 11});
    // Anchorage, airfield, peak and non-playable go.
    c->flags &= 0xE8;
    // Stored with all sides, not the whole-hex mark. The mask update for water writes only shores,
    // so this value stays and is_hex_fully_covered can find it.
    c->set_terrain(kind, HEXSIDE_ALL);
}

void paint_hex_cultivation(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || (kind != TERRAIN_CROPLAND && kind != TERRAIN_BOCAGE))
        return;
    clear_kinds(*c, {6, 7, 8, 9, 10, 11});
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
}

void paint_hex_urban(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    // Accepts the whole span of urban kinds, so their numbers must stay together, with urban first
    // and dense urban ruin last.
    if (!c || kind < TERRAIN_URBAN || kind > TERRAIN_DENSE_URBAN_RUIN)
        return;
    clear_kinds(*c, {7, 10, 11});
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
}

void paint_hex_rocky(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    clear_kinds(*c, {8, 9, 10, 11});
    c->set_terrain(TERRAIN_ROCKY, TERRAIN_WHOLE_HEX);
}

void paint_hex_escarpment(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    // All sides is the mask of an escarpment standing alone. The mask update in paint_hex_tile
    // then takes off the sides facing another escarpment of either kind.
    c->set_terrain(TERRAIN_ESCARPMENT, HEXSIDE_ALL);
    c->set_terrain(TERRAIN_MAJOR_ESCARPMENT, 0);
    clear_kinds(*c, {10, 11});
}

void paint_hex_major_escarpment(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    c->set_terrain(TERRAIN_ESCARPMENT, 0);
    c->set_terrain(TERRAIN_MAJOR_ESCARPMENT, HEXSIDE_ALL);
    clear_kinds(*c, {10, 11});
}

void paint_hex_wadi(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    c->interdiction = 0;
    c->set_terrain(TERRAIN_WADI, TERRAIN_WHOLE_HEX);
    // The range starts at river, just past the wadi set above, so the new kind survives although
    // clearing comes second.
    clear_range(*c, TERRAIN_RIVER, TERRAIN_MAJOR_CANAL);
    clear_kinds(*c, {10, 11});
}

void paint_hex_river(World& w, int x, int y) { paint_watercourse(w, x, y, TERRAIN_RIVER); }
void paint_hex_super_river(World& w, int x, int y) { paint_watercourse(w, x, y, TERRAIN_SUPER_RIVER); }
void paint_hex_canal(World& w, int x, int y) { paint_watercourse(w, x, y, TERRAIN_CANAL); }
void paint_hex_major_canal(World& w, int x, int y) { paint_watercourse(w, x, y, TERRAIN_MAJOR_CANAL); }

void paint_hex_forest(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || kind < TERRAIN_EVERGREEN_FOREST || kind > TERRAIN_JUNGLE)
        return;
    clear_kinds(*c, {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 18});
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
}

void paint_hex_fortified_line(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    // Starts as a line facing every way; the mask update removes the sides shared with fortified
    // neighbours.
    c->set_terrain(TERRAIN_FORTIFIED, HEXSIDE_ALL);
    clear_kinds(*c, {10, 11});
}

void paint_hex_road(World& w, int x, int y, int kind)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || (kind != TERRAIN_ROAD && kind != TERRAIN_IMPROVED_ROAD))
        return;
    // Clearing both kinds first lets a road replace an improved road and the other way round, so a
    // hex never ends this step with both.
    clear_kinds(*c, {TERRAIN_ROAD, TERRAIN_IMPROVED_ROAD});
    c->set_terrain(kind, TERRAIN_WHOLE_HEX);
}

// Intact and broken rail exclude each other, so one is removed as the other is set. The mask
// starts as whole hex until the connections are computed.
void paint_hex_rail(World& w, int x, int y)
{
    set_kind(w, x, y, TERRAIN_BROKEN_RAIL, 0);
    set_kind(w, x, y, TERRAIN_RAIL);
}

void paint_hex_broken_rail(World& w, int x, int y)
{
    set_kind(w, x, y, TERRAIN_RAIL, 0);
    set_kind(w, x, y, TERRAIN_BROKEN_RAIL);
}

// Changes this one cell and no neighbour's mask, so use paint_hex_tile when the map must stay
// joined up. Terrain tiles run a paint step, while the TILE_ values only add a flag. A tile whose
// condition fails is dropped without notice.
void apply_hex_tile(World& w, int x, int y, int tile)
{
    hex_cell* cell = cell_at(w, x, y);
    if (!cell)
        return;
    hex_cell& c = *cell;
    switch (tile) {
    case TERRAIN_ARID: paint_hex_arid(w, x, y); break;
    case TERRAIN_SAND: paint_hex_sand(w, x, y); break;
    case TERRAIN_DUNES: paint_hex_dunes(w, x, y); break;
    case TERRAIN_BADLANDS: paint_hex_badlands(w, x, y); break;
    case TERRAIN_HILLS: paint_hex_hills(w, x, y); break;
    case TERRAIN_MOUNTAINS:
    case TERRAIN_ALPINE: paint_hex_mountains(w, x, y, tile); break;
    case TERRAIN_MARSH:
    case TERRAIN_FLOODED_MARSH: paint_hex_marsh(w, x, y, tile); break;
    case TERRAIN_SHALLOW_WATER:
    case TERRAIN_DEEP_WATER: paint_hex_water(w, x, y, tile); break;
    case TERRAIN_CROPLAND:
    case TERRAIN_BOCAGE: paint_hex_cultivation(w, x, y, tile); break;
    case TERRAIN_URBAN:
    case TERRAIN_DENSE_URBAN:
    case TERRAIN_URBAN_RUIN:
    case TERRAIN_DENSE_URBAN_RUIN: paint_hex_urban(w, x, y, tile); break;
    case TERRAIN_ROCKY: paint_hex_rocky(w, x, y); break;
    case TERRAIN_ESCARPMENT: paint_hex_escarpment(w, x, y); break;
    case TERRAIN_MAJOR_ESCARPMENT: paint_hex_major_escarpment(w, x, y); break;
    case TERRAIN_WADI: paint_hex_wadi(w, x, y); break;
    case TERRAIN_RIVER: paint_hex_river(w, x, y); break;
    case TERRAIN_SUPER_RIVER: paint_hex_super_river(w, x, y); break;
    case TERRAIN_CANAL: paint_hex_canal(w, x, y); break;
    case TERRAIN_MAJOR_CANAL: paint_hex_major_canal(w, x, y); break;
    case TERRAIN_EVERGREEN_FOREST:
    case TERRAIN_FOREST:
    case TERRAIN_LIGHT_WOODS:
    case TERRAIN_JUNGLE: paint_hex_forest(w, x, y, tile); break;
    case TERRAIN_FORTIFIED: paint_hex_fortified_line(w, x, y); break;
    case TERRAIN_ROAD:
    case TERRAIN_IMPROVED_ROAD: paint_hex_road(w, x, y, tile); break;
    case TERRAIN_RAIL: paint_hex_rail(w, x, y); break;
    case TERRAIN_BROKEN_RAIL: paint_hex_broken_rail(w, x, y); break;
    case TILE_ANCHORAGE:
        if (is_hex_coastal(w, x, y))
            c.flags |= HEX_ANCHORAGE;
        break;
    case TILE_AIRFIELD:
    case TILE_PEAK:
    case TILE_CONTAMINATED:
        // One condition serves three tiles: the hex must hold neither deep nor shallow water. The
        // chained choice then picks the flag that belongs to the tile.
        if (!is_hex_deep_water(w, x, y) && !is_hex_shallow_water(w, x, y))
            c.flags |= tile == TILE_AIRFIELD ? HEX_AIRFIELD : tile == TILE_PEAK ? HEX_PEAK : HEX_CONTAMINATED;
        break;
    case TILE_NON_PLAYABLE: c.flags |= HEX_NON_PLAYABLE; break;
    case TILE_MUDDY:
        // Mud is refused on the map edge, water, dunes and both kinds of marsh. Snow below has the
        // same limits except that it may lie on marsh.
        if (!is_map_edge_hex(w, x, y) && !is_hex_water(w, x, y) && !is_hex_dunes(w, x, y) && !is_hex_marsh(w, x, y) &&
            !is_hex_flooded_marsh(w, x, y))
            c.flags |= HEX_MUDDY;
        break;
    case TILE_SNOWY:
        if (!is_map_edge_hex(w, x, y) && !is_hex_water(w, x, y) && !is_hex_dunes(w, x, y))
            c.flags |= HEX_SNOWY;
        break;
    // Every tile number without a case of its own ends here and opens the hex.
    default: paint_hex_open(w, x, y); break;
    }
}

void paint_hex_tile(World& w, int x, int y, int tile)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    // A full copy, because the step edits the cell in place and the loop below must know what was
    // there. Painting rail over broken rail removes the broken kind, so masks around the hex are
    // then derived for that kind as well.
    hex_cell before = *c;
    apply_hex_tile(w, x, y, tile);
    // Has to follow the paint step, since the masks are read from the new terrain.
    update_hex_feature_masks(w, x, y, tile);
    // Neighbours must stop connecting to what the step removed.
    for (int k = 1; k <= TERRAIN_BROKEN_RAIL; ++k)
        if (k != tile && before.terrain(k) && !c->terrain(k))
            update_hex_feature_masks(w, x, y, k);
}

// ---------------------------------------------------------------------------
// Placement tests
// ---------------------------------------------------------------------------
int is_dry_hex_without_river(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    // Only the river kind itself counts; a hex with a canal or a super river still passes.
    return c && !holds_water(*c) && !c->terrain(TERRAIN_RIVER);
}

// No kind from `first` to dense urban ruin and no forest or jungle.
static int is_free_of_cover_from(const World& w, int x, int y, int first)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    // The caller picks where the scan starts, which is the only difference between the two tests
    // below.
    for (int k = first; k <= TERRAIN_DENSE_URBAN_RUIN; ++k)
        if (c->terrain(k))
            return 0;
    for (int k = TERRAIN_EVERGREEN_FOREST; k <= TERRAIN_JUNGLE; ++k)
        if (c->terrain(k))
            return 0;
    return 1;
}

int is_hex_free_of_cover(const World& w, int x, int y) { return is_free_of_cover_from(w, x, y, TERRAIN_MOUNTAINS); }

int is_hex_free_of_cover_except_mountains(const World& w, int x, int y)
{
    // Starting at alpine instead of mountains keeps a mountain hex from failing the test.
    return is_free_of_cover_from(w, x, y, TERRAIN_ALPINE);
}

int is_dry_hex_without_road(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c && !holds_water(*c) && !c->terrain(TERRAIN_ROAD) && !c->terrain(TERRAIN_IMPROVED_ROAD);
}

int is_dry_hex_without_rail(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    // Broken rail does not count as rail, so such a hex passes and paint_hex_rail can turn it into
    // intact rail.
    return c && !holds_water(*c) && !c->terrain(TERRAIN_RAIL);
}
