#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "opponent/formation_orders.h"
#include "opponent/formation_step.h"
#include "opponent_fixture.h"
#include "rules/divide.h"
#include "rules/transport.h"
#include "world/map.h"
#include "world/mobility.h"

namespace {

constexpr int AIRBORNE_ARTILLERY = 52;  // a support unit that can fly
constexpr int SPECIAL_FORCES = 59;

class FormationStepTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        FormationStepHooks& h = formation_step_hooks();
        h.set_formation_orders = [this](World&) {
            ++orders_set;
            opponent_state().po_local_orders = local_orders;
        };
        h.find_air_transport_objective = [this](World& w, int unit) {
            air_probes.push_back(unit);
            return away(w, unit, air_goal);
        };
        h.find_seaborne_objective = [this](World& w, int unit) {
            sea_probes.push_back(unit);
            return away(w, unit, sea_goal);
        };
        h.find_rail_objective = [this](World& w, int mode) {
            rail_probes.push_back({w.current_unit, mode});
            // Any hex on the map is a rail objective, even the unit's own.
            return rail_goal ? away(w, w.current_unit, true) : NO_OBJECTIVE;
        };
        h.move_formation_units = [this](World&) { queue_at_move = opponent_state().po_unit_queue_count; };
        loop_state().computer_moving = 1;
        for (transport_capacity* t : {&w.rail_transport[0], &w.air_transport[0], &w.sea_transport[0]})
            *t = {1000, 1000};
        // (5, 5) has rail, an airfield and an anchorage.
        at(5, 5).set_terrain(TERRAIN_RAIL, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
        at(5, 5).flags |= HEX_AIRFIELD | HEX_ANCHORAGE;
        init_formation(w, 0, 0);
        w.formations[0][0].status = FORMATION_STATUS_READY;
        w.current_formation = 0;
    }
    void TearDown() override
    {
        loop_state().computer_moving = 0;
        reset_formation_step_hooks();
        OpponentTest::TearDown();
    }

    // A hex two columns east of the unit when wanted, else its own hex.
    static objective_triple away(World& w, int unit, bool wanted)
    {
        const unit_record& u = w.units[unit];
        return wanted ? objective_triple{u.x + 2, u.y, 0} : own_hex_objective(w, unit);
    }
    int member(int slot, int unit, int icon, int x = 5, int y = 5, uint32_t items = 10)
    {
        add(unit, icon, x, y, items);
        w.units[unit].size = 3;
        w.formations[0][0].units[slot] = unit;
        return unit;
    }
    uint32_t status(int unit) const { return w.units[unit].status; }

    int local_orders = LOCAL_ORDERS_DO_NOTHING;
    bool air_goal = true, sea_goal = true, rail_goal = true;
    int orders_set = 0, queue_at_move = -1;
    std::vector<int> air_probes, sea_probes;
    std::vector<std::pair<int, int>> rail_probes;
};

}  // namespace

TEST_F(FormationStepTest, StoppedMoveDoesNothingNotEvenItsOrders)
{
    member(0, 0, INFANTRY);
    member(1, 1, INFANTRY, 7, 7);
    loop_state().computer_moving = 0;
    move_po_formation(w, 0);
    EXPECT_EQ(w.current_formation, 0);
    EXPECT_EQ(orders_set, 0);
    EXPECT_EQ(queue_at_move, -1);

    loop_state().computer_moving = 1;
    move_po_formation(w, 0);
    EXPECT_EQ(orders_set, 1);
    EXPECT_EQ(queue_at_move, 2);  // the queue is built before the move loop
}

