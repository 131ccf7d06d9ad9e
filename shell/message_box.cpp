/*
 * Shows modal message boxes and one-line entry prompts over the current screen. Both kinds save
 * the backdrop, draw a frame, present it and then run the screen loop with a handler that changes
 * local state and closes the screen when the user is done. How the loop ended decides the result:
 * a closed screen gives an answer, and an end from outside restores the backdrop first and reports
 * an abort. The text, secret and number prompts share one entry routine and differ in the
 * characters they accept and in how they treat its result.
 */
#include "shell/message_box.h"

#include <algorithm>
#include <optional>

#include "platform/codepage.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/services.h"

// Works out the layout without drawing, centred in the client area. Two lines and one button give
// a height of 36 + 18 + 17 = 71, with the lines at 24 and 33 and the button at 46 to 63 below the
// top of the box.
MessageBoxGeometry message_box_geometry(plat::Size client, const std::string& text,
                                        const std::vector<std::string>& buttons)
{
    MessageBoxGeometry g;
    size_t start = 0;
    // At most three parts are read and anything after the third bar is dropped. An empty part
    // takes up one of the three but gives no line, so "A||B|C" shows only A and B.
    for (int part = 0; part < 3 && start <= text.size(); ++part) {
        const size_t bar = text.find('|', start);
        const std::string line = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!line.empty())
            g.lines.push_back(line);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    int longest = 0;
    for (const std::string& l : g.lines)
        longest = std::max(longest, int(l.size()));
    // Eight pixels a character plus a margin of 8 on each side: a longest line of 30 characters
    // gives 256, while one of 10 is raised to 160.
    g.w = std::clamp(8 * longest + 16, 160, 640);
    const int n = int(g.lines.size());
    int b = 0;
    // Empty labels take no room, so the caller's labels must be matched to the rectangles with the
    // empty ones left out.
    for (const std::string& label : buttons)
        b += label.empty() ? 0 : 1;
    g.h = 36 + 9 * n + 17 * b;
    g.x = (client.w - g.w) / 2;
    g.y = (client.h - g.h) / 2;
    for (int k = 1; k <= n; ++k)
        g.line_tops.push_back(g.y + 15 + 9 * k);
    for (int j = 1; j <= b; ++j)
        g.buttons.push_back(plat::Rect::xywh(g.x + (g.w - 136) / 2, g.y + 28 + 9 * n + 17 * (j - 1), 136, 17));
    return g;
}

