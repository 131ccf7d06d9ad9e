// The assault phase: the battle list, its order, the reset of the orders, the time
// charged, and the roll that decides whether the turn goes on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "combat_fixture.h"
#include "rules/assault.h"
#include "world/draw_trace.h"
#include "world/map.h"

namespace {

class AssaultTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
        w.computer_player = COMPUTER_NEITHER;
        w.forces[0].proficiency = 60;
    }
    // A unit of the first force at (x, y) under orders on (tx, ty); used is the
    // movement it spent of 100.
    int order(int unit, int x, int y, int tx, int ty, int used = 0)
    {
        add(unit, INFANTRY, {{soft, 10}}, x, y);
        unit_record& u = w.units[unit];
        u.movement_full = 100;
        u.movement_left = 100 - used;
        u.status = UNIT_STATUS_ATTACK;
        u.target_x = tx;
        u.target_y = ty;
        return unit;
    }
    // The draws made by the phase itself (priority and continuation).
    static std::vector<std::pair<int, int>> phase_draws(const std::vector<random_draw>& trace)
    {
        std::vector<std::pair<int, int>> out;
        for (const random_draw& d : trace)
            if (std::string_view(d.file).ends_with("rules/assault.cpp"))
                out.emplace_back(d.lo, d.hi);
        return out;
    }
};

TEST_F(AssaultTest, NoPlannedAttackEndsTheTurnAndTouchesNothing)
{
    add(0, INFANTRY, {{soft, 10}}, 5, 5);
    w.units[0].status = UNIT_STATUS_TACTICAL_RESERVE_READY;
    w.units[0].movement_full = 20;
    w.units[0].movement_left = 20;
    // An order aimed off the map makes no battle at (999, 999).
    order(1, 7, 7, NO_LOCATION, NO_LOCATION);
    ScriptedDraws none;
    EXPECT_EQ(resolve_all_assaults(w), 0);
    EXPECT_EQ(w.units[0].status, uint32_t(UNIT_STATUS_TACTICAL_RESERVE_READY));
    EXPECT_EQ(w.units[0].movement_left, 20);
    EXPECT_EQ(w.units[1].status, uint32_t(UNIT_STATUS_ATTACK));
    EXPECT_EQ(svc.count<AddCombatMessage>(), 0);
    for (const battle_entry& e : w.battles)
        EXPECT_EQ(e.priority, 0);
    expect_invariants();
}

TEST_F(AssaultTest, TwoUnitsOnOneHexMakeOneBattleAndEveryOrderIsReset)
{
    order(0, 5, 5, 6, 12);
    order(1, 5, 6, 6, 12);
    add(2, INFANTRY, {{soft, 5}}, 3, 3);
    w.units[2].status = UNIT_STATUS_LOCAL_RESERVE_READY;
    EXPECT_EQ(resolve_all_assaults(w) >= 0, true);
    EXPECT_TRUE(svc.saw(AddCombatMessage{"1 assaults have been resolved."}));
    EXPECT_EQ(w.units[0].status, uint32_t(UNIT_STATUS_MOVING));
    EXPECT_EQ(w.units[0].target_x, NO_LOCATION);
    EXPECT_EQ(w.units[2].status, uint32_t(UNIT_STATUS_LOCAL_RESERVE));
    EXPECT_TRUE(svc.saw(FormationHighlightSuspended{1}));
    EXPECT_EQ(svc.last<FormationHighlightSuspended>()->suspended, 0);
    expect_invariants();
}

TEST_F(AssaultTest, AHundredAndOneTargetsMakeAHundredBattles)
{
    for (int i = 0; i < 101; ++i)
        order(i, i % 20, i / 20, i % 20, 10 + i / 20);
    resolve_all_assaults(w);
    EXPECT_TRUE(svc.saw(AddCombatMessage{"100 assaults have been resolved."}));
    // The 101st target was never fought; its order is cancelled at the reset.
    EXPECT_EQ(w.units[100].status, uint32_t(UNIT_STATUS_MOVING));
    EXPECT_EQ(w.units[100].target_x, NO_LOCATION);
    expect_invariants();
}

