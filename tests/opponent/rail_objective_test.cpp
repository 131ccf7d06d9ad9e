#include <gtest/gtest.h>

#include <cstring>

#include "opponent/formation_moves.h"
#include "opponent/rail_objective.h"
#include "opponent_fixture.h"
#include "world/geometry.h"
#include "world/ownership.h"

namespace {

// Infantry of formation 0 at (2, 10) with a full movement of 6; the formation's
// objectives run east along row 10; the whole map is owned and has rail.
class RailObjectiveTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).set_terrain(TERRAIN_RAIL, HEXSIDE_ALL);
        w.po_intelligence = PO_MODERATE;
        opponent_state().po_search_radius = 7;
        add(1, INFANTRY, 2, 10);
        w.units[1].movement_full = 6;
        w.units[1].movement_left = 4;
        make_formation(0, 0, {1});
        w.current_unit = 1;
        w.current_formation = 0;
    }
    void place(int x, int y)
    {
        add(1, INFANTRY, x, y);
        w.units[1].movement_full = 6;
        w.units[1].movement_left = 4;
    }
    // The approach rule plans towards a target; until it stands it answers 0.
    bool approach_stands()
    {
        objective_triple t{5, 10, 0};
        return plan_approach(w, t) != 0;
    }
    objective_triple find(int mode)
    {
        unit_record before;
        std::memcpy(&before, &w.units[1], sizeof before);
        const objective_triple found = find_rail_objective(w, mode);
        EXPECT_EQ(std::memcmp(&before, &w.units[1], sizeof before), 0) << "mode " << mode;
        expect_invariants();
        return found;
    }
};

}  // namespace

TEST_F(RailObjectiveTest, NoRailObjective)
{
    set_objectives(0, 0, {{2, 10}, {18, 10}});
    struct Case {
        const char* what;
        int intelligence, interdiction;
        bool on_map;
    } cases[] = {
        {"Weak", PO_WEAK, 0, true},
        {"enemy interdiction of 5 percent", PO_STRONG, 5, true},
        {"not on the map", PO_STRONG, 0, false},
    };
    for (const Case& c : cases) {
        w.po_intelligence = c.intelligence;
        w.theater_interdiction[1] = c.interdiction;
        if (!c.on_map)
            take_off(1);
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(find(mode), NO_OBJECTIVE) << c.what << ", mode " << mode;
    }
}

TEST_F(RailObjectiveTest, NearOrBehindObjectivesAreRejected)
{
    // Every owned objective within the unit's own 6 points: none.
    set_objectives(0, 0, {{2, 10}, {5, 10}, {8, 10}});
    EXPECT_EQ(find(0), NO_OBJECTIVE);
    EXPECT_EQ(find(1), NO_OBJECTIVE);
    // Far ones that lie behind the unit, which is nearer the next and the final objective.
    set_objectives(0, 0, {{2, 10}, {8, 10}, {14, 10}, {18, 10}});
    place(17, 10);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(find(mode), NO_OBJECTIVE) << "mode " << mode;
    // An objective the force does not own is never a rail objective.
    place(2, 10);
    set_hex_owner(w, 18, 10, 1);
    set_objectives(0, 0, {{2, 10}, {18, 10}});
    EXPECT_EQ(find(1), NO_OBJECTIVE);
}

TEST_F(RailObjectiveTest, AcceptsAnOwnedObjectiveBeyondReach)
{
    if (!approach_stands())
        GTEST_SKIP() << "the approach rule is not built yet";
    set_objectives(0, 0, {{2, 10}, {5, 10}, {16, 10}});
    // The approach moves the hex and keeps the objective's value.
    EXPECT_EQ(find(0), (objective_triple{16, 10, 10}));
    EXPECT_EQ(find(1), (objective_triple{16, 10, 10}));
    // In rail transport anything more than one hex ahead will do.
    w.units[1].status = UNIT_STATUS_RAIL_TRANSPORT;
    set_objectives(0, 0, {{2, 10}, {4, 10}});
    EXPECT_EQ(find(2), (objective_triple{4, 10, 10}));
    set_objectives(0, 0, {{2, 10}, {3, 10}});
    EXPECT_EQ(find(2), NO_OBJECTIVE);
}

TEST_F(RailObjectiveTest, ApproachStopMustBeFarEnough)
{
    if (!approach_stands())
        GTEST_SKIP() << "the approach rule is not built yet";
    // An enemy line in column 8: the approach stops in column 6, 4 hexes away,
    // which is half the movement (mode 0) but not all of it (mode 1).
    for (int y = 0; y <= 19; ++y)
        add(UNITS_PER_FORCE + y, INFANTRY, 8, y);
    set_objectives(0, 0, {{2, 10}, {16, 10}});
    const objective_triple strict = find(0);
    EXPECT_NE(strict, NO_OBJECTIVE);
    EXPECT_LT(strict.x, 7);
    EXPECT_GE(get_effective_distance(w, 2, 10, strict.x, strict.y), 3);
    EXPECT_EQ(find(1), NO_OBJECTIVE);
}
