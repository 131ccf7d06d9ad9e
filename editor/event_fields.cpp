/*
 * Reads and edits the fields of a scenario event: their names and texts, the prompt for entering
 * each one, and the setters that store the result. One value field serves as radius, unit, event
 * or amount; get_event_value_kind decides which from trigger and effect, and the text, the prompt
 * and the setters follow its answer. A number entry is checked against a prompt built anew from
 * the event, so the range and numbering shown are also those applied. The setters return 0 when
 * they refuse or nothing would change, and otherwise make the change through apply_event_edit.
 * Trigger and effect limit one another, so the next_ functions look for a permitted choice and the
 * set_ functions check it again.
 */
#include "editor/event_fields.h"

#include "editor/event_edit.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/oob.h"

namespace {

// Indexed by trigger number. A trigger added without its text would leave a null pointer here,
// which get_event_trigger_description would turn into a string.
constexpr const char* trigger_descriptions[EVENT_TRIGGER_COUNT] = {
    "You have not set a trigger for this event.",
    "The event will be triggered when force 1 occupies map location x,y.",
    "The event will be triggered when force 2 occupies map location x,y.",
    "The event will be triggered on the specified \"turn\".",
    "The event will be triggered if force 1 has \"value\" more points.",
    "The event will be triggered if force 2 has \"value\" more points.",
    "The event is triggered by the activation of another event.",
    "The event is triggered by the cancellation of another event.",
    "The event will be triggered when force 1 uses chemical weapons.",
    "The event will be triggered when force 2 uses chemical weapons.",
    "The event will be triggered when force 1 uses nuclear weapons.",
    "The event will be triggered when force 2 uses nuclear weapons.",
    "The event will be triggered when force 1 attacks map location x,y.",
    "The event will be triggered when force 2 attacks map location x,y.",
};

// The first effect of each force pair; the second reads the same for force 2.
constexpr const char* effect_descriptions[EVENT_EFFECT_COUNT] = {
    "You have not set an effect for this event.",
    "Force 1 will be awarded \"value\" victory points.",
    nullptr,
    "Force 1 will be affected by refugees to \"radius\" from x,y.",
    nullptr,
    "This event will bring severe weather.",
    "This event will bring cooler weather.",
    "This event will bring warmer weather.",
    "This event will end the game with a force 1 victory.",
    nullptr,
    "This event will end the game with normal victory calculation.",
    "This is a \"News only\" event.",
    "A unit will be withdrawn from the map.",
    "Force 1 will subsequently use chemical weapons.",
    nullptr,
    "Force 1 may subsequently use \"value\" nuclear weapons per turn.",
    nullptr,
    "Force 1 replacements will be multiplied by \"value\"%.",
    nullptr,
    "Force 1 supply level will be increased by \"value\"%.",
    nullptr,
    "Force 1 supply level will be decreased by \"value\"%.",
    nullptr,
    "Another event will be activated.",
    "Another event will be cancelled.",
    "Another event will be enabled.",
    "Force 1 theater recon level will be set at \"value\"%.",
    nullptr,
    "Force 1 theater guerrilla level will be set at \"value\"%.",
    nullptr,
    "Force 1 air transport capacity will be set at \"value\"%.",
    nullptr,
    "Force 1 sea transport capacity will be set at \"value\"%.",
    nullptr,
    "Force 1 rail transport capacity will be set at \"value\"%.",
    nullptr,
    "An army will be withdrawn from the map.",
    "Force 1 shock will be set at \"value\"%.",
    nullptr,
    "Force 1 rail repair capacity will be set at \"value\"%.",
    nullptr,
    "Force 1 rail damage chance will be set at \"value\"%.",
    nullptr,
    "Force 1 supply radius will be set at \"value\"%.",
    nullptr,
    "Force 1 air shock will be set at \"value\"%.",
    nullptr,
    "This event will begin a cease fire.",
    "This event will end a cease fire.",
};

// These four triggers use the event's x and y, and take its value as the radius around that place.
bool is_place_trigger(int t)
{
    return t == EVENT_TRIGGER_FORCE1_OCCUPIES || t == EVENT_TRIGGER_FORCE2_OCCUPIES ||
           t == EVENT_TRIGGER_FORCE1_ATTACKS || t == EVENT_TRIGGER_FORCE2_ATTACKS;
}

// The ranges follow the order of effect_descriptions: 15 to 22 run from nuclear weapons to the
// supply decrease, 26 to 35 from theater recon to rail transport, 37 to 46 from shock to air
// shock. The gaps, 23 to 25 and 36, are the effects on other events and the withdrawal of an army,
// which have no amount.
bool is_amount_effect(int f)
{
    return f == EVENT_EFFECT_VICTORY1 || f == EVENT_EFFECT_VICTORY2 || is_in_range(f, 15, 22) ||
           is_in_range(f, 26, 35) || is_in_range(f, 37, 46);
}


// Relies on activate, cancel and enable being consecutive. The verbs and prompts further down are
// picked by the distance from EVENT_EFFECT_ACTIVATE_EVENT and need the same order.
bool is_event_effect(int f) { return is_in_range(f, EVENT_EFFECT_ACTIVATE_EVENT, EVENT_EFFECT_ENABLE_EVENT); }

std::string text_of(const text132& t) { return std::string(t.c_str()); }

// A value added to only when it is not 0.
int plus_if_set(int value, int plus) { return value != 0 ? value + plus : 0; }

// The value field after a pairing change: a unit or an event index stays inside its
// table (or becomes none), a transport capacity inside what play accepts.
void bound_event_value(event_record& e)
{
    // The value survives a change of trigger or effect, so a former amount may now be read as an
    // index. A number inside the table is kept and simply names that unit; one outside becomes
    // NO_UNIT, which itself passes the range test.
    if (event_effect_names_unit(e.effect) && !is_in_range(e.value, 0, NO_UNIT))
        e.value = NO_UNIT;
    else if (is_event_effect(e.effect) && !is_in_range(e.value, 0, NO_EVENT))
        e.value = NO_EVENT;
    else if (is_in_range(e.effect, EVENT_EFFECT_AIR_TRANSPORT1, EVENT_EFFECT_RAIL_TRANSPORT2))
        e.value = clamp_int(e.value, 0, TRANSPORT_CAPACITY_MAX);
}

// The limits are in the numbering the designer sees, before any offset is taken off.
struct ValuePrompt {
    const char* title;
    const char* prompt;
    int min, max;
};

// Takes the effect number and gives both effects of a force pair the same prompt. The default
// serves the remaining amounts, such as victory points, recon and guerrilla levels, and also an
// event whose amount belongs to its trigger while its effect has none.
ValuePrompt amount_prompt(int effect)
{
    switch (effect) {
    case 15:
    case 16: return {"Nuclear Attacks", "Please enter the number of nuclear attacks per turn (1-10).", 1, 10};
    case 17:
    case 18:
        return {"Replacement Multiplier", "Please enter the replacement multiplication percentage (0-999).", 0, 999};
    case 19:
    case 20: return {"Supply Level+", "Please enter the number to add to the supply level (1-100).", 1, 100};
    case 21:
    case 22: return {"Supply Level-", "Please enter the number to subtract from the supply level (1-100).", 1, 100};
    // The prompt names 0-10000; the entry holds to what it says.
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35: return {"Value", "Enter a numerical value (0-10000)", 0, 10000};
    case 37:
    case 38: return {"Value", "Please enter the force shock level (1-200).", 1, 200};
    case 39:
    case 40: return {"Value", "Please enter the force rail repair capacity (0-999).", 0, 999};
    case 41:
    case 42: return {"Value", "Please enter the force rail damage percentage (0-100).", 0, 100};
    case 43:
    case 44: return {"Value", "Please enter the supply radius (0-100).", 0, 100};
    case 45:
    case 46: return {"Value", "Please enter the force air shock level (1-200).", 1, 200};
    default: return {"Value", "Enter a numerical value (0-100).", 0, 100};
    }
}

// Covers the fields that are entered as numbers. Trigger, effect and news give null because they
// have setters of their own.
int32_t* number_field(event_record& e, int field)
{
    switch (field) {
    case EVENT_FIELD_TRIGGER_EVENT: return &e.trigger_event;
    case EVENT_FIELD_TURN: return &e.turn;
    case EVENT_FIELD_TURN_RANGE: return &e.variability;
    case EVENT_FIELD_PROBABILITY: return &e.probability;
    case EVENT_FIELD_MAP_X: return &e.x;
    case EVENT_FIELD_MAP_Y: return &e.y;
    case EVENT_FIELD_VALUE: return &e.value;
    default: return nullptr;
    }
}

}  // namespace

