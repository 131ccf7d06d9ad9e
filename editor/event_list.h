// The events editor's list operations: sorting, inserting a copy, arming every defined
// event when the editor closes, and the summary. Reordering renumbers every reference
// to an event (trigger events, the entry events of units entering by event, the events
// named by the Activate, Cancel and Enable effects) in one place.
#pragma once

#include <array>
#include <string>

#include "world/events.h"

// For each old index, its new index (NO_EVENT for one that left the list).
using EventRenumbering = std::array<int, EVENT_COUNT>;
void renumber_event_references(World& w, const EventRenumbering& new_index);

// The sort key of an event: undefined ones last in their order, Turn events by turn,
// events waiting on a Turn event by that turn, other event-triggered ones, then the
// other triggers by id; by effect, the effect.
int64_t get_event_sort_key(const World& w, int event, int by_effect);
// Stable: equal keys keep their order. Through the editor's door; 1 when the order changed.
int sort_events(World& w, int by_effect);

// Refused while the last event is defined: the copy would push it off the list.
int can_copy_event(const World& w, int event);
// Inserts a copy of the event after it; 1 when done.
int copy_event(World& w, int event);
// The box that tells why a copy was refused.
inline constexpr const char* COPY_REFUSED_TITLE = "Can't Copy Event";
inline constexpr const char* COPY_REFUSED_TEXT = "Event 500 is in use.|Clear an event and|sort to make room.";

// Every defined event armed for play: state 3 for "Enable event", else 4. 1 when a state changed.
int arm_events(World& w);

int count_defined_events(const World& w);
// The index of the last defined event, -1 when none.
int find_last_defined_event(const World& w);
// "Events defined:  n, Last defined: Event  m."
std::string get_events_summary_text(const World& w);
