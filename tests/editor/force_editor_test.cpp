// The force editor in the shell on "Border Crossing": entering and leaving, the selection
// moves, switching forces, the three lists' rows and scroll bounds, the unit and formation
// panels' clicks, sub-units, the keys 'G' and 'A', the hover texts of every panel and the
// unsaved-changes question after navigating.
#include <cstring>
#include <string>
#include <vector>

#include "editor/force_commands.h"
#include "editor/force_lists.h"
#include "editor/unit_edit_panel.h"
#include "force_editor_fixture.h"
#include "screens/unit_report.h"
#include "shell/bitmaps.h"
#include "shell/commands.h"
#include "world/equipment.h"
#include "world/oob.h"
#include "world/oob_check.h"

namespace {

using plat::MouseButton;

int count_in_use(const World& w)
{
    int n = 0;
    for (int u = 0; u < MAX_UNITS; ++u)
        n += is_unit_defined(w, u);
    return n;
}

int last_in_use(const World& w, int force)
{
    for (int u = first_unit_of_force(force) + UNITS_PER_FORCE - 1; u >= first_unit_of_force(force); --u)
        if (is_unit_defined(w, u))
            return u;
    return NO_UNIT;
}

// A copy of unit `from` of the sample at a free record, in no formation.
int add_unit_like(World& w, int from, int at)
{
    w.units[at] = w.units[from];
    w.units[at].parent = at;
    w.units[at].x = w.units[at].y = NO_LOCATION;
    w.units[at].next_in_hex = NO_UNIT;
    return at;
}

TEST_F(ForceEditorTest, EnteringSelectsTheFirstUnitOfForceZeroAndKeepsTheListMode)
{
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_FORCE_EDITOR);
    EXPECT_EQ(s.current_menu, "OOB_MENU");
    EXPECT_EQ(loop_state().dialog_open, 1);
    show_list_mode(s, LIST_FORCE_UNITS);
    w().current_force = 1;
    w().current_unit = 2003;
    w().current_formation = 2;
    command(40006);  // back to the map
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    EXPECT_EQ(loop_state().dialog_open, 0);
    command(40022);
    EXPECT_EQ(w().current_force, 0);
    EXPECT_EQ(w().current_unit, 0);
    EXPECT_EQ(w().current_formation, 0);
    EXPECT_EQ(force_editor_state().list_mode, LIST_FORCE_UNITS);
    EXPECT_EQ(force_editor_state().list_top, 0);
    // The mouse stands in the frame after the first drawing.
    EXPECT_TRUE(force_editor_rect(s).contains(s.display->mouse_position));
}

// From the last unit in use one step lands on the empty record behind it and no further; the
// steps never leave the force; the equipment list starts again at its top.
TEST_F(ForceEditorTest, SteppingThroughTheUnitsStopsOnOneEmptyRecordAndInsideTheForce)
{
    const int last = last_in_use(w(), 0);
    struct Case {
        int from, delta, want;
    } const cases[] = {
        {last, 1, last + 1},
        {last + 1, 1, last + 1},
        {1999, 1, 1999},
        {0, -1, 0},
        {5, -1, 4},
        {last + 1, -1, last},
    };
    for (const Case& c : cases) {
        w().current_unit = c.from;
        force_editor_state().equipment_list_top = 3;
        step_current_unit(s, c.delta);
        EXPECT_EQ(w().current_unit, c.want) << c.from << " by " << c.delta;
        if (c.want != c.from) {
            EXPECT_EQ(force_editor_state().equipment_list_top, 0);
        }
    }
    // Through the panel's buttons: the formation follows a unit in one and stays otherwise.
    w().current_unit = 3;
    w().current_formation = 0;
    w().undo_available = 1;
    click(unit_button(1));
    EXPECT_EQ(w().current_unit, 4);
    EXPECT_EQ(w().current_formation, get_unit_formation(w(), 4));
    EXPECT_EQ(w().undo_available, 0);
    EXPECT_EQ(w().unsaved_changes, 0);
    const int formation = w().current_formation;
    w().current_unit = last;
    click(unit_button(1));
    EXPECT_EQ(w().current_unit, last + 1);
    EXPECT_EQ(w().current_formation, formation);  // the empty record is in no formation
    click(unit_button(0));
    EXPECT_EQ(w().current_unit, last);
}