std::string get_event_trigger_name(int trigger)
{
    return is_in_range(trigger, 0, EVENT_TRIGGER_COUNT - 1) ? event_trigger_names[trigger] : "?";
}

std::string get_event_effect_name(int effect)
{
    return is_in_range(effect, 0, EVENT_EFFECT_COUNT - 1) ? event_effect_names[effect] : "?";
}

std::string get_event_trigger_description(int trigger)
{
    return is_in_range(trigger, 0, EVENT_TRIGGER_COUNT - 1) ? trigger_descriptions[trigger] : "?";
}

std::string get_event_effect_description(int effect)
{
    // Has to come first, since both the lookup and the step back to the previous entry below index
    // the table.
    if (!is_in_range(effect, 0, EVENT_EFFECT_COUNT - 1))
        return "?";
    if (effect_descriptions[effect])
        return effect_descriptions[effect];
    // A null entry borrows the text before it, so a null must always follow a real text. Effect 2
    // takes the text of effect 1, and the character at offset 6 of "Force 1" becomes '2': "Force 2
    // will be awarded...". Both spellings are tried because effect 8 has "force 1" in
    // mid-sentence.
    std::string text = effect_descriptions[effect - 1];
    for (const char* force1 : {"Force 1", "force 1"})
        if (const size_t at = text.find(force1); at != std::string::npos)
            text[at + 6] = '2';
    return text;
}

