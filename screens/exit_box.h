// The boxes whose only button is the exit button (briefings, properties, the about box):
// the button's hover and press, the box's loop and its ending.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "shell/modal.h"
#include "shell/shell.h"
#include "shell/status_lines.h"

inline constexpr const char* EXIT_BOX_HELP = "Click here to exit.";

// The hover texts at the mouse: over the exit button (25 x 25 at `exit`) the help
// "Click here to exit." and the finger cursor, elsewhere empty texts and no cursor.
StatusTexts exit_box_texts(const Shell& s, plat::Point exit);

// The loop of a drawn and presented box with its exit button at `exit`, and its ending. A left
// press on the button, Enter or Esc close the box; a left press elsewhere beeps; right presses
// are dropped. The lines the box opened with stay until the mouse changes what they say.
ScreenEnd run_exit_button_box(Shell& s, plat::Point exit);

// The last steps of drawing such a box: its exit button at `exit`, the message line and the
// help "Click here to exit.", presented. Answers `exit`.
plat::Point finish_exit_button_box(Shell& s, plat::Point exit, const std::string& message);
// The whole showing of a box that `draw` draws and presents (answering its exit button): the
// status lines and the backdrop of what is below are kept, then the loop runs.
void show_exit_button_box(Shell& s, plat::Point (*draw)(Shell&));
