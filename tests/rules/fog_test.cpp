#include <gtest/gtest.h>

#include <cstring>

#include "rules/fog.h"
#include "rules_fixture.h"
#include "world/hex_weather.h"
#include "world/invariants.h"
#include "world/ownership.h"

namespace {

constexpr int GROUND = 1;
constexpr int NAVAL = 65;
constexpr uint8_t SEEN0 = HEX_UNITS_SEEN_F1, VIEW0 = HEX_IN_VIEW_F1;

class FogTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        w.map_max_x = w.map_max_y = 19;
        w.game_options[OPTION_FOG_OF_WAR] = 1;
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        ship = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_WARSHIP) != 0; });
        ASSERT_GE(item, 0);
        ASSERT_GE(ship, 0);
        // Columns 10.. belong to force 2.
        for (int x = 10; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
    }
    void unit(int u, int x, int y, int icon = GROUND)
    {
        add_unit(u, icon, {{icon == NAVAL ? ship : item, 5}}, x, y);
        w.units[u].parent = u;
    }
    void move(int u, int x, int y)
    {
        w.hex_stack_top[hex_index(w.units[u].x, w.units[u].y)] = int16_t(MAX_UNITS);
        w.units[u].x = x;
        w.units[u].y = y;
        w.units[u].next_in_hex = w.hex_stack_top[hex_index(x, y)];
        w.hex_stack_top[hex_index(x, y)] = int16_t(u);
    }
    void check() { EXPECT_EQ(describe_findings(check_world_invariants(w)), ""); }
    int item = -1, ship = -1;
};

}  // namespace

TEST_F(FogTest, FogOffShowsEverything)
{
    w.game_options[OPTION_FOG_OF_WAR] = 0;
    uint64_t draws = runtime_random().draws;
    update_fog_of_war(w);
    EXPECT_EQ(runtime_random().draws, draws);
    for (int x = 0; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y) {
            ASSERT_EQ(at(x, y).visibility & 15, 15);
            ASSERT_TRUE(is_hex_spotted_by(w, x, y, 1) && is_hex_observed_by(w, x, y, 0));
        }
}

TEST_F(FogTest, SightingsSurviveOnlyInView)
{
    unit(1, 9, 5);      // force 1 next to (10, 5)
    unit(2000, 10, 5);  // force 2, in its own land
    at(10, 5).visibility = SEEN0;
    update_fog_of_war(w);
    check();
    EXPECT_EQ(at(10, 5).visibility & (SEEN0 | VIEW0), SEEN0 | VIEW0);  // still in view: kept
    EXPECT_EQ(at(12, 12).visibility & VIEW0, 0);
    EXPECT_EQ(at(3, 3).visibility & (SEEN0 | VIEW0), VIEW0);  // own land is in view
    EXPECT_EQ(at(3, 3).scratch, 0);
    move(1, 3, 3);
    update_fog_of_war(w);
    check();
    EXPECT_EQ(at(10, 5).visibility & (SEEN0 | VIEW0), 0);
    // Theater recon puts a road hex in view without showing its units.
    w.theater_recon[0] = 100;
    at(10, 5).set_terrain(TERRAIN_ROAD, HEXSIDE_N);
    update_fog_of_war(w);
    EXPECT_EQ(at(10, 5).visibility & (SEEN0 | VIEW0), VIEW0);
    EXPECT_FALSE(is_hex_spotted_by(w, 10, 5, 0));
    EXPECT_TRUE(is_hex_observed_by(w, 10, 5, 0));
}

TEST_F(FogTest, AShipSpotsForItsOwnForce)
{
    for (int x = 12; x <= 14; ++x)
        for (int y = 4; y <= 6; ++y)
            at(x, y).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    unit(2, 13, 5, NAVAL);  // force 1 on water owned by force 2
    update_fog_of_war(w);
    EXPECT_TRUE(at(13, 4).visibility & VIEW0);
}

TEST_F(FogTest, HexControl)
{
    unit(1, 5, 5);
    // Guerrillas of force 2 take every empty land hex not next to force 1.
    w.guerrillas[1] = 100;
    hex_cell before[2] = {at(5, 6), at(3, 3)};
    w.cease_fire = 1;
    update_hex_control(w);
    EXPECT_EQ(get_hex_owner(w, 3, 3), 0);
    EXPECT_EQ(std::memcmp(&before[1], &at(3, 3), sizeof(hex_cell)), 0);
    w.cease_fire = 0;
    update_hex_control(w);
    check();
    EXPECT_EQ(get_hex_owner(w, 3, 3), 1);
    EXPECT_EQ(get_hex_owner(w, 5, 6), 0);  // next to the unit
    EXPECT_EQ(get_hex_owner(w, 5, 5), 0);  // held

    // A dense urban hex without units spreads its owner's control.
    reset_scenario(w);
    w.map_max_x = w.map_max_y = 19;
    for (int x = 10; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y)
            at(x, y).conditions |= HEX_OWNER_FORCE2;
    at(10, 8).set_terrain(TERRAIN_DENSE_URBAN, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    at(10, 8).conditions &= uint8_t(~HEX_OWNER_FORCE2);
    update_hex_control(w);
    for (int x = 9; x <= 11; ++x)
        for (int y = 7; y <= 9; ++y)
            EXPECT_EQ(get_hex_owner(w, x, y), 0) << x << "," << y;
    EXPECT_EQ(get_hex_owner(w, 12, 8), 1);
}

TEST_F(FogTest, OverlooksAdjacentHex)
{
    at(4, 4).flags |= HEX_PEAK;
    at(6, 4).set_terrain(TERRAIN_ESCARPMENT, HEXSIDE_S);
    at(8, 4).set_terrain(TERRAIN_MAJOR_ESCARPMENT, HEXSIDE_S);
    struct Case {
        int x0, y0, x1, y1, expected;
    } cases[] = {
        {4, 4, 4, 5, 1}, {4, 5, 4, 4, 0},                    // peak
        {6, 4, 6, 5, 1}, {6, 5, 6, 4, 0}, {6, 4, 6, 3, 0},   // escarpment, crossed or not
        {8, 4, 8, 5, 1}, {8, 5, 8, 4, 0},                    // major escarpment
        {4, 4, 4, 4, 0}, {4, 4, 4, 6, 0}, {4, 4, -1, 4, 0},  // same hex, not adjacent, off the map
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlooks_adjacent_hex(w, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
}
