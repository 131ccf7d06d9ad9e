/*
 * Runs the built program as a process of its own under an X server and judges it from outside: by
 * screen pictures, exit status and the files it leaves. The window's origin from start_program
 * places the later mouse moves and captures, and the saved configuration and recorded sound are
 * read only after the program has exited. Without the program or an X session the test is skipped.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "shell/config.h"
#include "test_environment.h"
#include "xvfb_session.h"

extern char** environ;

namespace {

using namespace xvfb_session;
using plat::testing::XServer;

TEST(ProgramUnderX, StartsOnTheStartScreenPlaysMusicOpensAMenuAndQuitsThroughIt)
{
    const std::string program = data_dir() + "/../shell/program/ashfall";
    if (::access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the program is not built";
    XServer x;
    if (const std::string why = start_x_session(x, true); !why.empty())
        GTEST_SKIP() << why;

    // A game folder of its own; pictures, music and effects come from the CD folder (the build's data).
    TempDir game;
    write_game_registry(game, data_dir() + "/");
    constexpr int menu = 20, w = 632, h = 434;

    // Up when the title shows; the mouse rests on the picture, so the status line says welcome.
    Program run;
    // SDL's disk driver writes the sound as raw samples to heard.raw, in place of start_program's
    // default dummy driver.
    const auto origin = start_program(run, x.display(), game, {program, "nointro"},
                                      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (game / "heard.raw")});
    ASSERT_TRUE(origin);
    const int left = origin->x, top = origin->y;
    ASSERT_TRUE(xdo({"mousemove", std::to_string(left + 300), std::to_string(top + menu + 150)}));
    std::optional<plat::Surface> shot;
    const std::string reference = source_dir() + "/tests/shell/reference/start_screen.bmp";
    std::string error;
    const auto want = plat::load_bmp_file(reference, &error);
    // Drawing, presenting and the status line take a moment: look a few times.
    for (int i = 0; i < 20; ++i) {
        // Up to 20 looks, at least 3 seconds in all. The last look is kept even without a match,
        // for the comparison or the new reference below.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        shot = screen_area(x.display(), game, left, top, w, h + menu);
        if (shot && want && shot->px == want->px)
            break;
    }
    ASSERT_TRUE(shot);
    // Set to 1, the picture taken becomes the reference and nothing is compared.
    if (const char* e = std::getenv("ASHFALL_WRITE_REFERENCE"); e && *e == '1') {
        ASSERT_TRUE(plat::write_file_atomic(reference, plat::encode_bmp(*shot, 24)));
        plat::write_png(*shot, data_dir() + "/start_screen_reference.png");
    } else {
        ASSERT_TRUE(want) << error;
        const bool same = want->w == shot->w && want->h == shot->h && want->px == shot->px;
        if (!same)
            plat::write_png(*shot, data_dir() + "/start_screen_actual.png");
        EXPECT_TRUE(same) << "see " << data_dir() << "/start_screen_actual.png";
    }

    // File opens its dropdown; Exit is its only item.
    ASSERT_TRUE(xdo({"mousemove", std::to_string(left + 20), std::to_string(top + 10)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(xdo({"click", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto dropdown = screen_area(x.display(), game, left + 60, top + menu + 6, 1, 1);
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->px[0], 0xC9BFA6u);  // the menu's face
    ASSERT_TRUE(xdo({"mousemove", std::to_string(left + 34), std::to_string(top + 33)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(xdo({"click", "1"}));
    // A timeout gives no value and a signal 128 plus its number, so only a normal exit with status
    // 0 passes.
    EXPECT_EQ(run.wait(std::chrono::seconds(10)), 0);

    const auto saved = plat::read_file(game / "qen.cfg");
    ASSERT_TRUE(saved);
    const auto back = decode_configuration(*saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->intro_option, 1);  // "nointro" is kept
    EXPECT_EQ(back->main_window_placement.length, 44);

    // The start screen's background track was heard.
    const auto raw = read_bytes(game / "heard.raw");
    ASSERT_GT(raw.size(), 4000u);
    size_t loud = 0;
    // Bytes pair up low first into signed 16-bit samples: 0x2D 0x01 is 301 and counts as loud,
    // 0x2C 0x01 is 300 and does not.
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        loud += std::abs(int(int16_t(uint16_t(raw[i] | raw[i + 1] << 8)))) > 300;
    // A fortieth of the bytes is a twentieth of the samples: of 8000 bytes, or 4000 samples, more
    // than 200 must be loud.
    EXPECT_GT(loud, raw.size() / 40);
}

}  // namespace
