// Read-only settings in place of the system registry (an INI file the installer writes)
// and the two install paths the program reads from it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Read-only string values in the place of the system registry: an INI-style file of
// "[key]" sections and "name=value" lines, written by the installer. Key and value names
// ignore case, as the registry does.
class Registry {
public:
    // $ASHFALL_REGISTRY_FILE, else $XDG_CONFIG_HOME/brightwend/registry.ini,
    // else $HOME/.config/brightwend/registry.ini.
    static std::string default_path();
    // A missing file is an empty registry; an unreadable or malformed one gives an error.
    static std::optional<Registry> load(const std::string& path, std::string* error = nullptr);
    static std::optional<Registry> parse(std::string_view text, std::string* error = nullptr);

    // Values longer than `max_length` are treated as missing, as a too small buffer would be.
    std::optional<std::string> read_string(std::string_view key, std::string_view value, size_t max_length = 260) const;

private:
    std::map<std::string, std::string> values_;  // "key\nname" in lower case -> value
};

inline constexpr std::string_view install_key = "Software\\Brightwend\\Gravenholt, Ashfall";

struct InstallPaths {
    std::optional<std::string> game_path;  // no trailing separator
    std::optional<std::string> cd_path;    // ends in a separator
};
InstallPaths read_install_paths(const Registry& r);

}  // namespace plat
