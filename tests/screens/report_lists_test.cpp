// The report lists: what each lists against the world, the air unit list's missions changed in
// place, the formation report's layout, stepping and edits, the reinforcement timetables and
// the inventory with its editor edits.
#include <algorithm>
#include <cstring>

#include "planning_dialog_fixture.h"
#include "screens/air_reports.h"
#include "screens/formation_report.h"
#include "screens/reinforcement_reports.h"
#include "screens/replacements_screen.h"
#include "screens/report_edits.h"
#include "screens/report_lists.h"
#include "screens/unit_report.h"
#include "shell/bitmaps.h"
#include "shell/commands.h"
#include "shell/control_panel.h"
#include "shell/shell_services.h"
#include "world/events.h"
#include "world/loader.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/undo.h"
#include "world/unit_types.h"
#include "world/world_hash.h"

namespace {

// The tests share a pattern: lay a screen out once through `opened` to learn its rectangles, queue
// timed input with `click_at`, `escape_at` or `at_time`, then call the `show_...` function, which
// works through that input before it returns. The input therefore has to be queued before the
// call, and the checks on the world come after it.
class ReportListTest : public ScreenShellTest {
protected:
    // The screen laid out as it opens; closed again at once.
    template <class Screen, class... Args>
    std::unique_ptr<Screen> opened(Args... args)
    {
        // The returned object outlives its box: `st`, `row_rect` and the button origins can still
        // be read after `close_box`. Tests use it as a probe, so a click is aimed from the
        // screen's own layout instead of from fixed coordinates.
        auto screen = std::make_unique<Screen>(s(), args...);
        screen->open();
        screen->close_box();
        paint_screen(s());
        return screen;
    }
    void click_at(uint32_t ms, plat::Point p, plat::MouseButton b = plat::MouseButton::left)
    {
        // The point and button are captured by value because the lambda runs later, when the
        // arguments of this call are gone.
        at_time(ms, [this, p, b] { backend.script().move(p.x, p.y).click(b); });
    }
    void escape_at(uint32_t ms)
    {
        at_time(ms, [&] { backend.script().after(5).key_down(plat::key::escape).key_up(plat::key::escape); });
    }
    // Units first..first+n-1 of force 0 in formation `n`, alive at (x, y).
    void fill_formation(int formation, int first, int count, int x = 5, int y = 5)
    {
        // The units go into slots 0 to count-1 in rising order and share one hex, so row and unit
        // number match: `fill_formation(5, 100, 3)` puts 100, 101 and 102 into slots 0, 1 and 2.
        // Tests rely on that when they turn a row into a unit.
        init_formation(w, 0, formation);
        w.formations[0][formation].status = FORMATION_STATUS_READY;
        for (int i = 0; i < count; ++i) {
            add_unit(first + i, INFANTRY, {{soft, 5}}, x, y);
            w.formations[0][formation].units[i] = first + i;
        }
    }
    void load_medium_sample()
    {
        // An `ASSERT_` macro leaves its function with a plain return, so this helper has to stay
        // `void`.
        ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Harrow Gap.SCE", SCENARIO_KIND_NEW_GAME), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        paint_screen(s());
    }
};

// ---------------------------------------------------------------------------
// Air units
// ---------------------------------------------------------------------------

TEST_F(ReportListTest, AirUnitsOnTheMapOfTheForceAndTheirMissionChangedInPlace)
{
    // The higher-numbered bombers are added before the fighters, so finding the fighters in entry
    // 0 shows that the list follows unit numbers and not the order in which units were added.
    const int bombers = add(7, AIR, {{bomber, 6}}, 4, 4);
    add(3, AIR, {{fighter, 6}}, NO_LOCATION, NO_LOCATION);  // not on the map
    add(5, INFANTRY, {{soft, 6}}, 4, 5);
    const int fighters = add(2, AIR, {{fighter, 6}}, 6, 6);
    add(2003, AIR, {{fighter, 6}}, 12, 12);  // the other force
    w.units[bombers].status = UNIT_STATUS_ATTACK;
    w.units[bombers].target_x = 5;
    w.units[bombers].target_y = 5;
    auto probe = opened<AirUnitScreen>();
    ASSERT_EQ(probe->st.entry_count, 2);
    EXPECT_EQ(probe->st.entries[0], fighters);
    EXPECT_EQ(probe->st.entries[1], bombers);
    EXPECT_EQ(probe->st.max_first_row, 0);
    EXPECT_FALSE(probe->can_act(0));
    EXPECT_FALSE(probe->can_act(1));

    // The bombers' mission cell: the attack is called off, the screen stays open.
    const plat::Rect row = probe->row_rect(1);
    // The cursor check and the click below use the same point, 140 pixels into the row, so both
    // test the mission cell. Moving one without the other would test two different cells.
    s().display->mouse_position = {row.left + 140, row.top + 5};
    EXPECT_EQ(probe->hover_texts().cursor, plat::CursorId::finger);
    // Sampled at 80, after the click at 30 and before the Escape at 90. After
    // `show_air_unit_report` has returned the dialog is closed either way, so the question can
    // only be answered from inside the run.
    bool still_open = false;
    click_at(30, {row.left + 140, row.top + 5});
    at_time(80, [&] { still_open = loop_state().dialog_open == 1; });
    escape_at(90);
    show_air_unit_report(s());
    EXPECT_EQ(w.units[bombers].status, UNIT_STATUS_MOBILE);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(w.current_unit, probe->remembered_unit);  // nothing was picked
}

// ---------------------------------------------------------------------------
// Formation report
// ---------------------------------------------------------------------------

TEST_F(ReportListTest, FormationReportBoxAndButtonsByMemberCount)
{
    // The box is 140 high with no members and grows by 17 a row up to 16 rows: 140 + 16 * 17 =
    // 412. From the 17th member the height stays, two more buttons appear, and the last first row
    // is members - 16, so 17 gives 1 and 32 gives 16.
    struct Case {
        int members, height, buttons, last_first_row;
    } const cases[] = {{0, 140, 3, 0}, {16, 412, 3, 0}, {17, 412, 5, 1}, {32, 412, 5, 16}};
    for (const Case& c : cases) {
        fill_formation(5, 100, c.members);
        auto r = opened<FormationReport>(0, 5);
        EXPECT_EQ(r->st.h, c.height) << c.members;
        EXPECT_EQ(r->st.button_count, c.buttons) << c.members;
        EXPECT_EQ(r->st.max_first_row, c.last_first_row) << c.members;
        EXPECT_EQ(r->st.list_y, r->st.y + 60);
        EXPECT_EQ(r->st.buttons_y, r->st.y + c.height - 69);
        // Opened, and for 32 members a page down with the right button, which brings the 32nd
        // into the bottom row: nothing is drawn outside the box.
        const plat::Surface before = snapshot();
        // `before` was taken with the box closed and the screen repainted, so whatever differs
        // afterwards was drawn by this opening, the scroll or the close.
        r->open();
        if (c.members == 32) {
            // With the right button down `scroll(1)` moves a page instead of a row. The release is
            // scripted 100 ahead, so the button does not stay down. With 32 members the first row
            // becomes 16, and row 15 then shows slot 31, which is unit 100 + 31 = 131.
            s().right_button_pressed = 1;
            backend.script().at(backend.virtual_clock().peek() + 100).release(plat::MouseButton::right);
            r->scroll(1);
            EXPECT_EQ(r->st.first_row, 16);
            EXPECT_EQ(r->entry_of_row(15), 131);
        }
        r->close_box();
        const plat::Rect box = plat::Rect::xywh(r->st.x, r->st.y, r->st.w, r->st.h);
        const plat::Surface after = snapshot();
        // Counts changed pixels that lie neither in the box nor in the status panel. The panel is
        // left out because a change there is not the box drawing past its edge.
        int outside = 0;
        for (int y = 0; y < after.h; ++y)
            for (int x = 0; x < after.w; ++x)
                outside += !box.contains({x, y}) && !s().display->status_panel_rect.contains({x, y}) &&
                           after.at(x, y) != before.at(x, y);
        EXPECT_EQ(outside, 0) << c.members;
        paint_screen(s());
        // The next case uses unit numbers from 100 again, so this case's units leave their hex
        // first.
        for (int i = 0; i < c.members; ++i)
            take_off(100 + i);
    }
}

TEST_F(ReportListTest, FormationReportMembersEliminatedAndDivided)
{
    fill_formation(5, 100, 3);
    take_off(101);
    take_off(102);
    w.units[101].status = UNIT_STATUS_ELIMINATED;
    // The status alone is not what the test relies on: the counts of all slots go to zero too, and
    // the assertion below confirms that the unit no longer counts as alive before its text is
    // checked.
    for (equipment_slot& e : w.units[101].equipment)
        e.count = 0;
    ASSERT_EQ(is_unit_alive(w, 101, 0), 0);
    EXPECT_EQ(formation_member_status_text(w, 101), "Eliminated");
    // A divided member's sub-units, cut beyond 52 characters.
    w.units[102].status = UNIT_STATUS_DIVIDED;
    for (int i = 0; i < 4; ++i) {
        add_unit(110 + i, INFANTRY, {{soft, 2}}, 6, 6);
        // Each name is 15 characters long, so four of them with the 8 of "Divided-" come to at
        // least 68. That is well over 52 and forces the cut.
        set_field_text(w.units[110 + i].name, "Long Sub-unit " + std::to_string(i));
        w.units[110 + i].parent = 102;
    }
    const std::string divided = formation_member_status_text(w, 102);
    // The limit includes the dots: 49 characters of text and "..." make 52.
    EXPECT_EQ(divided.size(), 52u);
    EXPECT_EQ(divided.substr(49), "...");
    EXPECT_EQ(divided.rfind("Divided-", 0), 0u) << divided;

    // The eliminated member's name cell does not pick it: the press beeps.
    auto probe = opened<FormationReport>(0, 5);
    // Row 1 shows slot 1, which `fill_formation` gave to unit 101, the eliminated one.
    const plat::Rect row = probe->row_rect(1);
    // Read after the probe has opened and closed, so the difference below counts only what happens
    // during the real showing.
    const int beeps = backend.beeps();
    click_at(30, {row.left + 20, row.top + 5});
    escape_at(60);
    show_formation_report(s(), 0, 5);
    EXPECT_EQ(backend.beeps(), beeps + 1);
    EXPECT_NE(w.current_unit, 101);
}

TEST_F(ReportListTest, FormationReportStepsToTheNextLiveFormationAndSelectsItsFirstUnit)
{
    fill_formation(5, 100, 2);
    auto probe = opened<FormationReport>(0, 5);
    const plat::Point next = probe->button_origin(1);
    // Formation 0 of the fixture has no units yet: 5 is the only live one, the button does nothing.
    for (int32_t& slot : w.formations[0][0].units)
        slot = NO_UNIT;
    // Each showing of the report moves the mouse pointer once, so the number of warps serves as a
    // count of openings. One more means the button did nothing; two more means the report opened
    // again for another formation.
    int warps = int(backend.warps().size());
    click_at(30, {next.x + 5, next.y + 5});
    escape_at(60);
    show_formation_report(s(), 0, 5);
    EXPECT_EQ(int(backend.warps().size()), warps + 1);  // opened once, never again

    fill_formation(9, 200, 1, 7, 7);
    take_off(200);  // off the map: passed over in play
    // From 5 the step has to pass over 9, whose one unit is off the map, and land on 12. Its first
    // slot holds unit 300, which is the selection expected below.
    fill_formation(12, 300, 2, 8, 8);
    w.current_unit = 100;
    w.current_formation = 5;
    // The count is read again because the first showing has already added to it.
    warps = int(backend.warps().size());
    click_at(30, {next.x + 5, next.y + 5});
    escape_at(70);
    show_formation_report(s(), 0, 5);
    EXPECT_EQ(int(backend.warps().size()), warps + 2);  // the second showing
    EXPECT_EQ(w.current_unit, 300);
    EXPECT_EQ(w.current_formation, 12);
}

TEST_F(ReportListTest, DeploymentEditsLandOnTheShownFormation)
{
    // The order, emphasis and turn edits are refused in game mode, as the end of this test checks,
    // so the mode has to be set before the clicks.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    fill_formation(5, 100, 2);
    formation_record& shown = w.formations[0][5];
    shown.orders = FORMATION_ORDERS_FIXED;
    shown.emphasis = 2;
    w.current_formation = 0;  // another formation is current
    // A copy, not a reference, so it keeps the state from before the clicks. Formation 0 is the
    // current one while 5 is shown: an edit that went by `w.current_formation` would change
    // formation 0 and fail the comparison below.
    const formation_record current = w.formations[0][0];
    auto probe = opened<FormationReport>(0, 5);
    const plat::Rect orders = probe->orders_button(), emphasis = probe->emphasis_button();
    ASSERT_TRUE(probe->has_timed_orders());
    click_at(30, {orders.left + 10, orders.top + 5});
    click_at(60, {emphasis.left + 10, emphasis.top + 5});
    escape_at(90);
    show_formation_report(s(), 0, 5);
    EXPECT_EQ(shown.orders, uint32_t(FORMATION_ORDERS_DEFEND));  // Fixed steps back to Defend
    EXPECT_EQ(shown.emphasis, 0u);
    EXPECT_EQ(std::memcmp(&current, &w.formations[0][0], sizeof current), 0);
    EXPECT_EQ(w.unsaved_changes, 1);
    EXPECT_EQ(w.undo_available, 1);

    // The activation turn as typed at the prompt: 0 and 1 both store turn 0.
    shown.orders = FORMATION_ORDERS_WAIT;
    // Turns are stored from 0 and typed from 1, so a stored 9 is turn 10 to the player. That is
    // two digits, which is why the script below presses backspace twice before it types.
    shown.activation_turn = 9;
    const plat::Rect activate = probe->activate_button();
    at_time(30, [&] { backend.script().move(activate.left + 10, activate.top + 5).click(plat::MouseButton::left); });
    at_time(60, [&] {
        backend.script().key_down(plat::key::back).key_up(plat::key::back);
        backend.script().key_down(plat::key::back).key_up(plat::key::back).text("0");
    });
    // Enter comes after the typing at 60 and before the Escape at 100, so the prompt is accepted
    // first and the Escape is left to close the report.
    at_time(70, [&] { backend.script().key_down(plat::key::enter).key_up(plat::key::enter); });
    escape_at(100);
    show_formation_report(s(), 0, 5);
    EXPECT_EQ(shown.activation_turn, 0);
    EXPECT_EQ(w.formations[0][0].activation_turn, current.activation_turn);

    // The edits themselves: every order steps on to Defend after Fixed; outside deployment none.
    shown.orders = FORMATION_ORDERS_RETREAT;
    EXPECT_EQ(cycle_formation_orders(w, 0, 5), 1);
    EXPECT_EQ(shown.orders, uint32_t(FORMATION_ORDERS_DEFEND));
    EXPECT_EQ(cycle_formation_orders(w, 0, 5), 1);
    EXPECT_EQ(shown.orders, uint32_t(FORMATION_ORDERS_ATTACK));
    // The entry is limited to 999 and then stored one lower, hence 998. Entering 999 afterwards
    // comes to the same 998, so that second call reports no edit.
    EXPECT_EQ(set_formation_activation_turn(w, 0, 5, 1000), 1);
    EXPECT_EQ(shown.activation_turn, 998);
    w.unsaved_changes = 0;
    EXPECT_EQ(set_formation_activation_turn(w, 0, 5, 999), 0);  // as it is: no edit, no mark
    EXPECT_EQ(w.unsaved_changes, 0);
    // A formation number outside the table is refused with 0 instead of being used as an index.
    EXPECT_EQ(set_formation_activation_turn(w, 0, 400, 5), 0);
    // In game mode the edit has to return 0 and also leave `unsaved_changes` alone, so the mark is
    // cleared first to make a stray write visible.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.unsaved_changes = 0;
    EXPECT_EQ(cycle_formation_emphasis(w, 0, 5), 0);
    EXPECT_EQ(w.unsaved_changes, 0);
}

TEST_F(ReportListTest, AnEditInAReportAsksBeforeTheProgramCloses)
{
    ShellServices services(s());
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    set_mode_menu(s(), "DEPLOYMENT_MENU");
    fill_formation(5, 100, 2);
    // Cleared after the setup, so that the 1 asserted below can only come from the click on the
    // emphasis button.
    w.unsaved_changes = 0;
    auto probe = opened<FormationReport>(0, 5);
    const plat::Rect emphasis = probe->emphasis_button();
    click_at(30, {emphasis.left + 10, emphasis.top + 5});
    escape_at(60);
    show_formation_report(s(), 0, 5);
    ASSERT_EQ(w.unsaved_changes, 1);
    // A step to another unit, then Close: the box asks; its first button cancels and the
    // program stays.
    select_next_unit(s(), 1, 0);
    paint_screen(s());
    const plat::Surface before = snapshot();
    bool asked = false;
    // This runs while the command posted below is being handled. A picture that differs from
    // `before` shows that the box is up, and the typed "1" then presses its first button. Without
    // that answer the box would go on waiting inside `drain`.
    at_time(30, [&] {
        asked = snapshot().px != before.px;
        backend.script().after(5).text("1");
    });
    backend.queue().post(plat::msg::command, 40012);
    drain();
    EXPECT_TRUE(asked);
    EXPECT_EQ(loop_state().quit_requested, 0);
    EXPECT_EQ(w.unsaved_changes, 1);
}

// ---------------------------------------------------------------------------
// Reinforcements
// ---------------------------------------------------------------------------

TEST_F(ReportListTest, RecentReinforcementsListsThisTurnsArrivalsAndWithdrawals)
{
    const int arrived = add(3, INFANTRY, {{soft, 5}}, 4, 4);
    const int withdrawn = add(4, INFANTRY, {{soft, 5}}, NO_LOCATION, NO_LOCATION);
    const int emptied = add(5, INFANTRY, {{soft, 5}}, 4, 5);
    add(2004, INFANTRY, {{soft, 5}}, 9, 9);
    // Unit 2004 carries the same arrival flag but belongs to the other force, so its absence from
    // the list shows that the force is checked as well as the flag.
    for (const int u : {arrived, emptied, 2004})
        w.units[u].flags |= UNIT_FLAG_ARRIVED;
    w.units[withdrawn].flags |= UNIT_FLAG_WITHDRAWN;
    w.units[withdrawn].status = UNIT_STATUS_WITHDRAWN;
    // This unit keeps its arrival flag but is off the map and has no equipment left, so the flag
    // alone must not be enough to list it.
    take_off(emptied);
    w.units[emptied].equipment[0].count = 0;  // lost everything since
    auto probe = opened<RecentReinforcementsScreen>();
    ASSERT_EQ(probe->st.entry_count, 2);
    EXPECT_EQ(probe->st.entries[0], arrived);
    EXPECT_EQ(probe->st.entries[1], withdrawn);

    // The withdrawn unit's row has no button, yet its name picks it (the left button centres).
    const plat::Rect row = probe->row_rect(1);
    // No Escape is queued here: picking the unit is itself what ends the showing.
    click_at(30, {row.left + 60, row.top + 5});
    show_recent_reinforcements_report(s());
    EXPECT_EQ(w.current_unit, withdrawn);

    // After the turn's flags are cleared the list is empty; 20 arrivals scroll to the last.
    for (unit_record& u : w.units)
        u.flags &= ~(UNIT_FLAG_ARRIVED | UNIT_FLAG_WITHDRAWN);
    EXPECT_EQ(opened<RecentReinforcementsScreen>()->st.entry_count, 0);
    // Units 10 to 29 stand on separate hexes, x from 0 to 19, so no stack has to hold them all.
    for (int u = 10; u < 30; ++u)
        w.units[add(u, INFANTRY, {{soft, 1}}, u - 10, 12)].flags |= UNIT_FLAG_ARRIVED;
    // This list shows 17 rows at a time, so 20 arrivals leave 3 as the last first row.
    EXPECT_EQ(opened<RecentReinforcementsScreen>()->st.max_first_row, 20 - 17);
}

TEST_F(ReportListTest, ExpectedReinforcementsTimetable)
{
    w.calendar.current_turn = 4;
    w.calendar.last_turn = 20;
    // Makes a unit that is off the map and waiting for its entry turn. Its target holds the hex
    // where it will enter, which the timetable prints as "3,7".
    const auto schedule = [&](int unit, int turn) {
        add(unit, INFANTRY, {{soft, 5}}, NO_LOCATION, NO_LOCATION);
        w.units[unit].status = UNIT_STATUS_ENTRY_TURN;
        w.units[unit].entry_turn = turn;
        w.units[unit].target_x = 3;
        w.units[unit].target_y = 7;
    };
    // Scheduled out of order on purpose: the expected list is sorted by turn and then by unit
    // number, so 6 comes first with turn 2, and 7 comes before 8 although both have turn 9.
    schedule(8, 9);
    schedule(6, 2);  // a turn that has passed
    schedule(7, 9);
    const int leaving = add(9, INFANTRY, {{soft, 5}}, 5, 5);
    const int elsewhere = add(10, INFANTRY, {{soft, 5}}, NO_LOCATION, NO_LOCATION);
    const int enemy = add(2005, INFANTRY, {{soft, 5}}, 9, 9);
    const auto withdraw = [&](int e, int unit, int turn) {
        // The record is emptied before it is filled, so nothing left in that slot can affect
        // whether the event counts as active, which is asserted below.
        event_record& ev = w.events[e];
        ev = {};
        ev.trigger = EVENT_TRIGGER_TURN;
        ev.effect = EVENT_EFFECT_WITHDRAW_UNIT;
        ev.value = unit;
        ev.turn = turn;
        ev.state = 2;
        ev.probability = 100;
    };
    withdraw(0, leaving, 9);
    // First means the lowest event index, not the earliest turn: the unit is expected at turn 9
    // from event 0, although this event names turn 3.
    withdraw(1, leaving, 3);  // the same unit again: listed once, at its first event
    // This unit is off the map and has no entry turn, so neither a withdrawal nor an arrival is
    // listed for it.
    withdraw(2, elsewhere, 5);
    withdraw(3, enemy, 5);
    ASSERT_EQ(is_event_active(w, 0), 1);
    const std::vector<ExpectedReinforcement> list = list_expected_reinforcements(w, 0);
    const std::vector<ExpectedReinforcement> expected = {{6, 2}, {7, 9}, {8, 9}, {leaving, 9}};
    EXPECT_EQ(list, expected);

    // The stored turn 2 lies before the current turn 4, so the row gives the next turn instead: 4
    // + 1 = 5, shown as 6 when counted from 1. A turn still to come is shown just one higher, as
    // with 9 and "10" below.
    const ExpectedReinforcementRow passed = describe_expected_reinforcement(w, list[0]);
    EXPECT_EQ(passed.turn, "6");  // the next turn, counted from 1
    EXPECT_EQ(passed.location, "3,7");
    EXPECT_EQ(passed.note, "");
    const ExpectedReinforcementRow going = describe_expected_reinforcement(w, list[3]);
    EXPECT_EQ(going.turn, "10");
    // A withdrawing unit is listed at the hex it stands on, while an arriving one is listed at its
    // target.
    EXPECT_EQ(going.location, "5,5");
    EXPECT_EQ(going.note, "(Withdraws)");
    // A unit in no formation.
    add_unit(11, INFANTRY, {{soft, 5}}, NO_LOCATION, NO_LOCATION);
    set_field_text(w.units[11].name, "Lone Scouts");
    // The braces give the unit and the turn. The formation name and the unit name are joined by a
    // comma, and the bracketed word stands in where there is no formation.
    EXPECT_EQ(describe_expected_reinforcement(w, {11, 12}).name, "[unassigned],Lone Scouts");

    // Opening the screen writes nothing.
    const uint64_t before = hash_world(w);
    escape_at(30);
    show_expected_reinforcements(s());
    EXPECT_EQ(hash_world(w), before);
    for (int e = 0; e < 4; ++e)
        w.events[e] = {};
}

TEST_F(ReportListTest, ExpectedReinforcementsOfAFullForceAndManyEventsForOneUnit)
{
    for (int u = 0; u < UNITS_PER_FORCE - 1; ++u) {
        unit_record& r = w.units[u];
        init_unit(w, u, 0);
        r.equipment[0] = {uint32_t(soft), 1, 1};
        r.x = r.y = NO_LOCATION;
        r.status = UNIT_STATUS_ENTRY_TURN;
        // Spreads the units over turns 0 to 49 so that turn order and unit order disagree: unit 1
        // gets 7 and unit 8 gets 56 % 50 = 6. Units 0 and 50 share turn 0, which also tests the
        // tie on unit number.
        r.entry_turn = (u * 7) % 50;
    }
    const int last = UNITS_PER_FORCE - 1;
    add_unit(last, INFANTRY, {{soft, 5}}, 5, 5);
    for (int e = 0; e < 500; ++e) {
        w.events[e] = {};
        w.events[e].trigger = EVENT_TRIGGER_TURN;
        w.events[e].effect = EVENT_EFFECT_WITHDRAW_UNIT;
        // Odd events name the one unit on the map and even ones name unit 17, which is already
        // listed by its entry turn. The 500 events must therefore add a single row, bringing the
        // list to exactly UNITS_PER_FORCE.
        w.events[e].value = e % 2 ? last : 17;  // an off-map unit adds nothing
        w.events[e].turn = 30;
        w.events[e].state = 2;
        w.events[e].probability = 100;
    }
    const std::vector<ExpectedReinforcement> list = list_expected_reinforcements(w, 0);
    ASSERT_EQ(list.size(), size_t(UNITS_PER_FORCE));
    std::vector<int> seen(UNITS_PER_FORCE, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        ++seen[size_t(list[i].unit)];
        if (i > 0) {
            // Strictly rising by turn and then by unit, so an equal pair of neighbours fails too.
            // A unit repeated at another turn would pass here and is caught by the `seen` counts.
            EXPECT_TRUE(list[i - 1].turn < list[i].turn ||
                        (list[i - 1].turn == list[i].turn && list[i - 1].unit < list[i].unit));
        }
    }
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        ASSERT_EQ(seen[size_t(u)], 1) << u;
    auto probe = opened<ExpectedReinforcementsScreen>();
    EXPECT_EQ(probe->st.entry_count, UNITS_PER_FORCE);
    // This screen shows 16 rows at a time, one fewer than the list of recent arrivals.
    EXPECT_EQ(probe->st.max_first_row, UNITS_PER_FORCE - 16);
    for (event_record& e : w.events)
        e = {};
}

// ---------------------------------------------------------------------------
// Inventory and replacements
// ---------------------------------------------------------------------------

TEST_F(ReportListTest, DefaultRatesRoundAtRandomAndPutARandomAmountOnHand)
{
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    add(3, INFANTRY, {{soft, 250}}, 4, 4);
    add(2003, INFANTRY, {{passive, 160}}, 9, 9);
    // At 1 percent, 250 comes to 2.5, and a roll of 49 gives 3 while 50 gives 2; 160 comes to 1.6
    // and gives 2 on both rolls. At 2 percent, 250 comes to exactly 5, which a roll of 100 leaves
    // and a roll of 1 raises to 6; 160 comes to 3.2 and gives 4 on both.
    struct Case {
        int percent, roll, soft_rate, passive_rate;
    } const cases[] = {{1, 49, 3, 2}, {1, 50, 2, 2}, {2, 100, 5, 4}, {2, 1, 6, 4}};
    for (const Case& c : cases) {
        int on_hand_roll = 0;
        // Replaces the random draws. A draw from 1 to 100 gets the case's roll; the others are
        // taken as amounts on hand and alternate between the lowest and highest value allowed, so
        // that both ends of the range are tried.
        runtime_random().script = [&](int lo, int hi, const draw_site&) {
            if (lo == 1 && hi == 100)
                return c.roll;
            return (on_hand_roll++ % 2) ? hi : lo;
        };
        ASSERT_EQ(set_default_replacement_rates(w, c.percent), 1);
        // The script holds references to `c` and `on_hand_roll`, which end with this pass of the
        // loop, so it must be removed before then.
        runtime_random().script = nullptr;
        const replacement_entry& a = w.replacements[0][soft];
        const replacement_entry& b = w.replacements[1][passive];
        EXPECT_EQ(a.assigned, 250);
        EXPECT_EQ(a.rate, c.soft_rate) << c.percent << " " << c.roll;
        EXPECT_EQ(b.rate, c.passive_rate) << c.percent << " " << c.roll;
        EXPECT_TRUE(a.on_hand >= 0 && a.on_hand <= a.rate);
        EXPECT_TRUE(b.on_hand >= 0 && b.on_hand <= b.rate);
        // Only the other force holds this type, so no rate may appear for force 0.
        EXPECT_EQ(w.replacements[0][passive].rate, 0);
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(set_default_replacement_rates(w, 1), 0);
}

TEST_F(ReportListTest, ReplacementEditsStoreTurnsFromZeroAndOnlyInTheEditors)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    // `entered` is the typed value and `field` the stored one. Turns lose one, so 5 becomes 4 and
    // 1000 becomes 999, but 0 stays 0 and does not go negative. The amount on hand stops at 99999,
    // and a negative rate becomes 0.
    struct Case {
        int column, entered, field;
    } const cases[] = {
        {REPLACEMENT_END, 1000, 999},         {REPLACEMENT_END, 0, 0},   {REPLACEMENT_BEGIN, 5, 4},
        {REPLACEMENT_ON_HAND, 123456, 99999}, {REPLACEMENT_RATE, -4, 0},
    };
    for (const Case& c : cases) {
        // Each field starts at 7, which differs from every result in the table, so each case is a
        // real edit and returns 1.
        w.replacements[1][soft] = {7, 7, 7, 7, 0};
        ASSERT_EQ(set_replacement_value(w, 1, soft, c.column, c.entered), 1);
        const replacement_entry& r = w.replacements[1][soft];
        // The order has to match the column constants, because the column number is used as the
        // index.
        const int fields[] = {r.on_hand, r.rate, r.begin_turn, r.end_turn};
        EXPECT_EQ(fields[c.column], c.field) << c.column << " " << c.entered;
    }
    // Relies on the last case above having left the rate at 0. A new case added at the end of the
    // table would have to keep that, and the undo check below also goes back to this 0.
    EXPECT_EQ(set_replacement_value(w, 1, soft, REPLACEMENT_RATE, 0), 0);  // the value it has: no edit
    // Undo takes the last edit back.
    ASSERT_EQ(set_replacement_value(w, 1, soft, REPLACEMENT_RATE, 12), 1);
    undo_last_action(w, 1);
    EXPECT_EQ(w.replacements[1][soft].rate, 0);
    EXPECT_EQ(set_replacement_value(w, 1, soft, 4, 3), 0);                 // assigned is counted, not typed
    // Finds the first type number that is not real equipment by asking the validity check, so the
    // test does not depend on where such numbers lie in the table.
    int header = 0;
    while (is_equipment_type_valid(header))
        ++header;
    EXPECT_EQ(set_replacement_value(w, 1, header, 0, 3), 0);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(set_replacement_value(w, 1, soft, REPLACEMENT_RATE, 3), 0);
}

TEST_F(ReportListTest, InventoryInPlayCountsWhatIsInTheater)
{
    add(3, INFANTRY, {{soft, 10}, {armored, 4}}, 4, 4);
    add(4, INFANTRY, {{soft, 5}}, 4, 5);
    add(5, INFANTRY, {{passive, 7}}, NO_LOCATION, NO_LOCATION);  // not yet arrived
    add(2005, INFANTRY, {{gun, 7}}, 9, 9);
    int header = 0;
    while (is_equipment_type_valid(header))
        ++header;
    // The slot has a count of 3, yet its type must not turn up in the list. The expected types
    // below are just those of the force's valid slots.
    w.units[4].equipment[1] = {uint32_t(header), 3, 3};  // a damaged slot naming a category header
    w.calendar.last_turn = 30;
    // The fields are on hand, rate, first turn, last turn and assigned. The first turn 2 is shown
    // as "3". The end 999 lies beyond the scenario's last turn 30 and is shown as "--".
    w.replacements[0][soft] = {12, 3, 2, 999, 0};
    auto screen = opened<ReplacementsScreen>();
    std::vector<int> listed(screen->st.entries.begin(), screen->st.entries.begin() + screen->st.entry_count);
    // Passive is expected although its unit has not arrived: being held by a living unit is enough
    // for a row, while the in-theater count stays 0. The enemy's gun is left out. The sort puts
    // the types into number order, as the screen lists them.
    std::vector<int> expected = {soft, passive, armored};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(screen->st.button_count, 3);
    // Soft adds up over the two units on the map, 10 + 5 = 15.
    const auto counts = count_systems_in_theater(w, 0);
    EXPECT_EQ(counts[size_t(soft)], 15);
    EXPECT_EQ(counts[size_t(passive)], 0);
    EXPECT_EQ(screen->value_text(soft, 0), "12");
    EXPECT_EQ(screen->value_text(soft, 2), "3");
    EXPECT_EQ(screen->value_text(soft, 3), "--");  // no end within the scenario
    EXPECT_EQ(screen->value_text(soft, 4), "15");
    EXPECT_EQ(screen->value_text(passive, 4), "0");

    // A value cell does not react in play; the icon cell opens the weapon panel.
    const int row = int(std::find(listed.begin(), listed.end(), soft) - listed.begin());
    const plat::Rect cell = screen->value_cell(row, 1);
    const plat::Rect icon = screen->row_rect(row);
    const int beeps = backend.beeps();
    // The two baselines tell the clicks apart: the value cell must add one beep, and the warps
    // must rise by two, one for this screen and one for the weapon panel. That second opening is
    // why two Escapes are queued.
    const size_t warps = backend.warps().size();
    click_at(30, {cell.left + 10, cell.top + 5});
    click_at(60, {icon.left + 10, icon.top + 5});
    escape_at(90);  // the weapon panel
    escape_at(120);
    const uint64_t before = hash_world(w);
    show_inventory_and_replacements(s());
    EXPECT_EQ(backend.beeps(), beeps + 1);
    EXPECT_EQ(backend.warps().size(), warps + 2);
    EXPECT_EQ(hash_world(w), before);
}

TEST_F(ReportListTest, InventoryInTheEditorsEditsThroughItsPromptsAndSwitchesSides)
{
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    add(3, INFANTRY, {{soft, 10}}, 4, 4);
    add(2005, INFANTRY, {{gun, 7}}, 9, 9);
    // The editors have a fourth button, which switches sides. The assigned figures are checked for
    // both forces after this opening, not just for the one shown.
    auto probe = opened<ReplacementsScreen>();
    ASSERT_EQ(probe->st.button_count, 4);
    EXPECT_EQ(w.replacements[0][soft].assigned, 10);
    EXPECT_EQ(w.replacements[1][gun].assigned, 7);
    EXPECT_EQ(probe->value_text(soft, 3), "1000");
    const plat::Rect end = probe->value_cell(0, 3);
    click_at(30, {end.left + 10, end.top + 5});
    // The cell reads "1000", so four backspaces clear it before "12" is typed. The stored end turn
    // is then 11, one lower than the entry.
    at_time(60, [&] {
        for (int i = 0; i < 4; ++i)
            backend.script().key_down(plat::key::back).key_up(plat::key::back);
        backend.script().text("12").key_down(plat::key::enter).key_up(plat::key::enter);
    });
    const plat::Point sides = probe->button_origin(3);
    // Follows the accepted prompt at 60, so the edit lands on force 0 before the sides change. The
    // other way round it would go to force 1.
    click_at(90, {sides.x + 5, sides.y + 5});
    escape_at(120);
    show_inventory_and_replacements(s());
    EXPECT_EQ(w.replacements[0][soft].end_turn, 11);
    EXPECT_EQ(w.unsaved_changes, 1);
    EXPECT_EQ(w.current_force, 1);  // the switch of sides stays
}

TEST_F(ReportListTest, TheDefaultRatesQuestionLeftFromOutsideIsANo)
{
    ShellServices services(s());
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    add(3, INFANTRY, {{soft, 250}}, 4, 4);
    update_strength_scale(w);  // as a game's start leaves it: the counters' figures read it
    // Hashed after the strength scale has been updated, so that this preparation is not taken for
    // a change made by the question.
    const uint64_t before = hash_world(w);
    // The command arrives while the question is waiting and ends it without a choice. The world
    // must then be as it was, with the rate still 0.
    at_time(30, [&] { backend.queue().post(plat::msg::command, 40047); });
    set_default_replacement_rates_command(s(), 1);
    drain();
    EXPECT_EQ(hash_world(w), before);
    EXPECT_EQ(w.replacements[0][soft].rate, 0);
}

// ---------------------------------------------------------------------------
// On the medium sample
// ---------------------------------------------------------------------------

TEST_F(ReportListTest, TheListsOfTheMediumSampleAgainstItsWorld)
{
    load_medium_sample();
    // The sample fights on the ground with everything deployed: some of each force's units
    // become air units, reinforcements still to come and units an event withdraws.
    for (const int force : {0, 1}) {
        const int first = first_unit_of_force(force);
        int changed = 0;
        // Changes the first 30 living units on the map of each force: 8 become air units, the next
        // 18 wait for entry and the last 4 are named by withdrawal events. The exact sizes checked
        // further down depend on these limits.
        for (int u = first; u < first + UNITS_PER_FORCE && changed < 30; ++u) {
            if (!is_unit_alive(w, u, 1))
                continue;
            unit_record& r = w.units[u];
            if (changed < 8) {
                // Replaces the remainder modulo 128 with the air kind and keeps the multiple of
                // 128, so the rest of the icon number is unchanged.
                r.icon = r.icon - r.icon % 128 + AIR;
                r.equipment[0].type = uint32_t(fighter);
                r.status = changed % 2 ? UNIT_STATUS_ENTRENCHED : UNIT_STATUS_DEFENDING;
            } else if (changed < 26) {
                // The unit leaves its hex while its coordinates still say where it stands; they
                // are overwritten just below.
                remove_unit_from_hex(w, u);
                r.status = UNIT_STATUS_ENTRY_TURN;
                // `changed` runs from 8 to 25 here, so the entry turns fall from 22 to 5 as the
                // unit numbers rise, and the timetable cannot come out right by unit order alone.
                r.entry_turn = 30 - changed;
                r.target_x = r.x = NO_LOCATION;
                r.target_x = 10;
                r.target_y = 10 + changed;
            } else {
                // Fills the event table from its end: force 0 takes the last four records and
                // force 1 the four before them, so the two forces do not overwrite each other's
                // events.
                event_record& e = w.events[EVENT_COUNT - 1 - (changed - 26) - 4 * force];
                e = {};
                e.trigger = EVENT_TRIGGER_TURN;
                e.effect = EVENT_EFFECT_WITHDRAW_UNIT;
                e.value = u;
                e.turn = 12;
                e.state = 2;
                e.probability = 100;
            }
            ++changed;
        }
    }
    for (const int force : {0, 1}) {
        SCOPED_TRACE(force);
        // The air unit and inventory screens are opened without a force argument, so the current
        // force has to be set before they are built.
        w.current_force = force;
        const int first = first_unit_of_force(force);
        std::vector<int> air, scheduled;
        for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
            if (is_unit_alive(w, u, 1) && is_air_unit(w, u))
                air.push_back(u);
            // The last argument is 0 here because units awaiting entry are off the map; with 1, as
            // in the air unit test above, they would not count.
            if (is_unit_alive(w, u, 0) && w.units[u].status == UNIT_STATUS_ENTRY_TURN)
                scheduled.push_back(u);
        }
        auto air_list = opened<AirUnitScreen>();
        EXPECT_EQ(
            std::vector<int>(air_list->st.entries.begin(), air_list->st.entries.begin() + air_list->st.entry_count),
            air);
        EXPECT_EQ(air.size(), 8u);
        const std::vector<ExpectedReinforcement> expected = list_expected_reinforcements(w, force);
        // The 4 are the withdrawal events set up for this force, whose units are still on the map
        // and so are not among the scheduled ones.
        EXPECT_EQ(expected.size(), scheduled.size() + 4);
        EXPECT_EQ(scheduled.size(), 18u);
        for (const int u : scheduled)
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const ExpectedReinforcement& e) {
                return e.unit == u && e.turn == w.units[u].entry_turn;
            })) << u;

        // Every formation's report lists its filled slots in order.
        for (int n = find_first_formation(w, force, 1); n != NO_FORMATION;) {
            auto report = opened<FormationReport>(force, n);
            int slot = 0;
            for (const int32_t u : w.formations[force][n].units) {
                // A filled slot holds a number below NO_UNIT. Empty slots are skipped and `slot`
                // advances only on filled ones, so the report is expected to close up any gaps.
                if (u < NO_UNIT) {
                    EXPECT_EQ(report->st.entries[size_t(slot++)], u);
                }
            }
            EXPECT_EQ(report->st.entry_count, slot);
            // The search wraps round to the start, so a result that is not higher than `n` means
            // the last formation has been reached. Without this test the loop would not end.
            const int next = find_next_formation(w, force, n, 1, 1);
            n = next <= n ? NO_FORMATION : next;
        }

        // The inventory: every held type once, the in-theater counts summed from the units.
        auto inventory = opened<ReplacementsScreen>();
        const auto counts = count_systems_in_theater(w, force);
        // -1 means that no living unit of the force holds the type, so it gets no row. 0 means it
        // is held only off the map and is listed with nothing in theater. Units on the map add
        // their counts.
        std::vector<int64_t> held(EQUIPMENT_TYPE_COUNT, -1);
        for (int u = first; u < first + UNITS_PER_FORCE; ++u)
            for (const equipment_slot& e : w.units[u].equipment)
                if (is_unit_alive(w, u, 0) && is_equipment_type_valid(int(e.type)))
                    held[e.type] = std::max<int64_t>(held[e.type], 0) + (is_unit_alive(w, u, 1) ? e.count : 0);
        int listed = 0;
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
            if (held[size_t(t)] < 0)
                continue;
            // An assertion and not an expectation, so that the test stops before it reads past the
            // filled entries.
            ASSERT_LT(listed, inventory->st.entry_count);
            EXPECT_EQ(inventory->st.entries[size_t(listed++)], t);
            EXPECT_EQ(counts[size_t(t)], held[size_t(t)]) << t;
            EXPECT_EQ(inventory->value_text(t, 1), std::to_string(w.replacements[force][t].rate));
        }
        EXPECT_EQ(listed, inventory->st.entry_count);
        EXPECT_GT(listed, 0);
    }
}

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------

