#include <gtest/gtest.h>

#include "rules/command.h"
#include "rules/supply.h"
#include "rules_fixture.h"

namespace {

constexpr int HQ = 0, INFANTRY = 10;

class SupplyTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        ASSERT_GE(item, 0);
        // Columns 10.. belong to force 2.
        for (int x = 10; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
    }
    int unit(int u, int x, int y, int icon = INFANTRY)
    {
        add_unit(u, icon, {{item, 5}}, x, y);
        w.units[u].parent = u;
        return u;
    }
    void enlist(int force, int n, std::initializer_list<int> members, uint32_t scope = SUPPORT_SCOPE_INTERNAL)
    {
        formation_record& f = w.formations[force][n];
        for (int& s : f.units)
            s = NO_UNIT;
        int i = 0;
        for (int m : members)
            f.units[i++] = m;
        f.support_scope = scope;
    }
    void point(int force, int slot, int x, int y) { w.supply_points[force][slot] = {x, y, 0}; }
    int item = -1;
};

}  // namespace

TEST_F(SupplyTest, SupplyPointsAreOwnedSlotsInTheGame)
{
    point(0, 3, 2, 2);
    point(0, 4, 12, 2);  // on force 2's land
    EXPECT_EQ(is_supply_point(w, 2, 2, 0), 1);
    EXPECT_EQ(is_supply_point(w, 12, 2, 0), 0);
    EXPECT_EQ(is_supply_point(w, 2, 2, 1), 0);
    EXPECT_EQ(is_supply_point(w, NO_LOCATION, NO_LOCATION, 0), 0);  // the unused slots
    EXPECT_EQ(is_supply_point(w, 2, 2, 2), 0);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(is_supply_point(w, 12, 2, 0), 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(SupplyTest, NearestSupplyPointTakesOwnedOnMapSlotsFirstOnTies)
{
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), NO_SUPPLY_POINT);
    point(0, 0, 12, 5);   // enemy-owned
    point(0, 1, 25, 25);  // off the map in use
    point(0, 2, -1, 4);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), NO_SUPPLY_POINT);
    point(0, 5, 5, 9);
    point(0, 6, 5, 1);  // the same distance, a later slot
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), 5);
    at(5, 9).extra_distance = 1;
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 0), 6);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 1), NO_SUPPLY_POINT);
    point(1, 0, 12, 5);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, 1), 0);
    EXPECT_EQ(find_nearest_supply_point(w, 5, 5, -1), NO_SUPPLY_POINT);
}

TEST_F(SupplyTest, HexSuppliedOnlyOnLandWithTheForcesBit)
{
    at(3, 3).visibility = HEX_SUPPLIED_F1;
    at(4, 4).visibility = HEX_SUPPLIED_F2;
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
        unit(1, 2, 2, int(r.icon_a));
        unit(2, 3, 3, int(r.icon_b));
        enlist(0, 0, {1}, r.scope_a);
        enlist(0, 1, {2}, r.scope_b);
        EXPECT_EQ(get_command_coordination(w, 1, 2), r.expected) << r.scope_a << " " << r.scope_b << " " << r.icon_b;
        EXPECT_EQ(is_same_command(w, 1, 2), r.expected == 0);
    }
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
    take_off(hq);
    take_off(tie_hq);
    EXPECT_EQ(is_next_to_command_hq(w, inf), 0);
    find_nearest_command_hq(w, inf, x, y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 5);
    take_off(inf);
    find_nearest_command_hq(w, inf, x, y);
    EXPECT_EQ(x, NO_LOCATION);
    EXPECT_EQ(y, NO_LOCATION);
    EXPECT_EQ(has_command_hq_in_hex(w, inf, 9, 5), 0);
}
