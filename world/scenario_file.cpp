/*
 * Writes the world to disk as a scenario, saved game or PBEM file and builds the names, paths and
 * dialog requests for it. Save-As and the saves without a dialog meet in write_scenario_file,
 * which settles the completeness mark and the objectives and then has write_items put out the
 * items in one fixed order. A scenario ends after run B, while the other two kinds go on with the
 * session and playback data. Save-As and the title code share one file-name buffer, and the title
 * code shortens it in place.
 */
#include "world/scenario_file.h"

#include <sys/stat.h>

#include <cstring>

#include "world/blocks.h"
#include "world/completeness.h"
#include "world/ownership.h"
#include "world/pbem_password.h"
#include "world/reset.h"
#include "world/runs.h"
#include "world/services.h"
#include "world/versions.h"

// The header is stamped with SCENARIO_FORMAT_VERSION, while write_run stores items as the current
// version does. If the two differed, a reader would walk the run tables for the wrong version.
static_assert(SCENARIO_FORMAT_VERSION == VERSION_CURRENT);

// 91 characters and the terminator fill the field.
const char session_fixed_text[92] =
    "This file holds a game of Gravenholt, Ashfall and the record of the last force turn played.";

file_name_text& scenario_file_name()
{
    static file_name_text name;
    return name;
}