class ReportListWiringTest : public ReportListTest {
protected:
    void SetUp() override
    {
        ReportListTest::SetUp();
        // Starts from an empty registry, so the handlers found by the tests are those that
        // `install_report_lists` puts in.
        clear_registered_handlers();
        install_report_lists();
        game_settings().program_mode = PROGRAM_MODE_GAME;
        set_mode_menu(s(), "GAME_MENU");
        unit = add(1, INFANTRY, {{soft, 10}}, 5, 5);
        add(2001, INFANTRY, {{soft, 10}}, 9, 9);  // a complete order of battle: the inventory opens
        select_unit(w, unit, 0);
        paint_screen(s());
    }
    void TearDown() override
    {
        // The handlers and the two openers outlive the fixture object, so they are reset here to
        // keep one test's wiring from reaching the next.
        clear_registered_handlers();
        formation_report_opener() = nullptr;
        screen_decisions().show_formation_report = nullptr;
        ReportListTest::TearDown();
    }
    // The title of the box that `act` opened (each screen leaves by Esc 30 ms later), or "".
    std::string opened_title(const std::function<void()>& act)
    {
        // What is stored is the box's size as width x height, for example "612x157", and it stays
        // empty if nothing opened.
        std::string title;
        // Runs at 25, just before the Escape at 30 closes the box. A screen counts as open if the
        // dialog flag is set or the pointer has been moved since `act` began.
        at_time(25, [&] {
            int x = 0, y = 0, bw = 0, bh = 0;
            get_dialog_rect(*s().display, x, y, bw, bh);
            if (loop_state().dialog_open || backend.warps().size() > warps_before)
                title = std::to_string(bw) + "x" + std::to_string(bh);
        });
        escape_at(30);
        warps_before = backend.warps().size();
        act();
        // `act` may only post a message, so the queue is worked here for 60 ms, past the steps at
        // 25 and 30. They have to run before the return because the first one writes to the local
        // `title`.
        for (int i = 0; i < 3; ++i) {
            backend.wait(20);
            drain();
        }
        return title;
    }
    void key(char c)
    {
        // Works for capital letters only: 'F' gives the key code five after that of A.
        const uint16_t vk = uint16_t(plat::key::letter_a + c - 'A');
        backend.script().after(5).key_down(vk).key_up(vk);
    }
    // Only queues the command; the loop in `opened_title` is what gets it handled.
    void command(uint32_t id) { backend.queue().post(plat::msg::command, id); }