TEST_F(ForceEditorTest, TheNextFormationButtonNeverPassesAFormationWithoutALiveUnit)
{
    show_list_mode(s, LIST_FORMATION_UNITS);
    auto& f = w().formations[0];
    // Formation 1 loses its units; formation 2 keeps its own.
    for (int32_t& slot : f[1].units)
        if (is_unit_defined(w(), slot))
            for (equipment_slot& e : w().units[slot].equipment)
                e.count = 0;
    w().current_formation = 0;
    click(list_button(LIST_FORMATION_UNITS, 1));
    EXPECT_EQ(w().current_formation, 0);
    w().current_formation = 2;
    click(list_button(LIST_FORMATION_UNITS, 1));
    EXPECT_EQ(w().current_formation, 3);
    click(list_button(LIST_FORMATION_UNITS, 0));
    EXPECT_EQ(w().current_formation, 2);
    click(list_button(LIST_FORMATION_UNITS, 0));
    EXPECT_EQ(w().current_formation, 2);
}

// The other force from its first record and formation 0, "&Paste Formation" greyed; a cut
// unit or formation waits in its clipboard across the switch, so that no unit is lost.
TEST_F(ForceEditorTest, SwitchingForcesStartsTheOtherForceAndKeepsAPendingCut)
{
    show_list_mode(s, LIST_FORCE_UNITS);
    w().current_unit = 6;
    w().current_formation = 1;
    click(list_button(LIST_FORCE_UNITS, 5));
    EXPECT_EQ(w().current_force, 1);
    EXPECT_EQ(w().current_unit, 2000);
    EXPECT_EQ(w().current_formation, 0);
    EXPECT_EQ(force_editor_state().list_top, 2000);
    const plat::MenuItem* paste = plat::find_item(window_menu(s), 40123);
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(paste->greyed);

    const int in_use = count_in_use(w());
    for (const bool unit_cut : {true, false}) {
        ForceEditorState& st = force_editor_state();
        st.unit_paste_pending = unit_cut;
        st.formation_clipboard = unit_cut ? NO_FORMATION : 2;
        st.formation_clipboard_count = unit_cut ? 0 : 3;
        const int force = w().current_force;
        click(list_button(LIST_FORCE_UNITS, 5));
        EXPECT_EQ(w().current_force, 1 - force);
        EXPECT_EQ(st.unit_paste_pending, unit_cut ? 1 : 0);
        EXPECT_EQ(st.formation_clipboard, unit_cut ? NO_FORMATION : 2);
        EXPECT_EQ(count_in_use(w()), in_use);
    }
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    // From the weapon list the switch works the same.
    force_editor_state() = ForceEditorState{};
    show_list_mode(s, LIST_WEAPONS);
    click(list_button(LIST_WEAPONS, 4));
    EXPECT_EQ(w().current_force, 0);
    EXPECT_EQ(w().current_unit, 0);
}

