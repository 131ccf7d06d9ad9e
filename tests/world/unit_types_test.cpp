/*
 * Checks how a unit is classified, from three sources: its type, taken from the icon number, its
 * equipment and its status. The first tests cover the movement class and group, where status and
 * items can outweigh each other. The matrix then runs every type from 0 to 127 through the type
 * predicates, for units in use and not in use. The rest covers negative icons, names and
 * abilities, and rules that also look at the hex, such as bicycles in frost and coastal guns
 * firing at sea. Each test builds its units with unit_with and then alters single fields.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "world/equipment.h"
#include "world/oob.h"
#include "world/unit_types.h"
#include "world_fixture.h"

namespace {

// Row numbers of the equipment table, chosen so that each way of moving has an example.
enum : uint32_t {
    RIFLE = 7,
    TRUCK = 204,
    HORSE = 201,
    HOWITZER = 104,
    DESTROYER = 432,
    CARRIER = 437,
    B29 = 649,
    SWORDFISH = 624,
    FIXED_GUN = 127,
    CAVALRY = 2,
    JEEP = 203,
    TIGER = 272,
};

class UnitTypesTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        w.map_max_x = w.map_max_y = 50;
    }
    int unit_with(int unit, std::initializer_list<std::pair<uint32_t, uint32_t>> items, uint32_t type = 10)
    {
        unit_record& u = w.units[unit];
        u = {};
        int s = 0;
        for (auto [t, n] : items)
            u.equipment[s++] = {t, n, n};
        // 640 is 5 x 128, and the type is the remainder of the icon divided by 128, so the
        // addition leaves the type as given.
        u.icon = 640 + type;
        u.x = u.y = 3;
        // The wiped record would hold 0 here, and 0 is a valid unit number.
        u.next_in_hex = NO_UNIT;
        return unit;
    }
};

TEST_F(UnitTypesTest, MovementClassTable)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<uint32_t, uint32_t>> items;
        uint32_t type, status;
        int cls;
    };
    // With 20 squads the class follows the share of trucks: 4 trucks give 2, 5 give 3 and 10 give
    // 4. Guns that need transport go from 1 to 2 with horses and to 4 with trucks. A transport
    // status decides over the items, so a destroyer on a train is 11, but the coastal type 62
    // stays at 0 even with status 21. Class 14 is the answer for a unit with nothing left.
    const Case cases[] = {
        {"one rifle squad", {{RIFLE, 1}}, 10, 0, 4},
        {"20 squads, 5 trucks", {{RIFLE, 20}, {TRUCK, 5}}, 10, 0, 3},
        {"20 squads, 10 trucks", {{RIFLE, 20}, {TRUCK, 10}}, 10, 0, 4},
        {"20 squads, 4 trucks", {{RIFLE, 20}, {TRUCK, 4}}, 10, 0, 2},
        {"horses only", {{CAVALRY, 9}}, 13, 0, 2},
        {"destroyer then aircraft", {{DESTROYER, 1}, {B29, 1}}, 65, 0, 7},
        {"aircraft then destroyer", {{B29, 1}, {DESTROYER, 1}}, 44, 0, 8},
        {"carrier aircraft", {{SWORDFISH, 6}}, 47, 0, 9},
        {"on a train", {{DESTROYER, 1}}, 10, 21, 11},
        {"air transport", {{RIFLE, 4}}, 10, 22, 12},
        {"sea transport", {{RIFLE, 4}}, 10, 23, 13},
        {"armoured train type", {{RIFLE, 4}}, 78, 0, 11},
        {"guns need transport", {{HOWITZER, 4}}, 16, 0, 1},
        {"guns with horses", {{HOWITZER, 4}, {HORSE, 4}}, 16, 0, 2},
        {"guns with trucks", {{HOWITZER, 4}, {TRUCK, 4}}, 27, 0, 4},
        {"fixed only", {{FIXED_GUN, 2}}, 16, 0, 0},
        {"fixed and squads", {{FIXED_GUN, 2}, {RIFLE, 2}}, 16, 0, 3},
        {"coastal type", {{RIFLE, 2}}, 62, 21, 0},
        {"fixed artillery type", {{TRUCK, 2}}, 79, 0, 0},
        {"dead", {{RIFLE, 0}}, 10, 0, 14},
        {"bad type index skipped", {{9999, 3}, {JEEP, 1}}, 10, 0, 4},
    };
    for (const Case& c : cases) {
        unit_with(5, c.items, c.type);
        // Set after unit_with, which clears the whole record.
        w.units[5].status = c.status;
        EXPECT_EQ(get_unit_class(w, 5), c.cls) << c.what;
    }
    w.units[5].status = UNIT_STATUS_ELIMINATED;
    w.units[5].equipment[0] = {};
    w.units[5].equipment[1] = {};
    EXPECT_EQ(get_unit_class(w, 5), 14);
    EXPECT_EQ(get_unit_class(w, -1), 14);
    EXPECT_EQ(get_unit_class(w, 4000), 14);
}

TEST_F(UnitTypesTest, MoveGroupAndActivity)
{
    // The group is coarser than the class: squads, guns needing transport and fixed guns all fall
    // in group 2, and carrier aircraft share group 8 with the bombers instead of having their own
    // 9.
    struct Case {
        std::initializer_list<std::pair<uint32_t, uint32_t>> items;
        uint32_t status;
        int group;
    } const cases[] = {
        {{{DESTROYER, 1}}, 0, 7}, {{{B29, 1}}, 0, 8},      {{{SWORDFISH, 1}}, 0, 8},
        {{{RIFLE, 1}}, 21, 11},   {{{RIFLE, 1}}, 22, 12},  {{{RIFLE, 1}}, 23, 13},
        {{{RIFLE, 1}}, 0, 2},     {{{HOWITZER, 1}}, 0, 2}, {{{FIXED_GUN, 1}}, 0, 2},
    };
    for (const Case& c : cases) {
        unit_with(9, c.items);
        w.units[9].status = c.status;
        EXPECT_EQ(get_unit_move_group(w, 9), c.group);
    }
    unit_with(9, {{B29, 1}});
    EXPECT_EQ(is_air_class_unit(w, 9), 1);
    // The rail status now outweighs the aircraft that made this an air class unit.
    w.units[9].status = 21;
    EXPECT_EQ(is_unit_rail_class(w, 9), 1);

    unit_with(10, {{RIFLE, 1}});
    for (uint32_t s = 0; s < 27; ++s) {
        w.units[10].status = s;
        EXPECT_EQ(is_unit_active(w, 10), !(s == 13 || s == 18 || s == 24 || s == 26)) << s;
    }
    // Status 3 counted as active in the loop, so the 0 below comes from the position alone.
    w.units[10].status = 3;
    w.units[10].x = 999;
    EXPECT_EQ(is_unit_active(w, 10), 0);
}

// One row of the matrix: the types for which fn must return 1. When needs_in_use is false, the
// answer depends on the type alone, even for an empty unit.
struct Predicate {
    const char* name;
    int (*fn)(const World&, int);
    std::set<int> types;
    bool needs_in_use;
};

TEST_F(UnitTypesTest, TypePredicateMatrix)
{
    const std::set<int> artillery = {16, 17, 18, 19, 27, 28, 39, 52, 61, 79, 80, 103, 105, 106, 107};
    std::set<int> bombarding = artillery;
    bombarding.insert({7, 65, 73, 74, 75, 76});
    std::set<int> support = artillery;
    support.insert({65, 73, 74, 75, 76, 0, 1, 12, 14, 15, 20, 25, 26, 29, 54, 61, 62, 63, 79, 81, 82, 93, 100, 102});
    std::set<int> ground;
    // Ground is every type outside 40 to 48 and 65 to 77; air and naval types share out exactly
    // those gaps, so each type belongs to one of the three.
    for (int t = 0; t < 128; ++t)
        if (t < 40 || (t >= 49 && t <= 64) || t >= 78)
            ground.insert(t);
    std::set<int> air = {40, 41, 42, 43, 44, 45, 46, 47, 48, 66, 67, 68, 69, 70, 71, 72};
    const std::set<int> armor = {3, 5, 23, 35, 49, 58, 94, 98};
    std::set<int> mobile = armor;
    mobile.insert({4, 13, 24, 59});
    const Predicate preds[] = {
        {"hq", is_hq_unit, {0, 1}, true},
        {"mountain", is_mountain_unit, {30, 31, 32, 33}, true},
        {"amphibious", is_amphibious_unit, {58, 64}, true},
        {"ferry", is_ferry_engineer_unit, {84}, true},
        {"railroad repair", is_railroad_repair_unit, {93}, true},
        {"engineer", is_engineer_unit, {55, 56, 57, 104}, true},
        {"special forces", is_special_forces_unit, {59}, true},
        {"glider", is_glider_unit, {49, 50, 51, 52, 53, 54}, true},
        {"airborne", is_airborne_unit, {49, 50, 51, 52, 53, 54, 34, 35, 36, 37, 38, 39, 56, 0, 1}, true},
        {"naval", is_naval_unit, {65, 73, 74, 75, 76, 77}, true},
        {"air", is_air_unit, air, true},
        {"rail", is_rail_unit, {78, 80}, false},
        {"ground", is_ground_unit, ground, true},
        {"armor", is_armor_unit_type, armor, false},
        {"mobile", is_mobile_unit_type, mobile, false},
        {"artillery", is_artillery_unit, artillery, true},
        {"fixed artillery", is_fixed_artillery_unit, {79}, true},
        {"bombarding", is_bombarding_unit, bombarding, true},
        {"support", is_support_unit, support, true},
        {"ski", is_ski_unit, {87}, true},
    };
    // The support predicate is mixed. Headquarters, artillery and ship types count only while the
    // unit is in use, but the types listed here count regardless, which is why 61 and 79 appear
    // although they are artillery too.
    const std::set<int> support_without_use = {12, 14, 15, 20, 25, 26, 29, 54, 61, 62, 63, 79, 81, 82, 93, 100, 102};
    for (int t = 0; t < 128; ++t) {
        unit_with(20, {{RIFLE, 1}}, uint32_t(t));
        unit_with(21, {}, uint32_t(t));  // not in use
        unit_with(23, {{RIFLE, 1}}, uint32_t(t));
        // Being in use depends on the authorized number and not just on items being present.
        w.units[23].equipment[0].authorized = 0;  // items present, yet not in use
        for (const Predicate& p : preds) {
            EXPECT_EQ(p.fn(w, 20), int(p.types.count(t))) << p.name << " type " << t;
            int expect_unused = p.needs_in_use ? 0 : int(p.types.count(t));
            if (std::string(p.name) == "support")
                expect_unused = int(support_without_use.count(t));
            for (int unused : {21, 23})
                EXPECT_EQ(p.fn(w, unused), expect_unused) << p.name << " unused type " << t << " unit " << unused;
        }
        // Types 0 and 1, the headquarters, are ground units but not combat units.
        EXPECT_EQ(is_ground_combat_unit(w, 20), int(ground.count(t) && t > 1)) << t;
        EXPECT_EQ(is_ground_combat_unit(w, 21), 0);
        EXPECT_EQ(is_ground_combat_unit(w, 23), 0) << t;
    }
    // The icon's colour set does not change the type; NOT_AIRBORNE does change airborne.
    unit_with(22, {{RIFLE, 1}}, 50);
    w.units[22].icon = 128 * 9 + 50;
    EXPECT_EQ(is_glider_unit(w, 22), 1);
    EXPECT_EQ(is_airborne_unit(w, 22), 1);
    w.units[22].flags |= UNIT_FLAG_NOT_AIRBORNE;
    EXPECT_EQ(is_airborne_unit(w, 22), 0);
    EXPECT_EQ(is_glider_unit(w, 22), 1);
}

TEST_F(UnitTypesTest, NegativeIconsHaveNoType)
{
    // As signed numbers these are -127, -1 and -2147483647. Their remainders by 128 are negative,
    // so they name no type, and each function below must cope with -1 instead of looking it up.
    for (uint32_t icon : {0xFFFFFF81u, 0xFFFFFFFFu, 0x80000001u}) {
        unit_with(30, {{RIFLE, 1}});
        w.units[30].icon = icon;
        EXPECT_EQ(get_unit_type(w, 30), -1);
        EXPECT_EQ(get_unit_type_name_of(w, 30), "");
        for (auto fn : {is_hq_unit, is_air_unit, is_rail_unit, is_ground_unit, is_armor_unit_type, is_mobile_unit_type,
                        is_support_unit, is_airborne_unit, is_ground_combat_unit, is_naval_unit, is_artillery_unit,
                        is_bombarding_unit, can_unit_use_bicycles})
            EXPECT_EQ(fn(w, 30), 0) << std::hex << icon;
        EXPECT_EQ(get_unit_special_ability(w, 30), "");
    }
    // A signed remainder of zero is a type: -128 is type 0.
    w.units[30].icon = 0xFFFFFF80u;
    EXPECT_EQ(get_unit_type(w, 30), 0);
    EXPECT_EQ(get_unit_type_name(-1), "");
    EXPECT_EQ(get_unit_type_name(128), "");
    // Type 101 lies within the table's range but has no name.
    EXPECT_EQ(get_unit_type_name(101), "");
    EXPECT_EQ(get_unit_type_name(127), "(Embarked Air)");
    EXPECT_EQ(get_unit_type_name(103), "Amored Hvy Arty");
}

TEST_F(UnitTypesTest, NamesAndAbilities)
{
    unit_with(40, {{RIFLE, 1}}, 19);
    // Fetched before the next name is asked for: if the answers shared one buffer, first would no
    // longer read "Tank" below.
    const text132 first = get_unit_type_name(3);
    EXPECT_EQ(get_unit_type_name_of(w, 40), "Rocket Artillery");
    EXPECT_EQ(first, "Tank");  // each answer is its own copy
    w.units[40].equipment[0].count = 0;
    EXPECT_EQ(get_unit_type_name_of(w, 40), "");

    // Several abilities can fit one type, so the rows fix which wins. Headquarters come before
    // airborne for type 0. Type 52 is both glider and artillery: airborne wins until the flag
    // removes it, then artillery is left. Type 7 is not in the artillery set but bombards, and
    // gets the same text.
    struct Case {
        uint32_t type, flags;
        const char* ability;
    } const cases[] = {
        {62, 0, "Coast Artillery"},
        {19, 0, "Artillery Operations"},
        {0, 0, "Headquarters"},
        {0, UNIT_FLAG_NOT_AIRBORNE, "Headquarters"},
        {31, 0, "Mountain Operations"},
        {58, 0, "Amphibious Operations"},
        {59, 0, "Special Forces Operations"},
        {45, 0, "Air Operations"},
        {52, 0, "Airborne Operations"},
        {52, UNIT_FLAG_NOT_AIRBORNE, "Artillery Operations"},
        {10, 0, ""},
        {7, 0, "Artillery Operations"},
    };
    for (const Case& c : cases) {
        unit_with(41, {{RIFLE, 1}}, c.type);
        w.units[41].flags = c.flags;
        EXPECT_EQ(get_unit_special_ability(w, 41), c.ability) << c.type;
    }
}

TEST_F(UnitTypesTest, CarriersBicyclesCoastalAtomic)
{
    unit_with(50, {{DESTROYER, 2}, {CARRIER, 1}}, 77);
    EXPECT_EQ(is_carrier_unit(w, 50), 1);
    // The destroyers remain, so a naval type with live ships is not enough without a carrier.
    w.units[50].equipment[1].count = 0;
    EXPECT_EQ(is_carrier_unit(w, 50), 0);
    unit_with(51, {{CARRIER, 1}}, 10);
    EXPECT_EQ(is_carrier_unit(w, 51), 0);  // not a naval type

    unit_with(52, {{SWORDFISH, 3}}, 47);
    EXPECT_EQ(is_carrier_air_unit(w, 52), 1);
    unit_with(52, {{B29, 3}}, 45);
    EXPECT_EQ(is_carrier_air_unit(w, 52), 0);
    EXPECT_EQ(has_atomic_capable_items(w, 52), 1);
    w.units[52].equipment[0].count = 0;
    EXPECT_EQ(has_atomic_capable_items(w, 52), 0);

    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.game_options[OPTION_ENVIRONMENT] = 1;
    unit_with(53, {{RIFLE, 3}}, 86);
    EXPECT_EQ(can_unit_use_bicycles(w, 53), 1);
    // This is the hex where unit_with places its units.
    w.map_hexes[hex_index(3, 3)].conditions = HEX_FROZEN;
    EXPECT_EQ(can_unit_use_bicycles(w, 53), 0);
    w.units[53].x = 999;  // off the map: even in winter
    EXPECT_EQ(can_unit_use_bicycles(w, 53), 1);

    unit_with(54, {{RIFLE, 3}}, 63);
    hex_cell& sea = w.map_hexes[hex_index(10, 10)];
    sea.set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    // An anchorage is a valid target without any water terrain; the next hex, with neither, is
    // refused.
    w.map_hexes[hex_index(10, 11)].flags = HEX_ANCHORAGE;
    EXPECT_EQ(can_coastal_artillery_fire_at(w, 54, 10, 10), 1);
    EXPECT_EQ(can_coastal_artillery_fire_at(w, 54, 10, 11), 1);
    EXPECT_EQ(can_coastal_artillery_fire_at(w, 54, 10, 12), 0);
    // Targets off the map are accepted for a coastal type.
    EXPECT_EQ(can_coastal_artillery_fire_at(w, 54, 999, 999), 1);
    EXPECT_EQ(can_coastal_artillery_fire_at(w, 54, -4, 3), 1);
    // Ordinary artillery is refused the same deep water hex that the coastal type could fire at.
    w.units[54].icon = 640 + 16;
    EXPECT_EQ(can_coastal_artillery_fire_at(w, 54, 10, 10), 0);
}

TEST_F(UnitTypesTest, FixedWeapons)
{
    // With 0 the function asks whether any fixed weapon is present, with 1 whether the unit as a
    // whole is fixed. Types 79 and 62 are fixed by type, so squads alone give 0 and 1. Slots with
    // a count of zero are ignored, and a unit with nothing left gives 0 twice even for type 79.
    struct Case {
        std::initializer_list<std::pair<uint32_t, uint32_t>> items;
        uint32_t type;
        int any, all;
    } const cases[] = {
        {{{FIXED_GUN, 2}}, 16, 1, 1}, {{{FIXED_GUN, 2}, {RIFLE, 3}}, 16, 1, 0},
        {{{RIFLE, 3}}, 16, 0, 0},     {{{RIFLE, 3}}, 79, 0, 1},
        {{{RIFLE, 3}}, 62, 0, 1},     {{{FIXED_GUN, 0}, {RIFLE, 3}}, 16, 0, 0},
        {{{RIFLE, 0}}, 79, 0, 0},
    };
    for (const Case& c : cases) {
        unit_with(60, c.items, c.type);
        EXPECT_EQ(has_fixed_weapons(w, 60, 0), c.any) << c.type;
        EXPECT_EQ(has_fixed_weapons(w, 60, 1), c.all) << c.type;
    }
}

}  // namespace
