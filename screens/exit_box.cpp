/*
 * Runs boxes whose one control is an exit button. show_exit_button_box calls draw, which paints
 * the box and answers where its button is, and run_exit_button_box then loops until the box ends.
 * A draw function can finish with finish_exit_button_box, which returns that position.
 */
#include "screens/exit_box.h"

#include "screens/list_screen.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/text.h"

StatusTexts exit_box_texts(const Shell& s, plat::Point exit)
{
    StatusTexts t;
    if (is_mouse_in_rect(*s.display, exit.x, exit.y, 25, 25)) {
        t.help = EXIT_BOX_HELP;
        t.cursor = plat::CursorId::finger;
    }
    return t;
}

ScreenEnd run_exit_button_box(Shell& s, plat::Point exit)
{
    StatusMemory status;  // empty: the opening lines are not rewritten until the texts change
    begin_modal_loop(s);
    const ScreenEnd end = run_box_loop(
        s, [&] { status.show(s, exit_box_texts(s, exit)); },
        [&](int right) {
            // True marks the press as handled, so a right press is swallowed without the beep that
            // false brings.
            if (right)
                return true;
            if (!track_button_press(*s.display, exit.x, exit.y, 25, 25, 1))
                return false;
            close_screen(s);
            return true;
        });
    finish_box(s, end);
    return end;
}

plat::Point finish_exit_button_box(Shell& s, plat::Point exit, const std::string& message)
{
    Display& d = *s.display;
    draw_standard_button(d, exit.x, exit.y, 0, 1, 1);
    draw_message_line(d, message, 1);
    draw_help_line(d, EXIT_BOX_HELP, 1);
    present_back_buffer(d);
    return exit;
}

void show_exit_button_box(Shell& s, plat::Point (*draw)(Shell&))
{
    if (!s.world || !s.display)
        return;
    // Both keepers must exist before draw runs, or they would keep the box's own lines and
    // picture.
    const StatusLinesKeeper lines(s);
    BackdropKeeper keep(s);
    run_exit_button_box(s, draw(s));
}
