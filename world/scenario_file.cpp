#include "world/scenario_file.h"

#include <sys/stat.h>

#include <cstring>

#include "world/services.h"

const char session_fixed_text[92] =
    "This file holds one game of Gravenholt, Ashfall and its record of the last turn played.";

file_name_text& scenario_file_name()
{
    static file_name_text name;
    return name;
}

std::string_view file_name_of(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void remember_scenario_file_name(std::string_view path) { scenario_file_name().assign(file_name_of(path)); }

std::string game_file_path(std::string_view folder, std::string_view name)
{
    std::string path = host().game_directory.empty() ? std::string(".") : host().game_directory;
    if (path.back() != '/')
        path += '/';
    if (!folder.empty()) {
        path += folder;
        path += '/';
    }
    path += name;
    return path;
}

file_name_text make_safe_file_name(std::string_view text, std::string_view suffix)
{
    static constexpr std::string_view forbidden = "/\\:*?\"<>|";
    if (suffix.size() > FILE_NAME_CAPACITY - 2)
        suffix = suffix.substr(0, FILE_NAME_CAPACITY - 2);
    std::size_t room = FILE_NAME_CAPACITY - 1 - suffix.size();
    file_name_text out;
    std::size_t n = 0;
    bool only_dots = true;
    for (char c : text) {
        if (n == room)
            break;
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
    for (int f = 0; f < FORCE_COUNT; ++f)
        set_field_text(h.force_name[f], field_text(w.forces[f].name));
}

void reset_scenario_extension(World& w)
{
    scenario_extension& e = w.extension;
    e.not_loadable = 0;
    e.spare0 = 0;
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

void set_title_from_file_name(World& w)
{
    file_name_text& name = scenario_file_name();
    std::size_t n = name.size();
    // A name too short to carry an extension is kept whole.
    if (n > 4)
        name.data[n - 4] = 0;
    set_field_text(w.header.title, std::string_view(name));
}

int finish_atomic_write(std::FILE* file, const std::string& tmp, const std::string& path, int ok)
{
    if (std::fflush(file) != 0 || std::ferror(file))
        ok = 0;
    if (std::fclose(file) != 0)
        ok = 0;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0)
        ok = 0;
    if (!ok)
        std::remove(tmp.c_str());
    return ok ? 1 : 0;
}
