/*
 * Runs the modal box in which a designer edits the event list, a few panels at a time. The rect
 * functions place panels, fields and buttons from the box's corner, and drawing, hit testing and
 * the status lines all go through them, so what is seen and what is clicked agree. A press goes
 * from the box loop to press, which leads to a field prompt, a popup, a copy, a scroll or a sort;
 * the edits themselves are made by the event functions, and the panels are then redrawn from the
 * world. The first shown event lives in the world, and the events are armed once the loop ends.
 */
#include "editor/events_editor.h"

#include <algorithm>
#include <vector>

#include "editor/event_fields.h"
#include "editor/event_list.h"
#include "rules/hex_damage.h"
#include "shell/buttons.h"
#include "shell/commands.h"
#include "shell/hit_test.h"
#include "shell/main_window.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"

namespace {

// Within a panel the fields start 20 pixels down, followed by three rows of 17 and a news row of
// 17: 88 in all, leaving 8 below.
constexpr int PANEL_HEIGHT = 96;
constexpr int FIELD_W = 136, FIELD_H = 17;
constexpr int BUTTON = 25;

struct ButtonPart {
    int icon;
    const char* help;
};
// Row b supplies the icon and help of button b, so the rows must stand in the order of the
// EVENTS_BUTTON constants.
constexpr ButtonPart BUTTONS[EVENTS_BUTTON_COUNT] = {
    {10, "Click here to scroll back to previous event."},
    {11, "Click here to scroll forward to next event."},
    {0, "Click here to exit set event."},
    {150, "Click here to sort events by event trigger."},
    {151, "Click here to sort events by event effect."},
};

// Field 8's lines for the amounts, by effect.
struct AmountLines {
    // Both ends are included: effect 27 finds the reconnaissance row, 26 to 27.
    int first, last;
    const char* lead;
    const char* help;
};
constexpr AmountLines AMOUNT_LINES[] = {
    {26, 27, "Current theater reconnaissance capability:", "Click here to set the theater recon value."},
    {30, 31, "Current air transport capacity:", "Click here to set the air transport capability."},
    {32, 33, "Current sea transport capacity:", "Click here to set the sea transport capability."},
    {34, 35, "Current rail transport capacity:", "Click here to set the rail transport capability."},
    {28, 29, "Current theater guerrilla value:", "Click here to set the theater guerrilla value."},
    {19, 20, "Force supply stockpile level will increase by", "Click here to set the supply increase amount."},
    {21, 22, "Force supply stockpile level will decrease by", "Click here to set the supply decrease amount."},
    {37, 38, "Current shock level:", "Click here to set the force shock level."},
    {45, 46, "Current air shock level:", "Click here to set the force air shock level."},
    {39, 40,
     "Current rail repair capacity (locations per turn):", "Click here to set the force rail repair capability."},
    {41, 42, "Current rail damage chance (percentage):", "Click here to set the force rail damage chance."},
    {43, 44, "Current supply radius:", "Click here to set the force supply radius."},
};

// Copies the characters out, so the result does not depend on the temporary buffer that
// format_text returns.
std::string text_of(const text132& t) { return std::string(t.c_str()); }

std::string lead_and_number(const char* lead, int n) { return text_of(format_text("%s %d", lead, n)); }

// The unit is checked for being alive before its name is asked for; otherwise the placeholder
// stands in for it.
std::string withdrawn_unit_text(const World& w, int unit)
{
    const std::string name = is_unit_alive(w, unit, 0) ? text_of(get_unit_full_name(w, unit)) : "[select_unit]";
    return text_of(format_text("%s %s", "Currently to be withdrawn:", name.c_str()));
}

struct Lines {
    std::string message, help;
};

// The value field has no meaning of its own: the kind that get_event_value_kind finds for the
// pairing picks the wording. Here e must be the record of that same event.
Lines value_field_lines(const World& w, const event_record& e, int event)
{
    switch (get_event_value_kind(w, event)) {
    case EventValueKind::unit:
        return {withdrawn_unit_text(w, e.value), e.effect == EVENT_EFFECT_WITHDRAW_UNIT
                                                     ? "Click here to set the withdrawing unit."
                                                     : "An army will be withdrawn from the map."};
    case EventValueKind::event: {
        static constexpr const char* lines[3][2] = {
            {"Current event to be activated:", "Click here to set the event to activate."},
            {"Current event to be cancelled:", "Click here to set the event to cancel."},
            {"Current event to be enabled:", "Click here to set the event to enable."},
        };
        // The effect's distance from Activate picks the row, so the three codes must be
        // consecutive and in the order of the table. Event numbers are stored from 0 and shown
        // from 1.
        const auto& l = lines[e.effect - EVENT_EFFECT_ACTIVATE_EVENT];
        return {lead_and_number(l[0], e.value + 1), l[1]};
    }
    case EventValueKind::trigger_radius:
        return {lead_and_number("Current event trigger radius, in hexes:", e.value),
                "Click here to set the event trigger radius."};
    case EventValueKind::effect_radius:
        return {lead_and_number("Current event effect radius, in hexes:", e.value),
                "Click here to set the event effect radius."};
    case EventValueKind::amount:
        for (const AmountLines& a : AMOUNT_LINES)
            if (e.effect >= a.first && e.effect <= a.last)
                return {lead_and_number(a.lead, e.value), a.help};
        // Reached by an amount effect that no row of AMOUNT_LINES covers.
        return {lead_and_number("Current event value:", e.value), "Click here to set the event value."};
    case EventValueKind::none: break;
    }
    return {};
}

std::string site_text(const World& w, const event_record& e)
{
    const std::string place = place_name_at(w, e.x, e.y);
    // The name in brackets is added only where the map location has one.
    if (place.empty())
        return text_of(format_text("%s %d,%d.", "Current event map location is:", e.x, e.y));
    return text_of(format_text("%s %d,%d (%s).", "Current event map location is:", e.x, e.y, place.c_str()));
}

// The status lines over a field that applies.
Lines field_lines(const World& w, int event, int field)
{
    const event_record& e = w.events[event];
    switch (field) {
    case EVENT_FIELD_TRIGGER:
        return {get_event_trigger_description(e.trigger),
                "Left click here to increment the event trigger. Right click for options."};
    case EVENT_FIELD_EFFECT:
        return {get_event_effect_description(e.effect),
                "Left click here to increment the event effect. Right click for options."};
    case EVENT_FIELD_TRIGGER_EVENT:
        return {lead_and_number("Current triggering event is: Event", e.trigger_event + 1),
                "Click here to set another event as the trigger."};
    case EVENT_FIELD_TURN:
        // The field is a turn of the game under a Turn trigger and a delay under the others. A
        // stored turn 4 is shown as 5, with its date, while a delay of 4 is shown as 4.
        if (e.trigger == EVENT_TRIGGER_TURN)
            return {text_of(format_text("%s %d (%s).", "Current event trigger turn:", e.turn + 1,
                                        get_turn_date_text(w, e.turn, 1).c_str())),
                    "Click here to set the event trigger turn."};
        return {lead_and_number("Current event trigger delay, in turns:", e.turn),
                "Click here to set the event trigger delay."};
    case EVENT_FIELD_TURN_RANGE:
        // Stored as the extra turns beyond the first, so 0 reads as a range of 1.
        return {lead_and_number("Current turn range, in turns:", e.variability + 1),
                "Click here to set the event turn range."};
    case EVENT_FIELD_PROBABILITY:
        return {lead_and_number("Current percentage chance of activation:", e.probability),
                "Click here to set the event probability."};
    case EVENT_FIELD_MAP_X: return {site_text(w, e), "Click here to set the map trigger site x."};
    case EVENT_FIELD_MAP_Y: return {site_text(w, e), "Click here to set the map trigger site y."};
    case EVENT_FIELD_VALUE: return value_field_lines(w, e, event);
    case EVENT_FIELD_NEWS: return {"", "Click here to set the event news string."};
    default: return {};
    }
}

// Drawing, clicks and status lines all turn a panel into an event here. The clamp is applied at
// each reading, so a start position out of range still gives the same event to all three.
int shown_event(const World& w, int panel) { return clamp_int(w.first_shown_event, 0, FIRST_SHOWN_EVENT_MAX) + panel; }

// The box while it is open.
struct EventsEditor {
    Shell& s;
    // The corner of the box; panel, field and button positions are worked out from it.
    plat::Point o;
    // Kept between updates, so that the events are counted again only when an edit may have
    // changed the result.
    std::string summary;
    // What the two status lines now hold. While shown is false these texts are not relied on and
    // both lines are drawn.
    std::string shown_message, shown_help;
    bool shown = false;

