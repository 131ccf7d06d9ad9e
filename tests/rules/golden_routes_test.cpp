// Whole routes on a hand-painted 30 x 30 map, locked to hold the planner's
// behaviour: a river with one road bridge, a rail line, roads, an improved
// road, forest, hills and a town.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules_fixture.h"
#include "shortest_path.h"
#include "world/geometry.h"
#include "world/painting.h"
#include "world/unit_types.h"

namespace {

constexpr int MOVER = 0;

class GoldenRoutesTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        w.map_max_x = w.map_max_y = 29;
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        for (weather_zone& z : w.weather_zones)
            z.temperature = 5;
        for (int x = 18; x <= 24; ++x)
            for (int y = 2; y <= 8; ++y)
                paint_hex_forest(w, x, y, TERRAIN_FOREST);
        for (int x = 8; x <= 12; ++x)
            for (int y = 14; y <= 18; ++y)
                paint_hex_hills(w, x, y);
        for (int x = 21; x <= 23; ++x)
            for (int y = 14; y <= 16; ++y)
                paint_hex_urban(w, x, y, x == 22 && y == 15 ? TERRAIN_DENSE_URBAN : TERRAIN_URBAN);
        for (int y = 0; y <= 29; ++y)
            paint_hex_river(w, 15, y);
        // The road of row 10 bridges the river; the rail of row 22 crosses it too.
        for (int x = 2; x <= 28; ++x)
            paint_hex_road(w, x, 10, TERRAIN_ROAD);
        for (int y = 0; y <= 29; ++y)
            paint_hex_road(w, 5, y, TERRAIN_IMPROVED_ROAD);
        for (int x = 0; x <= 29; ++x)
            paint_hex_rail(w, x, 22);
        // The paint steps leave the feature sides to the editor's recomputation.
        for (int x = 0; x <= 29; ++x)
            for (int y = 0; y <= 29; ++y)
                for (int kind = 1; kind <= TERRAIN_BROKEN_RAIL; ++kind)
                    update_hex_feature_masks(w, x, y, kind);
        for (int i = 0; i < MAP_CELLS; ++i)
            w.hex_stack_top[i] = MAX_UNITS;
    }

    // A mover of the given class, or -1 when no equipment type gives it.
    int place_mover(int x, int y, int movement_class)
    {
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
            if (!is_equipment_type_valid(t) || !(equipment_types[t].flags & EQUIPMENT_FLAG_ACTIVE))
                continue;
            add_unit(MOVER, 1, {{t, 10}}, x, y);
            w.units[MOVER].movement_left = w.units[MOVER].movement_full = 200;
            w.units[MOVER].flags = UNIT_FLAG_ACTED;
            if (get_unit_class(w, MOVER) == movement_class)
                return MOVER;
        }
        return -1;
    }

    static std::string describe(const World& w)
    {
        std::string s;
        int n = count_route_entries(w);
        for (int i = 1; i < n; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%d,%d:%d", i > 1 ? " " : "", w.route[i].x, w.route[i].y, w.route[i].cost);
            s += buf;
        }
        return s;
    }
};

struct Plan {
    int x0, y0, x1, y1, movement_class;
    int shortest;       // the cost of a shortest path
    const char* route;  // "x,y:cost" per step after the start
};

}  // namespace

