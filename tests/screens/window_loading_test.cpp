// Loading through the window's services: until the PBEM panels exist, a file that needs
// no password loads, and a PBEM game is abandoned.
#include "planning_dialog_fixture.h"
#include "shell/shell_services.h"
#include "world/loader.h"

namespace {

class WindowLoadingTest : public ScreenShellTest {};

TEST_F(WindowLoadingTest, AScenarioLoadsAndOnlyAPbemGameIsAbandoned)
{
    ShellServices services(s());
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME), 1);
    EXPECT_GT(w.map_max_x, 19);

    struct Row {
        int mode, play_mode, game_over, kind, answer;
    };
    const Row rows[] = {
        {PROGRAM_MODE_START_SCREEN, PLAY_MODE_HOTSEAT, 0, SCENARIO_KIND_NEW_GAME, 1},
        {PROGRAM_MODE_GAME, PLAY_MODE_COMPUTER_FORCE2, 0, SCENARIO_KIND_SAVED_GAME, 1},
        {PROGRAM_MODE_MAP_EDITOR, PLAY_MODE_PBEM, 0, SCENARIO_KIND_PBEM, 1},
        {PROGRAM_MODE_GAME, PLAY_MODE_PBEM, 1, SCENARIO_KIND_PBEM, 1},
        {PROGRAM_MODE_GAME, PLAY_MODE_PBEM, 0, SCENARIO_KIND_SAVED_GAME, 1},
        {PROGRAM_MODE_GAME, PLAY_MODE_PBEM, 0, SCENARIO_KIND_PBEM, 0},
        {PROGRAM_MODE_START_SCREEN, PLAY_MODE_PBEM, 0, SCENARIO_KIND_NEW_GAME, 0},
    };
    for (const Row& r : rows) {
        game_settings().program_mode = r.mode;
        w.session.play_mode = r.play_mode;
        w.game_over = r.game_over;
        EXPECT_EQ(services.ask_pbem_passwords(r.kind), r.answer) << r.mode << " " << r.play_mode << " " << r.kind;
    }
    w.game_over = 0;
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

}  // namespace
