/*
 * Sorting and copying both build an order array, in which each new slot names the old slot that
 * fills it, and pass it to reorder_events inside apply_event_edit. That call rewrites the list and
 * then the event indexes held by events and units, so a reference keeps following the event it
 * named. Arming and the counts only walk the list and move nothing.
 */
#include "editor/event_list.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "editor/event_edit.h"
#include "world/helpers.h"

namespace {

// Writes the events back in the new order (order[new] = old) and renumbers. An old event
// written twice (a copy) keeps the references at its first place.
void reorder_events(World& w, const std::array<int, EVENT_COUNT>& order)
{
    // Slots are overwritten in place, so the old records are read from a full copy.
    const auto scratch = std::make_unique<std::array<event_record, EVENT_COUNT>>();
    std::copy(std::begin(w.events), std::end(w.events), scratch->begin());
    EventRenumbering new_index;
    new_index.fill(NO_EVENT);
    for (int n = 0; n < EVENT_COUNT; ++n) {
        const size_t old = size_t(order[size_t(n)]);
        w.events[n] = (*scratch)[old];
        // After copying event 5, order runs 5, 5, 6: old 5 keeps index 5 and old 6 becomes 7.
        if (new_index[old] == NO_EVENT)
            new_index[old] = n;
    }
    renumber_event_references(w, new_index);
}

}  // namespace

void renumber_event_references(World& w, const EventRenumbering& new_index)
{
    // An out-of-range reference stays as it is; one to an event that left the list becomes
    // NO_EVENT.
    const auto renumber = [&](int32_t& ref) {
        if (is_event_index(ref))
            ref = new_index[size_t(ref)];
    };
    for (event_record& e : w.events) {
        renumber(e.trigger_event);
        // Under other effects the value is not an event index and must not be renumbered. The
        // range test needs the three effect codes to be consecutive.
        if (e.effect >= EVENT_EFFECT_ACTIVATE_EVENT && e.effect <= EVENT_EFFECT_ENABLE_EVENT)
            renumber(e.value);
    }
    for (unit_record& u : w.units)
        if (u.status == UNIT_STATUS_ENTRY_EVENT)
            renumber(u.entry_turn);
}

int64_t get_event_sort_key(const World& w, int event, int by_effect)
{
    if (!is_event_defined(w, event))
        return 7992 + int64_t(event);
    const event_record& e = w.events[event];
    if (by_effect)
        return e.effect;
    // A Turn event with turn 10 gets key 10, one waiting on it gets 1009, and undefined event 3
    // gets 7995.
    switch (e.trigger) {
    case EVENT_TRIGGER_TURN: return e.turn;
    case EVENT_TRIGGER_EVENT_ACTIVATED:
    case EVENT_TRIGGER_EVENT_CANCELLED:
        if (is_event_index(e.trigger_event) && w.events[e.trigger_event].trigger == EVENT_TRIGGER_TURN)
            return 999 + int64_t(w.events[e.trigger_event].turn);
        return 1998;
    default: return 6993 + int64_t(e.trigger);
    }
}

int sort_events(World& w, int by_effect)
{
    // Keys are taken before anything moves, since a waiting event's key is read through another
    // event's index.
    std::array<int64_t, EVENT_COUNT> keys;
    for (int n = 0; n < EVENT_COUNT; ++n)
        keys[size_t(n)] = get_event_sort_key(w, n, by_effect);
    std::array<int, EVENT_COUNT> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    // A sorted permutation is the identity, so no edit is opened when nothing would move.
    if (std::is_sorted(order.begin(), order.end()))
        return 0;
    return apply_event_edit(w, [&] { reorder_events(w, order); });
}

int can_copy_event(const World& w, int event)
{
    return event >= 0 && event < EVENT_COUNT - 1 && !is_event_defined(w, EVENT_COUNT - 1);
}

int copy_event(World& w, int event)
{
    if (!can_copy_event(w, event))
        return 0;
    // The old last event, undefined, leaves the list.
    std::array<int, EVENT_COUNT> order;
    // For event 5, new slot 6 takes old 5 and new slot 7 takes old 6.
    for (int n = 0; n < EVENT_COUNT; ++n)
        order[size_t(n)] = n <= event ? n : n - 1;
    return apply_event_edit(w, [&] { reorder_events(w, order); });
}

int arm_events(World& w)
{
    bool changed = false;
    for (int n = 0; n < EVENT_COUNT; ++n) {
        if (!is_event_defined(w, n))
            continue;
        event_record& e = w.events[n];
        const int32_t state = e.effect == EVENT_EFFECT_ENABLE_EVENT ? EVENT_STATE_ARMED_REPEATABLE : EVENT_STATE_ARMED;
        changed = changed || e.state != state;
        e.state = state;
    }
    // Part of closing the editor, not an edit of its own: Undo still takes back the
    // designer's last edit.
    if (changed)
        w.unsaved_changes = 1;
    return changed ? 1 : 0;
}

int count_defined_events(const World& w)
{
    int n = 0;
    for (int e = 0; e < EVENT_COUNT; ++e)
        n += is_event_defined(w, e);
    return n;
}

int find_last_defined_event(const World& w)
{
    for (int e = EVENT_COUNT - 1; e >= 0; --e)
        if (is_event_defined(w, e))
            return e;
    return -1;
}

std::string get_events_summary_text(const World& w)
{
    // The + 1 gives the number shown to the designer; with no event defined it reads Event 0.
    return std::string(format_text("%s %d, %s %d.", "Events defined: ", count_defined_events(w), "Last defined: Event ",
                                   find_last_defined_event(w) + 1)
                           .c_str());
}
