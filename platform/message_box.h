// The system message box: caption, text lines, an icon and OK / Yes / No / Cancel buttons,
// answered by click, Enter (the focused button), Esc (Cancel, or OK when it is the only one)
// and the buttons' access letters.
#pragma once

#include <string>

#include "platform/widgets.h"

namespace plat {

enum class BoxButtons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class BoxIcon { none, question, stop, warning, information };

// Results, the classic numbers.
namespace box_result {
inline constexpr int ok = 1;
inline constexpr int cancel = 2;
inline constexpr int yes = 6;
inline constexpr int no = 7;
}  // namespace box_result

// Text lines are separated by "\n". A box ended from outside (quit, close, a command, a
// resize) answers Cancel when it has it, else No, else OK.
int message_box(WidgetHost& h, const std::string& caption, const std::string& text, BoxButtons buttons,
                BoxIcon icon = BoxIcon::none);

}  // namespace plat
