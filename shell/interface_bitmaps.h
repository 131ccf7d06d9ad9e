// The pictures loaded once at start-up with their slots, the back-buffer size they settle,
// the frame that follows the text contrast, the shared panel picture and deleting them all.
#pragma once

#include <string>

#include "shell/display.h"

// Memory from which the texture is stretched to a screen larger than 1152 x 864.
inline constexpr uint64_t stretch_memory_minimum = 0x1F00000;

// 1 when the texture and the frame were both loaded, else 0 (start-up then fails).
int load_interface_bitmaps(Display& d);
int scale_background_texture(Display& d, int w, int h);
void fit_back_buffer_to_screen(Display& d, int w, int h);
void sync_frame_to_interface_style(Display& d);
int load_panel_picture(Display& d, const std::string& name, int force);
// 1 when every deletion succeeded; empty slots are no failure.
int delete_all_bitmaps(Display& d);

// The file of a terrain picture by terrain id, empty where there is none.
const char* terrain_background_name(int terrain);
const char* terrain_overlay_name(int terrain);
