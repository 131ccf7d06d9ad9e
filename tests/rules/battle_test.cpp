// Battle resolution: the reports, the number of rounds, bombardment, the defended
// place, the loss lines, command friction, and a phase of twenty battles that
// replays to the same world whatever is shown or heard.
#include <gtest/gtest.h>

#include <string>

#include "combat_fixture.h"
#include "rules/assault.h"
#include "rules/attack_orders.h"
#include "rules/battle.h"
#include "world/draw_trace.h"
#include "world/map.h"
#include "world/news.h"
#include "world/world_hash.h"

namespace {

// Common ground for the battle tests: defenders stand on (6, 5), attackers are aimed at it,
// battle_at enters the hex in slot 0 of w.battles, and resolve_battle runs it. Results are read
// mainly from the posted combat messages.
class BattleTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
        w.computer_player = COMPUTER_NEITHER;
    }
    // An attacker of the first force at (5, 5) with an assault order on (6, 5).
    int attacker(int unit, std::initializer_list<std::pair<int, uint32_t>> slots, int x = 5, int y = 5)
    {
        add(unit, INFANTRY, slots, x, y);
        // No movement spent means that the battle starts at time 0; a test that wants a later
        // start lowers movement_left after this call.
        w.units[unit].movement_full = 100;
        w.units[unit].movement_left = 100;
        set_attack_order(w, unit, 6, 5, UNIT_STATUS_ATTACK);
        w.units[unit].status = UNIT_STATUS_ATTACK;
        return unit;
    }
    int battle_at(int x, int y)
    {
        // The battle goes into slot 0 each time, so a second call replaces the first; the returned
        // index can go straight into resolve_battle.
        w.battles[0] = {x, y, 1};
        return 0;
    }
    int messages_with(const std::string& part) const
    {
        int n = 0;
        for (const Notification& note : svc.notes)
            if (const auto* m = std::get_if<AddCombatMessage>(&note))
                n += m->text.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(BattleTest, AttackersWithoutItemsFightNoBattleAndReportNothing)
{
    add(UNITS_PER_FORCE, INFANTRY, {{soft, 10}}, 6, 5);
    const int a = attacker(0, {{soft, 10}});
    // Emptied and then taken off the map, the unit leaves a battle entry with nobody to fight it.
    w.units[a].equipment[0].count = 0;
    take_off(a);
    ScriptedDraws none;
    resolve_battle(w, battle_at(6, 5), 0);
    EXPECT_EQ(svc.count<AddCombatMessage>(), 0);
    EXPECT_EQ(svc.count<ShowFullCombatReport>(), 0);
    expect_invariants();
}

// A battle that starts at time s has at most 10 - s rounds and at least one; each
// round after the first posts "continue attack" once.
TEST_F(BattleTest, TheStartTimeBoundsTheRounds)
{
    for (int left : {10, 100}) {
        SCOPED_TRACE(left);
        // Builds the world anew for the second pass, and clear drops the first pass's messages,
        // which the round count would otherwise include.
        SetUp();
        svc.clear();
        seed_runtime_random(7);
        add(UNITS_PER_FORCE, INFANTRY, {{soft, 400}, {armored, 100}}, 6, 5);
        const int a = attacker(0, {{soft, 400}, {armored, 100}});
        w.units[a].movement_left = left;
        const int start = get_battle_start_time(w, 6, 5);
        // 10 of 100 points left puts the start at 9, which allows 10 - 9 = 1 round; all 100 left
        // puts it at 0 and allows up to 10.
        EXPECT_EQ(start, left == 10 ? 9 : 0);
        resolve_battle(w, battle_at(6, 5), 0);
        const int rounds = 1 + messages_with("continue attack");
        EXPECT_GE(rounds, 1);
        EXPECT_LE(rounds, 10 - start);
        if (start == 9) {
            EXPECT_EQ(rounds, 1);
        }
        EXPECT_LE(turn_time_used(w), 9);
        expect_invariants();
    }
}

TEST_F(BattleTest, ABombardmentNeverDrivesTheTargetOut)
{
    seed_runtime_random(3);
    for (int i = 0; i < 3; ++i)
        add(UNITS_PER_FORCE + i, INFANTRY, {{soft, 30}}, 6, 5);
    add(0, ARTILLERY, {{gun, 40}}, 4, 5);
    // The order is written into the record directly. From two columns away the gun cannot assault,
    // so the battle holds a bombardment and nothing else.
    w.units[0].target_x = 6;
    w.units[0].target_y = 5;
    w.units[0].status = UNIT_STATUS_ATTACK;
    resolve_battle(w, battle_at(6, 5), 0);
    EXPECT_EQ(messages_with("bombard location"), 1);
    for (int v : walk_hex_stack(w, 6, 5)) {
        EXPECT_NE(w.units[v].status, uint32_t(UNIT_STATUS_RETREATED));
        EXPECT_NE(w.units[v].status, uint32_t(UNIT_STATUS_ROUTED));
    }
    expect_invariants();
}

// A hopeless assault: the defenders hold and the news names the place, but only
// an urban hex with a named place makes the news.
TEST_F(BattleTest, TheDefendedPlaceMakesTheNewsOnlyOnANamedUrbanHex)
{
    struct row {
        bool urban, named, news;
    } rows[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "urban " << r.urban << " named " << r.named);
        SetUp();
        svc.clear();
        // A news line of an earlier row would satisfy the search below, so the news has to start
        // empty.
        clear_news(w);
        seed_runtime_random(11);
        if (r.urban)
            at(6, 5).set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
        if (r.named) {
            w.place_names[0].x = 6;
            w.place_names[0].y = 5;
            set_field_text(w.place_names[0].name, "Kessel");
        }
        // 600 items against one soft item settle the outcome, so the defence message appears in
        // each row and only the news varies.
        add(UNITS_PER_FORCE, INFANTRY, {{armored, 300}, {soft, 300}}, 6, 5);
        attacker(0, {{soft, 1}});
        resolve_battle(w, battle_at(6, 5), 0);
        EXPECT_EQ(messages_with("successfully defend location"), 1);
        bool news = false;
        for (int i = 0; i < w.news_count; ++i)
            news = news || std::string(w.news_lines[i].text).find("successfully defend Kessel") != std::string::npos;
        EXPECT_EQ(news, r.news);
        expect_invariants();
    }
}

