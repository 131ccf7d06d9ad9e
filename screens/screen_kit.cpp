#include "screens/screen_kit.h"

#include <algorithm>

#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/services.h"

void draw_screen_buttons(Shell& s, plat::Point origin, const ScreenButton* buttons, int count)
{
    for (int i = 0; i < count; ++i)
        draw_standard_button(*s.display, origin.x + buttons[i].x, origin.y + buttons[i].y, buttons[i].icon, 1, 1);
}

int press_screen_button(Shell& s, plat::Point origin, const ScreenButton* buttons, int count, int feedback)
{
    for (int i = 0; i < count; ++i)
        if (track_button_press(*s.display, origin.x + buttons[i].x, origin.y + buttons[i].y, 25, 25, feedback))
            return i;
    return -1;
}

void HoverLines::show(Shell& s, const StatusTexts& t)
{
    Display& d = *s.display;
    const bool active = s.backend.window().is_active();
    if (!known_ || t.message != message_) {
        if (active)
            draw_message_line(d, t.message, 0);
        message_ = t.message;
    }
    if (!known_ || t.help != help_) {
        if (active)
            draw_help_line(d, t.help, 0);
        help_ = t.help;
    }
    known_ = true;
    set_cursor(s, t.cursor);
}

ScreenBox::ScreenBox(Shell& s, const std::string& title, int width, int height, int status_area, int button_row)
        : s_(s), keep_(s), was_open_(loop_state().dialog_open), w_(width), h_(height)
{
    clear_status_lines(*s.display, 0);
    if (status_area > 0)
        loop_state().dialog_open = 1;
    open_dialog_box(s, title, x_, y_, w_, h_, status_area, button_row, 1, 1);
}

ScreenBox::~ScreenBox()
{
    loop_state().dialog_open = was_open_;
    if (end_ == ScreenEnd::outside) {
        restore_backdrop(s_);
        present_back_buffer(*s_.display);
    }
    if (end_ != ScreenEnd::resized)
        show_help_line(*s_.display, "", 1);
}

ScreenEnd ScreenBox::run(const std::function<void(const plat::Msg&)>& handle)
{
    begin_modal_loop(s_);
    end_ = run_screen_loop(s_, handle);
    return end_;
}

bool ends_screens(uint32_t id)
{
    switch (id) {
    case plat::msg::command:
    case plat::msg::close:
    case plat::msg::destroy:
    case plat::msg::quit:
    case plat::msg::size: return true;
    default: return false;
    }
}

namespace {

bool screen_end_queued(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    for (const uint32_t id :
         {plat::msg::command, plat::msg::close, plat::msg::destroy, plat::msg::quit, plat::msg::size})
        if (q.peek(m, id, id, false))
            return true;
    return !s.modal_loop_active;
}

void repaint(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    while (q.peek(m, plat::msg::paint, plat::msg::paint, true))
        q.dispatch(m);
}

bool take_release(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    return q.peek(m, plat::msg::left_button_up, plat::msg::left_button_up, true) ||
           q.peek(m, plat::msg::right_button_up, plat::msg::right_button_up, true);
}

}  // namespace

bool wait_pumping(Shell& s, uint32_t ms)
{
    plat::Clock& clock = s.backend.clock();
    const uint32_t start = clock.ticks_ms();
    for (;;) {
        repaint(s);
        if (screen_end_queued(s))
            return false;
        const uint32_t elapsed = plat::ticks_between(start, clock.ticks_ms());
        if (elapsed >= ms)
            return true;
        s.backend.wait(ms - elapsed);
    }
}

void hold_to_scroll(Shell& s, plat::Point pressed, int first_delay, int shrink, const std::function<bool()>& step)
{
    Display& d = *s.display;
    plat::Input& in = s.backend.input();
    plat::Clock& clock = s.backend.clock();
    in.capture_mouse(true);
    int delay = first_delay;
    bool released = false;
    // The press itself steps once, however soon the button comes up.
    for (bool first = true; !released && !screen_end_queued(s); first = false) {
        if (!first && take_release(s))
            break;
        const uint32_t start = clock.ticks_ms();
        if (step())
            draw_button_pressed(d, pressed.x, pressed.y);
        // Until the delay has run or a button comes up.
        for (;;) {
            repaint(s);
            if (take_release(s) ||
                (!in.button_down(plat::MouseButton::left) && !in.button_down(plat::MouseButton::right))) {
                released = true;
                break;
            }
            if (screen_end_queued(s))
                break;
            const uint32_t elapsed = plat::ticks_between(start, clock.ticks_ms());
            if (elapsed >= uint32_t(delay))
                break;
            s.backend.wait(uint32_t(delay) - elapsed);
        }
        if (delay > 100)
            delay = std::max(100, delay - shrink);
    }
    in.capture_mouse(false);
    draw_button_released(d, pressed.x, pressed.y);
}
