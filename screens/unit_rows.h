// The row of a live unit in the lists that change missions in place (air units, the
// formation report, recent reinforcements): its cells, their hover texts and their presses.
#pragma once

#include "platform/geometry.h"
#include "screens/list_screen.h"
#include "shell/shell.h"
#include "shell/status_lines.h"

inline constexpr int UNIT_ROW_CELL_WIDTH = 136;
inline constexpr int UNIT_ROW_CELL_HEIGHT = 17;
inline constexpr int UNIT_ROW_MISSION_DX = 136;
inline constexpr int UNIT_ROW_LOCATION_DX = 272;

// The name button, the mission word (a button while the unit's mission can change), the
// location (a button in the editors while the entry can be edited; in play with the status
// dot) and the strength line, at the row's top-left; bold for the current unit.
void draw_unit_mission_row(Shell& s, int x, int y, int unit);

// The mission cell's texts while the unit's mission can change; false otherwise.
bool unit_mission_cell_texts(const World& w, int unit, StatusTexts& t);

enum class CellPress { missed, unchanged, changed };
// A press on the mission cell at (x, y) of a unit whose mission can change, with the press
// look: its status button. Missed when the unit cannot change or the press is elsewhere.
CellPress press_unit_mission_cell(Shell& s, int x, int y, int unit);
// A press on the location cell at (x, y) of a reinforcement whose entry can be edited (the
// editors only): its entry hex is asked.
CellPress press_unit_location_cell(Shell& s, int x, int y, int unit);

enum class RowPress { missed, picked, unchanged, changed };
// A press on the row of a live unit at (x, y): its name cell (with the press look) picks it;
// else its mission cell, and with `location` its location cell, as above.
RowPress press_unit_row(Shell& s, int x, int y, int unit, bool location);

// A list of 17 such rows of 17 pixels (air units, recent reinforcements): the name cell picks
// its unit, the mission cell changes the mission in place and the list is drawn again.
class UnitMissionList : public ListScreen {
public:
    explicit UnitMissionList(Shell& s);

protected:
    // The name and mission cells of the row under the mouse.
    bool row_hover(StatusTexts& t) const override;
    bool press_row() override;
};
