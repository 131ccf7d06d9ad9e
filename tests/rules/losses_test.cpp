#include "rules/losses.h"

#include "combat_fixture.h"
#include "rules/attack_orders.h"
#include "world/stacks.h"

namespace {

class LossesTest : public CombatTest {
protected:
    // Fire that gives B = 100 for the unit's stacking density, so that a 0..50 draw of
    // 25 makes the loss chance L = 100.
    int fire_for_l100(int unit)
    {
        const unit_record& u = w.units[unit];
        const int d = get_stacking_density(w, u.x, u.y, unit, 100);
        return 1000000 / d + 1;
    }
    // A companion that keeps the stack dense enough not to leave units exposed.
    void add_companion(int x, int y) { add(10, INFANTRY, {{soft, 100}}, x, y); }
};

TEST_F(LossesTest, SquareRootIsExactOverTheWholeRange)
{
    for (int64_t v : {int64_t(0), int64_t(1), int64_t(3), int64_t(4), int64_t(99), int64_t(100),
                      int64_t(99999) * INT32_MAX, int64_t(INT64_MAX)}) {
        const int64_t r = isqrt64(v);
        EXPECT_LE(r, v / std::max<int64_t>(r, 1)) << v;  // r * r <= v
        EXPECT_GT(r + 1, v / (r + 1)) << v;              // (r + 1)^2 > v
    }
    // Past 32 bits, where a 32-bit product would have wrapped.
    EXPECT_EQ(isqrt64(int64_t(99999) * INT32_MAX), 14654221);
    EXPECT_EQ(isqrt64(-5), 0);
}

TEST_F(LossesTest, FireKindMatrixChoosesWhichItemsCanBeLost)
{
    // Per-item chance at L = 100 for each item kind and fire kind, on a unit that is
    // not exposed: the first of two items is rolled at the chance (lost when it is 1
    // or more), the second one above it (lost only at 100).
    struct item_case {
        const char* name;
        int* type;
        int unit_type;
        int chance[6];  // kinds 0, 1, 2, 3, 5, 13
    };
    const int kinds[6] = {FIRE_KIND_ANTI_ARMOR,   FIRE_KIND_ANTI_PERSONNEL, FIRE_KIND_HIGH_ANTI_AIR,
                          FIRE_KIND_LOW_ANTI_AIR, FIRE_KIND_BOMBARDMENT,    FIRE_KIND_AIR_COMBAT};
    const item_case cases[] = {
        {"active soft", &soft, INFANTRY, {0, 100, 100, 100, 100, 100}},
        {"passive soft", &passive, INFANTRY, {0, 10, 10, 10, 100, 10}},
        {"armoured", &armored, INFANTRY, {100, 5, 100, 100, 10, 100}},
        // An air unit over land takes bombardment as air combat.
        {"low aircraft", &low_aircraft, AIR, {0, 0, 10, 100, 100, 100}},
        {"high aircraft", &high_aircraft, AIR, {0, 0, 100, 0, 100, 100}},
    };
    for (const item_case& c : cases)
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << c.name << " under fire kind " << kinds[k]);
            clear_hex(5, 5);
            add_companion(5, 5);
            const int u = add(1, c.unit_type, {{*c.type, 2}}, 5, 5);
            const bool aircraft = c.unit_type == AIR;
            const int C = c.chance[k];
            const int lost = (C >= 1) + (C >= 100);
            {
                ScriptedDraws draws;
                draws.then(0, 50, 25);
                draws.then(1, 100, std::max(C, 1));
                if (C >= 1 && aircraft)
                    draws.then(1, 100, 51);  // the aircraft returns to the pool
                draws.then(1, 100, std::min(C + 1, 100));
                if (C >= 100 && aircraft)
                    draws.then(1, 100, 10);  // this one does not
                if (lost < 2)
                    draws.then(1, aircraft ? 200 : 50, 1);
                if (lost == 1)
                    draws.then(1, 100, 1);  // the effectiveness roll holds the unit
                apply_combat_losses(w, u, fire_for_l100(u), kinds[k], 0);
            }
            expect_invariants();
            if (lost == 2) {
                EXPECT_EQ(w.units[u].status, UNIT_STATUS_ELIMINATED);
                EXPECT_EQ(w.units[u].x, NO_LOCATION);
                EXPECT_EQ(stack_at(5, 5), std::vector<int>{10});
            } else {
                EXPECT_EQ(w.units[u].equipment[0].count, uint32_t(2 - lost));
                EXPECT_EQ(w.units[u].status, UNIT_STATUS_MOBILE);
            }
            EXPECT_EQ(w.replacements[0][*c.type].on_hand, aircraft && lost ? 1 : 0);
            EXPECT_EQ(w.aircraft_lost[0], aircraft ? lost : 0);
            w.replacements[0][*c.type].on_hand = 0;
            w.aircraft_lost[0] = 0;
        }
}

