/*
 * Draws the start screen's picture with its row of five buttons and answers the mouse over them.
 * Drawing works out the first button's position from the client size and stores it in
 * s.start_buttons. The help lookup and the click handler test against that stored point, so the
 * panel must be drawn before either is used. One index ties a button's icon, its help text and the
 * command it posts together.
 */
#include "shell/start_screen.h"

#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/interface_bitmaps.h"
#include "shell/modal.h"
#include "shell/shell_services.h"

const StartScreenButton start_screen_buttons[start_button_count] = {
    {122, "Click here to play a new game."},
    {123, "Click here to resume a saved game."},
    {121, "Click here to resume a play by email (PBEM) game."},
    {144, "Click here set game options."},
    {124, "Click here to edit a scenario."},
};

plat::Point start_picture_origin(plat::Size layout)
{
    // Centres the picture above a 32-pixel strip at the bottom. A 632 by 434 client gives x = 52 /
    // 2 = 26 and y = 126 / 2 = 63.
    return {(layout.w - start_picture_width) / 2, (layout.h - 32 - start_picture_height) / 2};
}

plat::Point start_button_origin(plat::Size layout)
{
    const plat::Point p = start_picture_origin(layout);
    // With the picture at (26, 63) the first button lands at (224, 354): 63 + 272 + 38 / 2.
    return {p.x + 198, p.y + 272 + (p.y - 25) / 2};
}

void draw_information_panel(Shell& s)
{
    Display& d = *s.display;
    const plat::Point p = start_picture_origin(s.layout.client_size);
    s.start_buttons = start_button_origin(s.layout.client_size);
    draw_panel(d, p.x - 4, p.y - 4, start_picture_width + 8, start_picture_height + 8, PANEL_SUNK, 1);
    if (load_panel_picture(d, "panthers256", 0) && d.panel_picture)
        copy_bitmap_to_back_buffer(d, p.x, p.y, start_picture_width, start_picture_height, *d.panel_picture, 0, 0, 1);
    for (int i = 0; i < start_button_count; ++i)
        draw_standard_button(d, s.start_buttons.x + 37 * i, s.start_buttons.y, start_screen_buttons[i].icon, 1, 1);
}

StatusTexts get_start_screen_help(Shell& s)
{
    const Display& d = *s.display;
    StatusTexts t{"", "Welcome to Gravenholt.", plat::CursorId::null_pointer};
    const plat::Rect& sp = d.status_panel_rect;
    if (is_mouse_in_box(d, sp.left, sp.top, sp.right, sp.bottom)) {
        t.message = "This is the information panel.";
        return t;
    }
    for (int i = 0; i < start_button_count; ++i) {
        if (is_mouse_in_rect(d, s.start_buttons.x + 37 * i, s.start_buttons.y, 25, 25)) {
            t.cursor = plat::CursorId::finger;
            t.help = start_screen_buttons[i].help;
        }
    }
    return t;
}

void on_start_screen_click(Shell& s)
{
    // Indexed like start_screen_buttons. Entry 3 is a placeholder: that button opens the options
    // directly and posts nothing.
    static constexpr uint32_t posted[start_button_count] = {40005, 101, 102, 0, 40006};
    for (int i = 0; i < start_button_count; ++i) {
        if (!track_button_press(*s.display, s.start_buttons.x + 37 * i, s.start_buttons.y, 25, 25, 1))
            continue;
        if (i == 3) {
            open_game_options(s, 1);
        } else {
            if (i == 4 && screen_decisions().start_map_editor)
                screen_decisions().start_map_editor(s);
            s.backend.queue().post(plat::msg::command, posted[i]);
        }
        return;
    }
}
