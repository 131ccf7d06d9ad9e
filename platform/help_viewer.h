// The help viewer over our help file: UTF-8 text where a line "# Topic" starts a topic.
// It opens at its topics list; the selected topic's text is shown beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets.h"

namespace plat {

struct HelpTopic {
    std::string title;
    std::vector<std::string> lines;
};

// Text before the first heading becomes a topic "Introduction" when it holds anything.
std::vector<HelpTopic> parse_help(std::string_view utf8);

// Help files larger than this are refused.
inline constexpr size_t help_file_limit = 1 << 20;

// Shows the file (a relative path resolves against the current directory, any letter case)
// until Esc, Close or an outside message. False, with a message box and the reason, when the
// file cannot be read.
bool show_help(WidgetHost& h, const std::string& path, std::string* error = nullptr);

}  // namespace plat
