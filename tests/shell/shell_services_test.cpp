#include <gtest/gtest.h>

#include "shell/shell_services.h"
#include "shell_fixture.h"

namespace {

struct ServicesTest : ShellTest {
    void SetUp() override { bring_up(); }
};

TEST_F(ServicesTest, NotificationsReachTheWindowAndDecisionsOpenTheProgramsBoxes)
{
    ShellServices services(s);
    const size_t presents = backend.presents().size();
    notify(PresentRect{10, 20, 30, 40});
    ASSERT_EQ(backend.presents().size(), presents + 1);
    EXPECT_EQ(backend.presents().back().rect, plat::Rect::xywh(10, 20, 30, 40));
    notify(WindowTitle{"Border Crossing"});
    EXPECT_EQ(backend.title(), "Border Crossing");
    notify(PostCommand{40047});
    notify(BusyCursor{1});
    EXPECT_EQ(s.current_cursor, plat::CursorId::wait);
    notify(BusyCursor{0});
    notify(RedrawHex{1, 2, 0, 0});  // served by the map view
    // A turn opening shows its current unit in the panel.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    s.world->panel_unit = NO_UNIT;
    notify(TurnScreenShown{0, s.world->current_unit});
    EXPECT_EQ(s.world->panel_unit, s.world->current_unit);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    notify(ShowMessageLine{"Opening scenario. Please Wait", 0});
    plat::Msg m;
    EXPECT_TRUE(backend.queue().peek(m, plat::msg::command, plat::msg::command, true));
    EXPECT_EQ(m.wparam, 40047u);

    backend.script().after(10).text("2");
    EXPECT_EQ(decisions().show_message_box("TITLE", "Pick", "One", "Two", "", ""), 2);
    backend.queue().post(plat::msg::command, 40047);
    EXPECT_EQ(decisions().show_message_box("TITLE", "Pick", "One", "Two", "", ""), MESSAGE_BOX_ABORTED);
    EXPECT_EQ(decisions().prompt_for_number("NUMBER", "Enter.", 42, 0, 99), 42);  // still aborted: the command waits
    backend.queue().peek(m, plat::msg::command, plat::msg::command, true);
    backend.script().after(10).text("7\r");
    EXPECT_EQ(decisions().prompt_for_number("NUMBER", "Enter.", 42, 0, 99), 7);
    // Without the screens installed the new-game selection chooses nothing.
    EXPECT_EQ(decisions().choose_new_game_scenario(), "");
    // Without the PBEM screens: a PBEM file is abandoned, a PBEM game is not ended, anything else goes on.
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    s.world->session.play_mode = 120;
    EXPECT_EQ(decisions().ask_pbem_passwords(SCENARIO_KIND_NEW_GAME), 1);
    EXPECT_EQ(decisions().confirm_opponent_pbem_password(), 1);
    s.world->session.play_mode = 121;
    EXPECT_EQ(decisions().ask_pbem_passwords(SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_EQ(decisions().ask_pbem_passwords(SCENARIO_KIND_PBEM), 0);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(decisions().confirm_opponent_pbem_password(), 0);
    s.world->session.play_mode = 120;
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(decisions().confirm_end_turn(), 1);  // nothing to ask outside a game
    EXPECT_FALSE(later_services().empty());
}

}  // namespace
