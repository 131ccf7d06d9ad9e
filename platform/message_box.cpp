/*
 * Shows a modal box on the window's front surface and returns the chosen button's result.
 * message_box() measures the text and buttons, saves the pixels it will cover, draws, and hands
 * run_modal() a message handler; afterwards it puts the pixels back. Drawing and input share
 * focus, pressed and the button rectangles, which each draw recomputes, so the first draw has to
 * come before the loop. When h.answers is set, none of this happens and the result comes from
 * take_answer().
 */
#include "platform/message_box.h"

#include <algorithm>
#include <vector>

namespace plat {
namespace {

struct BoxButton {
    const char* text;
    int result;
};

// The order here is the order on screen, left to right, and the index is what focus and pressed
// refer to. The first entry has the focus when the box opens. The last return covers a value
// outside the enum.
std::vector<BoxButton> buttons_of(BoxButtons b)
{
    switch (b) {
    case BoxButtons::ok: return {{"&OK", box_result::ok}};
    case BoxButtons::ok_cancel: return {{"&OK", box_result::ok}, {"&Cancel", box_result::cancel}};
    case BoxButtons::yes_no: return {{"&Yes", box_result::yes}, {"&No", box_result::no}};
    case BoxButtons::yes_no_cancel:
        return {{"&Yes", box_result::yes}, {"&No", box_result::no}, {"&Cancel", box_result::cancel}};
    }
    return {{"&OK", box_result::ok}};
}

// Gives at least one line, even for empty text. Empty lines are kept: "a\n\nb" gives three entries
// and "a\n" gives "a" and "".
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

void draw_icon(Surface& s, Rect r, BoxIcon icon, const WidgetHost& h)
{
    const Point c{r.left + 16, r.top + 16};
    uint32_t disc = 0;
    const char* mark = "";
    switch (icon) {
    case BoxIcon::question: disc = 0x4A5E7A, mark = "?"; break;
    case BoxIcon::stop: disc = 0x8A2E22, mark = "X"; break;
    case BoxIcon::warning: disc = 0xB08A2A, mark = "!"; break;
    case BoxIcon::information: disc = 0x4A6A4A, mark = "i"; break;
    case BoxIcon::none: return;
    }
    for (int y = -15; y <= 15; ++y) {
        for (int x = -15; x <= 15; ++x) {
            const int d = x * x + y * y;
            // Radius 15 gives 225 and radius 14 gives 196, so the outermost ring is the dark rim:
            // (14, 0) is still disc colour, (15, 0) is rim.
            if (d <= 225)
                fill_rect(s, Rect::xywh(c.x + x, c.y + y, 1, 1), d > 196 ? h.theme.dark : disc);
        }
    }
    draw_text_centred(s, Rect::xywh(r.left, r.top, 32, 32), mark, h.bold(), h.theme.caption_text);
}

// The result when the loop ends without a button being chosen. The default case serves both sets
// that have a Cancel button.
int outside_answer(BoxButtons b)
{
    switch (b) {
    case BoxButtons::ok: return box_result::ok;
    case BoxButtons::yes_no: return box_result::no;
    default: return box_result::cancel;
    }
}

}  // namespace

int message_box(WidgetHost& h, const std::string& caption, const std::string& text, BoxButtons buttons, BoxIcon icon)
{
    if (h.answers)
        return take_answer(h.answers->boxes, "message box");
    const std::vector<BoxButton> bs = buttons_of(buttons);
    const std::vector<std::string> lines = split_lines(text);
    const Font& f = h.font();
    constexpr int bw = 75, bh = 23, gap = 8;
    int text_w = 0;
    for (const std::string& l : lines)
        text_w = std::max(text_w, f.width(l));
    // 32 pixels of icon and a 12 pixel gap before the text.
    const int icon_w = icon == BoxIcon::none ? 0 : 32 + 12;
    const int text_h = std::max(int(lines.size()) * f.height(), icon == BoxIcon::none ? 0 : 32);
    // Three buttons take 3 * 75 + 2 * 8 = 241 pixels.
    const int row_w = int(bs.size()) * bw + (int(bs.size()) - 1) * gap;
    const int caption_h = h.bold().height() + 6;
    Surface& front = h.window().front();
    // The widest of text, button row and caption decides, but the surface width is applied last
    // and wins. Long lines are not wrapped.
    const int w = std::min(std::max({icon_w + text_w + 40, row_w + 40, h.bold().width(caption) + 30}), front.w);
    const int hgt = std::min(caption_h + 16 + text_h + 16 + bh + 16, front.h);
    const Rect box = Rect::xywh((front.w - w) / 2, (front.h - hgt) / 2, w, hgt);

    // Has to be made before the first draw, while the pixels under the box are still untouched.
    SaveUnder under(front, box);
    // Both are indexes into bs; pressed is -1 while no button is held down.
    int focus = 0, pressed = -1;
    std::vector<Rect> rects;
    // Centres the row in the frame's inner area. With an inner width of 281 and a row of 241,
    // three buttons start 20, 103 and 186 pixels from the left edge.
    const auto layout = [&](Rect inner) {
        rects.clear();
        const int x0 = inner.left + (inner.width() - row_w) / 2;
        for (size_t i = 0; i < bs.size(); ++i)
            rects.push_back(Rect::xywh(x0 + int(i) * (bw + gap), inner.bottom - bh - 10, bw, bh));
    };
    const auto draw = [&] {
        ClipScope clip(front, box);
        const Rect inner = draw_window_frame(front, box, caption, h);
        layout(inner);
        if (icon != BoxIcon::none)
            draw_icon(front, Rect::xywh(inner.left + 14, inner.top + 12, 32, 32), icon, h);
        const int tx = inner.left + 16 + icon_w;
        int ty = inner.top + 12;
        // Text shorter than the icon is centred beside it: one 16 pixel line next to the 32 pixel
        // icon moves down by 8.
        if (int(lines.size()) * f.height() < text_h)
            ty += (text_h - int(lines.size()) * f.height()) / 2;
        for (const std::string& l : lines) {
            f.draw(front, tx, ty, l, h.theme.text);
            ty += f.height();
        }
        for (size_t i = 0; i < bs.size(); ++i)
            draw_button(front, rects[i], bs[i].text, h, int(i) == pressed, int(i) == focus);
        h.window().present(&box, 1);
    };
    draw();

    int result = 0;
    const auto button_at = [&](Point p) {
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(p))
                return int(i);
        }
        return -1;
    };
    // Each path of the handler that returns true has set result first, because result is what the
    // box returns for LoopEnd::by_widget.
    const LoopEnd end = run_modal(
        h,
        [&](const Msg& m) {
            switch (m.id) {
            case msg::left_button_down:
                pressed = button_at(message_point(m));
                if (pressed >= 0) {
                    focus = pressed;
                    draw();
                }
                return false;
            case msg::left_button_up: {
                const int at = button_at(message_point(m));
                // A click counts only when press and release are on the same button. Letting go
                // elsewhere cancels it, though the focus stays on the button that was pressed.
                const bool hit = pressed >= 0 && at == pressed;
                pressed = -1;
                draw();
                if (hit)
                    result = bs[size_t(at)].result;
                return hit;
            }
            case msg::key_down:
                switch (m.wparam) {
                case key::enter: result = bs[size_t(focus)].result; return true;
                case key::escape:
                    if (buttons == BoxButtons::yes_no)
                        return false;  // no way out but an answer
                    result = outside_answer(buttons);
                    return true;
                // Adding size - 1 steps back without going negative: with three buttons, focus 0
                // becomes (0 + 2) % 3 = 2.
                case key::left: focus = (focus + int(bs.size()) - 1) % int(bs.size()); break;
                case key::right:
                case key::tab: focus = (focus + 1) % int(bs.size()); break;
                default:
                    // Relies on the 26 letter keys having consecutive codes. The key becomes a
                    // lower-case letter, so letter_a + 13 is compared as 'n'.
                    if (m.wparam >= key::letter_a && m.wparam < key::letter_a + 26) {
                        const char c = char('a' + (m.wparam - key::letter_a));
                        for (const BoxButton& b : bs) {
                            if (mnemonic_of(b.text) == c) {
                                result = b.result;
                                return true;
                            }
                        }
                    }
                    return false;
                }
                draw();
                return false;
            default: return false;
            }
        },
        draw);
    // The old pixels go back before the present, so that the window shows them instead of the box.
    under.restore();
    h.window().present(&box, 1);
    return end == LoopEnd::by_widget ? result : outside_answer(buttons);
}

}  // namespace plat
