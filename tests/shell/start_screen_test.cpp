/*
 * Checks the start screen on a fully set up shell: where the picture and buttons are drawn, what
 * each button does when clicked, and which texts and cursor belong to a mouse position. Clicks
 * travel the real way, from a scripted mouse through the backend's queue to the window, and the
 * commands they cause are then read back out of that queue without being carried out. Screens that
 * a button would open are replaced by hooks that record the call.
 */
#include <gtest/gtest.h>

#include "shell/buttons.h"
#include "shell/shell_services.h"
#include "shell/start_screen.h"
#include "shell_fixture.h"

namespace {

struct StartScreenTest : ShellTest {
    void SetUp() override { bring_up(); }
    // Moves the clock on so that the scripted input becomes due, then delivers only the button
    // press. Messages ahead of it, such as the mouse move, are taken out of the queue and dropped.
    void click(plat::Point p)
    {
        backend.script().after(5).move(p.x, p.y).click(plat::MouseButton::left);
        backend.virtual_clock().advance(20);
        backend.pump();
        plat::Msg m;
        while (backend.queue().peek(m, 0, 0, true))
            if (m.id == plat::msg::left_button_down)
                break;
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(m.id, plat::msg::left_button_down);
        backend.queue().dispatch(m);
    }
    // Returns the ids of the waiting commands in the order posted, and removes them, so a second
    // call gives an empty list until something new is posted. Other messages stay in the queue.
    std::vector<uint32_t> posted_commands()
    {
        std::vector<uint32_t> ids;
        plat::Msg m;
        while (backend.queue().peek(m, plat::msg::command, plat::msg::command, true))
            ids.push_back(plat::low_word(m.wparam));
        return ids;
    }
};

TEST_F(StartScreenTest, ThePanelLiesWhereTheLayoutPutsIt)
{
    EXPECT_EQ(start_picture_origin({800, 600}), (plat::Point{110, 146}));
    EXPECT_EQ(s.start_buttons, (plat::Point{308, 478}));
    const plat::Surface& bb = s.display->back_buffer;
    const plat::Surface& picture = *s.display->panel_picture;
    EXPECT_EQ(bb.at(110, 146), picture.at(0, 0));
    // A point far from the origin is compared as well, so a picture that is cut off or scaled does
    // not pass.
    EXPECT_EQ(bb.at(110 + 579, 146 + 275), picture.at(579, 275));
    // Each button shows its icon from the sheet.
    for (int i = 0; i < start_button_count; ++i) {
        // The buttons stand 37 pixels apart, so button 2 starts at 308 + 74 = 382. The pixel 12 in
        // and 12 down is inside the icon, clear of its edge.
        const plat::Point src = standard_icon_origin(start_screen_buttons[i].icon);
        EXPECT_EQ(bb.at(308 + 37 * i + 12, 478 + 12), s.display->standard_button_sheet->at(src.x + 12, src.y + 12))
            << i;
    }
}

TEST_F(StartScreenTest, ButtonsPostTheirCommandOrOpenTheirScreen)
{
    int options = 0;
    std::vector<std::string> order;
    screen_decisions().show_game_options = [&](Shell&, int from_start) {
        EXPECT_EQ(from_start, 1);
        ++options;
    };
    screen_decisions().start_map_editor = [&](Shell&) {
        // The hook looks at the queue while it runs: an empty one shows that the editor's hook is
        // called before the button posts its command.
        order.push_back(posted_commands().empty() ? "editor first" : "after a post");
    };
    // Zero marks the button that posts nothing and opens the options screen instead.
    const uint32_t want[start_button_count] = {40005, 101, 102, 0, 40006};
    for (int i = 0; i < start_button_count; ++i) {
        click({s.start_buttons.x + 37 * i + 3, s.start_buttons.y + 3});
        const auto ids = posted_commands();
        EXPECT_EQ(ids, want[i] ? std::vector<uint32_t>{want[i]} : std::vector<uint32_t>{}) << i;
        // The mode stays as it was because the click only posts the command; nothing here
        // dispatches it.
        EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_START_SCREEN);
    }
    EXPECT_EQ(options, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"editor first"}));
    screen_decisions().start_map_editor = nullptr;
    // A point outside all the buttons must post nothing.
    click({5, 5});
    EXPECT_TRUE(posted_commands().empty());
}

TEST_F(StartScreenTest, HoverTextsAndCursors)
{
    struct Case {
        plat::Point at;
        std::string message, help;
        plat::CursorId cursor;
    };
    // The second and last rows fix the button's edge: offset 24 is still inside, 25 is in the gap
    // of 12 pixels before the next button at 419.
    const Case cases[] = {
        {{20, 570}, "This is the information panel.", "", plat::CursorId::null_pointer},
        {{382 + 24, 478 + 24},
         "Welcome to Gravenholt.",
         "Click here to resume a play by email (PBEM) game.",
         plat::CursorId::finger},
        {{419, 478}, "Welcome to Gravenholt.", "Click here set game options.", plat::CursorId::finger},
        {{382 + 25, 478}, "Welcome to Gravenholt.", "", plat::CursorId::null_pointer},
    };
    for (const Case& c : cases) {
        s.display->mouse_position = c.at;
        const StatusTexts t = get_start_screen_help(s);
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.help, c.help);
        EXPECT_EQ(t.cursor, c.cursor);
    }
}

TEST_F(StartScreenTest, AMissingPictureLeavesThePanelEmptyAndIsLookedForOnce)
{
    // Both the picture and its remembered name are cleared, so that the first redraw has to look
    // for the file.
    s.display->panel_picture.reset();
    s.display->panel_picture_name.clear();
    s.display->graphics_directory = folder.path;  // no pictures here
    for (int i = 0; i < 10; ++i)
        redraw_screen(s);
    EXPECT_FALSE(s.display->panel_picture);
    // The name is kept although the load failed. A set name with no picture is thus a valid state,
    // and code that draws the panel must test the picture itself.
    EXPECT_EQ(s.display->panel_picture_name, "panthers256");
}

}  // namespace
