#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "opponent/reserve_locations.h"
#include "opponent/supported_formation.h"
#include "opponent_fixture.h"
#include "world/helpers.h"

namespace {

// An Independent formation 0 of force 0 (units 3, 4, 5 at 5,6) with objectives down
// column 5, and three candidates whose paths run down columns 7, 8 and 9: their
// similarities are 3 x 2, 3 x 3 and 3 x 4.
class SupportedFormationTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        reset_supported_formation_cache();
        reset_objective_sub_rules();
        for (int u : {3, 4, 5, 6})
            add(u, INFANTRY, 5, 6);
        make_formation(0, 0, {3, 4, 5, 6});
        w.formations[0][0].orders = FORMATION_ORDERS_INDEPENDENT;
        set_objectives(0, 0, {{5, 5}, {5, 10}, {5, 15}});
        for (int f = 1; f <= 3; ++f) {
            add(9 + f, INFANTRY, 6 + f, 6 + f);
            make_formation(0, f, {9 + f});
            set_objectives(0, f, {{6 + f, 5}, {6 + f, 15}});
        }
        w.current_force = 0;
        w.current_formation = 0;
        open_log();
    }
    void TearDown() override
    {
        reset_supported_formation_cache();
        OpponentTest::TearDown();
    }
    int chosen_for(int unit)
    {
        w.current_unit = unit;
        return choose_supported_formation(w);
    }
};

}  // namespace

TEST_F(SupportedFormationTest, UnitsSpreadOverTheThreeMostSimilarFormations)
{
    EXPECT_EQ(get_path_similarity(w, 0, 1), 6);
    EXPECT_EQ(get_path_similarity(w, 0, 2), 9);
    EXPECT_EQ(get_path_similarity(w, 0, 3), 12);
    EXPECT_EQ(chosen_for(3), 1);
    EXPECT_EQ(chosen_for(4), 2);
    EXPECT_EQ(chosen_for(5), 3);
    EXPECT_EQ(chosen_for(6), 1);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 4) + " will support formation " +
                       std::string(field_text(w.formations[0][2].name)) + ". Path similarity value=9."));

    // A candidate more than twice as far as the best drops out; with one left the
    // units follow their own formation.
    reset_supported_formation_cache();
    set_objectives(0, 3, {{19, 5}, {19, 15}});
    EXPECT_EQ(chosen_for(5), 2);  // two candidates: 5 mod 2
    reset_supported_formation_cache();
    set_objectives(0, 2, {{18, 5}, {18, 15}});
    EXPECT_EQ(chosen_for(5), 0);
    // Independent formations are never supported.
    reset_supported_formation_cache();
    set_objectives(0, 2, {{8, 5}, {8, 15}});
    w.formations[0][2].orders = FORMATION_ORDERS_INDEPENDENT;
    EXPECT_EQ(chosen_for(4), 0);
}

TEST_F(SupportedFormationTest, SupportUnitsAndMissingPaths)
{
    // A candidate without a path (one objective on the map) costs 425 for each of
    // the current formation's objectives on the map.
    set_objectives(0, 2, {{8, 5}});
    EXPECT_EQ(get_path_similarity(w, 0, 2), 3 * 425);
    set_objectives(0, 0, {{5, 5}, {NO_LOCATION, NO_LOCATION}, {5, 15}});
    EXPECT_EQ(get_path_similarity(w, 0, 1), 2 * 2);

    // Four support units and one other: the formation supports nobody.
    set_objectives(0, 0, {{5, 5}, {5, 10}, {5, 15}});
    set_objectives(0, 2, {{8, 5}, {8, 15}});
    for (int u : {4, 5, 6, 7})
        add(u, ARTILLERY, 5, 6);
    make_formation(0, 0, {3, 4, 5, 6, 7});
    w.formations[0][0].orders = FORMATION_ORDERS_INDEPENDENT;
    EXPECT_EQ(chosen_for(3), 0);
    // Two support units and one other still support.
    reset_supported_formation_cache();
    take_off(6);
    take_off(7);
    EXPECT_EQ(chosen_for(3), 1);
}

TEST_F(SupportedFormationTest, TheListLastsOneMoveOfOneForceAndFormation)
{
    opponent_state().po_move_serial = 7;
    EXPECT_EQ(chosen_for(3), 1);

    // Force 2's formation 0 has no candidate: it never reuses force 1's list.
    add(2003, INFANTRY, 12, 12);
    make_formation(1, 0, {2003});
    w.formations[1][0].orders = FORMATION_ORDERS_INDEPENDENT;
    set_objectives(1, 0, {{12, 5}, {12, 15}});
    w.current_force = 1;
    EXPECT_EQ(chosen_for(2003), 0);
    w.current_force = 0;
    EXPECT_EQ(chosen_for(3), 1);

    // Within the move the list is reused although formation 1 has left the map.
    take_off(10);
    EXPECT_EQ(chosen_for(6), 1);

    // The next move recomputes without formation 1: of two candidates the empty
    // third entry (16575) takes one away, and the unit follows its own formation.
    opponent_state().po_move_serial = 8;
    EXPECT_EQ(chosen_for(6), 0);
}

TEST_F(SupportedFormationTest, PathsLeaveTheSharedRouteAsItWas)
{
    w.route[0] = {5, 6, 0};
    w.route[1] = {5, 7, 3};
    w.route[2] = {NO_LOCATION, NO_LOCATION, ROUTE_IMPASSABLE};
    w.route_owner = {route_writer::plan_route, 3, 5, 7};
    route_step before[ROUTE_CAPACITY];
    std::memcpy(before, w.route, sizeof before);
    EXPECT_EQ(chosen_for(3), 1);
    EXPECT_EQ(std::memcmp(before, w.route, sizeof before), 0);
    EXPECT_EQ(w.route_owner.writer, route_writer::plan_route);
    EXPECT_EQ(w.route_owner.unit, 3);

    // The path joins the lines, each shared end point once.
    set_objectives(0, 1, {{7, 5}, {7, 8}, {7, 10}});
    const std::vector<hex_pos>& path = get_objective_path(w, 0, 1);
    ASSERT_EQ(path.size(), 6u);
    EXPECT_EQ(path.front(), (hex_pos{7, 5}));
    EXPECT_EQ(path[3], (hex_pos{7, 8}));
    EXPECT_EQ(path.back(), (hex_pos{7, 10}));
}
