// The program log "ashfall_log.txt" in the game directory, written only with its switch. The
// file is opened by its absolute path; the current directory is never changed.
#pragma once

#include <cstdio>
#include <string>

#include "world/file_io.h"

inline constexpr size_t log_line_buffer = 264;  // line, newline and terminator

class ProgramLog {
public:
    // Creates the file anew and writes "Open Ashfall log."; nothing when `on` is 0.
    void open(const std::string& game_directory, int on);
    // A text longer than 262 characters is cut to 262.
    void write_line(const std::string& text);
    // Writes "Close Ashfall log." and closes the file.
    void close();
    bool is_open() const { return bool(file_); }
    const std::string& path() const { return path_; }

private:
    owned_file file_;
    std::string path_;
};
