#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/x_server.h"
#include "shell/layout.h"
#include "shell/start_screen.h"
#include "test_environment.h"
#include "xvfb_session.h"

namespace {

using namespace xvfb_session;

const std::string title = "Gravenholt, Ashfall";

// The program on its own Xvfb server with a game folder of its own holding the small
// sample, started without the intro, sound or a clock seed.
struct GameUnderX : ::testing::Test, WindowUnderX {
    void SetUp() override
    {
        if (const std::string why = prepare(data_dir()); !why.empty())
            GTEST_SKIP() << why;
        std::filesystem::create_directories(game / "Scenarios");
        std::filesystem::copy_file(data_dir() + "/Scenarios/Border Crossing.SCE",
                                   game / "Scenarios/Border Crossing.SCE");
    }

    // New game from the start screen's first button, the sample (the only one there) played
    // from the new-game selection, its first turn begun. With `looked_at`, the selection and
    // the situation briefing are compared with their references on the way.
    void open_sample(bool looked_at = false)
    {
        const plat::Point b = start_button_origin({632, 434});
        ASSERT_TRUE(then_wait([&] { return click_at({b.x + 12, b.y + 12}) && mouse_away(); }));
        if (looked_at)
            expect_screen("new_game_selection", {632, 434});
        // The selection's play button, in its 612 x 412 box.
        const plat::Point play{(632 - 612) / 2 + 324 + 12, (434 - 412) / 2 + 344 + 12};
        ASSERT_TRUE(then_wait([&] { return click_at(play); }));
        // "Begin" in the turn's box; the situation briefing follows.
        ASSERT_TRUE(then_wait([&] { return type("1") && mouse_away(); }));
        if (looked_at) {
            // The pointer on the briefing's exit button, where the box puts it when it opens:
            // its texts show whether the box or the move away came first.
            const auto exit = at({(632 - 612) / 2 + 293 + 12, (434 - 412) / 2 + 344 + 12});
            ASSERT_TRUE(xdo({"mousemove", exit[0], exit[1]}));
            expect_screen("situation_briefing", {632, 434});
        }
        ASSERT_TRUE(close_screens());
    }

    // The client area (with the menu strip), looked at a few times until it matches the
    // reference; ASHFALL_WRITE_REFERENCE=1 writes a new one and a PNG beside the build's data.
    void expect_screen(const std::string& name, plat::Size client)
    {
        const std::string reference = source_dir() + "/tests/shell/reference/" + name + ".bmp";
        std::string error;
        const auto want = plat::load_bmp_file(reference, &error);
        std::optional<plat::Surface> shot;
        for (int i = 0; i < 20; ++i) {
            settle(150);
            shot = screen_area(x.display(), game, left, top, client.w, client.h + menu_height);
            if (shot && want && shot->px == want->px)
                break;
        }
        ASSERT_TRUE(shot);
        if (const char* e = std::getenv("ASHFALL_WRITE_REFERENCE"); e && *e == '1') {
            ASSERT_TRUE(plat::write_file_atomic(reference, plat::encode_bmp(*shot, 24)));
            plat::write_png(*shot, data_dir() + "/" + name + "_reference.png");
            return;
        }
        ASSERT_TRUE(want) << error;
        const bool same = want->w == shot->w && want->h == shot->h && want->px == shot->px;
        if (!same)
            plat::write_png(*shot, data_dir() + "/" + name + "_actual.png");
        EXPECT_TRUE(same) << "see " << data_dir() << "/" << name << "_actual.png";
    }

    // The End Turn button of the control panel for a client of this size.
    static plat::Point end_turn_button(plat::Size client)
    {
        const ScreenLayout l = compute_screen_layout(client, {1600, 1200}, HexMetrics{});
        return {l.right_column.left + 13 + 37 * 3, l.unit_panel.top + 116};
    }

    std::optional<plat::Surface> area(plat::Point p, plat::Size size)
    {
        return screen_area(x.display(), game, left + p.x, top + menu_height + p.y, size.w, size.h);
    }
};

TEST_F(GameUnderX, OpensTheSmallSampleAndEndsATurn)
{
    ASSERT_TRUE(start());
    open_sample(true);
    expect_screen("game_first_turn", {632, 434});

    // End Turn, "Yes", then "Begin" in the second force's box: its turn is on screen
    // with its own unit in the panel.
    const plat::Point b = end_turn_button({632, 434});
    ASSERT_TRUE(then_wait([&] { return click_at({b.x + 12, b.y + 12}); }));
    ASSERT_TRUE(then_wait([&] { return type("1"); }));
    ASSERT_TRUE(then_wait([&] { return type("1") && mouse_away(); }));
    ASSERT_TRUE(close_screens());
    expect_screen("game_second_force", {632, 434});
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

TEST_F(GameUnderX, TheLayoutFollowsTheWindowSize)
{
    ASSERT_TRUE(start());
    open_sample();
    const plat::Size small{632, 434}, large{800, 580};
    const plat::Point before = end_turn_button(small), after = end_turn_button(large);
    ASSERT_NE(before, after);
    settle(500);
    const auto button = area(before, {25, 25});
    ASSERT_TRUE(button);

    ASSERT_TRUE(xdo({"search", "--name", title, "windowsize", "--sync", std::to_string(large.w),
                     std::to_string(large.h + menu_height)}));
    settle(1000);
    expect_screen("game_resized", large);
    // The End Turn button stands where the layout of the new size puts it.
    const auto moved = area(after, {25, 25});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->px, button->px);
}

}  // namespace
