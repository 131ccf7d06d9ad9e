/*
 * Checks the event table and the news list of the World that the fixture supplies as w. The event
 * cases write trigger, effect and state straight into a record and then ask the predicates about
 * it, so an answer depends on the fields just set. The news cases post lines and read back the
 * stored text and count, with one date prefix serving throughout because the calendar does not
 * move during the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/calendar.h"
#include "world/events.h"
#include "world/news.h"
#include "world_fixture.h"

using EventsTest = WorldTest;
using NewsTest = WorldTest;

TEST_F(EventsTest, FreshRecordDefaults)
{
    // The record is filled with junk first, so a field that reset_event leaves alone shows up
    // instead of passing as an already zero one.
    std::memset(&w.events[7], 0x5a, sizeof w.events[7]);
    reset_event(w, 7);
    const event_record& e = w.events[7];
    EXPECT_EQ(e.trigger, 0);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.trigger_event, NO_EVENT);
    EXPECT_EQ(e.turn, 0);
    EXPECT_EQ(e.probability, 100);
    EXPECT_EQ(e.variability, 0);
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.effect, 0);
    EXPECT_EQ(e.saved_trigger, 0);
    EXPECT_EQ(e.saved_turn, 999);
    EXPECT_EQ(e.news[0], 0);
    // Out-of-range indices write nothing.
    event_record before = w.events[0];
    reset_event(w, -1);
    reset_event(w, 500);
    EXPECT_EQ(std::memcmp(&before, &w.events[0], sizeof before), 0);
}

TEST_F(EventsTest, ResetEventsMakesFiveArmedTurnEvents)
{
    // The draw counter is compared again after the reset, because the reset must take nothing from
    // the game's random stream.
    uint64_t draws = runtime_random().draws;
    // Slot 5 lies just behind the five events the reset makes; it is dirtied here so that the
    // later check proves it was emptied.
    w.events[5].trigger = 3;
    w.events[5].effect = 11;
    reset_events(w);
    EXPECT_EQ(runtime_random().draws, draws);
    const int32_t effects[5] = {11, 26, 27, 34, 35};
    for (int n = 0; n < 5; ++n) {
        const event_record& e = w.events[n];
        EXPECT_EQ(e.trigger, EVENT_TRIGGER_TURN);
        EXPECT_EQ(e.turn, 0);
        EXPECT_EQ(e.value, 0);
        EXPECT_EQ(e.state, EVENT_STATE_ARMED);
        EXPECT_EQ(e.effect, effects[n]);
        EXPECT_EQ(e.probability, 100);
        EXPECT_EQ(e.saved_turn, 999);
        EXPECT_TRUE(is_event_defined(w, n));
        EXPECT_TRUE(is_event_consistent(w, n));
    }
    EXPECT_STREQ(w.events[0].news, "The scenario begins.");
    EXPECT_EQ(w.events[1].news[0], 0);
    EXPECT_FALSE(is_event_defined(w, 5));
    EXPECT_STREQ(event_trigger_names[w.events[0].trigger], "Turn");
    EXPECT_STREQ(event_effect_names[w.events[0].effect], "News only");
    EXPECT_STREQ(event_effect_names[48], "Open Fire");
}

TEST_F(EventsTest, DefinedAndActiveTable)
{
    struct Case {
        int trigger, effect, state, defined, active;
    };
    // Columns are trigger, effect, state, then the expected defined and active answers. Defined
    // needs a trigger of 1 to 13 and an effect of 1 to 48, whatever the state; active also needs
    // state 2, 3 or 4. So {3, 11, 5, 1, 0} is defined but not active, and {3, 49, 3, 0, 0} fails
    // on its effect.
    const Case cases[] = {
        {0, 11, 4, 0, 0}, {3, 0, 4, 0, 0},  {14, 11, 4, 0, 0}, {3, 49, 3, 0, 0}, {-1, 11, 4, 0, 0}, {3, 11, 0, 1, 0},
        {3, 11, 2, 1, 1}, {3, 11, 3, 1, 1}, {13, 48, 4, 1, 1}, {3, 11, 5, 1, 0}, {1, 48, 6, 1, 0},  {3, 11, 1, 1, 0},
    };
    for (const Case& c : cases) {
        w.events[9].trigger = c.trigger;
        w.events[9].effect = c.effect;
        w.events[9].state = c.state;
        SCOPED_TRACE(testing::Message() << c.trigger << "/" << c.effect << "/" << c.state);
        EXPECT_EQ(is_event_defined(w, 9), c.defined);
        EXPECT_EQ(is_event_active(w, 9), c.active);
    }
    EXPECT_EQ(is_event_defined(w, 500), 0);
    EXPECT_EQ(is_event_active(w, 500), 0);
    EXPECT_EQ(is_event_active(w, -1), 0);
}

TEST_F(EventsTest, ValuePairingDecidesConsistency)
{
    // A trigger that reads the value pairs only with effects that leave it free.
    const int value_triggers[] = {1, 2, 4, 5, 12, 13};
    const int free_effects[] = {5, 6, 7, 8, 9, 10, 11, 13, 14, 47, 48};
    // All 13 * 48 = 624 pairs are tried, so the two lists above are the whole rule. Trigger 1 with
    // effect 1 clashes, while 1 with 11 and 3 with 1 both pass.
    for (int t = 1; t <= 13; ++t)
        for (int e = 1; e <= 48; ++e) {
            bool trigger_claims =
                std::find(std::begin(value_triggers), std::end(value_triggers), t) != std::end(value_triggers);
            bool effect_free = std::find(std::begin(free_effects), std::end(free_effects), e) != std::end(free_effects);
            w.events[3].trigger = t;
            w.events[3].effect = e;
            EXPECT_EQ(is_event_consistent(w, 3), !(trigger_claims && !effect_free)) << t << "/" << e;
        }
    // Undefined and out-of-range events are consistent.
    w.events[3].trigger = 0;
    w.events[3].effect = 1;
    EXPECT_EQ(is_event_consistent(w, 3), 1);
    EXPECT_EQ(is_event_consistent(w, 500), 1);
    // The editor's tests on one half.
    w.events[3].trigger = 1;
    // The proposed half is tested against the half stored in the record: trigger 1 claims the
    // value, so effect 1 is refused, and stored effect 1 refuses trigger 4 but not trigger 3.
    // Effect 0 passes although it leaves the event undefined.
    EXPECT_EQ(is_effect_allowed(w, 3, 0), 1);
    EXPECT_EQ(is_effect_allowed(w, 3, 1), 0);
    EXPECT_EQ(is_effect_allowed(w, 3, 49), 0);
    EXPECT_EQ(is_trigger_allowed(w, 3, 4), 0);
    EXPECT_EQ(is_trigger_allowed(w, 3, 3), 1);
    EXPECT_EQ(is_trigger_allowed(w, 3, 14), 0);
}

TEST_F(NewsTest, LinesAreDatedCutAndScrolled)
{
    set_calendar_defaults(w);
    w.calendar.current_turn = 1;
    // This is the date of turn 1, the turn current_turn was just set to, so it prefixes each line
    // posted below.
    std::string date = get_turn_date_text(w, 1, 0).c_str();

    add_news_line(w, "Bridge blown at the river");
    ASSERT_EQ(w.news_count, 1);
    EXPECT_EQ(std::string(w.news_lines[0].text), date + ": Bridge blown at the river");

    std::string long_text(80, 'x');
    // The limit is 63 characters after the date: 80 are cut to 60 plus three dots, while exactly
    // 63 stay whole.
    add_news_line(w, long_text.c_str());
    EXPECT_EQ(std::string(w.news_lines[1].text), date + ": " + std::string(60, 'x') + "...");
    std::string exact(63, 'y');
    add_news_line(w, exact.c_str());
    EXPECT_EQ(std::string(w.news_lines[2].text), date + ": " + exact);

    // Messages mentioning debug in any case are not posted.
    add_news_line(w, "A DeBuG line");
    add_debug_news_line(w, "replacements");
    EXPECT_EQ(w.news_count, 3);

    // A full list drops its oldest line.
    clear_news(w);
    // The texts "0" to "500" are one more than the 500 slots, so "0" scrolls out and "1" moves to
    // slot 0.
    for (int i = 0; i < 501; ++i)
        add_news_line(w, std::to_string(i).c_str());
    EXPECT_EQ(w.news_count, 500);
    EXPECT_EQ(std::string(w.news_lines[0].text), date + ": 1");
    EXPECT_EQ(std::string(w.news_lines[499].text), date + ": 500");

    // A damaged count is brought back into the table first.
    w.news_count = 100000;
    add_news_line(w, "after");
    EXPECT_EQ(w.news_count, 500);
    EXPECT_EQ(std::string(w.news_lines[499].text), date + ": after");
    // A negative count is taken as an empty list, so the new line leaves a count of 1.
    w.news_count = -5;
    add_news_line(w, "first");
    EXPECT_EQ(w.news_count, 1);

    clear_news(w);
    EXPECT_EQ(w.news_count, 0);
    // Reading whole lines catches a clear that only reset the count or the first character.
    for (const news_line& line : w.news_lines)
        for (char c : line.text)
            ASSERT_EQ(c, 0);
}
