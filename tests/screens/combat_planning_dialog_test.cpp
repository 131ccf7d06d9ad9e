/*
 * Runs the combat planning dialog with scripted input and checks what it leaves behind in the unit
 * records, the view settings, the screen and the message queue. Steps are registered with at_time
 * before the dialog is opened, since the opening call returns only when the dialog is over; they
 * take pictures, read the world and send the next input from inside it. The hover texts are tested
 * without the dialog, by asking for the hover at a point against a plan and the live world. The
 * last test covers an overrun that replaces the dialog altogether.
 */
#include "screens/combat_planning_dialog.h"

#include <cstring>

#include "planning_dialog_fixture.h"
#include "platform/files.h"
#include "rules/attack_orders.h"
#include "shell/config.h"
#include "shell/text.h"
#include "world/services.h"

namespace {

// Sets an enemy on hex 5,5, the target throughout, and an attacker next to it on 5,6. The click
// positions come from the dialog's own layout functions, so they follow a change of layout.
class PlanningDialogTest : public ScreenShellTest {
protected:
    void SetUp() override
    {
        ScreenShellTest::SetUp();
        enemy = add(2000, INFANTRY, {{soft, 40}}, 5, 5);
        attacker = add(1, INFANTRY, {{soft, 5}}, 5, 6);
        w.current_unit = attacker;
        // Opening tries an overrun first; a failed one marks the defender. Tried already
        // here, so that only the dialog's own effects remain.
        w.units[enemy].flags |= UNIT_FLAG_OVERRUN_FAILED;
        // Holds for an 800 by 600 window only; a test that resizes must return to that size before
        // it uses origin again.
        origin = planning_dialog_origin({800, 600});
        // The status lines are left empty by the dialog.
        clear_status_lines(*s().display, 0);
    }
    void set_views(int v)
    {
        view_settings().unit_bases_view = v;
        view_settings().unit_icon_view = v;
    }
    void expect_views(int v)
    {
        EXPECT_EQ(view_settings().unit_bases_view, v);
        EXPECT_EQ(view_settings().unit_icon_view, v);
    }
    // Ring place 3 around target 5,5 is hex 5,6, where the attacker stands, and 0 is the first
    // counter there. Moving the attacker in SetUp would make this point miss it.
    plat::Point attacker_counter() const { return planning_ring_counter_origin(origin, 3, 0); }
    // A digest of the icon button's pixels.
    uint64_t shell_icon_shown() const
    {
        const plat::Point b = planning_icon_button_origin(origin);
        // Each pixel is mixed in and the result multiplied before the next, so the order of the 25
        // by 25 pixels counts as well as their colours. Unsigned overflow simply wraps.
        uint64_t h = 1469598103934665603ull;
        for (int y = b.y; y < b.y + 25; ++y)
            for (int x = b.x; x < b.x + 25; ++x)
                h = (h ^ shell->display->back_buffer.at(x, y)) * 1099511628211ull;
        return h;
    }
    int enemy = 0, attacker = 0;
    plat::Point origin;
};

TEST_F(PlanningDialogTest, EveryWayOutRestoresTheViewsTheBackBufferAndTheWorld)
{
    enum class Out { esc, enter, exit_button, command, resize, close };
    // The passes share one window, so each must hand the next a clean 800 by 600 screen and an
    // empty queue. Closing comes last because its pass puts nothing back.
    for (const Out out : {Out::esc, Out::enter, Out::exit_button, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        set_views(2);
        const plat::Surface before = snapshot();
        const auto units_before = units();
        plat::Surface during;
        int views_during = 0;
        at_time(30, [&] {
            during = snapshot();
            // Packs both views into one number: 22 means both are 2, while 12 would mean that only
            // the bases view had changed to 1.
            views_during = view_settings().unit_bases_view * 10 + view_settings().unit_icon_view;
            switch (out) {
            case Out::esc: backend.script().after(5).text("\x1b"); break;
            case Out::enter: backend.script().after(5).text("\r"); break;
            case Out::exit_button: {
                const plat::Point b = planning_exit_button_origin(origin);
                backend.script().after(5).move(b.x + 12, b.y + 12).click(plat::MouseButton::left);
                break;
            }
            // Posted straight to the queue rather than scripted as input, because the check below
            // is that the dialog ends on a command without taking it.
            case Out::command: backend.queue().post(plat::msg::command, 40047); break;
            case Out::resize: backend.script().after(5).resize(760, 560); break;
            case Out::close: backend.script().after(5).close(); break;
            }
        });
        EXPECT_EQ(show_combat_planning_dialog(s(), attacker, 5, 5), 1);
        EXPECT_NE(during.px, before.px);  // the dialog was shown
        EXPECT_EQ(views_during, 22);      // forced only while the dialog draws
        expect_views(2);
        EXPECT_EQ(loop_state().dialog_open, 0);
        // Compares the raw bytes of the whole unit array, so a change to any field of any unit
        // fails, not just one to the attacker.
        EXPECT_EQ(std::memcmp(units_before.data(), w.units, sizeof(unit_record) * MAX_UNITS), 0);
        if (out == Out::close) {
            // Closing the window saves the configuration meanwhile: with the player's views.
            const auto saved = plat::read_file(folder.path + "qen.cfg");
            ASSERT_TRUE(saved);
            const auto c = decode_configuration(*saved);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->unit_bases_view, 2);
            EXPECT_EQ(c->unit_icon_view, 2);
            continue;
        }
        if (out == Out::resize) {
            // The window lays the screen out again; nothing of the dialog is left.
            drain();
            // Taken after the queued messages are handled and before a full repaint. Remains of
            // the dialog would be in this picture and painted over in the next, so the two would
            // differ.
            const plat::Surface after = snapshot();
            paint_screen(s());
            EXPECT_EQ(after.px, snapshot().px);
            // Back to the size origin was computed for. The status lines are emptied after the
            // repaint because the dialog leaves them empty, and the next pass compares against a
            // picture taken now.
            backend.script().after(5).resize(800, 600);
            backend.pump();
            drain();
            paint_screen(s());
            clear_status_lines(*s().display, 0);
            continue;
        }
        EXPECT_EQ(snapshot().px, before.px);
        if (out == Out::command) {
            plat::Msg m;
            EXPECT_TRUE(backend.queue().peek(m, plat::msg::command, plat::msg::command, false));  // left for the window
            // Takes the command out; still waiting, it would end the dialog of the next pass at
            // once.
            drain();
            clear_status_lines(*s().display, 0);
        }
    }
}

TEST_F(PlanningDialogTest, ClicksCommitWithdrawAndBeepOnNothing)
{
    const plat::Point c = attacker_counter();
    const int beeps = backend.beeps();
    std::vector<int> statuses;
    // Both clicks fall before the step at 60: the counter after 5, the empty left edge 20 later.
    // The single beep can thus be pinned on the second.
    at_time(30, [&] {
        backend.script()
            .after(5)
            .move(c.x + 15, c.y + 15)
            .click(plat::MouseButton::left)
            .after(20)
            .move(origin.x + 3, origin.y + 200)
            .click(plat::MouseButton::left);
    });
    at_time(60, [&] {
        // Read before the new click is sent, so it shows the result of the click made in the step
        // at 30; the step at 90 reads the withdrawal in the same way.
        statuses.push_back(int(w.units[attacker].status));
        backend.script().after(5).move(c.x + 15, c.y + 15).click(plat::MouseButton::left);
    });
    at_time(90, [&] {
        statuses.push_back(int(w.units[attacker].status));
        backend.script().after(5).text("\x1b");
    });
    show_combat_planning_dialog(s(), attacker, 5, 5);
    EXPECT_EQ(statuses, (std::vector<int>{UNIT_STATUS_ATTACK, UNIT_STATUS_MOBILE}));
    // Withdrawing must clear the target as well as the status.
    EXPECT_EQ(w.units[attacker].target_x, NO_LOCATION);
    EXPECT_EQ(backend.beeps() - beeps, 1);  // only the press on empty space
    expect_invariants();
}

TEST_F(PlanningDialogTest, RightClickClosedPopupChangesNothingAndTheIconButtonToggles)
{
    const plat::Point c = attacker_counter();
    const plat::Point icon = planning_icon_button_origin(origin);
    // The answer has to be waiting before the right click asks for it; this value stands for a
    // popup closed without a choice.
    svc.answer_popup(ATTACK_CHOICE_ABORT);
    std::vector<unit_record> after_popup;
    plat::Surface before_popup;
    uint64_t icons = 0, icon_before = 0;
    at_time(30, [&] {
        before_popup = snapshot();
        backend.script().after(5).move(c.x + 15, c.y + 15).click(plat::MouseButton::right);
    });
    at_time(60, [&] {
        after_popup = units();
        // Taken after the popup and just before the click, so the toggle alone accounts for a
        // different digest.
        icon_before = shell_icon_shown();
        // The logged call names unit 1, the attacker, then 0 for a unit not yet committed, then
        // the target hex 5 5.
        EXPECT_EQ(svc.asked.back(), "choose_order_from_popup 1 0 5 5");
        backend.script().after(5).move(icon.x + 10, icon.y + 10).click(plat::MouseButton::left);
    });
    at_time(90, [&] {
        icons = shell_icon_shown();
        backend.script().after(5).text("\x1b");
    });
    const auto units_before = units();
    set_views(2);
    show_combat_planning_dialog(s(), attacker, 5, 5);
    // The copy was made while the dialog was still open, so opening it must leave the records
    // alone too. That relies on the overrun flag set in SetUp.
    EXPECT_EQ(std::memcmp(units_before.data(), after_popup.data(), sizeof(unit_record) * MAX_UNITS), 0);
    EXPECT_NE(icons, icon_before);  // the button shows the other view
    // The toggle belongs to the dialog: the player's own setting must not follow it.
    expect_views(2);
}

TEST_F(PlanningDialogTest, HoverTexts)
{
    // The plan is filled once here, and the orders below change only the world. The texts must
    // follow the live unit records, not a copy made at the start.
    CombatPlan plan;
    start_combat_plan(w, plan, attacker, 5, 5);
    const plat::Point c = attacker_counter();
    const plat::Point t = planning_target_origin(origin);
    const plat::Point time = planning_time_panel_origin(origin);
    const plat::Point in_counter{c.x + 10, c.y + 10};

    // Nothing planned: no estimates; the unit is ready for orders.
    PlanningHover h = combat_planning_hover(s(), plan, origin, in_counter);
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, attacker)) + " is ready for orders.");
    EXPECT_EQ(h.help, "Left click to join this attack. Right click for options.");
    EXPECT_EQ(h.cursor, plat::CursorId::finger);
    // Three pixels in from the corner lies on no counter or panel. The same point is asked again
    // below, once an attack is committed.
    h = combat_planning_hover(s(), plan, origin, {origin.x + 3, origin.y + 3});
    EXPECT_EQ(h.message, "");
    EXPECT_EQ(h.help, "");
    EXPECT_EQ(h.cursor, plat::CursorId::null_pointer);

    // Committed, with three tenths of the turn spent before the battle starts.
    set_attack_order(w, attacker, 5, 5, UNIT_STATUS_ATTACK);
    // Two of nine movement points are gone, about 2.2 tenths of the turn, yet the expected figure
    // is 3 tenths, not 2.
    w.units[attacker].movement_full = 9;
    w.units[attacker].movement_left = 7;
    h = combat_planning_hover(s(), plan, origin, in_counter);
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, attacker)) + " is committed to this attack.");
    EXPECT_EQ(h.help, "Left click to cancel commitment. Right click for options.");
    h = combat_planning_hover(s(), plan, origin, {time.x + 5, time.y + 5});
    EXPECT_EQ(h.message, "At least 30% of our turn will be expended after this attack.");
    EXPECT_EQ(h.help, "Time expenditure is based on originally expended movement.");
    // The hover above already gave 30% without this call; it is made here to check the figures
    // stored in the plan.
    update_attack_time_figures(w, plan);
    EXPECT_EQ(plan.battle_start_time, 3);
    EXPECT_EQ(plan.attack_time_used, 0);  // only attacks on other hexes count

    // Away from the counters the estimates show.
    h = combat_planning_hover(s(), plan, origin, {origin.x + 3, origin.y + 3});
    EXPECT_EQ(h.message, get_losses_estimate_text(w, plan));
    EXPECT_EQ(h.help, get_success_estimate_text(w, plan));
    // Guards against the hover and the estimate agreeing only because both are empty.
    EXPECT_NE(h.help, "");

    // The target: its defender; a lone defender cannot be cycled.
    h = combat_planning_hover(s(), plan, origin, {t.x + 20, t.y + 20});
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, enemy)) + " is defending.");
    EXPECT_EQ(h.cursor, plat::CursorId::null_pointer);
    // Joins the target hex without the plan being started again, and the hover must still notice
    // that there are now two defenders.
    const int second = add(2001, INFANTRY, {{soft, 10}}, 5, 5);
    h = combat_planning_hover(s(), plan, origin, {t.x + 20, t.y + 20});
    EXPECT_EQ(h.help, "Click to cycle through defending units.");
    EXPECT_EQ(h.cursor, plat::CursorId::finger);
    (void)second;

    // Another attack elsewhere names its target.
    cancel_attack_order(w, attacker);
    // Written by hand to get an order against a hex other than the plan's. The real order is
    // cancelled first, and the fields are put back afterwards so the next plan starts from an
    // uncommitted attacker.
    w.units[attacker].status = UNIT_STATUS_ATTACK;
    w.units[attacker].target_x = 6;
    w.units[attacker].target_y = 6;
    h = combat_planning_hover(s(), plan, origin, in_counter);
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, attacker)) + " will attack location 6,6.");
    w.units[attacker].status = UNIT_STATUS_MOBILE;
    w.units[attacker].target_x = NO_LOCATION;

    // An enemy counter around the target, and a gun of the support list.
    const int other = add(2002, INFANTRY, {{soft, 10}}, 5, 4);
    const int guns = add(30, ARTILLERY, {{gun, 10}}, 5, 7);
    // Started again after both units are added, so that the plan's support list takes in the guns.
    start_combat_plan(w, plan, attacker, 5, 5);
    const plat::Point n = planning_ring_counter_origin(origin, 0, 0);
    h = combat_planning_hover(s(), plan, origin, {n.x + 10, n.y + 10});
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, other)) + " is an enemy unit.");
    EXPECT_EQ(h.cursor, plat::CursorId::finger);
    // Stops here on a wrong list, since the hover checks below assume that the guns hold support
    // place 0.
    ASSERT_EQ(plan.support_count, 1);
    ASSERT_EQ(plan.support[0], guns);
    const plat::Point g = planning_support_counter_origin(origin, 0);
    h = combat_planning_hover(s(), plan, origin, {g.x + 10, g.y + 10});
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, guns)) + " is available.");
    EXPECT_EQ(h.help, "Left click to join this attack. Right click for options.");
    set_attack_order(w, attacker, 5, 5, UNIT_STATUS_ATTACK);  // now there is an attack to support
    // The plan is unchanged since the last hover over the guns; the attacker's order alone turns
    // "is available" into "can support".
    h = combat_planning_hover(s(), plan, origin, {g.x + 10, g.y + 10});
    EXPECT_EQ(h.message, std::string(get_unit_full_name(w, guns)) + " can support this attack.");
    cancel_attack_order(w, attacker);
}

