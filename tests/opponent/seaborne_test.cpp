#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "opponent/formation_moves.h"
#include "opponent/seaborne.h"
#include "opponent_fixture.h"
#include "rules/reach.h"
#include "rules/routes.h"
#include "world/draw_trace.h"
#include "world/ownership.h"

namespace {

// Two islands: columns 0..5 and 9..19, deep water between. Infantry of
// formation 0 on the western one at (5, 10); the whole map is force 1's.
class SeaborneTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        for (int x = 6; x <= 8; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
        add(1, INFANTRY, 5, 10);
        w.units[1].movement_left = 50;
        make_formation(0, 0, {1});
        w.formations[0][0].status = FORMATION_STATUS_READY;
        w.current_unit = 1;
        w.current_formation = 0;
        forward(LOCAL_ORDERS_PUSH_FORWARD, PO_ORDERS_ADVANCE);
    }
    void forward(int local, int general)
    {
        opponent_state().po_local_orders = local;
        opponent_state().po_general_orders = general;
    }
    void at_sea(int x, int y)
    {
        add(1, INFANTRY, x, y);
        w.units[1].status = UNIT_STATUS_SEA_TRANSPORT;
        w.units[1].movement_left = 50;
    }
    objective_triple find()
    {
        unit_record before;
        std::memcpy(&before, &w.units[1], sizeof before);
        const objective_triple o = find_seaborne_objective(w, 1);
        EXPECT_EQ(std::memcmp(&before, &w.units[1], sizeof before), 0);
        EXPECT_TRUE(are_reach_marks_clear(w));
        expect_invariants();
        return o;
    }
};

}  // namespace

TEST_F(SeaborneTest, ForwardObjectiveWhenTheTargetIsReachableOverland)
{
    set_objectives(0, 0, {{2, 2}, {3, 5}});
    set_hex_owner(w, 3, 5, 1);
    open_log();
    // Asked for a unit on land (the embarkation test) and for one at sea off the island.
    EXPECT_EQ(find(), (objective_triple{3, 5, 10}));
    at_sea(6, 10);
    EXPECT_EQ(find(), (objective_triple{3, 5, 10}));
    close_po_log(w);
    const std::string name = po_unit_name(w, 1);
    EXPECT_TRUE(logged("PO unit " + name + " found no seaborne objective."));
    EXPECT_TRUE(logged("PO unit " + name + " seeking forward seaborne objective at 3,5."));
    EXPECT_FALSE(logged("PO unit " + name + " is isolated by water from 3,5."));

    // Only under Push forward or Lunge forward.
    forward(LOCAL_ORDERS_MOVE_FORWARD, PO_ORDERS_ADVANCE);
    EXPECT_EQ(find(), NO_OBJECTIVE);
    forward(LOCAL_ORDERS_LUNGE_FORWARD, PO_ORDERS_BANZAI);
    EXPECT_EQ(find(), (objective_triple{3, 5, 10}));
}

TEST_F(SeaborneTest, RetreatSailsOnlyWhileObjectiveZeroIsOpen)
{
    forward(LOCAL_ORDERS_PUSH_FORWARD, PO_ORDERS_RETREAT);
    set_objectives(0, 0, {{2, 2}, {3, 5}});
    set_hex_owner(w, 3, 5, 1);
    EXPECT_EQ(find(), NO_OBJECTIVE);
    set_hex_owner(w, 2, 2, 1);
    EXPECT_EQ(find(), (objective_triple{2, 2, 10}));
    // Every objective owned (none captured this turn): nothing is open.
    own_all(0);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            at(x, y).turn_marks = 0;
    forward(LOCAL_ORDERS_PUSH_FORWARD, PO_ORDERS_ADVANCE);
    EXPECT_EQ(find(), NO_OBJECTIVE);
}

