#include <gtest/gtest.h>

#include <string>

#include "opponent/consolidation.h"
#include "opponent/formation_queries.h"
#include "opponent/reserve_locations.h"
#include "opponent/supported_formation.h"
#include "opponent_fixture.h"
#include "world/ownership.h"
#include "world/services.h"

namespace {

// Formation 0 of force 0 centred on 10,10: units 300, 301, 303 (a headquarters),
// 305, 307, 308 there, 302 at 10,3 and 304 at 10,17 (far from the centre beyond
// the radius 3). The rear is 10,14. A safe approach steps one row north; a local
// retreat goes to 3,3.
class ConsolidationTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        reset_objective_sub_rules();
        reset_supported_formation_cache();
        for (int u : {300, 301, 305, 307, 308})
            add(u, INFANTRY, 10, 10);
        add(303, HQ, 10, 10);
        add(302, INFANTRY, 10, 3);
        add(304, INFANTRY, 10, 17);
        make_formation(0, 0, {300, 301, 302, 303, 304, 305, 307, 308});
        w.current_force = 0;
        w.current_formation = 0;
        own_all(0);
        loop_state().computer_moving = 1;
        auto& rules = objective_sub_rules();
        rules.find_rear_position = [this](World&, int formation, int mode) {
            EXPECT_EQ(mode, 2);
            rear_asked_for = formation;
            return rear;
        };
        rules.find_local_retreat_position = [](World&, int radius, objective_triple) {
            EXPECT_EQ(radius, 1);
            return objective_triple{3, 3, 0};
        };
        rules.plan_safe_approach = [](World&, objective_triple& t) {
            t.y -= 1;
            return 1;
        };
        rules.plan_assault_move = [](World&, objective_triple&) { return 1; };
        open_log();
    }
    void TearDown() override
    {
        loop_state().computer_moving = 0;
        reset_objective_sub_rules();
        reset_supported_formation_cache();
        OpponentTest::TearDown();
    }
    objective_triple consolidate(int unit, int orders)
    {
        w.current_unit = unit;
        objective_triple r = find_consolidation_objective(w, orders);
        expect_invariants();
        return r;
    }
    bool sought_reserve(int unit)
    {
        const std::string prefix = "Seeking PO unit " + po_unit_name(w, unit) + " primary reserve";
        for (const std::string& l : log_lines())
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    objective_triple rear{10, 14, 0};
    int rear_asked_for = -1;
};

}  // namespace

TEST_F(ConsolidationTest, ObjectiveByRearSecurityDistanceAndUnit)
{
    const objective_triple own{10, 10, 0}, enemy_ground{10, 12, 0}, approach{10, 9, 0};
    struct Case {
        bool secure;
        int orders, unit;
        objective_triple expected;
        bool reserve;
    };
    const Case cases[] = {
        {true, LOCAL_ORDERS_CONSOLIDATE, 300, own, false},
        {true, LOCAL_ORDERS_MOP_UP, 300, own, true},  // no enemy ground: the centre
        {true, LOCAL_ORDERS_CONSOLIDATE, 304, approach, false},
        {true, LOCAL_ORDERS_MOP_UP, 304, approach, false},
        {false, LOCAL_ORDERS_CONSOLIDATE, 300, enemy_ground, true},
        {false, LOCAL_ORDERS_CONSOLIDATE, 301, own, false},
        {false, LOCAL_ORDERS_CONSOLIDATE, 303, own, false},  // a headquarters holds
        {false, LOCAL_ORDERS_MOP_UP, 301, enemy_ground, true},
        {false, LOCAL_ORDERS_CONSOLIDATE, 304, enemy_ground, true},
        {false, LOCAL_ORDERS_LOCAL_SECURITY, 300, own, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "secure " << c.secure << " orders " << c.orders << " unit " << c.unit);
        set_hex_owner(w, 10, 12, c.secure ? 0 : 1);
        std::filesystem::remove(po_log_path());
        open_log();
        const objective_triple r = consolidate(c.unit, c.orders);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(sought_reserve(c.unit), c.reserve);
        EXPECT_EQ(rear_asked_for, 0);
    }
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 300) + " rear area location:10,14."));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 300) + " consolidate/local security objective is set to:10,10."));

    // An insecure sector around the unit: hold becomes a local retreat.
    set_hex_owner(w, 10, 11, 1);
    set_hex_owner(w, 10, 12, 0);
    ASSERT_FALSE(is_sector_secure(w, 10, 10, 10, 14, SECTOR_TOLERANT_THIRD, 1));
    EXPECT_EQ(consolidate(300, LOCAL_ORDERS_LOCAL_SECURITY), (objective_triple{3, 3, 0}));
    EXPECT_EQ(consolidate(301, LOCAL_ORDERS_CONSOLIDATE), (objective_triple{3, 3, 0}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 301) + " consolidate/insecure rear area objective is set to:3,3."));
}

TEST_F(ConsolidationTest, FollowedFormationWithNobodyOnTheMapUsesTheUnitsOwnCentre)
{
    // Formation 0 is Independent and follows formation 1 (the most similar of
    // three); without a rear point the centre is the rear.
    w.formations[0][0].orders = FORMATION_ORDERS_INDEPENDENT;
    set_objectives(0, 0, {{10, 4}, {10, 16}});
    for (int f = 1; f <= 3; ++f) {
        add(40 + f, INFANTRY, 11 + f, 12);
        make_formation(0, f, {40 + f});
        set_objectives(0, f, {{11 + f, 4}, {11 + f, 16}});
    }
    rear = NO_OBJECTIVE;
    consolidate(300, LOCAL_ORDERS_CONSOLIDATE);
    EXPECT_EQ(rear_asked_for, 1);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 300) + " rear area location:12,12."));

    // Within the same move the list still names formation 1, which has left the
    // map: its centre would be the map corner; the unit's own formation's is used.
    take_off(41);
    EXPECT_EQ(consolidation_centre(w, 1).x, 10);
    EXPECT_EQ(consolidation_centre(w, 1).y, 10);
    EXPECT_EQ(consolidate(300, LOCAL_ORDERS_CONSOLIDATE), (objective_triple{10, 10, 0}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 300) + " rear area location:10,10."));

    // Nobody of either formation on the map: the unit's own hex.
    w.current_unit = 300;
    w.current_formation = 9;
    EXPECT_EQ(consolidation_centre(w, 1), (objective_triple{10, 10, 0}));
}
