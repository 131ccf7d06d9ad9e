/*
 * Checks how set_formation_orders turns a formation's standing orders, the general orders and the
 * local strengths into local orders. The tests follow the chain: standing orders are first
 * adjusted to the state of the objectives, then a bias is drawn from the strengths and the loss
 * emphasis, and the result may still be changed by a fall-back, flank or consolidation check.
 * Input comes from the world and from the shared opponent state, and the answer is read back from
 * that state, with the log showing the steps in between. A last test compares two ways of scanning
 * other formations on random worlds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "opponent/formation_orders.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent_fixture.h"
#include "world/draw_trace.h"
#include "world/world_hash.h"

namespace {

// Defaults are general orders Stand and general emphasis Limit; a test overrides what it needs
// before calling run. The rear position comes from a member instead of a search, so a test can
// decide whether there is one.
class FormationOrdersTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        // The lambda reads the member at the time of the call, so a test may change rear between
        // two runs without installing the hook again.
        formation_orders_hooks().find_rear_position = [this](World&, int, int) { return rear; };
        w.current_formation = 0;
        opponent_state().po_search_radius = 5;
        opponent_state().po_general_orders = PO_ORDERS_STAND;
        opponent_state().po_general_emphasis = LOSS_EMPHASIS_LIMIT;
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must not be called after it is gone.
        reset_formation_orders_hooks();
        OpponentTest::TearDown();
    }

    // Formation n of force 0 with one unit per hex given, ready.
    formation_record& formation(int n, std::initializer_list<std::pair<int, int>> hexes, int first_unit)
    {
        // Units are numbered upward from first_unit, so two formations in one test need ranges
        // that do not overlap. Each unit has a single item, which keeps own strength low.
        std::vector<int> units;
        int u = first_unit;
        for (auto [x, y] : hexes)
            units.push_back(add(u++, INFANTRY, x, y, 1));
        // Starts the slot afresh, so nothing of a previous row's formation remains when a test
        // calls this in a loop.
        init_formation(w, 0, n);
        for (size_t i = 0; i < units.size(); ++i)
            w.formations[0][n].units[i] = units[i];
        w.formations[0][n].status = FORMATION_STATUS_READY;
        // The reference leads into the world itself: what a test writes through it is seen by the
        // code under test, and changes of the standing orders show through it afterwards.
        return w.formations[0][n];
    }
    // Enemy units of 30 items on enemy hexes south of (5, 10): far stronger than one
    // unit of 1 item.
    void strong_enemy()
    {
        for (int i = 0; i < 3; ++i) {
            // Hands the hex to the enemy before the enemy unit is placed on it.
            set_hex_owner(w, 4 + i, 13, 1);
            add(2000 + i, INFANTRY, 4 + i, 13, 30);
        }
    }
    // Returns the local orders; other results, such as the rear point and the unit emphasis, are
    // left in the opponent state for the test to read.
    int run()
    {
        set_formation_orders(w);
        expect_invariants();
        return opponent_state().po_local_orders;
    }

    // By default there is no rear point, which rules out a bug-out until a test sets one.
    objective_triple rear = NO_OBJECTIVE;
};

}  // namespace

// The bias starts from the general orders and moves with the ratio of strengths. Under Flee, 5
// against 11 still flees, 6 against 11 retreats and equal strength stands. Under Stand, 20 against
// 10 is enough to advance and 19 is not.
TEST(LocalOrdersBias, FollowsGeneralOrdersWithTruncatingDivisions)
{
    // The last row guards against overflow: twice 1500000000 is 3000000000, more than a 32-bit int
    // holds. A product that wrapped to a negative number would make own strength look more than
    // double and give Advance instead of Stand.
    const struct {
        int orders, own, enemy, bias;
    } cases[] = {
        {PO_ORDERS_FLEE, 5, 10, PO_ORDERS_FLEE},       {PO_ORDERS_FLEE, 5, 11, PO_ORDERS_FLEE},
        {PO_ORDERS_FLEE, 6, 11, PO_ORDERS_RETREAT},    {PO_ORDERS_FLEE, 10, 10, PO_ORDERS_STAND},
        {PO_ORDERS_RETREAT, 9, 10, PO_ORDERS_RETREAT}, {PO_ORDERS_RETREAT, 10, 10, PO_ORDERS_STAND},
        {PO_ORDERS_STAND, 20, 10, PO_ORDERS_ADVANCE},  {PO_ORDERS_STAND, 19, 10, PO_ORDERS_STAND},
        {PO_ORDERS_STAND, 0, 0, PO_ORDERS_ADVANCE},    {PO_ORDERS_STAND, 3, 11, PO_ORDERS_STAND},  // 11 / 3 = 3
        {PO_ORDERS_STAND, 2, 11, PO_ORDERS_RETREAT},   {PO_ORDERS_ADVANCE, 10, 10, PO_ORDERS_ADVANCE},
        {PO_ORDERS_ADVANCE, 9, 10, PO_ORDERS_STAND},   {PO_ORDERS_BANZAI, 10, 10, PO_ORDERS_BANZAI},
        {PO_ORDERS_BANZAI, 9, 10, PO_ORDERS_STAND},    {PO_ORDERS_STAND, 2000000000, 1500000000, PO_ORDERS_STAND},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_local_orders_bias(c.orders, c.own, c.enemy), c.bias)
            << "orders " << c.orders << " own " << c.own << " enemy " << c.enemy;
}

// A lost objective turns Defend into Attack and Screen into Secure. With the objectives held and
// the formation gathered, Attack goes back to Defend and Secure to Screen. Static takes no part in
// this.
TEST_F(FormationOrdersTest, StandingOrdersFollowTheObjectives)
{
    // Objectives (5, 10) and (5, 12); the first unit stands on the last one.
    const struct {
        uint32_t orders;
        bool lost;        // (5, 10) belongs to the enemy
        // The distance counts from the last objective at 5,12, so row 15 is just near enough for
        // the formation to settle and row 16 is one hex too far.
        int second_unit;  // row of the second unit in column 5: 15 is 3 hexes away, 16 is 4
        uint32_t after;
    } cases[] = {
        {FORMATION_ORDERS_DEFEND, true, 15, FORMATION_ORDERS_ATTACK},
        {FORMATION_ORDERS_SCREEN, true, 15, FORMATION_ORDERS_SECURE},
        {FORMATION_ORDERS_DEFEND, false, 15, FORMATION_ORDERS_DEFEND},
        {FORMATION_ORDERS_ATTACK, false, 15, FORMATION_ORDERS_DEFEND},
        {FORMATION_ORDERS_SECURE, false, 15, FORMATION_ORDERS_SCREEN},
        {FORMATION_ORDERS_ATTACK, false, 16, FORMATION_ORDERS_ATTACK},
        {FORMATION_ORDERS_ATTACK, true, 15, FORMATION_ORDERS_ATTACK},
        {FORMATION_ORDERS_STATIC, true, 15, FORMATION_ORDERS_STATIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orders " << c.orders << " lost " << c.lost << " row " << c.second_unit);
        // Undoes the loss of 5,10 from an earlier row before ownership is set for this one.
        own_all(0);
        formation_record& f = formation(0, {{5, 12}, {5, c.second_unit}}, 0);
        set_objectives(0, 0, {{5, 10}, {5, 12}});
        f.orders = c.orders;
        if (c.lost)
            set_hex_owner(w, 5, 10, 1);
        // The returned local orders do not matter here; the call is made for the change it makes
        // to f.orders.
        run();
        EXPECT_EQ(f.orders, c.after);
    }

    // An enemy unit 3 hexes from the last objective keeps an attack going.
    own_all(0);
    formation_record& f = formation(0, {{5, 12}, {5, 13}}, 0);
    set_objectives(0, 0, {{5, 10}, {5, 12}});
    set_hex_owner(w, 8, 12, 1);
    // Three columns away on the same row is a distance of 3, the same limit that the units' own
    // positions have to meet.
    add(2000, INFANTRY, 8, 12, 1);
    run();
    EXPECT_EQ(f.orders, FORMATION_ORDERS_ATTACK);

    // A defence that lost an objective pushes forward at once under Advance.
    take_off(2000);
    f.orders = FORMATION_ORDERS_DEFEND;
    set_hex_owner(w, 5, 10, 1);
    opponent_state().po_general_orders = PO_ORDERS_ADVANCE;
    // The standing orders change before the local ones are worked out, in the same call. A
    // formation still counted as Defend would get Consolidate here.
    EXPECT_EQ(run(), LOCAL_ORDERS_PUSH_FORWARD);
    EXPECT_EQ(f.orders, FORMATION_ORDERS_ATTACK);
}

// Without an enemy, Stand rises to an Advance bias, and Attack then gives Push forward. Ignore
// raises the bias by one step and Minimize lowers it by one: Advance with Minimize drops to Stand,
// and Attack then gives Consolidate.
TEST_F(FormationOrdersTest, LocalOrdersFromStandingOrdersAndBias)
{
    const struct {
        uint32_t orders;
        int general;
        uint32_t emphasis;
        bool enemy;
        int local;
    } cases[] = {
        {FORMATION_ORDERS_ATTACK, PO_ORDERS_BANZAI, LOSS_EMPHASIS_IGNORE, false,
         LOCAL_ORDERS_LUNGE_FORWARD},  // 4 stays 4
        {FORMATION_ORDERS_ATTACK, PO_ORDERS_STAND, LOSS_EMPHASIS_LIMIT, false, LOCAL_ORDERS_PUSH_FORWARD},
        {FORMATION_ORDERS_ATTACK, PO_ORDERS_ADVANCE, LOSS_EMPHASIS_MINIMIZE, false, LOCAL_ORDERS_CONSOLIDATE},
        {FORMATION_ORDERS_ATTACK, PO_ORDERS_RETREAT, LOSS_EMPHASIS_IGNORE, false, LOCAL_ORDERS_PUSH_FORWARD},
        {FORMATION_ORDERS_INDEPENDENT, PO_ORDERS_BANZAI, LOSS_EMPHASIS_LIMIT, false, LOCAL_ORDERS_PUSH_FORWARD},
        {FORMATION_ORDERS_SCREEN, PO_ORDERS_STAND, LOSS_EMPHASIS_LIMIT, false, LOCAL_ORDERS_EXPAND},
        {FORMATION_ORDERS_SCREEN, PO_ORDERS_ADVANCE, LOSS_EMPHASIS_MINIMIZE, false, LOCAL_ORDERS_DO_NOTHING},
        {FORMATION_ORDERS_DEFEND, PO_ORDERS_BANZAI, LOSS_EMPHASIS_LIMIT, false, LOCAL_ORDERS_CONSOLIDATE},
        {FORMATION_ORDERS_HOLD, PO_ORDERS_BANZAI, LOSS_EMPHASIS_LIMIT, false, LOCAL_ORDERS_DO_NOTHING},
        {FORMATION_ORDERS_NONE, PO_ORDERS_FLEE, LOSS_EMPHASIS_LIMIT, true, LOCAL_ORDERS_DO_NOTHING},
        // Falling back with every sector held becomes local security.
        {FORMATION_ORDERS_ATTACK, PO_ORDERS_STAND, LOSS_EMPHASIS_LIMIT, true, LOCAL_ORDERS_LOCAL_SECURITY},
        {FORMATION_ORDERS_ATTACK, PO_ORDERS_FLEE, LOSS_EMPHASIS_MINIMIZE, true, LOCAL_ORDERS_LOCAL_SECURITY},
        {FORMATION_ORDERS_SCREEN, PO_ORDERS_ADVANCE, LOSS_EMPHASIS_LIMIT, true, LOCAL_ORDERS_DO_NOTHING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orders " << c.orders << " general " << c.general << " emphasis "
                                          << c.emphasis << " enemy " << c.enemy);
        own_all(0);
        // The strong enemy of an earlier row would otherwise change the strength ratio of this
        // one.
        for (int i = 0; i < 3; ++i)
            take_off(2000 + i);
        formation_record& f = formation(0, {{5, 10}}, 0);
        // Defend and Screen hold their objective; the others have one to take.
        const bool holds = c.orders == FORMATION_ORDERS_DEFEND || c.orders == FORMATION_ORDERS_SCREEN;
        // The objective is chosen so that the standing orders stay as given. Defend or Screen with
        // a lost objective would turn into Attack or Secure, and Attack with its objective held
        // could turn into Defend.
        set_objectives(0, 0, {{holds ? 5 : 15, 10}});
        if (!holds)
            set_hex_owner(w, 15, 10, 1);
        f.orders = c.orders;
        f.emphasis = c.emphasis;
        opponent_state().po_general_orders = c.general;
        if (c.enemy) {
            strong_enemy();
            const int own = get_local_strength(w, 0, 5, 10, 0), enemy = get_local_strength(w, 1, 5, 10, 0);
            // Below a third of the enemy's strength, Stand becomes Retreat. If the fixture did not
            // reach that ratio, the rows with an enemy would test a standing formation instead of
            // a falling-back one.
            ASSERT_LT(own, enemy / 3);
        }
        EXPECT_EQ(run(), c.local);
        EXPECT_EQ(f.orders, c.orders);
    }
}

TEST_F(FormationOrdersTest, FormationNotReadyDoesNothing)
{
    formation_record& f = formation(0, {{5, 10}}, 0);
    set_objectives(0, 0, {{15, 10}});
    set_hex_owner(w, 15, 10, 1);
    // Banzai with an objective to take would send a ready formation forward, so Do nothing can
    // only come from the status.
    opponent_state().po_general_orders = PO_ORDERS_BANZAI;
    for (uint32_t status : {FORMATION_STATUS_REORGANIZING, FORMATION_STATUS_IN_RESERVE, FORMATION_STATUS_NONE}) {
        f.status = status;
        EXPECT_EQ(run(), LOCAL_ORDERS_DO_NOTHING);
    }

    // The units' emphasis: the formation's own under general Limit, else the general one.
    f.emphasis = LOSS_EMPHASIS_MINIMIZE;
    // The status is still the last one from the loop, so the unit emphasis is set even for a
    // formation that is not ready.
    run();
    EXPECT_EQ(opponent_state().po_unit_emphasis, LOSS_EMPHASIS_MINIMIZE);
    // Now the general emphasis is no longer Limit and overrides the formation's Minimize.
    opponent_state().po_general_emphasis = LOSS_EMPHASIS_IGNORE;
    run();
    EXPECT_EQ(opponent_state().po_unit_emphasis, LOSS_EMPHASIS_IGNORE);
}

// The same formation is run three times with one condition added each time: first nothing is
// insecure and it takes Local security, then a sector is insecure but there is no rear and it
// consolidates, and at last a rear is given and it bugs out.
TEST_F(FormationOrdersTest, FallingBackNeedsARearAndInsecureSectors)
{
    // Formation 0 bugs out: Flee, a far stronger enemy, its objective lost.
    formation(0, {{5, 10}}, 0);
    set_objectives(0, 0, {{15, 10}});
    set_hex_owner(w, 15, 10, 1);
    strong_enemy();
    opponent_state().po_general_orders = PO_ORDERS_FLEE;
    EXPECT_EQ(run(), LOCAL_ORDERS_LOCAL_SECURITY);  // nothing insecure anywhere

    // Formation 1 holds its objective 1 (10, 6) securely, but an enemy unit near its
    // centre stands between it and objective 0. Each formation is tested with its own
    // secure index: formation 0 has none, and would test nobody.
    formation(1, {{15, 15}, {16, 15}}, 10);
    set_objectives(0, 1, {{10, 2}, {10, 6}});
    set_hex_owner(w, 14, 12, 1);
    add(2010, INFANTRY, 14, 12, 1);
    // find_last_secure_objective works on the current formation, so formation 1 is made current
    // for the check and formation 0 is put back before the run.
    w.current_formation = 1;
    ASSERT_EQ(find_last_secure_objective(w), 1);
    w.current_formation = 0;
    EXPECT_EQ(run(), LOCAL_ORDERS_CONSOLIDATE);  // no rear point on the map
    rear = {5, 3, 0};
    EXPECT_EQ(run(), LOCAL_ORDERS_BUG_OUT);
    // The rear point that was used is also kept in the opponent state.
    EXPECT_EQ(opponent_state().po_formation_rear, rear);
}

// A secure objective overrides Consolidate when it lies beyond the reserve radius of 4: row 15 is
// 5 hexes from the centre and does, row 14 is 4 hexes and does not. An insecure objective ends the
// matter, except for a centre on the map edge, where a distance of 4 is enough to move forward and
// a distance of 0 is not.
TEST_F(FormationOrdersTest, ConsolidationOverride)
{
    // Eight units on one hex: reserve radius (2 x 8) / 4 = 4. Defend with Stand and no
    // enemy near: bias Advance, Consolidate.
    const struct {
        int cx;
        std::pair<int, int> objective;
        int enemy_row;  // an enemy unit in the objective's column makes it insecure; 0 none
        int local;
        const char* decision;
        const char* question;  // the line before the decision; none when empty
    } cases[] = {
        {5,
         {5, 15},
         0,
         LOCAL_ORDERS_MOVE_FORWARD,
         "Override orders: move forward",
         "Normal override? - center:5,10; objective:5,15; sec radius:4."},
        {5,
         {5, 14},
         0,
         LOCAL_ORDERS_CONSOLIDATE,
         "Do not override orders.",
         "Normal override? - center:5,10; objective:5,14; sec radius:4."},
        {5, {5, 14}, 16, LOCAL_ORDERS_CONSOLIDATE, "No consolidation override.", ""},
        {0,
         {0, 14},
         16,
         LOCAL_ORDERS_MOVE_FORWARD,
         "Override orders: move forward from map edge.",
         "Map edge override? - center:0,10; objective:0,14; sec radius:4."},
        {0,
         {0, 10},
         13,
         LOCAL_ORDERS_CONSOLIDATE,
         "Do not override orders.",
         "Map edge override? - center:0,10; objective:0,10; sec radius:4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "centre " << c.cx << ",10 objective " << c.objective.first << "," << c.objective.second);
        // The log is closed and its file removed before a new one is opened, so that the search
        // below finds lines of this row and not of an earlier one.
        opponent_state().po_log_file.reset();
        std::filesystem::remove(po_log_path());
        open_log();
        own_all(0);
        take_off(2000);
        // The helper makes an empty ready formation; the eight units are then put in by hand on a
        // single hex, which sets the centre and the radius.
        formation_record& f = formation(0, {}, 0);
        for (int u = 0; u < 8; ++u)
            f.units[u] = add(u, INFANTRY, c.cx, 10, 1);
        f.orders = FORMATION_ORDERS_DEFEND;
        set_objectives(0, 0, {c.objective});
        if (c.enemy_row) {
            // The enemy stands 2 or 3 rows south of the objective. The objective's own hex stays
            // in own hands, so Defend does not turn into Attack.
            set_hex_owner(w, c.objective.first, c.enemy_row, 1);
            add(2000, INFANTRY, c.objective.first, c.enemy_row, 1);
        }
        EXPECT_EQ(run(), c.local);
        // Closing the log first makes sure that its text has reached the file before it is read
        // back.
        opponent_state().po_log_file.reset();
        std::vector<std::string> lines = log_lines();
        const auto consider = std::find(lines.begin(), lines.end(), "Consider consolidation override.");
        // The lines after this one step on from the iterator, which is not allowed at the end of
        // the list, so the test has to stop here when the line is missing.
        ASSERT_NE(consider, lines.end());
        const auto from = consider + 1;
        std::vector<std::string> expected;
        if (*c.question)
            expected.push_back(c.question);
        expected.push_back(c.decision);
        expected.push_back("Formation flank is secure.");
        // Keeps the range taken below within the list. The log goes on after these lines, hence no
        // test for equal length.
        ASSERT_GE(lines.end() - from, long(expected.size()));
        // Comparing the lines as one run also proves their order and that nothing else is logged
        // between them.
        EXPECT_EQ(std::vector<std::string>(from, from + long(expected.size())), expected);
    }
}

TEST_F(FormationOrdersTest, InsecureFlankPullsBackAndMopsUp)
{
    // The rear lies north, where the enemy owns rows 0..8.
    rear = {5, 3, 0};
    const struct {
        uint32_t orders;
        int local;
    } cases[] = {{FORMATION_ORDERS_DEFEND, LOCAL_ORDERS_PULL_BACK}, {FORMATION_ORDERS_ATTACK, LOCAL_ORDERS_MOP_UP}};
    for (const auto& c : cases) {
        own_all(0);
        // Row 9 stays own ground between the formation on row 10 and the enemy's rows, while the
        // rear at 5,3 lies deep inside them.
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= 8; ++y)
                set_hex_owner(w, x, y, 1);
        formation_record& f = formation(0, {{5, 10}}, 0);
        f.orders = c.orders;
        // As above, Defend gets an objective it holds and Attack one it has yet to take, so
        // neither standing order changes.
        set_objectives(0, 0, {{c.orders == FORMATION_ORDERS_DEFEND ? 5 : 15, 10}});
        if (c.orders != FORMATION_ORDERS_DEFEND)
            set_hex_owner(w, 15, 10, 1);
        open_log();
        EXPECT_EQ(run(), c.local);
        opponent_state().po_log_file.reset();
        EXPECT_TRUE(logged("Formation flank is not secure."));
        // An insecure flank settles the orders by itself, and the consolidation override is not
        // considered.
        EXPECT_FALSE(logged("Consider consolidation override."));
        // Removes the file so that the second row cannot match a line written by the first.
        std::filesystem::remove(po_log_path());
    }
}

TEST_F(FormationOrdersTest, CutOffAirborneFormationConsolidates)
{
    formation_record& f = formation(0, {}, 0);
    f.units[0] = add(0, AIRBORNE, 5, 10, 1);
    f.units[1] = add(1, AIRBORNE, 6, 10, 1);
    set_objectives(0, 0, {{15, 10}});
    set_hex_owner(w, 15, 10, 1);
    // The case depends on the formation being cut off, and so on neither hex having the supply
    // flag yet.
    ASSERT_TRUE(is_cut_off_airborne_formation(w, 0, 0));
    EXPECT_EQ(run(), LOCAL_ORDERS_CONSOLIDATE);
    // Supply is a flag in the hex's visibility field. With both hexes supplied, the formation gets
    // the orders an ordinary attacker would.
    at(5, 10).visibility |= HEX_SUPPLIED_F1;
    at(6, 10).visibility |= HEX_SUPPLIED_F1;
    EXPECT_EQ(run(), LOCAL_ORDERS_PUSH_FORWARD);
}

TEST_F(FormationOrdersTest, LogBlockOfAFormation)
{
    formation_record& f = formation(0, {}, 0);
    set_field_text(f.name, "Iron Brigade");
    for (int u = 0; u < 8; ++u)
        f.units[u] = add(u, INFANTRY, 5, 10, 1);
    f.orders = FORMATION_ORDERS_SCREEN;
    f.emphasis = LOSS_EMPHASIS_IGNORE;
    // The empty slot in the middle is left out of the log, but numbering follows the slots: the
    // third entry is still called objective 2.
    set_objectives(0, 0, {{5, 15}, {NO_LOCATION, NO_LOCATION}, {7, 15}});
    set_hex_owner(w, 7, 15, 1);
    // Taken before the run and used in the expected text, so the test does not depend on a fixed
    // strength value.
    const int own = get_local_strength(w, 0, 5, 10, 0);
    open_log();
    EXPECT_EQ(run(), LOCAL_ORDERS_LUNGE_FORWARD);  // Screen lost an objective: Secure, bias 3 + 1
    opponent_state().po_log_file.reset();
    std::vector<std::string> lines = log_lines();
    auto first = std::find(lines.begin(), lines.end(), "Setting orders for formation Iron Brigade.");
    ASSERT_NE(first, lines.end());
    // The next line looks at the entry before the heading, which exists only if the heading is not
    // the first line.
    ASSERT_NE(first, lines.begin());
    EXPECT_EQ(*(first - 1), "");
    // The heading shows the orders before they change, so it says Screen while f.orders ends as
    // Secure. Likewise the bias is logged as ADVANCE first and its increase follows on a line of
    // its own.
    const std::vector<std::string> expected = {
        "Setting orders for formation Iron Brigade.",
        "Formation original orders Screen.",
        "Formation objectives:",
        " objective 0: 5,15.",
        " objective 2: 7,15 (enemy controlled).",
        " Most advanced secure objective: objective 0.",
        "PO local strength: " + std::to_string(own),
        "Enemy local strength: 0",
        "Local orders bias: ADVANCE.",
        "Formation local orders bias increased due to ignore loss tolerance.",
        "Formation flank is secure.",
        "Move Iron Brigade with formation local orders and emphasis Lunge forward,Ignore losses.",
    };
    // Compares up to the end of the log, so an added line after the block fails as well.
    EXPECT_EQ(std::vector<std::string>(first, lines.end()), expected);
    EXPECT_EQ(f.orders, FORMATION_ORDERS_SECURE);
}

// Testing the other formations' sectors only when the answer can matter gives the
// same world and the same draws as testing them at every call.
TEST_F(FormationOrdersTest, ScanModesAgreeOnRandomFixtures)
{
    // The seed is fixed so that a failing round can be repeated. The standard leaves the results
    // of uniform_int_distribution to the library, so the worlds may differ between toolchains; the
    // comparison holds either way.
    std::mt19937 rng(20);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        reset_scenario(w);
        // Set after the scenario is reset, and matched to the range 0 to 19 from which positions
        // are drawn.
        w.map_max_x = w.map_max_y = 19;
        w.current_force = 0;
        reset_opponent_state();
        for (int i = 0; i < 6; ++i) {
            // Square patches are laid one over another, with later ones winning, which gives
            // irregular fronts between the forces.
            const int owner = pick(0, 1), x0 = pick(0, 19), y0 = pick(0, 19), r = pick(1, 6);
            for (int x = std::max(0, x0 - r); x <= std::min(19, x0 + r); ++x)
                for (int y = std::max(0, y0 - r); y <= std::min(19, y0 + r); ++y)
                    set_hex_owner(w, x, y, owner);
        }
        for (int n = 0; n < 4; ++n) {
            init_formation(w, 0, n);
            formation_record& f = w.formations[0][n];
            // Three formations in four are ready on average, so those skipped for their status
            // also occur.
            f.status = pick(0, 3) ? FORMATION_STATUS_READY : FORMATION_STATUS_REORGANIZING;
            f.orders = uint32_t(pick(0, 11));
            f.emphasis = uint32_t(pick(0, 2));
            // Formation n takes units 3n to 3n + 2, so the four formations fill 0 to 11 without
            // sharing a unit.
            for (int i = 0; i < 3; ++i)
                f.units[i] = add(n * 3 + i, INFANTRY, pick(0, 19), pick(0, 19), uint32_t(pick(1, 20)));
            for (int k = 0, count = pick(1, 4); k < count; ++k)
                f.objectives[k] = {pick(0, 19), pick(0, 19), 10};
        }
        for (int i = 0; i < 8; ++i)
            add(2000 + i, INFANTRY, pick(0, 19), pick(0, 19), uint32_t(pick(1, 30)));
        opponent_state().po_general_orders = pick(0, 4);
        // About half of the rounds have no rear point, so both outcomes of the rear search are
        // covered.
        rear = pick(0, 1) ? objective_triple{pick(0, 19), pick(0, 19), 0} : NO_OBJECTIVE;
        w.current_formation = pick(0, 3);

        // The copy has to be made before the first run, because set_formation_orders may change
        // the standing orders in the world it is given.
        auto copy = make_world();
        *copy = w;
        std::vector<int> results[2];
        std::vector<random_draw> draws[2];
        uint64_t hashes[2];
        for (int mode = 0; mode < 2; ++mode) {
            World& x = mode ? *copy : w;
            // A recorder per mode keeps the two lists of draws apart.
            draw_trace_recorder trace;
            set_formation_orders(x, mode ? other_sectors_scan::always : other_sectors_scan::when_needed);
            // The opponent state is shared by both modes and not part of the copied world, so its
            // results are saved here before the next run overwrites them.
            const OpponentState& s = opponent_state();
            results[mode] = {s.po_local_orders,     s.po_unit_emphasis,      s.po_formation_rear.x,
                             s.po_formation_rear.y, s.po_formation_centre.x, s.po_formation_centre.y};
            draws[mode] = trace.draws();
            hashes[mode] = hash_world(x);
        }
        EXPECT_EQ(results[0], results[1]);
        // The draws are compared on their own: an extra draw could leave this result unchanged and
        // still shift every random outcome after it.
        EXPECT_EQ(describe_first_trace_difference(draws[0], draws[1]), "");
        EXPECT_EQ(hashes[0], hashes[1]);
    }
}
