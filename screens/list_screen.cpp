/*
 * Supplies the common frame of the list screens, with the status line, scrolling and waiting
 * helpers they share. A derived screen provides title, buttons, entries and drawing; show() opens
 * the box, runs the modal loop and then acts on the result left in the state. The entries are a
 * buffer of fixed capacity with a first visible row, and drawing, hover and presses translate rows
 * through that. A picked unit is only noted during the loop, and its consequences follow in
 * finish() once the loop has ended.
 */
#include "screens/list_screen.h"

#include <algorithm>

#include "screens/unit_report.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "shell/view_centring.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

// Called on each hover update, so a line is drawn only when its text differs from the remembered
// one. The cursor is set every time.
void StatusMemory::show(Shell& s, const StatusTexts& t)
{
    const bool active = s.backend.window().is_active();
    if (active && t.help != help_)
        show_help_line(*s.display, t.help, 0);
    if (active && t.message != message_)
        show_message_line(*s.display, t.message, 0);
    remember(t.help, t.message);
    set_cursor(s, t.cursor);
}

void StatusMemory::remember(const std::string& help, const std::string& message)
{
    help_ = help;
    message_ = message;
}

// Copies the status area so that the destructor can put it back. When a dialog is already open, or
// the area is empty after clipping, nothing is saved and the destructor does nothing.
StatusLinesKeeper::StatusLinesKeeper(Shell& s) : s_(s)
{
    const Display& d = *s.display;
    if (loop_state().dialog_open)
        return;
    area_ = plat::intersect(d.status_panel_rect, d.back_buffer.bounds());
    if (area_.width() <= 0 || area_.height() <= 0)
        return;
    saved_ = plat::Surface(area_.width(), area_.height(), 0);
    plat::blit(saved_, 0, 0, area_.width(), area_.height(), d.back_buffer, area_.left, area_.top, plat::Rop::copy);
}

StatusLinesKeeper::~StatusLinesKeeper()
{
    // The lines are restored only while a modal loop is still active; otherwise the saved copy is
    // dropped.
    if (saved_.w <= 0 || !s_.modal_loop_active)
        return;
    Display& d = *s_.display;
    plat::blit(d.back_buffer, area_.left, area_.top, saved_.w, saved_.h, saved_, 0, 0, plat::Rop::copy);
    present_rect(d, area_.left, area_.top, saved_.w, saved_.h);
}

// The last position the list can scroll to. With 16 rows and a capacity of 32, 20 entries give 4,
// 10 entries give 0, and 40 would give 24 but are held at 16.
int list_max_first_row(int entry_count, int rows, int capacity)
{
    return clamp_int(entry_count - rows, 0, std::max(0, capacity - rows));
}

void play_click(Shell& s)
{
    if (s.display->hooks.play_sound)
        s.display->hooks.play_sound("click", 0);
}

// Waits until ms have passed since start, serving paint messages so that the window stays drawn.
// Returns false only with until_closed set and a close, destroy or quit message pending; that
// message stays in the queue for the surrounding loop.
bool wait_on_clock(Shell& s, uint32_t start, uint32_t ms, bool until_closed)
{
    plat::Clock& clock = s.backend.clock();
    plat::MessageQueue& q = s.backend.queue();
    for (;;) {
        const uint32_t passed = plat::ticks_between(start, clock.ticks_ms());
        if (passed >= ms)
            return true;
        plat::Msg m;
        if (q.peek(m, plat::msg::paint, plat::msg::paint, true)) {
            q.dispatch(m);
            continue;
        }
        if (until_closed)
            for (const uint32_t id : {plat::msg::close, plat::msg::destroy, plat::msg::quit})
                if (q.peek(m, id, id, false))
                    return false;
        // The wait may end early, so the loop measures the time again and waits only for the
        // remainder.
        s.backend.wait(ms - passed);
    }
}

namespace {

// Holds the mouse for the window while it lives.
class MouseCapture {
public:
    explicit MouseCapture(Shell& s) : s_(s) { s_.backend.input().capture_mouse(true); }
    ~MouseCapture() { s_.backend.input().capture_mouse(false); }
    MouseCapture(const MouseCapture&) = delete;
    MouseCapture& operator=(const MouseCapture&) = delete;

private:
    Shell& s_;
};

// Removes one message of this kind from the queue and tells whether there was one.
bool take(plat::MessageQueue& q, uint32_t id)
{
    plat::Msg m;
    return q.peek(m, id, id, true);
}

}  // namespace