// The exit posts the command of the mode the editor came from, the map editor's when the order
// of battle is incomplete; the formations are sorted and the current one still names its record.
TEST_F(ForceEditorTest, LeavingGoesBackByTheOrderOfBattleAndSortsTheFormations)
{
    struct Case {
        int previous;
        bool complete;
        uint32_t posted;  // 0: none
    } const cases[] = {
        {PROGRAM_MODE_MAP_EDITOR, true, 40006}, {PROGRAM_MODE_DEPLOYMENT, true, 40023},
        {PROGRAM_MODE_DEPLOYMENT, false, 40006}, {PROGRAM_MODE_GAME, true, 40005},
        {PROGRAM_MODE_START_SCREEN, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous * 10 + c.complete);
        s.previous_mode = c.previous;
        const int loose = add_unit_like(w(), 0, last_in_use(w(), 0) + 1);
        if (c.complete)
            init_unit(w(), loose, 0);
        ASSERT_EQ(is_order_of_battle_complete(w(), 0), c.complete ? 1 : 0);
        leave_force_editor(s);
        plat::Msg m;
        const bool posted = backend.queue().peek(m, plat::msg::command, plat::msg::command, true);
        EXPECT_EQ(posted ? uint32_t(m.wparam) : 0u, c.posted);
        init_unit(w(), loose, 0);
    }

    // Formations 0 and 3 change places; the current one is followed.
    std::swap(w().formations[0][0], w().formations[0][3]);
    w().current_formation = 3;
    const std::string name = w().formations[0][3].name;
    s.previous_mode = PROGRAM_MODE_MAP_EDITOR;
    leave_force_editor(s);
    EXPECT_EQ(w().formations[0][0].units[0], 0);
    EXPECT_EQ(w().formations[0][w().current_formation].name, name);
    EXPECT_EQ(w().unsaved_changes, 1);
    drain();
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
}

// Each list scrolls one row with the left button and a page with the right, within its bounds.
TEST_F(ForceEditorTest, EachListScrollsWithinItsBounds)
{
    ForceEditorState& st = force_editor_state();
    show_list_mode(s, LIST_WEAPONS);
    for (int i = 0; i < 60; ++i)
        tap(list_button(LIST_WEAPONS, 1), MouseButton::right);
    EXPECT_EQ(st.list_top, EQUIPMENT_TYPE_COUNT - 15);
    tap(list_button(LIST_WEAPONS, 0));
    EXPECT_EQ(st.list_top, EQUIPMENT_TYPE_COUNT - 16);

    // The force list: from the force's first record to 16 rows before its last live unit.
    for (int u = 15; u < 40; ++u)
        add_unit_like(w(), u % 15, u);
    show_list_mode(s, LIST_FORCE_UNITS);
    EXPECT_EQ(st.list_top, 0);
    tap(list_button(LIST_FORCE_UNITS, 1));
    EXPECT_EQ(st.list_top, 0);
    for (int i = 0; i < 5; ++i)
        tap(list_button(LIST_FORCE_UNITS, 2), MouseButton::right);
    EXPECT_EQ(st.list_top, 39 - 16);

    // The member list: 20 members stop at 4, 32 at 16; a click on a row then selects the unit
    // drawn there.
    show_list_mode(s, LIST_FORMATION_UNITS);
    formation_record& f = w().formations[0][0];
    for (const int members : {20, 32}) {
        for (int j = 0; j < FORMATION_UNIT_SLOTS; ++j)
            f.units[j] = j < members ? 15 + j % 25 : NO_UNIT;
        for (int j = 25; j < members; ++j)
            f.units[j] = add_unit_like(w(), 0, 40 + j);
        w().current_formation = 0;
        st.formation_list_top = 0;
        for (int i = 0; i < 30; ++i)
            tap(at(560 + 12, 295 + 12));
        EXPECT_EQ(st.formation_list_top, members - 16) << members;
        tap(at(560 + 12, 44 + 12), MouseButton::right);
        EXPECT_EQ(st.formation_list_top, 0);
        tap(at(560 + 12, 295 + 12), MouseButton::right);
        EXPECT_EQ(st.formation_list_top, members - 16);
    }
    click(list_row(2, 17), MouseButton::right);
    EXPECT_EQ(w().current_unit, f.units[16 + 2]);
    EXPECT_EQ(w().current_formation, 0);
    click(list_row(15, 17));
    EXPECT_EQ(w().current_unit, f.units[31]);

    // The equipment list: 24 filled slots end at 11..23, 20 at 8..20.
    unit_record& u = w().units[w().current_unit];
    for (const int filled : {24, 20}) {
        for (int i = 0; i < EQUIPMENT_SLOTS; ++i)
            u.equipment[i] = i < filled ? equipment_slot{uint32_t(1 + i), 1, 1} : equipment_slot{};
        st.equipment_list_top = 0;
        for (int i = 0; i < 3; ++i)
            tap(unit_button(3), MouseButton::right);
        EXPECT_EQ(st.equipment_list_top, filled == 24 ? 11 : 8);
    }
    EXPECT_EQ(w().unsaved_changes, 0);
}