TEST_F(SeaborneTest, TransitPointMustBeAPortOrDeepWaterReachedFromTheTarget)
{
    // The target (16, 10) lies on the eastern island; the unit is at sea between
    // the islands, and (7, 3) is an islet.
    set_hex_owner(w, 16, 10, 1);
    at_sea(7, 10);
    at(7, 3).set_terrain(TERRAIN_DEEP_WATER, 0);
    struct Case {
        const char* what;
        int x, y;
        bool port, transit;
    } cases[] = {
        {"a port on the target's island", 9, 12, true, true},
        {"land on the target's island", 13, 10, false, false},
        {"deep water", 7, 5, false, false},
        {"a port on the islet", 7, 3, true, false},
    };
    for (const Case& c : cases) {
        at(13, 10).flags = at(9, 12).flags = at(7, 3).flags = 0;
        if (c.port)
            at(c.x, c.y).flags |= HEX_ANCHORAGE;
        set_objectives(0, 0, {{2, 2}, {c.x, c.y}, {16, 10}});
        open_log();
        const objective_triple o = find();
        close_po_log(w);
        const std::string name = po_unit_name(w, 1);
        EXPECT_TRUE(logged("PO unit " + name + " is isolated by water from 16,10.")) << c.what;
        if (c.transit) {
            EXPECT_EQ(o, (objective_triple{c.x, c.y, 0})) << c.what;
            EXPECT_GT(route_planned_for(w, 1, c.x, c.y), 0) << c.what;
            EXPECT_TRUE(
                logged(po_format("PO unit %s found transit seaborne objective at %d,%d.", name.c_str(), c.x, c.y)));
        } else {
            // No transit: the forward rule sails for the first open objective, the target.
            EXPECT_EQ(o, (objective_triple{16, 10, 10})) << c.what;
        }
    }
}

TEST_F(SeaborneTest, LandTargetGetsTheUnitsOwnRoute)
{
    set_objectives(0, 0, {{2, 2}, {14, 10}});
    set_hex_owner(w, 14, 10, 1);
    add(UNITS_PER_FORCE, INFANTRY, 14, 10);
    // Asked on land (whether to embark): no route is planned for it.
    plan_route(w, 2, 2, 3, 3, 1, 0);
    const route_claim before = w.route_owner;
    EXPECT_EQ(find(), (objective_triple{14, 10, 10}));
    EXPECT_EQ(w.route_owner.goal_x, before.goal_x);
    EXPECT_EQ(w.route_owner.goal_y, before.goal_y);
    // At sea: the result is the hex itself, and the route left is the unit's own
    // plan towards it, never an older one. A sea-transported unit enters no land
    // hex but a port, so the move order finds no step into it to follow.
    at_sea(7, 10);
    EXPECT_EQ(find(), (objective_triple{14, 10, 10}));
    EXPECT_EQ(w.route_owner.unit, 1);
    EXPECT_EQ(w.route_owner.goal_x, 14);
    EXPECT_EQ(w.route_owner.goal_y, 10);
    EXPECT_EQ(route_planned_for(w, 1, 14, 10), 0);
    // A port target is reached and the unit stops on it.
    at(9, 10).flags |= HEX_ANCHORAGE;
    set_objectives(0, 0, {{2, 2}, {9, 10}});
    set_hex_owner(w, 9, 10, 1);
    take_off(UNITS_PER_FORCE);
    EXPECT_EQ(find(), (objective_triple{9, 10, 0}));
    EXPECT_GT(route_planned_for(w, 1, 9, 10), 0);
}

TEST_F(SeaborneTest, AreaLabelsMatchThePlainReading)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 40; ++round) {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                c.set_terrain(TERRAIN_DEEP_WATER, rng() % 3 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.set_terrain(TERRAIN_DUNES, rng() % 8 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.flags = rng() % 6 == 0 ? HEX_ANCHORAGE : 0;
                set_hex_owner(w, x, y, rng() % 3 == 0 ? 1 : 0);
            }
        add(1, INFANTRY, int(rng() % 20), int(rng() % 20));
        w.units[1].status = rng() % 2 ? UNIT_STATUS_SEA_TRANSPORT : UNIT_STATUS_MOBILE;
        w.units[1].movement_left = int(rng() % 30);
        formation_record& f = w.formations[0][0];
        for (int k = 0; k < FORMATION_OBJECTIVES; ++k)
            f.objectives[k] = k < 6 ? formation_objective{int(rng() % 20), int(rng() % 20), k}
                                    : formation_objective{NO_LOCATION, NO_LOCATION, 0};
        static constexpr int locals[] = {LOCAL_ORDERS_PUSH_FORWARD, LOCAL_ORDERS_LUNGE_FORWARD,
                                         LOCAL_ORDERS_CONSOLIDATE};
        forward(locals[rng() % 3], int(rng() % 5));

        auto searched = [&](auto search) {
            return [&, search] {
                const objective_triple r = search(w, 1);
                EXPECT_TRUE(are_reach_marks_clear(w));
                return r;
            };
        };
        expect_same_search(searched(find_seaborne_objective_reference), searched(find_seaborne_objective), round);
        expect_invariants();
    }
}
