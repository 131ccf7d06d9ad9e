// The force editor's unit, membership and formation clipboard commands on "Border Crossing":
// what each does to the records, the stacks, the formations and the events, its refusals when
// the force has no room, its undo, and the panels' clicks and menu items that start them.
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/force_editor_menu.h"
#include "editor/unit_commands.h"
#include "force_editor_fixture.h"
#include "platform/test_tools.h"
#include "test_environment.h"
#include "world/events.h"
#include "world/oob.h"
#include "world/undo.h"

namespace {

int count_in_use(const World& w)
{
    int n = 0;
    for (int u = 0; u < MAX_UNITS; ++u)
        n += is_unit_defined(w, u) ? 1 : 0;
    return n;
}

int last_in_use(const World& w, int force)
{
    int last = -1;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force + 1); ++u)
        if (is_unit_defined(w, u))
            last = u;
    return last;
}

// Fills the force up to its last record with copies of its first unit, off the map.
void fill_force(World& w, int force, int free_at_end)
{
    const int lo = first_unit_of_force(force);
    for (int u = last_in_use(w, force) + 1; u < lo + UNITS_PER_FORCE - free_at_end; ++u) {
        w.units[u] = w.units[lo];
        w.units[u].parent = u;
        w.units[u].x = w.units[u].y = NO_LOCATION;
        w.units[u].next_in_hex = NO_UNIT;
    }
}

class UnitCommandsTest : public ForceEditorTest {
protected:
    void expect_sound_world()
    {
        const auto findings = check_world_invariants(w());
        EXPECT_TRUE(findings.empty()) << describe_findings(findings);
    }
    // An event that withdraws the unit.
    int name_in_event(int unit, int e = 200)
    {
        event_record& ev = w().events[e];
        ev.effect = EVENT_EFFECT_WITHDRAW_UNIT;
        ev.trigger = EVENT_TRIGGER_TURN;
        ev.turn = 5;
        ev.value = unit;
        return e;
    }
    // A formation whose first member is on the map, and its members.
    std::vector<int> placed_formation(int force, int& formation)
    {
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
            const std::vector<int> m = formation_members(w(), force, n);
            if (m.size() >= 3 && is_on_map(w(), w().units[m[0]].x, w().units[m[0]].y)) {
                formation = n;
                return m;
            }
        }
        formation = NO_FORMATION;
        return {};
    }
    ForceEditorState& st() { return force_editor_state(); }
};

// The copy sits right behind the original, in its formation; "+" is added once and only to a
// name of 1 to 15 characters. Undo puts every record back.
TEST_F(UnitCommandsTest, DuplicateNamesTheCopyAndPutsItBehindTheOriginal)
{
    int formation = 0;
    const std::vector<int> members = placed_formation(0, formation);
    ASSERT_FALSE(members.empty());
    const int unit = members[0], follower = members[1];
    const int event = name_in_event(follower);
    struct Case {
        const char* name;
        const char* copy;
    };
    for (const Case c : {Case{"Lancer", "Lancer+"}, Case{"Lancer+", "Lancer+"},
                         Case{"Sixteen Letters!", "Sixteen Letters!"}, Case{"", ""}}) {
        SCOPED_TRACE(c.name);
        std::memset(w().units[unit].name, 0, sizeof w().units[unit].name);
        std::strcpy(w().units[unit].name, c.name);
        w().unsaved_changes = 0;
        const auto before = make_world();
        *before = w();
        const unit_record follower_record = w().units[follower];
        ASSERT_TRUE(duplicate_unit(w(), unit));
        EXPECT_STREQ(w().units[unit + 1].name, c.copy);
        EXPECT_EQ(w().units[unit + 1].x, NO_LOCATION);
        EXPECT_EQ(w().units[unit + 1].parent, unit + 1);
        EXPECT_EQ(w().current_unit, unit + 1);
        EXPECT_EQ(std::memcmp(&w().units[follower + 1], &follower_record, offsetof(unit_record, next_in_hex)), 0);
        EXPECT_EQ(w().formations[0][formation].units[1], unit + 1);
        EXPECT_EQ(w().formations[0][formation].units[2], follower + 1);
        EXPECT_EQ(w().events[event].value, follower + 1);
        EXPECT_EQ(w().unsaved_changes, 1);
        expect_sound_world();
        undo_last_action(w(), 0);
        EXPECT_EQ(std::memcmp(before->units, w().units, sizeof w().units), 0);
        EXPECT_EQ(std::memcmp(before->formations, w().formations, sizeof w().formations), 0);
        EXPECT_EQ(w().events[event].value, follower);
    }
}

