/*
 * Holds editable text as code points, with a caret and an optional selection anchor that are
 * indexes into it. Typing, keys and pasting change these and ask for the caret to be kept in view;
 * draw then splits the text into lines, scrolls and paints. Clicks and vertical moves use the
 * lines of the last draw, so a click before any draw does nothing. Scrolling by the bar stops the
 * view from following the caret until the next key, character or click in the text. The caret
 * steps over "\r\n" as one, though it takes two places.
 */
#include "platform/text_edit.h"

#include <algorithm>

#include "platform/codepage.h"

namespace plat {

std::u32string to_u32(std::string_view utf8)
{
    std::u32string out;
    for (size_t i = 0; i < utf8.size();)
        out += next_utf8(utf8, i);
    return out;
}

std::string to_utf8(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        append_utf8(out, c);
    return out;
}

namespace {

constexpr int scroll_bar_width = 14;

bool is_break(const std::u32string& t, size_t i) { return t[i] == '\n'; }

}  // namespace

void TextEdit::set_text(std::u32string t)
{
    text_ = std::move(t);
    // A limit of 0 means none. Text over it is cut without a beep.
    if (limit_ && text_.size() > limit_)
        text_.resize(limit_);
    caret_ = 0;
    anchor_ = no_anchor;
    first_line_ = 0;
    scroll_x_ = 0;
    follow_caret_ = true;
}

void TextEdit::select_all()
{
    anchor_ = 0;
    caret_ = text_.size();
}

// Returns whether something was removed; on_key relies on this so that Delete with a selection
// does not also take the next character.
bool TextEdit::erase_selection()
{
    if (!has_selection()) {
        anchor_ = no_anchor;
        return false;
    }
    const size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    text_.erase(from, to - from);
    caret_ = from;
    anchor_ = no_anchor;
    return true;
}

// Splits the text into half-open index ranges, one per drawn line, leaving line ends out. "one
// two" at a width of five equal characters gives {0, 4} and {4, 7}, the space staying on the upper
// line.
void TextEdit::layout(const Font& f, int width)
{
    lines_.clear();
    // Kept for on_click to measure with, so the font must outlive its use there.
    font_ = &f;
    if (!multi_line_) {
        lines_.push_back({0, text_.size()});
        return;
    }
    size_t start = 0;
    // The end itself is included, so text closing with a line feed gets an empty last line for the
    // caret: "ab\r\n" gives {0, 2} and {4, 4}.
    while (start <= text_.size()) {
        // One paragraph up to the next line feed ("\r\n" ends the paragraph before the "\r").
        size_t end = start;
        while (end < text_.size() && !is_break(text_, end))
            ++end;
        size_t para_end = end;
        if (para_end > start && text_[para_end - 1] == '\r')
            --para_end;
        size_t s = start;
        // Runs at least once, so an empty paragraph still makes a line.
        do {
            // The longest run that fits, broken after a space when there is one.
            size_t e = s;
            int w = 0;
            size_t last_space = std::string::npos;
            while (e < para_end) {
                std::string one;
                append_utf8(one, text_[e]);
                const int cw = f.width(one);
                // A line takes at least one character even when that is too wide, or the loop
                // would never advance.
                if (w + cw > width && e > s)
                    break;
                w += cw;
                if (text_[e] == ' ')
                    last_space = e;
                ++e;
            }
            if (e < para_end && last_space != std::string::npos && last_space >= s)
                e = last_space + 1;
            lines_.push_back({s, e});
            s = e;
        } while (s < para_end);
        if (end >= text_.size())
            break;
        start = end + 1;
    }
    if (lines_.empty())
        lines_.push_back({0, 0});
}

size_t TextEdit::line_of(size_t pos) const
{
    for (size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].start <= pos)
            return i;
    }
    return 0;
}

