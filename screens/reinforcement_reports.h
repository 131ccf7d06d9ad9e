// The current force's reinforcements: the "RECENT REINFORCEMENTS AND WITHDRAWALS" of this
// turn (missions changed in place, units picked) and the read-only "EXPECTED
// REINFORCEMENTS" timetable of the units still to come and of those an armed turn event
// will withdraw.
#pragma once

#include <vector>

#include "screens/unit_rows.h"

class RecentReinforcementsScreen final : public UnitMissionList {
public:
    explicit RecentReinforcementsScreen(Shell& s);

protected:
    std::string title() const override { return "RECENT REINFORCEMENTS AND WITHDRAWALS"; }
    std::vector<ListButton> buttons() const override;
    void build_list() override;
    void draw_list() override;

private:
    void draw_row(int row);
};

void show_recent_reinforcements_report(Shell& s);

// One line of the timetable: the unit and the turn it arrives or is withdrawn.
struct ExpectedReinforcement {
    int unit = NO_UNIT;
    int turn = 0;
    bool operator==(const ExpectedReinforcement&) const = default;
};
// The force's units waiting for their entry turn (alive anywhere, status 1) and its units on
// the map that an armed turn event will withdraw, each once, by turn and then unit index.
// Reads the world and changes nothing.
std::vector<ExpectedReinforcement> list_expected_reinforcements(const World& w, int force);

class ExpectedReinforcementsScreen final : public ListScreen {
public:
    explicit ExpectedReinforcementsScreen(Shell& s);
    const std::vector<ExpectedReinforcement>& timetable() const { return timetable_; }

protected:
    std::string title() const override { return "EXPECTED REINFORCEMENTS"; }
    std::vector<ListButton> buttons() const override;
    void build_list() override;
    void draw_list() override;

private:
    void draw_row(int row);
    std::vector<ExpectedReinforcement> timetable_;
};

// The columns of one line: the turn (never one already played), its date, the entry or
// present hex, formation and unit ("[unassigned]" for a unit in no formation), and the note
// (empty where the unit's label is drawn).
struct ExpectedReinforcementRow {
    std::string turn, date, location, name, note;
};
ExpectedReinforcementRow describe_expected_reinforcement(const World& w, const ExpectedReinforcement& e);
void show_expected_reinforcements(Shell& s);
