#include <gtest/gtest.h>

#include "world/oob.h"
#include "world/oob_check.h"
#include "world/reset.h"
#include "world_fixture.h"

class OobCheckTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
    }
    // A live unit, member of formation n of its force.
    void member(int unit, int n, int slot = 0)
    {
        w.units[unit].equipment[0] = {7, 3, 3};
        w.formations[unit / UNITS_PER_FORCE][n].units[slot] = unit;
    }
};

TEST_F(OobCheckTest, EveryLiveUnitInAFormationAndBothForcesPresent)
{
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 0);  // empty forces
    member(5, 3);
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 0);  // the second force has none
    member(2000, 0, 31);
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 1);

    // A live unit outside every formation fails, also off the map.
    w.units[7].equipment[2] = {7, 1, 1};
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 0);
    // Named only by the other force's formation does not count.
    w.formations[1][4].units[0] = 7;
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 0);
    w.formations[0][4].units[2] = 7;
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 1);
    // A dead unit outside a formation does not matter; damaged slots are ignored.
    w.units[9].equipment[0] = {7, 0, 5};
    w.formations[0][6].units[0] = -3;
    w.formations[0][6].units[1] = 70000;
    EXPECT_EQ(is_order_of_battle_complete(w, 0), 1);
}

TEST_F(OobCheckTest, OfferToOpenAScenarioWhenAForceIsEmpty)
{
    member(5, 3);
    svc.answer_open_file("");  // the player cancels the open dialog
    EXPECT_EQ(is_order_of_battle_complete(w, 1), 0);
    EXPECT_TRUE(svc.count_asked("choose_open_file") > 0);
}