// Scrolls for as long as the button is held and returns how often the position changed, which for
// page steps is not the number of rows. The right button steps by hold.page, at least 1. A release
// already queued at the start means no step at all.
int press_and_hold_scroll(Shell& s, int& top, int lo, int hi, int direction, const HoldScroll& hold,
                          plat::Point button, const std::function<void()>& changed)
{
    Display& d = *s.display;
    plat::MessageQueue& q = s.backend.queue();
    const int step = (s.right_button_pressed ? std::max(1, hold.page) : 1) * (direction < 0 ? -1 : 1);
    int moved = 0;
    if (!take(q, plat::msg::left_button_up)) {
        const MouseCapture capture(s);
        uint32_t delay = 200;
        for (;;) {
            if (take(q, plat::msg::right_button_up))
                break;
            const uint32_t start = s.backend.clock().ticks_ms();
            // A step past the end lands on the end: from 10 with a page of 16 and hi 16 it goes to
            // 16. At the limit the loop keeps running without redrawing until the button is
            // released.
            const int next = clamp_int(top + step, lo, std::max(lo, hi));
            if (next != top) {
                top = next;
                ++moved;
                if (changed)
                    changed();
                draw_button_pressed(d, button.x, button.y);
            }
            wait_on_clock(s, start, delay);
            // The pause shrinks from 200 ms to no less than 100. With shrink_ms of 30 it runs 200,
            // 170, 140, 110, 100.
            if (delay > 100)
                delay = uint32_t(std::max(100, int(delay) - std::max(1, hold.shrink_ms)));
            if (take(q, plat::msg::left_button_up))
                break;
        }
    }
    draw_button_released(d, button.x, button.y);
    return moved;
}

// The shell must have a world and a display, as both are bound to references here. The current
// unit and formation are noted for finish(), which compares against them.
ListScreen::ListScreen(Shell& shell, ListScreenSpec sp)
        : s(shell), w(*shell.world), d(*shell.display), spec(std::move(sp))
{
    remembered_unit = w.current_unit;
    remembered_formation = w.current_formation;
}

int ListScreen::show()
{
    BackdropKeeper keep(s);
    open();
    begin_modal_loop(s);
    const ScreenEnd end = run_box_loop(
        s, [&] { update_hover(); }, [&](int) { return press(); });
    close_box();
    finish_box(s, end);
    // An end other than the screen's own closing discards the result, so finish() neither opens a
    // report nor centres the view.
    if (end != ScreenEnd::closed)
        st.result = 0;
    finish();
    return st.result;
}

// The row of buttons is centred at 37 pixels each: four in a box 400 wide start 126 from its left
// edge, before spec.buttons_dx is added.
void ListScreen::lay_out(plat::Rect box)
{
    st.x = box.left;
    st.y = box.top;
    st.w = box.width();
    st.h = box.height();
    st.button_count = int(buttons().size());
    st.buttons_x = st.x + (st.w - 37 * st.button_count) / 2 + spec.buttons_dx;
    st.buttons_y = st.y + st.h - spec.buttons_bottom;
    st.list_x = st.x + spec.list_offset.x;
    st.list_y = st.y + spec.list_offset.y;
}

// The state is reset first, so a screen can be shown again. The layout must precede all drawing,
// which uses its positions, and build_list must precede draw_list. Everything goes to the back
// buffer and is presented once.
void ListScreen::open()
{
    clear_status_lines(d, 0);
    st = ListScreenState{};
    st.w = spec.box.w;
    st.h = spec.box.h;
    was_open_ = loop_state().dialog_open;
    loop_state().dialog_open = 1;
    open_dialog_box(s, title(), st.x, st.y, st.w, st.h, 31, 0, 1, 1);
    set_busy_cursor(s, 1);
    lay_out(plat::Rect::xywh(st.x, st.y, st.w, st.h));
    st.first_row = 0;
    build_list();
    draw_force_flag();
    draw_list();
    draw_buttons();
    draw_extras();
    const StatusTexts t = opening_texts();
    draw_message_line(d, t.message, 1);
    draw_help_line(d, t.help, 1);
    status.remember(t.help, t.message);
    present_back_buffer(d);
    set_busy_cursor(s, 0);
}

// Puts back the earlier value instead of 0, so a list opened from another dialog leaves that
// dialog marked as open.
void ListScreen::close_box() { loop_state().dialog_open = was_open_; }

// Acts on what pick_unit left behind: 1 opens the unit report, 2 centres the view on the unit. A
// changed unit is selected first, with the formation remembered at construction telling which one
// to redraw.
void ListScreen::finish()
{
    const int unit = w.current_unit;
    if (unit != remembered_unit && is_unit_alive(w, unit, 0)) {
        select_unit(w, unit, 1);
        redraw_formation_change(w, w.current_force, w.current_force, remembered_formation, w.current_formation);
    }
    if (st.result == 1) {
        show_unit_report(s, w.current_unit, 1);
    } else if (st.result == 2 && is_unit_alive(w, unit, 1)) {
        centre_view_on_hex(d, w, w.units[unit].x, w.units[unit].y);
    }
}

void ListScreen::draw_force_flag()
{
    if (!spec.show_flag || !is_in_range(w.current_force, 0, FORCE_COUNT - 1))
        return;
    // Centres the flag between the box's left edge and the first button.
    const int cx = st.x + (st.buttons_x - st.x) / 2;
    draw_flag_button(d, w.forces[w.current_force].flag, cx - 12, st.buttons_y + 5, 1, 1);
}

void ListScreen::draw_buttons()
{
    const std::vector<ListButton> b = buttons();
    for (int i = 0; i < int(b.size()); ++i) {
        const plat::Point p = button_origin(i);
        draw_standard_button(d, p.x, p.y, b[size_t(i)].icon, 1, 1);
    }
}

