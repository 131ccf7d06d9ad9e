/*
 * Draws a unit as a row of cells, gives the hover texts for the cell under the mouse and turns a
 * press into an outcome for the caller. The same tests decide how a cell is drawn and whether it
 * reacts: can_change_deployment for the mission, and can_edit_unit_entry outside play for the
 * location. A press passes from row to cell, and the CellPress that comes back is folded into a
 * RowPress. Repainting after a change is left to the caller, as UnitMissionList does by drawing
 * its list again.
 */
#include "screens/unit_rows.h"

#include "rules/deployment.h"
#include "screens/unit_texts.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"

namespace {

bool in_play() { return game_settings().program_mode == PROGRAM_MODE_GAME; }

}  // namespace

// A unit that is not alive leaves the row's pixels untouched, so clearing a former row is up to
// the caller.
void draw_unit_mission_row(Shell& s, int x, int y, int unit)
{
    Display& d = *s.display;
    World& w = *s.world;
    if (!is_unit_alive(w, unit, 0))
        return;
    const int bold = unit == w.current_unit ? 1 : 0;
    const int style = bold ? TEXT_BOLD : TEXT_NORMAL;
    draw_text_button(d, x, y, 0, std::string(display_unit_name(field_text(w.units[unit].name))), bold, 1);
    const std::string mission = get_unit_status_text(w, unit);
    // Plain text is centred in the cell a button would fill: 204 is 136 + 136 / 2, and the
    // location's 340 is 272 + 68.
    if (can_change_deployment(w, unit))
        draw_text_button(d, x + UNIT_ROW_MISSION_DX, y, 0, mission, bold, 1);
    else
        draw_text_centred(d, style, mission, x + 204, y + 4, 1);
    const std::string location = get_unit_location_text(w, unit);
    if (!in_play() && can_edit_unit_entry(w, unit)) {
        draw_text_button(d, x + UNIT_ROW_LOCATION_DX, y, 0, location, bold, 1);
    } else {
        draw_text_centred(d, style, location, x + 340, y + 4, 1);
        if (in_play())
            draw_unit_status_dot(d, w, x + 410, y + 5, unit, 1);
    }
    draw_text(d, style, get_unit_strength_line(w, unit), x + 416, y + 4, 1);
}

bool unit_mission_cell_texts(const World& w, int unit, StatusTexts& t)
{
    if (!can_change_deployment(w, unit))
        return false;
    t.help = get_unit_status_help(w, unit);
    t.message = get_unit_status_explanation(w, unit);
    t.cursor = plat::CursorId::finger;
    return true;
}

// The deployment test comes first, so a fixed mission shows no press look. Unchanged means the
// press was taken but change_unit_status reported no change.
CellPress press_unit_mission_cell(Shell& s, int x, int y, int unit)
{
    World& w = *s.world;
    if (!can_change_deployment(w, unit) ||
        !track_button_press(*s.display, x, y, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT, 1))
        return CellPress::missed;
    return change_unit_status(w, unit) ? CellPress::changed : CellPress::unchanged;
}

CellPress press_unit_location_cell(Shell& s, int x, int y, int unit)
{
    World& w = *s.world;
    if (in_play() || !can_edit_unit_entry(w, unit) ||
        !track_button_press(*s.display, x, y, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT, 1))
        return CellPress::missed;
    return edit_unit_entry_location(w, unit) ? CellPress::changed : CellPress::unchanged;
}

// Cells are tried from left to right, and the first that takes the press ends the search. Picked
// only reports the choice; selecting the unit is the caller's work.
RowPress press_unit_row(Shell& s, int x, int y, int unit, bool location)
{
    if (!is_unit_alive(*s.world, unit, 0))
        return RowPress::missed;
    if (track_button_press(*s.display, x, y, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT, 1))
        return RowPress::picked;
    CellPress p = press_unit_mission_cell(s, x + UNIT_ROW_MISSION_DX, y, unit);
    if (p == CellPress::missed && location)
        p = press_unit_location_cell(s, x + UNIT_ROW_LOCATION_DX, y, unit);
    switch (p) {
    case CellPress::changed: return RowPress::changed;
    case CellPress::unchanged: return RowPress::unchanged;
    default: return RowPress::missed;
    }
}

namespace {

ListScreenSpec unit_mission_list_spec()
{
    ListScreenSpec spec;
    spec.capacity = UNITS_PER_FORCE;
    spec.rows = 17;
    spec.row_height = UNIT_ROW_CELL_HEIGHT;
    spec.row_width = 584;
    spec.hold = {17, 50};
    // The rectangle runs from -9 to 289, the bottom of 17 rows of 17 pixels.
    spec.scrolling_rect = plat::Rect::xywh(0, -9, 584, 298);
    return spec;
}

}  // namespace

UnitMissionList::UnitMissionList(Shell& shell) : ListScreen(shell, unit_mission_list_spec()) {}

bool UnitMissionList::row_hover(StatusTexts& t) const
{
    const int r = row_under_mouse();
    const int unit = entry_of_row(r);
    if (!is_unit_alive(w, unit, 0))
        return false;
    const plat::Rect row = row_rect(r);
    if (is_mouse_in_rect(d, row.left, row.top, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT)) {
        t = unit_row_texts(unit);
        return true;
    }
    if (is_mouse_in_rect(d, row.left + UNIT_ROW_MISSION_DX, row.top, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT))
        return unit_mission_cell_texts(w, unit, t);
    return false;
}

// Each row does its own hit test, so the rows are asked in turn until one takes the press. An
// unchanged mission still counts as taken, but only a changed one needs the list drawn and
// presented.
bool UnitMissionList::press_row()
{
    for (int r = 0; r < spec.rows; ++r) {
        const int unit = entry_of_row(r);
        const plat::Rect row = row_rect(r);
        switch (press_unit_row(s, row.left, row.top, unit, false)) {
        case RowPress::missed: continue;
        case RowPress::picked: pick_unit(unit); return true;
        case RowPress::changed:
            draw_list();
            present_back_buffer(d);
            return true;
        case RowPress::unchanged: return true;
        }
    }
    return false;
}
