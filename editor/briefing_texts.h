// The scenario's four long texts: the briefing and the outcome texts of either force's
// victory and of no victory. Each has its dialog and a default written when it is empty;
// the edits go through the editor's door, and the menu commands open the dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "world/edit_door.h"
#include "shell/shell.h"

enum : int {
    BRIEFING_TEXT_SCENARIO = 0,
    BRIEFING_TEXT_FORCE1_VICTORY = 1,
    BRIEFING_TEXT_FORCE2_VICTORY = 2,
    BRIEFING_TEXT_NO_VICTORY = 3,
};
inline constexpr int BRIEFING_TEXT_COUNT = 4;
// A text holds at most this many characters and its terminator.
inline constexpr size_t BRIEFING_TEXT_MAX = 8190;

struct BriefingTextKind {
    uint32_t command;
    const char* dialog_template;
};
extern const BriefingTextKind briefing_text_kinds[BRIEFING_TEXT_COUNT];

// The text as stored, up to its terminator (or the field's end).
std::string_view get_briefing_text(const World& w, int which);
// "Enter the scenario description here.", "<force name> Victory" for either force, "No Victory".
std::string get_briefing_default(const World& w, int which);

// Writes the default into an empty text; refused when the text is not empty.
EditResult write_briefing_default(World& w, int which);
// Stores the first 8190 characters and the terminator; refused when that is the text already.
EditResult set_briefing_text(World& w, int which, std::string_view text);

// The command of one text: the default when it is empty, then its dialog; OK stores what
// was typed. The status lines are redrawn afterwards.
void edit_briefing_text_command(Shell& s, int which);
// Commands 40125-40128, in the map editor and in deployment, whose menus offer them.
void install_briefing_texts();
