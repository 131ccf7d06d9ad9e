// Icon, wide and text buttons cut from their sheets, their pressed and released looks on the
// window, flags, framed panels and bars, erasing to the background texture and solid fills.
#pragma once

#include <string>

#include "shell/display.h"

struct World;

enum : int { PANEL_RAISED = 0, PANEL_SUNK = 1, PANEL_RAISED_FRAME = 2, PANEL_SUNK_FRAME = 3 };
inline constexpr int flag_count = 72;
inline constexpr uint32_t maximum_contrast_colour = 0x181818;

// Source corners of the cells.
plat::Point standard_icon_origin(int icon);
plat::Point wide_icon_origin(int icon);
plat::Point text_face_origin(int face);
plat::Point double_text_face_origin(int face);
plat::Point flag_origin(int flag, bool small);

void draw_standard_button(Display& d, int x, int y, int icon, int framed, int defer);
// The plain face without a picture: a button that cannot act now.
void draw_blank_button(Display& d, int x, int y, int framed, int defer);
void draw_wide_button(Display& d, int x, int y, int icon, int defer);
void draw_text_button(Display& d, int x, int y, int face, const std::string& text, int bold, int defer);
void draw_double_wide_text_button(Display& d, int x, int y, int face, const std::string& text, int bold, int defer);
// The plain face with the unit's display name; nothing for a unit record not in use.
void draw_unit_name_button(Display& d, const World& w, int x, int y, int unit, int bold, int defer);

// Straight onto the window, over the button's face; the back buffer keeps the button at rest.
void draw_button_pressed(Display& d, int x, int y);
void draw_button_released(Display& d, int x, int y);
void draw_wide_button_pressed(Display& d, int x, int y);
void draw_wide_button_released(Display& d, int x, int y);
void draw_text_button_pressed(Display& d, int x, int y);
void draw_text_button_released(Display& d, int x, int y);
void draw_double_wide_button_pressed(Display& d, int x, int y);
void draw_double_wide_button_released(Display& d, int x, int y);

// Opaque, into the caller's surface.
void draw_flag(Display& d, plat::Surface& dc, int flag, int x, int y, int small);
// Draws nothing for a flag of 72 or more.
void draw_flag_button(Display& d, int flag, int x, int y, int framed, int defer);

void draw_panel(Display& d, int x, int y, int w, int h, int style, int defer);
void draw_frame_bar(Display& d, int x, int y, int w, int defer);
void erase_to_background(Display& d, int x, int y, int w, int h, int defer);
void fill_back_buffer_rect(Display& d, int x, int y, int w, int h, uint32_t colour, int defer);
void frame_back_buffer_rect(Display& d, int x, int y, int w, int h, uint32_t colour, int defer);
void fill_dc_rect(plat::Surface& dc, int x, int y, int w, int h, uint32_t colour);

// The background texture aligned to `layout_origin` into r of the back buffer, tiled where
// the texture is smaller than the buffer.
void copy_background_texture(Display& d, plat::Rect r);