void TextEdit::insert(const std::u32string& s, Input& in)
{
    // The selection counts as room, since it is about to go: 10 characters at a limit of 10 with 3
    // selected still take another. Too much is refused whole, with the selection kept.
    const size_t selected = has_selection() ? std::max(anchor_, caret_) - std::min(anchor_, caret_) : 0;
    if (limit_ && text_.size() - selected + s.size() > limit_) {
        in.beep();
        return;
    }
    erase_selection();
    text_.insert(caret_, s);
    caret_ += s.size();
}

void TextEdit::erase_back()
{
    if (caret_ == 0)
        return;
    // A "\r\n" pair goes as one, so no half of it is left behind.
    size_t n = 1;
    if (text_[caret_ - 1] == '\n' && caret_ >= 2 && text_[caret_ - 2] == '\r')
        n = 2;
    text_.erase(caret_ - n, n);
    caret_ -= n;
}

void TextEdit::erase_forward()
{
    if (caret_ >= text_.size())
        return;
    size_t n = 1;
    if (text_[caret_] == '\r' && caret_ + 1 < text_.size() && text_[caret_ + 1] == '\n')
        n = 2;
    text_.erase(caret_, n);
}

bool TextEdit::on_key(uint16_t vk, Input& in)
{
    if (vk == key::shift || vk == key::control)
        return false;  // a modifier alone leaves the view where it is
    follow_caret_ = true;
    if (vk == key::letter_a && held(key::control, in)) {
        select_all();
        return true;
    }
    if ((vk == key::del || vk == key::back) && erase_selection())
        return true;
    const bool moves = vk == key::left || vk == key::right || vk == key::home || vk == key::end || vk == key::up ||
                       vk == key::down || vk == key::page_up || vk == key::page_down;
    if (moves)
        anchor_ = no_anchor;  // moving the caret ends the selection
    const size_t line = lines_.empty() ? 0 : line_of(caret_);
    switch (vk) {
    case key::left:
        if (caret_ > 0) {
            // From behind "ab\r\n" at 4 the caret goes to 3 and then on to 2, so it does not rest
            // inside the pair.
            --caret_;
            if (caret_ > 0 && text_[caret_] == '\n' && text_[caret_ - 1] == '\r')
                --caret_;
        }
        return true;
    case key::right:
        if (caret_ < text_.size()) {
            caret_ += (text_[caret_] == '\r' && caret_ + 1 < text_.size() && text_[caret_ + 1] == '\n') ? 2 : 1;
        }
        return true;
    case key::home: caret_ = lines_.empty() ? 0 : lines_[line].start; return true;
    case key::end: caret_ = lines_.empty() ? text_.size() : lines_[line].end; return true;
    case key::up:
    case key::down:
    case key::page_up:
    case key::page_down: {
        if (!multi_line_ || lines_.empty())
            return false;
        // A page is one line short of the view, so one line carries over.
        const int step = (vk == key::up || vk == key::down) ? 1 : std::max(visible_lines_ - 1, 1);
        const int dir = (vk == key::up || vk == key::page_up) ? -1 : 1;
        const int target = std::clamp(int(line) + dir * step, 0, int(lines_.size()) - 1);
        // The column is counted in characters, not pixels. Column 7 moved onto a line of 3 stops
        // at that line's end.
        const size_t col = caret_ - lines_[line].start;
        caret_ = std::min(lines_[size_t(target)].start + col, lines_[size_t(target)].end);
        return true;
    }
    case key::del: erase_forward(); return true;
    case key::back: erase_back(); return true;
    case key::enter:
        if (!multi_line_)
            return false;
        insert(U"\r\n", in);
        return true;
    default:
        if ((vk == key::letter_a + ('V' - 'A') && held(key::control, in)) ||
            (vk == key::insert && held(key::shift, in))) {
            paste(to_u32(in.clipboard_text()), in);
            return true;
        }
        return false;
    }
}

