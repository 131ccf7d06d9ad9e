// Builds the sample scenarios into a folder (the build runs it into data/Scenarios):
//   "Border Crossing.SCE"  a small playable scenario, 40 x 30 hexes
//   "Harrow Gap.SCE"       a medium playable scenario, 120 x 80 hexes, 300 units a side
//   "Grand Campaign.SCE"   the largest scenario the format holds, for benchmarks
//   "Kestrel Coast.SCE"    a coast, 70 x 50 hexes, on which every rule has its use: ports and
//                          a fleet with a carrier, airfields and aircraft, trains on a rail
//                          network, airborne and amphibious units on both sides
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "world/events.h"
#include "world/geometry.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/painting.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/world.h"

namespace {

// Equipment of our table: rifle squads, heavy machine-gun trucks, howitzers, light tanks.
constexpr int RIFLE_SQUAD = 7;
constexpr int MG_TRUCK = 136;
constexpr int HOWITZER = 71;
constexpr int LIGHT_TANK = 313;
// ... and for the coast: warships, a carrier and its aircraft, land-based fighters and
// bombers, and an armoured train.
constexpr int DESTROYER = 432;
constexpr int LIGHT_CRUISER = 433;
constexpr int CARRIER = 437;
constexpr int CARRIER_FIGHTER = 660;
constexpr int DIVE_BOMBER = 688;
constexpr int FIGHTER = 684;
constexpr int HEAVY_BOMBER = 642;
constexpr int ARMOURED_TRAIN = 161;

// Counter types of the coast's special units.
constexpr int TYPE_PARACHUTE = 34;
constexpr int TYPE_FIGHTER = 41;
constexpr int TYPE_HEAVY_BOMBER = 45;
constexpr int TYPE_NAVAL_FIGHTER = 46;
constexpr int TYPE_AMPHIBIOUS_ARMOR = 58;
constexpr int TYPE_AMPHIBIOUS = 64;
constexpr int TYPE_MEDIUM_NAVAL = 74;
constexpr int TYPE_CARRIER_NAVAL = 77;
constexpr int TYPE_ARMORED_TRAIN = 78;

int placement_failures = 0;

void put_on_stack(World& w, int unit, int x, int y)
{
    if (!place_unit_in_hex(w, x, y, unit))
        ++placement_failures;
    w.units[unit].status = UNIT_STATUS_DEFENDING;
}

void equip(World& w, int unit, int kind)
{
    unit_record& u = w.units[unit];
    auto slot = [&](int i, int type, int n) { u.equipment[i] = {uint32_t(type), uint32_t(n), uint32_t(n)}; };
    switch (kind % 3) {
    case 0:  // rifle battalion
        slot(0, RIFLE_SQUAD, 27);
        slot(1, MG_TRUCK, 4);
        u.size = 3;
        break;
    case 1:  // artillery battalion
        slot(0, HOWITZER, 12);
        slot(1, RIFLE_SQUAD, 3);
        u.size = 3;
        break;
    default:  // tank company
        slot(0, LIGHT_TANK, 14);
        u.size = 2;
        break;
    }
}

void add_formation(World& w, int force, int n, const char* name, int first_unit, int units, int ox, int oy)
{
    formation_record& f = w.formations[force][n];
    set_field_text(f.name, name);
    for (int i = 0; i < units; ++i)
        f.units[i] = first_unit + i;
    f.objectives[0] = {ox, oy, 10};
}

// A new scenario of the given size, title, briefing and force names.
void begin_sample(World& w, int max_x, int max_y, const char* title, const char* briefing, const char* force1,
                  const char* force2)
{
    reset_scenario(w);
    set_map_size(w, max_x, max_y);
    set_field_text(w.header.title, title);
    set_field_text(w.header.briefing, briefing);
    set_field_text(w.forces[0].name, force1);
    set_field_text(w.forces[1].name, force2);
}

// The header names the forces as their records do.
void name_forces_in_header(World& w)
{
    set_field_text(w.header.force_name[0], field_text(w.forces[0].name));
    set_field_text(w.header.force_name[1], field_text(w.forces[1].name));
}

// Every hex's feature masks after the painting (roads, rails, rivers and shores joined).
void update_all_feature_masks(World& w)
{
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            for (int kind = 1; kind <= 34; ++kind)
                update_hex_feature_masks(w, x, y, kind);
}

// The place names, in the table's order.
template <class Places>
void name_places(World& w, const Places& places)
{
    int i = 0;
    for (const auto& p : places) {
        w.place_names[i].x = p.x;
        w.place_names[i].y = p.y;
        set_field_text(w.place_names[i].name, p.name);
        ++i;
    }
}

// Every column from `first_x` east belongs to the second force.
void give_east_to_second_force(World& w, int first_x)
{
    for (int x = first_x; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            set_hex_owner(w, x, y, 1);
}

void paint_small_map(World& w)
{
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y) {
            int h = (x * 7 + y * 13) % 29;
            if (h < 3)
                paint_hex_hills(w, x, y);
            else if (h < 7 && y > 4)
                paint_hex_forest(w, x, y, TERRAIN_FOREST);
            else if (h < 9)
                paint_hex_cultivation(w, x, y, TERRAIN_CROPLAND);
            else if (h == 11 && x > 30)
                paint_hex_marsh(w, x, y, TERRAIN_MARSH);
        }
    // A river along column 20 and a lake in the north.
    for (int y = 0; y <= w.map_max_y; ++y)
        paint_hex_river(w, 20, y);
    for (int x = 4; x < 9; ++x)
        for (int y = 0; y < 3; ++y)
            paint_hex_water(w, x, y, TERRAIN_SHALLOW_WATER);
    // A road from west to east through two towns, and a rail line.
    for (int x = 0; x <= w.map_max_x; ++x) {
        paint_hex_road(w, x, 15, TERRAIN_ROAD);
        paint_hex_rail(w, x, 22);
    }
    for (int y = 5; y < 26; ++y)
        paint_hex_road(w, 10, y, TERRAIN_IMPROVED_ROAD);
    for (auto [x, y] : {std::pair{10, 15}, {11, 15}, {10, 16}, {30, 15}, {31, 14}})
        paint_hex_urban(w, x, y, TERRAIN_URBAN);
    update_all_feature_masks(w);

    const struct {
        int x, y;
        const char* name;
    } places[] = {{10, 15, "Haldern"}, {30, 15, "Osterwick"}, {20, 8, "Mill Ford"}, {6, 1, "Greymere"}};
    name_places(w, places);
    // The east bank belongs to the second force.
    give_east_to_second_force(w, 21);
    // Victory points, even at the start: Haldern and Mill Ford on the west bank,
    // Osterwick's two town hexes on the east.
    for (auto [x, y, value] : {std::tuple{10, 15, 10}, {20, 8, 5}, {30, 15, 10}, {31, 14, 5}})
        w.map_hexes[hex_index(x, y)].objective_value = uint8_t(value);
}

// The texts the end of the scenario shows: force 1's victory, force 2's, the draw.
void set_outcomes(World& w, const char* first, const char* second, const char* draw)
{
    set_field_text(w.header.outcome_text[0], first);
    set_field_text(w.header.outcome_text[1], second);
    set_field_text(w.header.outcome_text[2], draw);
}

void build_small(World& w)
{
    begin_sample(w, 39, 29, "Border Crossing",
                 "The river is the border. Hold the crossings at Haldern and Mill Ford, or take Osterwick.",
                 "Western Corps", "Eastern Army");
    set_outcomes(w, "The Western Corps holds the crossings and the east bank gives way.",
                 "The Eastern Army is across the river: Haldern and Mill Ford are lost.",
                 "Both armies hold their banks. The border stands where it stood.");
    paint_small_map(w);

    const char* names[2][3] = {{"1st Rifle Regt", "2nd Rifle Regt", "Tank Group West"},
                               {"East Guards", "Border Rifles", "Armour Reserve"}};
    for (int force = 0; force < 2; ++force) {
        int base = first_unit_of_force(force);
        for (int n = 0; n < 3; ++n) {
            for (int i = 0; i < 4; ++i) {
                int u = base + n * 4 + i;
                equip(w, u, n == 2 ? 2 : i);
                set_field_text(w.units[u].name, format_text("%s Bn %d", force ? "E" : "W", n * 4 + i + 1));
                int x = force == 0 ? 14 + i : 24 + i;
                put_on_stack(w, u, x, 6 + n * 7 + i);
            }
            add_formation(w, force, n, names[force][n], base + n * 4, 4, force == 0 ? 30 : 10, 15);
        }
        // The northern regiments make for Mill Ford first, which the west holds and the
        // east must take; the others make for the enemy's town down the road, the tanks
        // by a second town hex.
        w.formations[force][0].objectives[0] = {20, 8, 10};
        w.formations[force][0].objectives[1] = {force == 0 ? 31 : 10, force == 0 ? 14 : 15, 20};
        if (force == 0)
            w.formations[force][2].objectives[0] = {31, 14, 10};
        else
            w.formations[force][2].objectives[0] = {10, 16, 10};
        // Supply from the map edge behind each force: the road, the rail line and the
        // north, so that one raider on the road's end does not starve a whole force.
        w.supply_points[force][0] = {force == 0 ? 0 : 39, 15, 0};
        w.supply_points[force][1] = {force == 0 ? 0 : 39, 22, 0};
        w.supply_points[force][2] = {force == 0 ? 0 : 39, 6, 0};
        // Each home town keeps a garrison that defends its two victory point hexes and
        // takes them back when they fall: two battalions in the town centre (a rifle and
        // an artillery battalion), a rifle battalion in the second town hex.
        const int town_x = force == 0 ? 10 : 30, town_y = 15;
        const int second_x = force == 0 ? 10 : 31, second_y = force == 0 ? 16 : 14;
        for (int i = 0; i < 3; ++i) {
            const int u = base + 12 + i;
            equip(w, u, i == 1 ? 1 : 0);
            set_field_text(w.units[u].name, format_text("%s Bn %d", force ? "E" : "W", 13 + i));
            if (i < 2)
                put_on_stack(w, u, town_x, town_y);
            else
                put_on_stack(w, u, second_x, second_y);
        }
        add_formation(w, force, 3, force == 0 ? "Haldern Garrison" : "Osterwick Garrison", base + 12, 3, town_x,
                      town_y);
        w.formations[force][3].objectives[1] = {second_x, second_y, 10};
        w.formations[force][3].orders = FORMATION_ORDERS_DEFEND;
    }
    name_forces_in_header(w);
}

// A river valley 120 x 80: the Harrow runs down column 60 between the two forces, with
// the western towns behind one bank and the eastern towns behind the other.
constexpr int MEDIUM_MAX_X = 119, MEDIUM_MAX_Y = 79, MEDIUM_RIVER = 60;
constexpr int MEDIUM_FORMATIONS = 30, MEDIUM_FORMATION_UNITS = 10;

struct town {
    int x, y;
    const char* name;
};
constexpr town medium_towns[] = {{20, 40, "Karsvik"}, {34, 20, "Dunmere"},   {34, 60, "Ashby Cross"},
                                 {60, 40, "Harrow"},  {85, 20, "Orlau"},     {85, 60, "Strand"},
                                 {99, 40, "Velden"},  {60, 12, "Wend Ford"}, {60, 68, "Low Ford"}};

void paint_medium_map(World& w)
{
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y) {
            int h = (x * 11 + y * 7 + (x / 9) * (y / 7)) % 31;
            if (h < 3)
                paint_hex_hills(w, x, y);
            else if (h < 7)
                paint_hex_forest(w, x, y, h == 6 ? TERRAIN_LIGHT_WOODS : TERRAIN_FOREST);
            else if (h < 10)
                paint_hex_cultivation(w, x, y, TERRAIN_CROPLAND);
            else if (h == 13 && x > 104)
                paint_hex_marsh(w, x, y, TERRAIN_MARSH);
        }
    // The Harrow, two smaller rivers behind the lines, a lake in the north-west and
    // a ridge of mountains in the south-east corner.
    for (int y = 0; y <= w.map_max_y; ++y) {
        paint_hex_river(w, MEDIUM_RIVER, y);
        paint_hex_river(w, 28 + (y / 20) % 2, y);
        paint_hex_river(w, 92 - (y / 20) % 2, y);
    }
    for (int x = 4; x < 12; ++x)
        for (int y = 2; y < 8; ++y)
            paint_hex_water(w, x, y, TERRAIN_SHALLOW_WATER);
    for (int x = 108; x < 118; ++x)
        for (int y = 70; y < 79; ++y)
            if ((x + y) % 3 != 0)
                paint_hex_mountains(w, x, y, TERRAIN_MOUNTAINS);
    // Roads across the valley, a rail line through Harrow, roads north to south behind
    // both fronts.
    for (int x = 0; x <= w.map_max_x; ++x) {
        paint_hex_road(w, x, 20, TERRAIN_ROAD);
        paint_hex_road(w, x, 60, TERRAIN_ROAD);
        paint_hex_rail(w, x, 40);
    }
    for (int y = 0; y <= w.map_max_y; ++y) {
        paint_hex_road(w, 20, y, TERRAIN_IMPROVED_ROAD);
        paint_hex_road(w, 99, y, TERRAIN_IMPROVED_ROAD);
    }
    for (const town& t : medium_towns)
        for (int dx = -1; dx <= 1; ++dx)
            paint_hex_urban(w, t.x + dx, t.y, dx == 0 ? TERRAIN_DENSE_URBAN : TERRAIN_URBAN);
    update_all_feature_masks(w);

