// The unit report: its equipment scroll bounds and their hover texts, stepping to other
// units in play and in the editors, divide and recombine, the veteran mark of the editors
// and the status button of units whose deployment cannot change.
#include "screens/unit_report.h"

#include <algorithm>

#include "planning_dialog_fixture.h"
#include "rules/divide.h"

namespace {

// These tests reach the report in two ways. Some build a UnitReport, draw it and call its methods
// directly, with the mouse position set by hand; others run the whole screen through
// show_unit_report with input scripted beforehand.
class UnitReportTest : public ScreenShellTest {
protected:
    // The report drawn for a look at it; the box's mark is put back.
    void draw(UnitReport& r)
    {
        // Drawing leaves the dialog marked as open, and no closing step follows here to clear the
        // mark.
        r.draw(0);
        loop_state().dialog_open = 0;
    }
    StatusTexts over(const UnitReport& r, plat::Point p)
    {
        // The point is a button's corner, so three pixels inward lands on the button. The position
        // stays set afterwards, and a following press() acts on whatever lies under it.
        s().display->mouse_position = {p.x + 3, p.y + 3};
        return r.hover_texts();
    }
    // Unlike over(), this queues real input events, which are consumed while show_unit_report
    // runs.
    void click(plat::Point p) { backend.script().move(p.x + 3, p.y + 3).click(plat::MouseButton::left); }
    void press_escape() { backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape); }
    // Fills the first n slots.
    int unit_with_slots(int unit, int n)
    {
        // add() already fills slot 0, so n = 0 still leaves one item there; a caller that wants an
        // empty list must clear it.
        add(unit, INFANTRY, {{soft, 10}}, 5, 5);
        for (int i = 0; i < n; ++i)
            w.units[unit].equipment[i] = {uint32_t(soft), 2, 2};
        return unit;
    }
};

TEST_F(UnitReportTest, TheEquipmentScrollsUntilTheLastFilledSlotShows)
{
    struct Case {
        int filled, max_top;
    };
    // Fourteen rows are visible, so the last useful top row is the filled count less 14, and never
    // below 0: 15 slots give 1 and 24 give 10.
    for (const Case c : {Case{0, 0}, Case{14, 0}, Case{15, 1}, Case{24, 10}}) {
        SCOPED_TRACE(c.filled);
        const int unit = unit_with_slots(1, c.filled);
        if (c.filled == 0)
            w.units[unit].equipment[0].type = 0;
        EXPECT_EQ(max_equipment_scroll(w, unit), c.max_top);
        UnitReport r(s(), unit);
        draw(r);
        // 99 is beyond every limit in the table; drawing the list has to pull the stored value
        // back to the maximum, not just draw as if it had.
        r.equipment_scroll = 99;
        r.draw_equipment_list(1);
        EXPECT_EQ(r.equipment_scroll, c.max_top);

        r.equipment_scroll = 0;
        // Button 3 scrolls up and button 4 down. With the list at its top the up button is always
        // spent, while the down button is live only if there is something to scroll to.
        const StatusTexts up = over(r, r.button_origin(3)), down = over(r, r.button_origin(4));
        EXPECT_EQ(up.help, "There is no more equipment above.");
        EXPECT_EQ(up.message, "This is the previous equipment button.");
        EXPECT_EQ(up.cursor, plat::CursorId::null_pointer);
        if (c.max_top == 0) {
            EXPECT_EQ(down.help, "There is no more equipment below.");
            EXPECT_EQ(down.cursor, plat::CursorId::null_pointer);
        } else {
            EXPECT_EQ(down.help, "Click here to scroll to next equipment.");
            EXPECT_EQ(down.cursor, plat::CursorId::finger);
        }
    }
}

