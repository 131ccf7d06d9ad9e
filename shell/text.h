// The two bitmap fonts (glyph cells, outline, highlight bar), the text primitives with their
// present rectangles and the two status lines of the screen or of the open dialog box.
#pragma once

#include <string>

#include "shell/display.h"

enum : int { TEXT_NORMAL = 0, TEXT_BOLD = 1, TEXT_NORMAL_HIGHLIGHT = 2, TEXT_BOLD_HIGHLIGHT = 3 };
inline constexpr int status_line_1 = 7;
inline constexpr int status_line_2 = 17;
inline constexpr size_t status_text_limit = 131;

// Top-left of the 8 x 8 glyph of character code c.
plat::Point glyph_origin(unsigned char c);

// Draws into `target`; presents nothing.
void draw_font_text(Display& d, plat::Surface& target, int style, const std::string& text, int x, int y);
void draw_text(Display& d, int style, const std::string& text, int x, int y, int defer);
void draw_normal_text(Display& d, const std::string& text, int x, int y, int defer);
void draw_bold_text(Display& d, const std::string& text, int x, int y, int defer);
void draw_highlighted_text(Display& d, const std::string& text, int x, int y, int defer);
void draw_text_centred(Display& d, int style, const std::string& text, int centre_x, int y, int defer);
void draw_normal_text_centred(Display& d, const std::string& text, int centre_x, int y, int defer);
void draw_bold_text_centred(Display& d, const std::string& text, int centre_x, int y, int defer);
void draw_highlighted_text_centred(Display& d, const std::string& text, int centre_x, int y, int defer);

void draw_status_line(Display& d, const std::string& text, int defer, int line_offset);
void draw_message_line(Display& d, const std::string& text, int defer);
void draw_help_line(Display& d, const std::string& text, int defer);
void show_message_line(Display& d, const std::string& text, int defer);
void show_help_line(Display& d, const std::string& text, int defer);
void draw_status_lines(Display& d, const std::string& message, const std::string& help);
void clear_status_lines(Display& d, int defer);
void restore_screen_after_dialog(Display& d);
