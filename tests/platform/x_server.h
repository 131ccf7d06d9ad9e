// An Xvfb server of a test's own. Xvfb picks a free display itself (-displayfd), so
// tests running side by side never share or race for one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_tools.h"

namespace plat::testing {

class XServer {
public:
    bool start()
    {
        const auto xvfb = find_tool("Xvfb");
        if (!xvfb)
            return false;
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // -noreset: the server would otherwise reset when its last client leaves, refusing the next one meanwhile.
        std::vector<std::string> args{
            *xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
        pid_ = spawn_process(args);
        ::close(fds[1]);
        std::string number;
        if (pid_ > 0)
            number = read_display_number(fds[0]);
        ::close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    void stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }
    ~XServer() { stop(); }
    const std::string& display() const { return display_; }

private:
    // Xvfb writes the display number and a newline once it accepts clients; ten seconds at most.
    static std::string read_display_number(int fd)
    {
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (::read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return number;
            if (c < '0' || c > '9' || number.size() > 6)
                return {};
            number += c;
        }
        return {};
    }
    pid_t pid_ = 0;
    std::string display_;
};

// Starts the server for a test under X and points DISPLAY at it: "" then, or why the
// test cannot run here (a sanitizer build, whose leak checker reports what the X and
// D-Bus client libraries keep; Xvfb or xdotool missing, or ImageMagick when the test
// reads the screen back).
inline std::string start_x_session(XServer& x, bool reads_screen)
{
#ifdef __SANITIZE_ADDRESS__
    (void)x;
    (void)reads_screen;
    return "the X and D-Bus client libraries keep allocations the leak checker reports";
#else
    if (!find_tool("xdotool") || (reads_screen && (!find_tool("import") || !find_tool("convert"))) || !x.start())
        return reads_screen ? "Xvfb, xdotool or ImageMagick not available" : "Xvfb or xdotool not available";
    ::setenv("DISPLAY", x.display().c_str(), 1);
    return "";
#endif
}

}  // namespace plat::testing
