// The planning figures against what the battle will count: the same attackers and
// defenders, the same halving of a limited attack, and on open ground the ratings
// shown are the battle's strengths on the display scale.
#include <algorithm>
#include <set>

#include "rules/attack_orders.h"
#include "rules/battle.h"
#include "rules/combat_fixture.h"
#include "rules/combat_support.h"
#include "screens/attack_estimates.h"
#include "world/services.h"
#include "world/strength.h"

namespace {

class PlanAgainstBattleTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        defenders = {add(2000, INFANTRY, {{soft, 40}}, 5, 5), add(2001, ARMOR, {{armored, 12}}, 5, 5)};
    }

    // The battle on the target hex, fought nowhere: a copy of the world with the
    // battle entry set and only `attacking` keeping its order.
    std::unique_ptr<World> battle_world(const std::set<int>& attacking) const
    {
        auto b = make_world();
        *b = w;
        for (int v = 0; v < UNITS_PER_FORCE; ++v)
            if (!attacking.contains(v) && has_attack_orders(*b, v) && b->units[v].target_x == 5 &&
                b->units[v].target_y == 5)
                cancel_attack_order(*b, v);
        b->battles[0] = {5, 5, 1};
        return b;
    }
    int shown(int64_t raw) const
    {
        const int64_t scale = std::max(w.strength_display_scale, 1);
        return int(std::clamp<int64_t>((raw + scale) / scale, raw > 0 ? 1 : 0, 99));
    }

    std::vector<int> defenders;
};

struct Attacker {
    int type, count, x, y;
    int order;  // 0 none, 10 attack, 11 limited, -1 an attack on another hex
};

TEST_F(PlanAgainstBattleTest, TheDialogCountsWhatTheBattleCounts)
{
    struct Row {
        const char* name;
        std::vector<Attacker> attackers;
    };
    const Row rows[] = {
        {"one attacker", {{INFANTRY, 20, 5, 6, 10}}},
        {"a limited attack", {{INFANTRY, 21, 5, 6, 11}}},
        {"three sides, one idle", {{INFANTRY, 20, 5, 6, 10}, {ARMOR, 9, 4, 5, 10}, {INFANTRY, 7, 6, 5, 0}}},
        {"one aims elsewhere", {{INFANTRY, 20, 5, 6, 10}, {INFANTRY, 15, 4, 5, -1}}},
        {"mixed", {{ARMOR, 9, 5, 6, 11}, {INFANTRY, 33, 4, 4, 10}, {INFANTRY, 3, 5, 4, 10}}},
    };
    NotificationMute mute;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int v = 1; v < 10; ++v)
            if (is_unit_alive(w, v, 1))
                take_off(v);
        int unit = 1;
        std::set<int> committed;
        for (const Attacker& a : row.attackers) {
            const int item = a.type == ARMOR ? armored : soft;
            add(unit, a.type, {{item, uint32_t(a.count)}}, a.x, a.y);
            if (a.order > 0) {
                set_attack_order(w, unit, 5, 5, a.order);
                committed.insert(unit);
            } else if (a.order < 0) {
                set_attack_order(w, unit, 5, 4, 10);
            }
            ++unit;
        }
        // The battle reveals each unit's proficiency once, with a draw; revealed already
        // here, so both sides read the same units.
        for (int v : {1, 2, 3, defenders[0], defenders[1]})
            w.units[v].flags |= UNIT_FLAG_VETERAN;
        CombatPlan plan;
        start_combat_plan(w, plan, 1, 5, 5);
        get_unit_rating(w, 1, STRENGTH_ANTI_PERSONNEL);  // settles the display scale

        // The same units take part.
        auto all = battle_world(committed);
        collect_battle_attackers(*all, 0, 1);
        std::set<int> listed;
        for (int16_t v : all->battle_attackers)
            if (v >= 0 && v < MAX_UNITS)
                listed.insert(v);
        EXPECT_EQ(listed, committed);
        collect_battle_defenders(*all, 0, 1);
        EXPECT_EQ(std::set<int>(all->battle_defenders, all->battle_defenders + 2),
                  std::set<int>(defenders.begin(), defenders.end()));

        // Unit by unit, the shown rating is the battle's strength on the display scale,
        // and both halve a limited attack.
        for (const int kind : {STRENGTH_ANTI_PERSONNEL, STRENGTH_ANTI_ARMOR}) {
            int expected = 0;
            for (int v : committed) {
                const bool limited = w.units[v].status == UNIT_STATUS_LIMITED_ATTACK;
                auto alone = battle_world({v});
                const int battle = get_battle_attack_strength(*alone, 0, kind, 1, 1);
                w.units[v].status = UNIT_STATUS_ATTACK;
                auto full = battle_world({v});
                const int battle_full = get_battle_attack_strength(*full, 0, kind, 1, 1);
                if (limited)
                    w.units[v].status = UNIT_STATUS_LIMITED_ATTACK;
                EXPECT_EQ(battle, limited ? battle_full / 2 : battle_full) << v;
                EXPECT_EQ(get_unit_rating(w, v, kind), shown(battle_full)) << v << " kind " << kind;
                expected += limited ? shown(battle_full) / 2 : shown(battle_full);
            }
            EXPECT_EQ(sum_attacker_rating(w, plan, 0, kind), expected) << kind;
            int defence = 0;
            for (int d : defenders)
                defence += get_unit_rating(w, d, kind);
            EXPECT_EQ(sum_defender_rating(w, plan, kind), defence);
            EXPECT_GT(get_battle_defence_strength(*all, 0, kind, 1, 0), 0);
        }
        for (int v = 1; v < unit; ++v)
            cancel_attack_order(w, v);
    }
}

}  // namespace