// The order of the tests decides when trigger and effect both lay claim to the value: a place
// trigger wins over any effect, then come refugees, units and events, and an amount is last. The
// other functions have to ask here instead of testing the effect alone.
EventValueKind get_event_value_kind(const World& w, int event)
{
    if (!is_event_defined(w, event))
        return EventValueKind::none;
    const event_record& e = w.events[event];
    if (is_place_trigger(e.trigger))
        return EventValueKind::trigger_radius;
    if (e.effect == EVENT_EFFECT_REFUGEES1 || e.effect == EVENT_EFFECT_REFUGEES2)
        return EventValueKind::effect_radius;
    if (event_effect_names_unit(e.effect))
        return EventValueKind::unit;
    if (is_event_effect(e.effect))
        return EventValueKind::event;
    if (e.trigger == EVENT_TRIGGER_FORCE1_WINNING || e.trigger == EVENT_TRIGGER_FORCE2_WINNING ||
        is_amount_effect(e.effect))
        return EventValueKind::amount;
    return EventValueKind::none;
}

int is_event_located(const World& w, int event)
{
    if (!is_event_defined(w, event))
        return 0;
    const event_record& e = w.events[event];
    // The same triggers and effects for which the value is a radius: those that need a centre on
    // the map.
    return is_place_trigger(e.trigger) || e.effect == EVENT_EFFECT_REFUGEES1 || e.effect == EVENT_EFFECT_REFUGEES2;
}

