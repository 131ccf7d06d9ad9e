// The "Set Events" box driven through the shell on the headless backend: opening by the
// menu command, field clicks and popups, copying, the press-and-hold scroll on the fake
// clock, arming on close, the status texts and the unsaved-changes question.
#include "editor/events_editor.h"

#include <cstring>
#include <functional>

#include "editor/event_fields.h"
#include "editor/event_list.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "world/calendar.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/oob_check.h"

namespace {

namespace msg = plat::msg;
using plat::MouseButton;

// These tests feed the events editor scripted mouse and keyboard input, then compare the world's
// event records, the prompts asked and the status texts with what that input should produce. The
// fixture brings up the shell, loads a scenario in map editor mode and clears the undo and unsaved
// flags. A typical test queues its clicks and the answers to their prompts first, then calls
// run_editor(), which adds the closing Esc, posts the opening command and drains the queue.
// Nothing scripted happens before that drain, so results can be read only after it.
class EventsEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        bring_up();
        ASSERT_EQ(load_scenario_path(w(), data_dir() + "/Scenarios/Border Crossing.SCE", 0), 1);
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        set_mode_menu(s, "EDITOR_MENU");
        paint_screen(s);
        install_events_editor();
        // Both flags start at 0, so a test that later finds 1 knows an edit inside the box set it,
        // and one that finds 0 knows nothing did.
        w().undo_available = 0;
        w().unsaved_changes = 0;
        backend.script().at(backend.virtual_clock().peek() + 10);
    }

    World& w() { return *s.world; }
    plat::Script& script() { return backend.script(); }
    static plat::Point centre(plat::Rect r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }
    plat::Point field(int panel, int f) const { return centre(event_field_rect(o, panel, f)); }
    plat::Point button(int b) const
    {
        // The helper gives the button's top left corner; 12 pixels in from it on both axes puts
        // the pointer on the button itself.
        const plat::Point p = events_editor_button_origin(o, b);
        return {p.x + 12, p.y + 12};
    }
    void click(plat::Point p, MouseButton b = MouseButton::left)
    {
        // Delays add up along the script, so each call lands 25 ms after the step before it and
        // clicks keep the order in which they were written.
        script().after(20).move(p.x, p.y).after(5).click(b);
    }
    // Command 40031 with what was scripted so far, then Esc.
    void run_editor()
    {
        // Esc has to be the last step, because input scripted after it would find the box already
        // closed. The command is posted afterwards, so the whole script is in place when the box
        // starts to wait.
        script().after(40).key_down(plat::key::escape).key_up(plat::key::escape);
        backend.queue().post(msg::command, 40031);
        drain();
    }
    // Runs `f` once, `ms` from now, inside whatever loop is waiting then.
    void at_time(uint32_t ms, std::function<void()> f)
    {
        // Every call takes a fresh id, so several timers can be pending at once. The callback
        // kills its own timer before running f, which keeps a repeating timer from calling f
        // again.
        const uint32_t id = next_timer++;
        backend.queue().set_timer(id, ms, [this, id, f = std::move(f)](uint32_t) {
            backend.queue().kill_timer(id);
            f();
        });
    }
    uint32_t now() { return backend.virtual_clock().peek(); }

    const plat::Point o = events_editor_origin({800, 600});
    uint32_t next_timer = 90;
};