TEST_F(LossesTest, BombardedAirUnitOverDeepWaterLosesNoAircraft)
{
    make_deep_water(4, 4);
    const int u = add(1, AIR, {{low_aircraft, 3}}, 4, 4);
    {
        ScriptedDraws draws;
        draws.then(0, 50, 25).then(1, 100, 1).then(1, 100, 1).then(1, 100, 1).then(1, 200, 200);
        apply_combat_losses(w, u, 10000, FIRE_KIND_BOMBARDMENT, 1);
    }
    EXPECT_EQ(w.units[u].equipment[0].count, 3u);
}

TEST_F(LossesTest, ZeroFireOnlyMarksTheUnitInBattle)
{
    const int u = add(1, INFANTRY, {{soft, 4}, {passive, 2}}, 3, 3);
    w.resolving_assaults = 1;
    const uint64_t draws = runtime_random().draws;
    unit_record before = w.units[u];
    apply_combat_losses(w, u, 0, FIRE_KIND_ANTI_PERSONNEL, 1);  // no draw: ScriptedDraws would object below
    EXPECT_EQ(w.units[u].flags, before.flags | UNIT_FLAG_IN_BATTLE | UNIT_FLAG_ENEMY_CONTACT);
    before.flags = w.units[u].flags;
    EXPECT_EQ(std::memcmp(&before, &w.units[u], sizeof before), 0);
    EXPECT_TRUE(svc.saw(AddBattleLoss{0, soft, 4, BATTLE_LOSS_ENGAGED}));
    EXPECT_TRUE(svc.saw(AddBattleLoss{0, passive, 2, BATTLE_LOSS_ENGAGED}));
    // Only once per battle.
    apply_combat_losses(w, u, 0, FIRE_KIND_ANTI_PERSONNEL, 1);
    EXPECT_EQ(svc.count<AddBattleLoss>(), 2);
    EXPECT_EQ(runtime_random().draws, draws);
}

TEST_F(LossesTest, NavalChanceAboveHundredLosesEveryItem)
{
    make_deep_water(6, 6);
    const int u = add(1, NAVAL, {{ship, 3}}, 6, 6);
    const int companion = add(2, NAVAL, {{ship, 1}}, 6, 6);
    {
        ScriptedDraws draws;
        draws.then(0, 50, 25);  // L = 100, tripled for a naval unit
        for (int i = 0; i < 3; ++i)
            draws.then(1, 100, 100).then(1, 100, 100);  // lost, and back to the pool
        apply_combat_losses(w, u, 10000, FIRE_KIND_ANTI_PERSONNEL, 1);
    }
    EXPECT_EQ(w.units[u].equipment[0].count, 0u);
    EXPECT_EQ(w.units[u].status, UNIT_STATUS_ELIMINATED);
    EXPECT_EQ(w.replacements[0][ship].on_hand, 3);
    EXPECT_EQ(stack_at(6, 6), std::vector<int>{companion});
    EXPECT_EQ(svc.count(AddCombatMessage{std::string(get_unit_full_name(w, u).c_str()) + " evaporates."}), 1);
}

