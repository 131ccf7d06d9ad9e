// The force editor's pickers and bulk modify commands on "Border Crossing": the operation
// table, the scopes, equipment levels, renames and recolouring; a picker's choice reaching the
// records not in use, and Esc, a forced exit or 'A' in a picker changing nothing.
#include <cstring>

#include "editor/force_editor_menu.h"
#include "editor/force_pickers.h"
#include "editor/unit_commands.h"
#include "force_editor_fixture.h"
#include "shell/text.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"

namespace {

using plat::MouseButton;

class ForceModifyTest : public ForceEditorTest {
protected:
    // The box of the given size as the dialog box centres it, and a cell in it.
    plat::Point in_box(plat::Size box, plat::Rect cell) const
    {
        const plat::Size c = s.display->client_size;
        return {(c.w - box.w) / 2 + cell.left + cell.width() / 2, (c.h - box.h) / 2 + cell.top + cell.height() / 2};
    }
    // Opens a picker by a click at `opener`, then clicks `choice` in it (or presses Esc).
    void pick(plat::Point opener, std::optional<plat::Point> choice)
    {
        script_now().move(opener.x, opener.y).click(MouseButton::left);
        if (choice) {
            backend.script().after(100).move(choice->x, choice->y).click(MouseButton::left);
        } else {
            backend.script().after(100).key_down(plat::key::escape).key_up(plat::key::escape);
        }
        backend.pump();
        drain();
    }
    std::vector<int> unused_records(int force)
    {
        std::vector<int> out;
        for (int u = first_unit_of_force(force); u < first_unit_of_force(force + 1); ++u)
            if (!is_unit_defined(w(), u))
                out.push_back(u);
        return out;
    }
};

TEST(BulkValueTable, EachOperationBoundsAsItShould)
{
    struct Case {
        int v;
        BulkOperation op;
        int n, lo, want;
    };
    const Case cases[] = {
        {90, BulkOperation::subtract, 80, 33, 33}, {50, BulkOperation::subtract, 10, 1, 40},
        {90, BulkOperation::set, 20, 33, 20},      {95, BulkOperation::add, 10, 1, 100},
        {40, BulkOperation::add, 10, 33, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bulk_value(c.v, c.op, c.n, c.lo), c.want) << c.v << " " << int(c.op) << " " << c.n;
    seed_runtime_random(7);
    for (int i = 0; i < 200; ++i) {
        const int r = bulk_value(95, BulkOperation::randomize, 10, 1);
        EXPECT_TRUE(r >= 85 && r <= 100) << r;
    }
}

// The menu items through their confirmation and prompt: the formation scope reaches only its
// members; "No", an aborted box and an aborted prompt change nothing.
TEST_F(ForceModifyTest, BulkValuesReachTheirScopeAndACancelChangesNothing)
{
    const std::vector<int> members = formation_members(w(), 0, 1);
    ASSERT_GE(members.size(), 2u);
    const int outside = formation_members(w(), 0, 0)[0];
    w().current_formation = 1;
    w().current_unit = outside;
    for (const int u : {members[0], members[1], outside})
        w().units[u].readiness = 90;
    svc.answer_box(1, "READINESS");
    svc.answer_number(80);
    command(40159);  // Formation, Subtract Readiness
    EXPECT_EQ(w().units[members[0]].readiness, 33);
    EXPECT_EQ(w().units[members[1]].readiness, 33);
    EXPECT_EQ(w().units[outside].readiness, 90);
    EXPECT_EQ(w().unsaved_changes, 1);
    svc.answer_box(1, "READINESS");
    svc.answer_number(20);
    command(40174);  // Unit, Set Readiness: as typed
    EXPECT_EQ(w().units[outside].readiness, 20);
    // 'Z' undoes it in the force editor.
    backend.script().after(5).key_down(plat::key::letter_a + ('Z' - 'A')).key_up(plat::key::letter_a + ('Z' - 'A'));
    backend.pump();
    drain();
    EXPECT_EQ(w().units[outside].readiness, 90);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_FORCE_EDITOR);

    const auto before = make_world();
    *before = w();
    w().unsaved_changes = 0;
    svc.answer_box(2, "PROFICIENCY");  // No
    command(40096);
    svc.answer_box(MESSAGE_BOX_ABORTED, "PROFICIENCY");  // a forced exit
    command(40096);
    // Nothing typed (Esc on the empty field, or a prompt ended from outside) answers 0.
    svc.answer_box(1, "PROFICIENCY");
    svc.answer_number(0);
    command(40096);
    // A command waiting behind the box: it was ended from outside.
    svc.answer_box(1, "PROFICIENCY");
    backend.queue().post(plat::msg::command, 40047);
    run_bulk_modify_command(s, 40096);
    drain();
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    EXPECT_EQ(std::memcmp(before->units, w().units, sizeof w().units), 0);
    EXPECT_EQ(w().unsaved_changes, 0);
}

// Set 100 gives each valid slot its authorized count (at most 999); Randomize keeps each
// count with items within 1..authorized; Add and Subtract move the unit's percentage, and a
// unit on the map left without items leaves the map.
TEST_F(ForceModifyTest, EquipmentLevelsStayWithinTheAuthorizedCounts)
{
    const int unit = formation_members(w(), 0, 0)[0];
    w().current_unit = unit;
    unit_record& u = w().units[unit];
    u.equipment[0].authorized = 1500;
    ASSERT_TRUE(adjust_unit_equipment(w(), BulkScope::unit, BulkOperation::set, 100));
    for (const equipment_slot& e : u.equipment) {
        if (e.authorized > 0 && is_equipment_type_valid(int(e.type))) {
            EXPECT_EQ(e.count, std::min(999u, e.authorized));
        }
    }
    seed_runtime_random(11);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(randomize_unit_equipment(w(), BulkScope::unit, 100));
        for (const equipment_slot& e : u.equipment)
            if (e.authorized > 0 && is_equipment_type_valid(int(e.type))) {
                EXPECT_GE(e.count, 1u);
                EXPECT_LE(e.count, std::min(999u, e.authorized));
            }
    }
    ASSERT_TRUE(adjust_unit_equipment(w(), BulkScope::unit, BulkOperation::set, 50));
    ASSERT_TRUE(is_unit_alive(w(), unit, 1));
    ASSERT_TRUE(adjust_unit_equipment(w(), BulkScope::unit, BulkOperation::subtract, 100));
    EXPECT_EQ(get_unit_equipment_percent(w(), unit), 0);
    // Left without items, it left its stack.
    EXPECT_EQ(u.x, NO_LOCATION);
    expect_sound();
    ASSERT_TRUE(adjust_unit_equipment(w(), BulkScope::unit, BulkOperation::add, 30));
    EXPECT_NEAR(get_unit_equipment_percent(w(), unit), 30, 12);
}

