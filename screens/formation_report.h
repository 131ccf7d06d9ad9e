// The formation report: one formation's readiness, support scope and characteristics and
// the units in its slots (live, eliminated, divided), stepping to the previous and next
// formation of the force; in deployment mode it edits the formation's orders, emphasis and
// activation turn. Everything it reads and edits is the formation it shows.
#pragma once

#include <string>

#include "screens/list_screen.h"

std::string get_formation_support_scope_text(const World& w, int force, int formation);
std::string get_formation_characteristics_text(const World& w, int force, int formation);
// The location column of a member that is defined but not alive: its status word, and for a
// divided unit its sub-units, cut with "..." beyond 52 characters.
std::string formation_member_status_text(const World& w, int unit);

class FormationReport final : public ListScreen {
public:
    FormationReport(Shell& s, int force, int formation);

    int force() const { return force_; }
    int formation() const { return formation_; }
    // The formation to show next (400 none), set by the previous and next buttons.
    int pending_formation = NO_FORMATION;

    // The box's layout: 32 members at most, 16 rows; the scroll buttons only with 17 or more.
    int member_count() const;
    plat::Rect orders_button() const;
    plat::Rect emphasis_button() const;
    plat::Rect activate_button() const;
    bool has_timed_orders() const;
    // Redraws the whole report in place and writes both status lines afresh.
    void redraw_in_place();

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
    void draw_rows(bool erase);
    void draw_row(int entry);
    void draw_deployment_panels();
    void present_box();
    bool press_deployment_buttons();

    int force_;
    int formation_;
};

// The report of (force, formation), shown again for another formation when one is stepped to.
// Nothing for a formation out of range.
void show_formation_report(Shell& s, int force, int formation);
