/*
 * Writes the computer opponent's progress to a text file held open in the opponent state. Opening
 * decides between a new and a continued log and records the settings of the move; after that, each
 * line is stamped and flushed, and closing releases the file. Writing does nothing while the log
 * is switched off or no file is open, so callers need not check first.
 */
#include "opponent/po_log.h"

#include <cstdarg>
#include <cstdio>

#include "opponent/state.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

constexpr int PO_LOG_TIMER = 9;

// Whether this move starts a fresh log: the first computer move of turn 0, unless
// the other force already logged this turn.
bool starts_fresh_log(const World& w)
{
    const OpponentState& s = opponent_state();
    if (s.computer_first_move != 1 || w.current_turn() != 0)
        return false;
    // The second force to move in game mode appends only if the first is also played by the
    // computer; otherwise there are no lines from this turn to keep.
    return w.current_force == w.first_force_this_turn || game_settings().program_mode != PROGRAM_MODE_GAME ||
           (w.computer_player != COMPUTER_BOTH && w.computer_player != 1 - w.current_force);
}

}  // namespace

std::string po_format(const char* fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    // Longer text is cut at 255 characters and still terminated.
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::filesystem::path po_log_path()
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(game_settings().game_directory, ec);
    // If the absolute path cannot be formed, the directory is used as configured.
    if (ec)
        dir = game_settings().game_directory;
    return dir / "po_log.txt";
}

void open_po_log(World& w)
{
    if (!game_settings().po_log_on)
        return;
    OpponentState& s = opponent_state();
    // A failed open leaves a null handle, which write_po_log_line takes as "no log".
    s.po_log_file.reset(std::fopen(po_log_path().c_str(), starts_fresh_log(w) ? "wb" : "ab"));
    restart_timer(PO_LOG_TIMER);
    write_po_log_line(w, "Open PO log.");
    // Clamping keeps an out-of-range setting from reading past the table of names.
    write_po_log_line(
        w, po_format("%s%s.", "PO intelligence:", po_intelligence_names[clamp_int(w.po_intelligence, 0, 2)]));
    write_po_log_line(w, po_format("%s%s.", "PO cheat:", po_handicap_names[clamp_int(w.po_handicap, 0, 4)]));
    write_po_log_line(w, po_format("%s%d.", "PO default search radius:", s.po_search_radius));
    write_po_log_line(w, po_format("%s%u.", "Random seed is:", game_settings().random_seed));
}

void close_po_log(World& w)
{
    // Must come before the reset, since a line needs the open file.
    write_po_log_line(w, "Close PO log.");
    opponent_state().po_log_file.reset();
}

void write_po_log_line(World&, std::string_view text)
{
    std::FILE* f = opponent_state().po_log_file.get();
    if (!game_settings().po_log_on || !f)
        return;
    // A blank line neither shows nor restarts the timer, so its time is counted in the next line
    // with text.
    if (text.empty()) {
        std::fputc('\n', f);
        return;
    }
    // The length is passed because a string_view need not end in a null character.
    std::fprintf(f, "%.*s  (%ums)\n", int(text.size()), text.data(), unsigned(get_timer_elapsed(PO_LOG_TIMER)));
    std::fflush(f);
    restart_timer(PO_LOG_TIMER);
}

std::string po_unit_name(const World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return "Invalid Unit";
    return std::string(std::string_view(display_unit_name(field_text(w.units[unit].name))));
}
