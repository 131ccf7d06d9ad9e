// The order of battle report: what it lists in play and in the editors, when its scroll
// buttons offer help, and what a pick, Esc and a switch of sides leave behind.
#include "screens/order_of_battle.h"

#include "planning_dialog_fixture.h"
#include "screens/unit_report.h"
#include "shell/view_centring.h"

namespace {

// Each test builds its own units, then either opens an OrderOfBattleScreen directly to read its
// state, or schedules input and runs show_order_of_battle_report, which returns only when the
// screen is left. Input for that call therefore has to be scheduled before it.
class OrderOfBattleTest : public ScreenShellTest {
protected:
    void TearDown() override
    {
        // A test sets this shared hook to a lambda holding a reference to one of its locals.
        // Emptying it here, even after a failed check, keeps a later test from calling into a dead
        // stack frame.
        formation_report_opener() = nullptr;
        ScreenShellTest::TearDown();
    }
    // The screen laid out as it opens, for its positions; closed again at once.
    ListScreenState layout()
    {
        // The positions are read after the box has closed, so the caller can aim clicks at a later
        // run of the screen. The program mode must already be set, as the number of buttons
        // depends on it.
        OrderOfBattleScreen probe(s());
        probe.open();
        probe.close_box();
        return probe.st;
    }
    void click(plat::Point p, plat::MouseButton b)
    {
        backend.script().move(p.x, p.y).click(b);
    }
    void press_escape() { backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape); }
};