    name_places(w, medium_towns);
    // The east bank belongs to the second force.
    give_east_to_second_force(w, MEDIUM_RIVER);
    // Victory points, even at the start: the three towns behind each bank; the crossings
    // on the river itself count for nothing.
    for (const town& t : medium_towns)
        if (t.x != MEDIUM_RIVER)
            w.map_hexes[hex_index(t.x, t.y)].objective_value = uint8_t(t.x == 99 || t.x == 20 ? 20 : 10);
}

void build_medium(World& w)
{
    begin_sample(w, MEDIUM_MAX_X, MEDIUM_MAX_Y, "Harrow Gap",
                 "Both armies stand on the Harrow. Force the crossings at Wend Ford, Harrow and Low Ford "
                 "and take the towns beyond.",
                 "Marches Army", "Velden Front");
    set_outcomes(w, "The Marches Army forced the Harrow and holds the towns beyond it.",
                 "The Velden Front held the crossings and broke the Marches Army's attacks.",
                 "Neither army could force the Harrow. The front stands along the river.");
    paint_medium_map(w);

    for (int force = 0; force < 2; ++force) {
        const int base = first_unit_of_force(force);
        const int toward = force == 0 ? 1 : -1;  // the enemy's side
        for (int n = 0; n < MEDIUM_FORMATIONS; ++n) {
            // Ten bands from north to south, three lines deep; the first line stands three
            // hexes from the river.
            const int band = n % 10, line = n / 10;
            const int x0 = force == 0 ? MEDIUM_RIVER - 8 - line * 7 : MEDIUM_RIVER + 3 + line * 7;
            const int y0 = band * 8 + 3;
            const int first = base + n * MEDIUM_FORMATION_UNITS;
            for (int i = 0; i < MEDIUM_FORMATION_UNITS; ++i) {
                const int u = first + i;
                equip(w, u, line == 2 && i < 5 ? 2 : i);
                set_field_text(w.units[u].name, format_text("%s %d/%d Bn", force ? "V" : "M", n + 1, i + 1));
                put_on_stack(w, u, x0 + i % 5, y0 + i / 5);
            }
            // The path: the formation's own ground, the crossing in its band, and the nearer
            // enemy town, which it then holds (marching on to the empty far edge of the map
            // would leave the town it took to the first raiders).
            const int row = y0 + 1;
            const town& target = medium_towns[force == 0 ? (band < 5 ? 4 : 5) : (band < 5 ? 1 : 2)];
            formation_record& f = w.formations[force][n];
            add_formation(w, force, n,
                          format_text("%s %s Div", force ? "Velden" : "Marches", format_ordinal(n + 1).c_str()).c_str(),
                          first, MEDIUM_FORMATION_UNITS, x0 + 2, row);
            f.objectives[1] = {MEDIUM_RIVER + toward * 2, row, 20};
            f.objectives[2] = {target.x, target.y, 30};
            f.orders = line == 2 ? FORMATION_ORDERS_SECURE : FORMATION_ORDERS_ATTACK;
            f.status = FORMATION_STATUS_READY;
        }
        for (int s = 0; s < 4; ++s)
            w.supply_points[force][s] = {force == 0 ? 0 : MEDIUM_MAX_X, 10 + s * 20, 0};
    }
    name_forces_in_header(w);
}