void ListScreen::clear_entries()
{
    st.entries.assign(size_t(std::max(0, spec.capacity)), spec.empty_entry);
    st.entry_count = 0;
}

// A full list refuses the value and stays as it is; the capacity comes from clear_entries(), so
// that must run before the first append.
bool ListScreen::append_entry(int value)
{
    if (st.entry_count >= int(st.entries.size()))
        return false;
    st.entries[size_t(st.entry_count++)] = value;
    return true;
}

// With first_row 5, row 3 is entry 8; if there are only 8 entries, that row is empty and gives
// spec.empty_entry.
int ListScreen::entry_of_row(int row) const
{
    const int e = st.first_row + row;
    if (row < 0 || row >= spec.rows || e < 0 || e >= st.entry_count || e >= int(st.entries.size()))
        return spec.empty_entry;
    return st.entries[size_t(e)];
}

int ListScreen::row_under_mouse() const
{
    for (int r = 0; r < spec.rows; ++r)
        if (row_rect(r).contains(d.mouse_position) && st.first_row + r < st.entry_count)
            return r;
    return -1;
}

// Decides only whether the hover shows help and a finger. press() does not ask it; a scroll at the
// limit is harmless because the position is clamped.
bool ListScreen::can_act(int button) const
{
    const std::vector<ListButton> b = buttons();
    if (button < 0 || button >= int(b.size()))
        return false;
    if (spec.scroll_help_always)
        return true;
    switch (b[size_t(button)].role) {
    case ListButtonRole::scroll_up: return st.first_row > 0;
    case ListButtonRole::scroll_down: return st.first_row < st.max_first_row;
    default: return true;
    }
}

// Buttons come before rows: once the mouse is on a button, row_hover is not asked.
StatusTexts ListScreen::hover_texts() const
{
    StatusTexts t;
    const std::vector<ListButton> b = buttons();
    for (int i = 0; i < int(b.size()); ++i) {
        const plat::Point p = button_origin(i);
        if (!is_mouse_in_rect(d, p.x, p.y, 25, 25))
            continue;
        t.message = b[size_t(i)].message;
        if (can_act(i)) {
            t.help = b[size_t(i)].help;
            t.cursor = plat::CursorId::finger;
        }
        return t;
    }
    row_hover(t);
    return t;
}

void ListScreen::update_hover() { status.show(s, hover_texts()); }

// Buttons are tried in order and the rows only after them. A scroll button goes on into the hold
// loop, which watches for the release itself; the others act once.
bool ListScreen::press()
{
    const std::vector<ListButton> b = buttons();
    for (int i = 0; i < int(b.size()); ++i) {
        const plat::Point p = button_origin(i);
        const ListButtonRole role = b[size_t(i)].role;
        if (role == ListButtonRole::scroll_up || role == ListButtonRole::scroll_down) {
            if (!track_button_press(d, p.x, p.y, 25, 25, 0))
                continue;
            play_click(s);
            scroll(role == ListButtonRole::scroll_up ? -1 : 1);
            update_hover();
            return true;
        }
        if (!track_button_press(d, p.x, p.y, 25, 25, 1))
            continue;
        if (role == ListButtonRole::exit)
            close_screen(s);
        else
            press_action(i);
        return true;
    }
    return press_row();
}

void ListScreen::present_list()
{
    const plat::Rect r = spec.scrolling_rect;
    present_rect(d, st.list_x + r.left, st.list_y + r.top, r.width(), r.height());
}

void ListScreen::scroll(int direction)
{
    const std::vector<ListButton> b = buttons();
    // Without a button of the wanted role the first button is the one drawn pressed and released.
    plat::Point button = button_origin(0);
    for (int i = 0; i < int(b.size()); ++i)
        if (b[size_t(i)].role == (direction < 0 ? ListButtonRole::scroll_up : ListButtonRole::scroll_down))
            button = button_origin(i);
    press_and_hold_scroll(s, st.first_row, 0, st.max_first_row, direction, spec.hold, button, [&] {
        draw_list();
        present_list();
    });
}

// A rebuild returns to the top, as the old position may lie beyond the end of a shorter list.
void ListScreen::refresh(bool rebuild)
{
    if (rebuild) {
        st.first_row = 0;
        build_list();
    }
    draw_force_flag();
    draw_list();
    present_list();
}

// Sets the unit and the result but selects nothing yet; finish() does that after the loop. The
// right button asks for the report, the left for centring.
void ListScreen::pick_unit(int unit)
{
    w.current_unit = unit;
    st.result = s.right_button_pressed ? 1 : 2;
    close_screen(s);
}

StatusTexts ListScreen::unit_row_texts(int unit) const
{
    StatusTexts t;
    t.help = "Left click to select unit, right click for info.";
    t.message = std::string(get_unit_full_name(w, unit)) + " (" + std::string(get_unit_type_name_of(w, unit)) + ")";
    t.cursor = plat::CursorId::finger;
    return t;
}
