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

#include "platform/surface.h"
#include "platform/test_tools.h"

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

}  // namespace xvfb_session