void build_maximal(World& w)
{
    reset_scenario(w);
    set_field_text(w.header.title, "Grand Campaign");
    set_outcomes(w, "The first force carries the campaign across the whole map.",
                 "The second force carries the campaign across the whole map.",
                 "The campaign ends with both fronts where they began.");
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            int h = (x * 31 + y * 17) % 23;
            if (h < 3)
                paint_hex_forest(w, x, y, TERRAIN_FOREST);
            else if (h < 5)
                paint_hex_hills(w, x, y);
            if (y % 50 == 7)
                paint_hex_road(w, x, y, TERRAIN_ROAD);
        }
    // Rivers, an improved road, a rail line, towns, a lake and a mountain range; the units'
    // rows (50, 60, ... 240 in columns 40..139 and 160..259) stay land they may stand on.
    for (int y = 0; y < MAP_SIZE; ++y) {
        paint_hex_river(w, 150, y);
        paint_hex_river(w, 270 + (y / 25) % 3, y);
        paint_hex_road(w, 90, y, TERRAIN_IMPROVED_ROAD);
    }
    for (int x = 0; x < MAP_SIZE; ++x)
        paint_hex_rail(w, x, 150);
    for (int c = 0; c < 12; ++c) {
        int cx = 20 + c * 23, cy = 35 + (c * 47) % 230;
        for (int x = cx - 1; x <= cx + 1; ++x)
            for (int y = cy - 1; y <= cy + 1; ++y)
                paint_hex_urban(w, x, y, x == cx && y == cy ? TERRAIN_DENSE_URBAN : TERRAIN_URBAN);
    }
    for (int x = 10; x < 30; ++x)
        for (int y = 255; y < 270; ++y)
            paint_hex_water(w, x, y, TERRAIN_SHALLOW_WATER);
    for (int x = 282; x < 296; ++x)
        for (int y = 20; y < 280; ++y)
            if ((x + y) % 3 != 0)
                paint_hex_mountains(w, x, y, TERRAIN_MOUNTAINS);
    update_all_feature_masks(w);  // the reset's map is the whole table
    // The east half belongs to the second force.
    give_east_to_second_force(w, 150);
    for (int force = 0; force < 2; ++force) {
        int base = first_unit_of_force(force);
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
            for (int i = 0; i < 5; ++i) {
                int u = base + n * 5 + i;
                equip(w, u, u);
                int k = n * 5 + i;  // 0..1999: a 20-column block per force
                put_on_stack(w, u, (force ? 160 : 40) + k % 100, k / 100 * 10 + 50);
            }
            add_formation(w, force, n, format_text("%s Division", format_ordinal(n + 1).c_str()).c_str(), base + n * 5,
                          5, force ? 100 : 200, 150);
        }
        for (int s = 0; s < SUPPLY_POINTS_PER_FORCE; ++s)
            w.supply_points[force][s] = {force ? 299 : 0, s * 8, 0};
    }
}

