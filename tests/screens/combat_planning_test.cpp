#include "screens/combat_planning.h"

#include <cstring>
#include <vector>

#include "rules/attack_orders.h"
#include "rules/combat_fixture.h"
#include "world/services.h"
#include "world/strength.h"

namespace {

class CombatPlanningTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        enemy = add(2000, INFANTRY, {{soft, 40}}, 5, 5);
        attacker = add(1, INFANTRY, {{soft, 5}}, 5, 6);
        w.current_unit = attacker;
    }
    int enemy = 0, attacker = 0;
};

TEST_F(CombatPlanningTest, OpeningSetsUpThePlan)
{
    CombatPlan plan;
    ASSERT_EQ(open_combat_plan(w, plan, attacker, 5, 5), 1);
    EXPECT_EQ(w.units[attacker].x, 5);
    EXPECT_EQ(w.units[attacker].y, 6);
    EXPECT_EQ(plan.ring[3], (std::array<int, 2>{5, 6}));
    EXPECT_EQ(plan.ring_units[3][0], attacker);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_MOBILE);
    // An air unit goes to Combat Support on opening.
    const int plane = add(40, AIR, {{bomber, 10}}, 5, 8);
    EXPECT_EQ(open_combat_plan(w, plan, plane, 5, 5), 1);
    EXPECT_EQ(w.units[plane].status, UNIT_STATUS_FORTIFIED);
    // A dead unit opens nothing.
    EXPECT_EQ(open_combat_plan(w, plan, 3999, 5, 5), 0);
    expect_invariants();
}

TEST_F(CombatPlanningTest, ClickTable)
{
    CombatPlan plan;
    ASSERT_EQ(open_combat_plan(w, plan, attacker, 5, 5), 1);
    // A candidate, left click: an attack order of kind 10.
    EXPECT_EQ(click_plan_unit(w, plan, attacker, 0, 0), 1);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[attacker].target_x, 5);
    EXPECT_EQ(sum_attacker_rating(w, plan, 0, 1), get_unit_rating(w, attacker, 1));
    // A committed unit, left click: withdrawn.
    EXPECT_EQ(click_plan_unit(w, plan, attacker, 0, 0), 1);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(w.units[attacker].target_x, NO_LOCATION);
    expect_invariants();

    // Right click, popup closed: nothing changes.
    const std::vector<unit_record> before(w.units, w.units + MAX_UNITS);
    svc.answer_popup(ATTACK_CHOICE_ABORT);
    EXPECT_EQ(click_plan_unit(w, plan, attacker, 1, 0), PLAN_CLICK_UNCHANGED);  // nothing to redraw
    EXPECT_EQ(svc.asked.back(), "choose_order_from_popup 1 0 5 5");
    EXPECT_EQ(std::memcmp(before.data(), w.units, sizeof(unit_record) * MAX_UNITS), 0);
    // Right click with an answer: the rules carry it out.
    svc.answer_popup(10);
    click_plan_unit(w, plan, attacker, 1, 0);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    svc.answer_popup(ATTACK_CHOICE_ABORT);
    click_plan_unit(w, plan, attacker, 1, 0);
    EXPECT_EQ(svc.asked.back(), "choose_order_from_popup 1 1 5 5");
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);

    // A unit that can do nothing: the box for a ring unit, none for a support unit.
    const int spent = add(2, INFANTRY, {{soft, 5}}, 4, 5);
    w.units[spent].flags |= UNIT_FLAG_MOVE_DONE;
    w.units[spent].movement_left = 0;
    ASSERT_EQ(can_assault_hex(w, spent, 5, 5), 0);
    EXPECT_EQ(click_plan_unit(w, plan, spent, 0, 1), 0);  // strict services: no box asked
    svc.answer_box(1, "No Attack");
    EXPECT_EQ(click_plan_unit(w, plan, spent, 0, 0), 0);
    EXPECT_EQ(svc.count_asked("show_message_box"), 1);
    expect_invariants();
}

}  // namespace
