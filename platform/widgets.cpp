/*
 * Gives widgets a host that owns their fonts, a way to keep and put back the pixels they cover, a
 * nested message loop, and the painting of frames, buttons and marked text. A widget hands
 * run_modal two callbacks: one judges input messages, the other paints the widget again after a
 * paint message. Messages meant for the loop outside are put back on the queue, or dispatched in
 * the case of a resize, before the nested loop returns. Text with ampersand marks goes through one
 * splitter, so measuring, drawing and finding the marked letter agree on what is visible.
 */
#include "platform/widgets.h"

#include <cctype>

namespace plat {

WidgetHost::WidgetHost(Backend& b, std::unique_ptr<Font> font, std::unique_ptr<Font> bold)
        : b_(b), font_(font ? std::move(font) : open_interface_font(12)),
          bold_(bold ? std::move(bold) : open_interface_font(12, true))
{
}

SaveUnder::SaveUnder(Surface& s, Rect r) : s_(s), r_(intersect(r, s.bounds()))
{
    // The rectangle was already cut to the surface, so the copy has the size of the visible part
    // and restore() can use the same corner and size.
    saved_ = Surface(r_.width(), r_.height());
    blit(saved_, 0, 0, r_.width(), r_.height(), s_, r_.left, r_.top, Rop::copy);
}

void SaveUnder::restore()
{
    // The destructor calls this too; after an early restore the second call must not paint old
    // pixels over newer drawing.
    if (done_)
        return;
    done_ = true;
    // Opens the clip to the whole surface, so that a narrower clip still in force cannot cut off
    // part of the restored area.
    ClipScope all(s_, s_.bounds());
    blit(s_, r_.left, r_.top, r_.width(), r_.height(), saved_, 0, 0, Rop::copy);
}

bool is_input_message(uint32_t id)
{
    return (id >= msg::first_key && id <= msg::last_key) || (id >= msg::first_mouse && id <= msg::last_mouse) ||
           (id >= msg::nc_mouse_move && id <= msg::nc_right_button_up);
}

Point message_point(const Msg& m) { return unpack_point(m.lparam); }

LoopEnd run_modal(WidgetHost& h, const std::function<bool(const Msg&)>& on_input, const std::function<void()>& redraw)
{
    MessageQueue& q = h.queue();
    for (;;) {
        Msg m;
        if (!q.get(m)) {
            // A failed get means quit, with the exit code in wparam. Posting it again lets the
            // outer loop end as well.
            q.post_quit(int(m.wparam));
            return LoopEnd::by_outside;
        }
        switch (m.id) {
        case msg::close: q.append_input(m); return LoopEnd::by_outside;
        case msg::size: q.dispatch(m); return LoopEnd::by_outside;
        case msg::destroy:
        case msg::command:
        case msg::user: q.post(m.id, m.wparam, m.lparam); return LoopEnd::by_outside;
        case msg::paint:
            q.dispatch(m);
            // If the window procedure left an update region behind, it is cleared here; otherwise
            // paint messages could keep coming.
            if (q.has_update_region())
                q.validate();
            redraw();
            continue;
        default: break;
        }
        if (is_input_message(m.id)) {
            // A key that ends the loop is spent: its character would answer the next box.
            if (on_input(m))
                return LoopEnd::by_widget;
            q.translate(m);
        } else {
            q.dispatch(m);
        }
    }
}

void draw_bevel(Surface& s, Rect r, const Theme& t, bool raised)
{
    // The bottom and right edges are drawn last, so they own the two corners they share with the
    // top and left edges.
    const uint32_t tl = raised ? t.light : t.shadow, br = raised ? t.shadow : t.light;
    fill_rect(s, Rect::xywh(r.left, r.top, r.width(), 1), tl);
    fill_rect(s, Rect::xywh(r.left, r.top, 1, r.height()), tl);
    fill_rect(s, Rect::xywh(r.left, r.bottom - 1, r.width(), 1), br);
    fill_rect(s, Rect::xywh(r.right - 1, r.top, 1, r.height()), br);
}

void draw_panel(Surface& s, Rect r, const Theme& t)
{
    fill_rect(s, r, t.face);
    frame_rect(s, r, t.dark);
    draw_bevel(s, Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, t, true);
}

Rect draw_window_frame(Surface& s, Rect r, const std::string& caption, const WidgetHost& h)
{
    draw_panel(s, r, h.theme);
    const int bar = h.bold().height() + 4;
    // With r at 0,0,200,100 and a bold height of 16, bar is 20, the caption spans 3,3 to 197,23
    // and the area returned is 4,25 to 196,96.
    const Rect cap{r.left + 3, r.top + 3, r.right - 3, r.top + 3 + bar};
    fill_rect(s, cap, h.theme.caption);
    {
        ClipScope c(s, cap);
        h.bold().draw(s, cap.left + 5, cap.top + 2, caption, h.theme.caption_text);
    }
    return Rect{r.left + 4, cap.bottom + 2, r.right - 4, r.bottom - 4};
}

void draw_text_centred(Surface& s, Rect r, const std::string& utf8, const Font& f, uint32_t rgb)
{
    ClipScope c(s, r);
    f.draw(s, r.left + (r.width() - f.width(utf8)) / 2, r.top + (r.height() - f.height()) / 2, utf8, rgb);
}

void draw_button(Surface& s, Rect r, const std::string& text, const WidgetHost& h, bool pressed, bool focused)
{
    const Theme& t = h.theme;
    fill_rect(s, r, t.face);
    frame_rect(s, r, t.dark);
    const Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    draw_bevel(s, in, t, !pressed);
    if (focused)
        frame_rect(s, Rect{in.left + 2, in.top + 2, in.right - 2, in.bottom - 2}, t.shadow);
    Rect tr = in;
    if (pressed) {
        tr.left += 1;
        tr.top += 1;
    }
    const std::string plain = strip_mnemonic(text);
    draw_text_centred(s, tr, plain, h.font(), t.text);
}

namespace {

// The text without marks, and the index of the marked character (or npos).
std::string split_mnemonic(const std::string& text, size_t* marked)
{
    std::string out;
    size_t mark = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone ampersand at the very end is kept as text. "&Save && E&xit" gives "Save & Exit"
        // with the mark at 0, since later marks are dropped without moving the first.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && mark == std::string::npos)
                mark = out.size();
        }
        out += text[i];
    }
    if (marked)
        *marked = mark;
    return out;
}

}  // namespace

std::string strip_mnemonic(const std::string& text) { return split_mnemonic(text, nullptr); }

char mnemonic_of(const std::string& text)
{
    size_t mark = 0;
    const std::string plain = split_mnemonic(text, &mark);
    if (mark == std::string::npos)
        return 0;
    // The cast matters because tolower is undefined for negative char values.
    return char(std::tolower(static_cast<unsigned char>(plain[mark])));
}

int mnemonic_text_width(const std::string& text, const Font& f) { return f.width(strip_mnemonic(text)); }

void draw_mnemonic_text(Surface& s, int x, int y, const std::string& text, const Font& f, uint32_t rgb)
{
    size_t mark = 0;
    const std::string plain = split_mnemonic(text, &mark);
    f.draw(s, x, y, plain, rgb);
    if (mark != std::string::npos) {
        const int ux = x + f.width(std::string_view(plain).substr(0, mark));
        const int uw = f.width(std::string_view(plain).substr(mark, 1));
        fill_rect(s, Rect::xywh(ux, y + f.ascent() + 1, uw, 1), rgb);
    }
}

}  // namespace plat