int is_event_field_used(const World& w, int event, int field)
{
    // Open even for an undefined event, because setting a trigger is how such an event becomes
    // defined.
    if (field == EVENT_FIELD_TRIGGER || field == EVENT_FIELD_EFFECT)
        return 1;
    // 2 to 9 are the field numbers after trigger and effect; a new field needs this range widened.
    if (!is_in_range(field, 2, 9) || !is_event_defined(w, event))
        return 0;
    const event_record& e = w.events[event];
    switch (field) {
    case EVENT_FIELD_TRIGGER_EVENT:
        return e.trigger == EVENT_TRIGGER_EVENT_ACTIVATED || e.trigger == EVENT_TRIGGER_EVENT_CANCELLED;
    case EVENT_FIELD_MAP_X:
    case EVENT_FIELD_MAP_Y: return is_event_located(w, event);
    case EVENT_FIELD_VALUE: return get_event_value_kind(w, event) != EventValueKind::none;
    // Turn, turn range, probability and news apply to any defined event.
    default: return 1;
    }
}

// plus is added only to a radius that is set: with plus 1, a value of 3 gives 4 but 0 stays 0.
// Callers can therefore take 0 as "no radius" whatever plus is.
int get_event_trigger_radius(const World& w, int event, int plus)
{
    if (!is_event_index(event) || !is_place_trigger(w.events[event].trigger))
        return 0;
    return plus_if_set(w.events[event].value, plus);
}

int get_event_effect_radius(const World& w, int event, int plus)
{
    if (!is_event_index(event))
        return 0;
    const event_record& e = w.events[event];
    if (e.effect != EVENT_EFFECT_REFUGEES1 && e.effect != EVENT_EFFECT_REFUGEES2)
        return 0;
    return plus_if_set(e.value, plus);
}

// Gives the trigger's radius if there is one, otherwise the effect's. The events sorted out first
// use the value as points or as a unit, which must not be taken for a distance.
int get_event_radius(const World& w, int event, int plus)
{
    if (!is_event_index(event))
        return 0;
    const event_record& e = w.events[event];
    if (e.trigger == EVENT_TRIGGER_FORCE1_WINNING || e.trigger == EVENT_TRIGGER_FORCE2_WINNING ||
        e.effect == EVENT_EFFECT_VICTORY1 || e.effect == EVENT_EFFECT_VICTORY2 || event_effect_names_unit(e.effect))
        return 0;
    if (const int r = get_event_trigger_radius(w, event, plus))
        return r;
    return get_event_effect_radius(w, event, plus);
}

int get_event_amount(const World& w, int event, int plus)
{
    // Asks for the kind first, so a radius or an index is never returned as an amount.
    if (get_event_value_kind(w, event) != EventValueKind::amount)
        return 0;
    return plus_if_set(w.events[event].value, plus);
}

int get_event_unit(const World& w, int event)
{
    if (!is_event_index(event) || !event_effect_names_unit(w.events[event].effect))
        return NO_UNIT;
    // Returned as stored, so it can be NO_UNIT here too when no unit has been chosen.
    return w.events[event].value;
}

int get_event_delay(const World& w, int event, int plus)
{
    // With a turn trigger the same field holds the turn itself, which is no delay.
    if (!is_event_index(event) || w.events[event].trigger == EVENT_TRIGGER_TURN)
        return 0;
    return plus_if_set(w.events[event].turn, plus);
}

std::string get_event_news_text(const World& w, int event, int with_date)
{
    if (!is_event_defined(w, event))
        return "[undefined event]";
    const std::string_view news = field_text(w.events[event].news);
    // Without a date the placeholder stands in its place, so an event without news reads "[date]
    // [no news]" in the field list.
    const std::string date = with_date ? text_of(get_turn_date_text(w, w.current_turn(), 0)) : "[date]";
    return date + " " + (news.empty() ? std::string("[no news]") : std::string(news));
}

