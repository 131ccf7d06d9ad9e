/*
 * Runs whole computer moves on a small world with one formation for each force and checks what
 * they leave behind: the result, the world, the log and the moving flag. Rules are scripted by
 * replacing hooks in opponent_rules(), and the player's interruptions by installing a poll
 * callback. A move is expected to end idle, with the flag cleared, the log closed and no question
 * asked, whether it finishes, is refused, is stopped or throws. The steps within a test share one
 * world, so loops restore what the previous case changed, and later checks often build on the
 * state left by earlier ones.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "opponent/formation_queue.h"
#include "opponent/general_orders.h"
#include "opponent_fixture.h"
#include "rules/event_engine.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"
#include "world/unit_status.h"
#include "world/world_hash.h"

namespace {

// Force 0 is played by the computer at moderate level with the log switched on, so a plain
// run_po_move(w, 1) plays a full move. Unit 1 at 3,3 and unit 2001 at 15,15 are the only units
// until a test adds more.
class DriverTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        game_settings().po_log_on = 1;
        w.computer_player = COMPUTER_FORCE1;
        w.po_intelligence = PO_MODERATE;
        set_field_text(w.forces[0].name, "Red");
        set_field_text(w.forces[1].name, "Blue");
        // One formation for each force, so that a move polls.
        add(1, INFANTRY, 3, 3);
        make_formation(0, 0, {1});
        add(2001, INFANTRY, 15, 15);
        make_formation(1, 0, {2001});
    }
    // Units of the force with an attack order, and the orders cancelled.
    void track_orders()
    {
        // The attack status alone stands for an order here. Cancelling puts the unit back to
        // mobile, so the same order is not found and counted twice.
        opponent_rules().has_assault_order = [](World& w, int u) {
            return w.units[u].status == UNIT_STATUS_ATTACK ? 1 : 0;
        };
        opponent_rules().has_bombard_order = [](World&, int) { return 0; };
        opponent_rules().cancel_attack_order = [this](World& w, int u) {
            w.units[u].status = UNIT_STATUS_MOBILE;
            ++cancelled;
        };
    }
    // The state required after each way out of a move. The list of questions covers everything
    // since the services were last cleared, not just the last move.
    void expect_idle()
    {
        EXPECT_EQ(loop_state().computer_moving, 0);
        EXPECT_EQ(opponent_state().po_log_file, nullptr);
        EXPECT_TRUE(svc.asked.empty());
    }
    int count_lines_starting(const std::string& prefix) const
    {
        int n = 0;
        // rfind with position 0 can match only at the start of the line, and the comparison adds 1
        // or 0.
        for (const std::string& l : log_lines())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    int cancelled = 0;
};

}  // namespace

// Every hook starts as the rules' function, the same in the program, autoplay and the
// tests; an emptied hook throws at its first call instead of answering a default.
TEST_F(DriverTest, RuleHooksStartAsTheRulesFunctions)
{
    OpponentRuleHooks& h = opponent_rules();
    using outcome = int (*)(const World&);
    using near_event = int (*)(const World&, int, int, int);
    using status_text = std::string (*)(const World&, int);
    // std::function::target gives null unless the stored callable has exactly the named type, so
    // these aliases must follow the signatures of the rules' functions. A lambda that merely
    // called the function would fail here.
    ASSERT_NE(h.get_victory_outcome.target<outcome>(), nullptr);
    EXPECT_EQ(*h.get_victory_outcome.target<outcome>(), &get_victory_outcome);
    ASSERT_NE(h.is_hex_near_attack_event.target<near_event>(), nullptr);
    EXPECT_EQ(*h.is_hex_near_attack_event.target<near_event>(), &is_hex_near_attack_event);
    ASSERT_NE(h.get_unit_status_text.target<status_text>(), nullptr);
    EXPECT_EQ(*h.get_unit_status_text.target<status_text>(), &get_unit_status_text);
    // For these hooks it is only checked that they hold something; an empty std::function converts
    // to false.
    const bool set[] = {bool(h.set_attack_order),        bool(h.cancel_attack_order),
                        bool(h.can_assault_hex),         bool(h.can_bombard_hex),
                        bool(h.has_assault_order),       bool(h.has_bombard_order),
                        bool(h.has_bombard_order_on),    bool(h.get_unit_fire_range),
                        bool(h.get_unit_status_text),    bool(h.can_disembark_unit),
                        bool(h.disembark_unit),          bool(h.try_repair_bridge),
                        bool(h.can_destroy_bridge),      bool(h.can_change_deployment),
                        bool(h.get_victory_outcome),     bool(h.is_hex_near_attack_event),
                        bool(h.can_reach_hex),           bool(h.move_po_formation),
                        bool(h.concentrate_po_assaults), bool(h.set_up_secondary_assaults)};
    for (bool b : set)
        EXPECT_TRUE(b);
    h.get_victory_outcome = nullptr;
    EXPECT_THROW(h.get_victory_outcome(w), std::bad_function_call);
}

TEST_F(DriverTest, GuardsChangeNothingAndWriteNoLog)
{
    // Every row leaves one reason not to play: the program mode, a finished game, or a current
    // force that the computer does not have.
    struct Case {
        const char* what;
        int mode, game_over, computer, force;
    } cases[] = {
        {"map editor", PROGRAM_MODE_MAP_EDITOR, 0, COMPUTER_BOTH, 0},
        {"force editor", PROGRAM_MODE_FORCE_EDITOR, 0, COMPUTER_BOTH, 0},
        {"game over", PROGRAM_MODE_GAME, 1, COMPUTER_BOTH, 0},
        {"the other force", PROGRAM_MODE_GAME, 0, COMPUTER_FORCE2, 0},
        {"neither", PROGRAM_MODE_GAME, 0, COMPUTER_NEITHER, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_settings().program_mode = c.mode;
        w.game_over = c.game_over;
        w.computer_player = c.computer;
        w.current_force = c.force;
        // Hashed after the case is set up, so a difference can only come from the call itself.
        const uint64_t before = hash_world(w);
        svc.clear();
        EXPECT_EQ(run_po_move(w, 1), po_move_result::not_played);
        EXPECT_EQ(hash_world(w), before);
        // The log is switched on for this test, so a missing file shows that the refusal comes
        // before the log is opened.
        EXPECT_FALSE(std::filesystem::exists(po_log_path()));
        EXPECT_TRUE(svc.notes.empty());
        expect_idle();
    }
    w.game_over = 0;
}

TEST_F(DriverTest, SearchRadiusFollowsIntelligence)
{
    for (int level : {PO_WEAK, PO_MODERATE, PO_STRONG}) {
        w.po_intelligence = level;
        // Without the old log, the lines found below must come from the move at this level.
        std::filesystem::remove(po_log_path());
        EXPECT_EQ(run_po_move(w, 1), po_move_result::finished);
        // One level more widens the radius by two; level 1 gives 7.
        EXPECT_EQ(opponent_state().po_search_radius, 2 * level + 5);
        EXPECT_TRUE(logged("PO default search radius:" + std::to_string(2 * level + 5) + "."));
        EXPECT_TRUE(logged(std::string("PO intelligence:") + po_intelligence_names[level] + "."));
        expect_idle();
    }
    // The services are not cleared between the levels, so these lines may come from any of the
    // three moves.
    EXPECT_TRUE(svc.saw(ShowHelpLine{"Click anywhere in the game window to interrupt the computer player.", 0}));
    EXPECT_TRUE(svc.saw(ShowMessageLine{"Red forces are moving under computer control.", 0}));
}

TEST_F(DriverTest, LogIsFreshOnlyAtTheFirstComputerMoveOfTurnZero)
{
    {
        // Leaves a log of an earlier game in place, which the first move must replace and not
        // extend.
        std::ofstream old(po_log_path());
        old << "an older game\n";
    }
    w.computer_player = COMPUTER_BOTH;
    EXPECT_EQ(run_po_move(w, 1), po_move_result::finished);
    std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Open PO log.");
    EXPECT_TRUE(logged("Begin PO turn 1 first move: Red forces"));
    EXPECT_EQ(lines.back(), "Close PO log.");
    // The end of the move is logged before the file is closed, so it is the last line but one.
    EXPECT_EQ(lines[lines.size() - 2], "End PO move.");

    // The second force of turn 0 appends, and so does every later move, also after
    // a resume (a fresh program state).
    w.current_force = 1;
    run_po_move(w, 1);
    EXPECT_TRUE(logged("Begin PO turn 1 first move: Blue forces"));
    // Two opening lines prove that the second force appended; a fresh file would hold just one.
    EXPECT_EQ(count_lines_starting("Open PO log."), 2);
    w.calendar.current_turn = 3;
    w.current_force = 0;
    // Drops what the program remembers of the open game, so appending must not depend on an
    // earlier move in the same run.
    reset_opponent_state();
    run_po_move(w, 1);
    EXPECT_EQ(count_lines_starting("Open PO log."), 3);
    EXPECT_TRUE(logged("Begin PO turn 4 first move: Red forces"));

    // A follow-up move: its own opening line, no disembarking, no first move.
    int disembarked = 0;
    // Only unit 1 can disembark, and disembarking changes its status, so the count cannot pass one
    // for each time the status is set.
    opponent_rules().can_disembark_unit = [](const World& w, int u) { return u == 1 && w.units[1].status == 22; };
    opponent_rules().disembark_unit = [&](World& w, int u, int release) {
        EXPECT_EQ(release, 1);
        w.units[u].status = UNIT_STATUS_MOBILE;
        ++disembarked;
    };
    w.units[1].status = UNIT_STATUS_AIR_TRANSPORT;
    run_po_move(w, 0);
    EXPECT_TRUE(logged("Begin PO follow up move: Red forces"));
    EXPECT_EQ(disembarked, 0);
    EXPECT_EQ(opponent_state().computer_first_move, 0);
    // The unit is still aboard after the follow-up move. That the first move now releases it shows
    // that the zero above came from the kind of move and not from the hooks.
    run_po_move(w, 1);
    EXPECT_EQ(disembarked, 1);
    for (const std::string& l : log_lines())
        EXPECT_NE(l, "an older game");

    // Without the switch nothing is written.
    std::filesystem::remove(po_log_path());
    game_settings().po_log_on = 0;
    run_po_move(w, 1);
    EXPECT_FALSE(std::filesystem::exists(po_log_path()));
    expect_idle();

    // A log that cannot be opened leaves the move as it is.
    game_settings().po_log_on = 1;
    // Neither folder is created, so opening the log fails although the switch is on.
    game_settings().game_directory = (log_dir / "missing" / "folder").string();
    EXPECT_EQ(run_po_move(w, 1), po_move_result::finished);
    EXPECT_FALSE(std::filesystem::exists(po_log_path()));
    expect_idle();
}

TEST_F(DriverTest, ScriptedPollChoices)
{
    track_orders();
    // Choices 1 to 4 mean force 1, force 2, both and neither; 0 is no choice. The move goes on as
    // long as the new setting still gives the moving force to the computer: choice 3 ends with
    // both and finishes, choice 2 hands over to the other force and stops.
    struct Case {
        int choice;
        bool close;
        po_move_result result;
        int computer_after;
    } cases[] = {
        {1, false, po_move_result::finished, COMPUTER_FORCE1},  // the moving force
        {3, false, po_move_result::finished, COMPUTER_BOTH},
        {2, false, po_move_result::stopped, COMPUTER_FORCE2},  // the other force
        {4, false, po_move_result::stopped, COMPUTER_NEITHER},
        {0, true, po_move_result::stopped, COMPUTER_FORCE1},  // the window closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice << (c.close ? " close" : ""));
        // The previous case may have given the force away, and then the move would not be played
        // at all.
        w.computer_player = COMPUTER_FORCE1;
        w.units[1].status = UNIT_STATUS_ATTACK;  // an order the move would leave
        cancelled = 0;
        svc.clear();
        std::filesystem::remove(po_log_path());
        std::vector<po_poll_status> seen;
        // The same reply is given at every poll; the statuses are kept to check what the first
        // poll was told.
        install_po_poll([&](const World&, const po_poll_status& status) {
            seen.push_back(status);
            po_poll_reply reply;
            reply.computer_player_choice = c.choice;
            reply.close_requested = c.close;
            return reply;
        });
        EXPECT_EQ(run_po_move(w, 1), c.result);
        EXPECT_EQ(w.computer_player, c.computer_after);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(seen[0].move_in_progress);
        EXPECT_EQ(seen[0].force, 0);
        const bool stopped = c.result == po_move_result::stopped;
        EXPECT_EQ(logged("Computer player stopped by external event."), stopped);
        EXPECT_EQ(logged("PO assaults have been cleared for external exit."), stopped);
        EXPECT_TRUE(logged("End PO move."));
        // Stopping cancels the assault orders already given, while a finished move leaves them
        // standing.
        EXPECT_EQ(w.units[1].status == UNIT_STATUS_ATTACK, !stopped);
        // The map is redrawn after a stop by choice, but not when the window is closing.
        EXPECT_EQ(svc.saw(RefreshMapView{1}), stopped && !c.close);
        expect_idle();
    }
    // Outside a move the poll says stop and asks nothing.
    EXPECT_EQ(poll_computer_interrupt(w), 1);
}

TEST_F(DriverTest, ThePollNeverMovesTheGamesGenerator)
{
    // The copy is taken after the bomber is added, so both runs start from the same world as well
    // as the same seed.
    add_bomber(5, 6, 6);  // an air unit, so that the move draws
    const std::unique_ptr<World> start = make_world();
    *start = w;
    seed_runtime_random(77);
    run_po_move(w, 1);
    const runtime_random_position quiet = save_runtime_random();
    const uint64_t quiet_hash = hash_world(w);
    // Without any draws the equal positions below would prove nothing.
    EXPECT_GT(quiet.draws, 0u);

    *world_ptr = *start;
    // Second run from the same start, now with a callback that draws at each poll.
    seed_runtime_random(77);
    int polls = 0;
    install_po_poll([&](const World&, const po_poll_status&) {
        ++polls;
        random_in_range(1, 100);  // a repaint that drew by mistake
        return po_poll_reply{};
    });
    run_po_move(w, 1);
    EXPECT_GT(polls, 0);
    // The callback has drawn at least once, so the positions agree only if its draws leave no
    // trace in the game's generator.
    EXPECT_EQ(save_runtime_random(), quiet);
    EXPECT_EQ(hash_world(w), quiet_hash);
}

TEST_F(DriverTest, EveryWayOutClearsTheMovingFlag)
{
    // The flag is checked from inside the move, which proves that it was set before the exception
    // had to clear it.
    opponent_rules().move_po_formation = [](World&, int) {
        EXPECT_EQ(loop_state().computer_moving, 1);
        throw std::runtime_error("a rule failed");
    };
    // The exception reaches the caller, yet the flag is cleared and the log closed on the way.
    EXPECT_THROW(run_po_move(w, 1), std::runtime_error);
    expect_idle();

    // The menu command starts a move when the computer now plays the current force,
    // and only changes the setting otherwise or outside the game.
    reset_opponent_rule_hooks();
    // Force 0 is moving throughout: choice 1 gives it to the computer and plays, choice 2 only
    // stores the other force. Choice 3 includes force 0 again but is made in the map editor, so it
    // is stored without a move.
    EXPECT_EQ(choose_computer_player_command(w, 1), po_move_result::finished);
    expect_idle();
    EXPECT_EQ(choose_computer_player_command(w, 2), po_move_result::not_played);
    EXPECT_EQ(w.computer_player, COMPUTER_FORCE2);
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(choose_computer_player_command(w, 3), po_move_result::not_played);
    EXPECT_EQ(w.computer_player, COMPUTER_BOTH);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // A click outside a move does nothing.
    interrupt_computer_player(w, 4);
    // Choice 4 would have set neither force, so the unchanged setting shows that the click was
    // ignored.
    EXPECT_EQ(w.computer_player, COMPUTER_BOTH);
    expect_idle();

    const computer_player_box_text box = computer_player_box(w);
    EXPECT_EQ(box.title, "COMPUTER PLAYER");
    EXPECT_EQ(box.text, "Which force|should the|computer play?");
    // The buttons stand in the order of choices 1 to 4, the first two with the force names given
    // in SetUp.
    EXPECT_EQ(box.buttons, (std::array<std::string, 4>{"Red", "Blue", "Both forces", "Neither force"}));
}

TEST_F(DriverTest, BridgesBlownUnderRetreatWithTheEnemyFourHexesAway)
{
    // A weak force: Retreat. Unit 1 stands on a road bridge over a river.
    add(2002, INFANTRY, 16, 16, 400);
    at(3, 3).set_terrain(TERRAIN_ROAD, HEXSIDE_N | HEXSIDE_S);
    at(3, 3).set_terrain(TERRAIN_RIVER, HEXSIDE_NE);
    // Makes sure that the road and the river really form a bridge. The last argument selects what
    // is asked for: 0 a standing bridge, 1 a destroyed one.
    ASSERT_EQ(has_hex_bridge(w, 3, 3, 0), 1);
    opponent_rules().can_destroy_bridge = [](const World& w, int u) {
        return has_hex_bridge(w, w.units[u].x, w.units[u].y, 0);
    };
    // The limit lies between distances 4 and 5: an enemy in row 7 is 7 - 3 = 4 away and the bridge
    // goes, in row 8 it stays. A weak opponent leaves it even at 4.
    struct Case {
        int enemy_y, intelligence, blown;
    } cases[] = {{7, PO_MODERATE, 1}, {8, PO_MODERATE, 0}, {7, PO_WEAK, 0}};
    for (const Case& c : cases) {
        // Rebuilds the bridge that the previous case may have blown, since the cases share the
        // hex.
        at(3, 3).flags &= uint8_t(~HEX_BRIDGE_DESTROYED);
        add(2001, INFANTRY, 3, c.enemy_y);
        // The rule works with effective distance, so the test first confirms that it equals the
        // difference in rows here.
        ASSERT_EQ(get_effective_distance(w, 3, 3, 3, c.enemy_y), c.enemy_y - 3);
        w.po_intelligence = c.intelligence;
        run_po_move(w, 1);
        // If the general orders were not Retreat, a bridge left standing would say nothing about
        // the distance.
        ASSERT_EQ(opponent_state().po_general_orders, PO_ORDERS_RETREAT);
        EXPECT_EQ(has_hex_bridge(w, 3, 3, 1), c.blown) << "enemy at distance " << c.enemy_y - 3;
    }

    // Under Stand or better a destroyed bridge is repaired when the attempt succeeds.
    take_off(2002);
    int attempts = 0;
    // The hook only answers and does not touch the map, so it is the move that clears the
    // destroyed flag. It refuses the first attempt and grants the second: the bridge is still down
    // after one move and stands after two, which also shows that a move does not try twice.
    opponent_rules().try_repair_bridge = [&](World&, int u, int test) {
        EXPECT_EQ(u, 1);
        EXPECT_EQ(test, 0);
        return ++attempts == 2;
    };
    at(3, 3).flags |= HEX_BRIDGE_DESTROYED;
    run_po_move(w, 1);
    EXPECT_EQ(has_hex_bridge(w, 3, 3, 1), 1);
    run_po_move(w, 1);
    EXPECT_EQ(has_hex_bridge(w, 3, 3, 0), 1);
}

TEST_F(DriverTest, TurnEndDeployment)
{
    // Unit 1 at (3, 3) has an own neighbour and only owned land around: a reserve.
    add(2, INFANTRY, 3, 4);
    add(3, INFANTRY, 10, 10);  // alone: digs in
    add(4, INFANTRY, 12, 12);  // gave support: left alone
    w.units[4].flags |= UNIT_FLAG_GAVE_SUPPORT;
    add(5, ARTILLERY, 3, 2);  // a support unit is never a rear-area unit: digs in
    set_hex_owner(w, 5, 5, 1);
    EXPECT_EQ(is_rear_area_unit(w, 1), 1);
    EXPECT_EQ(is_rear_area_unit(w, 3), 0);
    EXPECT_EQ(is_rear_area_unit(w, 5), 0);
    // Changes the owner of a single hex to show that it alone takes the rear-area state from unit
    // 1; it is given back before the deployment runs.
    set_hex_owner(w, 2, 3, 1);  // an unowned land neighbour of unit 2 and unit 1
    EXPECT_EQ(is_rear_area_unit(w, 1), 0);
    set_hex_owner(w, 2, 3, 0);
    {
        ScriptedDraws draws;
        // units 2 and 1 become reserves (2 next to 1 and 5); 3 and 5 dig in
        draws.then(1, 100, 50).then(1, 100, 50).then(1, 100, 50).then(1, 100, 50);
        deploy_po_units_at_turn_end(w);
    }
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_TACTICAL_RESERVE);
    EXPECT_EQ(w.units[2].status, UNIT_STATUS_TACTICAL_RESERVE);
    EXPECT_EQ(w.units[3].status, UNIT_STATUS_DEFENDING);
    EXPECT_EQ(w.units[4].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(w.units[5].status, UNIT_STATUS_DEFENDING);

    // Weak, a human force or outside the game: nothing.
    w.units[3].status = UNIT_STATUS_MOBILE;
    // The unary plus turns each lambda into a plain function pointer, which gives the list one
    // common type.
    for (auto setup :
         {+[](World& w) { w.po_intelligence = PO_WEAK; }, +[](World& w) { w.computer_player = COMPUTER_FORCE2; },
          +[](World&) { game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR; }}) {
        // Everything is put back before the setup, so each round has one single reason to do
        // nothing.
        w.po_intelligence = PO_MODERATE;
        w.computer_player = COMPUTER_FORCE1;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        setup(w);
        ScriptedDraws none;
        deploy_po_units_at_turn_end(w);
        // Unit 3 dug in above under the normal settings, so it would change again if the
        // deployment ran.
        EXPECT_EQ(w.units[3].status, UNIT_STATUS_MOBILE);
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(DriverTest, BombardmentReviewCallsOffStrikesWithNoEnemyLeft)
{
    track_orders();
    // Replaces two of the hooks set by track_orders, so the order of the calls matters: an attack
    // status now counts as a bombardment and not as an assault, while the counting cancel hook
    // stays.
    opponent_rules().has_assault_order = [](World&, int) { return 0; };
    opponent_rules().has_bombard_order = [](World& w, int u) {
        return w.units[u].status == UNIT_STATUS_ATTACK ? 1 : 0;
    };
    add_bomber(5, 4, 4);
    add_bomber(6, 4, 5);
    opponent_rules().can_change_deployment = [](const World&, int) { return 0; };  // no new missions
    for (int u : {5, 6}) {
        w.units[u].status = UNIT_STATUS_ATTACK;
        // Both strikes aim at row 15 and differ only in the column, 15 or 14.
        w.units[u].target_y = 15;
    }
    w.units[5].target_x = 15;  // unit 2001 stands there
    w.units[6].target_x = 14;  // nothing there any more
    run_po_move(w, 1);
    EXPECT_EQ(w.units[5].status, UNIT_STATUS_ATTACK);
    // The mobile status is set by the cancel hook, so it shows that the review called off this
    // strike.
    EXPECT_EQ(w.units[6].status, UNIT_STATUS_MOBILE);
    // Exactly one call, so the strike with an enemy still under it was not cancelled and ordered
    // anew.
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 6) + " cancels air strike."));
    EXPECT_FALSE(logged("PO unit " + po_unit_name(w, 5) + " cancels air strike."));
}