// Returns the number of the chosen button counted among those shown, from 1. With button2 empty,
// button3 is the second one shown and returns 2.
int show_message_box(Shell& s, const std::string& title, const std::string& text, const std::string& button1,
                     const std::string& button2, const std::string& button3, const std::string& button4)
{
    Display& d = *s.display;
    std::vector<std::string> labels;
    // Dropping the empty labels here keeps labels[j] in step with g.buttons[j] when they are
    // drawn.
    for (const std::string* l : {&button1, &button2, &button3, &button4})
        if (!l->empty())
            labels.push_back(l->substr(0, 131));
    const MessageBoxGeometry g = message_box_geometry(d.client_size, text.substr(0, 131), labels);
    BackdropKeeper keep(s);
    save_backdrop(s, g.x, g.y);
    draw_dialog_frame(s, title, g.x, g.y, g.w, g.h, 0, 0, 1);
    for (size_t k = 0; k < g.lines.size(); ++k)
        draw_normal_text(d, g.lines[k], g.x + g.w / 2 - 4 * int(g.lines[k].size()), g.line_tops[k], 1);
    for (size_t j = 0; j < g.buttons.size(); ++j)
        draw_text_button(d, g.buttons[j].left, g.buttons[j].top, 0, labels[j], 0, 1);
    present_back_buffer(d);
    begin_modal_loop(s);
    if (!g.buttons.empty()) {
        // Half of the button's 136 by 17 pixels, so the pointer starts on the first button. The
        // stored position is set as well, as the hit tests read it and not the real cursor.
        const plat::Point centre{g.buttons[0].left + 68, g.buttons[0].top + 8};
        warp_cursor(d, centre.x, centre.y);
        d.mouse_position = centre;
    }
    set_cursor(s, plat::CursorId::finger);

    int result = 0;
    auto choose = [&](int button) {
        result = button;
        close_screen(s);
    };
    const int count = int(g.buttons.size());
    const ScreenEnd end = run_screen_loop(s, [&](const plat::Msg& m) {
        // After a choice, messages that still arrive are ignored, so a second press cannot replace
        // the result.
        if (result)
            return;
        if (m.id == plat::msg::mouse_move) {
            bool over = false;
            for (const plat::Rect& b : g.buttons)
                over = over || b.contains(d.mouse_position);
            set_cursor(s, over ? plat::CursorId::finger : plat::CursorId::null_pointer);
        } else if (m.id == plat::msg::left_button_down) {
            for (int j = 0; j < count; ++j) {
                const plat::Rect& b = g.buttons[size_t(j)];
                if (track_button_press(d, b.left, b.top, b.width(), b.height(), 1)) {
                    choose(j + 1);
                    return;
                }
            }
            s.backend.input().beep();
        } else if (m.id == plat::msg::character) {
            // Digits pick a button by number, up to the count shown. Enter and Esc answer only a
            // box with a single button, where there is nothing to confuse; with more they beep.
            const uint64_t c = m.wparam;
            if (c >= '1' && c < uint64_t('1' + count))
                choose(int(c - '0'));
            else if (count == 1 && (c == plat::key::enter || c == plat::key::escape))
                choose(1);
            else
                s.backend.input().beep();
        }
    });
    // A screen closed without a choice counts as the first button.
    if (end == ScreenEnd::closed)
        return result ? result : 1;
    if (end == ScreenEnd::outside) {
        restore_backdrop(s);
        present_back_buffer(d);
    }
    return BOX_ABORTED;
}

// Repaints the whole field before the text, so that characters of a longer earlier text do not
// stay visible. The text is centred, so it shifts by half a character with each key; "AB" with its
// cursor is three characters and starts 12 pixels left of the centre.
void draw_entry_field(Shell& s, int centre_x, int y, const std::string& text, int field_width, bool cursor)
{
    Display& d = *s.display;
    const plat::Rect r = plat::Rect::xywh(centre_x - field_width / 2, y - 1, field_width, 10);
    if (d.interface_style == 2)
        plat::fill_rect(d.back_buffer, r, maximum_contrast_colour);
    else
        copy_background_texture(d, r);
    const std::string shown = cursor ? text + "_" : text;
    if (!shown.empty())
        draw_normal_text(d, shown, centre_x - 4 * int(shown.size()), y, 1);
    present_rect(d, r.left, r.top, r.width(), r.height());
}

