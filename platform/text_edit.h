// The edit control of the dialogs: one line or many (word-wrapped, Enter as a new line
// stored as CR LF), caret keys, paste from the clipboard (Ctrl+V, Shift+Insert), a
// character limit, a test for typed characters (refused ones beep), and a vertical scroll
// bar for the multi-line kind.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets.h"

namespace plat {

class TextEdit {
public:
    TextEdit(bool multi_line, size_t limit) : multi_line_(multi_line), limit_(limit) {}

    // Which typed characters may go in (all printable ones when unset).
    std::function<bool(char32_t)> accept;

    void set_text(std::u32string t);
    const std::u32string& text() const { return text_; }
    size_t caret() const { return caret_; }
    // The line shown at the top of a multi-line edit.
    int first_visible_line() const { return first_line_; }
    // The whole text selected (Ctrl+A): what is typed next replaces it, Back or Del removes it.
    void select_all();
    bool has_selection() const { return anchor_ != no_anchor && anchor_ != caret_; }

    // Keys and characters as the queue gives them; refused input beeps. True when handled.
    bool on_key(uint16_t vk, Input& in);
    // A key-down message: Shift and Ctrl as the message had them, not as they are now.
    bool on_key_message(const Msg& m, Input& in);
    bool on_char(char32_t c, Input& in);
    void on_click(Point p, Input& in);
    // Puts text in at the caret as typing would: each line end (CR LF, LF or CR) becomes one
    // CR LF (a single-line edit keeps the first line only), a tab a space; other controls and
    // refused characters are left out, and so is what passes the limit (never half a line
    // end). Beeps once when anything was left out.
    void paste(std::u32string_view s, Input& in);

    void draw(Surface& s, Rect r, const WidgetHost& h, bool focused);

private:
    struct Line {
        size_t start, end;  // end excludes the break
    };
    void layout(const Font& f, int width);
    void draw_lines(Surface& s, Rect text_area, const WidgetHost& h, bool focused);
    size_t line_of(size_t pos) const;
    void insert(const std::u32string& s, Input& in);
    void erase_back();
    void erase_forward();
    // Shift or Ctrl held with the key being handled.
    bool held(uint16_t modifier, Input& in) const;
    // Removes the selected text; false when nothing was selected.
    bool erase_selection();

    static constexpr size_t no_anchor = size_t(-1);

    bool multi_line_;
    size_t limit_;
    std::u32string text_;
    size_t caret_ = 0;
    size_t anchor_ = no_anchor;  // the other end of the selection
    std::vector<Line> lines_;
    int first_line_ = 0;
    bool follow_caret_ = true;  // the next draw scrolls the caret into view
    int visible_lines_ = 1;
    int line_height_ = 14;
    int scroll_x_ = 0;
    Rect area_{};
    const Font* font_ = nullptr;
    std::optional<uint64_t> key_lparam_;  // of the key message being handled
};

std::u32string to_u32(std::string_view utf8);
std::string to_utf8(const std::u32string& s);

}  // namespace plat
