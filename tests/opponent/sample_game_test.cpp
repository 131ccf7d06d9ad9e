#include <gtest/gtest.h>

#include <vector>

#include "opponent/driver.h"
#include "opponent/state.h"
#include "opponent_fixture.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/world_hash.h"

namespace {

// The computer plays both forces of the small sample; the force turns follow one
// another as the turn flow hands over (the first force's turn ends with the
// deployment at turn end).
class SampleGameTest : public OpponentTest {
protected:
    void load_sample(World& into)
    {
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        ASSERT_EQ(load_scenario_path(into, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        into.computer_player = COMPUTER_BOTH;
        into.session.play_mode = PLAY_MODE_COMPUTER_BOTH;
        // The sample has no aircraft: a bomber for each force over its first unit,
        // so that the air missions draw.
        for (int force = 0; force < FORCE_COUNT; ++force) {
            const int leader = find_next_unit(into, first_unit_of_force(force), 1, 1);
            ASSERT_TRUE(is_unit_alive(into, leader, 1));
            add_bomber(find_free_unit(into, force), into.units[leader].x, into.units[leader].y);
        }
        svc.clear();
        into.po_intelligence = PO_STRONG;
    }
    // Plays turns [from, to) and answers the world hash after every force turn.
    std::vector<uint64_t> play(World& g, int from, int to)
    {
        std::vector<uint64_t> hashes;
        for (int turn = from; turn < to; ++turn) {
            g.calendar.current_turn = turn;
            // Turn processing picks the force that moves first; here they take turns.
            g.first_force_this_turn = turn % 2;
            const int first = g.first_force_this_turn;
            for (int force : {first, 1 - first}) {
                g.current_force = force;
                // The movement points the turn flow gives back at the start of a turn.
                for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
                    if (is_unit_alive(g, u, 1))
                        g.units[u].movement_left = g.units[u].movement_full = get_unit_movement_allowance(g, u, 1);
                EXPECT_EQ(run_po_move(g, 1), po_move_result::finished);
                if (force == first)
                    deploy_po_units_at_turn_end(g);
                EXPECT_EQ(describe_findings(check_world_invariants(g)), "") << "turn " << turn << " force " << force;
                EXPECT_EQ(loop_state().computer_moving, 0);
                hashes.push_back(hash_world(g));
            }
        }
        return hashes;
    }
};

}  // namespace

TEST_F(SampleGameTest, ComputerAgainstComputerReplaysAndResumes)
{
    game_settings().po_log_on = 1;
    load_sample(w);
    const std::unique_ptr<World> start = make_world();
    *start = w;

    seed_runtime_random(5);
    std::vector<random_draw> first_trace;
    runtime_random().trace = &first_trace;
    const std::vector<uint64_t> first = play(w, 0, 12);
    runtime_random().trace = nullptr;
    EXPECT_TRUE(svc.asked.empty()) << svc.asked.front();
    EXPECT_FALSE(first_trace.empty());

    // The same seed gives the same draws and the same worlds.
    *world_ptr = *start;
    reset_opponent_state();
    seed_runtime_random(5);
    std::vector<random_draw> second_trace;
    runtime_random().trace = &second_trace;
    EXPECT_EQ(play(w, 0, 12), first);
    runtime_random().trace = nullptr;
    EXPECT_EQ(describe_first_trace_difference(first_trace, second_trace), "");

    // Saved after turn 6 and resumed in a fresh program, the game goes on as the
    // one that only saved there does (the writer itself fills the header and the
    // session block).
    const std::string path = (log_dir / "k.SAL").string();
    std::vector<uint64_t> saved_only, resumed;
    for (bool reload : {false, true}) {
        *world_ptr = *start;
        reset_opponent_state();
        seed_runtime_random(5);
        std::vector<uint64_t> hashes = play(w, 0, 6);
        EXPECT_EQ(hashes, std::vector<uint64_t>(first.begin(), first.begin() + 12));
        ASSERT_EQ(write_scenario_file_to(w, path, SCENARIO_KIND_SAVED_GAME), 1);
        World* g = world_ptr.get();
        const std::unique_ptr<World> loaded = make_world();
        if (reload) {
            const runtime_random_position generator = save_runtime_random();
            game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
            ASSERT_EQ(load_scenario_path(*loaded, path, SCENARIO_KIND_SAVED_GAME), 1);
            game_settings().program_mode = PROGRAM_MODE_GAME;
            EXPECT_EQ(first_differing_saved_item(w, *loaded), "");
            svc.clear();
            reset_opponent_state();
            restore_runtime_random(generator);
            g = loaded.get();
        }
        const std::vector<uint64_t> rest = play(*g, 6, 12);
        hashes.insert(hashes.end(), rest.begin(), rest.end());
        (reload ? resumed : saved_only) = hashes;
    }
    EXPECT_EQ(resumed, saved_only);
    EXPECT_TRUE(svc.asked.empty());
}