// Which embarkations each local order makes: a unit on (5, 5) that could take a
// plane, a ship or a train, each with somewhere to go.
TEST_F(FormationStepTest, LocalOrdersChooseTheEmbarkations)
{
    const struct {
        int orders;
        bool air, sea, rail;
        uint32_t status;
    } cases[] = {
        {LOCAL_ORDERS_PUSH_FORWARD, true, false, false, UNIT_STATUS_AIR_TRANSPORT},
        {LOCAL_ORDERS_LUNGE_FORWARD, true, false, false, UNIT_STATUS_AIR_TRANSPORT},
        {LOCAL_ORDERS_MOVE_FORWARD, false, true, false, UNIT_STATUS_SEA_TRANSPORT},
        {LOCAL_ORDERS_BUG_OUT, false, true, false, UNIT_STATUS_SEA_TRANSPORT},
        {LOCAL_ORDERS_CONSOLIDATE, false, false, false, UNIT_STATUS_MOBILE},
        {LOCAL_ORDERS_LOCAL_SECURITY, false, false, false, UNIT_STATUS_MOBILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orders);
        w.air_transport[0] = w.sea_transport[0] = w.rail_transport[0] = {1000, 1000};
        member(0, 0, AIRBORNE);
        air_probes.clear();
        sea_probes.clear();
        rail_probes.clear();
        local_orders = c.orders;
        move_po_formation(w, 0);
        // Once in the air the unit neither sails nor takes the train.
        EXPECT_EQ(!air_probes.empty(), c.air);
        EXPECT_EQ(!sea_probes.empty(), c.sea);
        EXPECT_EQ(!rail_probes.empty(), c.rail);
        EXPECT_EQ(status(0), c.status);
    }

    // Moving forward, a unit that finds no seaborne objective takes the train.
    member(0, 0, AIRBORNE);
    sea_goal = false;
    local_orders = LOCAL_ORDERS_MOVE_FORWARD;
    move_po_formation(w, 0);
    EXPECT_EQ(status(0), UNIT_STATUS_RAIL_TRANSPORT);
    EXPECT_EQ(rail_probes.back(), std::make_pair(0, 1));
}

TEST_F(FormationStepTest, AirEmbarkationPasses)
{
    sea_goal = rail_goal = false;
    local_orders = LOCAL_ORDERS_PUSH_FORWARD;
    // A headquarters (a support unit that could fly) flies only with an airborne unit
    // that is not a headquarters.
    member(0, 0, HQ);
    member(1, 1, INFANTRY);  // cannot fly: never probed
    ASSERT_TRUE(is_support_unit(w, 0) && can_embark_on_air(w, 0));
    move_po_formation(w, 0);
    EXPECT_TRUE(air_probes.empty());

    // With one, the units that are not support units go first.
    member(0, 0, HQ);
    member(2, 2, AIRBORNE);
    member(3, 3, AIRBORNE_ARTILLERY);
    ASSERT_TRUE(is_support_unit(w, 3));
    move_po_formation(w, 0);
    EXPECT_EQ(air_probes, (std::vector<int>{2, 0, 3}));
    for (int u : {0, 2, 3})
        EXPECT_EQ(status(u), UNIT_STATUS_AIR_TRANSPORT) << u;
    EXPECT_EQ(status(1), UNIT_STATUS_MOBILE);

    // No landing hex but its own: it stays.
    member(2, 2, AIRBORNE);
    air_goal = false;
    move_po_formation(w, 0);
    EXPECT_EQ(status(2), UNIT_STATUS_MOBILE);
}

TEST_F(FormationStepTest, AirTransportProbeLeavesTheRecordAsItWas)
{
    member(0, 0, AIRBORNE);
    w.units[0].movement_left = 3;
    w.units[0].movement_full = 12;
    w.units[0].emphasis = LOSS_EMPHASIS_MINIMIZE;
    const unit_record before = w.units[0];
    // The allowance of a unit carried by air.
    w.units[0].status = UNIT_STATUS_AIR_TRANSPORT;
    const int allowance = get_unit_movement_allowance(w, 0, 1);
    w.units[0] = before;
    formation_step_hooks().find_air_transport_objective = [&](World& w, int unit) {
        unit_record& u = w.units[unit];
        EXPECT_EQ(u.status, UNIT_STATUS_AIR_TRANSPORT);
        EXPECT_EQ(u.movement_left, allowance);
        EXPECT_EQ(u.movement_full, allowance);
        // Whatever the search does to the record is undone.
        u.movement_left = 0;
        u.flags |= UNIT_FLAG_ACTED;
        u.emphasis = LOSS_EMPHASIS_IGNORE;
        u.target_x = 3;
        return objective_triple{7, 5, 0};
    };
    EXPECT_EQ(has_air_transport_objective(w, 0), 1);
    EXPECT_EQ(std::memcmp(&w.units[0], &before, sizeof before), 0);

    // Its own hex and hexes off the map are no objective; neither is a unit off the map.
    formation_step_hooks().find_air_transport_objective = [](World& w, int unit) { return own_hex_objective(w, unit); };
    EXPECT_EQ(has_air_transport_objective(w, 0), 0);
    formation_step_hooks().find_air_transport_objective = [](World&, int) { return objective_triple{20, 5, 0}; };
    EXPECT_EQ(has_air_transport_objective(w, 0), 0);
    take_off(0);
    EXPECT_EQ(has_air_transport_objective(w, 0), 0);
}

