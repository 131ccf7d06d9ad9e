#include "editor/event_fields.h"

#include <cstring>
#include <string>
#include <vector>

#include "world/calendar.h"
#include "world/invariants.h"
#include "world/reset.h"
#include "world/undo.h"
#include "world_fixture.h"

namespace {

class EventFieldsTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
        w.unsaved_changes = 0;
        w.undo_available = 0;
    }
    // Event 10 (index 9) with this pairing, nothing else set.
    event_record& make(int trigger, int effect, int value = 0)
    {
        reset_event(w, 9);
        event_record& e = w.events[9];
        e.trigger = trigger;
        e.effect = effect;
        e.value = value;
        return e;
    }
    void live_unit(int u, const char* name)
    {
        w.units[u].equipment[0] = {1, 10, 10};
        set_field_text(w.units[u].name, name);
        w.units[u].x = 999;
    }
    void expect_sound()
    {
        const auto findings = check_world_invariants(w);
        EXPECT_TRUE(findings.empty()) << describe_findings(findings);
    }
};

// The claim sets, written out here apart from the model.
bool trigger_claims(int t) { return t == 1 || t == 2 || t == 4 || t == 5 || t == 12 || t == 13; }
bool effect_claims(int f) { return (f >= 1 && f <= 4) || f == 12 || (f >= 15 && f <= 46); }

TEST_F(EventFieldsTest, PairingMatrixAndTheLeftClickCycles)
{
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t)
        for (int f = 0; f < EVENT_EFFECT_COUNT; ++f) {
            make(t, 0);
            EXPECT_EQ(is_effect_allowed(w, 9, f), !(trigger_claims(t) && effect_claims(f))) << t << "/" << f;
            make(0, f);
            EXPECT_EQ(is_trigger_allowed(w, 9, t), !(trigger_claims(t) && effect_claims(f))) << t << "/" << f;
        }
    // "1 occupies": the effect cycle visits only the free effects and wraps through 0.
    for (int t : {1, 2, 12, 13}) {
        make(t, 0);
        std::vector<int> seen;
        do {
            ASSERT_EQ(set_event_effect(w, 9, next_event_effect(w, 9)), 1);
            seen.push_back(w.events[9].effect);
        } while (w.events[9].effect != 0 && seen.size() < 60);
        EXPECT_EQ(seen, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 13, 14, 47, 48, 0})) << t;
    }
    // "Victory 1+": the trigger cycle skips 1, 2, 4, 5, 12 and 13.
    make(0, 1);
    std::vector<int> seen;
    do {
        set_event_trigger(w, 9, next_event_trigger(w, 9));
        seen.push_back(w.events[9].trigger);
    } while (w.events[9].trigger != 0 && seen.size() < 20);
    EXPECT_EQ(seen, (std::vector<int>{3, 6, 7, 8, 9, 10, 11, 0}));
    // From the last effect the cycle reaches "No effect", which leaves the event undefined.
    make(3, 48);
    EXPECT_EQ(next_event_effect(w, 9), 0);
    set_event_effect(w, 9, 0);
    EXPECT_FALSE(is_event_defined(w, 9));
    // A forbidden choice (a greyed popup item) is refused.
    make(1, 5);
    EXPECT_EQ(set_event_effect(w, 9, 12), 0);
    EXPECT_EQ(w.events[9].effect, 5);
}

