/*
 * Turns the state of the world into twenty lines of text seen from the current force, and shows
 * them in five panels until the player leaves. get_situation_lines builds the text without
 * touching the screen, and PANELS says which slice of it goes in which panel. The victory helpers
 * turn one signed balance into the viewing force's own, then into a level and a sentence.
 */
#include "screens/situation_briefing.h"

#include <algorithm>
#include <cstdint>

#include "rules/event_engine.h"
#include "rules/supply.h"
#include "screens/screen_kit.h"
#include "shell/buttons.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/world.h"

namespace {

constexpr ScreenButton EXIT_BUTTON = {293, 344, 0};

// The panels: top, height, heading, and the y of each of their lines.
struct Panel {
    int top, height;
    const char* heading;
    // An index into the array from get_situation_lines, not a screen position; the y of a line is
    // worked out when it is drawn.
    int first_line, line_count;
};
// The slices are 0-3, 4-8, 9-12, 13-16 and 17-19, which together cover the 20 lines. Adding a line
// to one panel means moving first_line in the panels after it.
constexpr Panel PANELS[5] = {
    {24, 55, "Calendar", 0, 4},  {85, 64, "Force", 4, 5},     {155, 55, "Special Weapons", 9, 4},
    {216, 55, "Theater", 13, 4}, {277, 46, "Victory", 17, 3},
};

std::string line(const char* f, const char* a, int n, const char* b) { return std::string(format_text(f, a, n, b)); }
std::string line(const char* f, const char* a, int n) { return std::string(format_text(f, a, n)); }
std::string line(const char* f, const char* a, int n, int m) { return std::string(format_text(f, a, n, m)); }

struct SituationBriefing : ScreenState {
    plat::Point o{};

    StatusTexts texts()
    {
        if (is_mouse_on(s, o, EXIT_BUTTON))
            return {"Click here to exit.", "This is the exit button.", plat::CursorId::finger};
        return {};
    }
    bool press()
    {
        // A miss answers false, which run_screen passes on as a press that hit nothing. The table
        // has one button, so a hit is index 0.
        if (press_screen_button(s, o, &EXIT_BUTTON, 1, 1) != 0)
            return false;
        close();
        return true;
    }
};

}  // namespace

const char* get_victory_verdict(int64_t level)
{
    static constexpr const char* verdicts[7] = {
        "This is an overwhelming defeat.",  "This is a significant defeat.",
        "This is a marginal defeat.",       "This is a draw.",
        "This is a marginal victory.",      "This is a significant victory.",
        "This is an overwhelming victory.",
    };
    // Clamping before the shift keeps the index within 0..6: level -5 becomes -3 and reads entry
    // 0, level 0 reads entry 3, the draw.
    return verdicts[std::clamp<int64_t>(level, -3, 3) + 3];
}

int get_victory_balance_of(const World& w, int force)
{
    const int b = get_victory_balance(w);
    // The balance is kept from the side of force index 1, so index 0 sees it negated. INT32_MIN
    // has no positive counterpart in 32 bits, so it becomes INT32_MAX instead of overflowing.
    return force == 1 ? b : (b == INT32_MIN ? INT32_MAX : -b);
}

std::string get_victory_level_text(const World& w, int force)
{
    // The first sum is widened before the addition, so two large totals cannot overflow an int.
    const int64_t held = int64_t(sum_held_objective_values(w, 0)) + sum_held_objective_values(w, 1);
    return get_victory_verdict(get_victory_level(get_victory_balance_of(w, force), held));
}

