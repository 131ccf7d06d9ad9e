/*
 * Shows a long scenario text in a modal box beside its picture and runs the box's scroll and exit
 * buttons. The entry points choose the text and title and hand them to show_briefing_text, which
 * draws the box once and then runs the screen. The viewer's state is its pane: the scroll buttons
 * move the pane's top row, and that row in turn decides which of them is usable.
 */
#include "screens/briefing_viewer.h"

#include "rules/event_engine.h"
#include "screens/briefing_pane.h"
#include "screens/screen_kit.h"
#include "shell/map_view.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/services.h"
#include "world/world.h"

namespace {

enum Button { UP, DOWN, EXIT, BUTTON_COUNT };
constexpr ScreenButton BUTTONS[BUTTON_COUNT] = {{250, 344, 10}, {287, 344, 11}, {324, 344, 0}};
constexpr ButtonText TEXTS[BUTTON_COUNT] = {
    {"Click here to scroll the scenario briefing up.", "This is the scenario briefing up scroll button."},
    {"Click here to scroll the scenario briefing down.", "This is the scenario briefing down scroll button."},
    {"Click here to exit.", "This is the exit button."},
};

struct BriefingViewer : ScreenState {
    plat::Point o{};
    BriefingPane pane{};

    StatusTexts texts()
    {
        const bool usable[BUTTON_COUNT] = {pane.can_scroll(-1), pane.can_scroll(1), true};
        return button_texts(s, o, BUTTONS, TEXTS, usable, BUTTON_COUNT);
    }

    bool press()
    {
        if (press_scroll_buttons(s, o, BUTTONS[UP], BUTTONS[DOWN], pane.top, pane.layout.max_top, {BRIEFING_ROWS, 5},
                                 [&] { pane.draw(s, 0); }))
            return true;
        // The array passed here starts at EXIT and holds one button, so an answer of 0 means the
        // exit button and not UP.
        if (press_screen_button(s, o, &BUTTONS[EXIT], 1, 1) != 0)
            return false;
        close();
        return true;
    }
};

}  // namespace

void show_briefing_text(Shell& s, std::string_view text, const std::string& title)
{
    if (!s.world || !s.display)
        return;
    ScreenBox box(s, title, 612, 412, 31, 0);
    set_busy_cursor(s, 1);
    BriefingViewer screen{{s}, box.origin(), {}};
    const plat::Point o = screen.o;
    screen.pane.x = o.x + 20;
    // The 15 rows, 19 apart, take 285 pixels, so the text ends at 325, above the buttons at 344.
    screen.pane.y = o.y + 40;
    screen.pane.picture_x = o.x + 312;
    screen.pane.show(s, s.world->header, text, 1);
    draw_screen_buttons(s, o, BUTTONS, BUTTON_COUNT);
    clear_status_lines(*s.display, 1);
    present_back_buffer(*s.display);
    set_busy_cursor(s, 0);
    run_screen(box, screen, Clicks::left_and_right);
}

void show_scenario_briefing(Shell& s)
{
    if (!s.world)
        return;
    const scenario_header& h = s.world->header;
    show_briefing_text(s, field_text(h.briefing), "SCENARIO BRIEFING - " + std::string(field_text(h.title)));
    // show_briefing_text cleared the status lines, so they are refreshed after it returns.
    refresh_status_lines(s);
}

std::string_view get_outcome_text(const World& w, int outcome)
{
    if (outcome < 0 || outcome > 2)
        outcome = 2;
    return field_text(w.header.outcome_text[outcome]);
}

void show_end_of_scenario(Shell& s)
{
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    if (game_settings().program_mode == PROGRAM_MODE_GAME)
        draw_map_hexes(*s.display, w, MAP_FILTER_UNITS);
    // Puts the redrawn map on the screen before the box opens over it.
    present_back_buffer(*s.display);
    show_briefing_text(s, get_outcome_text(w, get_victory_outcome(w)), "END OF SCENARIO");
}