// A coast 70 x 50: the sea along the north, the Kess down column 35 between the two
// forces. Each side has a port capital and a second port, a rail line from its rear to
// the river with a branch to the capital, two airfields, and besides four divisions on
// the river: a fleet (a carrier with its aircraft and two gunships), an air group
// (fighters and bombers), paratroops, marines at the capital's quay, an armoured
// train with a reserve brigade behind it on the rails, and reinforcements on turn 6.
constexpr int COAST_MAX_X = 69, COAST_MAX_Y = 49, COAST_RIVER = 35, COAST_SHORE = 9;

struct coast_town {
    int x, y;
    const char* name;
    int value;
    bool port;
};
constexpr coast_town coast_towns[] = {
    {8, 9, "Kestrel", 20, true},   {26, 9, "Gull Point", 10, true}, {8, 30, "Hallam", 10, false},
    {20, 20, "Brenn", 10, false},  {20, 40, "Ashford", 10, false},  {62, 9, "Marrow", 20, true},
    {44, 9, "Tern Bay", 10, true}, {62, 30, "Ostry", 10, false},    {50, 20, "Velm", 10, false},
    {50, 40, "Corrin", 10, false},
};
constexpr hex_pos coast_airfields[2][2] = {{{14, 24}, {14, 36}}, {{56, 24}, {56, 36}}};

