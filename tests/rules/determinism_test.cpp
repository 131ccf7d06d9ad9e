// The determinism battery: whole games of the small sample, both forces played by
// the computer's side of the turn flow with random orders, compared hash by hash
// after every force turn. A divergence names the first draw where the runs part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "battery.h"
#include "rules/event_engine.h"
#include "rules/replacements.h"
#include "rules/routes.h"
#include "rules/turn.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/events.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/world.h"
#include "world/world_hash.h"

namespace {

// The sanitizer build plays fewer turns: every turn ends with an automatic save.
#if defined(__SANITIZE_ADDRESS__)
constexpr int BATTERY_TURNS = 12;
#else
// Game turns, not force turns: each game turn holds one turn of either force, so 100 turns should
// leave at least 2 * 100 - 2 = 198 records in a run.
constexpr int BATTERY_TURNS = 100;
#endif

std::string sample_path() { return data_dir() + "/Scenarios/Border Crossing.SCE"; }

// The settings of one run. Seed feeds two generators, the game's and the battery's own player, and
// reference switches the events, the replacements and the route step memo together in play.
struct battery_options {
    uint32_t seed = 5;
    int turns = BATTERY_TURNS;
    bool recording = true;
    int channels = 5;
    bool reference = false;
    int save_at = -1;  // the game turn whose first force turn is saved
};

// What a run leaves for comparison. Each entry of turns is taken before that turn's random orders
// are given, draws is the whole trace, and findings keeps just the first broken state, since later
// ones tend to follow from it.
struct battery_run {
    std::vector<force_turn> turns;
    std::vector<random_draw> draws;
    std::string findings;
    // The saved game and what the driver holds beside it
    std::string saved_file;
    runtime_random_position generator_at_save{};
    std::mt19937 player_at_save;
    // Where the resumed run begins within the straight one. The resumed run's own lists start at
    // 0, so compare skips this many entries of the straight run only.
    std::size_t turns_at_save = 0, draws_at_save = 0;
};

// Random orders from the battery's own generator: the game's is never drawn for them.
void give_random_orders(World& w, std::mt19937& gen)
{
    // A roll among one choice or fewer gives 0 without drawing. The standard fixes the output of
    // mt19937, and a plain remainder keeps the orders equal on different libraries, which a
    // standard distribution does not promise.
    auto roll = [&](int n) { return n <= 1 ? 0 : int(gen() % uint32_t(n)); };
    const int force = w.current_force & 1;
    static const uint32_t orders[] = {FORMATION_ORDERS_DEFEND, FORMATION_ORDERS_ATTACK, FORMATION_ORDERS_SECURE,
                                      FORMATION_ORDERS_SCREEN, FORMATION_ORDERS_HOLD,   FORMATION_ORDERS_INDEPENDENT};
    // The roll comes after the alive test, so the count of numbers drawn depends on the world.
    // Once two worlds differ, their later orders differ too.
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        if (is_formation_alive(w, force, n, 1) && roll(3) == 0)
            w.formations[force][n].orders = orders[roll(int(std::size(orders)))];
    const int first = first_unit_of_force(force);
    // Eight picks, which may repeat a unit or hit a dead one; a dead pick costs one roll and gets
    // no route. Destinations run from 0 to map_max inclusive, hence the + 1 in the rolls.
    for (int k = 0; k < 8; ++k) {
        const int u = first + roll(UNITS_PER_FORCE);
        if (is_unit_alive(w, u, 1))
            plan_route(w, w.units[u].x, w.units[u].y, roll(w.map_max_x + 1), roll(w.map_max_y + 1), u, 1);
    }
}

// More for the rules to do than the sample gives on its own: pools for the
// equipment the forces hold, worn and eliminated units to refill and rebuild, and
// events on winning, turns with variability, chains and refugees.
void stage_battery_game(World& w)
{
    w.game_options[OPTION_SCENARIO_VARIABILITY] = 1;
    for (int u = 0; u < MAX_UNITS; ++u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        unit_record& r = w.units[u];
        const int force = u / UNITS_PER_FORCE;
        // Pools are kept per force and equipment type, so a later unit with the same type
        // overwrites what an earlier one set. The loop reads authorized, not count, and so does
        // not depend on the losses staged below.
        for (equipment_slot& s : r.equipment)
            if (s.authorized && s.type < uint32_t(EQUIPMENT_TYPE_COUNT))
                w.replacements[force][s.type] = {int32_t(s.authorized), 1 + u % 3, 1, 999, 0};
        // Tested before the multiple of 3: unit 6 fits both and is eliminated, while units 3 and 9
        // are only worn.
        if (u % 5 == 1) {
            take_unit_off_map(w, u, 1);
            for (equipment_slot& s : r.equipment)
                s.count = 0;
            r.status = UNIT_STATUS_ELIMINATED;
        } else if (u % 3 == 0) {
            // Multiplied before dividing: 10 items become 6, and a single item becomes 0.
            for (equipment_slot& s : r.equipment)
                s.count = s.count * 2 / 3;
        }
    }
    // Events are filled from the last record downward. After each add, n is the next record to be
    // used, and the links below count on that.
    int n = EVENT_COUNT - 1;
    auto add = [&](int trigger, int effect, int value) -> event_record& {
        event_record& e = w.events[n--];
        // n has already moved on, so n + 1 is the record e refers to. The reset comes before the
        // fields are set, so that they survive it.
        reset_event(w, n + 1);
        e.trigger = trigger;
        e.effect = effect;
        e.value = value;
        e.state = EVENT_STATE_ARMED_REPEATABLE;
        e.probability = 70;
        return e;
    };
    add(EVENT_TRIGGER_FORCE1_WINNING, EVENT_EFFECT_VICTORY2, 0);
    add(EVENT_TRIGGER_FORCE2_WINNING, EVENT_EFFECT_VICTORY1, 0);
    // The argument is worked out before add lowers n, so n is this event's own number and n - 1
    // the refugee event that comes next. If this one is 97, the value is 96.
    event_record& turn = add(EVENT_TRIGGER_TURN, EVENT_EFFECT_ACTIVATE_EVENT, n - 1);
    turn.turn = 3;
    turn.variability = 4;
    event_record& refugees = add(EVENT_TRIGGER_EVENT_ACTIVATED, EVENT_EFFECT_REFUGEES1, 3);
    // Two adds later in the count: with the refugee event at 96, n is now 95, and n + 2 points
    // back to the turn event at 97. The two links must change together if an event is put between
    // them.
    refugees.trigger_event = n + 2;
    refugees.x = w.map_max_x / 2;
    refugees.y = w.map_max_y / 2;
    add(EVENT_TRIGGER_TURN, EVENT_EFFECT_REPLACEMENTS2, 120).variability = 9;
}

// Gives each test its own directory for saves and one method, play, that runs a whole game. The
// hooks, services, settings and generator are shared by the process, so play sets them afresh for
// each run and TearDown puts them back for the other tests.
class DeterminismTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/battery-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        directory = folder;
    }
    void TearDown() override
    {
        // play returns early when its file does not load, and it does not switch the reference
        // modes back, so the clean-up is repeated here for whatever way a test ended.
        turn_rule_hooks().computer_move = nullptr;
        set_events_reference_mode(false);
        set_replacements_reference_mode(false);
        set_route_step_memo(true);
        install_services(nullptr);
        runtime_random().trace = nullptr;
        std::filesystem::remove_all(directory);
    }

    // Plays the sample from its start, or continues `from` at its saved game.
    battery_run play(const battery_options& o, const battery_run* from = nullptr)
    {
        battery_run run;
        HeadlessServices services(true);
        services.recording = o.recording;
        install_services(&services);
        // Settings left by an earlier run would make the second of two runs start from a different
        // state, so all three are rebuilt.
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        loop_state() = LoopState{};
        loop_state().effect_channel_count = o.channels;
        game_settings().game_directory = directory;
        game_settings().random_seed = o.seed;
        // Other tests of this program may have cleared the hooks.
        turn_rule_hooks().process_events = process_events;
        turn_rule_hooks().process_replacements = process_replacements;
        set_events_reference_mode(o.reference);
        set_replacements_reference_mode(o.reference);
        set_route_step_memo(!o.reference);

        auto world = make_world();
        World& w = *world;
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        const std::string file = from ? from->saved_file : sample_path();
        if (!load_scenario_path(w, file, from ? SCENARIO_KIND_SAVED_GAME : SCENARIO_KIND_NEW_GAME)) {
            ADD_FAILURE() << "cannot load " << file;
            return run;
        }
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.computer_player = COMPUTER_BOTH;
        w.session.play_mode = PLAY_MODE_COMPUTER_BOTH;
        // The sample's own length is shorter than the battery's.
        if (!from) {
            // The margin of 10 lets the hook end the run at o.turns before the calendar does. A
            // resumed game is not staged again, as that would refill pools and wear units a second
            // time.
            w.calendar.last_turn = std::max(w.calendar.last_turn, o.turns + 10);
            stage_battery_game(w);
        }
        // A different seed from the game's, so the orders do not follow the same sequence as the
        // rules. A resumed run replaces this generator with the one kept at the save.
        std::mt19937 player(o.seed ^ 0x5eedu);
        if (from) {
            restore_runtime_random(from->generator_at_save);
            player = from->player_at_save;
        } else {
            seed_runtime_random(o.seed);
        }

        // Made after loading and seeding, so the trace starts with the game's first draw in both
        // kinds of run.
        draw_trace_recorder recorder;
        bool saved = false;
        // The hook drives the run: 0 stops it, 1 lets the turn flow go on. It holds references to
        // locals of play and must be cleared before play returns.
        turn_rule_hooks().computer_move = [&](World& world, int first) {
            if (world.current_turn() >= o.turns || world.game_over)
                return 0;
            // Repeated calls within a force turn leave here, so nothing is recorded, saved or
            // ordered twice.
            if (!first)
                return 1;
            // The hash covers everything up to this point, and the draw count beside it ties the
            // record to a place in the trace.
            run.turns.push_back(
                {world.current_turn(), world.current_force, hash_world(world), recorder.draws().size()});
            const std::string found = describe_findings(check_world_invariants(world));
            if (!found.empty() && run.findings.empty())
                run.findings = "turn " + std::to_string(world.current_turn()) + ":\n" + found;
            // Both forces meet the same current_turn, so saved keeps the second one from saving
            // over the first. The save comes before the orders, and the resumed run gives those
            // orders itself from player_at_save.
            if (!from && !saved && world.current_turn() == o.save_at) {
                saved = true;
                save_game_snapshot(world, "battery");
                run.saved_file = directory + "/Saves/battery.sal";
                run.generator_at_save = save_runtime_random();
                run.player_at_save = player;
                // This force turn is already recorded and will be the resumed run's first record
                // too. With 67 records the index is 66.
                run.turns_at_save = run.turns.size() - 1;
                run.draws_at_save = recorder.draws().size();
            }
            give_random_orders(world, player);
            return 1;
        };
        try {
            if (from) {
                // The save lies at the opening of a force turn, so the hook is called by hand to
                // record it and give its orders, and end_player_turn then carries the game on.
                if (turn_rule_hooks().computer_move(w, 1))
                    end_player_turn(w, 0);
            } else {
                start_new_game(w);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the game stopped: " << e.what();
        }
        turn_rule_hooks().computer_move = nullptr;
        install_services(nullptr);
        run.draws = recorder.draws();
        return run;
    }

    // An empty text means the runs agree. The offsets apply to a alone.
    static std::string compare(const battery_run& a, const battery_run& b, std::size_t a_turn = 0,
                               std::size_t a_draw = 0)
    {
        return compare_battery_runs(a, b, a_turn, a_draw);
    }

    std::string directory;
};