// The urban ruin roll of an assault round beats the integer part of (km per hex)
// squared: 6 at 2.5 km per hex.
TEST_F(BattleTest, UrbanRuinNeedsMoreThanTheSquareOfTheHexScale)
{
    struct row {
        int roll;
        bool ruined;
    } rows[] = {{6, false}, {7, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.roll);
        SetUp();
        // 2.5 x 2.5 is 6.25, cut to 6: a roll of 6 is not above it and the city stands, a roll of
        // 7 ruins it.
        w.environment.hex_scale = 0;
        at(6, 5).set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
        add(UNITS_PER_FORCE, INFANTRY, {{armored, 300}, {soft, 300}}, 6, 5);
        add(UNITS_PER_FORCE + 1, ARTILLERY, {{gun, 40}}, 7, 5);
        attacker(0, {{soft, 1}});
        add(1, ARTILLERY, {{gun, 40}}, 4, 5);
        bool rolled = false;
        // Replaces the generator for this battle. The first draw made in assault_rounds that
        // starts at 0 and can reach the wanted value gets r.roll; the other draws get their lowest
        // value. The function name is matched as text, so renaming assault_rounds leaves rolled
        // false and stops the test.
        runtime_random().script = [&](int lo, int hi, const draw_site& site) {
            if (std::string(site.function) == "assault_rounds" && lo == 0 && !rolled && hi >= r.roll) {
                rolled = true;
                return r.roll;
            }
            return lo;
        };
        resolve_battle(w, battle_at(6, 5), 0);
        // The script holds references to locals of this pass, and ASSERT_TRUE returns from the
        // test when it fails, so the script is removed before it.
        runtime_random().script = nullptr;
        ASSERT_TRUE(rolled);
        EXPECT_EQ(at(6, 5).terrain(TERRAIN_URBAN_RUIN) != 0, r.ruined);
        expect_invariants();
    }
}

TEST_F(BattleTest, AForceThatStartedWithoutItemsGetsNoLossLine)
{
    // Nothing stands on the target: only the attacker's loss line.
    attacker(0, {{soft, 10}});
    ScriptedDraws none;
    resolve_battle(w, battle_at(6, 5), 0);
    EXPECT_EQ(messages_with("approximate equipment and personnel losses -"), 1);
    // Together with the count of 1, the name of force 0 before the text shows that the line is the
    // attacker's.
    EXPECT_EQ(messages_with(std::string(format_forces_name(w, 0).c_str()) + " approximate"), 1);
    expect_invariants();
}

