#include <gtest/gtest.h>

#include "rules/force_strength.h"
#include "rules/step_cost.h"
#include "rules_fixture.h"
#include "world/calendar.h"
#include "world/strength.h"

namespace {

class ForceStrengthTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        // Strength 1 per item in every context used here.
        plain = -1;
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT && plain < 0; ++t)
            if (is_equipment_type_valid(t) && equipment_types[t].anti_personnel == 1 &&
                !(equipment_types[t].flags & (EQUIPMENT_FLAG_RANGE | EQUIPMENT_FLAGS_AIRCRAFT)))
                plain = t;
        ASSERT_GE(plain, 0);
        vehicle =
            find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_MOTORIZED) && !(f & EQUIPMENT_FLAGS_AIRCRAFT); });
        ASSERT_GE(vehicle, 0);
    }
    int plain = -1, vehicle = -1;
};

}  // namespace

TEST_F(ForceStrengthTest, SumRoundsEachUnitToTwoHundreds)
{
    struct Case {
        uint32_t items;
        int adds;
    } cases[] = {{99, 0}, {100, 1}, {299, 1}, {300, 2}, {500, 3}};
    int unit = 1, expected = 0;
    for (const Case& c : cases) {
        add_unit(unit, 1, {{plain, c.items}}, unit, 1);
        ASSERT_EQ(get_unit_strength(w, unit, STRENGTH_ANTI_PERSONNEL, 0, 1), int(c.items));
        expected += c.adds;
        ++unit;
    }
    EXPECT_EQ(sum_force_strength(w, 0, 0), expected);
    EXPECT_EQ(sum_force_strength(w, 1, 0), 0);

    // Off the map only context 4 counts a unit; dead units never count.
    add_unit(20, 1, {{plain, 1000}}, NO_LOCATION, NO_LOCATION);
    add_unit(21, 1, {{plain, 0}}, NO_LOCATION, NO_LOCATION);
    EXPECT_EQ(sum_force_strength(w, 0, 0), expected);
    EXPECT_EQ(sum_force_strength(w, 0, STRENGTH_CONTEXT_RAW), expected + 5);
    // The other force's records are its own.
    add_unit(UNITS_PER_FORCE + 3, 1, {{plain, 300}}, 5, 5);
    EXPECT_EQ(sum_force_strength(w, 1, 0), 2);
    for (int force : {-1, 2})
        EXPECT_EQ(sum_force_strength(w, force, 0), 0);
}

TEST_F(ForceStrengthTest, SumSaturates)
{
    // Each unit alone saturates its strength; the total must not wrap.
    for (int u = 0; u < 300; ++u)
        add_unit(u, 1, {{plain, 4000000000u}}, u % 10, u / 10 % 10);
    ASSERT_EQ(get_unit_strength(w, 0, STRENGTH_ANTI_PERSONNEL, 0, 1), INT32_MAX);
    EXPECT_EQ(sum_force_strength(w, 0, 0), INT32_MAX);
}

TEST_F(ForceStrengthTest, RoadCongestion)
{
    const int limit = get_stacking_limit(w);  // 850 at 20 km
    struct Case {
        std::vector<uint32_t> stack;  // vehicles of each unit in the hex
        uint32_t mover;               // vehicles of a mover elsewhere on the map, 0: none
        int congestion;
    } cases[] = {
        {{}, 0, 1},
        {{5000}, 0, 1},                                                        // a single loaded unit
        {{uint32_t(limit) / 2, uint32_t(limit) - uint32_t(limit) / 2}, 0, 1},  // not above the limit
        {{uint32_t(limit), 1}, 0, 1},
        {{uint32_t(limit), uint32_t(limit) / 2}, 0, 2},  // rounds half up
        {{uint32_t(limit), uint32_t(limit) / 2 - 1}, 0, 1},
        {{3000, 3000}, 0, 3},
        {{4000000000u, 4000000000u}, 0, 3},
        {{2000}, 2000, 3},  // the mover counts
        {{2000, 0}, 2000, 3},
    };
    for (const Case& c : cases) {
        clear_hex(4, 4);
        int unit = 1;
        for (uint32_t v : c.stack) {
            if (v)
                add_unit(unit, 1, {{vehicle, v}, {plain, 5}}, 4, 4);
            else
                add_unit(unit, 1, {{plain, 5}}, 4, 4);
            ++unit;
        }
        int mover = NO_UNIT;
        if (c.mover)
            mover = add_unit(30, 1, {{vehicle, c.mover}}, 6, 6);
        EXPECT_EQ(get_road_congestion(w, 4, 4, mover), c.congestion) << c.stack.size() << " " << c.mover;
    }
    // A mover off the map adds nothing; nor does anything past a dead unit.
    add_unit(30, 1, {{vehicle, 5000}}, NO_LOCATION, NO_LOCATION);
    clear_hex(4, 4);
    add_unit(1, 1, {{vehicle, 5000}}, 4, 4);
    EXPECT_EQ(get_road_congestion(w, 4, 4, 30), 1);
    add_unit(2, 1, {{vehicle, 0}}, 4, 4);
    add_unit(3, 1, {{vehicle, 5000}}, 4, 4);
    w.units[2].equipment[0].count = 0;  // dead, second in the stack
    damaged_on_purpose = true;
    EXPECT_EQ(get_road_congestion(w, 4, 4, NO_UNIT), 1);
    EXPECT_EQ(get_road_congestion(w, -1, 4, NO_UNIT), 1);
}