TEST_F(ForceEditorTest, TheCapabilityLineNamesRailRepairEngineeringOrRecon)
{
    const auto system = [](uint32_t flag) {
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
            if (is_equipment_type_valid(t) && (equipment_types[t].flags & flag))
                return t;
        return -1;
    };
    struct Case {
        uint32_t flag;
        const char* name;
    } const cases[] = {
        {EQUIPMENT_FLAG_RAIL_REPAIR, "RR Repair"},
        {EQUIPMENT_FLAG_ENGINEER, "Engineering"},
        {EQUIPMENT_FLAG_RECON, "Recon"},
    };
    for (const Case& c : cases) {
        const int t = system(c.flag);
        ASSERT_GE(t, 0);
        unit_record& u = w().units[20];
        u = w().units[0];
        for (equipment_slot& e : u.equipment)
            e = {};
        u.equipment[0] = {uint32_t(t), 40, 40};
        const CapabilityLine line = unit_capability_line(w(), 20);
        EXPECT_STREQ(line.name, c.name);
        EXPECT_GT(line.value, 0) << c.name;
    }
    // Nothing present: "Recon" with 0.
    for (equipment_slot& e : w().units[20].equipment)
        e.count = 0;
    const CapabilityLine none = unit_capability_line(w(), 20);
    EXPECT_STREQ(none.name, "Recon");
    EXPECT_EQ(none.value, 0);
}

// A sub-unit gets no name, size, colours, icon or equipment edit and is neither copied nor
// deleted from the panel; its counter click is still taken.
TEST_F(ForceEditorTest, ASubUnitIsNotEditedFromThePanelButItsCounterClickIsTaken)
{
    w().current_unit = 5;
    w().units[5].parent = 4;
    const std::vector<unit_record> before(w().units, w().units + MAX_UNITS);
    const plat::Point clicks[] = {at(91 + 68, 22 + 8), at(30 + 12, 58), at(67 + 12, 58), at(26 + 27, 82 + 9),
                                  unit_button(5), unit_button(6)};
    for (const plat::Point p : clicks)
        click(p);  // a prompt or picker opened would wait: none is scripted
    EXPECT_EQ(std::memcmp(before.data(), w().units, sizeof w().units), 0);
    s.display->mouse_position = at(262 + 15, 46 + 15);
    EXPECT_EQ(click_oob_unit_panel(s), 1);
    EXPECT_EQ(std::memcmp(before.data(), w().units, sizeof w().units), 0);

    // Its own parent again: the copy runs.
    w().units[5].parent = 5;
    click(unit_button(5));
    EXPECT_EQ(w().current_unit, 6);
    EXPECT_EQ(w().units[6].parent, 6);
    EXPECT_EQ(w().units[6].equipment[0].type, w().units[5].equipment[0].type);
}

