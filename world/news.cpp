/*
 * Keeps the list of dated news lines in World. Both posting functions end in post_news_line, which
 * needs a non-null message and leaves that test to them; it makes room at the end of the list,
 * then writes the date and the shortened text there.
 */
#include "world/news.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "world/calendar.h"
#include "world/helpers.h"

namespace {

// The debug news mode: off for the whole run.
constexpr int debug_news_mode = 0;

bool mentions_debug(const char* message)
{
    static constexpr char word[] = "debug";
    std::size_t n = std::strlen(message);
    // The bound keeps the five-character window inside the message, so "Debugger" matches at 0 and
    // a text under five characters never enters the loop.
    for (std::size_t i = 0; i + 5 <= n; ++i) {
        std::size_t k = 0;
        while (k < 5 && std::tolower(static_cast<unsigned char>(message[i + k])) == word[k])
            ++k;
        if (k == 5)
            return true;
    }
    return false;
}

void post_news_line(World& w, const char* message)
{
    if (w.news_count < 0 || w.news_count > NEWS_LINE_COUNT)
        w.news_count = clamp_int(w.news_count, 0, NEWS_LINE_COUNT);
    if (w.news_count < NEWS_LINE_COUNT) {
        ++w.news_count;
    } else {
        // news_count stays at NEWS_LINE_COUNT here, so the write below replaces the last line,
        // already copied one place up.
        std::memmove(&w.news_lines[0], &w.news_lines[1], sizeof(news_line) * (NEWS_LINE_COUNT - 1));
    }
    char buffer[132];
    set_field_text(buffer, std::string_view(message, strnlen(message, 131)));
    text132 cut = shorten_text(buffer, 63);
    text132 date = get_turn_date_text(w, w.current_turn(), 0);
    set_field_text(w.news_lines[w.news_count - 1].text, format_text("%s: %s", date.c_str(), cut.c_str()));
}

}  // namespace

void add_news_line(World& w, const char* message)
{
    if (!message)
        return;
    if (!debug_news_mode && mentions_debug(message))
        return;
    post_news_line(w, message);
}

void add_debug_news_line(World& w, const char* message)
{
    if (debug_news_mode && message)
        post_news_line(w, message);
}

void clear_news(World& w)
{
    w.news_count = 0;
    for (news_line& line : w.news_lines)
        std::memset(line.text, 0, sizeof line.text);
}
