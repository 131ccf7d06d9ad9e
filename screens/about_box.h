// The about box: the product picture, the version and credit lines, and the size of the main
// window.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "shell/shell.h"

// The five lines under the picture; the last names the window's outer size.
std::vector<std::string> about_box_lines(plat::Size outer);
// The box drawn and presented (its backdrop saved); answers where its exit button is.
plat::Point draw_about_box(Shell& s);
void show_about_box(Shell& s);
