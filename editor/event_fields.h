// The event model the editor edits: what each trigger and effect says, what the shared
// value field means for a pairing, which of an event's ten fields apply and how each
// reads, what a click on a field asks, and the edits of one event's fields. The event
// engine (rules/event_engine.h) owns what the events do in play.
#pragma once

#include <string>
#include <string_view>

#include "world/events.h"

enum class EventValueKind { none, trigger_radius, effect_radius, unit, event, amount };

inline constexpr int EVENT_FIELD_COUNT = 10;
enum : int {
    EVENT_FIELD_TRIGGER = 0,
    EVENT_FIELD_EFFECT = 1,
    EVENT_FIELD_TRIGGER_EVENT = 2,
    EVENT_FIELD_TURN = 3,
    EVENT_FIELD_TURN_RANGE = 4,
    EVENT_FIELD_PROBABILITY = 5,
    EVENT_FIELD_MAP_X = 6,
    EVENT_FIELD_MAP_Y = 7,
    EVENT_FIELD_VALUE = 8,
    EVENT_FIELD_NEWS = 9,
};
// What the news prompt lets a designer type (the record holds 132 bytes).
inline constexpr int EVENT_NEWS_TYPED_MAX = 56;
// The withdraw effects name their unit by a typed name of up to 16 characters.
inline constexpr int EVENT_UNIT_NAME_TYPED_MAX = 16;

// Names and descriptions; "?" for a code outside the tables (a damaged record).
std::string get_event_trigger_name(int trigger);
std::string get_event_effect_name(int effect);
std::string get_event_trigger_description(int trigger);
std::string get_event_effect_description(int effect);

// What the value field holds for the event's pairing; none for an undefined event.
EventValueKind get_event_value_kind(const World& w, int event);
// Fields 0 and 1 always; the others only on a defined event, each by its own condition.
int is_event_field_used(const World& w, int event, int field);
// Trigger and effect non-zero, and a place trigger or a refugee effect.
int is_event_located(const World& w, int event);

// Value accessors: `plus` (0 or 1) is added to a non-zero value.
int get_event_trigger_radius(const World& w, int event, int plus);
int get_event_effect_radius(const World& w, int event, int plus);
int get_event_radius(const World& w, int event, int plus);
int get_event_amount(const World& w, int event, int plus);
// The unit a withdraw effect names, 4000 for any other effect.
int get_event_unit(const World& w, int event);
int get_event_delay(const World& w, int event, int plus);

// "[date] " (or the current turn's short date) and the news or "[no news]";
// "[undefined event]" for an undefined event.
std::string get_event_news_text(const World& w, int event, int with_date);
// What field 0..9 of a shown event reads.
std::string get_event_field_text(const World& w, int event, int field);

// What a left click on a field asks. A number entry is clamped to min..max and the
// field stores entry - offset; a text entry is at most max_length characters.
struct EventFieldPrompt {
    enum class Kind { none, cycle, number, text };
    Kind kind = Kind::none;
    std::string title, prompt;
    int initial = 0, min = 0, max = 0, offset = 0;
    std::string text;  // the starting text of a text entry
    int max_length = 0;
};
EventFieldPrompt get_event_field_prompt(const World& w, int event, int field);

// The next trigger (effect) a left click gives: one up, skipping those the pairing
// forbids, wrapping through 0.
int next_event_trigger(const World& w, int event);
int next_event_effect(const World& w, int event);

// The edits of one event. Each checks its input, takes the undo snapshot, applies the
// change and marks unsaved changes; 1 when it changed the event, 0 when it was refused
// or changed nothing (no snapshot then).
int set_event_trigger(World& w, int event, int trigger);
int set_event_effect(World& w, int event, int effect);
// A number entry for field 2..8 as the field's prompt takes it (clamped to its range).
// Field 2 keeps its old value unless the entry names a defined event.
int set_event_field_entry(World& w, int event, int field, int entry);
// The withdraw effects: the first live unit with exactly this name; unchanged when none.
int set_event_unit_by_name(World& w, int event, std::string_view name);
int set_event_news(World& w, int event, std::string_view news);
