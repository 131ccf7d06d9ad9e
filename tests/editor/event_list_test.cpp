#include "editor/event_list.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "editor/event_fields.h"
#include "world/invariants.h"
#include "world/reset.h"
#include "world_fixture.h"

namespace {

class EventListTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
        w.undo_available = 0;
    }
    event_record& define(int n, int trigger, int effect, int turn = 0)
    {
        reset_event(w, n);
        event_record& e = w.events[n];
        e.trigger = trigger;
        e.effect = effect;
        e.turn = turn;
        return e;
    }
    // A unit off the map that enters when the event fires.
    void entering_unit(int u, int event)
    {
        w.units[u].equipment[0] = {1, 10, 10};
        w.units[u].x = w.units[u].target_x = 999;
        w.units[u].next_in_hex = NO_UNIT;
        w.units[u].status = UNIT_STATUS_ENTRY_EVENT;
        w.units[u].entry_turn = event;
    }
    void expect_sound()
    {
        const auto findings = check_world_invariants(w);
        EXPECT_TRUE(findings.empty()) << describe_findings(findings);
    }
};

TEST_F(EventListTest, SortByTriggerOrdersEveryKeyKindAndRenumbersEveryReference)
{
    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    define(0, 3, 11, 5);                        // Turn 6            key 5
    w.events[1].effect = 11;                    // undefined         key 7993
    define(2, 6, 11).trigger_event = 0;         // after a Turn event: 999 + 5
    define(3, 7, 11).trigger_event = 4;         // after another event: 1998
    define(4, 8, 23).value = 0;                 // "1 uses chemical", activates event 1: 6993 + 8
    define(5, 3, 24, 2).value = 4;              // Turn 3, cancels event 5: key 2
    define(6, 6, 11).trigger_event = NO_EVENT;  // 1998, after event 4 (stable)
    define(7, 13, 5).value = 2;                 // "2 attacks": 6993 + 13
    entering_unit(10, 5);
    entering_unit(2011, 3);
    entering_unit(12, NO_EVENT);
    for (int n = 0; n < EVENT_COUNT; ++n)
        set_field_text(w.events[n].news, std::to_string(n));
    const int64_t keys[8] = {5, 7993, 1004, 1998, 7001, 2, 1998, 7006};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(get_event_sort_key(w, n, 0), keys[n]) << n;
    EXPECT_EQ(get_event_sort_key(w, 4, 1), 23);

    ASSERT_EQ(sort_events(w, 0), 1);
    // The order: turns, then after a Turn event, then other event-triggered ones, other
    // triggers, and the undefined events in their old order.
    const std::vector<std::string> want = {"5", "0", "2", "3", "6", "4", "7", "1", "8", "9"};
    for (size_t n = 0; n < want.size(); ++n)
        EXPECT_EQ(std::string(w.events[n].news), want[n]) << n;
    EXPECT_EQ(std::string(w.events[499].news), "499");
    // Each reference names the same event under its new number.
    EXPECT_EQ(w.events[2].trigger_event, 1);         // old 2 waited on old 0
    EXPECT_EQ(w.events[3].trigger_event, 5);         // old 3 waited on old 4
    EXPECT_EQ(w.events[4].trigger_event, NO_EVENT);  // none stays none
    EXPECT_EQ(w.events[5].value, 1);                 // old 4 activates old 0
    EXPECT_EQ(w.events[0].value, 5);                 // old 5 cancels old 4
    EXPECT_EQ(w.events[6].value, 2);                 // a radius is no reference
    EXPECT_EQ(w.units[10].entry_turn, 0);
    EXPECT_EQ(w.units[2011].entry_turn, 3);
    EXPECT_EQ(w.units[12].entry_turn, NO_EVENT);
    expect_sound();
    // Sorted already: nothing changes and no snapshot is taken.
    w.undo_available = 0;
    EXPECT_EQ(sort_events(w, 0), 0);
    EXPECT_EQ(w.undo_available, 0);
    // By effect.
    ASSERT_EQ(sort_events(w, 1), 1);
    for (int n = 1; n < 7; ++n)
        EXPECT_LE(w.events[n - 1].effect, w.events[n].effect);
    EXPECT_EQ(std::string(w.events[0].news), "7");  // Storms, the smallest effect
}