TEST_F(LossesTest, DestructionThresholds)
{
    // Remaining of 10 authorized, no item lost (every roll misses).
    struct row {
        int unit_type;
        uint32_t remaining;
        int effectiveness_roll;  // 0: no roll
        bool destroyed;
    };
    const row rows[] = {
        {INFANTRY, 1, 0, true},    // a tenth: destroyed without a roll
        {INFANTRY, 2, 100, true},  // below a quarter and the roll fails
        {INFANTRY, 2, 1, false},   // below a quarter, the roll passes
        {INFANTRY, 3, 0, false},   // a quarter or more
        {NAVAL, 2, 100, false},    // naval units only at a tenth (the roll is still drawn)
        {NAVAL, 1, 0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.unit_type << " remaining " << r.remaining);
        clear_hex(5, 5);
        if (r.unit_type == NAVAL)
            make_deep_water(5, 5);
        add_companion(5, 5);
        const int item = r.unit_type == NAVAL ? ship : soft;
        const int u = add(1, r.unit_type, {{item, r.remaining}}, 5, 5);
        w.units[u].equipment[0].authorized = 10;
        w.units[u].readiness = w.units[u].proficiency = 40;  // effectiveness 40
        {
            ScriptedDraws draws;
            // L = 75 on land; 8 x 3 for the naval unit
            const bool naval = r.unit_type == NAVAL;
            draws.then(0, naval ? 5 : 50, 0);
            for (uint32_t i = 0; i < r.remaining; ++i)
                draws.then(1, 100, 100);
            if (r.effectiveness_roll)
                draws.then(1, 100, r.effectiveness_roll);
            if (!r.destroyed)
                draws.then(1, 50, 50);  // P = 0: holds
            apply_combat_losses(w, u, naval ? 100 : fire_for_l100(u), FIRE_KIND_ANTI_PERSONNEL, 1);
        }
        expect_invariants();
        EXPECT_EQ(w.units[u].status == UNIT_STATUS_ELIMINATED, r.destroyed);
        EXPECT_EQ(is_unit_alive(w, u, 1), !r.destroyed);
        if (r.unit_type == NAVAL)
            at(5, 5).set_terrain(TERRAIN_DEEP_WATER, 0);
    }
}

