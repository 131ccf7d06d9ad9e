// The unit report: one unit's condition, capabilities and characteristics, its equipment
// list, strengths, special abilities and transport options, with the status and emphasis
// buttons and the row that steps to other units, scrolls the equipment, opens the formation
// report, divides or recombines the unit (in play) or changes its veteran mark (editors).
#pragma once

#include <functional>
#include <string>

#include "rules/transport.h"
#include "screens/list_screen.h"
#include "shell/shell.h"

enum : int { UNIT_REPORT_CLOSE = 0, UNIT_REPORT_FORMATION = 1, UNIT_REPORT_AGAIN = 2 };
inline constexpr int UNIT_REPORT_WIDTH = 612;
inline constexpr int UNIT_REPORT_HEIGHT = 412;
inline constexpr int UNIT_REPORT_ROWS = 14;

// The slots before the first empty one, 24 when all are filled.
int count_report_equipment_slots(const World& w, int unit);
// The largest first equipment row: max(0, slots - 14).
int max_equipment_scroll(const World& w, int unit);
// The status button acts (and is drawn plain) only for a unit on the map that is not routed,
// reorganizing, eliminated or divided and whose deployment the rules let change.
int can_press_unit_status_button(const World& w, int unit);
// In play, whether the eighth button is there at all.
int can_divide_or_recombine_from_report(const World& w, int unit);

// One showing of the report for a unit (the current unit).
class UnitReport {
public:
    UnitReport(Shell& s, int unit);

    // The box's place and its buttons, as draw lays them out.
    void layout();
    void draw(int warp_cursor);
    // The loop until a button, Enter, Esc or something from outside ends it; the result
    // (UNIT_REPORT_CLOSE when ended from outside).
    int run();
    StatusTexts hover_texts() const;
    void update_hover();
    // One left press under the mouse; false when nothing took it.
    bool press();
    void scroll_equipment(int direction);
    void draw_equipment_list(int erase);
    // The condition, capabilities and characteristics lines repainted and presented.
    void refresh_characteristics();

    plat::Point origin() const { return o_; }
    int button_count() const { return buttons_; }
    plat::Point button_origin(int i) const;
    plat::Point equipment_row_origin(int row) const { return {o_.x + 12, o_.y + 60 + 19 * row}; }
    plat::Point status_button_origin() const { return {o_.x + 10, o_.y + 355}; }
    plat::Point emphasis_button_origin() const { return {o_.x + 466, o_.y + 355}; }
    // The transport rows as last drawn, the first at `transport_rows`, 17 apart.
    const transport_option_list& transport_options() const { return transport_; }
    plat::Point transport_row_origin(int k) const { return {o_.x + 459 - 68, transport_top_ + 16 + 17 * k}; }

    int unit;
    int equipment_scroll = 0;
    int result = UNIT_REPORT_CLOSE;
    StatusMemory status;

private:
    void draw_lines();
    void draw_strength_panels();
    void draw_transport_options(int full_redraw);
    void draw_status_button(int defer);
    void draw_emphasis_button(int defer);
    void close_with(int r);
    bool press_row_button(int i);

    Shell& s_;
    World& w_;
    Display& d_;
    plat::Point o_{};
    int buttons_ = 7;
    int eighth_icon_ = 18;
    int transport_top_ = 0;
    int transport_height_ = 0;
    int32_t was_open_ = 0;
    transport_option_list transport_{};
};

// Shows the report of the unit (the current unit) until it closes; a step to another unit
// shows it again for that unit. Nothing for a unit that is not alive.
void show_unit_report(Shell& s, int unit, int warp_cursor);

// The formation report that the formation button asks for, with the force and formation;
// while it is not set the button only closes the report.
using FormationReportOpener = std::function<void(Shell&, int force, int formation)>;
FormationReportOpener& formation_report_opener();
