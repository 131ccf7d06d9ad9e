// The system message box where no main window exists yet (the launcher's questions, errors
// at start-up): our message box in a small window of its own, blocking until answered.
#pragma once

#include <optional>
#include <string>

#include "platform/message_box.h"

namespace plat {

// The button's result (box_result), or none when no box could be shown (no display).
// Enter answers the first button, Esc Cancel (or No, or OK, as message_box does).
std::optional<int> show_windowless_message_box(const std::string& caption, const std::string& text, BoxButtons buttons,
                                               BoxIcon icon);

}  // namespace plat