TEST_F(FormationStepTest, SeaEmbarkationKeepsThreeHexesFromTheEnemy)
{
    member(0, 0, AIRBORNE_ARTILLERY);
    member(1, 1, INFANTRY);
    // The enemy on a water hex counts too.
    at(8, 5).set_terrain(TERRAIN_SHALLOW_WATER, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    at(9, 5).set_terrain(TERRAIN_SHALLOW_WATER, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    ASSERT_FALSE(is_hex_land(w, 8, 5));
    add_ship(2000, 8, 5);  // 3 hexes away
    embark_formation_by_sea(w);
    EXPECT_TRUE(sea_probes.empty());  // asked only once the other tests pass
    EXPECT_EQ(status(0), UNIT_STATUS_MOBILE);
    EXPECT_EQ(status(1), UNIT_STATUS_MOBILE);

    add_ship(2000, 9, 5);  // 4 hexes away
    embark_formation_by_sea(w);
    EXPECT_EQ(sea_probes, (std::vector<int>{1, 0}));  // support units last
    EXPECT_EQ(status(0), UNIT_STATUS_SEA_TRANSPORT);
    EXPECT_EQ(status(1), UNIT_STATUS_SEA_TRANSPORT);
    expect_invariants();
}

TEST_F(FormationStepTest, RailEmbarkation)
{
    opponent_state().po_search_radius = 5;
    member(0, 0, INFANTRY);
    member(1, 1, INFANTRY);
    w.units[1].flags |= UNIT_FLAG_ARRIVED;
    member(2, 2, INFANTRY);
    w.units[2].status = UNIT_STATUS_AIR_TRANSPORT;
    // An enemy on land 6 hexes away is outside the radius.
    add(2000, INFANTRY, 11, 5);
    embark_formation_by_rail(w);
    EXPECT_EQ(rail_probes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(status(0), UNIT_STATUS_RAIL_TRANSPORT);
    EXPECT_EQ(status(1), UNIT_STATUS_RAIL_TRANSPORT);
    EXPECT_EQ(status(2), UNIT_STATUS_AIR_TRANSPORT);

    // 5 hexes away it keeps them off the train; so does a rail objective off the map.
    rail_probes.clear();
    member(0, 0, INFANTRY);
    add(2000, INFANTRY, 10, 5);
    embark_formation_by_rail(w);
    EXPECT_TRUE(rail_probes.empty());
    take_off(2000);
    formation_step_hooks().find_rail_objective = [](World&, int) { return NO_OBJECTIVE; };
    embark_formation_by_rail(w);
    EXPECT_EQ(status(0), UNIT_STATUS_MOBILE);
}

TEST_F(FormationStepTest, ExpandDividesOtherOrdersRecombine)
{
    const int a = member(0, 0, INFANTRY, 5, 5), b = member(1, 1, INFANTRY, 9, 9),
              sf = member(2, 2, SPECIAL_FORCES, 12, 12);
    ASSERT_TRUE(can_divide_unit(w, a) && can_divide_unit(w, sf));
    local_orders = LOCAL_ORDERS_EXPAND;
    move_po_formation(w, 0);
    for (int u : {a, b, sf})
        EXPECT_EQ(count_sub_units(w, u), 3) << u;
    expect_invariants();

    open_log();
    local_orders = LOCAL_ORDERS_CONSOLIDATE;
    move_po_formation(w, 0);
    opponent_state().po_log_file.reset();
    EXPECT_EQ(count_sub_units(w, a), 0);
    EXPECT_EQ(count_sub_units(w, b), 0);
    EXPECT_EQ(count_sub_units(w, sf), 3);  // Special Forces stay split
    EXPECT_TRUE(is_unit_alive(w, a, 1) && is_unit_alive(w, b, 1));
    EXPECT_TRUE(logged("Integrating unit " + po_unit_name(w, a) + "."));
    EXPECT_TRUE(logged("Integrating unit " + po_unit_name(w, b) + "."));
    expect_invariants();
}

TEST_F(FormationStepTest, StrongPushForwardSplitsSpecialForcesAwayFromTheEnemy)
{
    const int far = member(0, 0, SPECIAL_FORCES, 5, 5), near = member(1, 1, SPECIAL_FORCES, 12, 12);
    add(2000, INFANTRY, 12, 13);
    sea_goal = rail_goal = false;
    local_orders = LOCAL_ORDERS_PUSH_FORWARD;
    w.po_intelligence = PO_MODERATE;
    move_po_formation(w, 0);
    EXPECT_EQ(count_sub_units(w, far), 0);

    w.po_intelligence = PO_STRONG;
    move_po_formation(w, 0);
    EXPECT_EQ(count_sub_units(w, far), 3);
    EXPECT_EQ(count_sub_units(w, near), 0);
    expect_invariants();
}