    Display& d() { return *s.display; }
    World& w() { return *s.world; }

    // Only fields that apply to the event are drawn. The callers present the area afterwards, so
    // several panels can go out together.
    void draw_panel(int panel)
    {
        const int e = shown_event(w(), panel);
        const plat::Rect r = event_panel_rect(o, panel);
        draw_dialog_frame(s, lead_and_number("Event", e + 1), r.left, r.top, r.width(), r.height(), 0, 0, 1);
        // The loop stops short of the last field, the news, which is centred text and not a
        // button.
        for (int f = 0; f < EVENT_FIELD_COUNT - 1; ++f) {
            if (!is_event_field_used(w(), e, f))
                continue;
            const plat::Rect b = event_field_rect(o, panel, f);
            draw_text_button(d(), b.left, b.top, 0, get_event_field_text(w(), e, f), 0, 1);
        }
        if (is_event_field_used(w(), e, EVENT_FIELD_NEWS)) {
            const plat::Rect n = event_field_rect(o, panel, EVENT_FIELD_NEWS);
            draw_normal_text_centred(d(), get_event_field_text(w(), e, EVENT_FIELD_NEWS), r.left + r.width() / 2,
                                     n.top + 3, 1);
        }
    }

    void present_panel(int panel)
    {
        const plat::Rect r = event_panel_rect(o, panel);
        present_rect(d(), r.left, r.top, r.width(), r.height());
    }