TEST_F(EventsEditorTest, TheCommandOpensTheBoxAfterTheOrderOfBattleCheckAndEveryExitArms)
{
    // The reference points into the world's own array, so the checks below see what closing the
    // box does to event 7. Event 7 becomes an unarmed enabling event and event 8 one that has
    // already fired, two starting states that must both end up armed.
    event_record& enable = w().events[7];
    enable = w().events[0];
    enable.effect = EVENT_EFFECT_ENABLE_EVENT;
    enable.value = 1;
    enable.state = EVENT_STATE_UNARMED;
    w().events[8] = w().events[0];
    w().events[8].state = EVENT_STATE_FIRED;
    // Taken before the box opens and compared pixel by pixel after it closes, so anything the box
    // leaves behind on the screen fails the test.
    const plat::Surface before = snapshot();
    bool open = false;
    // This runs inside the box's own loop. It notes that a dialog is open and only then scripts
    // Esc, so the key cannot arrive before there is a box to close.
    at_time(20, [&] {
        open = loop_state().dialog_open == 1;
        script().after(5).key_down(plat::key::escape).key_up(plat::key::escape);
    });
    backend.queue().post(msg::command, 40031);
    drain();
    EXPECT_TRUE(open);
    EXPECT_EQ(loop_state().dialog_open, 0);
    EXPECT_EQ(snapshot().px, before.px);
    EXPECT_EQ(enable.state, EVENT_STATE_ARMED_REPEATABLE);
    EXPECT_EQ(w().events[8].state, EVENT_STATE_ARMED);

    // Left by a menu command: armed just the same, and the command runs afterwards.
    enable.state = EVENT_STATE_UNARMED;
    at_time(20, [&] { backend.queue().post(msg::command, 40047); });
    backend.queue().post(msg::command, 40031);
    drain();
    EXPECT_EQ(enable.state, EVENT_STATE_ARMED_REPEATABLE);
    EXPECT_EQ(loop_state().dialog_open, 0);

    // A unit in no formation: refused with the box, and the box never opens.
    enable.state = EVENT_STATE_UNARMED;
    // The units stay defined but belong to no formation of force 0, which is what makes the order
    // of battle check return 0.
    for (auto& f : w().formations[0])
        std::fill(std::begin(f.units), std::end(f.units), int32_t(NO_UNIT));
    ASSERT_EQ(is_order_of_battle_complete(w(), 0), 0);
    // Enter answers the refusal box; it is scripted ahead because the drain below does not return
    // while that box waits.
    script().after(30).text("\r");
    backend.queue().post(msg::command, 40031);
    drain();
    // Closing the editor would have armed this event, as in the two cases above, so its unchanged
    // state shows that the editor was never entered.
    EXPECT_EQ(enable.state, EVENT_STATE_UNARMED);
    EXPECT_TRUE(backend.script_done());
}

TEST_F(EventsEditorTest, TheSeamsDecisionOpensTheBox)
{
    // The decision is called directly here rather than through a posted command, and returns once
    // the box has closed. The timer that checks the dialog and sends Esc must therefore be set
    // before the call.
    ShellServices services(s);
    bool open = false;
    at_time(20, [&] {
        open = loop_state().dialog_open == 1;
        backend.script().after(5).key_down(plat::key::escape).key_up(plat::key::escape);
    });
    decisions().show_events_editor();
    EXPECT_TRUE(open);
    EXPECT_EQ(loop_state().dialog_open, 0);
}

TEST_F(EventsEditorTest, FieldClicksPromptsAndPopups)
{
    // Event 3 as "1 occupies" with storms: the effect popup greys what claims the value.
    w().events[2].trigger = EVENT_TRIGGER_FORCE1_OCCUPIES;
    w().events[2].effect = EVENT_EFFECT_STORMS;
    // The left click moves the trigger off "Turn" first; otherwise choosing "Turn" in the popup
    // would change nothing and the check on the trigger would prove little.
    click(field(0, EVENT_FIELD_TRIGGER));                      // Turn -> Force 1 winning
    click(field(0, EVENT_FIELD_TRIGGER), MouseButton::right);  // popup: "Turn"
    // Popup answers count from 1 because 0 stands for a dismissed menu, hence the + 1 on the
    // trigger number.
    svc.answer_popup(EVENT_TRIGGER_TURN + 1);
    click(field(0, EVENT_FIELD_TURN));
    svc.answer_number(5);
    click(field(0, EVENT_FIELD_PROBABILITY), MouseButton::right);  // does nothing
    click(field(0, EVENT_FIELD_NEWS), MouseButton::right);         // the news prompt
    svc.answer_text("Rain at dawn");
    click(field(1, EVENT_FIELD_VALUE));
    svc.answer_number(55);
    click(field(2, EVENT_FIELD_EFFECT), MouseButton::right);
    svc.answer_popup(0);  // dismissed
    run_editor();

    const event_record& first = w().events[0];
    EXPECT_EQ(first.trigger, EVENT_TRIGGER_TURN);
    // Players count turns from 1 and the record from 0, so the 5 typed at the prompt is stored as
    // 4.
    EXPECT_EQ(first.turn, 4);
    EXPECT_EQ(std::string(first.news), "Rain at dawn");
    EXPECT_EQ(first.probability, 100);
    EXPECT_EQ(w().events[1].value, 55);
    EXPECT_EQ(w().events[2].effect, EVENT_EFFECT_STORMS);
    EXPECT_EQ(svc.count_asked("prompt_for_number Trigger Turn / Enter the game turn this event should activate."), 1);
    EXPECT_EQ(svc.count_asked("prompt_for_number Value / Enter a numerical value (0-100)."), 1);
    // Of the four right clicks only those on the trigger and the effect open a menu; the
    // probability field ignores it and the news field asks for text.
    ASSERT_EQ(svc.popup_menus.size(), 2u);
    EXPECT_EQ(svc.popup_menus[0].size(), size_t(EVENT_TRIGGER_COUNT));
    for (const PopupMenuItem& item : svc.popup_menus[0])
        EXPECT_FALSE(item.grayed) << item.text;
    EXPECT_EQ(svc.popup_menus[1].size(), size_t(EVENT_EFFECT_COUNT));
    EXPECT_EQ(svc.popup_menus[1][12].text, "Withdraw unit");
    // With an "occupies" trigger the value field holds the trigger radius, so an effect that needs
    // the same field to name a unit cannot be chosen.
    EXPECT_TRUE(svc.popup_menus[1][12].grayed);
    EXPECT_FALSE(svc.popup_menus[1][47].grayed);
    EXPECT_EQ(backend.beeps(), 0);
    EXPECT_EQ(w().undo_available, 1);
    EXPECT_EQ(w().unsaved_changes, 1);
}

