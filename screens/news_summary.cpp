/*
 * Shows the game's news lines in a modal box. show_news_summary draws the whole screen into the
 * back buffer, presents it once and then leaves texts and press to run_screen until the screen
 * closes. The first visible line, top, is the state that scrolling changes; draw_list reads the
 * lines from the world again at each draw.
 */
#include "screens/news_summary.h"

#include <algorithm>
#include <string>

#include "screens/screen_kit.h"
#include "shell/buttons.h"
#include "shell/interface_bitmaps.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/world.h"

namespace {

constexpr int ROW_CHARS = 74;

// BUTTONS, TEXTS and the usable flags in texts() all follow this order.
enum Button { UP, DOWN, EXIT, BUTTON_COUNT };
constexpr ScreenButton BUTTONS[BUTTON_COUNT] = {{250, 344, 10}, {287, 344, 11}, {324, 344, 0}};
constexpr ButtonText TEXTS[BUTTON_COUNT] = {
    {"Click here to scroll the news list up. (Older news)", "This is the news up scroll button. (Older news)"},
    {"Click here to scroll the news list down. (Newer news)", "This is the news down scroll button. (Newer news)"},
    {"Click here to exit the news report.", "This is the exit button."},
};

// Keeps the stored count within the array, so a damaged value can not lead draw_list past the last
// news line.
int news_count(const World& w) { return std::clamp(int(w.news_count), 0, NEWS_LINE_COUNT); }

struct NewsSummary : ScreenState {
    plat::Point o{};
    int top = 0;

    Display& d() { return *s.display; }

    void draw_list(int defer)
    {
        Display& dd = d();
        const World& w = *s.world;
        // Picture or plain background, either one covers the earlier rows; without it, scrolled
        // text would be drawn over the old text.
        if (load_panel_picture(dd, "news", 0) && dd.panel_picture)
            copy_bitmap_to_back_buffer(dd, o.x + 8, o.y + 19, 592, 312, *dd.panel_picture, 0, 0, 1);
        else
            erase_to_background(dd, o.x + 8, o.y + 19, 596, 304, 1);
        for (int k = 0; k < NEWS_ROWS; ++k) {
            const int i = top + k;
            if (i >= news_count(w))
                break;
            const std::string_view line = field_text(w.news_lines[i].text);
            draw_normal_text_centred(dd, std::string(line.substr(0, ROW_CHARS)), o.x + 306, o.y + 27 + 19 * k, 1);
        }
        present_unless_deferred(dd, defer, o.x + 8, o.y + 27, 596, 304);
    }

    StatusTexts texts()
    {
        const World& w = *s.world;
        const bool usable[BUTTON_COUNT] = {top > 0, top < news_count(w) - NEWS_ROWS, true};
        return button_texts(s, o, BUTTONS, TEXTS, usable, BUTTON_COUNT);
    }

    bool press()
    {
        // The limit is worked out from the world at each press, and the list is redrawn and
        // presented after each step.
        if (press_scroll_buttons(s, o, BUTTONS[UP], BUTTONS[DOWN], top, news_summary_max_top(*s.world), {NEWS_ROWS, 5},
                                 [&] { draw_list(0); }))
            return true;
        // The table passed here starts at EXIT and holds one button, so the answer 0 means the
        // exit button, not UP.
        if (press_screen_button(s, o, &BUTTONS[EXIT], 1, 1) == 0) {
            close();
            return true;
        }
        return false;
    }
};

}  // namespace

int news_summary_first_top(const World& w) { return std::clamp(news_count(w) - NEWS_ROWS, 0, 484); }
int news_summary_max_top(const World& w) { return std::clamp(news_count(w) - NEWS_ROWS, 0, 485); }

void show_news_summary(Shell& s)
{
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    const std::string title = "NEWS SUMMARY - " + std::string(get_turn_date_text(w, w.current_turn(), 1));
    ScreenBox box(s, title, 612, 412, 31, 0);
    set_busy_cursor(s, 1);
    NewsSummary screen{{s}, box.origin(), news_summary_first_top(w)};
    screen.draw_list(1);
    draw_screen_buttons(s, screen.o, BUTTONS, BUTTON_COUNT);
    draw_message_line(*s.display, "Showing news summary.", 1);
    draw_help_line(*s.display, "Click here to exit.", 1);
    present_back_buffer(*s.display);
    set_busy_cursor(s, 0);
    run_screen(box, screen, Clicks::left_and_right);
}