    void redraw_panels()
    {
        for (int p = 0; p < EVENT_PANELS_SHOWN; ++p)
            draw_panel(p);
        // The panels are stacked without gaps, so one rect from the top of the first to the bottom
        // of the last covers them.
        const plat::Rect first = event_panel_rect(o, 0), last = event_panel_rect(o, EVENT_PANELS_SHOWN - 1);
        present_rect(d(), first.left, first.top, first.width(), last.bottom - first.top);
    }

    // Leaves presenting to the caller, which first adds the opening status lines.
    void draw_all()
    {
        for (int p = 0; p < EVENT_PANELS_SHOWN; ++p)
            draw_panel(p);
        for (int b = 0; b < EVENTS_BUTTON_COUNT; ++b) {
            const plat::Point p = events_editor_button_origin(o, b);
            draw_standard_button(d(), p.x, p.y, BUTTONS[b].icon, 1, 1);
        }
    }

    void show_lines(const std::string& message, const std::string& help)
    {
        // A line is redrawn only when its text differs from the one on screen, so repeated updates
        // with the mouse at rest draw nothing.
        if (!shown || message != shown_message)
            draw_message_line(d(), message, 0);
        if (!shown || help != shown_help)
            draw_help_line(d(), help, 0);
        shown_message = message;
        shown_help = help;
        shown = true;
    }

    // The status texts and the cursor; with reset_summary the summary is recomputed and
    // both lines are drawn again.
    void update_help(bool reset_summary)
    {
        if (reset_summary) {
            summary = get_events_summary_text(w());
            shown = false;
        }
        // The status is worked out afresh from the mouse position, so a message put up by
        // show_lines lasts only until the next update finds different text.
        const EventsEditorStatus st = events_editor_status(w(), o, d().mouse_position, summary);
        show_lines(st.message, st.help);
        set_cursor(s, st.cursor);
    }