TEST_F(EventsEditorTest, AClickOnAPanelInsertsACopyUnlessTheListIsFull)
{
    // Copied by value, since the insertion shifts the records behind event 1 and a reference could
    // end up showing a different event.
    const event_record second = w().events[1];
    const plat::Rect panel = event_panel_rect(o, 1);
    // This point lies on the panel but on none of its fields, so the click means "copy this event"
    // and not "edit this field".
    click({panel.left + 6, panel.top + 40});
    run_editor();
    EXPECT_EQ(std::memcmp(&w().events[2], &second, sizeof second), 0);
    EXPECT_EQ(count_defined_events(w()), 6);

    // Using the last slot is enough to make the list count as full, even with free slots before
    // it. The refused copy must leave every byte of the array as it was.
    w().events[499] = w().events[0];
    const auto before = std::vector<event_record>(w().events, w().events + EVENT_COUNT);
    svc.answer_box(1, COPY_REFUSED_TITLE);
    click({panel.left + 6, panel.top + 40});
    run_editor();
    EXPECT_EQ(std::memcmp(before.data(), w().events, sizeof w().events), 0);
    EXPECT_EQ(svc.boxes.size(), 1u);
}

TEST_F(EventsEditorTest, HoldingTheScrollButtonRepeatsFasterAndStopsAtTheEnd)
{
    // Reading the clock costs no time here, so that the steps fall on their times exactly.
    backend.virtual_clock().set_auto_step(0);
    const plat::Point forward = button(EVENTS_BUTTON_FORWARD);
    // All times below are measured from the moment of the press. Steps fall at 0, 500, 900, 1200,
    // 1400 and 1500 ms; the release at 1580 comes before a seventh could follow at 1600.
    const uint32_t start = now() + 100;
    script().at(start - 10).move(forward.x, forward.y).at(start).press(MouseButton::left);
    script().at(start + 1580).release(MouseButton::left);
    // One event at once, the next after 500 ms, then after 400, 300, 200 and 100 ms.
    std::vector<int> seen;
    // Each sample falls between two steps: 250 ms sees only the first, 700 the second, and so on
    // up to 1550, which sees the sixth.
    for (uint32_t t : {250u, 700u, 1000u, 1300u, 1450u, 1550u})
        at_time(start + t - now(), [&] { seen.push_back(w().first_shown_event); });
    run_editor();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(w().first_shown_event, 6);

    // A page at a time with the right button; the top panel stops at event 498.
    w().first_shown_event = 495;
    const uint32_t again = now() + 100;
    script().at(again - 10).move(forward.x, forward.y).at(again).press(MouseButton::right);
    script().at(again + 1200).release(MouseButton::right);
    // The maximum of an early and a late sample is kept, so running past the end during the hold
    // would show even if the position were corrected before the box closed.
    int highest = 0;
    at_time(again + 50 - now(), [&] { highest = std::max(highest, w().first_shown_event); });
    at_time(again + 1100 - now(), [&] { highest = std::max(highest, w().first_shown_event); });
    run_editor();
    EXPECT_EQ(highest, 497);
    EXPECT_EQ(w().first_shown_event, 497);
    // Scrolling is no edit.
    EXPECT_EQ(w().unsaved_changes, 0);
}