bool TextEdit::on_key_message(const Msg& m, Input& in)
{
    // Lets held read the modifiers as the message recorded them. It is reset afterwards so that a
    // direct on_key call asks the input's present state.
    key_lparam_ = uint64_t(m.lparam);
    const bool handled = on_key(uint16_t(m.wparam), in);
    key_lparam_.reset();
    return handled;
}

bool TextEdit::held(uint16_t modifier, Input& in) const
{
    if (!key_lparam_)
        return in.key_down(modifier);
    return (*key_lparam_ & (modifier == key::control ? key_control_held_bit : key_shift_held_bit)) != 0;
}

// Cleans the text, then inserts what fits: line ends of each kind become "\r\n", tabs become
// spaces, other controls and refused characters go. Unlike insert it shortens the text rather than
// refusing it, and beeps once if something was lost.
void TextEdit::paste(std::u32string_view s, Input& in)
{
    follow_caret_ = true;
    std::u32string clean;
    bool left_out = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            if (!multi_line_) {
                // A line end closing the pasted text costs nothing, only text after it counts as
                // lost: "abc\n" is silent, "abc\ndef" beeps.
                left_out = left_out || i + 1 < s.size();
                break;
            }
            clean += U"\r\n";
            continue;
        }
        if (c == '\t')
            c = ' ';
        if (c < 0x20 || c == 0x7F || (accept && !accept(c))) {
            left_out = true;
            continue;
        }
        clean += c;
    }
    erase_selection();  // what is pasted replaces the selection, as typing does
    // Measured after the selection is gone. The min keeps the unsigned difference from wrapping
    // should the text exceed the limit.
    const size_t room = limit_ ? limit_ - std::min(text_.size(), limit_) : clean.size();
    if (clean.size() > room) {
        size_t keep = room;
        if (keep > 0 && clean[keep - 1] == '\r')
            --keep;  // never half a line end
        clean.resize(keep);
        left_out = true;
    }
    text_.insert(caret_, clean);
    caret_ += clean.size();
    if (left_out)
        in.beep();
}

bool TextEdit::on_char(char32_t c, Input& in)
{
    if (c < 0x20 || c == 0x7F)
        return false;  // controls come as keys
    follow_caret_ = true;
    // A refused character still counts as handled, so the caller does not use it for something
    // else.
    if (accept && !accept(c)) {
        in.beep();
        return true;
    }
    insert(std::u32string(1, c), in);
    return true;
}

void TextEdit::on_click(Point p, Input&)
{
    if (!font_ || lines_.empty() || !area_.contains(p))
        return;
    const int row =
        multi_line_ ? std::clamp(first_line_ + (p.y - area_.top - 2) / line_height_, 0, int(lines_.size()) - 1) : 0;
    if (multi_line_ && p.x >= area_.right - scroll_bar_width) {
        // Upper half of the bar scrolls up a page, lower half down.
        first_line_ = std::clamp(first_line_ + (p.y < area_.top + area_.height() / 2 ? -1 : 1) * visible_lines_, 0,
                                 std::max(int(lines_.size()) - visible_lines_, 0));
        follow_caret_ = false;  // the caret stays where it is, out of view if need be
        return;
    }
    follow_caret_ = true;
    anchor_ = no_anchor;
    const Line& l = lines_[size_t(row)];
    // The same left inset as text_area in draw; the two must change together.
    int x = area_.left + 3 - scroll_x_;
    size_t pos = l.start;
    for (; pos < l.end; ++pos) {
        std::string one;
        append_utf8(one, text_[pos]);
        const int cw = font_->width(one);
        // The left half of a character puts the caret before it, the right half after; a click
        // past the last character gives the line's end.
        if (p.x < x + cw / 2)
            break;
        x += cw;
    }
    caret_ = pos;
}