TEST_F(LossesTest, IgnoreLossesBreaksOnlyOnFailedRollOrPassiveStack)
{
    // One of ten items lost at L = 75: P = 90, A = P; the break roll 1 is inside.
    struct row {
        bool passive_stack;
        int effectiveness_roll;
        bool breaks;
    };
    for (const row& r : {row{false, 1, false}, row{false, 100, true}, row{true, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "passive " << r.passive_stack << " roll " << r.effectiveness_roll);
        clear_hex(5, 5);
        if (r.passive_stack)
            add(10, INFANTRY, {{passive, 200}}, 5, 5);
        else
            add_companion(5, 5);
        const int u = add(1, INFANTRY, {{soft, 10}}, 5, 5);
        w.units[u].emphasis = LOSS_EMPHASIS_IGNORE;
        w.units[u].readiness = w.units[u].proficiency = 40;
        {
            ScriptedDraws draws;
            draws.then(0, 50, 0).then(1, 100, 1);
            for (int i = 1; i < 10; ++i)
                draws.then(1, 100, 100);
            draws.then(1, 50, 1).then(0, 1, 1).then(1, 100, r.effectiveness_roll);
            if (r.breaks)
                draws.then(1, 100, 100);  // no rout
            apply_combat_losses(w, u, fire_for_l100(u), FIRE_KIND_ANTI_PERSONNEL, 1);
        }
        expect_invariants();
        EXPECT_EQ(w.units[u].status, r.breaks ? UNIT_STATUS_RETREATED : UNIT_STATUS_MOBILE);
        EXPECT_EQ((w.units[u].flags & UNIT_FLAG_FAILED_LOSS_CHECK) != 0, r.breaks);
    }
}

TEST_F(LossesTest, RoutedUnitIsRaisedToMinimumReadiness)
{
    add_companion(5, 5);
    const int u = add(1, INFANTRY, {{soft, 10}}, 5, 5);
    w.units[u].emphasis = LOSS_EMPHASIS_MINIMIZE;
    w.units[u].readiness = 20;
    w.units[u].proficiency = 40;
    {
        ScriptedDraws draws;
        draws.then(0, 50, 0).then(1, 100, 1);
        for (int i = 1; i < 10; ++i)
            draws.then(1, 100, 100);
        // Breaks (r2 0 >= emphasis 0), routs (1 < P, failed roll), does not dissolve.
        draws.then(1, 50, 1).then(0, 1, 0).then(1, 100, 1).then(1, 100, 100).then(1, 100, 100);
        apply_combat_losses(w, u, fire_for_l100(u), FIRE_KIND_ANTI_PERSONNEL, 1);
    }
    EXPECT_EQ(w.units[u].status, UNIT_STATUS_ROUTED);
    EXPECT_EQ(w.units[u].readiness, 33);
    EXPECT_EQ(w.units[u].emphasis, LOSS_EMPHASIS_MINIMIZE);
}

TEST_F(LossesTest, TransportedUnitsAfterBreakingOff)
{
    for (uint32_t status : {UNIT_STATUS_SEA_TRANSPORT, UNIT_STATUS_RAIL_TRANSPORT}) {
        SCOPED_TRACE(status);
        clear_hex(5, 5);
        add_companion(5, 5);
        const int u = add(1, INFANTRY, {{soft, 10}}, 5, 5);
        w.units[u].status = status;
        w.units[u].emphasis = LOSS_EMPHASIS_MINIMIZE;
        {
            ScriptedDraws draws;
            draws.then(0, 50, 0).then(1, 100, 1);
            for (int i = 1; i < 10; ++i)
                draws.then(1, 100, 100);
            draws.then(1, 50, 1).then(0, 1, 0).then(1, 100, 100);  // breaks, no rout
            apply_combat_losses(w, u, fire_for_l100(u), FIRE_KIND_ANTI_PERSONNEL, 1);
        }
        if (status == UNIT_STATUS_SEA_TRANSPORT) {
            EXPECT_EQ(w.units[u].status, UNIT_STATUS_SEA_TRANSPORT);
            EXPECT_EQ(w.units[u].movement_left, 10);
        } else {
            EXPECT_EQ(w.units[u].status, UNIT_STATUS_RETREATED);
            EXPECT_EQ(w.units[u].movement_left, 0);
            EXPECT_TRUE(w.units[u].flags & UNIT_FLAG_ACTED);
        }
    }
}

TEST_F(LossesTest, OnlySuppliedGroundLossesReturnToThePool)
{
    for (bool supplied : {false, true}) {
        SCOPED_TRACE(supplied);
        clear_hex(5, 5);
        add_companion(5, 5);
        const int u = add(1, INFANTRY, {{soft, 10}}, 5, 5);
        if (supplied)
            w.units[u].flags |= UNIT_FLAG_SUPPLIED;
        w.replacements[0][soft].on_hand = 0;
        {
            ScriptedDraws draws;
            draws.then(0, 50, 25);
            for (int i = 0; i < 10; ++i) {
                draws.then(1, 100, 1);
                if (supplied)
                    draws.then(1, 100, i < 3 ? 76 : 75);
            }
            apply_combat_losses(w, u, fire_for_l100(u), FIRE_KIND_ANTI_PERSONNEL, 1);
        }
        EXPECT_EQ(w.units[u].status, UNIT_STATUS_ELIMINATED);
        EXPECT_EQ(w.replacements[0][soft].on_hand, supplied ? 3 : 0);
    }
    // Destruction of an unsupplied ground unit keeps everything back, too.
    const int u = add(2, INFANTRY, {{soft, 7}}, 6, 6);
    eliminate_unit(w, u, 0);
    EXPECT_EQ(w.replacements[0][soft].on_hand, 3);
    w.units[add(3, INFANTRY, {{soft, 7}}, 6, 6)].flags |= UNIT_FLAG_SUPPLIED;
    eliminate_unit(w, 3, 0);
    EXPECT_EQ(w.replacements[0][soft].on_hand, 10);
}

TEST_F(LossesTest, EliminatedUnitLeavesItsStack)
{
    const int bottom = add(1, INFANTRY, {{soft, 5}}, 7, 7);
    const int middle = add(2, INFANTRY, {{soft, 5}}, 7, 7);
    const int top = add(3, INFANTRY, {{soft, 5}}, 7, 7);
    eliminate_unit(w, middle, 1);
    expect_invariants();
    EXPECT_EQ(stack_at(7, 7), (std::vector<int>{top, bottom}));
    EXPECT_EQ(w.units[middle].status, UNIT_STATUS_ELIMINATED);
    EXPECT_EQ(w.replacements[0][soft].on_hand, 0);
    // A slot of a damaged type never indexes the pool.
    const int odd = add(4, INFANTRY, {{soft, 1}}, 7, 7);
    w.units[odd].equipment[1] = {5000, 3, 3};
    w.units[odd].flags |= UNIT_FLAG_SUPPLIED;
    eliminate_unit(w, odd, 0);
    EXPECT_EQ(w.replacements[0][soft].on_hand, 1);
    EXPECT_EQ(stack_at(7, 7), (std::vector<int>{top, bottom}));
}

TEST_F(LossesTest, CarrierLossWithoutCarrierUnitsDrawsNothing)
{
    add(1, NAVAL, {{ship, 2}}, 8, 8);
    const uint64_t draws_before = runtime_random().draws;
    EXPECT_EQ(lose_excess_carrier_air_unit(w, 8, 8), 0);
    EXPECT_EQ(runtime_random().draws, draws_before);
    EXPECT_EQ(lose_excess_carrier_air_unit(w, 9, 9), 0);  // an empty hex

    const int a = add(2, AIR, {{carrier_aircraft, 2}}, 8, 8);
    const int b = add(3, AIR, {{carrier_aircraft, 2}}, 8, 8);
    ASSERT_TRUE(is_carrier_air_unit(w, a));
    {
        ScriptedDraws draws;
        draws.then(0, 1, 1);  // the second collected, from the top: a
        EXPECT_EQ(lose_excess_carrier_air_unit(w, 8, 8), 1);
    }
    expect_invariants();
    EXPECT_EQ(w.units[a].status, UNIT_STATUS_ELIMINATED);
    EXPECT_TRUE(is_unit_alive(w, b, 1));
    EXPECT_EQ(w.replacements[0][carrier_aircraft].on_hand, 0);
}

TEST_F(LossesTest, FireOnHexRemovesCarrierAircraftBeyondCapacity)
{
    // No carrier in the hex: both carrier air units are beyond its capacity of 0.
    add(1, AIR, {{carrier_aircraft, 2}}, 8, 8);
    add(2, AIR, {{carrier_aircraft, 2}}, 8, 8);
    {
        ScriptedDraws draws;
        draws.then(0, 1, 0);  // then random_in_range(0, 0), which draws nothing
        fire_on_hex(w, 8, 8, 0, FIRE_KIND_ANTI_PERSONNEL, 0);
    }
    expect_invariants();
    EXPECT_TRUE(stack_at(8, 8).empty());
}

TEST_F(LossesTest, ExposureAndPassiveShare)
{
    // A lone small unit is exposed; a dense stack is not, unless engaged on opposite sides.
    const int lone = add(1, INFANTRY, {{soft, 2}}, 3, 3);
    EXPECT_EQ(is_unit_exposed(w, lone), 1);
    add_companion(3, 3);
    EXPECT_EQ(is_unit_exposed(w, lone), 0);
    w.units[lone].flags |= UNIT_FLAG_ENGAGED_N | UNIT_FLAG_ENGAGED_NE;
    EXPECT_EQ(is_unit_exposed(w, lone), 0);
    w.units[lone].flags |= UNIT_FLAG_ENGAGED_S;
    EXPECT_EQ(is_unit_exposed(w, lone), 1);
    EXPECT_EQ(is_unit_exposed(w, add(2, AIR, {{low_aircraft, 1}}, 4, 4)), 0);

    add(3, INFANTRY, {{passive, 30}, {soft, 10}}, 6, 6);
    EXPECT_EQ(get_passive_item_share(w, 6, 6), 75);
    EXPECT_EQ(get_passive_item_share(w, 4, 4), 0);  // an air unit on top
    EXPECT_EQ(get_passive_item_share(w, 9, 9), 0);
}

TEST_F(LossesTest, HugeFireStaysInRange)
{
    // Density x fire beyond 32 bits: the loss chance still tops out at 1000.
    add(10, INFANTRY, {{soft, 3000}}, 5, 5);
    const int u = add(1, INFANTRY, {{soft, 3000}}, 5, 5);
    ASSERT_GT(get_stacking_density(w, 5, 5, u, 100), 100);
    runtime_random().script = [](int lo, int hi, const draw_site&) { return hi == 100 && lo == 1 ? 1 : lo; };
    apply_combat_losses(w, u, INT32_MAX, FIRE_KIND_ANTI_PERSONNEL, 1);
    runtime_random().script = nullptr;
    EXPECT_EQ(w.units[u].status, UNIT_STATUS_ELIMINATED);
    expect_invariants();
}

TEST_F(LossesTest, FireOnAttackersHitsAdjacentAttackersOnly)
{
    add(2000, INFANTRY, {{soft, 50}}, 5, 5);
    w.battles[0] = {5, 5, 1};
    const int adjacent = add(1, INFANTRY, {{soft, 10}}, 5, 4);
    const int distant = add(2, ARTILLERY, {{gun, 10}}, 5, 2);
    for (int u : {adjacent, distant}) {
        w.units[u].status = UNIT_STATUS_LIMITED_ATTACK;
        w.units[u].target_x = 5;
        w.units[u].target_y = 5;
    }
    {
        ScriptedDraws draws;
        // per = 100 x 100 / 1 = 10000, halved for the limited attack.
        draws.then(0, 35, 0);
        for (int i = 0; i < 10; ++i)
            draws.then(1, 100, 100);
        draws.then(1, 50, 50);
        fire_on_attackers(w, 0, 100, FIRE_KIND_ANTI_PERSONNEL, 0, 0);
    }
    EXPECT_EQ(w.units[distant].equipment[0].count, 10u);
    EXPECT_EQ(w.units[adjacent].status, UNIT_STATUS_LIMITED_ATTACK);
}

}  // namespace