std::array<std::string, SITUATION_LINE_COUNT> get_situation_lines(const World& w)
{
    // The mask keeps the index at 0 or 1 whatever current_force holds, and e is then the opponent.
    const int f = w.current_force & 1, e = 1 - f;
    // Turns are stored from 0 and shown from 1. With turn 4 and last 9 the panel says turn 5,
    // ending on turn 10, with 6 remaining, as the current turn is counted.
    const int turn = w.current_turn(), last = w.calendar.last_turn;
    const auto date = [&](int t) { return std::string(get_turn_date_text(w, t, 1)); };
    const auto yes_no = [](int32_t flag, const char* yes, const char* no) { return std::string(flag ? yes : no); };
    const auto capacity = [&](const char* what, const transport_capacity& c) {
        return line("%s %d/%d.", what, c.available, c.capacity);
    };
    // The victory account, each figure once: the map's objectives are summed for every one.
    const int held[FORCE_COUNT] = {sum_held_objective_values(w, 0), sum_held_objective_values(w, 1)};
    const auto objectives = [&](const char* held_text, const char* penalty, int force) {
        return std::string(
            format_text("%s %d, %s %d.", held_text, held[force], penalty, get_loss_victory_points(w, force)));
    };
    const int balance = get_victory_balance_of(w, f);
    const char* verdict = get_victory_verdict(get_victory_level(balance, int64_t(held[0]) + held[1]));
    const int bonus = get_transport_supply_bonus(w, f);
    // Entry 0 decides whether the stockpile is shown and is also the figure after the slash:
    // entries 5 and 3 print as 3/5, while 0 in the first gives the "not using" sentence.
    const int32_t* nuclear = w.nuclear_attacks[f];
    // The order here must match the slices in PANELS, which pick lines by position alone.
    return {
        std::string(format_text("%s %s.", "Current Player:", std::string(field_text(w.forces[f].name)).c_str())),
        line("%s %d (%s).", "This is turn", turn + 1, date(turn).c_str()),
        line("%s %d (%s).", "This game should end on turn", last + 1, date(last).c_str()),
        line("%s %d.", "Approximate turns remaining:", last - turn + 1),
        line("%s %d%%", "Our overall force proficiency is", w.forces[f].proficiency),
        line("%s %d.", "Our nominal force supply capability is", w.forces[f].supply),
        line("%s %d.", "Supply enhancement due to force transport asset sharing is", bonus),
        line("%s %d%%", "Enemy interdiction reduces our supply capability by",
             get_interdiction_supply_loss(w.theater_interdiction[e])),
        line("%s %d.", "Our effective supply capability is", get_effective_supply(w, f, w.theater_interdiction[e])),
        yes_no(w.chemicals_used[f], "Our forces are using gas.", "Our forces are not using gas."),
        yes_no(w.chemicals_used[e], "Enemy forces are using gas.", "Enemy forces are not using gas."),
        nuclear[0] ? line("%s %d/%d.", "Our atomic bomb stockpile:", nuclear[1], nuclear[0])
                   : std::string("Our forces are not using atom bombs."),
        yes_no(w.nuclear_used[e], "Enemy forces are using atom bombs.", "Enemy forces are not using atom bombs."),
        line("%s %d%%", "Our theater reconnaissance capability is", w.theater_recon[f]),
        capacity("Our air transport capacity is", w.air_transport[f]),
        capacity("Our sea transport capacity is", w.sea_transport[f]),
        capacity("Our rail transport capacity is", w.rail_transport[f]),
        objectives("Enemy held objectives value:", "Enemy loss penalty:", e),
        objectives("Friendly held objectives value:", "Friendly loss penalty:", f),
        line("%s %d. %s", "Our victory level is", balance, verdict),
    };
}

void show_situation_briefing(Shell& s)
{
    if (!s.world || !s.display)
        return;
    {
        Display& d = *s.display;
        // The box lives in an inner scope so that its destructor has closed it before the status
        // lines are refreshed below.
        ScreenBox box(s, "SITUATION BRIEFING", 612, 412, 31, 0);
        set_busy_cursor(s, 1);
        SituationBriefing screen{{s}, box.origin()};
        const plat::Point o = screen.o;
        const auto lines = get_situation_lines(*s.world);
        for (const Panel& p : PANELS) {
            draw_panel(d, o.x + 16, o.y + p.top, 580, p.height, PANEL_SUNK, 1);
            draw_bold_text_centred(d, p.heading, o.x + 306, o.y + p.top + 5, 1);
            // Lines sit 9 apart below the heading: the third Calendar line is at 24 + 14 + 18 = 56
            // from the box's top.
            for (int k = 0; k < p.line_count; ++k)
                draw_normal_text_centred(d, lines[size_t(p.first_line + k)], o.x + 306, o.y + p.top + 14 + 9 * k, 1);
        }
        draw_screen_buttons(s, o, &EXIT_BUTTON, 1);
        draw_message_line(d, "Showing situation briefing.", 1);
        draw_help_line(d, "Click here to exit.", 1);
        present_back_buffer(d);
        // The busy cursor covers the building and drawing, and must be gone before the loop waits
        // for the player.
        set_busy_cursor(s, 0);
        run_screen(box, screen, Clicks::left);
    }
    if (s.modal_loop_active)
        refresh_status_lines(s);
}
