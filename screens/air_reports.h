// The current force's air war: the "AIR BRIEFING" box (aircraft lost this turn by both
// sides, the theater air-superiority strengths and interdiction levels) and the "AIR UNIT
// REPORT" list of its air units on the map, whose missions change in place.
#pragma once

#include <string>
#include <vector>

#include "screens/unit_rows.h"

// The factor (3..5) by which the briefing inflates the enemy's reported losses, drawn from
// the show generator once per game turn; lives for the run.
struct EnemyAirLossFactor {
    int factor = 0;
    int turn = 0;
};
EnemyAirLossFactor& enemy_air_loss_factor();
// The factor for this turn, drawn when the turn changed or none was drawn yet.
int current_enemy_air_loss_factor(const World& w);

// The nine lines of the briefing for force `force` in table order (three groups of three,
// the first of each a heading). Changes nothing.
std::vector<std::string> air_briefing_lines(const World& w, int force, int loss_factor);

// The box drawn and presented (its backdrop saved); answers where its exit button is.
plat::Point draw_air_briefing(Shell& s);
void show_air_briefing(Shell& s);

class AirUnitScreen final : public UnitMissionList {
public:
    explicit AirUnitScreen(Shell& s);

protected:
    std::string title() const override { return "AIR UNIT REPORT"; }
    std::vector<ListButton> buttons() const override;
    void build_list() override;
    void draw_list() override;
    // Beyond the name and mission cells, the ratings strip.
    bool row_hover(StatusTexts& t) const override;
};

// The list, until it closes; a picked unit becomes current (its report, or the map centred).
void show_air_unit_report(Shell& s);