std::string get_event_field_text(const World& w, int event, int field)
{
    if (!is_event_index(event))
        return "?";
    const event_record& e = w.events[event];
    switch (field) {
    case EVENT_FIELD_TRIGGER: return get_event_trigger_name(e.trigger);
    // While there is no trigger the stored effect is hidden, whatever it is.
    case EVENT_FIELD_EFFECT: return e.trigger == EVENT_TRIGGER_NONE ? "No effect" : get_event_effect_name(e.effect);
    case EVENT_FIELD_TRIGGER_EVENT:
        if (!is_event_defined(w, e.trigger_event))
            return "[select event]";
        // The event index is shown from 1: index 4 gives "Activated 5". Only the cancellation
        // trigger says "Cancelled"; all others use the first wording.
        return text_of(format_text("%s %d", e.trigger == EVENT_TRIGGER_EVENT_CANCELLED ? "Cancelled" : "Activated",
                                   e.trigger_event + 1));
    case EVENT_FIELD_TURN:
        // A turn is stored from 0 and shown from 1, so 0 reads "Turn 1". A delay is a plain count
        // and is shown as stored, so 0 reads "Delay 0".
        if (e.trigger == EVENT_TRIGGER_TURN)
            return text_of(format_text("%s %d", "Turn", e.turn + 1));
        return text_of(format_text("%s %d", "Delay", e.turn));
    // Stored one lower than shown: a variability of 0 reads "Turn range = 1".
    case EVENT_FIELD_TURN_RANGE: return text_of(format_text("%s %d", "Turn range =", e.variability + 1));
    case EVENT_FIELD_PROBABILITY: return text_of(format_text("%d%% %s", e.probability, "Probability"));
    case EVENT_FIELD_MAP_X: return text_of(format_text("%s %d", "Map x =", e.x));
    case EVENT_FIELD_MAP_Y: return text_of(format_text("%s %d", "Map y =", e.y));
    case EVENT_FIELD_VALUE:
        switch (get_event_value_kind(w, event)) {
        case EventValueKind::trigger_radius:
        case EventValueKind::effect_radius: return text_of(format_text("%s %d", "Radius", e.value));
        case EventValueKind::unit:
            if (!is_unit_alive(w, e.value, 0))
                return "[select_unit]";
            return text_of(display_unit_name(field_text(w.units[e.value].name)));
        case EventValueKind::event: {
            static constexpr const char* verbs[3] = {"Activate", "Cancel", "Enable"};
            // The kind is event only for the three effects from EVENT_EFFECT_ACTIVATE_EVENT on,
            // which keeps the index within 0 to 2.
            return text_of(format_text("%s %d", verbs[e.effect - EVENT_EFFECT_ACTIVATE_EVENT], e.value + 1));
        }
        case EventValueKind::amount: return text_of(format_text("%s %d", "Value", e.value));
        case EventValueKind::none: return "";
        }
        // Reached only if the kind is none of the cases above; without it the code would run on
        // into the news field.
        return "";
    case EVENT_FIELD_NEWS: return get_event_news_text(w, event, 0);
    default: return "?";
    }
}