std::string_view file_name_of(std::string_view path)
{
    // Either separator counts, so "a\b/c.SAL" gives "c.SAL", and a path ending in a separator
    // gives an empty name. The result points into the caller's text and lives no longer than that.
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void remember_scenario_file_name(std::string_view path) { scenario_file_name().assign(file_name_of(path)); }

std::string game_file_path(std::string_view folder, std::string_view name)
{
    // An empty directory becomes ".", which also keeps path.back() valid. Folder "Saves" and name
    // "x.sal" then give "./Saves/x.sal".
    std::string path = game_settings().game_directory.empty() ? std::string(".") : game_settings().game_directory;
    if (path.back() != '/')
        path += '/';
    if (!folder.empty()) {
        path += folder;
        path += '/';
    }
    path += name;
    return path;
}

FileDialogRequest scenarios_folder_request(const char* filter_name, const char* pattern, const char* title,
                                           std::string_view proposed)
{
    FileDialogRequest r;
    r.filter_name = filter_name;
    r.filter_pattern = pattern;
    r.initial_folder = "SCENARIOS";
    r.title = title;
    // Drops the "*." so that "*.SCE" gives "SCE"; a pattern shorter than two characters would make
    // substr throw.
    r.default_extension = std::string_view(pattern).substr(2);
    r.proposed_name = std::string(proposed);
    return r;
}

file_name_text make_safe_file_name(std::string_view text, std::string_view suffix)
{
    static constexpr std::string_view forbidden = "/\\:*?\"<>|";
    // A suffix is held to 258 characters, so that of the 260 at least one is left for the text and
    // one for the terminator. The '_' put in for an empty text relies on that one.
    if (suffix.size() > FILE_NAME_CAPACITY - 2)
        suffix = suffix.substr(0, FILE_NAME_CAPACITY - 2);
    // For example, " 12.SAL" has 7 characters and leaves 252 for the text. A long text is cut,
    // while the suffix stays whole.
    std::size_t room = FILE_NAME_CAPACITY - 1 - suffix.size();
    file_name_text out;
    std::size_t n = 0;
    bool only_dots = true;
    for (char c : text) {
        if (n == room)
            break;
        // Without the cast, bytes above 127 would be negative where char is signed, and would be
        // replaced as control characters.
        auto u = static_cast<unsigned char>(c);
        out.data[n++] = u < 32 || u == 127 || forbidden.find(c) != std::string_view::npos ? '_' : c;
        only_dots = only_dots && c == '.';
    }
    // A name of dots alone would name a folder.
    if (only_dots)
        out.data[n == 0 ? n++ : 0] = '_';
    std::memcpy(out.data + n, suffix.data(), suffix.size());
    out.data[n + suffix.size()] = 0;
    return out;
}

void reset_scenario_header(World& w)
{
    scenario_header& h = w.header;
    set_field_text(h.magic, MAGIC_HUGE);
    set_field_text(h.title, "New Scenario");
    h.version = SCENARIO_FORMAT_VERSION;
    h.complete = 0;
    h.briefing[0] = 0;
    for (auto& text : h.outcome_text)
        text[0] = 0;
    h.first_force = 0;
    // Copies the names the forces have now, so the forces must be set up before the header is
    // reset.
    for (int f = 0; f < FORCE_COUNT; ++f)
        set_field_text(h.force_name[f], field_text(w.forces[f].name));
}

void reset_scenario_extension(World& w)
{
    scenario_extension& e = w.extension;
    e.not_loadable = 0;
    e.spare0 = 0;
    // spare1[2]: the computer opponent's attack kind, kept in saved games (0 in older files).
    for (int32_t& s : e.spare1)
        s = 0;
    char* fillers[4] = {e.filler0, e.filler1, e.filler2, e.filler3};
    for (int i = 0; i < 130; ++i)
        for (char* filler : fillers)
            filler[i] = char(random_in_range(0, 255));
    for (char* filler : fillers)
        filler[131] = 0;
    e.spare_text[0] = 0;
}

// Takes the title from the shared name buffer and counts on a three-letter extension:
// "Ashfall.SCE" has 11 characters, is ended at index 7 and gives "Ashfall". The buffer itself
// loses the extension, so a caller that still needs the full name must store it again.
void set_title_from_file_name(World& w)
{
    file_name_text& name = scenario_file_name();
    std::size_t n = name.size();
    // A name too short to carry an extension is kept whole.
    if (n > 4)
        name.data[n - 4] = 0;
    set_field_text(w.header.title, std::string_view(name));
}

namespace {

// Takes the table by reference so that sizeof gives the size of the whole array; passed as a
// pointer it would give the pointer's size.
template <class T>
int write_block(World& w, std::FILE* file, T& table)
{
    return write_compressed_block(file, &table, uint32_t(sizeof table), w.undo_available);
}

// Puts out the value's bytes as they lie in memory, so the layout of such a type is part of the
// file format. A short write counts as failure.
template <class T>
int write_raw(std::FILE* file, const T& value)
{
    return std::fwrite(&value, 1, sizeof value, file) == sizeof value ? 1 : 0;
}

// The order of the calls is the format: moving one makes files that a reader of the old order
// cannot follow. The chained conditions stop at the first failure, leaving a partial file for the
// caller to discard.
int write_items(World& w, std::FILE* file, int kind)
{
    if (!write_raw(file, w.header))
        return 0;
    if (!write_block(w, file, w.extension) || !write_block(w, file, w.map_hexes) || !write_block(w, file, w.units) ||
        !write_block(w, file, w.formations) || !write_block(w, file, w.forces) ||
        !write_block(w, file, w.hex_stack_top) || !write_block(w, file, w.calendar) ||
        !write_block(w, file, w.environment) || !write_block(w, file, w.events) ||
        !write_block(w, file, w.supply_points) || !write_block(w, file, w.place_names) ||
        !write_block(w, file, w.replacements))
        return 0;
    if (!write_run(file, w, RUN_A) || !write_block(w, file, w.news_lines) || !write_run(file, w, RUN_B))
        return 0;
    if (kind != SCENARIO_KIND_SAVED_GAME && kind != SCENARIO_KIND_PBEM)
        return 1;
    if (!write_run(file, w, RUN_C_HEAD))
        return 0;
    // These session fields are changed in the world itself, not in a copy, and keep their values
    // after the write.
    w.session.spare = 0;
    std::memcpy(w.session.fixed_text, session_fixed_text, sizeof w.session.fixed_text);
    // Set here as well as in Save-As, because write_scenario_file_to reaches this point without
    // passing through Save-As.
    w.session.is_pbem = kind == SCENARIO_KIND_PBEM ? 1 : 0;
    // No password leaves in clear text: an older file's is sealed now, or nothing is written.
    if (!seal_session_passwords(w.session))
        return 0;
    return write_block(w, file, w.session) && write_raw(file, w.playback_count) &&
           write_block(w, file, w.playback_record) && write_run(file, w, RUN_C_TAIL);
}

// The extension keeps its dot: it serves as a name suffix, follows "*" in the filter, and is
// passed without its first character as the dialog's default.
struct save_kind_settings {
    const char* extension;
    const char* filter_name;
    const char* folder;
    const char* title;
};

// Any kind other than the two tested gets the scenario settings, so Save-As turns away unknown
// kinds before it calls this.
save_kind_settings settings_for(int kind)
{
    if (kind == SCENARIO_KIND_SAVED_GAME)
        return {".SAL", "Saved Games", "SAVES", "Save Game As"};
    if (kind == SCENARIO_KIND_PBEM)
        return {".PBL", "PBEM Games", "SAVES", "Save PBEM Game As"};
    return {".SCE", "Scenario Files", "SCENARIOS", "Save Scenario As"};
}

void show_write_error()
{
    decisions().show_message_box("WRITE ERROR", "Could not write|to file.", "Continue", "", "", "");
}

}  // namespace

int write_scenario_file(World& w, std::FILE* file, int kind)
{
    notify(BusyCursor{1});
    // Must precede write_items, which writes the header first. The mark is 2 when no critical bit
    // is set, whatever other bits the check returns, and 0 otherwise.
    w.header.complete = (check_scenario_completeness(w) & COMPLETENESS_CRITICAL_MASK) ? 0 : 2;
    compact_all_objectives(w);
    int ok = write_items(w, file, kind);
    notify(BusyCursor{0});
    return ok;
}

// Leaves the title, the magic and the remembered file name alone, so saving a snapshot or recovery
// file does not rename the game in play.
int write_scenario_file_to(World& w, const std::string& path, int kind)
{
    int ok = write_file_atomically(path, [&](std::FILE* file) { return write_scenario_file(w, file, kind); });
    // Only a file that reached its place holds the changes.
    if (ok)
        w.unsaved_changes = 0;
    return ok;
}

int save_scenario_file_as(World& w, int kind)
{
    if (kind != SCENARIO_KIND_SCENARIO && kind != SCENARIO_KIND_SAVED_GAME && kind != SCENARIO_KIND_PBEM)
        return 0;
    save_kind_settings k = settings_for(kind);
    file_name_text proposed;
    if (kind == SCENARIO_KIND_SAVED_GAME)
        proposed =
            make_safe_file_name(field_text(w.header.title), format_text(" %d%s", w.current_turn() + 1, k.extension));
    else
        proposed = make_safe_file_name(field_text(w.header.title), k.extension);

    FileDialogRequest request;
    request.filter_name = k.filter_name;
    request.filter_pattern = std::string("*") + k.extension;
    request.initial_folder = k.folder;
    request.title = k.title;
    request.default_extension = k.extension + 1;
    request.proposed_name = std::string(proposed);
    std::string path = decisions().choose_save_file(request);
    // An empty path means the player cancelled; the world has not been changed yet.
    if (path.empty()) {
        notify(ShowMessageLine{"Failed to get save file name.", 0});
        return 0;
    }
    remember_scenario_file_name(path);
    notify(ShowMessageLine{"", 0});

    // Opened before the title, magic and flags are touched, so a path that cannot be opened leaves
    // them as they were.
    atomic_file out(path);
    if (!out.file()) {
        show_write_error();
        return 0;
    }
    if (kind == SCENARIO_KIND_SCENARIO) {
        set_title_from_file_name(w);
        // set_title_from_file_name has just cut the extension off the shared buffer, so the full
        // name is stored again.
        remember_scenario_file_name(path);
        const GameSettings& h = game_settings();
        // The publisher switch wins when both switches are on. Saved games and PBEM files keep the
        // magic the world already has.
        set_field_text(w.header.magic, h.publisher_magic_switch ? MAGIC_HUGE_PUBLISHER
                                       : h.author_magic_switch  ? MAGIC_HUGE_AUTHOR
                                                                : MAGIC_HUGE);
        w.extension.not_loadable = h.unloadable_save_switch ? 1 : 0;
        w.session.is_pbem = 0;
    } else {
        w.session.is_pbem = kind == SCENARIO_KIND_PBEM ? 1 : 0;
    }
    // The result of the write is handed to commit, so a failed write and a failed commit end in
    // the same message.
    if (!out.commit(write_scenario_file(w, out.file(), kind))) {
        show_write_error();
        return 0;
    }
    w.unsaved_changes = 0;
    std::string title = std::string(PRODUCT_TITLE) + " - " + std::string(field_text(w.header.title));
    // The suffix follows the session's play mode, not the kind of file just written.
    if (game_settings().program_mode != PROGRAM_MODE_MAP_EDITOR && w.session.play_mode == PLAY_MODE_PBEM)
        title += " (PBEM)";
    notify(WindowTitle{title});
    return 1;
}

namespace {

// The path of a file in "Saves", which is made when it is missing.
std::string saves_file_path(const file_name_text& file)
{
    // The empty name yields just the folder with its trailing slash, such as "./Saves/". mkdir
    // makes only this last folder, so the game directory must exist already.
    std::string folder = game_file_path("Saves", "");
    ::mkdir(folder.c_str(), 0777);  // an existing folder is fine
    return game_file_path("Saves", std::string_view(file));
}

}  // namespace

// A null or empty name becomes "_.sal". Nothing is reported to the caller; after a failed write
// unsaved_changes simply keeps its value.
void save_game_snapshot(World& w, const char* name)
{
    write_scenario_file_to(w, saves_file_path(make_safe_file_name(name ? name : "", ".sal")), SCENARIO_KIND_SAVED_GAME);
}

int save_recovery_file(World& w, int kind, std::string& name)
{
    if (kind != SCENARIO_KIND_SAVED_GAME && kind != SCENARIO_KIND_PBEM)
        return 0;
    const file_name_text file =
        make_safe_file_name(field_text(w.header.title), kind == SCENARIO_KIND_PBEM ? " recovery.PBL" : " recovery.SAL");
    // Set before the write, so the caller has the name even when 0 comes back from a failed write.
    // A refused kind leaves it untouched.
    name = std::string(std::string_view(file));
    return write_scenario_file_to(w, saves_file_path(file), kind);
}
