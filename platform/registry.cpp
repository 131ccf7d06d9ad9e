/*
 * Reads settings from INI-style text into a map and answers lookups from it, ignoring the case of
 * section and value names. load fetches the file and hands its text to parse, which stops at the
 * first bad line; read_string then builds the same combined key that parse stored.
 * read_install_paths sits on top and gives the two paths a uniform ending.
 */
#include "platform/registry.h"

#include <cctype>
#include <cstdlib>

#include "platform/files.h"

namespace plat {
namespace {

constexpr size_t max_file_bytes = 64 * 1024;

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(uint8_t(c)));
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(uint8_t(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(uint8_t(s.back())))
        s.remove_suffix(1);
    return s;
}

// The newline keeps the pair unambiguous: "ab" with "c" and "a" with "bc" give different slots.
// parse can't store a name that holds one, because it splits the text there.
std::string slot(std::string_view key, std::string_view name) { return lower(key) + '\n' + lower(name); }

std::optional<Registry> fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string Registry::default_path()
{
    if (std::string p = env("ASHFALL_REGISTRY_FILE"); !p.empty())
        return p;
    std::string base = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset. With HOME empty too the result is an empty path,
    // which load turns into an empty registry.
    if (base.empty() || base[0] != '/') {
        const std::string home = env("HOME");
        if (home.empty())
            return {};
        base = home + "/.config";
    }
    return base + "/brightwend/registry.ini";
}

std::optional<Registry> Registry::load(const std::string& path, std::string* error)
{
    if (path.empty() || !file_exists(path))
        return Registry{};
    const auto data = read_file(path);
    if (!data)
        return fail(error, "cannot read " + path);
    if (data->size() > max_file_bytes)
        return fail(error, path + ": file too large");
    std::string line_error;
    auto r = parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), &line_error);
    if (!r)
        return fail(error, path + ": " + line_error);
    return r;
}

std::optional<Registry> Registry::parse(std::string_view text, std::string* error)
{
    Registry r;
    std::string section;
    int number = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // trim also drops the '\r' of a CRLF line end.
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++number;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.find('\0') != std::string_view::npos)
            return fail(error, "line " + std::to_string(number) + ": NUL byte");
        if (line.front() == '[') {
            // A lone "[" fails here as well, so a line that passes has at least two characters and
            // size() - 2 below can't wrap.
            if (line.back() != ']')
                return fail(error, "line " + std::to_string(number) + ": unclosed section");
            section = std::string(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // Splitting at the first '=' lets values contain more of them: "a=b=c" stores "b=c" under
        // a. A repeated name overwrites the earlier value.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || section.empty()) {
            return fail(error, "line " + std::to_string(number) + ": expected name=value inside a section");
        }
        r.values_[slot(section, trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
    }
    return r;
}

std::optional<std::string> Registry::read_string(std::string_view key, std::string_view value, size_t max_length) const
{
    const auto it = values_.find(slot(key, value));
    if (it == values_.end() || it->second.size() > max_length)
        return std::nullopt;
    return it->second;
}

InstallPaths read_install_paths(const Registry& r)
{
    InstallPaths p;
    p.game_path = r.read_string(install_key, "game_path");
    p.cd_path = r.read_string(install_key, "cd_path");
    if (p.game_path) {
        // A path of one character is kept, so "/" survives while "/games//" becomes "/games".
        while (p.game_path->size() > 1 && (p.game_path->back() == '/' || p.game_path->back() == '\\')) {
            p.game_path->pop_back();
        }
    }
    if (p.cd_path && !p.cd_path->empty() && p.cd_path->back() != '/' && p.cd_path->back() != '\\') {
        p.cd_path->push_back('/');
    }
    return p;
}

}  // namespace plat
