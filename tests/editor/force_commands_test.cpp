// The force editor's commands on a new scenario: which systems may join which units (the
// weapon list and the pasted equipment alike), how a count edits, adds, removes a slot or
// deletes the unit, the order of the slots, the value bounds, names, the support scope and the
// formation order; every change takes the snapshot and sets the unsaved mark, a refusal none.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "editor/force_commands.h"
#include "editor_fixture.h"
#include "world/equipment.h"
#include "world/events.h"
#include "world/oob.h"
#include "world/unit_types.h"

namespace {

using editor_test::add_foot_unit;
using editor_test::expect_sound;

// The first valid system whose flags hold all of `with` and none of `without`.
int system_with(uint32_t with, uint32_t without = 0)
{
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (is_equipment_type_valid(t) && (equipment_types[t].flags & with) == with &&
            !(equipment_types[t].flags & without))
            return t;
    return -1;
}

int system_of_class(int c)
{
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (is_equipment_type_valid(t) && get_equipment_class(t) == c &&
            !(equipment_types[t].flags & (EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAG_HEAVY_FIXED | EQUIPMENT_FLAG_RAIL_BOUND)))
            return t;
    return -1;
}

class ForceCommandsTest : public EditorWorldTest {
protected:
    void give(int unit, int type, uint32_t count)
    {
        unit_record& u = w.units[unit];
        for (equipment_slot& s : u.equipment)
            if (s.type == 0) {
                s = {uint32_t(type), count, count};
                return;
            }
    }
    // The command changed the scenario through the door: snapshot and mark.
    void expect_applied(const EditResult& r)
    {
        EXPECT_TRUE(r.applied);
        EXPECT_EQ(w.undo_available, 1);
        EXPECT_EQ(w.unsaved_changes, 1);
        w.undo_available = w.unsaved_changes = 0;
        expect_sound(w);
    }
    void expect_refused(const EditResult& r, const std::string& title = "")
    {
        EXPECT_FALSE(r.applied);
        EXPECT_EQ(r.refusal.title, title);
        EXPECT_EQ(w.unsaved_changes, 0);
    }
};

// Ground systems mix freely; ships, aircraft and carrier aircraft only with their own kind; a unit
// with nothing present takes anything. Pasting an equipment follows the same rule.
TEST_F(ForceCommandsTest, CompatibilityOfASystemWithAUnitForTheWeaponListAndThePaste)
{
    const int foot = system_of_class(MOVEMENT_CLASS_FOOT), truck = system_of_class(MOVEMENT_CLASS_MOTORIZED);
    const int ship = system_of_class(MOVEMENT_CLASS_NAVAL), plane = system_of_class(MOVEMENT_CLASS_AIR);
    const int carrier = system_of_class(MOVEMENT_CLASS_CARRIER_AIR);
    ASSERT_TRUE(foot > 0 && truck > 0 && ship > 0 && plane > 0 && carrier > 0);
    struct Case {
        int holds;  // 0: nothing present
        int system;
        bool allowed;
    } const cases[] = {
        {0, ship, true},     {0, plane, true},     {foot, truck, true},  {truck, foot, true},
        {foot, ship, false}, {foot, plane, false}, {foot, carrier, false},  {ship, foot, false},
        {ship, plane, false}, {ship, ship, true},   {plane, plane, true}, {carrier, carrier, true},
    };
    int unit = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.holds) + " takes " + std::to_string(c.system));
        for (const bool paste : {false, true}) {
            init_unit(w, unit, 1);
            if (c.holds)
                give(unit, c.holds, 5);
            else
                w.units[unit].equipment[0] = {uint32_t(foot), 0, 4};  // in use, nothing present
            const unit_record before = w.units[unit];
            EditResult r;
            if (paste) {
                equipment_slot slots[EQUIPMENT_SLOTS] = {{uint32_t(c.system), 3, 3}};
                r = paste_unit_equipment(w, unit, slots);
            } else {
                r = assign_equipment_to_unit(w, unit, c.system, 3);
            }
            if (c.allowed) {
                expect_applied(r);
            } else {
                expect_refused(r, "Not Compatible");
                EXPECT_EQ(r.refusal.text, "This equipment is|not compatible|with the unit.");
                EXPECT_EQ(std::memcmp(&before, &w.units[unit], sizeof before), 0);
            }
            ++unit;
        }
    }
}