TEST_F(ForceEditorTest, TheUnitPanelsButtonsEditTheUnitThroughTheDoor)
{
    const int unit = 2;
    w().current_unit = unit;
    // Unit Data: readiness typed 10 comes back 33; supply 150 stands; proficiency 0 gives 1.
    struct Case {
        int answer, typed, want;
        int32_t unit_record::*field;
    } const cases[] = {
        {1, 10, 33, &unit_record::readiness},
        {2, 150, 150, &unit_record::supply},
        {2, 0, 0, &unit_record::supply},
        {3, 0, 1, &unit_record::proficiency},
    };
    for (const Case& c : cases) {
        svc.answer_box(c.answer, "Unit Data");
        svc.answer_number(c.typed);
        click(unit_button(4));
        EXPECT_EQ(w().units[unit].*c.field, c.want) << c.typed;
    }
    svc.answer_box(4, "Unit Data");  // Cancel
    click(unit_button(4));
    EXPECT_EQ(w().unsaved_changes, 1);

    // An equipment row: only the count on hand changes.
    const equipment_slot first = w().units[unit].equipment[0];
    svc.answer_number(int(first.count) + 500);
    click(at(26 + 27, 82 + 9));
    EXPECT_EQ(w().units[unit].equipment[0].count, first.count + 500);
    EXPECT_EQ(w().units[unit].equipment[0].authorized, first.authorized);

    // The name.
    svc.answer_text("Lancers");
    click(at(91 + 68, 22 + 8));
    EXPECT_STREQ(w().units[unit].name, "Lancers");

    // Delete: the next unit takes the index, in its formation and on its hex.
    const unit_record next = w().units[unit + 1];
    click(unit_button(6));
    EXPECT_STREQ(w().units[unit].name, next.name);
    EXPECT_EQ(w().formations[0][0].units[2], unit);
    EXPECT_EQ(w().current_unit, unit);
    expect_sound();
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

// A left click on a system assigns it through its count prompt, a refused one shows why; the
// key 'G' copies the unit's equipment and 'A' pastes it under the same rule.
TEST_F(ForceEditorTest, TheWeaponListAssignsAndTheKeysCopyAndPasteTheEquipment)
{
    show_list_mode(s, LIST_WEAPONS);
    const int row = 3;  // a system of the first category
    const int type = row;
    ASSERT_TRUE(is_equipment_type_valid(type));
    w().current_unit = 7;
    svc.answer_number(12);
    click(list_row(row, 19));
    int slot = -1;
    for (int i = 0; i < EQUIPMENT_SLOTS; ++i)
        if (w().units[7].equipment[i].type == uint32_t(type))
            slot = i;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(w().units[7].equipment[slot].count, 12u);
    EXPECT_EQ(w().units[7].equipment[slot].authorized, 12u);

    const auto key = [&](char c) {
        backend.script().after(5).key_down(uint16_t(plat::key::letter_a + (c - 'A'))).key_up(
            uint16_t(plat::key::letter_a + (c - 'A')));
        backend.pump();
        drain();
    };
    key('A');  // nothing copied yet: nothing happens
    svc.answer_box(1, "Notice");
    key('G');
    EXPECT_EQ(force_editor_state().equipment_copy_valid, 1);
    w().current_unit = 9;
    key('A');
    EXPECT_EQ(std::memcmp(w().units[9].equipment, w().units[7].equipment, sizeof w().units[7].equipment), 0);
    // A ship unit refuses the ground equipment.
    int ship = 0;
    while (!is_equipment_type_valid(ship) || get_equipment_class(ship) != 7)
        ++ship;
    const int sailors = add_unit_like(w(), 0, 30);
    for (equipment_slot& e : w().units[sailors].equipment)
        e = {};
    w().units[sailors].equipment[0] = {uint32_t(ship), 2, 2};
    w().current_unit = sailors;
    const unit_record before = w().units[sailors];
    svc.answer_box(1, "Not Compatible");
    key('A');
    EXPECT_EQ(std::memcmp(&before, &w().units[sailors], sizeof before), 0);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    expect_sound();
}

TEST_F(ForceEditorTest, TheCategoryPickerPutsTheChosenHeaderInTheTopRow)
{
    show_list_mode(s, LIST_WEAPONS);
    std::vector<int> headers;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (equipment_types[t].flags & EQUIPMENT_FLAG_HEADER)
            headers.push_back(t);
    ASSERT_GT(headers.size(), 4u);
    const int height = 28 + 19 * int(headers.size());
    const plat::Point box{(800 - 263) / 2, (600 - height) / 2};
    const plat::Point choice{box.x + 8 + 27, box.y + 19 + 19 * 3 + 9};
    const plat::Surface before = snapshot();
    script_now().move(at(500, 335).x, at(500, 335).y).click(MouseButton::left);
    backend.script().after(100).move(choice.x, choice.y).click(MouseButton::left);
    backend.pump();
    drain();
    EXPECT_EQ(force_editor_state().list_top, headers[3]);
    int rect[4];
    get_dialog_rect(*s.display, rect[0], rect[1], rect[2], rect[3]);
    EXPECT_EQ(rect[0], origin().x);  // the status lines stay in the frame
    // Esc closes it without a choice.
    script_now().move(at(500, 335).x, at(500, 335).y).click(MouseButton::left);
    backend.script().after(100).key_down(plat::key::escape).key_up(plat::key::escape);
    backend.pump();
    drain();
    EXPECT_EQ(force_editor_state().list_top, headers[3]);
    (void)before;
}

// While the current formation is 400 the panel is empty: its buttons do nothing, and no
// prompt reads a formation record.
TEST_F(ForceEditorTest, WithoutAFormationTheFormationPanelIsEmptyAndItsButtonsRest)
{
    const int loose = add_unit_like(w(), 0, last_in_use(w(), 0) + 1);
    show_list_mode(s, LIST_FORCE_UNITS);
    const int row = loose - force_editor_state().list_top;
    click(list_row(row, 17));
    EXPECT_EQ(w().current_unit, loose);
    EXPECT_EQ(w().current_formation, NO_FORMATION);
    click(list_button(LIST_FORCE_UNITS, 4));  // display current formation
    EXPECT_EQ(force_editor_state().list_mode, LIST_FORMATION_UNITS);
    const auto before = make_world();
    *before = w();
    for (const int b : {0, 1, 4, 5})
        click(list_button(LIST_FORMATION_UNITS, b));
    for (const plat::Point p : {at(320 + 68, 30), at(456 + 68, 30), at(560 + 12, 56), list_row(0, 17)})
        click(p);
    EXPECT_EQ(std::memcmp(&before->formations, &w().formations, sizeof before->formations), 0);
    EXPECT_EQ(w().current_formation, NO_FORMATION);
    EXPECT_EQ(hover(list_button(LIST_FORMATION_UNITS, 4)).help, "");
    EXPECT_EQ(hover(list_button(LIST_FORMATION_UNITS, 3)).help, "Click here to display weapons.");
    click(list_button(LIST_FORMATION_UNITS, 3));
    EXPECT_EQ(force_editor_state().list_mode, LIST_WEAPONS);
}

TEST_F(ForceEditorTest, TheFormationPanelsNameScopeValuesAndReport)
{
    show_list_mode(s, LIST_FORMATION_UNITS);
    formation_record& f = w().formations[0][0];
    f.support_scope = 3;
    click(at(456 + 68, 30));
    EXPECT_EQ(f.support_scope, 0u);
    EXPECT_EQ(w().unsaved_changes, 1);
    svc.answer_number(150);
    click(list_button(LIST_FORMATION_UNITS, 5));
    EXPECT_EQ(f.supply, 100);
    svc.answer_number(0);
    click(list_button(LIST_FORMATION_UNITS, 4));
    EXPECT_EQ(f.proficiency, 1);
    svc.answer_text("Vanguard");
    click(at(320 + 68, 30));
    EXPECT_STREQ(f.name, "Vanguard");
    int opened = -1;
    formation_report_opener() = [&](Shell&, int force, int formation) { opened = force * 1000 + formation; };
    click(at(320 + 68, 30), MouseButton::right);
    formation_report_opener() = nullptr;
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

// The hover texts: the base texts of each panel, then what lies under the mouse.
TEST_F(ForceEditorTest, HoverTextsOfEveryPanelAndMode)
{
    World& wd = w();
    wd.current_unit = 1;
    const std::string unit1 = "W Bn 2";
    const auto expect = [&](plat::Point p, const std::string& help, const std::string& message) {
        const StatusTexts t = hover(p);
        EXPECT_EQ(t.help, help) << p.x << "," << p.y;
        EXPECT_EQ(t.message, message) << p.x << "," << p.y;
    };
    expect({2, 2}, "This area of the screen is not currently active.", "");
    EXPECT_EQ(hover({2, 2}).cursor, plat::CursorId::null_pointer);
    expect(at(4, 200), "", "This is the Force Editor panel.");
    EXPECT_EQ(hover(at(4, 200)).cursor, plat::CursorId::finger);

    // The unit panel.
    const unit_record& u = wd.units[1];
    expect(at(150, 300), "", "This is the unit control panel.");
    expect(unit_button(0), "Click here to go to previous unit.", "This is the unit control panel.");
    expect(unit_button(3), "Click here to scroll to next equipment.", "This is the unit control panel.");
    expect(unit_button(4), "Click here to set unit proficiency, readiness, or supply.",
           unit1 + " - proficiency:" + std::to_string(u.proficiency) + "%, readiness:" + std::to_string(u.readiness) +
               "%, supply:" + std::to_string(u.supply) + "%");
    expect(unit_button(6), "Click here to delete the current unit.", "This is the unit control panel.");
    const equipment_slot& e = u.equipment[0];
    expect(at(26 + 27, 82 + 9), "Left click to change assigned number, right click for information.",
           std::string(equipment_types[e.type].name) + ": " + std::to_string(e.count) + " assigned, " +
               std::to_string(e.authorized) + " authorized.");
    expect(at(30 + 12, 58), "Click here to set the unit size.", "This is the unit control panel.");
    expect(at(67 + 12, 58), "Click here to set the unit icon colors.", "This is the unit control panel.");
    expect(at(262 + 15, 61), "Click here to set the unit icon.", "This is the unit control panel.");
    expect(at(91 + 68, 30), "Left click to change name.", "Western Corps 1st Rifle Regt, " + unit1);
    const int loose = add_unit_like(wd, 1, last_in_use(wd, 0) + 1);
    wd.current_unit = loose;
    expect(at(91 + 68, 30), "Left click to change name.", "Western Corps [unassigned], " + unit1);
    wd.current_unit = loose + 1;
    expect(at(91 + 68, 30), "Left click to change name.", "Invalid Unit");
    wd.current_unit = 1;

    // The weapon panel.
    show_list_mode(s, LIST_WEAPONS);
    expect(at(500, 330), "Click to select a system category.", "This is the weapon control panel.");
    expect(list_button(0, 1), "Left click to scroll to next weapon. Right click for next page.",
           "This is the weapon control panel.");
    expect(list_button(0, 5), "Click here to exit the force editor.", "This is the weapon control panel.");
    expect(list_row(2, 19), "Left click to assign, right click for information.",
           std::string(equipment_types[2].name) + ", " + equipment_types[2].origin + ".");
    expect(list_row(0, 19), "Click to select a system category.", "This is the weapon control panel.");  // a header

    // The force panel.
    show_list_mode(s, LIST_FORCE_UNITS);
    const force_record& force = wd.forces[0];
    expect(list_button(1, 0), "Click here to change the force flag, proficiency, or supply level.",
           std::string(force.name) + " - Proficiency:" + std::to_string(force.proficiency) +
               ", Supply Level:" + std::to_string(force.supply) + ".");
    expect(list_button(1, 3), "Click here to display weapons.", "This is the force control panel.");
    expect(at(385 + 68, 30), "Left click to change name.", "Force #1 - Western Corps.");
    const plat::Point name_cell = list_row(1, 17), formation_cell{name_cell.x + 136, name_cell.y};
    const std::string row_text = unit_row_text(wd, 1);
    EXPECT_EQ(row_text.rfind(unit1 + ", Movement: ", 0), 0u) << row_text;
    expect(name_cell, "Left click to select unit, right click to cut.", row_text);
    force_editor_state().unit_paste_pending = 1;
    expect(name_cell, "Left click to select unit, right click to paste.", row_text);
    force_editor_state().unit_paste_pending = 0;
    const std::string full = "Western Corps 1st Rifle Regt, " + unit1;
    expect(formation_cell, "Left click to unassign unit, right click to cut formation.", full);
    force_editor_state().formation_clipboard = 2;
    expect(formation_cell, "Left click to unassign unit, right click to paste formation.", full);
    force_editor_state().formation_clipboard = NO_FORMATION;
    wd.units[3].status = UNIT_STATUS_DIVIDED;
    expect(formation_cell, "Left click to unassign unit. (Formation may not be cut)", full);
    wd.units[3].status = wd.units[1].status;
    const int loose_row = loose - force_editor_state().list_top;
    expect({name_cell.x + 136, list_row(loose_row, 17).y}, "Left click to assign unit.",
           "Western Corps [unassigned], " + unit1);

    // The formation panel.
    show_list_mode(s, LIST_FORMATION_UNITS);
    const formation_record& f = wd.formations[0][0];
    expect(at(500, 330), "", "This is the formation control panel.");
    expect(list_button(2, 1), "Click here to go to next formation.", "This is the formation control panel.");
    expect(list_button(2, 4), " 1st Rifle Regt proficiency : " + std::to_string(f.proficiency) + "%. Click to change.",
           "This is the formation control panel.");
    expect(list_button(2, 5), " 1st Rifle Regt supply : " + std::to_string(f.supply) + "%. Click to change.",
           "This is the formation control panel.");
    expect(at(560 + 12, 56), "Click here to scroll formation unit list up.", "This is the formation control panel.");
    expect(at(560 + 12, 307), "Click here to scroll formation unit list down.", "This is the formation control panel.");
    expect(list_row(1, 17), "Left click to select unit, right click for info.", row_text);
    expect(at(320 + 68, 30), "Left click to change name.", "This is the formation control panel.");
    expect(at(456 + 68, 30), "Left click to change formation support scope.", "This is the formation control panel.");
}

// After an order of battle was opened the panels show it, from a record of the current force.
TEST_F(ForceEditorTest, TheForcesOfAnOpenedOrderOfBattleAreShownFromARecordOfTheCurrentForce)
{
    w().current_force = 0;
    w().current_unit = 2005;
    set_field_text(w().units[0].name, "Opened");
    EXPECT_TRUE(serve_registered_notification(s, RedrawForceEditorPanels{}));
    EXPECT_EQ(w().current_unit, 0);
    EXPECT_EQ(hover(at(91 + 68, 30)).message, "Western Corps 1st Rifle Regt, Opened");
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;  // served, and nothing drawn
    w().current_unit = 2005;
    EXPECT_TRUE(serve_registered_notification(s, RedrawForceEditorPanels{}));
    EXPECT_EQ(w().current_unit, 2005);
}

// Navigation and list modes never clear the unsaved-changes mark: after a rename, the next
// unit and another list, closing the program asks to save first.
TEST_F(ForceEditorTest, RenameThenNavigateThenQuitAsksToSave)
{
    svc.answer_text("Renamed");
    click(at(91 + 68, 30));
    EXPECT_STREQ(w().units[0].name, "Renamed");
    click(unit_button(1));
    click(list_button(LIST_WEAPONS, 2));
    click(list_button(LIST_FORCE_UNITS, 3));
    EXPECT_EQ(w().undo_available, 0);
    EXPECT_EQ(w().unsaved_changes, 1);
    backend.script().after(30).text("1");  // the box's Cancel
    command(40012);
    EXPECT_EQ(loop_state().quit_requested, 0);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_FORCE_EDITOR);
    EXPECT_TRUE(backend.script_done());
}

}  // namespace
