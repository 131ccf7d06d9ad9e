// The program's own message box (one to three lines, one to four stacked buttons) and the
// one-line text and number prompts, all modal screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "world/services.h"

// What a box or prompt answers when a menu command, a close or a resize ended it.
inline constexpr int BOX_ABORTED = MESSAGE_BOX_ABORTED;

struct MessageBoxGeometry {
    int x = 0, y = 0, w = 160, h = 0;
    std::vector<std::string> lines;  // the non-empty lines shown
    std::vector<int> line_tops;
    std::vector<plat::Rect> buttons;
};

// At most three parts of the text are shown; empty parts take no room. Lines longer than
// the 160-pixel box widen it (at most 640).
MessageBoxGeometry message_box_geometry(plat::Size client, const std::string& text,
                                        const std::vector<std::string>& buttons);

// The chosen button (1..4), or BOX_ABORTED.
int show_message_box(Shell& s, const std::string& title, const std::string& text, const std::string& button1,
                     const std::string& button2 = "", const std::string& button3 = "", const std::string& button4 = "");

// Edits `text` (at most max_length characters; digits only unless any_characters). False
// when the entry was ended from outside; the text then holds what was typed so far.
bool prompt_for_text(Shell& s, const std::string& title, const std::string& prompt, std::string& text, int max_length,
                     int any_characters);

struct NumberAnswer {
    int value = 0;
    bool aborted = false;
};
// The decimal text as a number limited to min..max (max wins when min exceeds it); an
// empty text is 0. Parsed in 64 bits so a long entry cannot overflow.
int parse_prompt_number(const std::string& text, int min, int max);
NumberAnswer prompt_for_number(Shell& s, const std::string& title, const std::string& prompt, int initial, int min,
                               int max);

enum class EntryEnd { entered, cancelled, aborted };
// A password entry: it starts empty, shows one "*" per character and nothing else, Enter
// takes the text and Esc cancels. `text` is emptied unless it was entered.
EntryEnd prompt_for_secret(Shell& s, const std::string& title, const std::string& prompt, std::string& text,
                           int max_length);

// The text and, with `cursor`, the "_" after it.
void draw_entry_field(Shell& s, int centre_x, int y, const std::string& text, int field_width, bool cursor = true);