// Only the first occurrence is replaced and the name cut to 16; recolouring 5 to 7 reaches
// the records not in use too.
TEST_F(ForceModifyTest, RenamesReplaceTheFirstOccurrenceAndRecolouringReachesUnusedRecords)
{
    std::strcpy(w().units[3].name, "Guard Guard");
    std::strcpy(w().units[4].name, "Long Guard Name");
    w().current_force = 0;
    ASSERT_TRUE(rename_units_of_scope(w(), BulkScope::force, "Guard", "Lancers"));
    EXPECT_STREQ(w().units[3].name, "Lancers Guard");
    EXPECT_STREQ(w().units[4].name, "Long Lancers Nam");
    std::strcpy(w().formations[0][2].name, "2nd Guard");
    ASSERT_TRUE(rename_formations_of_force(w(), "Guard", "Foot"));
    EXPECT_STREQ(w().formations[0][2].name, "2nd Foot");
    EXPECT_FALSE(rename_units_of_scope(w(), BulkScope::force, "", "x"));

    const std::vector<int> unused = unused_records(0);
    w().units[2].icon = 5 * 128 + 9;
    for (const int u : unused)
        w().units[u].icon = 5 * 128 + 3;
    ASSERT_TRUE(recolor_unit_icons(w(), BulkScope::force, 5, 7));
    EXPECT_EQ(w().units[2].icon, 7u * 128 + 9);
    for (const int u : unused)
        ASSERT_EQ(w().units[u].icon, 7u * 128 + 3);
}

