// Starting and replacing programs with argument vectors, never through a shell; a
// recording implementation for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

// argv[1..] joined by single blanks.
std::string command_line(int argc, const char* const* argv);

// Starting and replacing programs: never through a shell, always an argument vector.
inline constexpr int spawn_stopped = -2;

class Processes {
public:
    virtual ~Processes() = default;
    // Runs argv[0] (a path) and waits; `while_waiting` runs about every 50 ms meanwhile.
    // The exit status, or -1 when the program could not be started.
    virtual int spawn_and_wait(const std::vector<std::string>& argv,
                               const std::function<void()>& while_waiting = {}) = 0;
    // The same, but the wait also ends (the program is stopped) once `keep_waiting` says
    // false; then the result is spawn_stopped.
    virtual int spawn_and_wait_until(const std::vector<std::string>& argv, const std::function<bool()>& keep_waiting);
    // Replaces this process; returns false only when that failed.
    virtual bool replace_process(const std::string& path, const std::vector<std::string>& argv) = 0;
    [[noreturn]] virtual void exit_process(int code) = 0;
};

class PosixProcesses final : public Processes {
public:
    int spawn_and_wait(const std::vector<std::string>& argv, const std::function<void()>& while_waiting = {}) override;
    bool replace_process(const std::string& path, const std::vector<std::string>& argv) override;
    [[noreturn]] void exit_process(int code) override;
};

struct ProcessReplaced {
    std::string path;
    std::vector<std::string> argv;
};
struct ProcessExit {
    int code;
};

// For tests: records every call; replacement throws ProcessReplaced and exit throws ProcessExit.
class RecordingProcesses final : public Processes {
public:
    int spawn_and_wait(const std::vector<std::string>& argv, const std::function<void()>& while_waiting = {}) override;
    // Records the call and asks `keep_waiting` once.
    int spawn_and_wait_until(const std::vector<std::string>& argv, const std::function<bool()>& keep_waiting) override;
    bool replace_process(const std::string& path, const std::vector<std::string>& argv) override;
    [[noreturn]] void exit_process(int code) override;

    std::function<int(const std::vector<std::string>&)> on_spawn;  // default: -1, not started
    bool replace_fails = false;
    std::vector<std::vector<std::string>> spawned;
    std::vector<ProcessReplaced> replaced;
};

}  // namespace plat