void TextEdit::draw(Surface& s, Rect r, const WidgetHost& h, bool focused)
{
    area_ = r;
    const Font& f = h.font();
    line_height_ = f.height();
    const Theme& t = h.theme;
    fill_rect(s, r, t.field);
    frame_rect(s, r, t.shadow);
    const Rect text_area{r.left + 3, r.top + 2, r.right - 3 - (multi_line_ ? scroll_bar_width : 0), r.bottom - 2};
    // Two pixels are held back so the caret fits behind a full line.
    layout(f, text_area.width() - 2);
    visible_lines_ = std::max(text_area.height() / line_height_, 1);
    if (follow_caret_) {
        const int caret_line = int(line_of(caret_));
        if (caret_line < first_line_)
            first_line_ = caret_line;
        if (caret_line >= first_line_ + visible_lines_)
            first_line_ = caret_line - visible_lines_ + 1;
    }
    first_line_ = std::clamp(first_line_, 0, std::max(int(lines_.size()) - 1, 0));

    draw_lines(s, text_area, h, focused);
    if (multi_line_) {
        const Rect bar{r.right - 1 - scroll_bar_width, r.top + 1, r.right - 1, r.bottom - 1};
        fill_rect(s, bar, t.face);
        // At least the lines in view, so a short text gives a thumb as tall as the bar. A bar of
        // 100 with 5 of 20 lines in view has a thumb of 25 that travels 75.
        const int total = std::max(int(lines_.size()), visible_lines_);
        const int thumb_h = std::max(bar.height() * visible_lines_ / total, 8);
        const int thumb_y = bar.top + (bar.height() - thumb_h) * first_line_ / std::max(total - visible_lines_, 1);
        const Rect thumb{bar.left + 1, thumb_y, bar.right - 1, std::min(thumb_y + thumb_h, bar.bottom)};
        draw_bevel(s, thumb, t, true);
        frame_rect(s, bar, t.shadow);
    }
}

void TextEdit::draw_lines(Surface& s, Rect text_area, const WidgetHost& h, bool focused)
{
    const Font& f = h.font();
    const Theme& t = h.theme;
    const int caret_line = int(line_of(caret_));
    ClipScope clip(s, text_area);
    if (!multi_line_) {
        // Keep the caret in view by scrolling sideways.
        const int cx = f.width(to_utf8(text_.substr(0, caret_)));
        // With 100 pixels of view and the caret at 150 the scroll becomes 52, which shows the
        // caret at 98.
        if (cx - scroll_x_ > text_area.width() - 2)
            scroll_x_ = cx - text_area.width() + 2;
        if (cx < scroll_x_)
            scroll_x_ = cx;
    }
    for (int i = 0; i < visible_lines_ && first_line_ + i < int(lines_.size()); ++i) {
        const Line& l = lines_[size_t(first_line_ + i)];
        const int y = text_area.top + i * line_height_;
        const int x0 = text_area.left - scroll_x_;
        f.draw(s, x0, y, to_utf8(text_.substr(l.start, l.end - l.start)), t.text);
        if (has_selection()) {
            // The selected part of the line in the selection's colours.
            const size_t from = std::clamp(std::min(anchor_, caret_), l.start, l.end);
            const size_t to = std::clamp(std::max(anchor_, caret_), l.start, l.end);
            // The clamping gives an equal pair for a line the selection misses: 0 to 2 on line {4,
            // 7} becomes 4 and 4.
            if (from < to) {
                const int sx = x0 + f.width(to_utf8(text_.substr(l.start, from - l.start)));
                const std::string part = to_utf8(text_.substr(from, to - from));
                fill_rect(s, Rect::xywh(sx, y, f.width(part), line_height_), t.select);
                f.draw(s, sx, y, part, t.select_text);
            }
        }
        if (focused && first_line_ + i == caret_line) {
            const int cx = f.width(to_utf8(text_.substr(l.start, caret_ - l.start)));
            fill_rect(s, Rect::xywh(text_area.left - scroll_x_ + cx, y + 1, 1, line_height_ - 2), t.text);
        }
    }
}

}  // namespace plat