namespace {

// Without any_characters only the digits 0 to 9 are accepted.
struct EntryStyle {
    bool any_characters;
    bool secret;  // masked, starts empty, Esc cancels
};

// Edits text in place, so the caller's string changes with each key and keeps what was typed even
// when the entry is aborted.
EntryEnd run_text_entry(Shell& s, const std::string& title, const std::string& prompt, std::string& text,
                        int max_length, EntryStyle style)
{
    Display& d = *s.display;
    max_length = std::clamp(max_length, 0, 131);
    if (style.secret)
        text.clear();
    if (int(text.size()) > max_length)
        text.resize(size_t(max_length));
    // Less the 32 pixels of margin this leaves room for max_length characters and the cursor. A
    // limit of 3 gives 64, but a title of 10 characters widens the box to 112.
    int w = 8 * max_length + 40;
    if (int(title.size()) * 8 + 32 > w)
        w = 8 * int(title.size()) + 32;
    w = std::min(w, 612);
    const int x = (d.client_size.w - w) / 2, y = (d.client_size.h - 40) / 2;
    hide_cursor(d);
    BackdropKeeper keep(s);
    save_backdrop(s, x, y);
    draw_dialog_frame(s, title, x, y, w, 40, 0, 0, 1);
    if (!loop_state().computer_moving)
        draw_message_line(d, prompt, 1);
    present_back_buffer(d);
    const int centre = x + w / 2, field_top = y + 22, field_width = w - 32;
    // A secret shows one "*" per character and nothing else.
    const auto draw = [&] {
        draw_entry_field(s, centre, field_top, style.secret ? std::string(text.size(), '*') : text, field_width,
                         !style.secret);
    };
    draw();
    begin_modal_loop(s);
    // The first character typed replaces the offered text instead of extending it. Any other
    // character key, Backspace included, ends this state, and the offered text can then be edited.
    bool first_key = !style.secret;
    bool cancelled = false;
    // A typed character as the byte the world stores (its code page), or none.
    auto typed = [&](uint64_t c) -> std::optional<char> {
        if (!style.any_characters)
            return c >= '0' && c <= '9' ? std::optional<char>(char(c)) : std::nullopt;
        // The range is checked before the cast, which would otherwise cut a larger value down to
        // some other character.
        const auto b = c <= 0x10FFFF ? plat::typed_char_to_cp437(char32_t(c)) : std::nullopt;
        return b ? std::optional<char>(char(*b)) : std::nullopt;
    };
    const ScreenEnd end = run_screen_loop(s, [&](const plat::Msg& m) {
        if (m.id != plat::msg::character)
            return;
        const uint64_t c = m.wparam;
        if (c == plat::key::enter || c == plat::key::escape) {
            // In a plain prompt Esc accepts the text just as Enter does.
            cancelled = style.secret && c == plat::key::escape;
            close_screen(s);
        } else if (c == plat::key::back || c == 127) {
            // One byte is one character here, so a single pop removes exactly what one key added.
            if (!text.empty())
                text.pop_back();
            draw();
        } else if (first_key) {
            if (const auto b = typed(c); b && max_length > 0) {
                text.assign(1, *b);
                draw();
            }
        } else {
            if (const auto b = typed(c); b && int(text.size()) < max_length)
                text += *b;
            draw();
        }
        first_key = false;
    });
    if (end == ScreenEnd::closed) {
        plat::Msg m;
        s.backend.queue().peek(m, screen_marker, screen_marker, true);
        clear_status_lines(d, 0);
        show_cursor(d);
        return cancelled ? EntryEnd::cancelled : EntryEnd::entered;
    }
    if (end == ScreenEnd::outside) {
        restore_backdrop(s);
        clear_status_lines(d, 0);
        present_back_buffer(d);
    }
    show_cursor(d);
    return EntryEnd::aborted;
}

}  // namespace

bool prompt_for_text(Shell& s, const std::string& title, const std::string& prompt, std::string& text, int max_length,
                     int any_characters)
{
    return run_text_entry(s, title, prompt, text, max_length, {any_characters != 0, false}) == EntryEnd::entered;
}

// The text comes back empty unless it was entered, so a partly typed secret does not stay with the
// caller. Entering an empty text still counts as entered.
EntryEnd prompt_for_secret(Shell& s, const std::string& title, const std::string& prompt, std::string& text,
                           int max_length)
{
    const EntryEnd end = run_text_entry(s, title, prompt, text, max_length, {true, true});
    if (end != EntryEnd::entered)
        text.clear();
    return end;
}

// Reads the leading digits and stops at the first other character: "12a" gives 12, and an empty
// text gives 0 before the limits apply.
int parse_prompt_number(const std::string& text, int min, int max)
{
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The cap keeps a long run of digits from overflowing, and it lies above the range of int,
        // so the limit below still applies correctly.
        v = std::min<int64_t>(v * 10 + (c - '0'), int64_t(1) << 40);
    }
    // The upper limit is applied last and wins if the two ever cross.
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    return int(v);
}

NumberAnswer prompt_for_number(Shell& s, const std::string& title, const std::string& prompt, int initial, int min,
                               int max)
{
    // The field is as long as the largest number, so a limit of 50 allows two digits; 99 can still
    // be typed and comes back as 50.
    const int length = int(std::to_string(max).size());
    // A zero is offered as an empty field, and leaving it empty reads back as 0, raised to min if
    // needed.
    std::string text = initial == 0 ? std::string() : std::to_string(initial);
    const bool done = prompt_for_text(s, title, prompt, text, length, 0);
    // The value is filled in even after an abort, so the caller must look at the second member
    // before using it.
    return {parse_prompt_number(text, min, max), !done};
}
