// The start screen's information panel: the picture in a sunk panel, five buttons under it,
// their status texts and what a click on each does.
#pragma once

#include "shell/shell.h"
#include "shell/status_lines.h"

inline constexpr int start_picture_width = 580;
inline constexpr int start_picture_height = 276;
inline constexpr int start_button_count = 5;

struct StartScreenButton {
    int icon;
    const char* help;
};
extern const StartScreenButton start_screen_buttons[start_button_count];

// Picture and first button positions for a layout size.
plat::Point start_picture_origin(plat::Size layout);
plat::Point start_button_origin(plat::Size layout);

// Into the back buffer, deferred. The picture comes through the cached panel-picture slot.
void draw_information_panel(Shell& s);
StatusTexts get_start_screen_help(Shell& s);
void on_start_screen_click(Shell& s);