EventFieldPrompt get_event_field_prompt(const World& w, int event, int field)
{
    EventFieldPrompt p;
    // An unused field gets the prompt as constructed, and set_event_field_entry then refuses any
    // entry for it.
    if (!is_event_index(event) || !is_event_field_used(w, event, field))
        return p;
    const event_record& e = w.events[event];
    // Fills in a number prompt. value is the stored number, while initial, min and max are in the
    // shown numbering; offset is the difference. A trigger turn stored as 4 with offset 1 starts
    // at 5, and set_event_field_entry takes the 1 off again.
    const auto number = [&](const char* title, const char* prompt, int32_t value, int min, int max, int offset) {
        p.kind = EventFieldPrompt::Kind::number;
        p.title = title;
        p.prompt = prompt;
        p.initial = value + offset;
        p.min = min;
        p.max = max;
        p.offset = offset;
    };
    switch (field) {
    case EVENT_FIELD_TRIGGER:
    case EVENT_FIELD_EFFECT: p.kind = EventFieldPrompt::Kind::cycle; break;
    case EVENT_FIELD_TRIGGER_EVENT:
        number("Trigger Event", "Which other event should be the trigger for this event?", e.trigger_event, 1,
               EVENT_COUNT - 1, 1);
        break;
    case EVENT_FIELD_TURN:
        // One field with two meanings: a turn is numbered from 1 and needs the offset, whereas a
        // delay may be 0 and does not.
        if (e.trigger == EVENT_TRIGGER_TURN)
            number("Trigger Turn", "Enter the game turn this event should activate.", e.turn, 1, 999, 1);
        else
            number("Trigger Delay", "Enter the number of turns delay before activation.", e.turn, 0, 999, 0);
        break;
    case EVENT_FIELD_TURN_RANGE:
        number("Variability", "Enter the event activation variability.", e.variability, 1, 999, 1);
        break;
    case EVENT_FIELD_PROBABILITY:
        number("Event Probability", "Enter the probability that this event will occur. (1-100)", e.probability, 1, 100,
               0);
        break;
    // The limits come from the current map, so the coordinate entered always lies within its size.
    case EVENT_FIELD_MAP_X: number("Map x location", "Enter a valid map x location.", e.x, 0, w.map_max_x, 0); break;
    case EVENT_FIELD_MAP_Y: number("Map y location", "Enter a valid map y location.", e.y, 0, w.map_max_y, 0); break;
    case EVENT_FIELD_VALUE:
        switch (get_event_value_kind(w, event)) {
        case EventValueKind::unit:
            p.kind = EventFieldPrompt::Kind::text;
            p.title = "Unit Name";
            p.prompt = "Enter the name of the unit to withdraw.";
            // The entry starts from the name of the unit named now.
            if (is_unit_alive(w, e.value, 0))
                p.text = std::string(field_text(w.units[e.value].name)).substr(0, EVENT_UNIT_NAME_TYPED_MAX);
            // The same limit that set_event_unit_by_name applies, so what can be typed is what is
            // looked up.
            p.max_length = EVENT_UNIT_NAME_TYPED_MAX;
            break;
        case EventValueKind::trigger_radius:
        case EventValueKind::effect_radius:
            number("Radius", "Enter a check or effect radius (0-20).", e.value, 0, 20, 0);
            break;
        case EventValueKind::event: {
            static constexpr ValuePrompt prompts[3] = {
                {"Activate event", "Please enter the event to be activated (1-500).", 1, EVENT_COUNT},
                {"Cancel event", "Please enter the event to be cancelled (1-500).", 1, EVENT_COUNT},
                {"Enable event", "Please enter the event to be enabled (1-500).", 1, EVENT_COUNT},
            };
            // Safe as an index because this kind is given only to the three effects on events.
            const ValuePrompt& v = prompts[e.effect - EVENT_EFFECT_ACTIVATE_EVENT];
            number(v.title, v.prompt, e.value, v.min, v.max, 1);
            break;
        }
        case EventValueKind::amount: {
            // The prompt is chosen by the effect even when the kind comes from a trigger on
            // points.
            const ValuePrompt v = amount_prompt(e.effect);
            number(v.title, v.prompt, e.value, v.min, v.max, 0);
            break;
        }
        case EventValueKind::none: break;
        }
        break;
    case EVENT_FIELD_NEWS:
        p.kind = EventFieldPrompt::Kind::text;
        p.title = "News";
        p.prompt = "Enter a news string (56 characters max).";
        // Cut to the length that may be typed, so the starting text already fits the entry.
        p.text = std::string(field_text(e.news)).substr(0, EVENT_NEWS_TYPED_MAX);
        p.max_length = EVENT_NEWS_TYPED_MAX;
        break;
    default: break;
    }
    return p;
}

