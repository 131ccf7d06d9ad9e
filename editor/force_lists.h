// The force editor's list panel in its three modes, each a list of the list-screen pattern
// drawn inside the editor's frame: the weapon systems with the category picker, the force's
// units with their row actions, and the current formation's members with its name, support
// scope and values. Each mode has its table of buttons, its drawing, its clicks and its hover
// texts; the unit row is shared by the force and formation lists.
#pragma once

#include <string>

#include "editor/force_editor.h"
#include "screens/list_screen.h"

// ---------------------------------------------------------------------------
// The three lists
// ---------------------------------------------------------------------------
// A list of the panel: laid out in the list panel, its first row taken from the editor's
// state (and written back by scrolling).
class ForceEditorList : public ListScreen {
public:
    ForceEditorList(Shell& s, ListScreenSpec spec, const PanelButton* table, int buttons);
    // The panel's frame, title buttons, button row and rows into the back buffer.
    virtual void draw_panel() = 0;
    // Press-and-hold on the scroll button of the direction; the new first row is kept.
    void scroll_list(int direction);
    const PanelButton& button(int i) const { return table_[i]; }
    int button_count() const { return count_; }
    int button_under_mouse() const;
    // The first row in the editor's state, and back.
    virtual int top_in_state() const = 0;
    virtual void store_top() const = 0;

protected:
    std::string title() const override { return ""; }
    std::vector<ListButton> buttons() const override;
    void draw_row_buttons(int first);

    const PanelButton* table_;
    int count_;
};

class WeaponList final : public ForceEditorList {
public:
    explicit WeaponList(Shell& s);
    void draw_panel() override;
    int top_in_state() const override;
    void store_top() const override;

protected:
    std::string title() const override { return "Available Systems"; }
    void build_list() override;
    void draw_list() override;
};

class ForceUnitList final : public ForceEditorList {
public:
    explicit ForceUnitList(Shell& s);
    void draw_panel() override;
    int top_in_state() const override;
    void store_top() const override;
    plat::Rect force_name_rect() const;
    plat::Rect flag_rect() const;

protected:
    void build_list() override;
    void draw_list() override;
};

class FormationUnitList final : public ForceEditorList {
public:
    explicit FormationUnitList(Shell& s);
    void draw_panel() override;
    int top_in_state() const override;
    void store_top() const override;
    // 400 (no formation) greys the panel: only the mode and exit buttons act.
    bool has_formation() const;
    bool can_press(int button) const;
    plat::Rect name_rect() const;
    plat::Rect scope_rect() const;
    plat::Point scroll_button(int direction) const;
    // Press-and-hold on the scroll buttons beside the rows.
    void scroll_members(int direction);

protected:
    void build_list() override;
    void draw_list() override;
};

// ---------------------------------------------------------------------------
// Rows, texts and prompts
// ---------------------------------------------------------------------------
// A unit's row at (x, y): its name (a button for a unit that is its own parent and not
// Divided), then in the force list its formation and in the formation list its attack,
// defence and movement. Nothing for a record not in use.
void draw_unit_list_row(Shell& s, int x, int y, int unit, int list_mode);
// "name, Movement: m, attack-anti-air-defence." of a unit.
std::string unit_row_text(World& w, int unit);
// "Force #n - name."
std::string get_force_label(const World& w, int force);

// The formation's proficiency (3) or supply (2), prompted and stored.
void prompt_formation_value(Shell& s, int formation, int field);
// The category headers as buttons; a choice puts its header in the top row of the weapon list.
void pick_system_category(Shell& s);

// ---------------------------------------------------------------------------
// The panels
// ---------------------------------------------------------------------------
// The panel of the current mode into the back buffer; with reset its list from the start.
void draw_list_panel(Shell& s, bool reset);
// 1 when the panel of the current mode took the click.
int click_list_panel(Shell& s);
// The panel of the current mode's texts over what `help` and `message` hold.
void get_list_panel_help(Shell& s, std::string& help, std::string& message);