// The list is sorted by priority, highest first, equal priorities in list order;
// it is fought from the last entry, the lowest priority first.
TEST_F(AssaultTest, BattlesAreFoughtFromTheLowestPriority)
{
    order(0, 2, 2, 2, 10);
    order(1, 5, 2, 5, 10);
    order(2, 8, 2, 8, 10);
    ScriptedDraws d;
    d.then(0, 2, 2).then(0, 2, 0).then(0, 2, 2);
    d.then(1, 10 - 1, 2);  // the continuation roll: the turn goes on
    EXPECT_EQ(resolve_all_assaults(w), 1);
    std::vector<int> fought;
    for (const Notification& n : svc.notes)
        if (const auto* b = std::get_if<BringHexOnScreen>(&n))
            fought.push_back(b->x);
    EXPECT_EQ(fought, (std::vector<int>{5, 8, 2}));
    expect_invariants();
}

TEST_F(AssaultTest, AssaultsAlwaysCostAtLeastATenth)
{
    order(0, 5, 5, 6, 12);
    add(1, INFANTRY, {{soft, 5}}, 3, 3);
    w.units[1].movement_full = w.units[1].movement_left = 20;
    ScriptedDraws d;
    d.then(0, 2, 0).then(1, 9, 5);
    EXPECT_EQ(resolve_all_assaults(w), 1);
    EXPECT_EQ(turn_time_used(w), 1);
    EXPECT_EQ(w.units[0].movement_left, 90);
    EXPECT_EQ(w.units[1].movement_left, 18);
    expect_invariants();
}

TEST_F(AssaultTest, NineTenthsUsedEndTheTurnWithoutARoll)
{
    order(0, 5, 5, 6, 12, 95);  // 95 x 10 / 101 = 9
    ScriptedDraws d;
    d.then(0, 2, 1);
    EXPECT_EQ(resolve_all_assaults(w), 0);
    EXPECT_EQ(w.units[0].movement_left, 0);
    expect_invariants();
}

// t = 8: a player's force goes on for sure unless 1 of 1..2 comes up, the
// computer draws from 1..4; on 1 the proficiency roll, then the 80 percent roll.
TEST_F(AssaultTest, TheContinuationRollAfterEightTenths)
{
    struct row {
        int computer;
        int r, proficiency_roll, end_roll;
        int result;
    } rows[] = {
        {0, 2, 0, 0, 1},                       // not 1: goes on, no further roll
        {0, 1, 50, 0, 1},                      // proficiency 60 beats 50
        {0, 1, 60, 81, 0},                     // a player's force: above 80 still ends
        {0, 1, 60, 80, 0}, {1, 1, 60, 81, 1},  // the computer goes on above 80
        {1, 4, 0, 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "computer " << r.computer << " r " << r.r);
        SetUp();
        svc.clear();
        w.computer_player = r.computer ? COMPUTER_FORCE1 : COMPUTER_NEITHER;
        order(0, 5, 5, 6, 12, 75);  // 75 x 10 / 101 = 7, charged 8
        ScriptedDraws d;
        d.then(0, 2, 0).then(1, r.computer ? 4 : 2, r.r);
        if (r.r == 1) {
            d.then(1, 100, r.proficiency_roll);
            if (r.proficiency_roll >= 60)
                d.then(1, 100, r.end_roll);
        }
        EXPECT_EQ(resolve_all_assaults(w), r.result);
        EXPECT_EQ(turn_time_used(w), 8);
        if (r.r == 1 && r.result == 1) {
            EXPECT_TRUE(svc.saw(ShowHelpLine{"20 % of your turn remains.", 0}));
        }
        expect_invariants();
    }
}

TEST_F(AssaultTest, AGroundUnitLeftInOpenWaterIsShippedWithNoMovementLeft)
{
    order(0, 5, 5, 6, 12);
    make_deep_water(9, 9);
    add(UNITS_PER_FORCE, INFANTRY, {{soft, 5}}, 9, 9);
    w.units[UNITS_PER_FORCE].status = UNIT_STATUS_RETREATED;
    w.units[UNITS_PER_FORCE].movement_left = 7;
    ScriptedDraws d;
    d.then(0, 2, 0).then(1, 9, 5);
    resolve_all_assaults(w);
    EXPECT_EQ(w.units[UNITS_PER_FORCE].status, uint32_t(UNIT_STATUS_SEA_TRANSPORT));
    EXPECT_EQ(w.units[UNITS_PER_FORCE].movement_left, 0);
    expect_invariants();
}

}  // namespace
