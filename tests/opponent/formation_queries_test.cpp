#include <gtest/gtest.h>

#include "opponent/formation_queries.h"
#include "opponent_fixture.h"
#include "world/ownership.h"

namespace {

class FormationQueriesTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        make_formation(0, 0, {});
        w.current_formation = 0;
        opponent_state().po_search_radius = 3;
    }
    void own_rows(int force, int y0, int y1)
    {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = y0; y <= y1; ++y)
                set_hex_owner(w, x, y, force);
    }
};

}  // namespace

TEST_F(FormationQueriesTest, ObjectivePathQueries)
{
    // No objective on the map: every query answers 39.
    set_objectives(0, 0, {});
    EXPECT_EQ(find_first_unowned_objective(w, 0), NO_OBJECTIVE_INDEX);
    EXPECT_EQ(find_first_open_objective(w), NO_OBJECTIVE_INDEX);
    EXPECT_EQ(find_last_owned_objective(w), NO_OBJECTIVE_INDEX);
    EXPECT_EQ(find_last_secure_objective(w), NO_OBJECTIVE_INDEX);

    // Entries off the map are skipped wherever they stand.
    set_objectives(0, 0, {{2, 2}, {NO_LOCATION, NO_LOCATION}, {4, 10}, {6, 16}});
    EXPECT_EQ(find_first_unowned_objective(w, 0), NO_OBJECTIVE_INDEX);  // all owned
    EXPECT_EQ(find_first_open_objective(w), NO_OBJECTIVE_INDEX);
    EXPECT_EQ(find_last_owned_objective(w), 3);
    at(4, 10).turn_marks |= HEX_CAPTURED;  // captured this turn: open although owned
    EXPECT_EQ(find_first_open_objective(w), 2);
    set_hex_owner(w, 6, 16, 1);
    EXPECT_EQ(find_first_unowned_objective(w, 0), 3);
    EXPECT_EQ(find_last_owned_objective(w), 2);
    EXPECT_EQ(find_first_open_objective(w), 2);
    at(4, 10).turn_marks = 0;
    EXPECT_EQ(find_first_open_objective(w), 3);
    // The formation named, not the current one.
    EXPECT_EQ(find_first_unowned_objective(w, 1), NO_OBJECTIVE_INDEX);

    // Index 39 and formations outside the tables are never read.
    EXPECT_EQ(formation_objective_at(w, 0, 0, NO_OBJECTIVE_INDEX), nullptr);
    EXPECT_EQ(formation_objective_at(w, 0, NO_FORMATION, 0), nullptr);
    EXPECT_EQ(formation_objective_at(w, 2, 0, 0), nullptr);
    w.current_formation = NO_FORMATION;
    EXPECT_EQ(find_last_owned_objective(w), NO_OBJECTIVE_INDEX);
    EXPECT_EQ(find_first_open_objective(w), NO_OBJECTIVE_INDEX);
}

TEST_F(FormationQueriesTest, LastSecureObjectiveLooksTowardsTheRear)
{
    // Objective 1 at (10, 9) with objective 0, not owned, to the north.
    set_objectives(0, 0, {{10, 2}, {10, 9}});
    set_hex_owner(w, 10, 2, 1);
    own_rows(1, 11, 19);  // the enemy south of objective 1, away from the rear
    EXPECT_EQ(find_last_secure_objective(w), 1);

    own_rows(0, 10, 19);
    own_rows(1, 6, 8);  // the mirrored fixture: the enemy between it and the rear
    set_hex_owner(w, 10, 2, 1);
    EXPECT_EQ(find_last_secure_objective(w), NO_OBJECTIVE_INDEX);

    // Only objective 0 secure (tested towards itself): 0.
    own_rows(0, 0, 19);
    own_rows(1, 9, 12);
    set_hex_owner(w, 10, 9, 0);
    EXPECT_EQ(find_last_secure_objective(w), 0);
}

TEST_F(FormationQueriesTest, SectorSecurity)
{
    // No own land hex: insecure even with no enemy near.
    own_rows(1, 0, 19);
    EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 5, SECTOR_TOLERANT_HALF, 3), 0);
    own_rows(0, 0, 19);
    EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 5, SECTOR_STRICT_NONE, 3), 1);

    // An occupied hex of the other force on the toward side: strict modes fail at
    // once, tolerant ones weigh it.
    set_hex_owner(w, 10, 8, 1);
    add(2001, INFANTRY, 10, 8);
    struct Case {
        int mode, secure;
    } cases[] = {{SECTOR_TOLERANT_HALF, 1}, {SECTOR_TOLERANT_THIRD, 1}, {SECTOR_STRICT_NONE, 0},
                 {SECTOR_STRICT_THIRD, 0},  {SECTOR_STRICT_ALL, 0},     {7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 5, c.mode, 3), c.secure) << "mode " << c.mode;
    // On the far side it is not in the sector.
    EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 15, SECTOR_STRICT_NONE, 3), 1);
    // Water hexes count for neither side.
    own_rows(1, 5, 9);
    take_off(2001);
    EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 5, SECTOR_TOLERANT_HALF, 3), 0);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 5; y <= 9; ++y)
            at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 5, SECTOR_STRICT_NONE, 3), 1);
}

TEST_F(FormationQueriesTest, ReserveRadius)
{
    std::initializer_list<int> units = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int u : units)
        add(u, INFANTRY, u, 3);
    make_formation(0, 0, units);
    opponent_state().po_search_radius = 7;
    EXPECT_EQ(reserve_radius(w), 4);
    opponent_state().po_search_radius = 2;
    EXPECT_EQ(reserve_radius(w), 2);  // the upper bound wins

    // Support units weigh half; small formations get at least 3.
    opponent_state().po_search_radius = 9;
    for (int u = 1; u <= 8; ++u)
        add(u, ARTILLERY, u, 3);
    EXPECT_EQ(reserve_radius(w), 3);
    make_formation(0, 0, {});
    EXPECT_EQ(reserve_radius(w), 3);
    for (int u = 1; u <= 8; ++u)
        add(u, INFANTRY, u, 3);
    for (int u = 9; u <= 30; ++u)
        add(u, INFANTRY, u % 20, 5 + u / 20);
    make_formation(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    EXPECT_EQ(reserve_radius(w), 9);
}
