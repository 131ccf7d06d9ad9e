/*
 * Tests the supply rules: ownership of supply points, command ties between units, the four supply
 * bands, and the supply and readiness a unit gains or loses in a turn. The fixtures lay out land
 * and rails in the shared world w, helpers write units, formations and points straight into it,
 * and the rule functions then work on that state. Bands are checked against a drawn picture and,
 * on random maps, against a reference fill. In a turn, points give bands, bands give the supplied
 * flag, and the flag decides gain and loss. Forces are indexed 0 and 1 where names and comments
 * say force 1 and 2.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rules/command.h"
#include "rules/reach.h"
#include "rules/supply.h"
#include "rules_fixture.h"

namespace {

// Icon numbers. Both lie below 128, so by default all units share one army and one group, and a
// test that wants them apart passes a higher icon.
constexpr int HQ = 0, INFANTRY = 10;

// Splits the land by column: hexes without the owner bit count as force 1's, so columns 0 to 9 are
// its land and 10 to 19 are force 2's. Many expectations below depend on that border, for example
// a force 1 point at column 12 counting as enemy-owned.
class SupplyTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Takes a type in active use that is neither aircraft, ship nor recon, so units built from
        // it follow the plain ground rules that the gain and loss figures assume.
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with -1
        // as its equipment type.
        ASSERT_GE(item, 0);
        // Columns 10.. belong to force 2.
        for (int x = 10; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
    }
    // Gives the unit five items of the one type in slot 0; the cut-off tally of 5 / 2 = 2 further
    // down depends on that five. Returning u lets a test name the unit as it places it.
    int unit(int u, int x, int y, int icon = INFANTRY)
    {
        add_unit(u, icon, {{item, 5}}, x, y);
        w.units[u].parent = u;
        return u;
    }
    // Replaces the whole member list of one formation. Other formations are left alone, so a unit
    // that moves must also be taken out of its old list, and the members must fit into f.units.
    void enlist(int force, int n, std::initializer_list<int> members, uint32_t scope = SUPPORT_SCOPE_INTERNAL)
    {
        formation_record& f = w.formations[force][n];
        // Emptying every place first means a shorter list leaves no earlier members behind, and an
        // empty list empties the formation.
        for (int& s : f.units)
            s = NO_UNIT;
        int i = 0;
        for (int m : members)
            f.units[i++] = m;
        f.support_scope = scope;
    }
    // Writes the slot directly, with no check of map or owner, which lets tests plant points that
    // the rules must then refuse.
    void point(int force, int slot, int x, int y) { w.supply_points[force][slot] = {x, y, 0}; }
    // Both forces' bands in a copy of the world by the fast fills and here by one fill
    // per hex: the same bits on every hex of the map in use, no mark left behind.
    void expect_fast_bands_match_reference()
    {
        // The copy must be made before either fill runs: both write their results into the hexes,
        // so they need separate worlds with the same starting state.
        auto fast = make_world();
        *fast = w;
        // Both forces are filled before comparing because their band bits share the one
        // supply_reach value; a fill that disturbed the other force's bits would show up here.
        for (int f = 0; f < 2; ++f) {
            compute_supply_reach(*fast, f);
            compute_supply_reach_reference(w, f);
        }
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                const hex_cell& a = fast->map_hexes[hex_index(x, y)];
                // ASSERT stops at the first differing hex instead of reporting hundreds. It only
                // leaves this helper, so the calling test goes on to its next round.
                ASSERT_EQ(a.supply_reach, at(x, y).supply_reach) << "at " << x << "," << y;
                ASSERT_EQ(a.visibility, at(x, y).visibility) << "at " << x << "," << y;
            }
        EXPECT_TRUE(are_reach_marks_clear(*fast));
    }
    int item = -1;
};

}  // namespace

// During play a point counts only on land its force owns; in deployment the owner is not asked, so
// the point at (12, 2) changes from 0 to 1 with the mode.
TEST_F(SupplyTest, SupplyPointsAreOwnedSlotsInTheGame)
{
    point(0, 3, 2, 2);
    point(0, 4, 12, 2);  // on force 2's land
    EXPECT_EQ(is_supply_point(w, 2, 2, 0), 1);
    EXPECT_EQ(is_supply_point(w, 12, 2, 0), 0);
    EXPECT_EQ(is_supply_point(w, 2, 2, 1), 0);
    EXPECT_EQ(is_supply_point(w, NO_LOCATION, NO_LOCATION, 0), 0);  // the unused slots
    // There are only forces 0 and 1; any other index must give 0.
    EXPECT_EQ(is_supply_point(w, 2, 2, 2), 0);
    // A slot off the map is none, in play and in the editors.
    point(0, 5, 25, 10);
    point(0, 6, -1, 3);
    point(1, 7, 30, 4);
    for (int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_DEPLOYMENT}) {
        game_settings().program_mode = mode;
        EXPECT_EQ(is_supply_point(w, 25, 10, 0), 0);
        EXPECT_EQ(is_supply_point(w, -1, 3, 0), 0);
        EXPECT_EQ(is_supply_point(w, 30, 4, 1), 0);
    }
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(is_supply_point(w, 12, 2, 0), 1);
    // The mode lives in game_settings() and not in w, so it is put back by hand.
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(SupplyTest, NearestSupplyPointTakesOwnedOnMapSlotsFirstOnTies)
{
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), NO_SUPPLY_POINT);
    point(0, 0, 12, 5);   // enemy-owned
    point(0, 1, 25, 25);  // off the map in use
    point(0, 2, -1, 4);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), NO_SUPPLY_POINT);
    // Both points lie 4 hexes from (5, 5), one below and one above, so only the slot order can
    // decide.
    point(0, 5, 5, 9);
    point(0, 6, 5, 1);  // the same distance, a later slot
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), 5);
    // The extra distance makes (5, 9) the farther of the two, and slot 6 wins although its number
    // is higher.
    at(5, 9).extra_distance = 1;
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), 6);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 1), NO_SUPPLY_POINT);
    // The same hex that was useless to force 1 in slot 0 is valid for force 2, which owns column
    // 12.
    point(1, 0, 12, 5);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 1), 0);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, -1), NO_SUPPLY_POINT);
}

TEST_F(SupplyTest, HexSuppliedOnlyOnLandWithTheForcesBit)
{
    at(3, 3).visibility = HEX_SUPPLIED_F1;
    at(4, 4).visibility = HEX_SUPPLIED_F2;
    // Both forces' bits are set here, yet the answer must be 0 once the hex holds water. A unit at
    // sea gets its supply by another rule, shown in the status test below.
    at(5, 5).visibility = HEX_SUPPLIED_F1 | HEX_SUPPLIED_F2;
    at(5, 5).set_terrain(TERRAIN_SHALLOW_WATER, 1);
    EXPECT_EQ(is_hex_supplied(w, 3, 3, 0), 1);
    EXPECT_EQ(is_hex_supplied(w, 3, 3, 1), 0);
    EXPECT_EQ(is_hex_supplied(w, 4, 4, 1), 1);
    EXPECT_EQ(is_hex_supplied(w, 5, 5, 0), 0);
    EXPECT_EQ(is_hex_supplied(w, 3, 3, 2), 0);
    EXPECT_EQ(is_hex_supplied(w, -1, 3, 0), 0);
    EXPECT_EQ(is_hex_supplied(w, 30, 3, 0), 0);
}

// The result is a grade: 0 for the same command, 1 for a looser tie, 2 for none. With internal
// scopes, units of different formations reach 1 only in the same army. Wider scopes relax this,
// and the scope of either formation is enough.
TEST_F(SupplyTest, CommandCoordinationByFormationAndScope)
{
    struct row {
        uint32_t scope_a, scope_b, icon_a, icon_b;
        int expected;
    };
    // army = icon / 128, group = icon / 640.
    const row rows[] = {
        {SUPPORT_SCOPE_INTERNAL, SUPPORT_SCOPE_INTERNAL, 10, 10 + 128, 2},
        {SUPPORT_SCOPE_INTERNAL, SUPPORT_SCOPE_INTERNAL, 10, 11, 1},
        {SUPPORT_SCOPE_ARMY, SUPPORT_SCOPE_INTERNAL, 10, 11, 0},
        {SUPPORT_SCOPE_ARMY, SUPPORT_SCOPE_INTERNAL, 10, 10 + 128, 1},
        {SUPPORT_SCOPE_ARMY, SUPPORT_SCOPE_ARMY, 10, 10 + 640, 2},
        {SUPPORT_SCOPE_INTERNAL, SUPPORT_SCOPE_FORCE, 10, 10 + 128, 0},
        {SUPPORT_SCOPE_FORCE, SUPPORT_SCOPE_INTERNAL, 10, 10 + 640, 1},
        {SUPPORT_SCOPE_INTERNAL, SUPPORT_SCOPE_FREE, 10, 10 + 640, 0},
    };
    for (const row& r : rows) {
        // Units 1 and 2 are written again for every row, since the icon is what changes the army
        // and group.
        unit(1, 2, 2, int(r.icon_a));
        unit(2, 3, 3, int(r.icon_b));
        enlist(0, 0, {1}, r.scope_a);
        enlist(0, 1, {2}, r.scope_b);
        EXPECT_EQ(get_command_coordination(w, 1, 2), r.expected) << r.scope_a << " " << r.scope_b << " " << r.icon_b;
        EXPECT_EQ(is_same_command(w, 1, 2), r.expected == 0);
    }
    // Unit 2 has to leave formation 1 before it joins formation 0, or it would stand in two lists
    // at once. Sharing a formation then gives 0 even with internal scope.
    enlist(0, 1, {});
    enlist(0, 0, {1, 2});
    EXPECT_EQ(get_command_coordination(w, 1, 2), 0);
    enlist(0, 0, {1});
    EXPECT_EQ(get_command_coordination(w, 1, 2), 2);  // b in no formation, a's scope internal
    w.units[2].equipment[0].count = 0;
    EXPECT_EQ(get_command_coordination(w, 1, 2), 2);
    EXPECT_EQ(get_command_coordination(w, 1, NO_UNIT), 2);
    damaged_on_purpose = true;  // a linked unit without items
}

// Only headquarters of the unit's own formation may count here: other_hq sits in formation 1 with
// internal scope, so its hex gives 0 for the infantry.
TEST_F(SupplyTest, CommandHeadquartersInAndNextToTheHex)
{
    const int inf = unit(1, 5, 5);
    const int hq = unit(2, 6, 5, HQ);
    const int other_hq = unit(3, 5, 8, HQ);
    enlist(0, 0, {inf, hq});
    enlist(0, 1, {other_hq});
    EXPECT_EQ(has_command_hq_in_hex(w, inf, 6, 5), 1);
    EXPECT_EQ(has_command_hq_in_hex(w, inf, 5, 8), 0);
    EXPECT_EQ(is_next_to_command_hq(w, inf), 1);
    EXPECT_EQ(is_next_to_command_hq(w, other_hq), 1);  // its own hex
    int x = 0, y = 0;
    find_nearest_command_hq(w, inf, x, y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 5);
    // An equally near one with a lower index wins the tie.
    const int tie_hq = unit(0, 4, 5, HQ);
    const int far_hq = unit(4, 9, 5, HQ);
    enlist(0, 0, {inf, hq, tie_hq, far_hq});
    find_nearest_command_hq(w, inf, x, y);
    EXPECT_EQ(x, 4);
    // With both near ones gone, the headquarters 4 hexes away is too far to be next to the unit
    // but is still the nearest.
    take_off(hq);
    take_off(tie_hq);
    EXPECT_EQ(is_next_to_command_hq(w, inf), 0);
    find_nearest_command_hq(w, inf, x, y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 5);
    // Now the asking unit is off the map. The headquarters at (9, 5) still stands, but there is no
    // hex to measure from, so the search must overwrite x and y with NO_LOCATION.
    take_off(inf);
    find_nearest_command_hq(w, inf, x, y);
    EXPECT_EQ(x, NO_LOCATION);
    EXPECT_EQ(y, NO_LOCATION);
    EXPECT_EQ(has_command_hq_in_hex(w, inf, 9, 5), 0);
}

namespace {

// One character per band picture: '.' none, '4' band 4 only, '3' bands 3-4, and so on
// (the highest band the hex has); rows top to bottom.
std::string band_picture(const World& w, int force)
{
    std::string out;
    for (int y = 0; y <= w.map_max_y; ++y) {
        for (int x = 0; x <= w.map_max_x; ++x) {
            const uint8_t r = w.map_hexes[hex_index(x, y)].supply_reach;
            char c = '.';
            // Going from 4 down to 1 lets a lower digit overwrite a higher one, so the character
            // left is the best band of the hex.
            for (int band = 4; band >= 1; --band)
                if (r & supply_band_bit(band, force))
                    c = char('0' + band);
            out += c;
        }
        // The line break makes a row 21 characters long on a map 20 wide; GoldenBands cuts the
        // picture by that length.
        out += '\n';
    }
    return out;
}

// A map for drawing bands: one point, one rail line with a road after it, and forest in the east.
// All land goes to force 1, so ownership plays no part unless a test sets it.
class SupplyBandTest : public SupplyTest {
protected:
    void SetUp() override
    {
        SupplyTest::SetUp();
        // Undoes the column split made by the parent's SetUp and therefore has to come after it.
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions = 0;
        // Point (0, 4); rail to column 5; road on to column 11; forest from column 14.
        point(0, 0, 0, 4);
        for (int x = 0; x <= 5; ++x)
            at(x, 4).set_terrain(TERRAIN_RAIL, HEXSIDE_ALL);
        for (int x = 6; x <= 11; ++x)
            at(x, 4).set_terrain(TERRAIN_ROAD, HEXSIDE_ALL);
        for (int x = 14; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
        // A radius of 2 keeps the bands narrow enough for all four to appear in the picture.
        w.supply_radius[0] = 2;
    }
};

}  // namespace

TEST_F(SupplyBandTest, GoldenBands)
{
    point(0, 1, 25, 3);   // off the map in use
    // The rail laid beside this point at (12, 13) would carry band 1 if the point were used, so
    // the plain 4s in those rows prove that it is ignored.
    point(0, 2, 12, 12);  // on force 2's land: no fill of its own
    at(12, 12).conditions |= HEX_OWNER_FORCE2;
    at(12, 13).set_terrain(TERRAIN_RAIL, HEXSIDE_ALL);
    point(1, 0, 3, 3);  // force 2's point on force 1's land
    compute_supply_reach(w, 0);
    compute_supply_reach(w, 1);
    const std::string lower(20, '4');
    // Along row 4 the rail covers columns 0 to 5, and each fill adds 2 more: band 1 ends at column
    // 7, band 2 at column 9, band 3 at column 11. Up and down it is the same, with band 2 in rows
    // 2 to 6 and band 3 in rows 0 to 8.
    std::string expected = "33333333344444444444\n"
                           "33333333333444444444\n"
                           "22222222233344444444\n"
                           "22222222223344444444\n"
                           "11111111223344444444\n"  // rail, then the road within 2 of the rail's end
                           "22222222223344444444\n"
                           "22222222333344444444\n"
                           "33333333334444444444\n"
                           "33333333444444444444\n";
    for (int y = 9; y <= 19; ++y)
        expected += lower + "\n";
    EXPECT_EQ(band_picture(w, 0), expected);
    // Force 2's only point here is on land it does not own, so it gets no band at all, not even
    // band 4.
    std::string none;
    for (int y = 0; y <= 19; ++y)
        none += std::string(20, '.') + "\n";
    EXPECT_EQ(band_picture(w, 1), none);
    EXPECT_EQ(is_hex_supplied(w, 12, 12, 0), 1);  // band 4 asks no owner
    EXPECT_EQ(is_hex_supplied(w, 19, 19, 0), 1);
    EXPECT_EQ(is_hex_supplied(w, 3, 3, 1), 0);
    EXPECT_TRUE(are_reach_marks_clear(w));

    // Radius 0: the rail and band 4 only.
    w.supply_radius[0] = 0;
    compute_supply_reach(w, 0);
    // Five rows of 20 characters and a line break each reach down to the rail in row 4. Only its
    // six columns keep band 1; the road gets nothing and bands 2 and 3 vanish.
    EXPECT_EQ(band_picture(w, 0).substr(0, 21 * 5),
              lower + "\n" + lower + "\n" + lower + "\n" + lower + "\n" + "11111144444444444444\n");
}

TEST_F(SupplyBandTest, ProgressIconsInOrder)
{
    compute_supply_reach(w, 1);
    std::vector<int> steps;
    // The notes hold other kinds of message as well, so only progress icons are picked out. The
    // full list is compared, which catches a missing, repeated or misplaced step.
    for (const Notification& n : svc.notes)
        if (const ProgressIcon* p = std::get_if<ProgressIcon>(&n)) {
            EXPECT_EQ(p->force, 1);
            steps.push_back(p->step);
        }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SupplyTest, FastBandsMatchTheReferenceOnRandomMaps)
{
    // A fixed seed gives the same maps on every run of a build, so a failing round can be
    // repeated.
    std::mt19937 gen(17);
    auto roll = [&](int n) { return int(gen() % uint32_t(n)); };
    const int kinds[] = {TERRAIN_RAIL,     TERRAIN_ROAD,  TERRAIN_IMPROVED_ROAD, TERRAIN_FOREST, TERRAIN_SHALLOW_WATER,
                         TERRAIN_BADLANDS, TERRAIN_URBAN, TERRAIN_CROPLAND,      TERRAIN_MARSH};
    for (int round = 0; round < 12; ++round) {
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                hex_cell& c = at(x, y);
                // Clearing the hex also drops the band and visibility bits of the round before.
                c = hex_cell{};
                // Each kind is rolled separately, so one hex may hold several terrains or none.
                for (int k : kinds)
                    if (roll(5) == 0)
                        c.set_terrain(k, k == TERRAIN_RAIL || k >= TERRAIN_ROAD ? HEXSIDE_ALL : TERRAIN_WHOLE_HEX);
                // The two conditions are compared for being unequal: normally columns from 10 on
                // go to force 2, and about one hex in six is turned over to the other side,
                // leaving enclaves on both halves.
                if ((x >= 10) != (roll(6) == 0))
                    c.conditions |= HEX_OWNER_FORCE2;
                if (roll(8) == 0)
                    c.flags |= HEX_MUDDY;
                c.extra_distance = uint8_t(roll(10) == 0);
            }
        for (int u = 0; u < 30; ++u) {
            take_off(u);
            take_off(2000 + u);
        }
        for (int u = 0; u < 12; ++u) {
            // Units from 2000 on belong to force 2, so both forces have units in the way of the
            // fills.
            unit(u, roll(20), roll(20));
            unit(2000 + u, roll(20), roll(20));
        }
        for (int f = 0; f < 2; ++f) {
            for (supply_point& p : w.supply_points[f])
                p = {NO_LOCATION, NO_LOCATION, 0};
            // At least one point is set and at most four. Columns go up to 21 on a map that ends
            // at 19, so some points fall off the map and must be skipped by both fills alike.
            for (int s = 0; s < 1 + roll(4); ++s)
                point(f, roll(36), roll(22), roll(20));
            // Radii run from 0 to 5, so the case without any spread beyond the rail is included.
            w.supply_radius[f] = roll(6);
        }
        SCOPED_TRACE(round);
        expect_fast_bands_match_reference();
    }
}

// The stages' fills made at once against one fill per hex: winding walls, patches
// of the other force, units, extra distances and radii up to beyond the map, so that
// hexes one fill reaches only round another's radius come up.
TEST_F(SupplyTest, AllAtOnceStagesMatchOneFillPerHexOnWindingMaps)
{
    std::mt19937 gen(23);
    auto roll = [&](int n) { return int(gen() % uint32_t(n)); };
    // The map in use grows before it is filled; the comparison walks up to these same limits.
    w.map_max_x = 39;
    w.map_max_y = 29;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        for (int x = 0; x <= 39; ++x)
            for (int y = 0; y <= 29; ++y) {
                hex_cell& c = at(x, y);
                c = hex_cell{};
                if (roll(3) == 0)
                    c.set_terrain(TERRAIN_ROAD, HEXSIDE_ALL);
                if (roll(9) == 0)
                    c.set_terrain(TERRAIN_RAIL, HEXSIDE_ALL);
                if (roll(4) == 0)
                    c.set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
                if (roll(12) == 0)
                    c.conditions |= HEX_OWNER_FORCE2;
                if (roll(15) == 0)
                    c.extra_distance = uint8_t(1 + roll(3));
            }
        // Walls of water with a gap or two.
        for (int n = 0; n < 6; ++n) {
            const bool across = roll(2);
            // A wall along a row picks one of 30 rows, one along a column one of 40 columns. It
            // starts at 0 to 19 and is 5 to 24 long, so it can run to 43, past the edge, and its
            // gap can lie out there too.
            const int at_line = roll(across ? 30 : 40), from = roll(20), length = 5 + roll(20),
                      gap = from + roll(length);
            for (int k = from; k < from + length; ++k)
                if (k != gap) {
                    const int x = across ? k : at_line, y = across ? at_line : k;
                    // Drops the part of a wall that runs beyond the map.
                    if (x <= 39 && y <= 29)
                        at(x, y).set_terrain(TERRAIN_SHALLOW_WATER, TERRAIN_WHOLE_HEX);
                }
        }
        for (int u = 0; u < 20; ++u) {
            take_off(u);
            take_off(2000 + u);
        }
        for (int u = 0; u < 6; ++u) {
            unit(u, roll(40), roll(30));
            unit(2000 + u, roll(40), roll(30));
        }
        for (int f = 0; f < 2; ++f) {
            for (supply_point& p : w.supply_points[f])
                p = {NO_LOCATION, NO_LOCATION, 0};
            for (int s = 0; s < 1 + roll(5); ++s)
                point(f, roll(36), roll(40), roll(30));
            const int radii[] = {1, 2, 3, 5, 8, 13, 40, 100};
            w.supply_radius[f] = radii[roll(8)];
        }
        expect_fast_bands_match_reference();
    }
}

// Runs a whole turn for both forces and follows one unit of each kind: in reach, cut off by water,
// at sea, and in a force without any point.
TEST_F(SupplyTest, SupplyStatusAndCutOffTallyPerForce)
{
    // The turn must not be 0, because turn 0 leaves supply as it is.
    w.calendar.current_turn = 3;
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
    point(0, 0, 2, 2);
    w.supply_radius[0] = w.supply_radius[1] = 4;
    // Force 1's land at columns 0..9 is cut by water at column 5.
    for (int y = 0; y <= 19; ++y)
        at(5, y).set_terrain(TERRAIN_SHALLOW_WATER, TERRAIN_WHOLE_HEX);
    const int near = unit(1, 3, 3);
    const int cut = unit(2, 7, 7);
    // This unit stands in the water column itself. It is counted as supplied and so stays out of
    // the cut-off tally.
    const int at_sea = unit(3, 5, 9);
    const int enemy_cut = unit(2001, 14, 14);  // force 2 has no point
    enlist(0, 0, {near, cut, at_sea});
    w.formations[0][0].supply = 100;
    w.forces[0].supply = 100;
    w.shock[0] = w.shock[1] = 100;
    // Force 1's 60 gives the cut-off unit an allowance by air, while force 2's 0 leaves its unit
    // with only the smallest gain.
    w.air_transport[0] = {60, 60};
    w.air_transport[1] = {0, 0};
    for (int u : {near, cut, at_sea, enemy_cut})
        w.units[u].supply = 60;
    process_turn_supply(w);
    EXPECT_TRUE(w.units[near].flags & UNIT_FLAG_SUPPLIED);
    EXPECT_FALSE(w.units[cut].flags & UNIT_FLAG_SUPPLIED);
    EXPECT_TRUE(w.units[at_sea].flags & UNIT_FLAG_SUPPLIED);  // water is always supplied
    EXPECT_FALSE(w.units[enemy_cut].flags & UNIT_FLAG_SUPPLIED);
    // Force 1's tally is the cut-off unit's 5 items / 2 = 2: A = clamp(60 x 104 / 2, 0, 33) = 33;
    // the cut-off unit first uses 4 (2 x 2 half days), then gains 33 / 2 = 16.
    EXPECT_EQ(w.units[cut].supply, 60 - 4 + 16);
    // Force 2 has no air transport: A = 0, gain clamped to 1.
    EXPECT_EQ(w.units[enemy_cut].supply, 60 - 4 + 1);
    EXPECT_EQ(svc.count<PreparingTurnBox>(), 1);
    EXPECT_TRUE(svc.saw(PreparingTurnText{0, "Checking supplies: " + std::string(field_text(w.forces[0].name))}));
}

TEST_F(SupplyTest, TurnZeroComputesBandsButChangesNoSupplyOrReadiness)
{
    // The unit stands right beside the point, so the flag and the band are sure to be set; only
    // the change of numbers is held back.
    point(0, 0, 2, 2);
    const int u = unit(1, 2, 3);
    w.units[u].supply = 40;
    w.units[u].readiness = 40;
    // The floor lies below the unit's 40, so it cannot be what keeps readiness unchanged.
    game_settings().MINIMUM_READINESS = 33;
    process_turn_supply(w);
    recover_readiness(w);
    EXPECT_TRUE(w.units[u].flags & UNIT_FLAG_SUPPLIED);
    EXPECT_EQ(is_hex_supplied(w, 2, 3, 0), 1);
    EXPECT_EQ(w.units[u].supply, 40);
    EXPECT_EQ(w.units[u].readiness, 40);
}

// Sets the band, flag and weather of one hex by hand, without any fill, and checks the gain one
// factor at a time. With supply at 100 the bands start from 100, 75, 50 and 25, divisions drop the
// remainder, and the result is held between 1 and 50.
TEST_F(SupplyTest, GainArithmetic)
{
    const int ground = unit(1, 5, 5);
    const int hq = unit(2, 5, 6, HQ);
    const int other_hq = unit(3, 15, 15, HQ);
    enlist(0, 0, {ground, hq});
    enlist(0, 1, {other_hq});
    w.formations[0][0].supply = 100;
    w.forces[0].supply = 100;
    w.shock[0] = 100;
    w.calendar.current_turn = 1;
    struct row {
        const char* what;
        int band;  // 0: cut off
        bool hq_near, mud, pm, acted, computer;
        int air, expected;
    };
    // Mud, a missing headquarters, a PM turn and having acted each take a third off, rounding down
    // at every step: 25 becomes 16, then 10. Cut-off units start from half the air figure instead,
    // so 30 gives 15, and 10 on mud.
    const row rows[] = {
        {"band 1 with HQ: 100 clamped", 1, true, false, false, false, false, 0, 50},
        {"band 2 without HQ", 2, false, false, false, false, false, 0, 50},  // 75 x 2 / 3 = 50
        {"band 3 on mud", 3, true, true, false, false, false, 0, 33},        // 50 x 2 / 3
        {"band 4 on mud, acted", 4, true, true, false, true, false, 0, 10},  // 25 -> 16 -> 10
        {"band 4, PM turn", 4, true, false, true, false, false, 0, 16},
        {"band 3, computer handicap 2", 3, true, false, false, false, true, 0, 50},  // 50 x 12 / 10 = 60
        {"cut off, air 30", 0, true, false, false, false, false, 30, 15},
        {"cut off on mud, air 30", 0, true, true, false, false, false, 30, 10},
        {"cut off, no air", 0, true, false, false, false, false, 0, 1},
    };
    for (const row& r : rows) {
        hex_cell& c = at(5, 5);
        c.supply_reach = r.band ? supply_band_bit(r.band, 0) : 0;
        c.flags = r.mud ? HEX_MUDDY : 0;
        // Assigned and not added, so the acted flag of an earlier row does not carry over.
        w.units[ground].flags = r.band ? uint32_t(UNIT_FLAG_SUPPLIED) : 0u;
        if (r.acted)
            w.units[ground].flags |= UNIT_FLAG_ACTED;
        // The headquarters is put back only if an earlier row took it off. Its place in formation
        // 0 is not rewritten, so it counts for the infantry again at once.
        if (r.hq_near) {
            if (w.units[hq].x == NO_LOCATION)
                unit(hq, 5, 6, HQ);
        } else {
            take_off(hq);
        }
        // Turn 1 of half-day turns, counted from half 0, is the PM turn the row asks for. With
        // full days there is none.
        w.calendar.turn_length = r.pm ? TURN_LENGTH_HALF_DAY : TURN_LENGTH_FULL_DAY;
        w.calendar.start_half = 0;
        w.computer_player = r.computer ? COMPUTER_FORCE1 : COMPUTER_NEITHER;
        // Set for every row but felt only when the computer plays force 1: a handicap of 2 then
        // multiplies by 12 / 10.
        w.po_handicap = 2;
        EXPECT_EQ(get_unit_supply_gain(w, ground, r.air), r.expected) << r.what;
    }
    // A non-ground unit in supply takes the full S x E / 100 in any band.
    EXPECT_EQ(get_unit_supply_gain(w, other_hq, 0), 1);  // formation 1 has supply 0
}

// Readiness rises towards the unit's supply but not past it, and the minimum of 33 wins even over
// a lower supply. An unsupplied ground unit also loses items, by draws whose order is fixed here.
TEST_F(SupplyTest, ReadinessBoundsAndUnsuppliedLossDraws)
{
    game_settings().MINIMUM_READINESS = 33;
    w.calendar.current_turn = 1;
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
    const int low = unit(1, 2, 2);  // supplied, readiness far below the floor
    w.units[low].flags |= UNIT_FLAG_SUPPLIED;
    w.units[low].readiness = 5;
    w.units[low].supply = 20;  // the floor still holds above the supply
    const int capped = unit(2, 3, 3);
    w.units[capped].flags |= UNIT_FLAG_SUPPLIED;
    // One point below its supply of 50, so this unit may gain just that one point.
    w.units[capped].readiness = 49;
    w.units[capped].supply = 50;
    const int worn = unit(3, 4, 4);  // unsupplied ground unit
    unit_record& r = w.units[worn];
    r.equipment[1] = {r.equipment[0].type, 20, 20};
    r.equipment[0].count = 10;
    // Readiness goes from 39 to 40 first, and the loss is worked out from the new value.
    r.readiness = 39;
    r.supply = 40;
    r.proficiency = 30;
    {
        // k = 100 - (40 + 40) / 2 - 30 = 30. Slot 0: 3, plus 2 - 1 on a first draw below 10;
        // slot 1: 6 (the first draw is not below 20); the 22 empty slots draw once each.
        ScriptedDraws draws;
        // Slot 0's second draw comes straight after its first and before slot 1's. It happens only
        // when the first is below the item count: 5 is below 10, so the loss is 3 + 1 = 4 and 6
        // items remain.
        draws.then(1, 100, 5).then(0, 2, 2).then(1, 100, 20);
        for (int s = 2; s < EQUIPMENT_SLOTS; ++s)
            draws.then(1, 100, 1);
        // The script holds draws for the worn unit alone, since the two supplied units lose
        // nothing.
        recover_readiness(w);
    }
    EXPECT_EQ(w.units[low].readiness, 33);
    EXPECT_EQ(w.units[capped].readiness, 50);
    EXPECT_EQ(r.readiness, 40);
    EXPECT_EQ(r.equipment[0].count, 6u);
    EXPECT_EQ(r.equipment[1].count, 14u);

    // Losses never exceed half a slot, and a worn-out unit at the floor uses the other k.
    r.readiness = 33;
    r.supply = 1;
    r.proficiency = 0;
    r.equipment[0].count = 9;
    // An emptied slot 1 draws once like the other empty ones, so the loop below can start at 1.
    r.equipment[1].count = 0;
    // Keeps both other units supplied, so that they again take no loss draws.
    w.units[low].flags = w.units[capped].flags = UNIT_FLAG_SUPPLIED;
    {
        // k = 100 - 0 - 1 = 99: 9 x 99 / 100 = 8 + 1, clamped to 9 / 2 = 4.
        ScriptedDraws draws;
        draws.then(1, 100, 1).then(0, 2, 2);
        for (int s = 1; s < EQUIPMENT_SLOTS; ++s)
            draws.then(1, 100, 1);
        recover_readiness(w);
    }
    // 9 items less the 4 allowed leaves 5.
    EXPECT_EQ(r.equipment[0].count, 5u);
}

TEST_F(SupplyTest, SupplyPointTable)
{
    // Deployment mode takes land ownership out of the question, so only the slots matter.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(find_free_supply_point(w, 0), 0);
    EXPECT_EQ(toggle_supply_point(w, 4, 4, 0), 1);
    EXPECT_EQ(w.supply_points[0][0].x, 4);
    EXPECT_EQ(find_free_supply_point(w, 0), 1);
    point(0, 5, 4, 4);  // a second slot holding the same hex
    // The hex is held twice now, and switching it off must clear both slots; with one left the hex
    // would still be a point.
    EXPECT_EQ(toggle_supply_point(w, 4, 4, 0), 1);
    EXPECT_EQ(w.supply_points[0][0].x, NO_LOCATION);
    EXPECT_EQ(w.supply_points[0][5].x, NO_LOCATION);
    EXPECT_TRUE(svc.saw(RedrawHex{4, 4, 0, 0}));
    // Fills the whole table with different hexes in the top rows. None is (9, 9), so that hex can
    // become a point only through the toggle below.
    for (int s = 0; s < SUPPLY_POINTS_PER_FORCE; ++s)
        point(1, s, s % 20, s / 20);
    EXPECT_EQ(find_free_supply_point(w, 1), NO_SUPPLY_POINT);
    toggle_supply_point(w, 9, 9, 1);  // all used: nothing
    EXPECT_EQ(is_supply_point(w, 9, 9, 1), 0);
    clear_supply_point(w, 1, 7);
    // A slot number or a force out of range must change nothing, so slot 7 remains the first free
    // one.
    clear_supply_point(w, 1, 36);
    clear_supply_point(w, 2, 0);
    EXPECT_EQ(find_free_supply_point(w, 1), 7);
    EXPECT_EQ(find_free_supply_point(w, 2), NO_SUPPLY_POINT);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}
