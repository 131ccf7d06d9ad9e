// The "INVENTORY AND REPLACEMENTS" screen: each equipment type the current force's units
// hold, with the pools of the replacement table. In play a read-only inventory with the
// counts in theater; in the editors the designer edits on hand, rate, begin and end turn and
// switches forces.
#pragma once

#include <array>

#include "screens/list_screen.h"
#include "world/equipment.h"

// The systems of each valid type held by the force's units on the map.
std::array<int, EQUIPMENT_TYPE_COUNT> count_systems_in_theater(const World& w, int force);

class ReplacementsScreen final : public ListScreen {
public:
    explicit ReplacementsScreen(Shell& s);

    // The cell of column c (0..4) in visible row r.
    plat::Rect value_cell(int row, int column) const;
    // The value shown in column c for the type.
    std::string value_text(int type, int column) const;

protected:
    std::string title() const override { return "INVENTORY AND REPLACEMENTS"; }
    std::vector<ListButton> buttons() const override;
    void build_list() override;
    void draw_list() override;
    bool row_hover(StatusTexts& t) const override;
    bool press_row() override;
    void press_action(int button) override;

private:
    void draw_row(int row);
    std::array<int, EQUIPMENT_TYPE_COUNT> in_theater_{};
};

void show_inventory_and_replacements(Shell& s);
// The designer's default rates at `percent` after "Yes" to the question, then the screen.
void set_default_replacement_rates_command(Shell& s, int percent);