TEST_F(EventListTest, CopyInsertsAfterTheEventAndRefusesWhenTheLastIsInUse)
{
    define(5, 6, 11).trigger_event = 2;  // event 6 waits on event 3
    define(6, 3, 24).value = 3;          // event 7 cancels event 4
    entering_unit(20, 3);
    for (int n = 0; n < EVENT_COUNT; ++n)
        set_field_text(w.events[n].news, std::to_string(n));
    set_field_text(w.events[499].news, "");
    const event_record third = w.events[2];
    ASSERT_EQ(copy_event(w, 2), 1);
    EXPECT_EQ(std::memcmp(&w.events[2], &third, sizeof third), 0);
    EXPECT_EQ(std::memcmp(&w.events[3], &third, sizeof third), 0);
    EXPECT_EQ(std::string(w.events[4].news), "3");  // the old event 4 is now 5
    EXPECT_EQ(w.events[6].trigger_event, 2);        // still the original, never the copy
    EXPECT_EQ(w.events[7].value, 4);
    EXPECT_EQ(w.units[20].entry_turn, 4);
    EXPECT_EQ(std::string(w.events[499].news), "498");
    EXPECT_EQ(w.undo_available, 1);
    expect_sound();

    // With event 500 in use the copy is refused and nothing changes.
    define(499, 3, 11);
    w.undo_available = 0;
    const auto before = std::vector<event_record>(w.events, w.events + EVENT_COUNT);
    EXPECT_EQ(can_copy_event(w, 2), 0);
    EXPECT_EQ(copy_event(w, 2), 0);
    EXPECT_EQ(std::memcmp(before.data(), w.events, sizeof w.events), 0);
    EXPECT_EQ(w.undo_available, 0);
    // The last event has nowhere to go.
    reset_event(w, 499);
    EXPECT_EQ(can_copy_event(w, 499), 0);
    EXPECT_EQ(can_copy_event(w, 498), 1);
}

TEST_F(EventListTest, ReferencesToTheEventLeavingTheListNameNone)
{
    define(0, 6, 11).trigger_event = 499;
    define(1, 3, 25).value = 499;
    entering_unit(7, 499);
    ASSERT_EQ(copy_event(w, 1), 1);
    EXPECT_EQ(w.events[0].trigger_event, NO_EVENT);
    EXPECT_EQ(w.events[1].value, NO_EVENT);
    EXPECT_EQ(w.events[2].value, NO_EVENT);
    EXPECT_EQ(w.units[7].entry_turn, NO_EVENT);
    expect_sound();
}

TEST_F(EventListTest, ArmingAndTheSummary)
{
    EXPECT_EQ(get_events_summary_text(w), "Events defined:  5, Last defined: Event  5.");
    define(8, 3, 25).state = EVENT_STATE_UNARMED;  // Enable event
    define(9, 3, 23).state = EVENT_STATE_FIRED;
    w.events[12].effect = 11;
    w.events[12].state = EVENT_STATE_CANCELLED;  // undefined: keeps its state
    w.unsaved_changes = 0;
    EXPECT_EQ(arm_events(w), 1);
    EXPECT_EQ(w.events[8].state, EVENT_STATE_ARMED_REPEATABLE);
    EXPECT_EQ(w.events[9].state, EVENT_STATE_ARMED);
    EXPECT_EQ(w.events[0].state, EVENT_STATE_ARMED);
    EXPECT_EQ(w.events[12].state, EVENT_STATE_CANCELLED);
    EXPECT_EQ(w.unsaved_changes, 1);
    w.unsaved_changes = 0;
    EXPECT_EQ(arm_events(w), 0);  // armed already: no change to save
    EXPECT_EQ(w.unsaved_changes, 0);
    EXPECT_EQ(count_defined_events(w), 7);
    EXPECT_EQ(find_last_defined_event(w), 9);
    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    EXPECT_EQ(get_events_summary_text(w), "Events defined:  0, Last defined: Event  0.");
}

// Long random sequences of the editor's commands on random tables: after every command
// the world is sound, every event is still there (copies add one, the undefined last one
// leaves), and every reference names the same event as before.
class EventCommandSequences : public EventListTest {
protected:
    std::mt19937 rng;
    int next_tag = 0;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    static std::string tag(const event_record& e) { return std::string(field_text(e.news)); }
    std::string new_tag() { return "e" + std::to_string(next_tag++); }

    static bool names_event(const event_record& e)
    {
        return e.effect >= EVENT_EFFECT_ACTIVATE_EVENT && e.effect <= EVENT_EFFECT_ENABLE_EVENT;
    }
    std::string tag_at(int index) const
    {
        return index >= 0 && index < EVENT_COUNT ? tag(w.events[index]) : std::string("none");
    }