TEST_F(ForceCommandsTest, ThePasteLeavesASubUnitAndAnEqualEquipmentAsTheyAre)
{
    const int foot = editor_test::foot_type();
    add_foot_unit(w, 3, NO_LOCATION, 0);
    w.units[3].parent = 3;
    equipment_slot slots[EQUIPMENT_SLOTS] = {{uint32_t(foot), 7, 9}};
    w.units[3].parent = 1;  // a sub-unit
    expect_refused(paste_unit_equipment(w, 3, slots));
    w.units[3].parent = 3;
    expect_applied(paste_unit_equipment(w, 3, slots));
    EXPECT_EQ(w.units[3].equipment[0].count, 7u);
    EXPECT_EQ(w.units[3].equipment[0].authorized, 9u);
    expect_refused(paste_unit_equipment(w, 3, slots));  // nothing would change
    expect_refused(paste_unit_equipment(w, 4000, slots));
}

// Assigning a system the unit holds edits that slot; a new one takes the first empty slot and
// the slots are sorted; a count of 0 from the weapon list removes the slot and, for the last
// system, the unit, whose index the next unit takes; from the unit panel it sets only the
// count on hand. All 24 slots filled refuse a new system with a message instead of losing one.
TEST_F(ForceCommandsTest, CountsEditAddRemoveSlotsAndTheLastSystemDeletesTheUnit)
{
    const int foot = editor_test::foot_type();
    const int truck = system_of_class(MOVEMENT_CLASS_MOTORIZED);
    for (int u = 20; u < 24; ++u) {
        add_foot_unit(w, u, NO_LOCATION, 0);
        w.units[u].parent = u;
        set_field_text(w.units[u].name, format_text("Unit %d", u));
    }
    w.formations[0][0].units[0] = 22;
    w.formations[0][0].units[1] = 23;

    expect_applied(assign_equipment_to_unit(w, 20, foot, 25));
    EXPECT_EQ(w.units[20].equipment[0].count, 25u);
    EXPECT_EQ(w.units[20].equipment[0].authorized, 25u);
    EXPECT_EQ(w.units[20].equipment[1].type, 0u);
    expect_refused(assign_equipment_to_unit(w, 20, foot, 25));  // the same counts: no change
    expect_applied(assign_equipment_to_unit(w, 20, truck, 2));
    EXPECT_EQ(count_unit_equipment_slots(w, 20), 2);

    // The unit panel's row: only the count on hand; the slot stays at 0.
    const int truck_slot = w.units[20].equipment[0].type == uint32_t(truck) ? 0 : 1;
    expect_applied(set_equipment_count(w, 20, truck_slot, 0));
    EXPECT_EQ(count_unit_equipment_slots(w, 20), 2);
    EXPECT_EQ(w.units[20].equipment[truck_slot == 0 ? 1 : 0].type, uint32_t(foot));  // heavier first
    // The weapon list's 0 removes it.
    expect_applied(assign_equipment_to_unit(w, 20, truck, 0));
    EXPECT_EQ(count_unit_equipment_slots(w, 20), 1);
    EXPECT_EQ(w.units[20].equipment[0].type, uint32_t(foot));

    // The last system at 0: unit 21 is gone and 22 takes its index, in its formation too.
    expect_applied(assign_equipment_to_unit(w, 21, foot, 0));
    EXPECT_STREQ(w.units[21].name, "Unit 22");
    EXPECT_STREQ(w.units[22].name, "Unit 23");
    EXPECT_EQ(w.formations[0][0].units[0], 21);
    EXPECT_EQ(w.formations[0][0].units[1], 22);
    EXPECT_EQ(is_unit_defined(w, 23), 0);

    // A sub-unit's row and a slot without a valid system are not edited.
    w.units[20].parent = 2;
    expect_refused(set_equipment_count(w, 20, 0, 3));
    w.units[20].parent = 20;
    expect_refused(set_equipment_count(w, 20, 5, 3));
    expect_refused(set_equipment_count(w, 20, 24, 3));

    // All 24 slots hold systems.
    int t = 1;
    const auto next_foot = [&t] {
        while (!is_equipment_type_valid(t) || get_equipment_class(t) != MOVEMENT_CLASS_FOOT)
            ++t;
        return t++;
    };
    for (equipment_slot& s : w.units[20].equipment)
        s = {uint32_t(next_foot()), 1, 1};
    const unit_record full = w.units[20];
    expect_refused(assign_equipment_to_unit(w, 20, next_foot(), 4), "Equipment Full");
    EXPECT_EQ(std::memcmp(&full, &w.units[20], sizeof full), 0);
    EXPECT_EQ(count_unit_equipment_slots(w, 20), 23);
    expect_applied(assign_equipment_to_unit(w, 20, int(full.equipment[23].type), 4));
}