TEST_F(BattleTest, UnitsOfTwoForcesShareNoCommand)
{
    attacker(0, {{soft, 10}});
    attacker(1, {{soft, 10}});
    w.battles[0] = {6, 5, 1};
    // Both attackers were listed in formation 0 by add, so they share a command and cause no
    // friction.
    EXPECT_EQ(get_battle_command_friction(w, 0), 0);
    // A stray order of the other force aimed at the same hex.
    add(UNITS_PER_FORCE + 1, INFANTRY, {{soft, 10}}, 7, 5);
    w.units[UNITS_PER_FORCE + 1].status = UNIT_STATUS_ATTACK;
    w.units[UNITS_PER_FORCE + 1].target_x = 6;
    w.units[UNITS_PER_FORCE + 1].target_y = 5;
    EXPECT_EQ(get_battle_command_friction(w, 0), 2);
}

// ---------------------------------------------------------------------------
// Twenty battles: the same world from the same seed, whether shown or not
// ---------------------------------------------------------------------------

class TwentyBattlesTest : public BattleTest {
protected:
    // Twenty enemy stacks in two rows, each assaulted from below and bombarded.
    void SetUp() override
    {
        BattleTest::SetUp();
        int next = 0, enemy = UNITS_PER_FORCE;
        for (int i = 0; i < 20; ++i) {
            // Ten columns two apart and two rows six apart: i = 13 lands on x = 1 + 3 x 2 = 7, y =
            // 4 + 6 = 10.
            const int x = 1 + (i % 10) * 2, y = 4 + (i / 10) * 6;
            add(enemy++, INFANTRY, {{soft, 40}, {armored, 5}}, x, y);
            add(enemy++, ARMOR, {{armored, 10}, {soft, 10}}, x, y);
            for (int k = 0; k < 2; ++k) {
                const int u =
                    add(next++, k ? ARMOR : INFANTRY, {{soft, 30}, {armored, uint32_t(8 + i % 5)}}, x, y + 1 + k * 0);
                w.units[u].movement_full = 40;
                // Points left fall from 40 to 21 of 40 across the stacks, which spreads the start
                // times of the battles.
                w.units[u].movement_left = 40 - i;
                set_attack_order(w, u, x, y, UNIT_STATUS_ATTACK);
                w.units[u].status = UNIT_STATUS_ATTACK;
            }
        }
        const int gun_unit = add(next++, ARTILLERY, {{gun, 20}}, 10, 8);
        // (9, 4) is the stack of i = 4, the only one with a bombardment order on it.
        w.units[gun_unit].target_x = 9;
        w.units[gun_unit].target_y = 4;
        w.units[gun_unit].status = UNIT_STATUS_ATTACK;
        w.current_unit = 0;
    }
    struct run_result {
        uint64_t hash;
        std::vector<random_draw> draws;
        int result;
    };
    // Resolves the assault phase in the given world and changes it, so each run needs its own
    // copy, made before the first run. Seeding comes before the recorder, and the channel count
    // goes back to 5 because it is global state.
    run_result run(World& world, int channels, bool muted)
    {
        loop_state().effect_channel_count = channels;
        seed_runtime_random(2024);
        draw_trace_recorder rec;
        int result;
        if (muted) {
            NotificationMute mute;
            result = resolve_all_assaults(world);
        } else {
            result = resolve_all_assaults(world);
        }
        loop_state().effect_channel_count = 5;
        return {hash_world(world), rec.draws(), result};
    }
};

TEST_F(TwentyBattlesTest, TheSameSeedGivesTheSameWorldWithSoundAndPresentationOnOrOff)
{
    auto copies = std::vector<std::unique_ptr<World>>();
    for (int i = 0; i < 3; ++i) {
        copies.push_back(make_world());
        *copies.back() = w;
    }
    const run_result shown = run(w, 5, false);
    EXPECT_EQ(svc.count<PlaySound>() > 0, true);
    // Forty assaulting units and one bombarding unit come to 20, because assaults are counted by
    // target hex.
    EXPECT_TRUE(svc.saw(AddCombatMessage{"20 assaults have been resolved."}));
    const run_result again = run(*copies[0], 5, false);
    const run_result one_channel = run(*copies[1], 1, false);
    const run_result muted = run(*copies[2], 1, true);
    for (const run_result* r : {&again, &one_channel, &muted}) {
        EXPECT_EQ(r->hash, shown.hash);
        EXPECT_EQ(r->result, shown.result);
        // Comparing the draws as well as the hash shows where two runs part: a failure gives the
        // first draw that differs.
        EXPECT_EQ(describe_first_trace_difference(r->draws, shown.draws), "");
    }
    EXPECT_EQ(first_differing_saved_item(w, *copies[1]), "");
    expect_invariants();
}

}  // namespace