namespace {

TEST_F(LossesTest, FireOnHexReachesEveryUnitBelowOneThatDies)
{
    const int bottom = add(1, INFANTRY, {{soft, 10}}, 6, 6);
    const int middle = add(2, INFANTRY, {{soft, 1}}, 6, 6);
    const int top = add(3, INFANTRY, {{soft, 10}}, 6, 6);
    {
        ScriptedDraws draws;
        // 100 x 100 / (0 + 1) for each unit: B = 100, L = 75 with a 0 drawn.
        draws.then(0, 50, 0);
        for (int i = 0; i < 10; ++i)
            draws.then(1, 100, 100);
        draws.then(1, 50, 50);
        draws.then(0, 50, 0).then(1, 100, 1);  // the middle unit loses its one item
        draws.then(0, 50, 0);
        for (int i = 0; i < 10; ++i)
            draws.then(1, 100, 100);
        draws.then(1, 50, 50);
        fire_on_hex(w, 6, 6, 100, FIRE_KIND_ANTI_PERSONNEL, 0);
    }
    expect_invariants();
    EXPECT_EQ(w.units[middle].status, UNIT_STATUS_ELIMINATED);
    EXPECT_EQ(stack_at(6, 6), (std::vector<int>{top, bottom}));
}

}  // namespace