    // After a box or popup above the screen: nothing is drawn once a resize ended it.
    bool still_open() const { return s.modal_loop_active != 0; }

    // get_event_field_prompt decides how the field is asked for, and the set_event functions check
    // and store the answer. The panel is redrawn from the record afterwards, so a refused entry
    // simply shows the old value again.
    void change_field(int panel, int field)
    {
        const int e = shown_event(w(), panel);
        const EventFieldPrompt p = get_event_field_prompt(w(), e, field);
        std::string bound;
        switch (p.kind) {
        case EventFieldPrompt::Kind::cycle:
            // Trigger and effect are the fields that cycle; the next code is computed first and
            // then set like a chosen one.
            if (field == EVENT_FIELD_TRIGGER)
                set_event_trigger(w(), e, next_event_trigger(w(), e));
            else
                set_event_effect(w(), e, next_event_effect(w(), e));
            break;
        case EventFieldPrompt::Kind::number: {
            // An entry ended from outside answers the initial value: no change.
            const int entry = decisions().prompt_for_number(p.title, p.prompt, p.initial, p.min, p.max);
            if (entry != p.initial)
                set_event_field_entry(w(), e, field, entry);
            break;
        }
        case EventFieldPrompt::Kind::text: {
            const std::string entry = decisions().prompt_for_text(p.title, p.prompt, p.text, p.max_length);
            // Text left as it was makes no edit, just as with the numbers.
            if (entry == p.text)
                break;
            if (field == EVENT_FIELD_NEWS)
                set_event_news(w(), e, entry);
            else if (set_event_unit_by_name(w(), e, entry))
                bound = withdrawn_unit_text(w(), w().events[e].value);  // names can repeat: say which
            break;
        }
        case EventFieldPrompt::Kind::none: break;
        }
        if (!still_open())
            return;
        draw_panel(panel);
        present_panel(panel);
        update_help(true);
        // Must follow update_help(true), which would otherwise overwrite it. Passing shown_help
        // back leaves the help line alone, so only the message changes.
        if (!bound.empty())
            show_lines(bound, shown_help);
    }

    void choose_trigger_or_effect(int panel, int field)
    {
        const int e = shown_event(w(), panel);
        std::vector<PopupMenuItem> items;
        const int count = field == EVENT_FIELD_TRIGGER ? EVENT_TRIGGER_COUNT : EVENT_EFFECT_COUNT;
        for (int id = 0; id < count; ++id) {
            // Codes the pairing forbids stay in the list, with the last member of their item set,
            // so an item's position still matches its id.
            const bool allowed =
                field == EVENT_FIELD_TRIGGER ? is_trigger_allowed(w(), e, id) : is_effect_allowed(w(), e, id);
            items.push_back({field == EVENT_FIELD_TRIGGER ? get_event_trigger_name(id) : get_event_effect_name(id),
                             id + 1, !allowed});
        }
        // Commands are ids + 1: 0 is the popup dismissed.
        const int chosen = decisions().show_popup_menu(items) - 1;
        // A dismissed popup gives 0 - 1 = -1 and changes nothing, while trigger 0 arrives as
        // command 1 and is set as 0.
        if (chosen >= 0 && field == EVENT_FIELD_TRIGGER)
            set_event_trigger(w(), e, chosen);
        else if (chosen >= 0)
            set_event_effect(w(), e, chosen);
        wait_for_mouse_release(d());
        // Moves the recorded mouse position off the panels and buttons, so the update below shows
        // the summary and not the help of whatever lay under the popup.
        d().mouse_position.x = 9999;
        if (!still_open())
            return;
        draw_panel(panel);
        present_panel(panel);
        update_help(true);
    }