TEST_F(EventFieldsTest, FieldsShownAndWhatTheyRead)
{
    live_unit(2005, "Rifles");
    struct Case {
        int trigger, effect, value;
        const char* used;  // fields 0..9
        const char* value_text;
    } cases[] = {
        {3, 11, 0, "1101110001", ""},                  // Turn / News only: no value
        {1, 5, 7, "1101111111", "Radius 7"},           // a place trigger: site and radius
        {3, 3, 4, "1101111111", "Radius 4"},           // refugees: site and effect radius
        {3, 12, 2005, "1101110011", "Rifles"},         // withdraw: the unit's name
        {3, 36, 4000, "1101110011", "[select_unit]"},  // no unit named yet
        {3, 23, 6, "1101110011", "Activate 7"},        // the event kinds show index + 1
        {3, 24, 0, "1101110011", "Cancel 1"},
        {3, 25, 499, "1101110011", "Enable 500"},
        {4, 47, 20, "1101110011", "Value 20"},      // a winning margin
        {3, 30, 5000, "1101110011", "Value 5000"},  // an amount
        {6, 11, 0, "1111110001", ""},               // event-triggered: field 2
        {0, 11, 0, "1100000000", ""},               // undefined: trigger and effect only
    };
    for (const Case& c : cases) {
        make(c.trigger, c.effect, c.value);
        std::string used;
        for (int f = 0; f < EVENT_FIELD_COUNT; ++f)
            used += is_event_field_used(w, 9, f) ? '1' : '0';
        EXPECT_EQ(used, c.used) << c.trigger << "/" << c.effect;
        if (*c.value_text) {
            EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_VALUE), c.value_text) << c.trigger << "/" << c.effect;
        }
    }
    // The other fields' texts.
    event_record& e = make(7, 11);
    e.trigger_event = 2;
    e.turn = 0;
    e.variability = 2;
    e.probability = 35;
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_TRIGGER_EVENT), "Cancelled 3");
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_TURN), "Delay 0");
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_TURN_RANGE), "Turn range = 3");
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_PROBABILITY), "35% Probability");
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_NEWS), "[date] [no news]");
    e.trigger_event = 20;  // undefined
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_TRIGGER_EVENT), "[select event]");
    e.trigger = 0;
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_EFFECT), "No effect");
    EXPECT_EQ(get_event_news_text(w, 9, 1), "[undefined event]");
    // A damaged record reads "?" instead of past the tables.
    e.trigger = 77;
    e.effect = -4;
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_TRIGGER), "?");
    EXPECT_EQ(get_event_effect_description(-4), "?");
    // The second of a pair reads as the first for force 2.
    EXPECT_EQ(get_event_effect_description(2), "Force 2 will be awarded \"value\" victory points.");
    EXPECT_EQ(get_event_effect_description(9), "This event will end the game with a force 2 victory.");
    EXPECT_EQ(get_event_trigger_description(13), "The event will be triggered when force 2 attacks map location x,y.");
}

TEST_F(EventFieldsTest, ValueAccessorsFollowTheValueKind)
{
    struct Case {
        int trigger, effect, value;
        int trigger_radius, effect_radius, radius, amount, unit;
    } cases[] = {
        {1, 5, 4, 5, 0, 5, 0, NO_UNIT},   {3, 3, 2, 0, 3, 3, 0, NO_UNIT},  {1, 5, 0, 0, 0, 0, 0, NO_UNIT},
        {4, 11, 9, 0, 0, 0, 10, NO_UNIT}, {3, 1, 9, 0, 0, 0, 10, NO_UNIT}, {3, 12, 17, 0, 0, 0, 0, 17},
        {3, 23, 9, 0, 0, 0, 0, NO_UNIT},  {3, 11, 9, 0, 0, 0, 0, NO_UNIT},
    };
    for (const Case& c : cases) {
        make(c.trigger, c.effect, c.value);
        EXPECT_EQ(get_event_trigger_radius(w, 9, 1), c.trigger_radius) << c.trigger << "/" << c.effect;
        EXPECT_EQ(get_event_effect_radius(w, 9, 1), c.effect_radius) << c.trigger << "/" << c.effect;
        EXPECT_EQ(get_event_radius(w, 9, 1), c.radius) << c.trigger << "/" << c.effect;
        EXPECT_EQ(get_event_amount(w, 9, 1), c.amount) << c.trigger << "/" << c.effect;
        EXPECT_EQ(get_event_unit(w, 9), c.unit) << c.trigger << "/" << c.effect;
    }
    event_record& e = make(6, 11);
    e.turn = 3;
    EXPECT_EQ(get_event_delay(w, 9, 1), 4);
    EXPECT_EQ(is_event_located(w, 9), 0);
    e.trigger = 3;
    EXPECT_EQ(get_event_delay(w, 9, 1), 0);
}