// An insertion needs the force's last record free: with it in use, duplicate, paste and Open
// Unit are refused with a box and no unit is lost.
TEST_F(UnitCommandsTest, InsertionsAreRefusedWhileTheForcesLastRecordIsInUse)
{
    fill_force(w(), 0, 0);
    const int in_use = count_in_use(w());
    w().unsaved_changes = 0;
    const EditResult dup = duplicate_unit(w(), 3);
    EXPECT_FALSE(dup);
    EXPECT_EQ(dup.refusal.title, "Force Full");
    st().unit_clipboard = w().units[2];
    st().unit_paste_pending = 1;
    EXPECT_FALSE(paste_unit(w(), st(), 5));
    EXPECT_EQ(st().unit_paste_pending, 1);  // the cut still waits
    EXPECT_FALSE(paste_unit_record(w(), 5, w().units[2]));
    EXPECT_EQ(count_in_use(w()), in_use);
    EXPECT_EQ(w().unsaved_changes, 0);
    // The panel's copy button shows the box.
    st().unit_paste_pending = 0;
    w().current_unit = 3;
    svc.answer_box(1, "Force Full");
    click(unit_button(5));
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    EXPECT_EQ(count_in_use(w()), in_use);
}

// A right click on a name cuts the unit; one on the same row pastes it back: at its index, in
// its formation slot, on its hex, and named by its event again.
TEST_F(UnitCommandsTest, CutThenPasteOnTheSameRowRestoresTheUnit)
{
    int formation = 0;
    const std::vector<int> members = placed_formation(0, formation);
    ASSERT_FALSE(members.empty());
    const int unit = members[1];
    const unit_record before = w().units[unit];
    const int event = name_in_event(unit);
    const int in_use = count_in_use(w());
    show_list_mode(s, LIST_FORCE_UNITS);
    const int row = unit - st().list_top;
    click(list_row(row, 17), plat::MouseButton::right);
    EXPECT_EQ(st().unit_paste_pending, 1);
    EXPECT_EQ(count_in_use(w()), in_use - 1);
    EXPECT_EQ(w().events[event].value, NO_UNIT);
    EXPECT_EQ(w().formations[0][formation].units[1], members[2] - 1);
    expect_sound_world();

    click(list_row(row, 17), plat::MouseButton::right);
    EXPECT_EQ(st().unit_paste_pending, 0);
    EXPECT_EQ(count_in_use(w()), in_use);
    EXPECT_STREQ(w().units[unit].name, before.name);
    EXPECT_EQ(w().units[unit].x, before.x);
    EXPECT_EQ(w().units[unit].y, before.y);
    EXPECT_EQ(w().formations[0][formation].units[1], unit);
    EXPECT_EQ(w().formations[0][formation].units[2], members[2]);
    EXPECT_EQ(w().events[event].value, unit);
    EXPECT_EQ(w().current_unit, unit);
    expect_sound_world();
    // The paste is one undoable step.
    undo_last_action(w(), 0);
    EXPECT_EQ(count_in_use(w()), in_use - 1);
}

// "Add or Create?" for a unit behind a formation with room; "New formation" puts it and the
// unassigned units behind it into slots 0.. of the first free formation. Unassigning the third
// of five members leaves two.
TEST_F(UnitCommandsTest, AssignFillsAFormationAndUnassignTakesTheFollowersOut)
{
    const int first = last_in_use(w(), 0) + 1;
    ASSERT_EQ(get_unit_formation(w(), first - 1) != NO_FORMATION, true);
    for (int i = 0; i < 3; ++i) {
        w().units[first + i] = w().units[0];
        w().units[first + i].parent = first + i;
        w().units[first + i].x = w().units[first + i].y = NO_LOCATION;
        w().units[first + i].next_in_hex = NO_UNIT;
    }
    const int free_formation = first_free_formation(w(), 0);
    ASSERT_NE(free_formation, NO_FORMATION);
    // Aborted: nothing.
    svc.answer_box(MESSAGE_BOX_ABORTED, "Add or Create?");
    assign_unit_command(s, first);
    EXPECT_EQ(get_unit_formation(w(), first), NO_FORMATION);
    svc.answer_box(2, "Add or Create?");
    assign_unit_command(s, first);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w().formations[0][free_formation].units[i], first + i);
    EXPECT_EQ(w().formations[0][free_formation].units[3], NO_UNIT);

    // Two more behind them join it with "Add": five members.
    for (int i = 3; i < 5; ++i) {
        w().units[first + i] = w().units[0];
        w().units[first + i].parent = first + i;
        w().units[first + i].x = w().units[first + i].y = NO_LOCATION;
        w().units[first + i].next_in_hex = NO_UNIT;
    }
    svc.answer_box(1, "Add or Create?");
    assign_unit_command(s, first + 3);
    const std::vector<int> five = formation_members(w(), 0, free_formation);
    ASSERT_EQ(five.size(), 5u);
    const int f = get_unit_formation(w(), five[2]);
    EXPECT_EQ(get_unitlist_slot(w(), five[2]), 2);
    ASSERT_TRUE(unassign_unit_and_followers(w(), five[2]));
    EXPECT_EQ(get_formation_size(w(), 0, f, 0), 2);
    EXPECT_EQ(get_unitlist_slot(w(), five[3]), FORMATION_UNIT_SLOTS);
    expect_sound_world();
}

