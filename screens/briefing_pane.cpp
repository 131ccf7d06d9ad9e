/*
 * Shows a scenario's briefing as a page of centred lines over a picture. show prepares the text,
 * wraps it into lines, resets the scroll position, picks a picture and draws. The layout holds
 * offsets into the pane's own copy of the text rather than strings, so text and layout must be
 * replaced together. Scrolling needs only a new top and another draw.
 */
#include "screens/briefing_pane.h"

#include <algorithm>

#include "platform/codepage.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/interface_bitmaps.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

constexpr int PANE_WIDTH = 296;
constexpr int ROW_PITCH = 19;
constexpr int PICTURE_SIZE = 256;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr size_t CAUTION_TEXT_LIMIT = 8105;

// A picture file named after a title: only a plain name, never a path.
bool is_plain_file_name(std::string_view name)
{
    // Any double dot is refused, even inside a longer name, and so is an empty title.
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

// Wraps greedily at spaces. The text ends at the size limit or the first NUL, and reading past it
// yields NUL, which closes the last line. An empty text still produces one line, of length 0.
BriefingLayout layout_briefing_lines(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), size_t(BRIEFING_LINE_LIMIT)));
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    const auto at = [&](int pos) { return pos >= 0 && pos < int(text.size()) ? text[size_t(pos)] : '\0'; };
    BriefingLayout out;
    int p = 0;
    bool ended = false;
    for (int i = 0; i < BRIEFING_LINE_LIMIT && !ended; ++i) {
        BriefingLine line{p, BRIEFING_LINE_CHARS};
        int next = p + BRIEFING_LINE_CHARS;
        int break_length = -1, break_next = 0;
        bool closed = false;
        for (int j = 0; j < BRIEFING_LINE_CHARS && !closed; ++j) {
            const char c = at(p + j);
            if (c == '\r') {
                line.length = j;
                // Skips the carriage return and the one character after it, whatever that is, so a
                // break has to be stored as two characters.
                next = p + j + 2;
                closed = true;
            } else if (c == '\0') {
                line.length = j;
                // Closing the line here keeps its length, and ended stops the outer loop once the
                // line has been stored.
                ended = closed = true;
            } else if (c == ' ' && j > 0 && at(p + j - 1) != ' ') {
                // Only the first space of a run can be a break. In "ab  cd" the break is at 2 and
                // the next line starts at 3, so it keeps the second space.
                break_length = j;
                break_next = p + j + 1;
            }
        }
        // Without a usable space, a word longer than the line is cut at the full width and
        // continues on the next line.
        if (!closed && break_length >= 0) {
            line.length = break_length;
            next = break_next;
        }
        out.lines.push_back(line);
        // The furthest scroll position puts the last line on the bottom row; a text that fits in
        // the pane gives 0.
        out.max_top = std::max(0, i - (BRIEFING_ROWS - 1));
        p = next;
    }
    return out;
}

// A scenario whose complete field is not 2 gets a caution heading in game and start screen modes;
// other modes show the plain text.
std::string briefing_text_to_show(const scenario_header& h, std::string_view text)
{
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    const int mode = game_settings().program_mode;
    if ((mode != PROGRAM_MODE_GAME && mode != PROGRAM_MODE_START_SCREEN) || h.complete == 2)
        return std::string(text);
    std::string shown;
    for (const char* line : {"***Incomplete Scenario***", "*        CAUTION        *", "***Incomplete Scenario***", ""})
        shown.append(line).append("\r ");
    shown.append(text.substr(0, std::min(text.size(), CAUTION_TEXT_LIMIT)));
    return shown;
}

// Returns the name that actually loaded, either the title's own or the fallback, so that draw can
// ask for the same picture again. If neither loads, the result is empty and draw leaves the
// picture out.
std::string load_scenario_picture(Display& d, std::string_view title)
{
    const std::string name = plat::cp437_to_utf8(title);
    if (is_plain_file_name(name) && load_panel_picture(d, name, 0))
        return name;
    return load_panel_picture(d, "ts_bitmap", 0) ? "ts_bitmap" : "";
}

// An index outside the layout gives an empty view, which lets draw ask for rows past the end of a
// short text. The view points into the pane's text and is valid only until that text is replaced.
std::string_view BriefingPane::line(int index) const
{
    if (index < 0 || index >= int(layout.lines.size()))
        return {};
    const BriefingLine& l = layout.lines[size_t(index)];
    const size_t from = std::min(size_t(l.offset), text.size());
    return std::string_view(text).substr(from, std::min(size_t(l.length), text.size() - from));
}

void BriefingPane::show(Shell& s, const scenario_header& h, std::string_view shown, int defer)
{
    // The offsets refer to the text with any caution heading included, so the layout is made from
    // the stored result and not from the argument.
    text = briefing_text_to_show(h, shown);
    layout = layout_briefing_lines(text);
    top = 0;
    picture = load_scenario_picture(*s.display, field_text(h.title));
    draw(s, defer);
}

// Erases, then puts the picture down, then the text over it, and presents the finished area once
// at the end unless deferred.
void BriefingPane::draw(Shell& s, int defer)
{
    Display& d = *s.display;
    erase_to_background(d, x, y - 1, PANE_WIDTH, 286, 1);
    // The slot is shared: the picture comes back if another screen took it meanwhile.
    if (!picture.empty() && load_panel_picture(d, picture, 0) && d.panel_picture)
        blit_transparent(d.back_buffer, picture_x + 20, y + 14, PICTURE_SIZE, PICTURE_SIZE, d.panel_picture.get(), 0, 0,
                         WHITE);
    for (int k = 0; k < BRIEFING_ROWS; ++k) {
        const std::string_view l = line(top + k);
        if (!l.empty())
            draw_normal_text_centred(d, std::string(l), x + PANE_WIDTH / 2, y + ROW_PITCH * k, 1);
    }
    present_unless_deferred(d, defer, x, y, PANE_WIDTH, 285);
}
