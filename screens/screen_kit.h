// What the game-flow screens share: the buttons of a screen's table, the status lines that
// follow the mouse, the box a screen opens (with the way it closes), and press-and-hold
// scrolling on the injectable clock.
#pragma once

#include <functional>
#include <string>

#include "platform/keys.h"
#include "shell/modal.h"
#include "shell/shell.h"
#include "shell/status_lines.h"

// A 25 x 25 standard button of a screen's table, placed from the box's origin.
struct ScreenButton {
    int x, y;
    int icon;
};

inline bool is_mouse_on(const Shell& s, plat::Point origin, const ScreenButton& b)
{
    return plat::Rect::xywh(origin.x + b.x, origin.y + b.y, 25, 25).contains(s.display->mouse_position);
}
void draw_screen_buttons(Shell& s, plat::Point origin, const ScreenButton* buttons, int count);
// The button under the mouse, pressed (with its look and click when `feedback`), or -1.
int press_screen_button(Shell& s, plat::Point origin, const ScreenButton* buttons, int count, int feedback);

// The two status lines and the cursor of a screen: a line is rewritten only when its text
// changed and only while the main window is active; the cursor only when it changed.
class HoverLines {
public:
    void show(Shell& s, const StatusTexts& t);

private:
    std::string message_, help_;
    bool known_ = false;
};

// What every screen's state holds: its status lines and whether it closed itself.
struct ScreenState {
    ScreenState(Shell& shell) : s(shell) {}  // NOLINT: screens start from {s}
    Shell& s;
    HoverLines hover;
    bool closed = false;

    void close()
    {
        closed = true;
        close_screen(s);
    }
};

// A screen's box, opened on construction and closed when it goes: the backdrop of the screen
// below is kept, `dialog_open` is put back, and a screen left by a command or a close has
// its backdrop restored. A resize leaves nothing to restore.
class ScreenBox {
public:
    // status_area > 0: the status lines inside the box's bottom area (`dialog_open` set).
    ScreenBox(Shell& s, const std::string& title, int width, int height, int status_area, int button_row);
    ~ScreenBox();
    ScreenBox(const ScreenBox&) = delete;
    ScreenBox& operator=(const ScreenBox&) = delete;

    plat::Point origin() const { return {x_, y_}; }
    int width() const { return w_; }
    int height() const { return h_; }
    // The loop of the drawn and presented screen (see run_screen_loop).
    ScreenEnd run(const std::function<void(const plat::Msg&)>& handle);

private:
    Shell& s_;
    BackdropKeeper keep_;
    int32_t was_open_;
    int x_ = 0, y_ = 0, w_, h_;
    ScreenEnd end_ = ScreenEnd::closed;
};

enum class Clicks { left, left_and_right };

// The loop of a screen (a ScreenState with texts() and press()): mouse moves show its
// texts; a press that hits nothing beeps; Enter and Esc close it.
template <class Screen>
ScreenEnd run_screen(ScreenBox& box, Screen& screen, Clicks clicks)
{
    Shell& s = screen.s;
    return box.run([&](const plat::Msg& m) {
        switch (m.id) {
        case plat::msg::mouse_move: screen.hover.show(s, screen.texts()); break;
        case plat::msg::right_button_down:
            if (clicks == Clicks::left)
                break;
            [[fallthrough]];
        case plat::msg::left_button_down:
            s.right_button_pressed = m.id == plat::msg::right_button_down ? 1 : 0;
            if (!screen.press())
                s.backend.input().beep();
            else if (!screen.closed && s.modal_loop_active)
                screen.hover.show(s, screen.texts());
            break;
        case plat::msg::character:
            if (m.wparam == plat::key::enter || m.wparam == plat::key::escape)
                screen.close();
            break;
        default: break;
        }
    });
}

// Whether a screen's loop must stop for this queued message (it stays queued): a command,
// a close, destroy, quit or a resize.
bool ends_screens(uint32_t id);

// Waits `ms` on the injectable clock while the window keeps repainting; other input stays
// queued. Ends early when something that ends screens is queued. False then.
bool wait_pumping(Shell& s, uint32_t ms);

// Press-and-hold: `step` runs at once and then after each delay (first `first_delay` ms,
// shorter by `shrink` per step down to 100 ms) until a mouse button comes up (its message
// taken off) or something that ends screens is queued. The button at `pressed` (25 x 25)
// shows pressed while `step` moves something; the mouse is captured meanwhile.
void hold_to_scroll(Shell& s, plat::Point pressed, int first_delay, int shrink, const std::function<bool()>& step);
// The step of a scroll button press: the direction, or a page with the right button.
inline int scroll_step(const Shell& s, int direction, int page)
{
    return direction * (s.right_button_pressed ? page : 1);
}