void paint_coast_map(World& w)
{
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y) {
            if (y < COAST_SHORE) {
                paint_hex_water(w, x, y, TERRAIN_DEEP_WATER);
                continue;
            }
            const int h = (x * 13 + y * 5 + (x / 7) * (y / 6)) % 27;
            if (h < 3)
                paint_hex_hills(w, x, y);
            else if (h < 6)
                paint_hex_forest(w, x, y, h == 5 ? TERRAIN_LIGHT_WOODS : TERRAIN_FOREST);
            else if (h < 9)
                paint_hex_cultivation(w, x, y, TERRAIN_CROPLAND);
        }
    for (int y = COAST_SHORE; y <= w.map_max_y; ++y)
        paint_hex_river(w, COAST_RIVER, y);
    // The rail line from edge to edge with a branch to each capital, the roads across
    // the river (its bridges), along the coast and north to south behind each front.
    for (int x = 0; x <= w.map_max_x; ++x) {
        paint_hex_rail(w, x, 30);
        paint_hex_road(w, x, 20, TERRAIN_ROAD);
        paint_hex_road(w, x, 40, TERRAIN_ROAD);
        paint_hex_road(w, x, COAST_SHORE + 1, TERRAIN_ROAD);
    }
    for (int y = COAST_SHORE; y <= 30; ++y) {
        paint_hex_rail(w, 8, y);
        paint_hex_rail(w, 62, y);
    }
    for (int y = COAST_SHORE; y <= w.map_max_y; ++y) {
        paint_hex_road(w, 20, y, TERRAIN_IMPROVED_ROAD);
        paint_hex_road(w, 50, y, TERRAIN_IMPROVED_ROAD);
    }
    for (const coast_town& t : coast_towns)
        paint_hex_urban(w, t.x, t.y, t.value == 20 ? TERRAIN_DENSE_URBAN : TERRAIN_URBAN);
    for (const auto& force : coast_airfields)
        for (const hex_pos& a : force)
            paint_hex_open(w, a.x, a.y);
    update_all_feature_masks(w);
    for (const coast_town& t : coast_towns)
        if (t.port)
            paint_hex_tile(w, t.x, t.y, TILE_ANCHORAGE);
    for (const auto& force : coast_airfields)
        for (const hex_pos& a : force)
            paint_hex_tile(w, a.x, a.y, TILE_AIRFIELD);

    name_places(w, coast_towns);
    // The east bank and the sea off it belong to the second force.
    give_east_to_second_force(w, COAST_RIVER);
    for (const coast_town& t : coast_towns)
        w.map_hexes[hex_index(t.x, t.y)].objective_value = uint8_t(t.value);
}

