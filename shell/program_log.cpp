/*
 * Writes the optional program log; while no file is open, write_line and close do nothing, so
 * callers need not check the switch.
 */
#include "shell/program_log.h"

#include "platform/files.h"

void ProgramLog::open(const std::string& game_directory, int on)
{
    if (!on || file_)
        return;
    path_ = plat::resolve_for_write(game_directory + "/ashfall_log.txt");
    file_ = open_file(path_, "w");
    if (file_)
        write_line("Open Ashfall log.");
}

void ProgramLog::write_line(const std::string& text)
{
    if (!file_)
        return;
    const std::string line = text.substr(0, log_line_buffer - 2) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_.get());
    // Flushed after each line, so the lines written so far survive a crash of the program.
    std::fflush(file_.get());
}

void ProgramLog::close()
{
    if (!file_)
        return;
    write_line("Close Ashfall log.");
    file_.close();
}