// Copy: the copies with "+" right behind the members, as a new formation; the later records
// follow. Cut then paste before unit 3: the units at 3.., in the formation they were cut from.
TEST_F(UnitCommandsTest, TheFormationClipboardCopiesCutsAndPastesWholeFormations)
{
    int formation = 0;
    const std::vector<int> members = placed_formation(0, formation);
    ASSERT_FALSE(members.empty());
    const int n = int(members.size()), first = members[0];
    ASSERT_EQ(members.back(), first + n - 1);
    const int in_use = count_in_use(w());
    const std::string behind = w().units[first + n].name;
    const std::string formation_name = w().formations[0][formation].name;
    w().current_formation = formation;
    command(40118);  // &Copy Current Formation
    EXPECT_EQ(count_in_use(w()), in_use + n);
    for (int j = 0; j < n; ++j) {
        const std::string name = w().units[first + j].name;
        EXPECT_EQ(w().units[first + n + j].name, name.size() < 16 ? name + "+" : name);
        EXPECT_EQ(w().units[first + n + j].x, NO_LOCATION);
    }
    EXPECT_EQ(w().units[first + 2 * n].name, behind);
    const int copy = get_unit_formation(w(), first + n);
    ASSERT_NE(copy, NO_FORMATION);
    EXPECT_EQ(int(formation_members(w(), 0, copy).size()), n);
    expect_sound_world();
    undo_last_action(w(), 0);
    EXPECT_EQ(count_in_use(w()), in_use);

    // The cut, then the paste before unit 3.
    const int event = name_in_event(members[1]);
    const std::string first_name = w().units[first].name;
    w().current_formation = get_unit_formation(w(), first);
    command(40124);  // Cu&t Current Formation
    EXPECT_EQ(count_in_use(w()), in_use - n);
    EXPECT_NE(st().formation_clipboard, NO_FORMATION);
    EXPECT_FALSE(plat::find_item(window_menu(s), 40123)->greyed);
    const std::string at_three = w().units[3].name;
    const int cut_record_activation = w().formations[0][st().formation_clipboard].activation_turn;
    w().current_unit = 3;
    w().current_formation = NO_FORMATION;
    command(40123);  // &Paste Formation
    EXPECT_EQ(count_in_use(w()), in_use);
    EXPECT_EQ(st().formation_clipboard, NO_FORMATION);
    EXPECT_EQ(w().units[3].name, first_name + "+");
    EXPECT_EQ(w().units[3 + n].name, at_three);
    const int pasted = get_unit_formation(w(), 3);
    ASSERT_NE(pasted, NO_FORMATION);
    EXPECT_EQ(w().formations[0][pasted].activation_turn, cut_record_activation);
    EXPECT_EQ(w().formations[0][pasted].name, formation_name);
    EXPECT_EQ(w().events[event].value, 4);
    expect_sound_world();
}

// A paste needs room for the whole formation: refused with a box, nothing changes, and the
// cut still waits. Pasted into the other force, it goes with its name.
TEST_F(UnitCommandsTest, APastedFormationNeedsRoomAndMayGoToTheOtherForce)
{
    int formation = 0;
    const std::vector<int> members = placed_formation(0, formation);
    ASSERT_FALSE(members.empty());
    const int n = int(members.size());
    const std::string name = w().formations[0][formation].name;
    ASSERT_TRUE(cut_formation(w(), st(), formation));
    fill_force(w(), 0, n - 1);
    const auto before = make_world();
    *before = w();
    const EditResult r = paste_formation(w(), st(), NO_FORMATION, 0);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.refusal.title, "Paste Formation");
    EXPECT_EQ(std::memcmp(before->units, w().units, sizeof w().units), 0);
    EXPECT_EQ(st().formation_clipboard, formation);

    // Over to force 1.
    switch_editor_force(s);
    ASSERT_EQ(w().current_force, 1);
    const int units_1 = last_in_use(w(), 1);
    ASSERT_TRUE(paste_formation(w(), st(), NO_FORMATION, 2005));
    EXPECT_EQ(last_in_use(w(), 1), units_1 + n);
    const int pasted = get_unit_formation(w(), 2005);
    ASSERT_NE(pasted, NO_FORMATION);
    EXPECT_EQ(w().formations[1][pasted].name, name);
    EXPECT_EQ(int(formation_members(w(), 1, pasted).size()), n);
    expect_sound_world();
}

// "Save Unit As..." then "Open Unit": the file's unit is put in at the current unit.
TEST_F(UnitCommandsTest, AUnitFileWrittenAndOpenedPutsTheUnitIn)
{
    plat::testing::TempDir dir;
    const std::string path = dir / "lancer.unt";
    w().current_unit = 4;
    std::strcpy(w().units[4].name, "File Lancer");
    svc.answer_save_file(path);
    command(40191);
    ASSERT_TRUE(std::filesystem::exists(path));
    const int in_use = count_in_use(w());
    w().current_unit = 1;
    svc.answer_open_file(path);
    command(40190);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    EXPECT_EQ(count_in_use(w()), in_use + 1);
    EXPECT_STREQ(w().units[1].name, "File Lancer");
    EXPECT_EQ(w().units[1].parent, 1);
    EXPECT_EQ(w().units[1].x, NO_LOCATION);
    EXPECT_EQ(st().unit_paste_pending, 0);
    expect_sound_world();
}

}  // namespace
