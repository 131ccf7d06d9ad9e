// The program under an Xvfb server of the test's own: starting it, the screen read back
// through ImageMagick, xdotool for the mouse and keys, and the window's place.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "platform/test_tools.h"
#include "platform/x_server.h"

namespace xvfb_session {

using plat::testing::find_tool;
using plat::testing::read_bytes;
using plat::testing::run_tool;
using plat::testing::TempDir;

inline pid_t spawn(std::vector<std::string> args, char** env)
{
    return plat::testing::spawn_process(std::move(args), env);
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
inline std::optional<plat::Surface> screen_area(const std::string& display, const TempDir& dir, int x, int y, int w,
                                                int h)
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

inline bool xdo(std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; }

// What a tool writes on its standard output.
inline std::string tool_output(const std::string& name, std::vector<std::string> args, const TempDir& dir)
{
    const auto tool = find_tool(name);
    if (!tool)
        return {};
    args.insert(args.begin(), *tool);
    const std::string out = dir / "tool.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = plat::testing::spawn_process(args, environ, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!pid)
        return {};
    waitpid(pid, nullptr, 0);
    const auto bytes = read_bytes(out);
    return std::string(bytes.begin(), bytes.end());
}

// The top-left corner of the named window ("X=..", "Y=.." of xdotool's shell output).
inline std::optional<plat::Point> window_origin(const std::string& title, const TempDir& dir)
{
    const std::string text = tool_output("xdotool", {"search", "--name", title, "getwindowgeometry", "--shell"}, dir);
    const size_t x = text.find("X="), y = text.find("Y=");
    if (x == std::string::npos || y == std::string::npos)
        return std::nullopt;
    return plat::Point{std::atoi(text.c_str() + x + 2), std::atoi(text.c_str() + y + 2)};
}

// The registry file of a game folder of its own: the install paths the program reads.
inline void write_game_registry(const TempDir& game, const std::string& cd_path)
{
    plat::testing::write_text(game / "registry.ini", "[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=" +
                                                         game.path() + "\ncd_path=" + cd_path + "\n");
}

// The program on the X display with the game folder's registry and home, and the sound
// driver given; the window's top-left corner once its title shows, none when it does not.
inline std::optional<plat::Point> start_program(Program& run, const std::string& display, const TempDir& game,
                                                std::vector<std::string> args,
                                                std::vector<std::string> sound_env = {"SDL_AUDIODRIVER=dummy"})
{
    std::vector<std::string> env_text = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                         "ASHFALL_REGISTRY_FILE=" + (game / "registry.ini"), "HOME=" + game.path()};
    env_text.insert(env_text.end(), sound_env.begin(), sound_env.end());
    if (const char* path = std::getenv("PATH"))
        env_text.push_back(std::string("PATH=") + path);
    std::vector<char*> env;
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    run.pid = spawn(std::move(args), env.data());
    if (run.pid <= 0)
        return std::nullopt;
    const std::string title = "Gravenholt, Ashfall";
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = xdo({"search", "--name", title});
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!up)
        return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return window_origin(title, game);
}

// The program's window under the test's own X server with a game folder of its own: where
// the window is, the mouse and the keys there, and the screen read back.
struct WindowUnderX {
    static constexpr int menu_height = 20;
    plat::testing::XServer x;
    TempDir game;
    Program run;
    std::string program;
    int left = 0, top = 0;

    // The build's program, the X server and the game folder's registry (the CD folder is
    // the build's data); why the test cannot run, empty when it can.
    std::string prepare(const std::string& data_dir)
    {
        program = data_dir + "/../shell/program/ashfall";
        if (::access(program.c_str(), X_OK) != 0)
            return "the program is not built";
        if (std::string why = start_x_session(x, true); !why.empty())
            return why;
        write_game_registry(game, data_dir + "/");
        return "";
    }

    // Started without the intro, sound or a clock seed; false when it did not come up.
    bool start()
    {
        const auto origin = start_program(run, x.display(), game, {program, "nointro", "nosound", "norandom"});
        if (!origin)
            return false;
        left = origin->x;
        top = origin->y;
        return true;
    }

    static void settle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // A point of the client area (below the menu strip) on the screen.
    std::vector<std::string> at(plat::Point p) const
    {
        return {std::to_string(left + p.x), std::to_string(top + menu_height + p.y)};
    }
    bool click_at(plat::Point p, const char* button = "1")
    {
        auto a = at(p);
        if (!xdo({"mousemove", a[0], a[1]}))
            return false;
        settle(200);
        return xdo({"click", button});
    }
    bool type(const std::string& text) { return xdo({"type", "--delay", "40", text}); }
    // A key by xdotool's name, then a moment for the window to answer it.
    bool key(const std::string& k)
    {
        const bool ok = xdo({"key", k});
        settle(300);
        return ok;
    }

    std::optional<plat::Surface> client_shot(plat::Size client)
    {
        return screen_area(x.display(), game, left, top, client.w, client.h + menu_height);
    }

    // The mouse off the window, so that the status lines stay as they are.
    bool mouse_away() { return xdo({"mousemove", "1020", "760"}); }

    // The new-game selection's row (0 the first file of the Scenarios folder), then play.
    bool choose_new_game(int row, plat::Size client = {632, 434})
    {
        const int x0 = (client.w - 612) / 2, y0 = (client.h - 412) / 2;
        if (!click_at({x0 + 20 + 130, y0 + 40 + 19 * row + 9}))
            return false;
        settle(500);
        return then_wait([&] { return click_at({x0 + 324 + 12, y0 + 344 + 12}); }, client);
    }

    // Esc until the window no longer changes with it: the situation briefing and the news
    // that open at the start of a player's turn are closed. Each box puts the pointer into
    // itself; it is taken to the unit panel before each Esc, where no hex lies under it,
    // and out of the window at the end.
    bool close_screens(plat::Size client = {632, 434})
    {
        for (int i = 0; i < 5; ++i) {
            const auto panel = at({client.w - 87, 75});
            if (!xdo({"mousemove", panel[0], panel[1]}))
                return false;
            settle(300);
            const auto before = client_shot(client);
            if (!before || !xdo({"key", "Escape"}))
                return false;
            settle(800);
            const auto after = client_shot(client);
            if (after && after->px == before->px)
                return mouse_away();
        }
        return false;
    }

    // Runs the action, then waits until the window shows something else and holds still.
    template <class Action>
    bool then_wait(Action action, plat::Size client = {632, 434})
    {
        const auto before = client_shot(client);
        if (!before || !action())
            return false;
        std::optional<plat::Surface> last;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            settle(150);
            auto now = client_shot(client);
            if (now && last && now->px == last->px && now->px != before->px)
                return true;
            last = std::move(now);
        }
        return false;
    }

    // A file named in the program's file dialog (the name field cleared first), then its OK.
    bool choose_file(const std::string& name, plat::Size client = {632, 434})
    {
        plat::HeadlessBackend layout_backend(client, menu_height);
        plat::WidgetHost host(layout_backend);
        const plat::Rect ok = plat::file_dialog_layout(host, client).ok;
        if (!key("End") || !xdo({"key", "--repeat", "40", "--delay", "10", "BackSpace"}) || !type(name))
            return false;
        settle(300);
        return then_wait([&] { return click_at({ok.left + ok.width() / 2, ok.top + ok.height() / 2}); }, client);
    }
};

}  // namespace xvfb_session
