/*
 * Presents the current force's air situation in two ways. The briefing box turns world figures
 * into nine lines of text, three to a panel, with the enemy's losses scaled by a random factor
 * that is held in one static object shared by the whole program. The unit report is a scrolling
 * list that collects the force's living air units, draws them as mission rows and adds a hover
 * text with their ratings. Both read the force from the world's current_force.
 */
#include "screens/air_reports.h"

#include "rules/combat_support.h"
#include "screens/exit_box.h"
#include "screens/unit_rows.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/strength.h"
#include "world/unit_types.h"

EnemyAirLossFactor& enemy_air_loss_factor()
{
    static EnemyAirLossFactor f;
    return f;
}

// Keeps the factor steady within a turn, so opening the briefing twice shows the same enemy
// losses. A factor of 0 means none has been drawn yet, which covers a first call on a turn that
// equals the stored default of 0.
int current_enemy_air_loss_factor(const World& w)
{
    EnemyAirLossFactor& f = enemy_air_loss_factor();
    if (w.current_turn() != f.turn || f.factor == 0) {
        f.turn = w.current_turn();
        f.factor = cosmetic_random_in_range(3, 5);
    }
    return f.factor;
}

// An invalid force gives an empty list, because force and 1 - force index the per-side arrays
// below.
std::vector<std::string> air_briefing_lines(const World& w, int force, int loss_factor)
{
    if (!is_in_range(force, 0, FORCE_COUNT - 1))
        return {};
    const int enemy = 1 - force;
    const auto lost = [](int64_t n, const char* what) {
        // The count arrives as 64 bits and is clamped to the int range before the cast, so a
        // scaled loss cannot wrap round to a negative number.
        const text132 count = format_count_or_word(int(std::clamp<int64_t>(n, 0, INT32_MAX)), "No");
        return std::string(format_text("%s %s.", count.c_str(), what));
    };
    const auto superiority = [&](const char* what, int side) {
        const int64_t s = peek_air_superiority_strength(w, side);
        // Rounds up to whole steps of 200: a strength of 1 or 200 shows as 1, 201 shows as 2, and
        // only 0 shows as 0.
        return std::string(format_text("%s %d.", what, int((s + 199) / 200)));
    };
    const auto interdiction = [&](const char* what, int side) {
        return std::string(format_text("%s %d%%", what, w.theater_interdiction[side]));
    };
    return {
        "Aircraft Losses",
        lost(w.aircraft_lost[force], "friendly aircraft have been destroyed this turn"),
        lost(int64_t(w.aircraft_lost[enemy]) * loss_factor / 2, "enemy aircraft have been destroyed this turn"),
        "Air Superiority",
        superiority("Our Theater Air Superiority strength is", force),
        superiority("Enemy Theater Air Superiority strength is", enemy),
        "Interdiction",
        interdiction("Our Theater Interdiction level is", force),
        interdiction("Enemy Theater Interdiction level is", enemy),
    };
}

plat::Point draw_air_briefing(Shell& s)
{
    Display& d = *s.display;
    const World& w = *s.world;
    const int factor = current_enemy_air_loss_factor(w);
    int x = 0, y = 0, bw = 480, bh = 204;
    open_dialog_box(s, "AIR BRIEFING", x, y, bw, bh, 0, 1, 1, 1);
    set_busy_cursor(s, 1);
    const int cx = x + bw / 2;
    const std::vector<std::string> lines = air_briefing_lines(w, w.current_force, factor);
    // The sunken panels go down first because the text is drawn on top of them.
    for (int g = 0; g < 3; ++g)
        draw_panel(d, x + 16, y + 24 + 43 * g, bw - 32, 37, PANEL_SUNK, 1);
    for (int i = 0; i < int(lines.size()); ++i) {
        const int g = i / 3, ty = y + 29 + 43 * g + 9 * (i % 3);
        draw_text_centred(d, i % 3 == 0 ? TEXT_BOLD : TEXT_NORMAL, lines[size_t(i)], cx, ty, 1);
    }
    const plat::Point exit = finish_exit_button_box(s, {x + (bw - 25) / 2, y + bh - 37}, "Showing air report.");
    set_busy_cursor(s, 0);
    return exit;
}

void show_air_briefing(Shell& s) { show_exit_button_box(s, draw_air_briefing); }

AirUnitScreen::AirUnitScreen(Shell& shell) : UnitMissionList(shell) {}

std::vector<ListButton> AirUnitScreen::buttons() const
{
    return {
        {10, ListButtonRole::scroll_up, "Click here to scroll air unit list up.",
         "This is the air unit list up scroll button."},
        {11, ListButtonRole::scroll_down, "Click here to scroll air unit list down.",
         "This is the air unit list down scroll button."},
        {0, ListButtonRole::exit, "Click here to exit the air unit report.", "This is the exit button."},
    };
}

// Refills the list from scratch by scanning the current force's block of unit numbers. The scroll
// limit is set last because it depends on how many entries were appended; an invalid force leaves
// the list empty.
void AirUnitScreen::build_list()
{
    clear_entries();
    const int force = w.current_force;
    if (is_in_range(force, 0, FORCE_COUNT - 1))
        for (int unit = first_unit_of_force(force); unit < first_unit_of_force(force) + UNITS_PER_FORCE; ++unit)
            if (is_unit_alive(w, unit, 1) && is_air_unit(w, unit))
                append_entry(unit);
    st.max_first_row = list_max_first_row(st.entry_count, spec.rows, spec.capacity);
}

void AirUnitScreen::draw_list()
{
    // The erased area starts 17 pixels above the list so that it also takes in the heading line.
    erase_to_background(d, st.list_x, st.list_y - 17, 584, 302, 1);
    draw_bold_text(d, "       Unit            Mission         Location          Unit Info", st.list_x, st.list_y - 14,
                   1);
    for (int r = 0; r < spec.rows; ++r) {
        const plat::Rect row = row_rect(r);
        draw_unit_mission_row(s, row.left, row.top, entry_of_row(r));
    }
}

// The base class gets the first say, so its cells keep their own texts; only when it declines is
// the ratings strip tried. A row without a living unit answers false before any rating is read.
bool AirUnitScreen::row_hover(StatusTexts& t) const
{
    if (UnitMissionList::row_hover(t))
        return true;
    const int r = row_under_mouse();
    const int unit = entry_of_row(r);
    const plat::Rect row = row_rect(r);
    if (!is_unit_alive(w, unit, 0) ||
        !is_mouse_in_rect(d, row.left + UNIT_ROW_LOCATION_DX, row.top, 408, UNIT_ROW_CELL_HEIGHT))
        return false;
    // The ratings strip leaves the cursor as it is.
    t.help =
        std::string(format_text("%s:%d, %s:%d, %s:%d.", "Anti air (high)", get_unit_rating(w, unit, 2),
                                "Anti personnel", get_unit_rating(w, unit, 1), "Defense", get_unit_rating(w, unit, 4)));
    t.message = unit_row_texts(unit).message;
    t.cursor = s.current_cursor;
    return true;
}

void show_air_unit_report(Shell& s)
{
    // Without a world or a display there is nothing to list or draw on, so the request is silently
    // dropped.
    if (!s.world || !s.display)
        return;
    AirUnitScreen screen(s);
    screen.show();
}
