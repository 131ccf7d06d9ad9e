/*
 * Draws a titled box holding a picture and five centred text lines, the last built from the window
 * size at the moment of drawing. show_about_box hands draw_about_box to show_exit_button_box, and
 * the point the drawing returns tells it where the exit button lies.
 */
#include "screens/about_box.h"

#include "screens/exit_box.h"
#include "screens/list_screen.h"
#include "shell/buttons.h"
#include "shell/interface_bitmaps.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"

std::vector<std::string> about_box_lines(plat::Size outer)
{
    return {
        "Version 1.06.01",
        "*** Huge Map Version ***",
        "Designed by the Ashfall team",
        "Published by Ashfall, 2026",
        std::string(format_text("Current window size: %d,%d.", outer.w, outer.h)),
    };
}

plat::Point draw_about_box(Shell& s)
{
    Display& d = *s.display;
    int x = 0, y = 0, w = 420, h = 346;
    open_dialog_box(s, "GRAVENHOLT, ASHFALL", x, y, w, h, 0, 1, 1, 1);
    if (load_panel_picture(d, "qen_about", 0) && d.panel_picture)
        copy_bitmap_to_back_buffer(d, x + 82, y + 30, 256, 256, *d.panel_picture, 0, 0, 1);
    const std::vector<std::string> lines = about_box_lines(s.backend.window().outer_size());
    // The picture covers y + 30 to y + 286, so the text lies over it and has to be drawn
    // afterwards.
    for (size_t i = 0; i < lines.size(); ++i)
        draw_normal_text_centred(d, lines[i], x + 210, y + 153 + 9 * int(i), 1);
    return finish_exit_button_box(s, {x + 197, y + 309}, "About Gravenholt, Ashfall.");
}

void show_about_box(Shell& s) { show_exit_button_box(s, draw_about_box); }