TEST_F(EventFieldsTest, ResetEventsGivesTheFiveDefaultEvents)
{
    w.first_shown_event = 200;
    w.events[7].trigger = 3;
    reset_events(w);
    EXPECT_EQ(w.first_shown_event, 0);
    const char* first[] = {"Turn", "News only", "", "Turn 1", "Turn range = 1", "100% Probability"};
    for (int f = 0; f < 6; ++f)
        if (f != EVENT_FIELD_TRIGGER_EVENT) {
            EXPECT_EQ(get_event_field_text(w, 0, f), first[f]) << f;
        }
    EXPECT_EQ(get_event_field_text(w, 0, EVENT_FIELD_NEWS), "[date] The scenario begins.");
    EXPECT_EQ(get_event_news_text(w, 0, 1),
              std::string(get_turn_date_text(w, w.current_turn(), 0).c_str()) + " The scenario begins.");
    const int effects[5] = {11, 26, 27, 34, 35};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(w.events[n].effect, effects[n]);
        EXPECT_EQ(w.events[n].trigger, EVENT_TRIGGER_TURN);
        EXPECT_EQ(w.events[n].state, EVENT_STATE_ARMED);
    }
    EXPECT_FALSE(is_event_defined(w, 5));
    EXPECT_FALSE(is_event_defined(w, 7));
    EXPECT_EQ(w.events[7].trigger_event, NO_EVENT);
}

TEST_F(EventFieldsTest, EveryPromptBoundsItsEntry)
{
    struct Case {
        int trigger, effect, field;
        const char* title;
        int min, max, offset;
    } cases[] = {
        {1, 5, 8, "Radius", 0, 20, 0},
        {3, 3, 8, "Radius", 0, 20, 0},
        {3, 15, 8, "Nuclear Attacks", 1, 10, 0},
        {3, 18, 8, "Replacement Multiplier", 0, 999, 0},
        {3, 19, 8, "Supply Level+", 1, 100, 0},
        {3, 22, 8, "Supply Level-", 1, 100, 0},
        {3, 33, 8, "Value", 0, 10000, 0},
        {3, 37, 8, "Value", 1, 200, 0},
        {3, 40, 8, "Value", 0, 999, 0},
        {3, 41, 8, "Value", 0, 100, 0},
        {3, 44, 8, "Value", 0, 100, 0},
        {3, 46, 8, "Value", 1, 200, 0},
        {3, 27, 8, "Value", 0, 100, 0},
        {5, 11, 8, "Value", 0, 100, 0},
        {3, 23, 8, "Activate event", 1, 500, 1},
        {3, 24, 8, "Cancel event", 1, 500, 1},
        {3, 25, 8, "Enable event", 1, 500, 1},
        {3, 11, 3, "Trigger Turn", 1, 999, 1},
        {6, 11, 3, "Trigger Delay", 0, 999, 0},
        {3, 11, 4, "Variability", 1, 999, 1},
        {3, 11, 5, "Event Probability", 1, 100, 0},
        {1, 5, 6, "Map x location", 0, 39, 0},
        {1, 5, 7, "Map y location", 0, 29, 0},
    };
    w.map_max_x = 39;
    w.map_max_y = 29;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.effect));
        make(c.trigger, c.effect, 5);
        const EventFieldPrompt p = get_event_field_prompt(w, 9, c.field);
        EXPECT_EQ(p.kind, EventFieldPrompt::Kind::number);
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.min * 100000 + p.max, c.min * 100000 + c.max);
        // Out-of-range entries land on the bounds, stored less the offset.
        int32_t* target = c.field == 8   ? &w.events[9].value
                          : c.field == 3 ? &w.events[9].turn
                          : c.field == 4 ? &w.events[9].variability
                          : c.field == 5 ? &w.events[9].probability
                          : c.field == 6 ? &w.events[9].x
                                         : &w.events[9].y;
        set_event_field_entry(w, 9, c.field, 1000000);
        EXPECT_EQ(*target, c.max - c.offset);
        set_event_field_entry(w, 9, c.field, -1000000);
        EXPECT_EQ(*target, c.min - c.offset);
        expect_sound();
    }
    // A turn entry of 1 is the first turn; a delay entry of 0 is shown as "Delay 0".
    make(3, 11);
    w.events[9].turn = 5;
    set_event_field_entry(w, 9, EVENT_FIELD_TURN, 1);
    EXPECT_EQ(w.events[9].turn, 0);
    // The trigger event: only a defined event is taken, and never event 500.
    make(6, 11).trigger_event = 1;
    EXPECT_EQ(get_event_field_prompt(w, 9, EVENT_FIELD_TRIGGER_EVENT).max, 499);
    EXPECT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_TRIGGER_EVENT, 40), 0);  // event 40 is undefined
    EXPECT_EQ(w.events[9].trigger_event, 1);
    EXPECT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_TRIGGER_EVENT, 4), 1);
    EXPECT_EQ(w.events[9].trigger_event, 3);
    // A field that does not apply asks nothing and takes nothing.
    make(3, 11);
    EXPECT_EQ(get_event_field_prompt(w, 9, EVENT_FIELD_VALUE).kind, EventFieldPrompt::Kind::none);
    EXPECT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_VALUE, 3), 0);
    EXPECT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_MAP_X, 3), 0);
}

