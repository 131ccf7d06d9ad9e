// Loading through the window's services: a password is asked only after a PBEM file is
// opened in play or a PBEM new game is chosen; without the PBEM screens such a file is
// abandoned.
#include "planning_dialog_fixture.h"
#include "screens/pbem_panels.h"
#include "shell/shell_services.h"
#include "world/loader.h"

namespace {

class WindowLoadingTest : public ScreenShellTest {
protected:
    void TearDown() override
    {
        screen_decisions() = ScreenDecisions{};
        ScreenShellTest::TearDown();
    }
};

TEST_F(WindowLoadingTest, APasswordIsAskedOnlyWhenAPbemGameIsOpenedInPlay)
{
    ShellServices services(s());
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME), 1);
    EXPECT_GT(w.map_max_x, 19);
    w.session.is_pbem = 1;

    struct Row {
        int mode, play_mode, game_over, kind;
        bool asks;
    };
    const Row rows[] = {
        {PROGRAM_MODE_START_SCREEN, PLAY_MODE_HOTSEAT, 0, SCENARIO_KIND_NEW_GAME, false},
        {PROGRAM_MODE_GAME, PLAY_MODE_COMPUTER_FORCE2, 0, SCENARIO_KIND_SAVED_GAME, false},
        {PROGRAM_MODE_MAP_EDITOR, PLAY_MODE_PBEM, 0, SCENARIO_KIND_PBEM, false},
        {PROGRAM_MODE_GAME, PLAY_MODE_PBEM, 1, SCENARIO_KIND_PBEM, false},
        {PROGRAM_MODE_GAME, PLAY_MODE_PBEM, 0, SCENARIO_KIND_SAVED_GAME, false},
        {PROGRAM_MODE_GAME, PLAY_MODE_PBEM, 0, SCENARIO_KIND_PBEM, true},
        {PROGRAM_MODE_START_SCREEN, PLAY_MODE_PBEM, 0, SCENARIO_KIND_NEW_GAME, true},
    };
    for (const bool screens : {false, true}) {
        if (screens)
            install_pbem_screens();
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message()
                         << (screens ? "screens " : "no screens ") << r.mode << " " << r.play_mode << " " << r.kind);
            game_settings().program_mode = r.mode;
            w.session.play_mode = r.play_mode;
            w.game_over = r.game_over;
            // Where a password is asked, the player cancels it.
            if (screens && r.asks)
                backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape);
            // Without the screens every PBEM file is abandoned, and nothing else is asked.
            const bool abandoned = screens ? r.asks : r.kind == SCENARIO_KIND_PBEM;
            EXPECT_EQ(services.ask_pbem_passwords(r.kind), abandoned ? 0 : 1);
            EXPECT_TRUE(backend.script_done());
            drain();
        }
    }
    w.game_over = 0;
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

}  // namespace