TEST_F(OrderOfBattleTest, PlayListsFormationMembersOnTheMapTheEditorsEveryLiveUnit)
{
    add(1, INFANTRY, {{soft, 10}}, 3, 3);
    add(2, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);  // a reinforcement
    add_unit(3, INFANTRY, {{soft, 10}}, 4, 4);                 // in no formation
    add(4, INFANTRY, {{soft, 10}}, 5, 5);
    add(2001, INFANTRY, {{soft, 10}}, 9, 9);  // the other force

    OrderOfBattleScreen play(s());
    play.open();
    play.close_box();
    // Of the five units only 1 and 4 pass: 2 is off the map, 3 is in no formation and 2001 belongs
    // to the other force. The slot after the last entry holds NO_UNIT.
    EXPECT_EQ(play.st.entry_count, 2);
    EXPECT_EQ(play.st.entries[0], 1);
    EXPECT_EQ(play.st.entries[1], 4);
    EXPECT_EQ(play.st.entries[2], NO_UNIT);
    EXPECT_EQ(play.st.button_count, 3);
    // A row names its unit and offers the pick.
    s().display->mouse_position = {play.st.list_x + 300, play.st.list_y + 17 + 5};
    // The pointer is 17 + 5 = 22 px below the top of the list, which falls in the second row, so
    // the texts must name entries[1], unit 4.
    const StatusTexts t = play.hover_texts();
    EXPECT_EQ(t.help, "Left click to select unit, right click for info.");
    EXPECT_EQ(t.message, std::string(get_unit_full_name(w, 4)) + " (" + std::string(get_unit_type_name_of(w, 4)) + ")");
    EXPECT_EQ(t.cursor, plat::CursorId::finger);

    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    OrderOfBattleScreen editor(s());
    editor.open();
    editor.close_box();
    // Units 2 and 3 now join 1 and 4; unit 2001 stays out because the list still covers one force.
    EXPECT_EQ(editor.st.entry_count, 4);
    EXPECT_EQ(editor.st.button_count, 4);
    // The rows take no pick and have no help.
    s().display->mouse_position = {editor.st.list_x + 20, editor.st.list_y + 5};
    EXPECT_EQ(editor.hover_texts().help, "");
    s().right_button_pressed = 0;
    EXPECT_FALSE(editor.press());
    // TearDown does not restore the mode, so each test that changes it puts it back itself.
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(OrderOfBattleTest, AFileThatRepeatsAMemberFillsTheListOnlyToItsEnd)
{
    damaged_on_purpose = true;
    add(1, INFANTRY, {{soft, 10}}, 3, 3);
    // Every slot names unit 1, and repeats are not filtered out, so only the cap at
    // UNITS_PER_FORCE ends the filling.
    for (formation_record& f : w.formations[0])
        for (int32_t& slot : f.units)
            slot = 1;
    OrderOfBattleScreen screen(s());
    screen.open();
    screen.close_box();
    EXPECT_EQ(screen.st.entry_count, UNITS_PER_FORCE);
    EXPECT_EQ(screen.st.max_first_row, UNITS_PER_FORCE - 17);
}

TEST_F(OrderOfBattleTest, TheScrollButtonsOfferHelpOnlyWhenTheyCanMove)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    // Seventeen units fill the 17 visible rows exactly, giving a last first row of 0; the
    // eighteenth, added in the second pass, makes it 1. Being off the map and in no formation,
    // they are listed only because of the deployment mode.
    for (int u = 0; u < 17; ++u)
        add_unit(u, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        if (extra)
            add_unit(17, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);
        OrderOfBattleScreen screen(s());
        screen.open();
        screen.close_box();
        EXPECT_EQ(screen.st.max_first_row, extra);
        const auto over = [&](int button) {
            const plat::Point p = screen.button_origin(button);
            s().display->mouse_position = {p.x + 3, p.y + 3};
            return screen.hover_texts();
        };
        const StatusTexts up = over(0), down = over(1);
        EXPECT_EQ(up.message, "This is the unit list up scroll button.");
        EXPECT_EQ(up.help, "");
        EXPECT_EQ(up.cursor, plat::CursorId::null_pointer);
        EXPECT_EQ(down.message, "This is the unit list down scroll button.");
        EXPECT_EQ(down.help, extra ? "Click here to scroll unit list down." : "");
        EXPECT_EQ(down.cursor, extra ? plat::CursorId::finger : plat::CursorId::null_pointer);
        // With 18 units this moves the list to its end, so the help passes from the down button to
        // the up button. With 17 it stays at row 0 and both remain without help.
        screen.st.first_row = screen.st.max_first_row;
        EXPECT_EQ(over(0).help, extra ? "Click here to scroll unit list up." : "");
        EXPECT_EQ(over(1).help, "");
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(OrderOfBattleTest, APickOpensTheReportOrCentresTheMapEscSelectsNothing)
{
    w.map_max_x = w.map_max_y = 99;
    const int near = add(1, INFANTRY, {{soft, 10}}, 3, 3);
    const int far = add(2, INFANTRY, {{soft, 10}}, 60, 70);
    w.current_unit = near;
    const ListScreenState st = layout();
    const plat::Point second_name{st.list_x + 20, st.list_y + 17 + 5};

    // Esc: nothing changes.
    at_time(30, [&] { press_escape(); });
    show_order_of_battle_report(s());
    EXPECT_EQ(w.current_unit, near);
    EXPECT_EQ(loop_state().dialog_open, 0);

    // A left click on a name: the unit is current and the map centred on it.
    at_time(30, [&] { click(second_name, plat::MouseButton::left); });
    show_order_of_battle_report(s());
    EXPECT_EQ(w.current_unit, far);
    int cx = 0, cy = 0;
    get_view_centre_hex(cx, cy);
    // Both coordinates are checked in one number, 60070 for column 60 and row 70.
    EXPECT_EQ(cx * 1000 + cy, 60 * 1000 + 70);

    // A right click: the unit's report opens once the list has closed (its formation button
    // asks for the unit's formation).
    select_unit(w, near, 0);
    // The starting -1 tells "never asked" apart from force 0, formation 0, which gives 0 * 1000 +
    // 0 = 0.
    int asked = -1;
    formation_report_opener() = [&](Shell&, int force, int formation) { asked = force * 1000 + formation; };
    at_time(30, [&] { click(second_name, plat::MouseButton::right); });
    at_time(90, [&] {
        // This second report is only laid out, to find where button 6 of the one on screen lies.
        UnitReport probe(s(), far);
        probe.layout();
        click({probe.button_origin(6).x + 5, probe.button_origin(6).y + 5}, plat::MouseButton::left);
    });
    show_order_of_battle_report(s());
    EXPECT_EQ(w.current_unit, far);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(loop_state().dialog_open, 0);
}

TEST_F(OrderOfBattleTest, SwitchingSidesInTheForceEditorMakesTheFirstRecordCurrentAliveOrNot)
{
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    // Neither live unit is the first record of its force, so a switch that looked for a living
    // unit would give 2003 or 5 instead of 2000 or 0.
    add(5, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);
    add(2003, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);
    w.current_unit = 5;
    w.current_formation = 3;
    const ListScreenState st = layout();
    // The side switch is the fourth button, index 3, with the buttons 37 px apart.
    const plat::Point sides = {st.buttons_x + 37 * 3 + 5, st.buttons_y + 5};
    at_time(30, [&] { click(sides, plat::MouseButton::left); });
    // Switching sides leaves the screen open, so Esc is needed to end the call.
    at_time(90, [&] { press_escape(); });
    show_order_of_battle_report(s());
    EXPECT_EQ(w.current_force, 1);
    EXPECT_EQ(w.current_unit, 2000);
    EXPECT_EQ(w.current_formation, 0);
    EXPECT_EQ(is_unit_alive(w, 2000, 0), 0);
    // And back: unit 0, just as dead.
    at_time(30, [&] { click(sides, plat::MouseButton::left); });
    at_time(90, [&] { press_escape(); });
    show_order_of_battle_report(s());
    EXPECT_EQ(w.current_force, 0);
    EXPECT_EQ(w.current_unit, 0);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

}  // namespace
