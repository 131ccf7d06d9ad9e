// The order of battle report: the current force's units with their formation, location and
// label in a scrolling list. In play a unit is picked to centre the map on it or to open its
// report; in the editors every unit of the force is listed and the sides can be switched.
#pragma once

#include "screens/list_screen.h"

inline constexpr int OOB_RESULT_SWITCH_SIDES = 3;

class OrderOfBattleScreen final : public ListScreen {
public:
    explicit OrderOfBattleScreen(Shell& s);

protected:
    std::string title() const override;
    std::vector<ListButton> buttons() const override;
    void build_list() override;
    void draw_list() override;
    void draw_extras() override;
    StatusTexts opening_texts() const override;
    bool row_hover(StatusTexts& t) const override;
    bool press_row() override;
    void press_action(int button) override;

private:
    void draw_row(int entry);
};

// The whole screen; a switch of sides opens it again for the other force.
void show_order_of_battle_report(Shell& s);