    void copy(int panel)
    {
        const int e = shown_event(w(), panel);
        if (!can_copy_event(w(), e)) {
            // A copy is also refused for the last event itself. When that one is undefined the box
            // would give a wrong reason, so it is left out.
            if (is_event_defined(w(), EVENT_COUNT - 1))
                decisions().show_message_box(COPY_REFUSED_TITLE, COPY_REFUSED_TEXT, "Continue", "", "", "");
            if (still_open())
                update_help(true);
            return;
        }
        copy_event(w(), e);
        // The events after the copy have each moved down one place, so all panels are redrawn and
        // not just the clicked one.
        redraw_panels();
        // show_lines does not recompute the summary, and a later update_help(false) would go on
        // using the old one.
        summary = get_events_summary_text(w());
        show_lines(summary, text_of(format_text("%s %d %s ", "Event", e + 1, "has been copied.")));
    }

    // Waits out one repeat delay; true when a button came up or something ends the screen.
    bool released_within(uint32_t start, uint32_t delay)
    {
        plat::MessageQueue& q = s.backend.queue();
        plat::Clock& clock = s.backend.clock();
        for (;;) {
            plat::Msg m;
            // Passing false leaves the message in the queue, so the code that handles releases and
            // closing still receives it. Paint and timer messages below are taken out, because
            // they are dispatched here.
            if (q.peek(m, plat::msg::left_button_up, plat::msg::left_button_up, false) ||
                q.peek(m, plat::msg::right_button_up, plat::msg::right_button_up, false))
                return true;
            for (uint32_t id : {plat::msg::command, plat::msg::destroy, plat::msg::quit, plat::msg::size})
                if (q.peek(m, id, id, false))
                    return true;
            // The window keeps painting and timers keep running meanwhile.
            while (q.peek(m, plat::msg::paint, plat::msg::paint, true) ||
                   q.peek(m, plat::msg::timer, plat::msg::timer, true))
                q.dispatch(m);
            const uint32_t elapsed = plat::ticks_between(start, clock.ticks_ms());
            if (elapsed >= delay)
                return false;
            // Waits only for what remains: 120 ms into a delay of 500 it asks for 380. Waking
            // early does no harm, since the loop checks the messages and the clock again.
            s.backend.wait(delay - elapsed);
        }
    }

    // One step at once, then again while the button is held: after 500 ms, then 100 ms
    // sooner each time down to 100 ms. The right button steps a page.
    void scroll(int step)
    {
        // This is read once, before the loop, so the step keeps its size for the whole hold.
        if (s.right_button_pressed)
            step *= EVENT_PANELS_SHOWN;
        if (d().hooks.play_sound)
            d().hooks.play_sound("click", 0);
        // Multiplying by the page size keeps the sign of step, so the sign still tells which
        // button was pressed.
        const plat::Point b = events_editor_button_origin(o, step < 0 ? EVENTS_BUTTON_BACK : EVENTS_BUTTON_FORWARD);
        uint32_t delay = 500;
        for (;;) {
            draw_button_pressed(d(), b.x, b.y);
            // Taken before the panels are redrawn, so drawing time counts toward the delay and
            // does not slow the repeat.
            const uint32_t start = s.backend.clock().ticks_ms();
            const int top = clamp_int(w().first_shown_event + step, 0, FIRST_SHOWN_EVENT_MAX);
            // At either end of the list the clamp gives the same position: nothing is redrawn, but
            // the button goes on following the hold.
            if (top != w().first_shown_event) {
                w().first_shown_event = top;
                redraw_panels();
            }
            const bool released = released_within(start, delay);
            // Drawn on each pass, released or not, so the button blinks once per step and is up
            // when the loop ends.
            draw_button_released(d(), b.x, b.y);
            if (released)
                break;
            // The delays run 500, 400, 300, 200, 100 and then stay at 100. As delay is never below
            // 100, the unsigned subtraction cannot wrap.
            delay = std::max<uint32_t>(100, delay - 100);
        }
        // Scrolling changes no event, so the cached summary still holds.
        update_help(false);
    }

    // The panels keep their place in the list, so after a sort they may show other events.
    void sort(int by_effect)
    {
        sort_events(w(), by_effect);
        redraw_panels();
        update_help(true);
    }

