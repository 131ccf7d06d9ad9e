// The determinism battery with the computer playing both forces through the real turn
// flow, on the small sample at its own level and on the coast (where every rule has
// its use) at each level: the same seed twice, a saved game resumed in a fresh world,
// silent against recording services and one effect channel against five, and the
// plain readings of the opponent's and the rules' searches against the fast ones.
// A divergence names the first force turn and the first draw where the runs part.
// ASHFALL_BATTERY_TURNS sets a longer game (tools/long_runs.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "battery.h"
#include "opponent/state.h"
#include "opponent/turn_link.h"
#include "rules/combat_hooks.h"
#include "rules/event_engine.h"
#include "rules/replacements.h"
#include "rules/turn.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/world.h"
#include "world/world_hash.h"

namespace {

// Sets the length of a battery game in game turns. atoi gives 0 for text that is no number, so
// such a value, a zero or a negative one falls through to the defaults. An AddressSanitizer build,
// which runs much slower, plays 3 turns in place of 8. The tests derive their save point and their
// minimum number of force turns from this result.
int battery_turns()
{
    if (const char* text = std::getenv("ASHFALL_BATTERY_TURNS"); text && std::atoi(text) > 0)
        return std::atoi(text);
#if defined(__SANITIZE_ADDRESS__)
    return 3;
#else
    return 8;
#endif
}

// A sample and the computer's level in it (-1: the scenario's own).
struct battery_game {
    const char* sample;
    int intelligence;
};

// GoogleTest finds this overload by argument lookup and uses it to name the parameter in failure
// messages.
void PrintTo(const battery_game& g, std::ostream* os) { *os << g.sample << " at level " << g.intelligence; }

// The defaults describe the baseline game; the tests change one field at a time, so a divergence
// can be put down to that field.
struct battery_options {
    uint32_t seed = 11;
    int turns = battery_turns();
    bool recording = true;
    int channels = 5;
    bool reference = false;
    // Turns count from 0, so -1 matches no turn and nothing is saved.
    int save_at = -1;  // the game turn whose first force turn is saved
};

// The entries of turns are taken at the first move of a force turn, before anything is played.
// turns_at_save is the index of the saved force turn and draws_at_save the number of draws made by
// then, so a comparison can skip the part before the save.
struct battery_run {
    std::vector<force_turn> turns;
    std::vector<random_draw> draws;
    std::string findings;
    std::vector<std::string> asked;  // decisions asked during the game
    std::string saved_file;
    runtime_random_position generator_at_save{};
    std::size_t turns_at_save = 0, draws_at_save = 0;
};

class ComputerDeterminismTest : public ::testing::TestWithParam<battery_game> {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a literal.
        char folder[] = "/tmp/po-battery-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        directory = folder;
    }
    void TearDown() override
    {
        // The hooks, services and settings are process-wide and would reach the next test. play
        // also returns early when a scenario does not load, with its local services object still
        // installed.
        turn_rule_hooks().computer_move = nullptr;
        turn_rule_hooks().deploy_computer_units = nullptr;
        set_plain_readings(false);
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
        // Settings, loop state, hooks and opponent state are all set anew, because one test calls
        // play several times in the same process and the second game must not inherit anything
        // from the first.
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        loop_state() = LoopState{};
        loop_state().effect_channel_count = o.channels;
        game_settings().game_directory = directory;
        game_settings().random_seed = o.seed;
        turn_rule_hooks().process_events = process_events;
        turn_rule_hooks().process_replacements = process_replacements;
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        set_plain_readings(o.reference);
        reset_opponent_state();

        auto world = make_world();
        World& w = *world;
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        const std::string file = from ? from->saved_file : data_dir() + "/Scenarios/" + GetParam().sample;
        if (!load_scenario_path(w, file, from ? SCENARIO_KIND_SAVED_GAME : SCENARIO_KIND_NEW_GAME)) {
            ADD_FAILURE() << "cannot load " << file;
            return run;
        }
        game_settings().program_mode = PROGRAM_MODE_GAME;
        const std::size_t asked_at_load = services.asked.size();  // the loader's password question
        w.computer_player = COMPUTER_BOTH;
        w.session.play_mode = PLAY_MODE_COMPUTER_BOTH;
        // Only a new game gets the level and the longer calendar; a resumed one goes on with what
        // its file holds.
        if (!from && GetParam().intelligence >= 0)
            w.po_intelligence = GetParam().intelligence;
        // Keeps the calendar from ending the game before the battery does: 8 turns need a last
        // turn of at least 18.
        if (!from)
            w.calendar.last_turn = std::max(w.calendar.last_turn, o.turns + 10);
        // The generator is set after the load, so draws made while loading cannot shift the game.
        // A resumed game takes the exact position at the save, since seeding again would start the
        // sequence over.
        if (from)
            restore_runtime_random(from->generator_at_save);
        else
            seed_runtime_random(o.seed);

        draw_trace_recorder recorder;
        bool saved = false;
        // Wraps the real computer move to take measurements around it. Answering 0 without playing
        // ends the game: with 8 turns, turns 0 to 7 are played and the call for turn 8 stops.
        turn_rule_hooks().computer_move = [&](World& world, int first) {
            if (world.current_turn() >= o.turns || world.game_over)
                return 0;
            if (first) {
                run.turns.push_back(
                    {world.current_turn(), world.current_force, hash_world(world), recorder.draws().size()});
                // Both forces have a first move in the same game turn, so the saved flag keeps the
                // second from overwriting the save. A resumed game gets the same options and must
                // not save again.
                if (!from && !saved && world.current_turn() == o.save_at) {
                    saved = true;
                    save_game_snapshot(world, "battery");
                    run.saved_file = directory + "/Saves/battery.sal";
                    // The generator position and the draw count are both read after the snapshot
                    // is written, so they describe the same moment.
                    run.generator_at_save = save_runtime_random();
                    run.turns_at_save = run.turns.size() - 1;
                    run.draws_at_save = recorder.draws().size();
                }
            }
            const int result = play_computer_move(world, first);
            // Checked after follow-up moves too. Only the first finding is kept, because later
            // ones may just follow from it.
            const std::string found = describe_findings(check_world_invariants(world));
            if (!found.empty() && run.findings.empty())
                run.findings = "turn " + std::to_string(world.current_turn() + 1) + " force " +
                               std::to_string(world.current_force + 1) + ":\n" + found;
            return result;
        };
        try {
            // The save was made inside the hook, before the force had moved, so the resumed game
            // first plays that move and then hands over to the normal turn flow. A new game enters
            // the flow from its start.
            if (from) {
                if (turn_rule_hooks().computer_move(w, 1))
                    end_player_turn(w, 0);
            } else {
                start_new_game(w);
            }
        } catch (const std::exception& e) {
            // A non-fatal failure, so the clean-up below still runs and the part played so far is
            // returned.
            ADD_FAILURE() << "the game stopped: " << e.what();
        }
        // The hook holds references to locals of this call and must be gone before they are.
        turn_rule_hooks().computer_move = nullptr;
        run.asked.assign(services.asked.begin() + std::ptrdiff_t(asked_at_load), services.asked.end());
        install_services(nullptr);
        run.draws = recorder.draws();
        return run;
    }