namespace {

// The half of the pairing after `current` that `allowed` lets stand, wrapping through 0
// (always allowed).
template <class Allowed>
int next_allowed(int current, int count, Allowed allowed)
{
    // A damaged number is brought to the edge first: anything below 0 goes on to 0, anything too
    // high wraps to 0. With a count of 14, 13 is followed by 0.
    int id = clamp_int(current, -1, count - 1);
    // Steps before it tests, so the current choice is not simply returned. It comes back only if
    // it is 0 and nothing else is allowed. The loop ends because 0 is always allowed; an allowed
    // that refused 0 could make it run forever.
    do
        id = id + 1 >= count ? 0 : id + 1;
    while (!allowed(id));
    return id;
}

// One half of the pairing replaced, when the other half lets it stand.
int set_pairing_half(World& w, int event, int32_t event_record::*half, int id, bool allowed)
{
    // allowed is tested first, so the event is read only after the caller's check has passed.
    // Choosing the half already set is no change and makes no undo step.
    if (!allowed || w.events[event].*half == id)
        return 0;
    return apply_event_edit(w, [&] {
        w.events[event].*half = id;
        // Has to follow the assignment, because the limits depend on the new effect. Both happen
        // in one edit, so a single undo brings back the old half together with the old value.
        bound_event_value(w.events[event]);
    });
}

}  // namespace

int next_event_trigger(const World& w, int event)
{
    // No event, no search: the result is the choice that is always allowed.
    if (!is_event_index(event))
        return EVENT_TRIGGER_NONE;
    return next_allowed(w.events[event].trigger, EVENT_TRIGGER_COUNT,
                        [&](int t) { return is_trigger_allowed(w, event, t); });
}

int next_event_effect(const World& w, int event)
{
    if (!is_event_index(event))
        return EVENT_EFFECT_NONE;
    return next_allowed(w.events[event].effect, EVENT_EFFECT_COUNT,
                        [&](int f) { return is_effect_allowed(w, event, f); });
}

int set_event_trigger(World& w, int event, int trigger)
{
    // The member pointer tells set_pairing_half which half to replace; set_event_effect does the
    // same with the other half.
    return set_pairing_half(w, event, &event_record::trigger, trigger, is_trigger_allowed(w, event, trigger));
}

int set_event_effect(World& w, int event, int effect)
{
    return set_pairing_half(w, event, &event_record::effect, effect, is_effect_allowed(w, event, effect));
}

int set_event_field_entry(World& w, int event, int field, int entry)
{
    // Built from the event as it is now, which also refuses a bad index, an unused field and the
    // fields that are not numbers.
    const EventFieldPrompt p = get_event_field_prompt(w, event, field);
    if (p.kind != EventFieldPrompt::Kind::number)
        return 0;
    // Clamped in the shown numbering and only then shifted. For a trigger turn, an entry of 0
    // becomes 1 and is stored as 0, and 2000 becomes 999 and is stored as 998.
    const int value = clamp_int(entry, p.min, p.max) - p.offset;
    // An event can wait only for one that is defined; value is already the index from 0 here.
    if (field == EVENT_FIELD_TRIGGER_EVENT && !is_event_defined(w, value))
        return 0;
    int32_t* target = number_field(w.events[event], field);
    // An unchanged number returns before the edit, so it leaves no undo step behind.
    if (!target || *target == value)
        return 0;
    return apply_event_edit(w, [&] { *target = value; });
}

int set_event_unit_by_name(World& w, int event, std::string_view name)
{
    // Only here is the value a unit index; for any other kind the number would be misread as a
    // radius, event or amount.
    if (get_event_value_kind(w, event) != EventValueKind::unit)
        return 0;
    const int unit = find_unit_by_name(w, name.substr(0, EVENT_UNIT_NAME_TYPED_MAX));
    // An unknown name leaves the unit chosen before in place.
    if (unit == NO_UNIT || w.events[event].value == unit)
        return 0;
    return apply_event_edit(w, [&] { w.events[event].value = unit; });
}

int set_event_news(World& w, int event, std::string_view news)
{
    if (!is_event_field_used(w, event, EVENT_FIELD_NEWS))
        return 0;
    // Cut before the comparison, so a longer text whose kept part equals the stored news counts as
    // no change.
    news = news.substr(0, EVENT_NEWS_TYPED_MAX);
    if (field_text(w.events[event].news) == news)
        return 0;
    return apply_event_edit(w, [&] { set_field_text(w.events[event].news, news); });
}
