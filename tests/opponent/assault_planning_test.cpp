/*
 * Checks how the computer opponent sorts, strengthens and calls off its assaults. Tests place
 * equal or very unequal units so that the odds are known, give some of them attack orders, run the
 * formation step or the force-wide steps and then read the orders and the log. Odds of 2 keep a
 * full attack, odds of 1 do not, and very high odds rank no better than the weakest when further
 * units look for an assault to join. The last test runs all steps on random fronts with the
 * adjacency prefilter on and off and expects identical outcomes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "opponent/assault_planning.h"
#include "opponent/formation_queue.h"
#include "opponent_fixture.h"
#include "rules/attack_orders.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/strength.h"

namespace {

// Holds the map in full view of both forces and the opponent in a computer move at moderate
// intelligence; single tests change the attack kind, intelligence or general orders where these
// matter.
class AssaultPlanningTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        // Outside a computer move the force-wide steps do nothing, so without this flag their
        // tests would see no new orders.
        loop_state().computer_moving = 1;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).visibility |= HEX_IN_VIEW_F1 | HEX_IN_VIEW_F2;
        po_attack_kind(w) = UNIT_STATUS_ATTACK;
        w.po_intelligence = PO_MODERATE;
    }
    void TearDown() override
    {
        // The prefilter switch is not part of the fixture and is turned on again for the tests
        // that follow.
        set_assault_adjacency_prefilter(true);
        loop_state().computer_moving = 0;
        OpponentTest::TearDown();
    }
    // An assault order on a hex next to the unit, as the unit objectives give it.
    void attack(int unit, int x, int y)
    {
        // A failed assertion returns from this helper only: the order is not given, and the
        // calling test continues and fails at its later checks too.
        ASSERT_EQ(can_assault_hex(w, unit, x, y), 1) << unit << " on " << x << "," << y;
        set_attack_order(w, unit, x, y, UNIT_STATUS_ATTACK);
    }
    bool attacks(int unit, int x, int y)
    {
        return has_assault_order(w, unit) && w.units[unit].target_x == x && w.units[unit].target_y == y;
    }
    std::string name(int unit) { return po_unit_name(w, unit); }
    // The same measure as the stack rating of a defender. Two such units against one equal
    // defender give 2r / r, odds of 2.
    int rating(int unit) { return get_unit_rating(w, unit, 4) + get_unit_rating(w, unit, 1); }
    // The position is the same in each tally, so the value alone can decide a comparison.
    static assault_tally tally(int value) { return {1, 1, value}; }
};

}  // namespace

TEST_F(AssaultPlanningTest, TalliesRankByOddsWithStrongOnesAmongTheWeakest)
{
    // A negative result puts the first tally ahead. Values up to 5 rank higher the larger they
    // are, but 7 ties with 1.
    EXPECT_LT(compare_po_assaults(tally(5), tally(4)), 0);
    EXPECT_GT(compare_po_assaults(tally(2), tally(3)), 0);
    EXPECT_EQ(compare_po_assaults(tally(7), tally(1)), 0);
    EXPECT_LT(compare_po_assaults(tally(1), tally(0)), 0);

    std::vector<assault_tally> t;
    const int values[] = {1, 5, 0, 7, 2, 4, 3, 6, 5, 0, 1};
    // The table index is stored as x, so the sorted entries tell where they came from.
    for (int i = 0; i < int(std::size(values)); ++i)
        t.push_back({i, 0, values[i]});
    sort_po_assaults(t.data(), int(t.size()));
    std::vector<int> order;
    // Entries 1 and 8 with value 5 lead, then come 4, 3 and 2. Entries 0, 3, 7 and 10 with values
    // 1, 7, 6 and 1 share one rank, and the two zeros come last.
    for (const assault_tally& e : t)
        order.push_back(e.x);
    // Equal keys keep their table order.
    EXPECT_EQ(order, (std::vector<int>{1, 8, 5, 6, 4, 0, 3, 7, 10, 2, 9}));
}

// E1 (5,11): units 1 and 2 against a defender as strong as either: odds exactly 2.
// E2 (10,11): unit 3 alone against its equal: odds 1, called off. Idle unit 4 joins
// E2 first (adding nothing), loses it with unit 3, then joins the best-ranked entry
// next to it: E5 (9,13) at odds 3, ahead of E4 (11,12) at odds of 6 or more.
TEST_F(AssaultPlanningTest, FormationAssaultsJoinCancelAndRejoinByRank)
{
    open_log();
    add(2001, INFANTRY, 5, 11);
    add(2002, INFANTRY, 10, 11);
    add(2004, INFANTRY, 11, 12, 1);
    add(2005, INFANTRY, 9, 13);
    add(1, INFANTRY, 5, 10);
    add(2, INFANTRY, 5, 12);
    add(3, INFANTRY, 10, 10);
    add(4, INFANTRY, 10, 12);
    add(5, INFANTRY, 4, 11);
    add(6, INFANTRY, 12, 12, 99);
    add(7, INFANTRY, 9, 14);
    add(8, INFANTRY, 8, 13);
    add(9, INFANTRY, 8, 12);
    make_formation(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    make_formation(1, 0, {2001, 2002, 2004, 2005});
    w.formations[0][0].status = w.formations[1][0].status = FORMATION_STATUS_READY;
    w.current_formation = 0;
    // Units 4 and 5 get no order here; they are the idle ones that the optimisation may add.
    attack(1, 5, 11);
    attack(2, 5, 11);
    attack(3, 10, 11);
    attack(6, 11, 12);
    attack(7, 9, 13);
    attack(8, 9, 13);
    attack(9, 9, 13);
    // The three defenders of normal size match one attacker each, so the odds equal the number of
    // effective attackers: 2 at (5, 11) and 3 at (9, 13).
    const int r = rating(1);
    ASSERT_EQ(get_hex_stack_rating(w, 5, 11, 0), r);
    ASSERT_EQ(get_hex_stack_rating(w, 10, 11, 0), r);
    ASSERT_EQ(get_hex_stack_rating(w, 9, 13, 0), r);
    ASSERT_GE(rating(6) / get_hex_stack_rating(w, 11, 12, 0), 6);
    // Unit 4 must be able to reach all three hexes, or its final choice would be decided by
    // position and not by rank.
    ASSERT_TRUE(is_hex_adjacent(10, 12, 10, 11) && is_hex_adjacent(10, 12, 11, 12) && is_hex_adjacent(10, 12, 9, 13));

    optimise_formation_assaults(w);
    close_po_log(w);
    expect_invariants();

    EXPECT_TRUE(attacks(1, 5, 11));
    EXPECT_TRUE(attacks(2, 5, 11));
    EXPECT_TRUE(attacks(5, 5, 11));
    EXPECT_FALSE(has_assault_order(w, 3));
    EXPECT_TRUE(attacks(4, 9, 13));
    EXPECT_TRUE(attacks(6, 11, 12));
    // Idle units are added before any analysis. Unit 4 appears twice, since the cancelled assault
    // frees it and it is then placed again after the last analysis.
    const std::vector<std::string> expected = {
        "PO optimizing assaults for 1st Formation.",
        "PO adds " + name(4) + " to assault on location 10,11.",
        "PO adds " + name(5) + " to assault on location 5,11.",
        "PO analyzes assault on location 5,11.",
        "PO analyzes assault on location 10,11.",
        "PO cancels assault on location 10,11.",
        "PO analyzes assault on location 11,12.",
        "PO analyzes assault on location 9,13.",
        "PO adds " + name(4) + " to assault on location 9,13.",
    };
    std::vector<std::string> lines = log_lines();
    // Lines ahead of the formation heading are dropped. If the heading is missing the list runs
    // empty, which the assertion below reports.
    while (!lines.empty() && lines.front() != expected.front())
        lines.erase(lines.begin());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Close PO log.");
    lines.pop_back();
    EXPECT_EQ(lines, expected);
}

TEST_F(AssaultPlanningTest, StackWithoutDefenceKeepsTheRawSum)
{
    // An enemy fighter parked on the hex has no ground defence: the raw sum stands.
    add_fighter(2001, 5, 11);
    add(1, INFANTRY, 5, 10);
    make_formation(0, 0, {1});
    make_formation(1, 0, {2001});
    w.formations[0][0].status = w.formations[1][0].status = FORMATION_STATUS_READY;
    w.current_formation = 0;
    attack(1, 5, 11);
    // A rating of 0 cannot serve as the divisor for the odds. The sum of the attackers, at least 2
    // here, is used as it is and is enough to keep the order.
    ASSERT_EQ(get_hex_stack_rating(w, 5, 11, 0), 0);
    ASSERT_GE(rating(1), 2);
    optimise_formation_assaults(w);
    EXPECT_TRUE(attacks(1, 5, 11));
}

TEST_F(AssaultPlanningTest, TardyUnitsJoinNothingInAFirstMove)
{
    add(2001, INFANTRY, 5, 11, 1);
    add(1, INFANTRY, 5, 10);
    add(5, INFANTRY, 4, 11);
    make_formation(0, 0, {1, 5});
    make_formation(1, 0, {2001});
    w.formations[0][0].status = w.formations[1][0].status = FORMATION_STATUS_READY;
    attack(1, 5, 11);
    // With 9 of 40 points left, just under a quarter, unit 5 counts as tardy; unit 1 already holds
    // the assault that it could join.
    w.units[5].movement_full = 40;
    w.units[5].movement_left = 9;
    // Each of the last three cases changes a condition of the first two: not the first move,
    // orders to stand, or moderate intelligence. One such change is enough to let the unit join.
    struct Case {
        int intelligence, first_move, orders;
        bool joins;
    } cases[] = {
        {PO_STRONG, 1, PO_ORDERS_ADVANCE, false}, {PO_STRONG, 1, PO_ORDERS_BANZAI, false},
        {PO_STRONG, 0, PO_ORDERS_ADVANCE, true},  {PO_STRONG, 1, PO_ORDERS_STAND, true},
        {PO_MODERATE, 1, PO_ORDERS_BANZAI, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.intelligence) + " " + std::to_string(c.first_move) + " " +
                     std::to_string(c.orders));
        // An order won in an earlier case would make the unit look as if it had joined again, so
        // each case starts with unit 5 idle.
        cancel_attack_order(w, 5);
        w.po_intelligence = c.intelligence;
        opponent_state().computer_first_move = c.first_move;
        opponent_state().po_general_orders = c.orders;
        concentrate_po_assaults(w);
        EXPECT_EQ(attacks(5, 5, 11), c.joins);
    }
}

TEST_F(AssaultPlanningTest, ForceWideStepsNeverSendAirUnits)
{
    add(2001, INFANTRY, 5, 11, 1);
    add(1, INFANTRY, 5, 10);
    add_fighter(7, 5, 12);
    make_formation(0, 0, {1, 7});
    make_formation(1, 0, {2001});
    w.formations[0][0].status = w.formations[1][0].status = FORMATION_STATUS_READY;
    attack(1, 5, 11);
    set_up_secondary_assaults(w);
    EXPECT_EQ(w.units[7].status, uint32_t(UNIT_STATUS_MOBILE));
    // Even when the rules would let it assault.
    opponent_rules().can_assault_hex = [](World&, int unit, int x, int y) {
        // This rule allows the fighter and nobody else, so if the fighter stays out, the step
        // itself must have passed it over.
        return unit == 7 && x == 5 && y == 11 ? 1 : 0;
    };
    concentrate_po_assaults(w);
    EXPECT_EQ(w.units[7].status, uint32_t(UNIT_STATUS_MOBILE));
    // Outside a computer move neither step does anything.
    opponent_rules().can_assault_hex = can_assault_hex;
    loop_state().computer_moving = 0;
    add(5, INFANTRY, 4, 11);
    // Slot 2 follows units 1 and 7. Unit 5 now stands next to a running assault with the real rule
    // in force, and only the cleared move flag holds it back.
    w.formations[0][0].units[2] = 5;
    concentrate_po_assaults(w);
    EXPECT_FALSE(has_assault_order(w, 5));
}

// Units 11 and 12 next to an enemy as strong as either: odds 2, enough for full
// attacks, too little for limited ones.
TEST_F(AssaultPlanningTest, SecondaryAssaultsNeedTheMinimumOdds)
{
    for (int kind : {UNIT_STATUS_ATTACK, UNIT_STATUS_LIMITED_ATTACK}) {
        SCOPED_TRACE(kind);
        add(2001, INFANTRY, 5, 11);
        add(11, INFANTRY, 5, 10);
        add(12, INFANTRY, 5, 12);
        make_formation(0, 0, {11, 12});
        make_formation(1, 0, {2001});
        w.formations[0][0].status = w.formations[1][0].status = FORMATION_STATUS_READY;
        ASSERT_EQ(get_hex_stack_rating(w, 5, 11, 2), rating(11));
        // It has stopped an overrun already: no overrun, no draw.
        w.units[2001].flags |= UNIT_FLAG_OVERRUN_FAILED;
        po_attack_kind(w) = kind;
        open_log();
        {
            // The empty script confirms that the step makes no random draw here.
            ScriptedDraws none;
            set_up_secondary_assaults(w);
        }
        close_po_log(w);
        // Both kinds set up the assault and bring in the second unit. Only the limited one is then
        // cancelled, so the first two log lines are expected each time and the third once.
        const bool stays = kind == UNIT_STATUS_ATTACK;
        EXPECT_EQ(attacks(11, 5, 11), stays);
        EXPECT_EQ(attacks(12, 5, 11), stays);
        EXPECT_TRUE(logged("PO secondary force assault set up at 5,11."));
        EXPECT_TRUE(logged("PO orders " + name(12) + " to launch new assault location 5,11."));
        EXPECT_EQ(logged("PO secondary force assault cancelled at 5,11."), !stays);
        expect_invariants();
        // Orders and log are removed before the second kind runs; otherwise lines from the first
        // pass could satisfy its checks.
        cancel_attack_order(w, 11);
        cancel_attack_order(w, 12);
        std::filesystem::remove(po_log_path());
    }
}

// The fighter parked at (4,4) is overrun; from there the unit finds (3,4), which
// is not next to where it started.
TEST_F(AssaultPlanningTest, OverrunThenScanOnFromTheNewHex)
{
    // The weak fighter can be overrun, while the strong infantry behind it has already stopped an
    // overrun and so has to be assaulted.
    add_fighter(2001, 4, 4);
    add(2002, INFANTRY, 3, 4, 99);
    w.units[2002].flags |= UNIT_FLAG_OVERRUN_FAILED;
    add(1, INFANTRY, 5, 5, 40);
    make_formation(0, 0, {1});
    make_formation(1, 0, {2001, 2002});
    w.formations[0][0].status = w.formations[1][0].status = FORMATION_STATUS_READY;
    w.units[1].movement_left = w.units[1].movement_full = 40;
    // The new target must be out of contact from the starting hex, or finding it would not show
    // that the scan went on after the move.
    ASSERT_FALSE(is_hex_adjacent(5, 5, 3, 4));
    open_log();
    EXPECT_EQ(try_new_adjacent_assault(w, 1), 1);
    close_po_log(w);
    expect_invariants();
    EXPECT_EQ(w.units[1].x, 4);
    EXPECT_EQ(w.units[1].y, 4);
    EXPECT_TRUE(attacks(1, 3, 4));
    EXPECT_TRUE(logged("PO unit " + name(1) + " overruns location 4,4 during secondary assaults."));
    EXPECT_TRUE(logged("PO orders " + name(1) + " to launch new assault location 3,4."));
    // A unit with an order, or off the map, starts nothing new.
    EXPECT_EQ(try_new_adjacent_assault(w, 1), 0);
    // Unit 1999 was not placed and -1 is no unit number; both must give 0 and start nothing.
    EXPECT_EQ(try_new_adjacent_assault(w, 1999), 0);
    EXPECT_EQ(try_new_adjacent_assault(w, -1), 0);
}

// The adjacency prefilter against the plain reading on random fronts: the same
// orders, positions, log and draws.
TEST_F(AssaultPlanningTest, PrefilterMatchesThePlainReading)
{
    std::mt19937 rng(20);
    const int rounds = 40;
    int lively = 0;  // rounds in which the planning moved some unit or changed its target
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                clear_hex(x, y);
        std::vector<int> own, enemy;
        for (int i = 0; i < 30; ++i) {
            // Own units stand in rows 10 and 11 and the enemy in rows 7 to 9, so the fronts touch
            // between rows 9 and 10. Several units may share a hex.
            const int x = int(rng() % 20), y = int(rng() % 10);
            own.push_back(add(1 + i, i % 7 == 6 ? ARTILLERY : INFANTRY, x, 10 + y % 2, 1 + rng() % 40));
            w.units[1 + i].movement_full = 10;
            enemy.push_back(add(2001 + i, INFANTRY, int(rng() % 20), 7 + int(rng() % 3), 1 + rng() % 40));
        }
        init_formation(w, 0, 0);
        init_formation(w, 0, 1);
        init_formation(w, 1, 0);
        for (int i = 0; i < 30; ++i) {
            // Own units go to the two formations in turn, 15 each: i = 7 lands in formation 1,
            // slot 3.
            w.formations[0][i % 2].units[i / 2] = own[i];
            w.formations[1][0].units[i] = enemy[i];
        }
        w.formations[0][0].status = w.formations[0][1].status = w.formations[1][0].status = FORMATION_STATUS_READY;
        // A third of the units next to the enemy already attack; some are short of movement.
        for (int u : own) {
            if (rng() % 4 == 0)
                w.units[u].movement_left = 2;
            if (rng() % 3 != 0)
                continue;
            for (int e : enemy)
                if (can_assault_hex(w, u, w.units[e].x, w.units[e].y)) {
                    set_attack_order(w, u, w.units[e].x, w.units[e].y, UNIT_STATUS_ATTACK);
                    break;
                }
        }
        // Intelligence changes with a period of 3 and the attack kind with a period of 2, so six
        // rounds cover all four pairings.
        w.po_intelligence = round % 3 == 2 ? PO_STRONG : PO_MODERATE;
        opponent_state().po_general_orders = PO_ORDERS_ADVANCE;
        po_attack_kind(w) = round % 2 ? UNIT_STATUS_LIMITED_ATTACK : UNIT_STATUS_ATTACK;
        w.current_formation = 0;

        // Both runs begin from this copy, and it serves again below as the state before planning.
        const auto saved = std::make_unique<World>(w);
        struct Run {
            std::vector<unit_record> units;
            std::vector<std::string> log;
            std::vector<random_draw> draws;
        };
        auto run = [&](bool prefilter) {
            w = *saved;
            set_assault_adjacency_prefilter(prefilter);
            std::filesystem::remove(po_log_path());
            Run out;
            // Both runs must begin at the same point of the random sequence, or their draws could
            // differ for reasons unrelated to the prefilter.
            runtime_random_guard same_start;
            draw_trace_recorder trace;
            open_log();
            // The steps build on each other: orders are settled within the formation first, then
            // reinforced across the force, and concentration runs again because the secondary
            // assaults add new targets.
            optimise_formation_assaults(w);
            concentrate_po_assaults(w);
            set_up_secondary_assaults(w);
            concentrate_po_assaults(w);
            close_po_log(w);
            // The records are copied out because the next run overwrites the world.
            out.units.assign(w.units, w.units + MAX_UNITS);
            out.log = log_lines();
            out.draws = trace.draws();
            expect_invariants();
            return out;
        };
        const Run fast = run(true), plain = run(false);
        EXPECT_EQ(describe_first_trace_difference(fast.draws, plain.draws), "");
        EXPECT_EQ(fast.log, plain.log);
        int changed = 0;
        for (int u = 0; u < MAX_UNITS; ++u) {
            // Whole records are compared byte by byte, so a difference in a field that no other
            // check looks at is found as well.
            ASSERT_EQ(std::memcmp(&fast.units[u], &plain.units[u], sizeof(unit_record)), 0) << "unit " << u;
            const unit_record &after = fast.units[u], &before = saved->units[u];
            changed += after.target_x != before.target_x || after.target_y != before.target_y || after.x != before.x ||
                       after.y != before.y;
        }
        lively += changed > 0;
    }
    // At least 30 of the 40 rounds must have changed something; two runs that did nothing would
    // also agree.
    EXPECT_GE(lively, rounds * 3 / 4);
}
