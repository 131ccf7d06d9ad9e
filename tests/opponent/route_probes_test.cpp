#include <gtest/gtest.h>

#include <vector>

#include "opponent/route_probes.h"
#include "opponent_fixture.h"
#include "rules/routes.h"
#include "world/geometry.h"
#include "world/ownership.h"

namespace {

class RouteProbesTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        add(1, INFANTRY, 5, 2);
        w.current_unit = 1;
        w.current_force = 0;
    }
    // The unit's hex, then the steps (cost 1 unless given), then the end entry.
    void set_route(std::initializer_list<route_step> steps)
    {
        std::vector<route_step> all{{w.units[1].x, w.units[1].y, 0}};
        all.insert(all.end(), steps);
        write_route(all);
    }
    void write_route(const std::vector<route_step>& steps)
    {
        ASSERT_LT(steps.size(), size_t(ROUTE_CAPACITY));
        size_t i = 0;
        for (; i < steps.size(); ++i)
            w.route[i] = steps[i];
        w.route[i] = {NO_LOCATION, NO_LOCATION, ROUTE_IMPASSABLE};
    }
    objective_triple stop(int mode) { return get_route_stop(w, mode); }
    static objective_triple hex(int x, int y) { return {x, y, 0}; }
};

}  // namespace

TEST_F(RouteProbesTest, RouteStopTable)
{
    const objective_triple own = hex(5, 2);
    // Step 1 into an enemy stack: modes 0 and 2 stay on the unit's hex.
    add(2001, INFANTRY, 5, 3);
    set_route({{5, 3, ROUTE_ENEMY_HEX}, {5, 4, 1}});
    EXPECT_EQ(stop(0), own);
    EXPECT_EQ(stop(2), own);
    // An enemy stack the planner did not mark: mode 2 stops on it, mode 0 goes on.
    set_route({{5, 3, 1}, {5, 4, 1}});
    EXPECT_EQ(stop(2), hex(5, 3));
    EXPECT_EQ(stop(0), hex(5, 4));
    take_off(2001);
    // An impassable step ends every mode before it.
    set_route({{5, 3, 1}, {5, 4, ROUTE_IMPASSABLE}, {5, 5, 1}});
    EXPECT_EQ(stop(0), hex(5, 3));
    // An empty route: the unit's own hex.
    set_route({});
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(stop(mode), own);

    // (5, 4) holds an own unit and is next to the enemy at (6, 4); (4, 4) is not.
    add(2002, INFANTRY, 6, 4);
    ASSERT_TRUE(is_hex_adjacent(5, 4, 6, 4));
    ASSERT_FALSE(is_hex_adjacent(5, 3, 6, 4));
    ASSERT_FALSE(is_hex_adjacent(4, 4, 6, 4));
    add(2, INFANTRY, 5, 4);
    set_route({{5, 3, 1}, {5, 4, 1}, {4, 4, 1}});
    EXPECT_EQ(stop(1), hex(5, 4));
    EXPECT_EQ(stop(3), hex(4, 4));
    take_off(2);
    EXPECT_EQ(stop(3), hex(5, 3));  // the same hex without own units stops mode 3 before it
    take_off(2002);

    // An empty hex owned by the enemy: mode 3 gives the hex before it.
    set_hex_owner(w, 5, 4, 1);
    set_route({{5, 3, 1}, {5, 4, 1}, {5, 5, 1}});
    EXPECT_EQ(stop(3), hex(5, 3));
    EXPECT_EQ(stop(0), hex(5, 5));
    set_hex_owner(w, 5, 3, 1);
    EXPECT_EQ(stop(3), own);  // step 0 when the first step is contested
}

TEST_F(RouteProbesTest, WalkEndsAtStep423)
{
    std::vector<route_step> steps{{5, 2, 0}};
    for (int i = 1; i <= ROUTE_MAX_STEPS; ++i)
        steps.push_back(i % 2 ? route_step{5, 3, 1} : route_step{5, 4, 1});
    write_route(steps);
    EXPECT_EQ(stop(0), hex(5, 3));  // step 423; step 424 would be (5, 4)
}

TEST_F(RouteProbesTest, RouteBeginsAtUnit)
{
    struct Case {
        int x0, y0, x1, y1, cost, begins;
    } cases[] = {
        {5, 2, 5, 3, 1, 1},
        {5, 2, 5, 3, ROUTE_ENEMY_HEX, 1},  // a one-step attack route
        {5, 2, 5, 3, ROUTE_IMPASSABLE, 0},
        {5, 3, 5, 4, 1, 0},  // not from the unit's hex
        {5, 2, 5, 4, 1, 0},  // not a neighbour
        {5, 2, 6, 1, 1, 1},  // odd column: the row above
        {5, 2, 6, 3, 1, 0},
        {5, 2, 25, 2, 1, 0},  // off the map
    };
    for (const Case& c : cases) {
        write_route({{c.x0, c.y0, 0}, {c.x1, c.y1, c.cost}});
        EXPECT_EQ(route_begins_at_unit(w), c.begins) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
    add(3, INFANTRY, 4, 4);
    w.current_unit = 3;
    write_route({{4, 4, 0}, {5, 5, 1}});  // even column: the row below
    EXPECT_EQ(route_begins_at_unit(w), 1);
    write_route({{4, 4, 0}, {5, 3, 1}});
    EXPECT_EQ(route_begins_at_unit(w), 0);
    take_off(3);
    EXPECT_EQ(route_begins_at_unit(w), 0);  // not on the map
}

TEST_F(RouteProbesTest, ApproachObjective)
{
    // Reachable: the target stays although the route the check planned ends elsewhere.
    opponent_rules().can_reach_hex = [this](World&, int, int, int) {
        set_route({{5, 3, 1}});
        return 1;
    };
    objective_triple target{5, 8, 7};
    EXPECT_EQ(approach_objective(w, target), 1);
    EXPECT_EQ(target, (objective_triple{5, 8, 7}));

    // Not reachable this turn but the route begins at the unit: its last passable step.
    opponent_rules().can_reach_hex = [this](World&, int, int, int) {
        set_route({{5, 3, 1}, {5, 4, 1}, {5, 5, ROUTE_IMPASSABLE}});
        return 0;
    };
    EXPECT_EQ(approach_objective(w, target), 1);
    EXPECT_EQ(target, hex(5, 4));

    // No route from the check: a plain route is planned, and the target becomes
    // its first step held by the enemy.
    opponent_rules().can_reach_hex = [](World& w, int, int x, int y) {
        set_empty_route(w, x, y);
        return 0;
    };
    add(2001, INFANTRY, 5, 6);
    target = {5, 8, 7};
    EXPECT_EQ(approach_objective(w, target), 1);
    EXPECT_TRUE(route_begins_at_unit(w));
    EXPECT_EQ(target, stop(2));
    EXPECT_EQ(target, hex(5, 6));

    // A unit on an island gets no route: 0, the target unchanged.
    for (hex_pos p : get_hex_neighbours(5, 2))
        at(p.x, p.y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    target = {5, 8, 7};
    EXPECT_EQ(approach_objective(w, target), 0);
    EXPECT_EQ(target, (objective_triple{5, 8, 7}));
}