TEST_F(EventFieldsTest, TextEntriesNewsAndTheWithdrawnUnit)
{
    // The news: at most 56 characters, terminated.
    make(3, 11);
    std::memset(w.events[9].news, 'x', sizeof w.events[9].news);
    EXPECT_EQ(get_event_field_prompt(w, 9, EVENT_FIELD_NEWS).max_length, 56);
    EXPECT_EQ(set_event_news(w, 9, std::string(80, 'n')), 1);
    EXPECT_EQ(std::string(w.events[9].news), std::string(56, 'n'));
    // The unit: the first live unit of exactly that name, the current name to start from.
    live_unit(30, "Guards");
    live_unit(2040, "Guards");
    make(3, 12, NO_UNIT);
    EXPECT_EQ(get_event_field_prompt(w, 9, EVENT_FIELD_VALUE).text, "");
    EXPECT_EQ(set_event_unit_by_name(w, 9, "Nobody"), 0);
    EXPECT_EQ(w.events[9].value, NO_UNIT);
    EXPECT_EQ(set_event_unit_by_name(w, 9, "Guards"), 1);
    EXPECT_EQ(w.events[9].value, 30);
    const EventFieldPrompt p = get_event_field_prompt(w, 9, EVENT_FIELD_VALUE);
    EXPECT_EQ(p.kind, EventFieldPrompt::Kind::text);
    EXPECT_EQ(p.text, "Guards");
    EXPECT_EQ(p.max_length, 16);
}

TEST_F(EventFieldsTest, EditsGoThroughTheUndoSnapshotAndMarkUnsavedChanges)
{
    make(3, 11);
    const event_record before = w.events[9];
    // Refused or unchanged: no snapshot, no mark.
    EXPECT_EQ(set_event_effect(w, 9, 11), 0);
    EXPECT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_PROBABILITY, 100), 0);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(w.unsaved_changes, 0);
    // An edit: the snapshot holds the event as it was.
    EXPECT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_PROBABILITY, 40), 1);
    EXPECT_EQ(w.undo_available, 1);
    EXPECT_EQ(w.unsaved_changes, 1);
    undo_last_action(w, 0);
    EXPECT_EQ(std::memcmp(&w.events[9], &before, sizeof before), 0);
    EXPECT_EQ(w.unsaved_changes, 1);  // undone, but not saved
}

TEST_F(EventFieldsTest, ChangingThePairingKeepsIndexValuesInsideTheirTables)
{
    // A transport capacity of 10000, then "Activate event" from the popup: the value
    // names no event rather than one past the table.
    make(3, 30, 10000);
    ASSERT_EQ(set_event_effect(w, 9, 23), 1);
    EXPECT_EQ(w.events[9].value, NO_EVENT);
    expect_sound();
    make(3, 33, 9000);
    ASSERT_EQ(set_event_effect(w, 9, 12), 1);
    EXPECT_EQ(w.events[9].value, NO_UNIT);
    EXPECT_EQ(get_event_field_text(w, 9, EVENT_FIELD_VALUE), "[select_unit]");
    expect_sound();
    // An index that is inside the table stays: the designer sees what it names.
    make(3, 19, 40);
    ASSERT_EQ(set_event_effect(w, 9, 24), 1);
    EXPECT_EQ(w.events[9].value, 40);
    // Undefined while the trigger is 0 (any value goes); the trigger that defines it
    // bounds the value too.
    make(0, 25, 90000);
    ASSERT_EQ(set_event_trigger(w, 9, 3), 1);
    EXPECT_EQ(w.events[9].value, NO_EVENT);
    expect_sound();
}

}  // namespace
