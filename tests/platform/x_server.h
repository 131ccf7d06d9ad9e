// An Xvfb server of a test's own. Xvfb picks a free display itself (-displayfd), so
// tests running side by side never share or race for one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_tools.h"

extern char** environ;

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
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, xvfb->c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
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

}  // namespace plat::testing
