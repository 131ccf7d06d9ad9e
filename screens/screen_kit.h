// What the game-flow screens share: the buttons of a screen's table, the box a screen opens
// (with the way it closes) and the loop that answers the mouse through the screen's texts
// and presses.
#pragma once

#include <optional>
#include <string>

#include "screens/list_screen.h"
#include "shell/modal.h"
#include "shell/shell.h"

// A 25 x 25 standard button of a screen's table, placed from the box's origin.
struct ScreenButton {
    int x, y;
    int icon;
};

inline bool is_mouse_on(const Shell& s, plat::Point origin, const ScreenButton& b)
{
    return plat::Rect::xywh(origin.x + b.x, origin.y + b.y, 25, 25).contains(s.display->mouse_position);
}
inline plat::Point button_at(plat::Point origin, const ScreenButton& b) { return {origin.x + b.x, origin.y + b.y}; }
void draw_screen_buttons(Shell& s, plat::Point origin, const ScreenButton* buttons, int count);
// The button under the mouse, pressed (with its look and click when `feedback`), or -1.
int press_screen_button(Shell& s, plat::Point origin, const ScreenButton* buttons, int count, int feedback);

// A button's two status lines: the help (only while the button can act) and its message.
struct ButtonText {
    const char* help;
    const char* message;
};
// The texts of the button under the mouse (`usable[i]` false: the message alone, no finger),
// or empty texts and the null cursor.
StatusTexts button_texts(const Shell& s, plat::Point origin, const ScreenButton* buttons, const ButtonText* texts,
                         const bool* usable, int count);
// A press on the scroll buttons `up` or `down`: "click", then press-and-hold moving `top`
// within 0..max_top, `changed` redrawing after each step. False when neither is under the mouse.
bool press_scroll_buttons(Shell& s, plat::Point origin, const ScreenButton& up, const ScreenButton& down, int& top,
                          int max_top, const HoldScroll& hold, const std::function<void()>& changed);

// What every screen's state holds: its status lines and whether it closed itself.
struct ScreenState {
    ScreenState(Shell& shell) : s(shell) {}  // NOLINT: screens start from {s}
    Shell& s;
    StatusMemory status;
    bool closed = false;

    void close()
    {
        closed = true;
        close_screen(s);
    }
};

// A screen's box, opened on construction and closed when it goes: the backdrop of the screen
// below is kept, `dialog_open` is put back, and a screen left by a command or a close has
// its backdrop restored (finish_box). A box without a status area of its own gives the main
// status lines back as they were.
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
    // The box's loop (run_box_loop).
    ScreenEnd run(const std::function<void()>& hover, const std::function<bool(int right)>& press);

private:
    Shell& s_;
    BackdropKeeper keep_;
    std::optional<StatusLinesKeeper> lines_;
    int32_t was_open_;
    int x_ = 0, y_ = 0, w_, h_;
    ScreenEnd end_ = ScreenEnd::closed;
};

enum class Clicks { left, left_and_right };

// The loop of a screen (a ScreenState with texts() and press()): mouse moves show its
// texts, and so does a press that did not close it; a press that hits nothing beeps; Enter
// and Esc close it. With Clicks::left the right button does nothing.
template <class Screen>
ScreenEnd run_screen(ScreenBox& box, Screen& screen, Clicks clicks)
{
    Shell& s = screen.s;
    return box.run([&] { screen.status.show(s, screen.texts()); },
                   [&](int right) {
                       if (right && clicks == Clicks::left)
                           return true;
                       if (!screen.press())
                           return false;
                       if (!screen.closed && s.modal_loop_active)
                           screen.status.show(s, screen.texts());
                       return true;
                   });
}
