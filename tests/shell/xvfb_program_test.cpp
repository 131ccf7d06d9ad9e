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

extern char** environ;

namespace {

using plat::testing::find_tool;
using plat::testing::read_bytes;
using plat::testing::run_tool;
using plat::testing::TempDir;
using plat::testing::XServer;

pid_t spawn(std::vector<std::string> args, char** env)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), env) == 0 ? pid : 0;
}

// The program, ended at the end of the test if it is still running.
struct Program {
    pid_t pid = 0;
    ~Program()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit status, or none when it did not end in time.
    std::optional<int> wait(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
};

// The w x h pixels of the screen at (x, y).
std::optional<plat::Surface> screen_area(const std::string& display, const TempDir& dir, int x, int y, int w, int h)
{
    if (run_tool("import", {"-display", display, "-window", "root", dir / "shot.png"}) != 0)
        return std::nullopt;
    const std::string crop =
        std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    if (run_tool("convert", {dir / "shot.png", "-crop", crop, "-depth", "8", "rgb:" + (dir / "area.rgb")}) != 0)
        return std::nullopt;
    const auto px = read_bytes(dir / "area.rgb");
    if (px.size() != size_t(w) * size_t(h) * 3)
        return std::nullopt;
    plat::Surface s(w, h, 0);
    for (size_t i = 0; i < s.px.size(); ++i)
        s.px[i] = uint32_t(px[3 * i]) << 16 | uint32_t(px[3 * i + 1]) << 8 | px[3 * i + 2];
    return s;
}

bool xdo(std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; }

// What a tool writes on its standard output.
std::string tool_output(const std::string& name, std::vector<std::string> args, const TempDir& dir)
{
    const auto tool = find_tool(name);
    if (!tool)
        return {};
    args.insert(args.begin(), *tool);
    const std::string out = dir / "tool.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return {};
    waitpid(pid, nullptr, 0);
    const auto bytes = read_bytes(out);
    return std::string(bytes.begin(), bytes.end());
}

// The top-left corner of the named window ("X=..", "Y=.." of xdotool's shell output).
std::optional<plat::Point> window_origin(const std::string& title, const TempDir& dir)
{
    const std::string text = tool_output("xdotool", {"search", "--name", title, "getwindowgeometry", "--shell"}, dir);
    const size_t x = text.find("X="), y = text.find("Y=");
    if (x == std::string::npos || y == std::string::npos)
        return std::nullopt;
    return plat::Point{std::atoi(text.c_str() + x + 2), std::atoi(text.c_str() + y + 2)};
}

TEST(ProgramUnderX, StartsOnTheStartScreenPlaysMusicOpensAMenuAndQuitsThroughIt)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the X and D-Bus client libraries keep allocations the leak checker reports";
#endif
    const std::string program = data_dir() + "/../shell/program/ashfall";
    if (::access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the program is not built";
    XServer x;
    if (!find_tool("xdotool") || !find_tool("import") || !find_tool("convert") || !x.start())
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not available";
    setenv("DISPLAY", x.display().c_str(), 1);  // for xdotool

    // A game folder of its own; pictures, music and effects come from the CD folder (the build's data).
    TempDir game;
    plat::testing::write_text(game / "registry.ini", "[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=" +
                                                         game.path() + "\ncd_path=" + data_dir() + "/\n");
    constexpr int menu = 20, w = 632, h = 434;

    std::vector<std::string> env_text = {"DISPLAY=" + x.display(),
                                         "SDL_VIDEODRIVER=x11",
                                         "SDL_AUDIODRIVER=disk",
                                         "SDL_DISKAUDIOFILE=" + (game / "heard.raw"),
                                         "ASHFALL_REGISTRY_FILE=" + (game / "registry.ini"),
                                         "HOME=" + game.path()};
    if (const char* path = std::getenv("PATH"))
        env_text.push_back(std::string("PATH=") + path);
    std::vector<char*> env;
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    Program run;
    run.pid = spawn({program, "nointro"}, env.data());
    ASSERT_GT(run.pid, 0);

    // Up when the title shows; the mouse rests on the picture, so the status line says welcome.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = xdo({"search", "--name", "Gravenholt, Ashfall"});
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(up);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto origin = window_origin("Gravenholt, Ashfall", game);
    ASSERT_TRUE(origin);
    const int left = origin->x, top = origin->y;
    ASSERT_TRUE(xdo({"mousemove", std::to_string(left + 300), std::to_string(top + menu + 150)}));
    std::optional<plat::Surface> shot;
    const std::string reference = source_dir() + "/tests/shell/reference/start_screen.bmp";
    std::string error;
    const auto want = plat::load_bmp_file(reference, &error);
    // Drawing, presenting and the status line take a moment: look a few times.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        shot = screen_area(x.display(), game, left, top, w, h + menu);
        if (shot && want && shot->px == want->px)
            break;
    }
    ASSERT_TRUE(shot);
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
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        loud += std::abs(int(int16_t(uint16_t(raw[i] | raw[i + 1] << 8)))) > 300;
    EXPECT_GT(loud, raw.size() / 40);
}

}  // namespace