    void random_table()
    {
        for (int n = 0; n < EVENT_COUNT; ++n) {
            reset_event(w, n);
            event_record& e = w.events[n];
            if (pick(0, 9) < 6) {
                e.trigger = pick(1, 13);
                do
                    e.effect = pick(1, 48);
                while (!is_effect_allowed(w, n, e.effect));
                e.turn = pick(0, 30);
                e.state = EVENT_STATE_ARMED;
            }
            e.trigger_event = pick(0, 9) < 3 ? NO_EVENT : pick(0, EVENT_COUNT - 1);
            if (names_event(e))
                e.value = pick(0, EVENT_COUNT - 1);
            set_field_text(e.news, new_tag());
        }
        for (int u = 0; u < 60; ++u)
            entering_unit(u * 61, pick(0, 9) == 0 ? NO_EVENT : pick(0, EVENT_COUNT - 1));
    }

    struct Refs {
        std::string trigger_event, value;
    };
    std::map<std::string, Refs> event_refs() const
    {
        std::map<std::string, Refs> r;
        for (const event_record& e : w.events)
            r[tag(e)] = {tag_at(e.trigger_event), names_event(e) ? tag_at(e.value) : ""};
        return r;
    }
    std::map<int, std::string> unit_refs() const
    {
        std::map<int, std::string> r;
        for (int u = 0; u < MAX_UNITS; ++u)
            if (w.units[u].status == UNIT_STATUS_ENTRY_EVENT)
                r[u] = tag_at(w.units[u].entry_turn);
        return r;
    }
    std::multiset<std::string> tags() const
    {
        std::multiset<std::string> t;
        for (const event_record& e : w.events)
            t.insert(tag(e));
        return t;
    }

    // One random command; `copied` gets the index of a new copy, `edited` the event
    // whose own references an entry may have changed.
    std::string step(int& copied, std::string& edited)
    {
        const int e = pick(0, EVENT_COUNT - 1);
        switch (pick(0, 9)) {
        case 0: sort_events(w, 0); return "sort by trigger";
        case 1: sort_events(w, 1); return "sort by effect";
        case 2:
        case 3:
            if (copy_event(w, e))
                copied = e + 1;
            return "copy " + std::to_string(e);
        case 4: set_event_trigger(w, e, pick(0, 9) == 0 ? 0 : next_event_trigger(w, e)); return "trigger";
        case 5: set_event_effect(w, e, pick(0, EVENT_EFFECT_COUNT - 1)); return "effect";
        case 6:
            if (w.events[EVENT_COUNT - 1].trigger != 0)
                set_event_trigger(w, EVENT_COUNT - 1, 0);  // clears room for more copies
            return "clear the last";
        default:
            edited = tag(w.events[e]);
            set_event_field_entry(w, e, pick(2, 8), pick(-5, 600));
            return "entry";
        }
    }
};

TEST_F(EventCommandSequences, KeepEveryEventAndEveryReference)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        rng.seed(seed);
        random_table();
        for (int i = 0; i < 250; ++i) {
            const auto refs_before = event_refs();
            const auto units_before = unit_refs();
            auto tags_before = tags();
            const std::string last_tag = tag(w.events[EVENT_COUNT - 1]);
            int copied = -1;
            std::string edited;
            const std::string what = step(copied, edited);
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(i) + ": " + what);
            if (copied >= 0) {
                // The copy reads as its original; then it gets a name of its own.
                const std::string original = tag(w.events[copied]);
                tags_before.erase(tags_before.find(last_tag));
                tags_before.insert(original);
                ASSERT_EQ(tags(), tags_before);
                const Refs& r = refs_before.at(original);
                EXPECT_EQ(tag_at(w.events[copied].trigger_event),
                          r.trigger_event == last_tag ? "none" : r.trigger_event);
                set_field_text(w.events[copied].news, new_tag());
                tags_before = tags();
            }
            ASSERT_EQ(tags(), tags_before);
            for (const auto& [t, r] : event_refs()) {
                if (t == edited)
                    continue;
                const Refs& was = refs_before.count(t) ? refs_before.at(t) : r;
                // A reference to the event that left the list names none.
                const auto expected = [&](const std::string& ref) {
                    return copied >= 0 && ref == last_tag ? "none" : ref;
                };
                EXPECT_EQ(r.trigger_event, expected(was.trigger_event)) << t;
                if (!r.value.empty() && !was.value.empty()) {
                    EXPECT_EQ(r.value, expected(was.value)) << t;
                }
            }
            for (const auto& [u, t] : unit_refs())
                EXPECT_EQ(t, copied >= 0 && units_before.at(u) == last_tag ? "none" : units_before.at(u)) << u;
            const auto findings = check_world_invariants(w);
            ASSERT_TRUE(findings.empty()) << describe_findings(findings);
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
