/*
 * Checks who may board trains, aircraft and ships, what boarding and landing do to a unit and to
 * its force's capacity, and when an engineer can repair a bridge. The transport tests share one
 * hex, (5, 5), which offers rail, an airfield and an anchorage at once, so a refusal there comes
 * from the unit, the capacity or the condition just changed. They ask the can_ queries first, then
 * run the action and compare status, movement points and remaining capacity. The bridge test
 * rebuilds the same hex with a river and a road, and scripts the random draws so that success and
 * failure are certain.
 */
#include <gtest/gtest.h>

#include "move_fixture.h"
#include "rules/transport.h"
#include "world/equipment.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/strength.h"

namespace {

constexpr int UNIT = 0;
// Unit 2000 belongs to the second force, so it is an enemy to units 0, 1 and 2.
constexpr int ENEMY = 2000;

class TransportTest : public MoveTest {
protected:
    void SetUp() override
    {
        MoveTest::SetUp();
        paint(5, 5, TERRAIN_RAIL);
        at(5, 5).flags |= HEX_AIRFIELD | HEX_ANCHORAGE;
        // Each pair is the capacity, then what is still available. Only index 0, the force of
        // UNIT, is filled.
        for (transport_capacity* t : {&w.rail_transport[0], &w.air_transport[0], &w.sea_transport[0]})
            *t = {1000, 1000};
    }
};

// Who may board a train: each row changes one thing about a fit unit on a rail hex.
TEST_F(TransportTest, BoardingATrain)
{
    struct row {
        const char* name;
        // A plain function pointer: the lambdas in the rows cannot capture, so they get the world
        // and the unit as arguments.
        void (*change)(World& w, int unit);
        int rail_available;
        int boards;
    };
    const row rows[] = {
        {"fit", [](World&, int) {}, 1000, 1},
        {"formation not ready",
         [](World& w, int unit) {
             init_formation(w, 0, 0);
             w.formations[0][0].units[0] = unit;
             w.formations[0][0].status = FORMATION_STATUS_REORGANIZING;
         },
         1000, 0},
        {"acted", [](World& w, int unit) { w.units[unit].flags |= UNIT_FLAG_ACTED; }, 1000, 0},
        {"retreated after acting",
         [](World& w, int unit) {
             // Having acted bars boarding, as the row above shows, but the retreated status set
             // next lifts that bar.
             w.units[unit].flags |= UNIT_FLAG_ACTED;
             w.units[unit].status = UNIT_STATUS_RETREATED;
         },
         1000, 1},
        {"weight 100 of 100", [](World&, int) {}, 100, 1},
        {"weight 100 of 99", [](World&, int) {}, 99, 0},
        {"embarked", [](World& w, int unit) { w.units[unit].status = UNIT_STATUS_SEA_TRANSPORT; }, 1000, 0},
        {"routed", [](World& w, int unit) { w.units[unit].status = UNIT_STATUS_ROUTED; }, 1000, 0},
        {"no rail", [](World& w, int) { w.map_hexes[hex_index(5, 5)].set_terrain(TERRAIN_RAIL, 0); }, 1000, 0},
        {"game over", [](World& w, int) { w.game_over = 1; }, 1000, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // All rows run on the same world, so whatever a row may have changed is put back before
        // the next one.
        w.game_over = 0;
        paint(5, 5, TERRAIN_RAIL);
        soldier(UNIT, 5, 5, 100);
        // The reorganizing status stays on the formation; taking the unit out of its slot is what
        // keeps it from barring later rows.
        w.formations[0][0].units[0] = NO_UNIT;
        w.rail_transport[0] = {1000, r.rail_available};
        r.change(w, UNIT);
        EXPECT_EQ(can_embark_on_rail(w, UNIT), r.boards);
        const transport_option_list options = list_transport_options(w, UNIT);
        // The count is tested first because slot 0 means nothing in an empty list. The train must
        // come first even though the hex also has an airfield and an anchorage.
        const bool offered = options.count > 0 && options.options[0] == TRANSPORT_OPTION_BOARD_TRAIN;
        // The box offers the train to the same units, but to no unit that has acted.
        EXPECT_EQ(offered, r.boards && !(w.units[UNIT].flags & UNIT_FLAG_ACTED));
    }
}

TEST_F(TransportTest, AirborneUnitsBoardAircraftUnlessAloneNextToTheEnemy)
{
    soldier(UNIT, 5, 5, 10, PARATROOPS);
    ASSERT_EQ(is_airborne_unit(w, UNIT), 1);
    EXPECT_EQ(can_embark_on_air(w, UNIT), 1);
    soldier(ENEMY, 5, 6);
    EXPECT_EQ(can_embark_on_air(w, UNIT), 0) << "alone next to the enemy";
    // This friend stays for the rest of the test, so the enemy next door does not cause the
    // refusals below.
    soldier(1, 5, 5);
    EXPECT_EQ(can_embark_on_air(w, UNIT), 1) << "with a friend in the hex";
    soldier(2, 5, 5, 10);
    EXPECT_EQ(can_embark_on_air(w, 2), 0) << "not airborne";
    // One less than the unit's weight of 10.
    w.air_transport[0].available = 9;
    EXPECT_EQ(can_embark_on_air(w, UNIT), 0) << "too heavy";
}

// Boarding takes the unit's weight from the means and rescales its points;
// landing gives the weight back, never above the capacity.
TEST_F(TransportTest, CapacityUsedAndGivenBack)
{
    soldier(UNIT, 5, 5, 30);
    unit_record& u = w.units[UNIT];
    // 10 of 20 points is a share of 50 percent, which boarding must carry over to the new
    // allowance.
    u.movement_left = 10;
    u.movement_full = 20;
    ASSERT_EQ(get_unit_item_count(w, UNIT), 30);
    w.rail_transport[0] = {50, 29};
    ASSERT_EQ(can_embark_on_rail(w, UNIT), 0);
    w.rail_transport[0] = {50, 30};
    ASSERT_EQ(can_embark_on_rail(w, UNIT), 1);
    embark_on_rail(w, UNIT);
    expect_invariants();
    EXPECT_EQ(u.status, uint32_t(UNIT_STATUS_RAIL_TRANSPORT));
    EXPECT_EQ(is_in_rail_transport(w, UNIT), 1);
    EXPECT_EQ(w.rail_transport[0].available, 0);
    EXPECT_EQ(u.movement_full, get_unit_movement_allowance(w, UNIT, 1));
    // With an allowance of 1, half would round down to 0 and the next check would prove little.
    ASSERT_GT(u.movement_full, 1);
    EXPECT_EQ(u.movement_left, u.movement_full * 50 / 100) << "10 of 20 is half of the new allowance";
    // The anchorage and 1000 of free sea capacity are there, so only the unit's status stands in
    // the way.
    EXPECT_EQ(can_embark_on_sea(w, UNIT), 0) << "already embarked";

    EXPECT_EQ(can_disembark_unit(w, UNIT), 1);
    w.rail_transport[0].available = 40;  // more came free meanwhile
    disembark_unit(w, UNIT, 1);
    expect_invariants();
    EXPECT_EQ(w.rail_transport[0].available, 50) << "40 + 30 held to the capacity";
    EXPECT_EQ(u.status, uint32_t(UNIT_STATUS_MOBILE));

    // A unit with no allowance gets the whole new one.
    u.movement_full = 0;
    embark_on_sea(w, UNIT);
    EXPECT_EQ(u.movement_left, u.movement_full);
    EXPECT_EQ(w.sea_transport[0].available, 1000 - 30);
    u.flags |= UNIT_FLAG_ACTED;
    EXPECT_EQ(can_disembark_unit(w, UNIT), 0) << "acted this turn";
    EXPECT_EQ(list_transport_options(w, UNIT).count, 0);
    u.flags &= ~uint32_t(UNIT_FLAG_ACTED);
    const transport_option_list options = list_transport_options(w, UNIT);
    ASSERT_EQ(options.count, 1);
    EXPECT_EQ(options.options[0], TRANSPORT_OPTION_DISEMBARK);
    EXPECT_STREQ(transport_option_names[options.options[0]], "Disembark");
    // Landing through the option list also gives the weight back: 970 + 30 = 1000.
    apply_transport_option(w, UNIT, options.options[0]);
    EXPECT_EQ(w.sea_transport[0].available, 1000);
}

TEST_F(TransportTest, BridgeRepairSpendsThePointsEvenWhenItFails)
{
    const int engineer = find_type([](uint32_t f) {
        return (f & EQUIPMENT_FLAG_ENGINEER) && !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP));
    });
    ASSERT_GE(engineer, 0);
    // The river and the road together make the bridge that the queries below look for.
    paint(5, 5, TERRAIN_RIVER);
    paint(5, 5, TERRAIN_ROAD);
    add_unit(UNIT, INFANTRY, {{engineer, 1}}, 5, 5);
    unit_record& u = w.units[UNIT];
    u.parent = UNIT;
    EXPECT_EQ(try_repair_bridge(w, UNIT, 1), 0) << "the bridge stands";
    EXPECT_EQ(can_destroy_bridge(w, UNIT), 1);
    at(5, 5).flags |= HEX_BRIDGE_DESTROYED;
    EXPECT_EQ(can_destroy_bridge(w, UNIT), 0);
    // Enough items for a strength above 100.
    for (uint32_t n = 1; get_unit_strength(w, UNIT, STRENGTH_ENGINEERING, 0, 0) <= 100 && n < 100000; n *= 2)
        u.equipment[0] = {uint32_t(engineer), n, n};
    // The loop above doubles the items until the strength passes 100 or the count reaches its
    // limit; the assertion tells the two apart.
    const int strength = get_unit_strength(w, UNIT, STRENGTH_ENGINEERING, 0, 0);
    ASSERT_GT(strength, 100);
    // A last argument of 1 only asks whether a repair is possible; 0 makes the attempt, with its
    // draw and its cost.
    EXPECT_EQ(try_repair_bridge(w, UNIT, 1), 1);
    EXPECT_EQ(u.movement_left, 10) << "the test changes nothing";
    {
        ScriptedDraws draws;
        // 100 is the highest possible roll, the worst case for the engineer.
        draws.then(1, 100, 100);
        EXPECT_EQ(try_repair_bridge(w, UNIT, 0), 1) << "above 100 always succeeds";
    }
    EXPECT_EQ(u.movement_left, 0);
    EXPECT_EQ(try_repair_bridge(w, UNIT, 1), 0) << "no points left";
    // A weak engineer fails on a high draw and still spends its points.
    // Items and a hex scale that give a strength of at most 100.
    for (int scale = 0; scale <= 6; ++scale) {
        w.environment.hex_scale = scale;
        // Looks for the smallest count with any strength at this scale. If even that exceeds 100,
        // the next scale is tried. A scale where 63 items still give 0 also ends the search, and
        // the assertion on weak catches it.
        uint32_t n = 1;
        for (; n < 64; ++n) {
            u.equipment[0] = {uint32_t(engineer), n, n};
            if (get_unit_strength(w, UNIT, STRENGTH_ENGINEERING, 0, 0) > 0)
                break;
        }
        if (get_unit_strength(w, UNIT, STRENGTH_ENGINEERING, 0, 0) <= 100)
            break;
    }
    // The successful repair spent the points. Without new ones the attempt would be refused before
    // any draw.
    u.movement_left = 10;
    u.flags = 0;
    const int weak = get_unit_strength(w, UNIT, STRENGTH_ENGINEERING, 0, 0);
    ASSERT_GT(weak, 0);
    ASSERT_LE(weak, 100);
    {
        ScriptedDraws draws;
        // A roll equal to the strength already fails: at strength 40, a 40 is a failure.
        draws.then(1, 100, weak);
        EXPECT_EQ(try_repair_bridge(w, UNIT, 0), 0);
    }
    EXPECT_EQ(u.movement_left, 0);
    EXPECT_TRUE(u.flags & UNIT_FLAG_ACTED);
    EXPECT_EQ(try_repair_rail(w, UNIT, 1), 0) << "no broken rail here";
}

}  // namespace
