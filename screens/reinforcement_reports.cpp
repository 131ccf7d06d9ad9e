/*
 * Fills and draws two scrolling lists for w.current_force, one chosen by unit flags and one worked
 * out from entry turns and withdrawal events. In both, build_list gathers the entries and sets the
 * scroll limit, and draw_list paints the headings and passes each visible row to draw_row. The
 * second list gets its content from list_expected_reinforcements, and
 * describe_expected_reinforcement turns one result into column texts; neither needs a screen. The
 * show functions create a screen as a local object and run it until it returns.
 */
#include "screens/reinforcement_reports.h"

#include <algorithm>

#include "rules/deployment.h"
#include "screens/unit_rows.h"
#include "screens/unit_texts.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hit_test.h"
#include "shell/interface_bitmaps.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/events.h"
#include "world/helpers.h"
#include "world/oob.h"

namespace {

// A force's units fill one unbroken block of UNITS_PER_FORCE indexes, so the result is in
// ascending index order. A force out of range gives an empty list.
std::vector<int> units_of_force(int force)
{
    std::vector<int> units;
    if (is_in_range(force, 0, FORCE_COUNT - 1))
        for (int unit = first_unit_of_force(force); unit < first_unit_of_force(force) + UNITS_PER_FORCE; ++unit)
            units.push_back(unit);
    return units;
}

std::string display_name(const World& w, int unit)
{
    return std::string(display_unit_name(field_text(w.units[unit].name)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Recent reinforcements and withdrawals
// ---------------------------------------------------------------------------

namespace {

bool arrived(const World& w, int unit) { return (w.units[unit].flags & UNIT_FLAG_ARRIVED) != 0; }

}  // namespace

RecentReinforcementsScreen::RecentReinforcementsScreen(Shell& shell) : UnitMissionList(shell) {}

std::vector<ListButton> RecentReinforcementsScreen::buttons() const
{
    return {
        {10, ListButtonRole::scroll_up, "Click here to scroll unit list up.",
         "This is the unit list up scroll button."},
        {11, ListButtonRole::scroll_down, "Click here to scroll unit list down.",
         "This is the unit list down scroll button."},
        {0, ListButtonRole::exit, "Click here to exit the reinforcement and withdrawal report.",
         "This is the exit button."},
    };
}

// The 0 passed to is_unit_alive accepts units off the map too, since a withdrawn unit need not be
// on it. The scroll limit is set last because it depends on the final entry count.
void RecentReinforcementsScreen::build_list()
{
    clear_entries();
    for (const int unit : units_of_force(w.current_force))
        if (is_unit_alive(w, unit, 0) && (w.units[unit].flags & (UNIT_FLAG_ARRIVED | UNIT_FLAG_WITHDRAWN)))
            append_entry(unit);
    st.max_first_row = list_max_first_row(st.entry_count, spec.rows, spec.capacity);
}

void RecentReinforcementsScreen::draw_list()
{
    // The erased area starts 17 pixels above the first row, so the headings drawn 14 above it are
    // cleared along with the rows.
    erase_to_background(d, st.list_x, st.list_y - 17, 584, 304, 1);
    draw_bold_text(d, "       Unit           Status          Location            Unit Info", st.list_x, st.list_y - 14,
                   1);
    for (int r = 0; r < spec.rows; ++r)
        draw_row(r);
}

void RecentReinforcementsScreen::draw_row(int row)
{
    const int unit = entry_of_row(row);
    if (!is_unit_alive(w, unit, 0))
        return;
    const plat::Rect r = row_rect(row);
    // The world's current unit stands out in bold, both as a button and as plain text.
    const int bold = unit == w.current_unit ? 1 : 0;
    const int style = bold ? TEXT_BOLD : TEXT_NORMAL;
    const std::string status = get_unit_status_text(w, unit);
    // A unit with both flags takes this branch. Its name is a button, but its status is one only
    // where can_change_deployment accepts the unit. A unit that has only withdrawn gets name and
    // status as plain text and no location.
    if (arrived(w, unit)) {
        draw_text_button(d, r.left, r.top, 0, display_name(w, unit), bold, 1);
        if (can_change_deployment(w, unit))
            draw_text_button(d, r.left + UNIT_ROW_MISSION_DX, r.top, 0, status, bold, 1);
        else
            draw_text_centred(d, style, status, r.left + 204, r.top + 4, 1);
        draw_text_centred(d, style, get_unit_location_text(w, unit), r.left + 340, r.top + 4, 1);
    } else {
        draw_text_centred(d, style, display_name(w, unit), r.left + 68, r.top + 4, 1);
        draw_text_centred(d, style, status, r.left + 204, r.top + 4, 1);
    }
    draw_unit_label(d, w, r.left + 500, r.top + 4, unit, style, 1);
}

void show_recent_reinforcements_report(Shell& s)
{
    if (!s.world || !s.display)
        return;
    RecentReinforcementsScreen screen(s);
    screen.show();
}

// ---------------------------------------------------------------------------
// Expected reinforcements
// ---------------------------------------------------------------------------

std::vector<ExpectedReinforcement> list_expected_reinforcements(const World& w, int force)
{
    std::vector<ExpectedReinforcement> list;
    // Marks by unit index what is already in the list, so the event pass can't add a second line
    // for a unit found waiting to enter or named by an earlier event.
    std::vector<bool> listed(MAX_UNITS, false);
    for (const int unit : units_of_force(force))
        if (is_unit_alive(w, unit, 0) && w.units[unit].status == UNIT_STATUS_ENTRY_TURN) {
            list.push_back({unit, w.units[unit].entry_turn});
            listed[size_t(unit)] = true;
        }
    // Several events may name one unit: its first withdrawal counts.
    for (int e = 0; e < EVENT_COUNT && int(list.size()) < UNITS_PER_FORCE; ++e) {
        const event_record& ev = w.events[e];
        // Only an active event that fires on a turn has a date to put in the timetable. For a
        // withdrawal, `value` is the unit and `turn` the date.
        if (!is_event_active(w, e) || ev.trigger != EVENT_TRIGGER_TURN || ev.effect != EVENT_EFFECT_WITHDRAW_UNIT)
            continue;
        const int unit = ev.value;
        // Events are taken in index order, so "first" is the lowest index: if event 3 withdraws a
        // unit on turn 8 and event 7 names it again for turn 12, the line says 8.
        if (!is_unit_alive(w, unit, 1) || get_unit_side(unit) != force || listed[size_t(unit)])
            continue;
        list.push_back({unit, ev.turn});
        listed[size_t(unit)] = true;
    }
    // Each unit occurs once, so comparing turn and then unit leaves no ties and the order is fully
    // determined.
    std::sort(list.begin(), list.end(), [](const ExpectedReinforcement& a, const ExpectedReinforcement& b) {
        return a.turn != b.turn ? a.turn < b.turn : a.unit < b.unit;
    });
    return list;
}

ExpectedReinforcementRow describe_expected_reinforcement(const World& w, const ExpectedReinforcement& e)
{
    ExpectedReinforcementRow row;
    if (!is_unit_defined(w, e.unit))
        return row;
    const unit_record& u = w.units[e.unit];
    // Stored turns count from 0, shown ones from 1. With current turn 4, a stored 3 is raised to 5
    // and shown as 6, while a stored 9 stays and is shown as 10.
    const int t = clamp_int(e.turn, w.current_turn() + 1, 999);
    // Decides both hex and note: a unit on the map is there to be withdrawn and shows its
    // position, one off the map is awaited and shows its target hex.
    const bool on_map = is_unit_alive(w, e.unit, 1) != 0;
    row.turn = std::to_string(t + 1);
    row.date = std::string(get_turn_date_text(w, t, 0));
    row.location = std::string(on_map ? format_text("%d,%d", u.x, u.y) : format_text("%d,%d", u.target_x, u.target_y));
    // The index is checked before the formation table is read, because a unit may belong to no
    // formation.
    const int n = get_unit_formation(w, e.unit);
    const std::string formation =
        is_in_range(n, 0, FORMATIONS_PER_FORCE - 1)
            ? std::string(display_unit_name(field_text(w.formations[get_unit_side(e.unit)][n].name)))
            : std::string("[unassigned]");
    row.name = std::string(display_unit_name(formation + "," + std::string(field_text(u.name))));
    if (on_map)
        row.note = "(Withdraws)";
    else if (u.flags & UNIT_FLAG_RECONSTITUTED)
        row.note = "(Reconstituted)";
    return row;
}

namespace {

ListScreenSpec expected_spec()
{
    ListScreenSpec spec;
    spec.capacity = UNITS_PER_FORCE;
    spec.rows = 16;
    spec.row_height = 19;
    spec.row_width = 584;
    spec.hold = {16, 50};
    // Starts 9 pixels above the first row and ends at -9 + 313 = 304, the bottom of 16 rows of 19
    // pixels.
    spec.scrolling_rect = plat::Rect::xywh(0, -9, 584, 313);
    return spec;
}

}  // namespace

ExpectedReinforcementsScreen::ExpectedReinforcementsScreen(Shell& shell) : ListScreen(shell, expected_spec()) {}

std::vector<ListButton> ExpectedReinforcementsScreen::buttons() const
{
    return {
        {10, ListButtonRole::scroll_up, "Click here to scroll reinforcement list up.",
         "This is the reinforcement list up scroll button."},
        {11, ListButtonRole::scroll_down, "Click here to scroll reinforcement list down.",
         "This is the reinforcement list down scroll button."},
        {0, ListButtonRole::exit, "Click here to exit reinforcement report.", "This is the exit button."},
    };
}

void ExpectedReinforcementsScreen::build_list()
{
    clear_entries();
    timetable_ = list_expected_reinforcements(w, w.current_force);
    // Entries are appended in timetable order, so one index serves both. An entry holds just the
    // unit; its turn has to be looked up in timetable_.
    for (const ExpectedReinforcement& e : timetable_)
        append_entry(e.unit);
    st.max_first_row = list_max_first_row(st.entry_count, spec.rows, spec.capacity);
}

void ExpectedReinforcementsScreen::draw_list()
{
    // Erasing first leaves a clean list area even when the picture can't be loaded.
    erase_to_background(d, st.list_x, st.list_y - 19, 584, 313, 1);
    if (load_panel_picture(d, "reinforcements", 0) && d.panel_picture)
        copy_bitmap_to_back_buffer(d, st.x + 10, st.list_y - 19, 592, 312, *d.panel_picture, 0, 0, 1);
    draw_bold_text(d, "Turn    Date    Location           Unit Name                Unit Info", st.list_x,
                   st.list_y - 14, 1);
    for (int r = 0; r < spec.rows; ++r)
        draw_row(r);
}

void ExpectedReinforcementsScreen::draw_row(int row)
{
    // Indexes timetable_ directly, so the bounds check below also covers rows past the end of a
    // short list.
    const int e = st.first_row + row;
    if (row < 0 || row >= spec.rows || e < 0 || e >= int(timetable_.size()))
        return;
    const int unit = timetable_[size_t(e)].unit;
    if (!is_unit_alive(w, unit, 0))
        return;
    const int y = row_rect(row).top, x = st.list_x;
    const ExpectedReinforcementRow text = describe_expected_reinforcement(w, timetable_[size_t(e)]);
    draw_normal_text_centred(d, text.turn, x + 16, y, 1);
    draw_normal_text_centred(d, text.date, x + 78, y, 1);
    draw_normal_text_centred(d, text.location, x + 158, y, 1);
    draw_normal_text_centred(d, text.name, x + 318, y, 1);
    // An empty note means an awaited unit that isn't reconstituted; its label takes the note's
    // column.
    if (text.note.empty())
        draw_unit_label(d, w, x + 518, y, unit, TEXT_NORMAL, 1);
    else
        draw_normal_text_centred(d, text.note, x + 518, y, 1);
}

void show_expected_reinforcements(Shell& s)
{
    if (!s.world || !s.display)
        return;
    ExpectedReinforcementsScreen screen(s);
    screen.show();
}
