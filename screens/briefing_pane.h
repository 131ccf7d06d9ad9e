// The briefing pane of the new-game selection and the briefing viewer: a scenario's long
// text laid out in lines of at most 37 characters, 15 of them shown beside or over the
// scenario's picture, scrolled by line or by page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"
#include "world/records.h"

inline constexpr int BRIEFING_LINE_CHARS = 37;
inline constexpr int BRIEFING_ROWS = 15;
inline constexpr int BRIEFING_LINE_LIMIT = 8192;  // the text is at most this long, and so many lines

struct BriefingLine {
    int offset = 0;
    int length = 0;
};

struct BriefingLayout {
    std::vector<BriefingLine> lines;  // the lines that hold text, in order
    int max_top = 0;                  // the last of them less 14, at least 0
};

// A carriage return ends a line (the character after it is skipped); a line breaks after the
// last word that fits in 37 characters, at the first space of a run; a word longer than that
// is cut after its 37th character. The text ends at a NUL or its end (at most 8192).
BriefingLayout layout_briefing_lines(std::string_view text);

// The text a pane shows: in game mode and on the start screen, a scenario that is not
// complete gets three caution lines in front (the given text stays as it is).
std::string briefing_text_to_show(const scenario_header& h, std::string_view text);

// The picture named as the scenario title, else "ts_bitmap", loaded into the panel-picture
// slot: its name, empty when there is none (or the maximum text contrast shows none).
std::string load_scenario_picture(Display& d, std::string_view title);

struct BriefingPane {
    std::string text;
    BriefingLayout layout;
    int top = 0;
    std::string picture;  // the panel picture shown, empty for none
    int x = 0, y = 0;     // the text: 15 rows 19 apart, centred at x + 148
    int picture_x = 0;    // the picture at (picture_x + 20, y + 14)

    // Lays the text out from its first line (with the caution of briefing_text_to_show).
    void show(Shell& s, const scenario_header& h, std::string_view shown, int defer);
    void draw(Shell& s, int defer);
    std::string_view line(int index) const;
    bool can_scroll(int direction) const { return direction < 0 ? top > 0 : top < layout.max_top; }
};
