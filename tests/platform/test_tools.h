/*
 * Helpers for tests that start programs and keep files on disk. run_tool looks a program up with
 * find_tool and waits for it through PosixProcesses, while spawn_process returns the pid at once
 * and leaves the waiting to its caller. TempDir owns a directory for the life of the object, and
 * the read and write helpers use binary mode so that line ends and zero bytes come back as
 * written.
 */
#pragma once

#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace plat::testing {

// Starts args[0] (a path) with the given environment and file actions, without waiting;
// its pid, or 0 when it could not be started.
inline pid_t spawn_process(std::vector<std::string> args, char** env = environ,
                           const posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change until posix_spawn has
    // returned.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, args[0].c_str(), actions, nullptr, argv.data(), env) == 0 ? pid : 0;
}

// A program of the test machine by name, searched in PATH.
inline std::optional<std::string> find_tool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry through: "/bin:" has size 5, so start 5 gets one more pass
    // and yields "./name".
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// args holds the arguments alone, since the path found goes in front as args[0]; -1 also stands
// for a tool that is not in PATH.
inline int run_tool(const std::string& name, std::vector<std::string> args)
{
    const auto tool = find_tool(name);
    if (!tool)
        return -1;
    args.insert(args.begin(), *tool);
    PosixProcesses p;
    return p.spawn_and_wait(args);
}

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ashfall-XXXXXX").string();
        // mkdtemp writes the real name over the X's in pattern; on failure path_ stays empty and
        // the destructor removes nothing.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the directory while the first owner still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace plat::testing