TEST_F(GoldenRoutesTest, PlansAreLocked)
{
    // The walk never steps farther from the goal, so it crosses the hills where a
    // wider way round is cheaper; every other plan costs the shortest path.
    const Plan plans[] = {
        // Along the road and over its bridge: 1 a step for both classes.
        {2, 10, 27, 10, MOVEMENT_CLASS_FOOT, 25,
         "3,10:1 4,10:1 5,10:1 6,10:1 7,10:1 8,10:1 9,10:1 10,10:1 11,10:1 12,10:1 13,10:1 14,10:1 15,10:1 16,10:1 "
         "17,10:1 18,10:1 19,10:1 20,10:1 21,10:1 22,10:1 23,10:1 24,10:1 25,10:1 26,10:1 27,10:1"},
        {2, 10, 27, 10, MOVEMENT_CLASS_MOTORIZED, 25,
         "3,10:1 4,10:1 5,10:1 6,10:1 7,10:1 8,10:1 9,10:1 10,10:1 11,10:1 12,10:1 13,10:1 14,10:1 15,10:1 16,10:1 "
         "17,10:1 18,10:1 19,10:1 20,10:1 21,10:1 22,10:1 23,10:1 24,10:1 25,10:1 26,10:1 27,10:1"},
        // Down the improved road, across the road and the rail.
        {5, 2, 5, 27, MOVEMENT_CLASS_FOOT, 25,
         "5,3:1 5,4:1 5,5:1 5,6:1 5,7:1 5,8:1 5,9:1 5,10:1 5,11:1 5,12:1 5,13:1 5,14:1 5,15:1 5,16:1 5,17:1 5,18:1 "
         "5,19:1 5,20:1 5,21:1 5,22:1 5,23:1 5,24:1 5,25:1 5,26:1 5,27:1"},
        {5, 2, 5, 27, MOVEMENT_CLASS_MOTORIZED, 25,
         "5,3:1 5,4:1 5,5:1 5,6:1 5,7:1 5,8:1 5,9:1 5,10:1 5,11:1 5,12:1 5,13:1 5,14:1 5,15:1 5,16:1 5,17:1 5,18:1 "
         "5,19:1 5,20:1 5,21:1 5,22:1 5,23:1 5,24:1 5,25:1 5,26:1 5,27:1"},
        // Fording the river (+2) beats the bridge six rows south; three forest hexes.
        {10, 5, 20, 5, MOVEMENT_CLASS_FOOT, 18,
         "11,5:1 12,4:1 13,4:1 14,3:1 15,4:3 16,3:1 17,4:1 18,4:3 19,5:3 20,5:3"},
        {10, 5, 20, 5, MOVEMENT_CLASS_MOTORIZED, 28,
         "11,5:2 12,4:2 13,4:2 14,3:2 15,4:4 16,3:2 17,4:2 18,4:4 19,5:4 20,5:4"},
        // Straight over the hills (the way round costs 11 and 22).
        {6, 16, 13, 16, MOVEMENT_CLASS_FOOT, 11, "7,16:1 8,15:2 9,15:2 10,14:2 11,15:2 12,15:2 13,16:1"},
        {6, 16, 13, 16, MOVEMENT_CLASS_MOTORIZED, 22, "7,16:2 8,15:4 9,15:4 10,14:4 11,15:4 12,15:4 13,16:2"},
        // Past the town's dense centre, through one of its urban hexes.
        {20, 20, 22, 13, MOVEMENT_CLASS_MOTORIZED, 16,
         "20,19:2 20,18:2 20,17:2 20,16:2 20,15:2 20,14:2 21,14:2 22,13:2"},
        // The rail is no road: a motorised unit walks beside it and fords the river.
        {3, 22, 28, 22, MOVEMENT_CLASS_MOTORIZED, 52,
         "4,21:2 5,21:2 6,20:2 7,20:2 8,19:2 9,19:2 10,19:2 11,19:2 12,19:2 13,19:2 14,18:2 15,18:4 16,17:2 17,17:2 "
         "18,17:2 19,18:2 20,18:2 21,19:2 22,19:2 23,20:2 24,20:2 25,21:2 26,21:2 27,22:2 28,22:2"},
        {13, 26, 17, 26, MOVEMENT_CLASS_FOOT, 6, "14,25:1 15,26:3 16,25:1 17,26:1"},
    };
    for (bool memo : {true, false}) {
        set_route_step_memo(memo);
        for (const Plan& p : plans) {
            ASSERT_EQ(place_mover(p.x0, p.y0, p.movement_class), MOVER) << "class " << p.movement_class;
            plan_route(w, p.x0, p.y0, p.x1, p.y1, MOVER, 1);
            EXPECT_EQ(describe(w), p.route) << p.x0 << "," << p.y0 << " -> " << p.x1 << "," << p.y1 << " class "
                                            << p.movement_class << " memo " << memo;
            EXPECT_TRUE(w.route[0].x == p.x0 && w.route[0].y == p.y0);
            int n = count_route_entries(w);
            EXPECT_TRUE(w.route[n].x == NO_LOCATION && w.route[n].cost == ROUTE_IMPASSABLE);
            if (memo) {
                EXPECT_EQ(shortest_step_cost(w, p.x0, p.y0, p.x1, p.y1, MOVER), p.shortest);
            }
        }
    }
    set_route_step_memo(true);
}