TEST_F(EventsEditorTest, StatusTextsSayWhatIsUnderTheMouse)
{
    w().events[2].trigger = EVENT_TRIGGER_FORCE1_OCCUPIES;
    w().events[2].effect = EVENT_EFFECT_STORMS;
    w().events[2].x = 10;
    w().events[2].y = 15;  // Haldern
    const std::string summary = get_events_summary_text(w());
    const std::string first_turn = std::string(get_turn_date_text(w(), 0, 1).c_str());
    const plat::Rect panel = event_panel_rect(o, 0);
    // Each case pairs a mouse position with the expected message, help line and whether the cursor
    // turns into a finger. A position outside everything, such as 5,5, falls back to the summary
    // with no help.
    struct Case {
        plat::Point at;
        std::string message, help;
        bool finger;
    } cases[] = {
        {{5, 5}, summary, "", false},
        {{panel.left + 6, panel.top + 40},
         "This is an event panel.",
         "Click here to insert a copy of this event",
         true},
        {field(0, EVENT_FIELD_TRIGGER), "The event will be triggered on the specified \"turn\".",
         "Left click here to increment the event trigger. Right click for options.", true},
        {field(0, EVENT_FIELD_TURN), "Current event trigger turn: 1 (" + first_turn + ").",
         "Click here to set the event trigger turn.", true},
        {field(0, EVENT_FIELD_TURN_RANGE), "Current turn range, in turns: 1", "Click here to set the event turn range.",
         true},
        {field(1, EVENT_FIELD_VALUE), "Current theater reconnaissance capability: 0",
         "Click here to set the theater recon value.", true},
        {field(2, EVENT_FIELD_MAP_X), "Current event map location is: 10,15 (Haldern).",
         "Click here to set the map trigger site x.", true},
        {field(2, EVENT_FIELD_VALUE), "Current event trigger radius, in hexes: 0",
         "Click here to set the event trigger radius.", true},
        {field(0, EVENT_FIELD_NEWS), "", "Click here to set the event news string.", true},
        {button(EVENTS_BUTTON_SORT_BY_EFFECT), summary, "Click here to sort events by event effect.", true},
    };
    // The status is computed from the world, the box origin and the mouse position alone, so these
    // checks never have to open the box.
    for (const Case& c : cases) {
        const EventsEditorStatus st = events_editor_status(w(), o, c.at, summary);
        EXPECT_EQ(st.message, c.message) << c.at.x << "," << c.at.y;
        EXPECT_EQ(st.help, c.help) << c.at.x << "," << c.at.y;
        EXPECT_EQ(st.cursor == plat::CursorId::finger, c.finger) << c.at.x << "," << c.at.y;
    }
    // One hex away from Haldern there is no place name to show, and the brackets must disappear
    // along with it.
    w().events[2].x = 11;
    EXPECT_EQ(events_editor_status(w(), o, field(2, EVENT_FIELD_MAP_Y), summary).message,
              "Current event map location is: 11,15.");
    // A withdraw event names its unit by force and formation.
    w().events[2].trigger = EVENT_TRIGGER_TURN;
    w().events[2].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    // The trigger went back to "Turn" above so that the value is read as a unit number and not as
    // a radius; 0 is the first unit, not "none".
    w().events[2].value = 0;
    EXPECT_EQ(events_editor_status(w(), o, field(2, EVENT_FIELD_VALUE), summary).message,
              "Currently to be withdrawn: " + std::string(get_unit_full_name(w(), 0).c_str()));
}

TEST_F(EventsEditorTest, AnEditThenUndoStillAsksBeforeQuitting)
{
    click(field(0, EVENT_FIELD_PROBABILITY));
    svc.answer_number(50);
    click(field(1, EVENT_FIELD_PROBABILITY));
    svc.answer_number(60);
    // Scrolling must not count as an edit: the undo below still has to find the second probability
    // change as the last thing to take back.
    click(button(EVENTS_BUTTON_FORWARD));  // and a look further down the list
    run_editor();
    ASSERT_EQ(w().events[1].probability, 60);
    backend.queue().post(msg::command, 40015);  // Undo takes back the second edit only
    drain();
    EXPECT_EQ(w().events[1].probability, 100);
    EXPECT_EQ(w().events[0].probability, 50);
    // Undo goes back one step only. The first edit is still in the world with nothing left to
    // undo, so quitting has to ask even though undo is no longer available.
    EXPECT_EQ(w().undo_available, 0);
    // Quitting asks; Cancel keeps the program running.
    script().after(30).text("1");
    backend.queue().post(msg::command, 40004);
    drain();
    plat::Msg m;
    // The question was answered with Cancel, so no destroy message may be waiting in the queue.
    EXPECT_FALSE(backend.queue().peek(m, msg::destroy, msg::destroy, false));
    EXPECT_TRUE(backend.script_done());
}

}  // namespace