    // The press under the mouse; false when nothing lies there.
    bool press(int right)
    {
        // Fields are tested before the panel they lie in, since a click that reaches the panel
        // test copies the event. Only fields that apply count, so a click where an unused field
        // would be falls through to the copy.
        const plat::Point m = d().mouse_position;
        for (int p = 0; p < EVENT_PANELS_SHOWN; ++p) {
            const int e = shown_event(w(), p);
            for (int f = 0; f < EVENT_FIELD_COUNT - 1; ++f) {
                if (!is_event_field_used(w(), e, f) || !event_field_rect(o, p, f).contains(m))
                    continue;
                // A right click on a field other than trigger or effect does nothing, but still
                // counts as handled and so does not copy the event.
                if (!right)
                    change_field(p, f);
                else if (f == EVENT_FIELD_TRIGGER || f == EVENT_FIELD_EFFECT)
                    choose_trigger_or_effect(p, f);
                return true;
            }
            // The news field and the panel itself answer both mouse buttons alike.
            if (is_event_field_used(w(), e, EVENT_FIELD_NEWS) && event_field_rect(o, p, EVENT_FIELD_NEWS).contains(m)) {
                change_field(p, EVENT_FIELD_NEWS);
                return true;
            }
            if (event_panel_rect(o, p).contains(m)) {
                copy(p);
                return true;
            }
        }
        for (int b = 0; b < EVENTS_BUTTON_COUNT; ++b) {
            const plat::Point at = events_editor_button_origin(o, b);
            const bool scrolls = b == EVENTS_BUTTON_BACK || b == EVENTS_BUTTON_FORWARD;
            // The scroll buttons pass 0 because scroll draws them pressed and watches for the
            // release itself; it has to start while the mouse button is still down.
            if (!track_button_press(d(), at.x, at.y, BUTTON, BUTTON, scrolls ? 0 : 1))
                continue;
            switch (b) {
            case EVENTS_BUTTON_BACK: scroll(-1); break;
            case EVENTS_BUTTON_FORWARD: scroll(+1); break;
            case EVENTS_BUTTON_EXIT: close_screen(s); break;
            case EVENTS_BUTTON_SORT_BY_TRIGGER: sort(0); break;
            case EVENTS_BUTTON_SORT_BY_EFFECT: sort(1); break;
            default: break;
            }
            return true;
        }
        return false;
    }
};

}  // namespace

plat::Point events_editor_origin(plat::Size client)
{
    // Centres the box in the client area.
    return {(client.w - EVENTS_EDITOR_WIDTH) / 2, (client.h - EVENTS_EDITOR_HEIGHT) / 2};
}

plat::Rect event_panel_rect(plat::Point box, int panel)
{
    // Each panel begins where the one above ends: panel 0 at 20 below the box's top, panel 1 at
    // 116.
    return plat::Rect::xywh(box.x + 12, box.y + 20 + PANEL_HEIGHT * panel, EVENTS_EDITOR_WIDTH - 24, PANEL_HEIGHT);
}

plat::Rect event_field_rect(plat::Point box, int panel, int field)
{
    // The fields begin 20 pixels below the panel's top, under its title.
    const int top = box.y + 40 + PANEL_HEIGHT * panel;
    // The news row spans the whole panel and sits at 51, just under the three rows of 17.
    if (field == EVENT_FIELD_NEWS)
        return plat::Rect::xywh(box.x + 12, top + 51, EVENTS_EDITOR_WIDTH - 24, FIELD_H);
    const int left = box.x + 12 + (EVENTS_EDITOR_WIDTH - 24 - 3 * FIELD_W) / 2;
    // Fields 0 to 8 fill a grid of three columns, row by row: field 7 is in column 1 of row 2, 136
    // to the right and 34 down. The field numbers therefore fix the layout.
    return plat::Rect::xywh(left + FIELD_W * (field % 3), top + FIELD_H * (field / 3), FIELD_W, FIELD_H);
}