    int unit = NO_UNIT;
    size_t warps_before = 0;
};

TEST_F(ReportListWiringTest, MenuCommandsKeysAndButtonsOpenTheirScreens)
{
    ShellServices services(s());
    for (const uint32_t id : {40008u, 40034u, 40041u, 40070u, 40071u, 40078u, 40131u, 40132u, 40193u, 40194u}) {
        EXPECT_TRUE(is_registered_command(id)) << id;
        EXPECT_FALSE(is_later_command(id)) << id;
    }
    // Each box by its size.
    EXPECT_EQ(opened_title([&] { command(40008); }), "420x346");
    EXPECT_EQ(opened_title([&] { command(40078); }), "480x204");
    EXPECT_EQ(opened_title([&] { command(40070); }), "536x155");
    EXPECT_EQ(opened_title([&] { command(40193); }), "612x412");
    EXPECT_EQ(opened_title([&] { command(40194); }), "612x412");
    EXPECT_EQ(opened_title([&] { command(40071); }), "612x412");
    EXPECT_EQ(opened_title([&] { command(40041); }), "612x412");
    const std::string properties = opened_title([&] { command(40034); });
    // Only the width is fixed here; the height of this box is left open.
    EXPECT_EQ(properties.substr(0, 4), "612x");
    // The formation report of the current formation: one member, a box of 157.
    w.current_formation = get_unit_formation(w, unit);
    // Leaves the unit as the sole member, so the report is 140 + 17 = 157 high, and that size
    // identifies it whether it is opened by key, by control panel button or from the unit report.
    for (int32_t& slot : w.formations[0][w.current_formation].units)
        if (slot != unit)
            slot = NO_UNIT;
    EXPECT_EQ(opened_title([&] { key('F'); }), "612x157");
    EXPECT_EQ(opened_title([&] { key('A'); }), "612x412");
    EXPECT_EQ(opened_title([&] { run_control_panel_button(s(), 6); }), "612x157");
    // The unit report's formation button opens it in the report's place.
    UnitReport probe(s(), unit);
    // Laying the report out is enough to learn where its buttons are; the probe is never opened.
    probe.layout();
    const plat::Point formation = probe.button_origin(6);
    std::string size;
    click_at(30, {formation.x + 5, formation.y + 5});
    at_time(60, [&] {
        int x = 0, y = 0, bw = 0, bh = 0;
        get_dialog_rect(*s().display, x, y, bw, bh);
        size = std::to_string(bw) + "x" + std::to_string(bh);
    });
    // One Escape is enough because the formation report replaces the unit report instead of
    // opening on top of it. The dialog flag checked at the end confirms that nothing is left open.
    escape_at(70);
    show_unit_report(s(), unit, 1);
    EXPECT_EQ(size, "612x157");
    EXPECT_EQ(loop_state().dialog_open, 0);
}

}  // namespace
