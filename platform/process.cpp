#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace plat {
namespace {

// The result borrows the strings' storage, so argv has to outlive it unchanged. The closing null
// is how the exec family finds the end.
std::vector<char*> c_argv(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// A child killed by a signal gives 128 plus the signal number, as shells do: signal 9 becomes 137.
int exit_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void sleep_50ms()
{
    timespec ts{0, 50 * 1000000L};
    nanosleep(&ts, nullptr);
}

}  // namespace

std::string command_line(int argc, const char* const* argv)
{
    // Nothing is quoted, so an argument that contains a blank looks like two in the result.
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            out.push_back(' ');
        out += argv[i];
    }
    return out;
}

int PosixProcesses::spawn_and_wait(const std::vector<std::string>& argv, const std::function<void()>& while_waiting)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args = c_argv(argv);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] has to be a path. The child gets this process's
    // environment.
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    for (;;) {
        // Without a callback the wait blocks and never yields 0, so the r == 0 branch below cannot
        // call an empty function.
        const pid_t r = waitpid(pid, &status, while_waiting ? WNOHANG : 0);
        if (r == pid)
            return exit_status(status);
        if (r < 0 && errno != EINTR)
            return -1;
        if (r == 0) {
            while_waiting();
            sleep_50ms();
        }
    }
}

bool PosixProcesses::replace_process(const std::string& path, const std::vector<std::string>& argv)
{
    if (path.empty())
        return false;
    std::vector<char*> args = c_argv(argv.empty() ? std::vector<std::string>{path} : argv);
    execv(path.c_str(), args.data());
    return false;
}

// Ends at once, without running atexit handlers or static destructors.
void PosixProcesses::exit_process(int code) { std::_Exit(code); }

int RecordingProcesses::spawn_and_wait(const std::vector<std::string>& argv, const std::function<void()>& while_waiting)
{
    spawned.push_back(argv);
    // Runs once, so a test can see the callback work although no program was started.
    if (while_waiting)
        while_waiting();
    return on_spawn ? on_spawn(argv) : -1;
}

bool RecordingProcesses::replace_process(const std::string& path, const std::vector<std::string>& argv)
{
    // Recorded before replace_fails is looked at, so failed attempts are listed too.
    replaced.push_back({path, argv});
    if (replace_fails)
        return false;
    throw ProcessReplaced{path, argv};
}

void RecordingProcesses::exit_process(int code) { throw ProcessExit{code}; }

}  // namespace plat

namespace plat {

// PosixProcesses inherits this version. An empty keep_waiting means wait until the child ends.
int Processes::spawn_and_wait_until(const std::vector<std::string>& argv, const std::function<bool()>& keep_waiting)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args = c_argv(argv);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return exit_status(status);
        if (r < 0 && errno != EINTR)
            return -1;
        if (r == 0) {
            if (keep_waiting && !keep_waiting()) {
                kill(pid, SIGTERM);
                // Collects the stopped child so that it does not stay behind as a zombie; its own
                // exit status is discarded.
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                return spawn_stopped;
            }
            sleep_50ms();
        }
    }
}

int RecordingProcesses::spawn_and_wait_until(const std::vector<std::string>& argv,
                                             const std::function<bool()>& keep_waiting)
{
    spawned.push_back(argv);
    // A refusal here means on_spawn is not asked.
    if (keep_waiting && !keep_waiting())
        return spawn_stopped;
    return on_spawn ? on_spawn(argv) : -1;
}

}  // namespace plat
