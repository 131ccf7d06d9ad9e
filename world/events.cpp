/*
 * Holds the rules for scenario events: which are defined, which are active, and which trigger and
 * effect can go together. The pairing rules rest on an event having a single value field, which
 * the trigger and the effect can't both claim. Resetting clears every event and then fills the
 * first five with a standard opening.
 */
#include "world/events.h"

#include "world/helpers.h"

// Indexed by trigger number; 16 characters and the terminator are the most an entry can hold.
const char event_trigger_names[EVENT_TRIGGER_COUNT][17] = {
    "No trigger",      "1 occupies",      "2 occupies",      "Turn",
    "Force 1 winning", "Force 2 winning", "Event activated", "Event cancelled",
    "1 uses chemical", "2 uses chemical", "1 uses nuclear",  "2 uses nuclear",
    "1 attacks",       "2 attacks",
};

const char event_effect_names[EVENT_EFFECT_COUNT][17] = {
    "No effect",       "Victory 1+",      "Victory 2+",      "Refugees 1",      "Refugees 2",       "Storms",
    "Cool front",      "Warm front",      "End victory 1",   "End victory 2",   "End normal",       "News only",
    "Withdraw unit",   "Use chemicals 1", "Use chemicals 2", "Nuclear OK 1",    "Nuclear OK 2",     "Replacements 1*",
    "Replacements 2*", "Supply 1+",       "Supply 2+",       "Supply 1-",       "Supply 2-",        "Activate event",
    "Cancel event",    "Enable event",    "Theater recon 1", "Theater recon 2", "Guerrillas 1",     "Guerrillas 2",
    "Air transport 1", "Air transport 2", "Sea transport 1", "Sea transport 2", "Rail transport 1", "Rail transport 2",
    "Withdraw army",   "Shock 1",         "Shock 2",         "Rail repair 1",   "Rail repair 2",    "Rail damage 1",
    "Rail damage 2",   "Supply radius 1", "Supply radius 2", "Air Shock 1",     "Air Shock 2",      "Cease Fire",
    "Open Fire",
};

int is_event_index(int event) { return event >= 0 && event < EVENT_COUNT; }

// Both trigger and effect must be set, as 0 means none in either. An event with only one of them
// counts as undefined.
int is_event_defined(const World& w, int event)
{
    if (!is_event_index(event))
        return 0;
    const event_record& e = w.events[event];
    return is_in_range(e.trigger, 1, EVENT_TRIGGER_COUNT - 1) && is_in_range(e.effect, 1, EVENT_EFFECT_COUNT - 1);
}

int is_event_active(const World& w, int event)
{
    if (!is_event_defined(w, event))
        return 0;
    int32_t state = w.events[event].state;
    return state == EVENT_STATE_FIRED_THIS_TURN || state == EVENT_STATE_ARMED_REPEATABLE || state == EVENT_STATE_ARMED;
}

int does_trigger_claim_value(int trigger)
{
    switch (trigger) {
    case EVENT_TRIGGER_FORCE1_OCCUPIES:
    case EVENT_TRIGGER_FORCE2_OCCUPIES:
    case EVENT_TRIGGER_FORCE1_WINNING:
    case EVENT_TRIGGER_FORCE2_WINNING:
    case EVENT_TRIGGER_FORCE1_ATTACKS:
    case EVENT_TRIGGER_FORCE2_ATTACKS: return 1;
    default: return 0;
    }
}

// The range 15 to 46 runs from "Nuclear OK 1" to "Air Shock 2" in event_effect_names, so
// renumbering effects means changing this line too.
int does_effect_claim_value(int effect)
{
    return effect == 1 || effect == 2 || effect == 3 || effect == 4 || effect == 12 || is_in_range(effect, 15, 46);
}

int is_effect_allowed(const World& w, int event, int effect)
{
    if (!is_event_index(event) || effect < 0 || effect >= EVENT_EFFECT_COUNT)
        return 0;
    // Tests a proposed effect against the stored trigger. With a "1 attacks" trigger, "Victory 1+"
    // is refused because both claim the value, while "Storms" is allowed.
    return !(does_trigger_claim_value(w.events[event].trigger) && does_effect_claim_value(effect));
}

// The mirror of is_effect_allowed: the proposed trigger is tested against the stored effect, so
// the rule holds whichever is chosen first.
int is_trigger_allowed(const World& w, int event, int trigger)
{
    if (!is_event_index(event) || trigger < 0 || trigger >= EVENT_TRIGGER_COUNT)
        return 0;
    return !(does_effect_claim_value(w.events[event].effect) && does_trigger_claim_value(trigger));
}

int is_event_consistent(const World& w, int event)
{
    // Undefined events pass, so a half-filled event isn't reported as a conflict.
    if (!is_event_index(event) || !is_event_defined(w, event))
        return 1;
    const event_record& e = w.events[event];
    return is_effect_allowed(w, event, e.effect) && is_trigger_allowed(w, event, e.trigger);
}

void reset_event(World& w, int event)
{
    if (!is_event_index(event))
        return;
    event_record& e = w.events[event];
    e.trigger = EVENT_TRIGGER_NONE;
    e.x = 0;
    e.y = 0;
    e.value = 0;
    // Needs its own marker, since 0 is a valid event index.
    e.trigger_event = NO_EVENT;
    e.turn = 0;
    e.probability = 100;
    e.variability = 0;
    e.state = EVENT_STATE_UNARMED;
    e.effect = EVENT_EFFECT_NONE;
    e.saved_trigger = 0;
    e.saved_turn = 999;
    e.news[0] = 0;
}

void reset_events(World& w)
{
    w.first_shown_event = 0;
    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    // These go to events 0 to 4 in this order, all armed on turn 0.
    static constexpr int32_t first_effects[5] = {EVENT_EFFECT_NEWS_ONLY, EVENT_EFFECT_THEATER_RECON1,
                                                 EVENT_EFFECT_THEATER_RECON2, EVENT_EFFECT_RAIL_TRANSPORT1,
                                                 EVENT_EFFECT_RAIL_TRANSPORT2};
    // Must follow the full reset, which supplies the fields not set here, such as the probability
    // of 100.
    for (int n = 0; n < 5; ++n) {
        event_record& e = w.events[n];
        e.trigger = EVENT_TRIGGER_TURN;
        e.turn = 0;
        e.value = 0;
        e.state = EVENT_STATE_ARMED;
        e.effect = first_effects[n];
    }
    set_field_text(w.events[0].news, "The scenario begins.");
}