TEST_F(UnitReportTest, StepsSkipUnitsOffTheMapInPlayAndVisitEveryLiveUnitInTheEditors)
{
    add(1, INFANTRY, {{soft, 10}}, 5, 5);
    add(2, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);
    add(3, INFANTRY, {{soft, 10}}, 7, 7);
    for (const int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_DEPLOYMENT}) {
        SCOPED_TRACE(mode);
        game_settings().program_mode = mode;
        select_unit(w, 1, 0);
        // The probe is laid out but never shown; it only supplies the button positions for the
        // clicks scripted below.
        UnitReport probe(s(), 1);
        probe.layout();
        // Next, then Esc: the report closes after the step and shows no more.
        at_time(30, [&] { click(probe.button_origin(1)); });
        int shown_second = -1;
        // This runs while the report is still open, after the click at 30, so it sees the unit
        // that the step selected before Esc ends the loop.
        at_time(90, [&] {
            shown_second = w.current_unit;
            press_escape();
        });
        show_unit_report(s(), 1, 0);
        // Unit 2 is alive but has no location: play passes over it to 3, while the deployment
        // editor stops at it.
        EXPECT_EQ(shown_second, mode == PROGRAM_MODE_GAME ? 3 : 2);
        // Closing the report keeps the unit stepped to and does not go back to the one it was
        // opened with.
        EXPECT_EQ(w.current_unit, shown_second);
        EXPECT_TRUE(backend.script_done());
        // Previous from unit 1 wraps to the force's last live unit.
        select_unit(w, 1, 0);
        at_time(30, [&] { click(probe.button_origin(0)); });
        at_time(90, [&] { press_escape(); });
        show_unit_report(s(), 1, 0);
        // Unit 3 is both the last live unit and on the map, so the wrap gives the same answer in
        // both modes.
        EXPECT_EQ(w.current_unit, 3);
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(UnitReportTest, DividingShowsTheReportOfTheFirstSubUnitWhichCanRecombine)
{
    const int unit = add(1, INFANTRY, {{soft, 12}}, 5, 5);
    w.units[unit].size = 3;
    ASSERT_EQ(can_divide_unit(w, unit), 1);
    select_unit(w, unit, 0);
    UnitReport probe(s(), unit);
    probe.layout();
    // Button 7 is the one clicked below, and it exists only when the report has eight buttons.
    ASSERT_EQ(probe.button_count(), 8);
    // The answer is queued ahead because the box comes up inside show_unit_report, where the test
    // has no control.
    svc.answer_box(2, "Divide Unit");
    int sub = NO_UNIT, sub_parent = NO_UNIT, parent_after = NO_UNIT;
    at_time(30, [&] { click(probe.button_origin(7)); });
    // The sub-unit and its parent have to be noted before the second click, since recombining ends
    // the sub-unit and its record can no longer be relied on.
    at_time(90, [&] {
        sub = w.current_unit;
        sub_parent = w.units[sub].parent;
        click(probe.button_origin(7));  // now it recombines
    });
    at_time(150, [&] {
        parent_after = w.current_unit;
        press_escape();
    });
    show_unit_report(s(), unit, 0);
    ASSERT_NE(sub, unit);
    // This also catches a callback that never ran, because sub_parent would then still be NO_UNIT.
    EXPECT_EQ(sub_parent, unit);
    EXPECT_EQ(parent_after, unit);
    EXPECT_EQ(w.current_unit, unit);
    EXPECT_EQ(is_unit_alive(w, sub, 0), 0);
}

TEST_F(UnitReportTest, TheEditorsEighthButtonTogglesTheVeteranMarkAndRepaintsOnlyTheThreeLines)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    const int unit = add(1, INFANTRY, {{soft, 10}}, 5, 5);
    UnitReport r(s(), unit);
    draw(r);
    ASSERT_EQ(r.button_count(), 8);
    EXPECT_EQ(over(r, r.button_origin(7)).help, "Click here to change unit veteran status.");
    const plat::Surface before = snapshot();
    // Presents made so far are counted so that the search below looks only at those caused by the
    // press.
    const size_t presents = backend.presents().size();
    s().display->mouse_position = {r.button_origin(7).x + 3, r.button_origin(7).y + 3};
    EXPECT_TRUE(r.press());
    EXPECT_NE(w.units[unit].flags & UNIT_FLAG_VETERAN, 0u);
    // The back buffer changed inside the lines' area only, and that area was presented.
    const plat::Surface after = snapshot();
    const plat::Rect lines = plat::Rect::xywh(r.origin().x + 12, r.origin().y + 20, 588, 30);
    // Two flags are needed: without changed, a press that painted nothing would pass the test for
    // staying inside the area.
    bool changed = false, outside = false;
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x)
            if (after.at(x, y) != before.at(x, y)) {
                changed = true;
                outside = outside || !lines.contains({x, y});
            }
    EXPECT_TRUE(changed);
    EXPECT_FALSE(outside);
    const auto& p = backend.presents();
    // Other rectangles may be presented too; it is enough that one of the new ones is exactly the
    // lines' area.
    EXPECT_TRUE(std::any_of(p.begin() + long(presents), p.end(), [&](const plat::PresentRecord& r) {
        return r.rect == lines;
    }));
    // The mouse has not moved, so the second press hits the same button and takes the mark off
    // again.
    EXPECT_TRUE(r.press());
    EXPECT_EQ(w.units[unit].flags & UNIT_FLAG_VETERAN, 0u);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(UnitReportTest, TheStatusButtonOfAUnitThatCannotChangeIsBoldAndAClickChangesNothing)
{
    struct Case {
        uint32_t status;
        bool on_map;
    };
    // Four statuses block the change even on the map; the last case is a mobile unit that is
    // blocked only by having no location.
    for (const Case c : {Case{UNIT_STATUS_ROUTED, true}, Case{UNIT_STATUS_REORGANIZING, true},
                         Case{UNIT_STATUS_ELIMINATED, true}, Case{UNIT_STATUS_DIVIDED, true},
                         Case{UNIT_STATUS_MOBILE, false}}) {
        SCOPED_TRACE(c.status);
        for (const int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_DEPLOYMENT}) {
            game_settings().program_mode = mode;
            const int unit = add(1, INFANTRY, {{soft, 10}}, c.on_map ? 5 : NO_LOCATION, c.on_map ? 5 : NO_LOCATION);
            w.units[unit].status = c.status;
            EXPECT_EQ(can_press_unit_status_button(w, unit), 0);
            UnitReport r(s(), unit);
            draw(r);
            EXPECT_EQ(over(r, r.status_button_origin()).help, "Deployment or mission may not be changed at this time.");
            // The whole record is compared byte by byte, so a change to any field of the unit
            // would show, not just one to its status.
            const unit_record before = w.units[unit];
            EXPECT_TRUE(r.press());  // taken, no beep, no box
            EXPECT_EQ(std::memcmp(&before, &w.units[unit], sizeof before), 0);
        }
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // A mobile unit on the map can change; the emphasis button steps 0, 1, 2, 0.
    const int unit = add(1, INFANTRY, {{soft, 10}}, 5, 5);
    EXPECT_EQ(can_press_unit_status_button(w, unit), 1);
    UnitReport r(s(), unit);
    draw(r);
    EXPECT_EQ(over(r, r.status_button_origin()).help, "Click here to set unit deployment or mission.");
    w.units[unit].emphasis = LOSS_EMPHASIS_MINIMIZE;
    for (const uint32_t next : {1u, 2u, 0u}) {
        // over() is called for its side effect here: it puts the mouse on the emphasis button so
        // that press() acts on it.
        over(r, r.emphasis_button_origin());
        EXPECT_TRUE(r.press());
        EXPECT_EQ(w.units[unit].emphasis, next);
    }
}

}  // namespace
