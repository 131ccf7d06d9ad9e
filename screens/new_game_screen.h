// The "SELECT NEW GAME" screen: the scenario files of the "Scenarios" folder in a sorted
// list, the selected file's briefing and picture, the play mode, and the chosen file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "world/records.h"

inline constexpr int SCENARIO_LIST_LIMIT = 999;
inline constexpr int SCENARIO_LIST_ROWS = 15;
// The kind of a file the scenario probe refused: listed, never chosen.
inline constexpr int SCENARIO_UNREADABLE = -1;

struct ScenarioListEntry {
    std::string file_name;  // as the folder holds it, with its extension
    int magic_kind = 0;     // 0 plain, 1 publisher, 2 author magic (the row's button face)
    bool operator==(const ScenarioListEntry&) const = default;
};

// Both names in lower case, compared as unsigned bytes.
bool compare_scenario_names(const std::string& a, const std::string& b);
// The folder's files ending in ".SCE" in any letter case, at most 999, each probed, sorted.
std::vector<ScenarioListEntry> build_scenario_list(const std::filesystem::path& folder);
// A row's title: the name without its last four characters, cut to 159, in the code page
// (a character the code page lacks shows as '?').
std::string scenario_list_title(const std::string& file_name);

// The play-mode button: the next of 117..121; a scenario that is not complete offers only
// hotseat (120) and PBEM (121).
int next_play_mode(int mode, const scenario_header& h);
// The force the computer plays in a play mode (COMPUTER_NEITHER for the two-player modes).
int computer_player_for_play_mode(int mode);

// Runs the screen. Play gives the selected file in the game directory's "Scenarios" folder
// and sets the game's play mode and computer player to agree; anything else gives nothing
// and changes nothing.
std::optional<std::filesystem::path> choose_new_game_scenario(Shell& s);