    // An empty text means that the runs agree. a_turn and a_draw say where in the first run the
    // comparison starts.
    static std::string compare(const battery_run& a, const battery_run& b, std::size_t a_turn = 0,
                               std::size_t a_draw = 0)
    {
        return compare_battery_runs(a, b, a_turn, a_draw);
    }

    std::string directory;
};

TEST_P(ComputerDeterminismTest, TheSameSeedGivesTheSameGameAndAnotherSeedAnother)
{
    const battery_run a = play({});
    // Two forces a turn make 16 force turns in 8 turns; at least 14 are required, so two games
    // that hardly ran cannot pass as equal.
    ASSERT_GE(a.turns.size(), std::size_t(2 * battery_turns() - 2));
    EXPECT_EQ(a.findings, "");
    EXPECT_EQ(a.asked, std::vector<std::string>{}) << "a computer-played force asks nothing";
    EXPECT_EQ(compare(a, play({})), "");
    battery_options other;
    other.seed = 12;
    // Shows that the seed reaches the game and that the comparison is able to report a difference.
    EXPECT_NE(compare(a, play(other)), "");
}

TEST_P(ComputerDeterminismTest, ASavedGameContinuesAsTheStraightOne)
{
    battery_options o;
    // Saves halfway: turn 4 of 8, or turn 1 of 3.
    o.save_at = battery_turns() / 2;
    const battery_run straight = play(o);
    ASSERT_FALSE(straight.saved_file.empty());
    const battery_run resumed = play(o, &straight);
    ASSERT_GE(resumed.turns.size(), std::size_t(2));
    EXPECT_EQ(resumed.findings, "");
    // The resumed run is matched only against the part of the straight run from the saved force
    // turn on.
    EXPECT_EQ(compare(straight, resumed, straight.turns_at_save, straight.draws_at_save), "");
}

TEST_P(ComputerDeterminismTest, ServicesAndChannelsChangeNothing)
{
    const battery_run a = play({});
    battery_options silent;
    silent.recording = false;
    EXPECT_EQ(compare(a, play(silent)), "") << "silent services";
    battery_options one;
    one.channels = 1;
    EXPECT_EQ(compare(a, play(one)), "") << "one effect channel";
}

TEST_P(ComputerDeterminismTest, PlainReadingsGiveTheSameGame)
{
    const battery_run a = play({});
    battery_options reference;
    reference.reference = true;
    EXPECT_EQ(compare(a, play(reference)), "");
}

std::string battery_game_name(const testing::TestParamInfo<battery_game>& info)
{
    // Indexed by level, so the -1 of the first sample has to be handled before the lookup. Test
    // names may hold only letters, digits and underscores, hence no file names with spaces.
    static const char* const levels[] = {"Weak", "Moderate", "Strong"};
    return info.param.intelligence < 0 ? std::string("BorderCrossing")
                                       : std::string("KestrelCoast") + levels[info.param.intelligence];
}

INSTANTIATE_TEST_SUITE_P(Samples, ComputerDeterminismTest,
                         testing::Values(battery_game{"Border Crossing.SCE", -1},
                                         battery_game{"Kestrel Coast.SCE", PO_WEAK},
                                         battery_game{"Kestrel Coast.SCE", PO_MODERATE},
                                         battery_game{"Kestrel Coast.SCE", PO_STRONG}),
                         battery_game_name);

}  // namespace
