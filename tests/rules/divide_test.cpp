/*
 * Checks splitting a unit into two or three sub-units and joining them again, along with the
 * names, strengths, flags, map stacks and formation slots this touches. Each test starts from the
 * brigade the fixture builds as unit 5, the first entry of formation 2 of force 0, and finds the
 * sub-units in the slots behind it. A division empties the parent and takes it off the map but
 * keeps its record, which recombining fills again while it frees the sub-units' records. Tests
 * that rebuild the brigade must first clear what an earlier division left.
 */
#include <gtest/gtest.h>

#include <string>

#include "move_fixture.h"
#include "rules/divide.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/strength.h"

namespace {

constexpr int UNIT = 5;

// Puts the brigade in slot 0 of its formation, which is what lets sub(k) find the sub-units in
// slots 1 to 3. Calling brigade again rebuilds the unit but leaves sub-units, formation slots and
// game_over as they are.
class DivideTest : public MoveTest {
protected:
    void SetUp() override
    {
        MoveTest::SetUp();
        init_formation(w, 0, 2);
        w.formations[0][2].status = FORMATION_STATUS_READY;
        w.formations[0][2].units[0] = UNIT;
        brigade();
    }
    // "Mountain Brigade" of 10 riflemen in a Division-sized record, on (5, 5).
    void brigade(int size = 6)
    {
        soldier(UNIT, 5, 5, 10);
        unit_record& u = w.units[UNIT];
        set_field_text(u.name, "Mountain Brigade");
        u.size = size;
        u.proficiency = 55;
        u.flags = UNIT_FLAG_VETERAN | UNIT_FLAG_FACING_NE;
        // Type, count and authorized: 4 held of 5 allowed. The two differ so that a test can tell
        // whether each is shared out on its own.
        u.equipment[1] = {uint32_t(fixed), 4, 5};
    }
    // Reads the slot at the time of the call, so it is of use only between a division and the
    // recombining that clears the slots.
    int sub(int k) const { return w.formations[0][2].units[1 + k]; }
};

TEST_F(DivideTest, WhoCannotDivide)
{
    struct row {
        const char* name;
        void (*change)(World& w);
        int can;
    };
    const row rows[] = {
        {"a fit Division", [](World&) {}, 1},
        {"largest slot 2",
         [](World& w) {
             // Both slots are lowered because the largest one decides; with the first alone at 2,
             // the second would still hold 4.
             w.units[UNIT].equipment[0].count = 2;
             w.units[UNIT].equipment[1].count = 2;
         },
         0},
        {"size 0", [](World& w) { w.units[UNIT].size = 0; }, 0},
        {"headquarters", [](World& w) { w.units[UNIT].icon = HEADQUARTERS; }, 0},
        {"a sub-unit", [](World& w) { w.units[UNIT].parent = 6; }, 0},
        {"reorganizing", [](World& w) { w.units[UNIT].status = UNIT_STATUS_REORGANIZING; }, 0},
        {"retreated", [](World& w) { w.units[UNIT].status = UNIT_STATUS_RETREATED; }, 1},
        {"game over", [](World& w) { w.game_over = 1; }, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // brigade does not touch this, and a row may have set it.
        w.game_over = 0;
        brigade();
        r.change(w);
        EXPECT_EQ(can_divide_unit(w, UNIT), r.can);
    }
    w.game_over = 0;
    brigade();
    // Six more soldiers make 7 with the brigade. Division into three would take one unit off the
    // hex and add three, leaving 9.
    for (int u = 10; u < 16; ++u)
        soldier(u, 5, 5);
    EXPECT_EQ(count_hex_stack(w, 5, 5, 0), 7);
    EXPECT_EQ(can_divide_unit(w, UNIT), 0) << "a hex holding 7 units";
}

// The loss rules let a unit under reaction fire divide, then rout it and may take
// more items before the reaction fire splits it: dividing a Routed unit whose largest
// slot fell to 2 is a path the rules take.
TEST_F(DivideTest, AUnitRoutedByTheFireThatLetItDivideStillDivides)
{
    w.units[UNIT].status = UNIT_STATUS_ROUTED;
    w.units[UNIT].equipment[0].count = 2;
    ASSERT_EQ(can_divide_unit(w, UNIT), 0);
    // divide_unit does not ask can_divide_unit again: the division goes through although the check
    // above just refused it. Callers that need the refusal must ask first.
    const int first = divide_unit(w, UNIT, 1, 0);
    expect_invariants();
    EXPECT_EQ(first, sub(0));
    EXPECT_EQ(count_sub_units_in_hex(w, UNIT, 5, 5), 0) << "Routed sub-units are unfit";
    // This count takes in unfit sub-units, unlike the count by hex above it.
    EXPECT_EQ(count_sub_units(w, UNIT), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(w.units[sub(k)].status, uint32_t(UNIT_STATUS_ROUTED));
}

// Ten items into three: 4, 3, 3 as Regiments; names, values and flags copied, the
// parent off the map with empty slots of the same types.
TEST_F(DivideTest, DividingIntoThree)
{
    ASSERT_EQ(can_divide_unit(w, UNIT), 1);
    // With 0 as the last argument no box is shown and the unit goes into three; 1 there asks the
    // player, as the test of dividing into two does.
    const int first = divide_unit(w, UNIT, 1, 0);
    expect_invariants();
    const unit_record& p = w.units[UNIT];
    EXPECT_EQ(p.status, uint32_t(UNIT_STATUS_DIVIDED));
    EXPECT_EQ(p.x, NO_LOCATION);
    EXPECT_EQ(p.equipment[0].type, uint32_t(foot));
    EXPECT_EQ(p.equipment[0].count + p.equipment[0].authorized, 0u);
    EXPECT_EQ(is_unit_defined(w, UNIT), 1) << "the record stays in use";
    EXPECT_EQ(count_sub_units(w, UNIT), 3);
    EXPECT_EQ(count_sub_units_in_hex(w, UNIT, 5, 5), 3);
    EXPECT_EQ(first, sub(0));
    // The remainder goes to the first sub-units, one item each: 10 is 3 x 3 + 1, giving 4, 3, 3.
    // Held and authorized items are shared separately, so 4 gives 2, 1, 1 and 5 gives 2, 2, 1.
    const uint32_t counts[3] = {4, 3, 3}, fixed_counts[3] = {2, 1, 1}, fixed_auth[3] = {2, 2, 1};
    const char* names[3] = {"1st/Mountain", "2nd/Mountain", "3rd/Mountain"};
    for (int k = 0; k < 3; ++k) {
        const unit_record& s = w.units[sub(k)];
        SCOPED_TRACE(k);
        EXPECT_EQ(s.parent, UNIT);
        EXPECT_EQ(field_text(s.name), names[k]);
        EXPECT_EQ(s.equipment[0].count, counts[k]);
        EXPECT_EQ(s.equipment[0].authorized, counts[k]);
        EXPECT_EQ(s.equipment[1].count, fixed_counts[k]);
        EXPECT_EQ(s.equipment[1].authorized, fixed_auth[k]);
        EXPECT_EQ(s.size, 4) << "Regiments";
        // Eight tenths of the brigade's 55. Recombining multiplies by 10 / 8 to undo it.
        EXPECT_EQ(s.proficiency, 44);
        EXPECT_EQ(s.flags, p.flags);
        EXPECT_TRUE(s.x == 5 && s.y == 5);
    }
    EXPECT_EQ(get_hex_top_unit(w, 5, 5), sub(2)) << "the last sub-unit ends on top";
    EXPECT_EQ(std::string(list_sub_unit_names(w, UNIT)), "1st/Mountain,2nd/Mountain,3rd/Mountain");
    EXPECT_TRUE(svc.saw(RedrawHex{5, 5, 0, 1}));
    EXPECT_EQ(can_divide_unit(w, sub(0)), 0) << "a sub-unit never divides again";
    EXPECT_EQ(can_divide_or_recombine_unit(w, UNIT), 0) << "the parent is off the map";
}

// A name of 12 characters or fewer is kept whole; a longer one is cut at its first
// space or after 12 characters, whichever comes first.
TEST_F(DivideTest, SubUnitNames)
{
    // "Guards Rifle" has exactly 12 characters and stays whole, "Guards Rifles" has 13 and is cut
    // at its space. "Panzergrenadier" has no space, so its first 12 characters remain.
    const std::pair<const char*, const char*> cases[] = {
        {"E Inf 1", "1st/E Inf 1"},           {"Guards Rifle", "1st/Guards Rifle"},
        {"Guards Rifles", "1st/Guards"},      {"Panzergrenadier", "1st/Panzergrenad"},
        {"Mountain Brigade", "1st/Mountain"},
    };
    for (auto [name, first] : cases) {
        SCOPED_TRACE(name);
        brigade();
        set_field_text(w.units[UNIT].name, name);
        divide_unit(w, UNIT, 0, 0);
        EXPECT_EQ(field_text(w.units[sub(0)].name), first);
        for (int k = 0; k < 3; ++k) {
            // sub(k) reads the formation slot, so the slot is cleared last; emptied earlier, it
            // would no longer lead to the unit that has to leave the map and be reset.
            take_off(sub(k));
            init_unit(w, sub(k), 0);
            w.formations[0][2].units[1 + k] = NO_UNIT;
        }
    }
}

TEST_F(DivideTest, DividingIntoTwoAsThePlayerChooses)
{
    svc.answer_box(1, "Divide Unit");  // "Cancel"
    // A number other than UNIT, so that the result shows what a cancelled division returns: the
    // current unit, not the one it was asked to divide.
    w.current_unit = 77;
    EXPECT_EQ(divide_unit(w, UNIT, 0, 1), 77);
    EXPECT_EQ(count_sub_units(w, UNIT), 0);
    brigade(5);
    svc.answer_box(2, "Divide Unit");
    // The brigade is whole, so this call divides. Button 2 of the box stands for two sub-units,
    // and 10 items split evenly into 5 and 5.
    const int first = divide_or_recombine_unit(w, UNIT, 0);
    expect_invariants();
    EXPECT_EQ(count_sub_units(w, UNIT), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(w.units[sub(k)].equipment[0].count, 5u);
        EXPECT_EQ(w.units[sub(k)].size, 4) << "a Division into 2 gives Brigades";
    }
    EXPECT_EQ(first, sub(0));
}

// Divide, then recombine: strength, equipment and flags come back, the facing is
// one direction, the sub-unit records are free again.
TEST_F(DivideTest, RoundTripConservesTheUnit)
{
    // A copy, not a reference: dividing empties this very record.
    const unit_record before = w.units[UNIT];
    const int strength = get_unit_strength(w, UNIT, STRENGTH_ANTI_PERSONNEL, 0, 0);
    divide_unit(w, UNIT, 0, 0);
    // Kept aside because recombining takes the sub-units out of the slots that sub() reads.
    const int subs[3] = {sub(0), sub(1), sub(2)};
    // The sub-units went their ways: one moved on and back and faces elsewhere.
    w.units[subs[0]].proficiency = 44;
    w.units[subs[1]].proficiency = 44;
    // The sum becomes 133, so the average has a fraction to drop: 133 / 3 gives 44, and 44 x 10 /
    // 8 gives 55 again.
    w.units[subs[2]].proficiency = 45;
    // The old facing bits are cleared first, or the unit would face two ways at once.
    w.units[subs[1]].flags = (w.units[subs[1]].flags & ~uint32_t(UNIT_FLAGS_FACING)) | UNIT_FLAG_FACING_S;
    w.units[subs[2]].status = UNIT_STATUS_RETREATED;
    // Asked of a fit sub-unit, yet refused: the check looks at its siblings as well.
    EXPECT_EQ(can_recombine_unit(w, subs[0]), 0) << "one sub-unit retreated";
    w.units[subs[2]].status = UNIT_STATUS_MOBILE;
    ASSERT_EQ(can_recombine_unit(w, subs[2]), 1);
    // Started from the third sub-unit, which still faces north-east while the second faces south.
    // That is how the facing check below can tell whose direction was taken.
    EXPECT_EQ(recombine_unit(w, subs[2], 0), UNIT);
    expect_invariants();
    const unit_record& p = w.units[UNIT];
    EXPECT_EQ(p.proficiency, 55) << "(133 / 3) x 10 / 8";
    for (int k = 0; k < EQUIPMENT_SLOTS; ++k) {
        EXPECT_EQ(p.equipment[k].count, before.equipment[k].count) << k;
        EXPECT_EQ(p.equipment[k].authorized, before.equipment[k].authorized) << k;
    }
    EXPECT_EQ(get_unit_strength(w, UNIT, STRENGTH_ANTI_PERSONNEL, 0, 0), strength);
    // Facing is masked out on both sides and checked by itself. The acted flag is the one bit that
    // recombining adds.
    EXPECT_EQ(p.flags & ~uint32_t(UNIT_FLAGS_FACING), (before.flags & ~uint32_t(UNIT_FLAGS_FACING)) | UNIT_FLAG_ACTED);
    EXPECT_EQ(p.flags & UNIT_FLAGS_FACING, uint32_t(UNIT_FLAG_FACING_NE)) << "one facing bit, the recombiner's";
    EXPECT_EQ(p.status, uint32_t(UNIT_STATUS_MOBILE));
    EXPECT_TRUE(p.x == 5 && p.y == 5);
    EXPECT_EQ(get_hex_top_unit(w, 5, 5), UNIT);
    EXPECT_EQ(count_sub_units(w, UNIT), 0);
    for (int s : subs) {
        EXPECT_EQ(is_unit_defined(w, s), 0);
        // A unit that is its own parent is no sub-unit; a parent left pointing at UNIT would keep
        // the freed record tied to it.
        EXPECT_EQ(w.units[s].parent, s);
        for (int slot : w.formations[0][2].units)
            EXPECT_NE(slot, s) << "out of the formation";
    }
    EXPECT_EQ(find_free_unit(w, 0), subs[0]);
    // The freed records serve the next division.
    w.units[UNIT].flags = 0;
    // The acted flag from recombining was cleared just above. The search for free records hands
    // out the same three in the same order.
    divide_unit(w, UNIT, 0, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(sub(k), subs[k]);
}

TEST_F(DivideTest, AUnitOfNoFormationDividesIntoNone)
{
    // Clearing the slot is enough to put the unit outside its formation, as the next check
    // confirms. sub() cannot be used here, so the test works with the returned first sub-unit.
    w.formations[0][2].units[0] = NO_UNIT;
    ASSERT_EQ(get_unit_formation(w, UNIT), NO_FORMATION);
    ASSERT_EQ(can_divide_unit(w, UNIT), 1);
    const int first = divide_unit(w, UNIT, 0, 0);
    expect_invariants();
    EXPECT_EQ(get_unit_formation(w, first), NO_FORMATION);
    ASSERT_EQ(can_recombine_unit(w, first), 1);
    recombine_unit(w, first, 0);
    expect_invariants();
    EXPECT_EQ(count_sub_units(w, UNIT), 0);
    append_unit_to_formation(w, UNIT, 0, NO_FORMATION);
    remove_unit_from_formation(w, UNIT, 0, NO_FORMATION);
}

}  // namespace

// A parent that stands on the map itself (no game makes one, a damaged file may) is
// taken out of its own chain when a sub-unit recombines into it.
TEST_F(DivideTest, RecombiningIntoAParentOnTheMapLeavesItInOneChain)
{
    // UNIT still stands on (5, 5) from the fixture, while its sub-unit is at (7, 7). Recombining
    // has to unlink the parent from the first hex before placing it on the second, or it would be
    // in two chains.
    soldier(9, 7, 7);
    w.units[9].parent = UNIT;
    w.formations[0][2].units[1] = 9;
    ASSERT_EQ(can_recombine_unit(w, 9), 1);
    EXPECT_EQ(recombine_unit(w, 9, 0), UNIT);
    expect_invariants();
    EXPECT_EQ(get_hex_top_unit(w, 7, 7), UNIT);
    EXPECT_EQ(w.hex_stack_top[hex_index(5, 5)], NO_UNIT);
}
