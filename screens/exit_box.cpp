#include "screens/exit_box.h"

#include "screens/list_screen.h"
#include "shell/hit_test.h"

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