// A unit of the given counter type (in the force's colours) with its items.
void coast_unit(World& w, int unit, int type, std::initializer_list<std::pair<int, int>> items, const char* name, int x,
                int y)
{
    unit_record& u = w.units[unit];
    int i = 0;
    for (auto [item, n] : items)
        u.equipment[i++] = {uint32_t(item), uint32_t(n), uint32_t(n)};
    u.size = 3;
    u.icon = (u.icon & ~127u) | uint32_t(type);
    set_field_text(u.name, name);
    if (x != NO_LOCATION)
        put_on_stack(w, unit, x, y);
}

void coast_event(World& w, int n, int trigger, int turn, int effect, int value, const char* news, int x = 0, int y = 0)
{
    reset_event(w, n);
    event_record& e = w.events[n];
    e.trigger = trigger;
    e.turn = turn;
    e.effect = effect;
    e.value = value;
    e.x = x;
    e.y = y;
    e.state = EVENT_STATE_ARMED;
    set_field_text(e.news, news);
}

// A ready formation of the coast: its path of objectives (the first one as add_formation
// gives it, value 10) and its orders.
void coast_formation(World& w, int force, int n, const char* name, int first, int units,
                     std::initializer_list<formation_objective> path, uint32_t orders)
{
    add_formation(w, force, n, name, first, units, path.begin()->x, path.begin()->y);
    formation_record& f = w.formations[force][n];
    int k = 0;
    for (const formation_objective& o : path)
        if (k++ > 0)
            f.objectives[k - 1] = o;
    f.orders = orders;
    f.status = FORMATION_STATUS_READY;
}