TEST_F(ForceCommandsTest, SlotWeightsAndTheirOrder)
{
    const int plain = system_with(0, EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_ACTIVE | EQUIPMENT_FLAG_ARMORED);
    const int transport = system_with(EQUIPMENT_FLAG_TRANSPORT, EQUIPMENT_FLAG_ACTIVE);
    const int active = system_with(EQUIPMENT_FLAG_ACTIVE, EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_ARMORED);
    const int armoured = system_with(EQUIPMENT_FLAG_ARMORED, EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_ACTIVE);
    ASSERT_TRUE(plain > 0 && transport > 0 && active > 0 && armoured > 0);
    const auto strength = [](int t) {
        return int64_t(equipment_types[t].anti_armor) + equipment_types[t].anti_personnel + equipment_types[t].defense;
    };
    struct Case {
        int type;
        uint32_t count;
        bool armour_unit;
        int64_t weight;
    } const cases[] = {
        {plain, 7, false, strength(plain) * 7 * 20 / 5 + 1},
        {transport, 7, false, strength(transport) * 7 / 5 + 1},  // not x 20, still / 5
        {active, 7, false, strength(active) * 7 * 20 + 1},       // x 20, not / 5
        {armoured, 7, false, strength(armoured) * 7 * 20 / 5 + 1},
        {armoured, 7, true, strength(armoured) * 7 * 20 / 5 * 3 + 1},
        {plain, 7, true, strength(plain) * 7 * 20 / 5 + 1},
        {plain, 0, false, 1},
        {0, 7, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(equipment_slot_weight({uint32_t(c.type), c.count, c.count}, c.armour_unit), c.weight)
            << c.type << " x " << c.count << (c.armour_unit ? " armour" : "");

    // Equal weights: the higher type first; empty slots last.
    const equipment_slot low{uint32_t(plain), 0, 1}, high{uint32_t(active), 0, 1};
    EXPECT_LT(compare_equipment_slots(active > plain ? high : low, active > plain ? low : high, false), 0);
    unit_record& u = w.units[5];
    u.equipment[0] = {};
    u.equipment[1] = {uint32_t(plain), 1, 1};
    u.equipment[2] = {uint32_t(active), 9, 9};
    sort_unit_equipment(w, 5);
    EXPECT_EQ(u.equipment[0].type, uint32_t(active));
    EXPECT_EQ(u.equipment[1].type, uint32_t(plain));
    EXPECT_EQ(u.equipment[2].type, 0u);
}

TEST_F(ForceCommandsTest, EveryValueIsBoundedToItsFieldBeforeItIsStored)
{
    add_foot_unit(w, 8, NO_LOCATION, 0);
    struct Case {
        const char* field;
        std::function<EditResult(int)> set;
        std::function<int()> get;
        int typed, stored;
    };
    // A field's setter and getter from the command and the record holding the field.
    const auto field = [](auto set, auto get) {
        return std::pair{std::function<EditResult(int)>(set), std::function<int()>(get)};
    };
    const auto unit_field = [&](int f, int32_t unit_record::*m) {
        return field([&, f](int v) { return set_unit_value(w, 8, f, v); }, [&, m] { return w.units[8].*m; });
    };
    const auto formation_field = [&](int f, int32_t formation_record::*m) {
        return field([&, f](int v) { return set_formation_value(w, 1, 7, f, v); },
                     [&, m] { return w.formations[1][7].*m; });
    };
    const auto force_field = [&](int f, int32_t force_record::*m) {
        return field([&, f](int v) { return set_force_value(w, 1, f, v); }, [&, m] { return w.forces[1].*m; });
    };
    const auto readiness = unit_field(UNIT_VALUE_READINESS, &unit_record::readiness);
    const auto supply = unit_field(UNIT_VALUE_SUPPLY, &unit_record::supply);
    const auto proficiency = unit_field(UNIT_VALUE_PROFICIENCY, &unit_record::proficiency);
    const auto f_supply = formation_field(2, &formation_record::supply);
    const auto f_proficiency = formation_field(3, &formation_record::proficiency);
    const auto force_proficiency = force_field(FORCE_VALUE_PROFICIENCY, &force_record::proficiency);
    const auto force_supply = force_field(FORCE_VALUE_SUPPLY, &force_record::supply);
    const Case cases[] = {
        {"readiness", readiness.first, readiness.second, 10, 33},
        {"readiness", readiness.first, readiness.second, 33, 33},
        {"readiness", readiness.first, readiness.second, 101, 100},
        {"unit supply", supply.first, supply.second, 150, 150},
        {"unit supply", supply.first, supply.second, 151, 150},
        {"unit supply", supply.first, supply.second, 0, 0},
        {"unit supply", supply.first, supply.second, -4, 0},
        {"unit proficiency", proficiency.first, proficiency.second, 0, 1},
        {"unit proficiency", proficiency.first, proficiency.second, 100, 100},
        {"formation supply", f_supply.first, f_supply.second, 150, 100},
        {"formation supply", f_supply.first, f_supply.second, 0, 0},
        {"formation proficiency", f_proficiency.first, f_proficiency.second, 0, 1},
        {"formation proficiency", f_proficiency.first, f_proficiency.second, 57, 57},
        {"force proficiency", force_proficiency.first, force_proficiency.second, 0, 1},
        {"force supply", force_supply.first, force_supply.second, 1000, 100},
    };
    for (const Case& c : cases) {
        c.set(c.typed);
        EXPECT_EQ(c.get(), c.stored) << c.field << " typed " << c.typed;
        w.undo_available = w.unsaved_changes = 0;
    }
    // The same value again changes nothing; formation 400 and unknown fields are no index.
    expect_refused(set_unit_value(w, 8, UNIT_VALUE_READINESS, 100));
    expect_refused(set_formation_value(w, 0, NO_FORMATION, 2, 50));
    expect_refused(set_unit_value(w, 8, 4, 50));
    expect_refused(set_unit_value(w, 4000, UNIT_VALUE_SUPPLY, 50));
}

TEST_F(ForceCommandsTest, NamesAreSixteenCharactersWithoutControlsAndTheForceNameReachesTheHeader)
{
    add_foot_unit(w, 2, NO_LOCATION, 0);
    expect_applied(rename_unit(w, 2, "Sixteen letters!"));
    EXPECT_STREQ(w.units[2].name, "Sixteen letters!");
    expect_refused(rename_unit(w, 2, "Seventeen letters"));
    expect_refused(rename_unit(w, 2, "Tab\tbed"));
    expect_refused(rename_unit(w, 2, "Sixteen letters!"));
    expect_applied(rename_unit(w, 2, "\x8e"
                                     "lv"));  // the code page's letters are names too
    expect_applied(rename_formation(w, 1, 399, "Reserve"));
    EXPECT_STREQ(w.formations[1][399].name, "Reserve");
    expect_refused(rename_formation(w, 1, NO_FORMATION, "Reserve"));
    expect_applied(rename_force(w, 1, "Eastern Army"));
    EXPECT_STREQ(w.forces[1].name, "Eastern Army");
    EXPECT_STREQ(w.header.force_name[1], "Eastern Army");
}

TEST_F(ForceCommandsTest, SupportScopeCyclesThroughItsFourValues)
{
    formation_record& f = w.formations[0][3];
    f.support_scope = 0;
    for (const uint32_t want : {1u, 2u, 3u, 0u}) {
        expect_applied(cycle_support_scope(w, 0, 3));
        EXPECT_EQ(f.support_scope, want);
    }
    f.support_scope = 77;  // damaged
    expect_applied(cycle_support_scope(w, 0, 3));
    EXPECT_EQ(f.support_scope, 0u);
    expect_refused(cycle_support_scope(w, 0, NO_FORMATION));
}

// The formations go in the order of their first units, those without units last; the
// current formation keeps naming the record it named.
TEST_F(ForceCommandsTest, SortFormationsKeepsTheCurrentFormationOnItsRecord)
{
    for (int u = 0; u < 6; ++u)
        add_foot_unit(w, u, NO_LOCATION, 0);
    auto& f = w.formations[0];
    f[0].units[0] = 4;
    f[1].units[0] = NO_UNIT;
    f[2].units[0] = 0;
    f[3].units[0] = 2;
    set_field_text(f[3].name, "Third");
    w.current_force = 0;
    w.current_formation = 3;
    FormationOrder order{};
    expect_applied(sort_formations(w, &order));
    EXPECT_EQ(f[0].units[0], 0);
    EXPECT_EQ(f[1].units[0], 2);
    EXPECT_EQ(f[2].units[0], 4);
    EXPECT_STREQ(f[w.current_formation].name, "Third");
    EXPECT_EQ(order.new_index[0][3], 1);
    EXPECT_EQ(order.new_index[0][0], 2);
    EXPECT_EQ(f[399].units[0], NO_UNIT);
    expect_refused(sort_formations(w));
}

}  // namespace