TEST_F(DeterminismTest, TheSameSeedTwiceGivesTheSameGame)
{
    const battery_run a = play({});
    // Two runs that both stopped at once would compare equal, so the length is checked first.
    ASSERT_GE(a.turns.size(), std::size_t(2 * BATTERY_TURNS - 2));
    EXPECT_EQ(a.findings, "");
    const battery_run b = play({});
    EXPECT_EQ(compare(a, b), "");
    // Another seed gives another game.
    battery_options other;
    other.seed = 6;
    other.turns = 5;
    EXPECT_NE(compare(a, play(other)), "");
}

TEST_F(DeterminismTest, ASavedGameContinuesAsTheStraightOne)
{
    battery_options o;
    o.save_at = BATTERY_TURNS / 3;
    const battery_run straight = play(o);
    // An empty name means the run ended before the save turn, and play would have nothing to load.
    ASSERT_FALSE(straight.saved_file.empty());
    // The same options are passed, but save_at has no effect when a run is continued, so the saved
    // file is not written again.
    const battery_run resumed = play(o, &straight);
    ASSERT_FALSE(resumed.turns.empty());
    EXPECT_EQ(compare(straight, resumed, straight.turns_at_save, straight.draws_at_save), "");
}

TEST_F(DeterminismTest, ServicesAndChannelsChangeNothing)
{
    const battery_run a = play({});
    battery_options silent;
    silent.recording = false;
    EXPECT_EQ(compare(a, play(silent)), "") << "silent services";
    battery_options one;
    one.channels = 1;
    EXPECT_EQ(compare(a, play(one)), "") << "one effect channel";
}

TEST_F(DeterminismTest, ReferenceAlgorithmsGiveTheSameGame)
{
    const battery_run a = play({});
    battery_options reference;
    // Three switches change at once in play, so a difference here does not yet say which of them
    // caused it.
    reference.reference = true;
    EXPECT_EQ(compare(a, play(reference)), "");
}

}  // namespace
