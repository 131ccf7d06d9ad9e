/*
 * Draws, hit-tests and describes buttons held in tables of offsets from a box's origin, and
 * manages the opening and closing of the box around them. ScreenBox saves the surrounding state in
 * its constructor and puts it back in its destructor, so its lifetime must enclose the screen's
 * loop.
 */
#include "screens/screen_kit.h"

#include "shell/buttons.h"
#include "shell/hit_test.h"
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

StatusTexts button_texts(const Shell& s, plat::Point origin, const ScreenButton* buttons, const ButtonText* texts,
                         const bool* usable, int count)
{
    // The three arrays run in parallel and each must hold count entries.
    for (int i = 0; i < count; ++i) {
        if (!is_mouse_on(s, origin, buttons[i]))
            continue;
        if (!usable[i])
            return {"", texts[i].message, plat::CursorId::null_pointer};
        return {texts[i].help, texts[i].message, plat::CursorId::finger};
    }
    return {};
}

bool press_scroll_buttons(Shell& s, plat::Point origin, const ScreenButton& up, const ScreenButton& down, int& top,
                          int max_top, const HoldScroll& hold, const std::function<void()>& changed)
{
    for (const ScreenButton* b : {&up, &down}) {
        // A table of one button answers 0 for a hit and -1 for a miss. Feedback is 0 because the
        // click is played below.
        if (press_screen_button(s, origin, b, 1, 0) != 0)
            continue;
        play_click(s);
        press_and_hold_scroll(s, top, 0, max_top, b == &up ? -1 : 1, hold, button_at(origin, *b), changed);
        return true;
    }
    return false;
}

ScreenBox::ScreenBox(Shell& s, const std::string& title, int width, int height, int status_area, int button_row)
        : s_(s), keep_(s), was_open_(loop_state().dialog_open), w_(width), h_(height)
{
    // The main status lines must be saved before the clear below wipes them.
    if (status_area <= 0)
        lines_.emplace(s);
    clear_status_lines(*s.display, 0);
    if (status_area > 0)
        loop_state().dialog_open = 1;
    open_dialog_box(s, title, x_, y_, w_, h_, status_area, button_row, 1, 1);
}

ScreenBox::~ScreenBox()
{
    // The flag goes back before finish_box runs. If run was not called, end_ is still
    // ScreenEnd::closed.
    loop_state().dialog_open = was_open_;
    finish_box(s_, end_);
}

ScreenEnd ScreenBox::run(const std::function<void()>& hover, const std::function<bool(int right)>& press)
{
    begin_modal_loop(s_);
    end_ = run_box_loop(s_, hover, press);
    return end_;
}