// A choice in a picker goes to the unit and the force's records not in use; each keeps what
// the picker does not set. Esc leaves every record and the back buffer as they were.
TEST_F(ForceModifyTest, PickersGiveTheirChoiceToTheUnitAndTheUnusedRecords)
{
    const int unit = 2;
    w().current_unit = unit;
    w().units[unit].icon = 4 * 128 + 9;
    const std::vector<int> unused = unused_records(0);
    const std::vector<int> used = {0, 1, 3};
    const auto sizes_of_used = [&] {
        std::vector<int> v;
        for (const int u : used)
            v.push_back(w().units[u].size);
        return v;
    };
    const std::vector<int> used_sizes = sizes_of_used();
    const auto quiet = [&] {
        paint_screen(s);
        s.display->mouse_position.x = 9999;
        clear_status_lines(*s.display, 0);
    };
    quiet();
    // Esc in each picker: nothing changes.
    const auto before = make_world();
    *before = w();
    const plat::Surface screen = snapshot();
    for (const plat::Point opener : {at(30 + 12, 58), at(67 + 12, 58), at(262 + 15, 46 + 15)})
        pick(opener, std::nullopt);
    show_list_mode(s, LIST_FORCE_UNITS);
    svc.answer_box(1, "Force Data");
    pick(list_button(LIST_FORCE_UNITS, 0), std::nullopt);
    EXPECT_EQ(std::memcmp(before->units, w().units, sizeof w().units), 0);
    EXPECT_EQ(std::memcmp(before->forces, w().forces, sizeof w().forces), 0);
    EXPECT_EQ(w().unsaved_changes, 0);
    show_list_mode(s, LIST_WEAPONS);
    quiet();
    EXPECT_EQ(snapshot().px, screen.px);

    pick(at(30 + 12, 58), in_box(SIZE_PICKER, size_cell(4)));
    EXPECT_EQ(w().units[unit].size, 4);
    for (const int u : unused)
        ASSERT_EQ(w().units[u].size, 4);
    EXPECT_EQ(sizes_of_used(), used_sizes);
    pick(at(262 + 15, 46 + 15), in_box(ICON_PICKER, icon_cell(17)));
    EXPECT_EQ(w().units[unit].icon, 4u * 128 + 17);  // its colour set kept
    pick(at(67 + 12, 58), in_box(COLOUR_PICKER, colour_cell(60)));
    EXPECT_EQ(w().units[unit].icon, 60u * 128 + 17);  // its type kept
    for (const int u : unused)
        ASSERT_EQ(w().units[u].icon / 128, 60u);
    show_list_mode(s, LIST_FORCE_UNITS);
    svc.answer_box(1, "Force Data");
    pick(list_button(LIST_FORCE_UNITS, 0), in_box(FLAG_PICKER, flag_cell(71)));
    EXPECT_EQ(w().forces[0].flag, 71);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

// 'A' while the flag picker is open does not paste the equipment buffer into the unit.
TEST_F(ForceModifyTest, KeysInAPickerStayInThePicker)
{
    w().current_unit = 2;
    ForceEditorState& st = force_editor_state();
    std::memcpy(st.equipment_copy_buffer, w().units[5].equipment, sizeof st.equipment_copy_buffer);
    st.equipment_copy_valid = 1;
    const unit_record before = w().units[2];
    show_list_mode(s, LIST_FORCE_UNITS);
    svc.answer_box(1, "Force Data");
    const plat::Point opener = list_button(LIST_FORCE_UNITS, 0);
    script_now().move(opener.x, opener.y).click(MouseButton::left);
    const uint16_t a = plat::key::letter_a;
    backend.script().after(100).key_down(a).text("a").key_up(a);
    backend.script().after(50).key_down(plat::key::escape).key_up(plat::key::escape);
    backend.pump();
    drain();
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    EXPECT_EQ(std::memcmp(&before, &w().units[2], sizeof before), 0);
}

}  // namespace