void build_coast(World& w)
{
    begin_sample(w, COAST_MAX_X, COAST_MAX_Y, "Kestrel Coast",
                 "The Kess divides the coast. Cross it, land from the sea and from the air, and take the ports "
                 "of Gull Point and Tern Bay and the towns beyond.",
                 "Kestrel League", "Marrow Pact");
    w.calendar.last_turn = 29;
    w.environment.hex_scale = 2;  // 10 km a hex
    w.po_intelligence = 2;        // Strong
    paint_coast_map(w);

    for (int force = 0; force < 2; ++force) {
        const int base = first_unit_of_force(force);
        const int e = force == 0 ? 1 : -1;  // toward the enemy
        auto mirror = [force](int x) { return force == 0 ? x : COAST_MAX_X - x; };
        const coast_town& capital = coast_towns[force == 0 ? 0 : 5];
        const coast_town& enemy_port = coast_towns[force == 0 ? 6 : 1];
        const coast_town& enemy_capital = coast_towns[force == 0 ? 5 : 0];
        const coast_town& enemy_north = coast_towns[force == 0 ? 8 : 3];
        const coast_town& enemy_south = coast_towns[force == 0 ? 9 : 4];
        const coast_town& enemy_rail = coast_towns[force == 0 ? 7 : 2];
        const char* side = force ? "M" : "K";
        int u = base, n = 0;

        // Four divisions on the river, the two northern ones for the northern town, the
        // southern ones for the southern; the third holds its bank.
        for (int d = 0; d < 4; ++d) {
            const int first = u, row = 12 + d * 9;
            for (int i = 0; i < 6; ++i, ++u) {
                equip(w, u, i < 3 ? 0 : i == 3 ? 1 : 2);
                set_field_text(w.units[u].name, format_text("%s %d/%d Bn", side, d + 1, i + 1));
                put_on_stack(w, u, mirror(29 + i % 3), row + i / 3);
            }
            const coast_town& target = d < 2 ? enemy_north : enemy_south;
            coast_formation(
                w, force, n++,
                format_text("%s %s Div", force ? "Marrow" : "Kestrel", format_ordinal(d + 1).c_str()).c_str(), first, 6,
                {{mirror(30), row, 10}, {COAST_RIVER + e * 2, row, 20}, {target.x, target.y, 30}},
                d == 2 ? FORMATION_ORDERS_SECURE : FORMATION_ORDERS_ATTACK);
        }
        // Garrisons of the capital and the rail junction.
        {
            const int first = u;
            const coast_town& junction = coast_towns[force == 0 ? 2 : 7];
            for (int i = 0; i < 3; ++i, ++u) {
                equip(w, u, i == 1 ? 1 : 0);
                set_field_text(w.units[u].name, format_text("%s Garrison %d", side, i + 1));
                const coast_town& at = i < 2 ? capital : junction;
                put_on_stack(w, u, at.x, at.y);
            }
            coast_formation(w, force, n++, force ? "Marrow Garrison" : "Kestrel Garrison", first, 3,
                            {{capital.x, capital.y, 10}, {junction.x, junction.y, 10}}, FORMATION_ORDERS_DEFEND);
        }
        // Paratroops at the northern airfield, for the enemy's northern town.
        {
            const int first = u;
            const hex_pos field = coast_airfields[force][0];
            for (int i = 0; i < 3; ++i, ++u)
                coast_unit(w, u, TYPE_PARACHUTE, {{RIFLE_SQUAD, 18}, {MG_TRUCK, 2}},
                           format_text("%s Para %d", side, i + 1).c_str(), field.x, field.y);
            coast_formation(w, force, n++, force ? "Marrow Airborne" : "Kestrel Airborne", first, 3,
                            {{enemy_north.x, enemy_north.y, 10}, {enemy_rail.x, enemy_rail.y, 20}},
                            FORMATION_ORDERS_ATTACK);
        }
        // Marines at the capital's quay, for the enemy's second port and then its capital.
        {
            const int first = u;
            for (int i = 0; i < 3; ++i, ++u) {
                if (i < 2)
                    coast_unit(w, u, TYPE_AMPHIBIOUS, {{RIFLE_SQUAD, 20}, {MG_TRUCK, 3}},
                               format_text("%s Marine %d", side, i + 1).c_str(), capital.x, capital.y);
                else
                    coast_unit(w, u, TYPE_AMPHIBIOUS_ARMOR, {{LIGHT_TANK, 12}},
                               format_text("%s Amphib Armour", side).c_str(), capital.x, capital.y);
            }
            coast_formation(w, force, n++, force ? "Marrow Marines" : "Kestrel Marines", first, 3,
                            {{enemy_port.x, enemy_port.y, 10}, {enemy_capital.x, enemy_capital.y, 30}},
                            FORMATION_ORDERS_ATTACK);
        }
        // The fleet off the capital: two carriers with a fighter and a dive bomber group, two
        // gunships; it supports the marines' port.
        {
            const int first = u;
            const int sea_y = COAST_SHORE - 3;
            coast_unit(w, u++, TYPE_CARRIER_NAVAL, {{CARRIER, 2}, {DESTROYER, 2}},
                       format_text("%s Carrier Group", side).c_str(), capital.x, sea_y);
            coast_unit(w, u++, TYPE_NAVAL_FIGHTER, {{CARRIER_FIGHTER, 12}},
                       format_text("%s Carrier Fighters", side).c_str(), capital.x, sea_y);
            coast_unit(w, u++, TYPE_NAVAL_FIGHTER, {{DIVE_BOMBER, 12}}, format_text("%s Carrier Bombers", side).c_str(),
                       capital.x, sea_y);
            coast_unit(w, u++, TYPE_MEDIUM_NAVAL, {{LIGHT_CRUISER, 2}, {DESTROYER, 2}},
                       format_text("%s Cruiser Squadron", side).c_str(), capital.x + e, sea_y + 1);
            coast_unit(w, u++, TYPE_MEDIUM_NAVAL, {{DESTROYER, 4}}, format_text("%s Destroyers", side).c_str(),
                       capital.x + e, sea_y);
            coast_formation(w, force, n++, force ? "Marrow Fleet" : "Kestrel Fleet", first, 5,
                            {{enemy_port.x, enemy_port.y, 10}, {enemy_capital.x, enemy_capital.y, 20}},
                            FORMATION_ORDERS_ATTACK);
        }
        // The air group at the southern airfield.
        {
            const int first = u;
            const hex_pos field = coast_airfields[force][1];
            coast_unit(w, u++, TYPE_FIGHTER, {{FIGHTER, 16}}, format_text("%s Fighter Wing", side).c_str(), field.x,
                       field.y);
            for (int i = 0; i < 2; ++i)
                coast_unit(w, u++, TYPE_HEAVY_BOMBER, {{HEAVY_BOMBER, 20}},
                           format_text("%s Bomber Wing %d", side, i + 1).c_str(), field.x, field.y);
            coast_formation(w, force, n++, force ? "Marrow Air Group" : "Kestrel Air Group", first, 3,
                            {{enemy_south.x, enemy_south.y, 10}}, FORMATION_ORDERS_ATTACK);
        }
        // The armoured train and a reserve brigade on the rails at the rear, for the
        // southern crossing and the town beyond.
        {
            const int first = u;
            coast_unit(w, u++, TYPE_ARMORED_TRAIN, {{ARMOURED_TRAIN, 4}},
                       format_text("%s Armoured Train", side).c_str(), mirror(9), 30);
            for (int i = 0; i < 4; ++i, ++u) {
                equip(w, u, i == 3 ? 1 : 0);
                set_field_text(w.units[u].name, format_text("%s Reserve %d", side, i + 1));
                put_on_stack(w, u, mirror(2 + i), 30);
            }
            coast_formation(w, force, n++, force ? "Marrow Reserve" : "Kestrel Reserve", first, 5,
                            {{mirror(28), 30, 10}, {COAST_RIVER + e * 2, 31, 20}, {enemy_rail.x, enemy_rail.y, 30}},
                            FORMATION_ORDERS_ATTACK);
        }
        // Reinforcements on turn 6 at the western (eastern) edge on the southern road.
        {
            const int first = u;
            for (int i = 0; i < 3; ++i, ++u) {
                equip(w, u, i);
                set_field_text(w.units[u].name, format_text("%s Relief %d", side, i + 1));
                unit_record& r = w.units[u];
                r.status = UNIT_STATUS_ENTRY_TURN;
                r.entry_turn = 5;
                r.target_x = mirror(0);
                r.target_y = 40;
            }
            coast_formation(w, force, n++, force ? "Marrow Relief" : "Kestrel Relief", first, 3,
                            {{mirror(30), 40, 10}, {enemy_south.x, enemy_south.y, 30}}, FORMATION_ORDERS_ATTACK);
        }

        // Supply from the rear edge and the capital; pools for the losses.
        for (int s = 0; s < 4; ++s)
            w.supply_points[force][s] = {mirror(0), 10 + s * 10, 0};
        w.supply_points[force][4] = {capital.x, capital.y, 0};
        for (int type : {RIFLE_SQUAD, LIGHT_TANK, HOWITZER, FIGHTER, HEAVY_BOMBER})
            w.replacements[force][type] = {40, 8, 0, 999, 0};
    }

    // The transport of each force from the first turn (the reset's rail events made
    // whole), victory points for the ports, and news.
    w.events[3].value = w.events[4].value = 300;
    coast_event(w, 5, EVENT_TRIGGER_TURN, 0, EVENT_EFFECT_AIR_TRANSPORT1, 120, "");
    coast_event(w, 6, EVENT_TRIGGER_TURN, 0, EVENT_EFFECT_AIR_TRANSPORT2, 120, "");
    coast_event(w, 7, EVENT_TRIGGER_TURN, 0, EVENT_EFFECT_SEA_TRANSPORT1, 150, "");
    coast_event(w, 8, EVENT_TRIGGER_TURN, 0, EVENT_EFFECT_SEA_TRANSPORT2, 150, "");
    coast_event(w, 9, EVENT_TRIGGER_FORCE1_OCCUPIES, 0, EVENT_EFFECT_VICTORY1, 20, "Tern Bay falls to the League.", 44,
                9);
    coast_event(w, 10, EVENT_TRIGGER_FORCE2_OCCUPIES, 0, EVENT_EFFECT_VICTORY2, 20, "Gull Point falls to the Pact.", 26,
                9);
    coast_event(w, 11, EVENT_TRIGGER_TURN, 10, EVENT_EFFECT_NEWS_ONLY, 0, "Storms gather over the Kess.");
    name_forces_in_header(w);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    HeadlessServices quiet(false);
    install_services(&quiet);
    seed_runtime_random(1);
    std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0777);

    auto w = make_world();
    struct sample {
        const char* file;
        void (*build)(World&);
    };
    for (const sample& s : {sample{"Border Crossing.SCE", build_small}, sample{"Harrow Gap.SCE", build_medium},
                            sample{"Grand Campaign.SCE", build_maximal}, sample{"Kestrel Coast.SCE", build_coast}}) {
        s.build(*w);
        if (placement_failures) {
            std::fprintf(stderr, "%s: %d units could not be placed\n", s.file, placement_failures);
            return 1;
        }
        std::string path = folder + "/" + s.file;
        if (!write_scenario_file_to(*w, path, SCENARIO_KIND_SCENARIO)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
