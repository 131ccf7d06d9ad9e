#include <gtest/gtest.h>

#include <cstring>

#include "opponent/fords.h"
#include "opponent/supported_formation.h"
#include "opponent_fixture.h"
#include "world/ownership.h"

namespace {

// Formation 0 of force 0 (unit 1 at 5,1) with objectives 2,2, 2,8 and 2,14 down
// column 2; force 0 owns rows 0..9, so objective 2 is the first open one.
class FordsTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        reset_supported_formation_cache();
        add(1, INFANTRY, 5, 1);
        make_formation(0, 0, {1});
        set_objectives(0, 0, {{2, 2}, {2, 8}, {2, 14}});
        w.current_unit = 1;
        w.current_force = 0;
        w.current_formation = 0;
        own_all(1);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= 9; ++y)
                set_hex_owner(w, x, y, 0);
        open_log();
    }
    void TearDown() override
    {
        reset_supported_formation_cache();
        OpponentTest::TearDown();
    }
    void put(int x, int y, int kind) { at(x, y).set_terrain(kind, HEXSIDE_ALL); }
    objective_triple ford(int major) { return find_needed_ford_hex(w, major); }
    const objective_triple own{5, 1, 0};
};

}  // namespace

TEST_F(FordsTest, CrossingNearestTheFrontByKind)
{
    put(2, 4, TERRAIN_RIVER);
    put(2, 11, TERRAIN_RIVER);
    put(2, 12, TERRAIN_RIVER);
    put(2, 9, TERRAIN_SUPER_RIVER);
    put(2, 9, TERRAIN_ROAD);
    put(2, 5, TERRAIN_SUPER_RIVER);
    // The segment before the first open objective first, from its rear end.
    EXPECT_EQ(ford(0), (objective_triple{2, 11, 0}));
    EXPECT_EQ(ford(1), (objective_triple{2, 9, 0}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " seeks ford along line from 2,8 to 2,14."));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " finds ford1 at 2,9."));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " finds ford2 at 2,11."));
    // A destroyed bridge is an ordinary crossing, whatever it spans.
    at(2, 9).flags |= HEX_BRIDGE_DESTROYED;
    EXPECT_EQ(ford(0), (objective_triple{2, 9, 0}));
    // ... but not a major one: with no super river left, the older segment's
    // ordinary river is no major crossing either.
    at(2, 9).set_terrain(TERRAIN_SUPER_RIVER, 0);
    at(2, 5).set_terrain(TERRAIN_SUPER_RIVER, 0);
    put(2, 9, TERRAIN_RIVER);
    EXPECT_EQ(ford(1), own);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " did not find ford location (5,1)."));
    // The older segment is searched once the newer one has no crossing.
    for (int y : {9, 11, 12})
        at(2, y).set_terrain(TERRAIN_RIVER, 0);
    EXPECT_EQ(ford(0), (objective_triple{2, 4, 0}));
}

TEST_F(FordsTest, NoFordWhenAllOrNoneOfTheObjectivesAreOwned)
{
    put(2, 4, TERRAIN_RIVER);
    put(2, 11, TERRAIN_RIVER);
    w.route[0] = {5, 1, 0};
    w.route[1] = {5, 2, 1};
    w.route[2] = {NO_LOCATION, NO_LOCATION, ROUTE_IMPASSABLE};
    route_step before[ROUTE_CAPACITY];
    std::memcpy(before, w.route, sizeof before);
    own_all(0);
    EXPECT_EQ(ford(0), own);
    own_all(1);
    EXPECT_EQ(ford(0), own);
    // The hex lines leave the route as it was.
    for (int y = 0; y <= 9; ++y)
        set_hex_owner(w, 2, y, 0);
    EXPECT_EQ(ford(0), (objective_triple{2, 11, 0}));
    EXPECT_EQ(std::memcmp(before, w.route, sizeof before), 0);
}

TEST_F(FordsTest, AnIndependentFormationSearchesThePathItFollows)
{
    // Candidates down columns 3, 4 and 5 (similarities 3, 6, 9): the third is more
    // than twice the first away, so unit 1 follows the second, formation 2.
    w.formations[0][0].orders = FORMATION_ORDERS_INDEPENDENT;
    for (int f = 1; f <= 3; ++f) {
        add(10 + f, INFANTRY, 2 + f, 5);
        make_formation(0, f, {10 + f});
        set_objectives(0, f, {{2 + f, 2}, {2 + f, 8}, {2 + f, 14}});
    }
    put(2, 11, TERRAIN_RIVER);
    put(4, 12, TERRAIN_RIVER);
    EXPECT_EQ(ford(0), (objective_triple{4, 12, 0}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " seeks ford along line from 4,8 to 4,14."));
}