TEST_F(PlanningDialogTest, AnOverrunTakesTheDialogsPlace)
{
    // A lone passive defender against armour: with every draw at its top the odds hold
    // and the defenders break.
    take_off(enemy);
    const int weak = add(2001, INFANTRY, {{passive, 1}}, 5, 5);
    const int tank = add(2, ARMOR, {{armored, 40}}, 4, 5);
    w.current_unit = tank;
    // Every draw returns its upper bound, which makes the overrun's result certain. The generator
    // outlives this test, so the script is taken off again right after the call.
    runtime_random().script = [](int, int hi, const draw_site&) { return hi; };
    const plat::Surface before = snapshot();
    // Returns 0 where a dialog that was shown returns 1. No input is scripted here to close one.
    EXPECT_EQ(show_combat_planning_dialog(s(), tank, 5, 5), 0);
    runtime_random().script = nullptr;
    // Puts both coordinates into one number: 505 is x 5, y 5, so the tank has moved from 4,5 onto
    // the target hex.
    EXPECT_EQ(w.units[tank].x * 100 + w.units[tank].y, 505);
    // Passes whether the defender was destroyed or driven to another hex; it just may not be alive
    // on 5,5.
    EXPECT_FALSE(is_unit_alive(w, weak, 1) && w.units[weak].x == 5 && w.units[weak].y == 5);
    EXPECT_EQ(loop_state().dialog_open, 0);
    EXPECT_EQ(snapshot().px, before.px);  // no dialog was drawn
    expect_invariants();
}

}  // namespace