plat::Point events_editor_button_origin(plat::Point box, int button)
{
    // Buttons 25 wide at steps of 37 leave gaps of 12.
    return {box.x + EVENTS_EDITOR_WIDTH / 2 - 92 + 37 * button, box.y + EVENTS_EDITOR_HEIGHT - 79};
}

EventsEditorStatus events_editor_status(const World& w, plat::Point box, plat::Point mouse, const std::string& summary)
{
    EventsEditorStatus st;
    // The summary stands wherever the mouse is over no panel.
    st.message = summary;
    for (int p = 0; p < EVENT_PANELS_SHOWN; ++p) {
        const int e = shown_event(w, p);
        if (!event_panel_rect(box, p).contains(mouse))
            continue;
        // The texts for a bare panel are set first and replaced if a field that applies lies under
        // the mouse, which matches what a click there would do.
        st.message = "This is an event panel.";
        st.help = "Click here to insert a copy of this event";
        st.cursor = plat::CursorId::finger;
        for (int f = 0; f < EVENT_FIELD_COUNT; ++f) {
            if (!is_event_field_used(w, e, f) || !event_field_rect(box, p, f).contains(mouse))
                continue;
            const Lines l = field_lines(w, e, f);
            st.message = l.message;
            st.help = l.help;
            break;
        }
    }
    for (int b = 0; b < EVENTS_BUTTON_COUNT; ++b) {
        const plat::Point at = events_editor_button_origin(box, b);
        if (plat::Rect::xywh(at.x, at.y, BUTTON, BUTTON).contains(mouse)) {
            // A button replaces the help and the cursor but not the message, so the summary stays
            // readable over it.
            st.help = BUTTONS[b].help;
            st.cursor = plat::CursorId::finger;
        }
    }
    return st;
}

void show_events_editor(Shell& s)
{
    // Without a world or a display nothing is opened and no state is touched.
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    Display& d = *s.display;
    BackdropKeeper keep(s);
    LoopState& loop = loop_state();
    // The old value is put back at the end, not 0, so a dialog that was already open still counts
    // as open.
    const int32_t was_open = loop.dialog_open;

    loop.dialog_open = 1;
    int x = 0, y = 0, width = EVENTS_EDITOR_WIDTH, height = EVENTS_EDITOR_HEIGHT;
    open_dialog_box(s, "Set Events", x, y, width, height, EVENTS_EDITOR_STATUS_AREA, 0, 1, 1);
    // The clamped position is written back, because scroll compares its new position with the
    // stored one to decide whether to redraw.
    w.first_shown_event = clamp_int(w.first_shown_event, 0, FIRST_SHOWN_EVENT_MAX);
    // Built after open_dialog_box, so that it takes the corner from x and y as that call leaves
    // them.
    EventsEditor ed{s, {x, y}, get_events_summary_text(w), {}, {}, false};
    ed.draw_all();
    // These opening lines stay until the first update_help finds other text for the mouse
    // position.
    ed.show_lines("Set Events", "Click here to exit set events.");
    present_back_buffer(d);

    begin_modal_loop(s);
    // The loop gets two callbacks: one refreshes the status lines and cursor, the other takes a
    // press and answers whether anything was hit. The box's end is kept for finish_box, which runs
    // after arming and after the dialog flag is restored.
    const ScreenEnd end = run_box_loop(
        s, [&] { ed.update_help(false); }, [&](int right) { return ed.press(right); });
    // However the box ends, what was made in it is armed for play.
    arm_events(w);
    loop.dialog_open = was_open;
    finish_box(s, end);
}

void install_events_editor()
{
    // The command opens the editor only if order_of_battle_allows_screen agrees, passing it the
    // title to use; the screen_decisions hook opens the box directly.
    register_command(40031, 40031, [](Shell& s, uint32_t) {
        if (order_of_battle_allows_screen(s, "Can't Set Events"))
            show_events_editor(s);
    });
    screen_decisions().show_events_editor = [](Shell& s) { show_events_editor(s); };
}
