/*
 * Checks how scenario events are tested, fired, cancelled and chained, and how their effects and
 * the victory sums change the world. The fixture empties the event table and sets the turn to 2;
 * tests then write slots through event() and dependant(), set map or unit state, and run a whole
 * pass or call one engine function directly. Results are read back from the shared world: event
 * states, victory points, hex marks, units and news. The runtime random stream is shared as well,
 * so tests either script its draws, count them or seed it. The last test plays random event tables
 * in two modes of the engine and compares the resulting worlds byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "rules/event_engine.h"
#include "rules_fixture.h"
#include "world/events.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/oob.h"

namespace {

// Tests add 128 times a colour set to this number, so 10 + 128 * 3 = 394 is the same base in set
// 3.
constexpr int INFANTRY = 10;

// Holds the helpers that write events and objectives straight into the world; they bypass the
// engine, so nothing happens until a pass or a direct call.
class EventEngineTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        for (int n = 0; n < EVENT_COUNT; ++n)
            reset_event(w, n);
        // Turn 2 makes an event with turn 0 already due, and is the base for delays: a delay of 3
        // ends on turn 5.
        w.calendar.current_turn = 2;
        // With variability off, the probability is a plain threshold and takes no draw, so tests
        // that do not ask for dice stay repeatable.
        w.game_options[OPTION_SCENARIO_VARIABILITY] = 0;
        gun = find_type([](uint32_t f) { return !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)); });
    }
    // An armed event due now (trigger Turn, turn 0) with the effect and value.
    event_record& event(int n, int effect, int value = 0, int trigger = EVENT_TRIGGER_TURN)
    {
        // The reference points into the event table, so callers can go on changing the slot after
        // this returns, and later see what a pass did to it.
        event_record& e = w.events[n];
        // The reset comes before the assignments, so a slot used by an earlier row does not bring
        // its state, delay or saved trigger along. Tests that set no probability rely on the reset
        // value letting the event fire.
        reset_event(w, n);
        e.trigger = trigger;
        e.effect = effect;
        e.value = value;
        e.state = EVENT_STATE_ARMED;
        return e;
    }
    // A dependant waiting on `on` with trigger 6 or 7 and a delay.
    event_record& dependant(int n, int on, int trigger, int delay, int effect = EVENT_EFFECT_NEWS_ONLY)
    {
        event_record& e = event(n, effect, 0, trigger);
        e.trigger_event = on;
        // Here the turn field holds a number of turns to wait, not a calendar turn; the engine
        // turns it into one when the awaited event is decided.
        e.turn = delay;
        return e;
    }
    // Runs one full pass and then the world checks, so a broken invariant shows up at the pass
    // that caused it.
    void pass()
    {
        process_events(w);
        expect_invariants();
    }
    void objective(int x, int y, int value, int owner)
    {
        // The value is stored in one byte, so it must stay within 0 to 255. Both branches below
        // write the owner bit, because a hex may be set twice and the last call has to win.
        at(x, y).objective_value = uint8_t(value);
        if (owner)
            at(x, y).conditions |= HEX_OWNER_FORCE2;
        else
            at(x, y).conditions &= uint8_t(~HEX_OWNER_FORCE2);
    }
    int gun = -1;
};

TEST_F(EventEngineTest, ProbabilityWithoutVariability)
{
    // The limit is inclusive: 50 fires and 49 is cancelled, just as surely as 100 and 1.
    struct row {
        int probability, state;
    } rows[] = {
        {50, EVENT_STATE_FIRED}, {49, EVENT_STATE_CANCELLED}, {100, EVENT_STATE_FIRED}, {1, EVENT_STATE_CANCELLED}};
    for (const row& r : rows) {
        event(0, EVENT_EFFECT_VICTORY1, 3).probability = r.probability;
        w.victory_points[0] = 0;
        // The draw counter must not move during the pass; an extra draw would shift each later
        // random result in a game even if this event came out right.
        const uint64_t draws = runtime_random().draws;
        pass();
        EXPECT_EQ(w.events[0].state, r.state) << r.probability;
        EXPECT_EQ(w.victory_points[0], r.state == EVENT_STATE_FIRED ? 3 : 0);
        EXPECT_EQ(runtime_random().draws, draws);
    }
}

TEST_F(EventEngineTest, ProbabilityWithVariabilityIsRolled)
{
    w.game_options[OPTION_SCENARIO_VARIABILITY] = 1;
    event(0, EVENT_EFFECT_NEWS_ONLY).probability = 100;
    event(1, EVENT_EFFECT_NEWS_ONLY).probability = 60;
    event(2, EVENT_EFFECT_NEWS_ONLY).probability = 60;
    ScriptedDraws draws;
    // Each entry gives the range and the result of one draw, in slot order. A roll equal to the
    // probability still fires: 60 against 60 passes and 61 against 60 cancels. Even a probability
    // of 100 uses up a draw.
    draws.then(1, 100, 100).then(1, 100, 60).then(1, 100, 61);
    pass();
    EXPECT_EQ(w.events[0].state, EVENT_STATE_FIRED);
    EXPECT_EQ(w.events[1].state, EVENT_STATE_FIRED);
    EXPECT_EQ(w.events[2].state, EVENT_STATE_CANCELLED);
}

TEST_F(EventEngineTest, TurnEventFiresOnceFromItsTurn)
{
    event_record& e = event(0, EVENT_EFFECT_VICTORY2, 1);
    e.turn = 4;
    // Turns 2 and 3 leave the points at 0, turn 4 adds 1, and turns 5 and 6 add nothing because
    // the event has already fired.
    for (int turn = 2; turn <= 6; ++turn) {
        w.calendar.current_turn = turn;
        pass();
        EXPECT_EQ(w.victory_points[1], turn >= 4 ? 1 : 0) << turn;
    }
    EXPECT_EQ(e.state, EVENT_STATE_FIRED);
    // A repeatable one fires on every pass and stays armed.
    e.state = EVENT_STATE_ARMED_REPEATABLE;
    // The point from turn 4 is still there, so two passes of the repeatable event bring the total
    // to 1 + 1 + 1 = 3.
    pass();
    pass();
    EXPECT_EQ(w.victory_points[1], 3);
    EXPECT_EQ(e.state, EVENT_STATE_ARMED_REPEATABLE);
}

TEST_F(EventEngineTest, TurnVariabilityIsDrawnAtEveryTestOfEveryRound)
{
    // Turn 50 is far off, so this event stays armed through the whole test. As the only one with a
    // variability, it takes one draw per round and so acts as a round counter.
    event(0, EVENT_EFFECT_NEWS_ONLY).turn = 50;
    w.events[0].variability = 5;
    {
        // One round, nothing fired: one draw.
        ScriptedDraws draws;
        draws.then(0, 5, 5);
        pass();
    }
    // A -> B (B later in the same round): two rounds; B before A: three.
    struct row {
        int a, b, rounds;
    } rows[] = {{1, 2, 2}, {2, 1, 3}};
    // A pass goes on until a round fires nothing. With A in slot 1 and B in slot 2, both fire in
    // the first round and the second is idle. With A in slot 2, B's slot has gone by before A
    // fires, so B waits for round two and the idle round is the third.
    for (const row& r : rows) {
        event(r.a, EVENT_EFFECT_NEWS_ONLY);
        dependant(r.b, r.a, EVENT_TRIGGER_EVENT_ACTIVATED, 0);
        // The script is made anew for each row, so the number of draws belongs to that row's pass
        // alone.
        ScriptedDraws draws;
        for (int i = 0; i < r.rounds; ++i)
            draws.then(0, 5, 0);
        pass();
        EXPECT_EQ(w.events[r.a].state, EVENT_STATE_FIRED);
        EXPECT_EQ(w.events[r.b].state, EVENT_STATE_FIRED);
        // The waiting trigger is back.
        EXPECT_EQ(w.events[r.b].trigger, EVENT_TRIGGER_EVENT_ACTIVATED);
        EXPECT_EQ(w.events[r.b].turn, 0);
        // The saved copy outlives the restore, so it cannot be used as a sign that the event is
        // still waiting.
        EXPECT_EQ(w.events[r.b].saved_trigger, EVENT_TRIGGER_EVENT_ACTIVATED);
    }
}

TEST_F(EventEngineTest, DependantsOfAFiredOrFailedEvent)
{
    struct row {
        int probability, activated_state, cancelled_state, cancelled_trigger;
    } rows[] = {
        // Fired: "activated" waits its delay of 3 as a Turn trigger, "cancelled" is cancelled.
        {100, EVENT_STATE_ARMED, EVENT_STATE_CANCELLED, EVENT_TRIGGER_EVENT_CANCELLED},
        // Failed: the other way round.
        {10, EVENT_STATE_CANCELLED, EVENT_STATE_ARMED, EVENT_TRIGGER_TURN},
    };
    for (const row& r : rows) {
        // Variability is off, so 10 is below the threshold of 50 and fails without a roll.
        event(0, EVENT_EFFECT_NEWS_ONLY).probability = r.probability;
        dependant(1, 0, EVENT_TRIGGER_EVENT_ACTIVATED, 3);
        dependant(2, 0, EVENT_TRIGGER_EVENT_CANCELLED, 3);
        pass();
        EXPECT_EQ(w.events[1].state, r.activated_state) << r.probability;
        EXPECT_EQ(w.events[2].state, r.cancelled_state) << r.probability;
        EXPECT_EQ(w.events[2].trigger, r.cancelled_trigger) << r.probability;
        // Just one of the two dependants is left waiting in each row: slot 1 after a success, slot
        // 2 after a failure.
        const event_record& waiting = r.probability == 100 ? w.events[1] : w.events[2];
        EXPECT_EQ(waiting.trigger, EVENT_TRIGGER_TURN);
        EXPECT_EQ(waiting.turn, 2 + 3);
        // The original delay is kept beside the computed turn 5, because the turn field has been
        // overwritten.
        EXPECT_EQ(waiting.saved_turn, 3);
    }
    // A repeatable event stays in state 3: its "activated" dependants are cancelled.
    event(0, EVENT_EFFECT_NEWS_ONLY).state = EVENT_STATE_ARMED_REPEATABLE;
    // A delay of 0 lets the surviving dependant fire within the same pass, so slot 2 ends as fired
    // and not merely armed.
    dependant(1, 0, EVENT_TRIGGER_EVENT_ACTIVATED, 0);
    dependant(2, 0, EVENT_TRIGGER_EVENT_CANCELLED, 0);
    pass();
    EXPECT_EQ(w.events[1].state, EVENT_STATE_CANCELLED);
    EXPECT_EQ(w.events[2].state, EVENT_STATE_FIRED);
}

TEST_F(EventEngineTest, ActivateChainsEndAtAnEventBeingFired)
{
    // Itself, a two-event cycle and a longer one back to its start.
    struct row {
        std::vector<int> chain;
    } rows[] = {{{0}}, {{0, 1}}, {{0, 1, 2, 3}}};
    for (const row& r : rows) {
        for (int n = 0; n < EVENT_COUNT; ++n)
            reset_event(w, n);
        const int k = int(r.chain.size());
        for (int i = 0; i < k; ++i) {
            // The modulo closes the ring: with three or more links the last one points back to the
            // first, and with a single link the event activates itself.
            event_record& e = event(r.chain[i], EVENT_EFFECT_ACTIVATE_EVENT, r.chain[(i + 1) % k]);
            // Slot 499 is empty and never fires, so the later links can be reached only through
            // the activate effect, not through their own trigger.
            if (i > 0)
                e.trigger = EVENT_TRIGGER_EVENT_ACTIVATED, e.trigger_event = 499, e.turn = 0;
        }
        w.news_count = 0;
        pass();
        for (int n : r.chain)
            EXPECT_EQ(w.events[n].state, EVENT_STATE_FIRED) << k;
    }
    // Repeatable events that activate each other fire each once per chain.
    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    // Repeatable events stay armed after firing, so their state cannot end the loop; something
    // must remember which events are being fired in the current chain.
    event(0, EVENT_EFFECT_ACTIVATE_EVENT, 1).state = EVENT_STATE_ARMED_REPEATABLE;
    event(1, EVENT_EFFECT_ACTIVATE_EVENT, 0, EVENT_TRIGGER_EVENT_ACTIVATED).state = EVENT_STATE_ARMED_REPEATABLE;
    // Only slot 1 has text, so the news count tells how often that event fired.
    set_field_text(w.events[1].news, "Second");
    w.events[1].trigger_event = 499;
    w.news_count = 0;
    pass();
    EXPECT_EQ(w.news_count, 1);
}

TEST_F(EventEngineTest, EveryTrigger)
{
    // Events sit at hex 5,5 and the value is a radius for the place triggers: 7,5 is two hexes
    // away, so 2 reaches it and 1 does not. Winning triggers include the limit: 3 points meet a
    // value of 3 but not 4, and 0 meets 0. Objectives held count toward winning like victory
    // points. A captured hex also satisfies an attack trigger.
    struct row {
        int trigger, value;
        std::function<void()> setup;
        int expected;
    } rows[] = {
        {EVENT_TRIGGER_FORCE1_OCCUPIES, 2, [this] { at(7, 5).turn_marks |= HEX_CAPTURED; }, 1},
        {EVENT_TRIGGER_FORCE1_OCCUPIES, 1, [this] { at(7, 5).turn_marks |= HEX_CAPTURED; }, 0},  // too far
        {EVENT_TRIGGER_FORCE1_OCCUPIES, 2,
         [this] {
             at(5, 6).turn_marks |= HEX_CAPTURED;
             // The hex is in range and marked as captured, so the terrain alone makes this row
             // fail.
             at(5, 6).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
         },
         0},                                                                                     // not land
        {EVENT_TRIGGER_FORCE2_OCCUPIES, 2, [this] { at(5, 6).turn_marks |= HEX_CAPTURED; }, 0},  // owned by force 1
        {EVENT_TRIGGER_FORCE2_OCCUPIES, 2,
         [this] {
             at(5, 6).turn_marks |= HEX_CAPTURED;
             // Ownership is the only difference from the row before, which shows that the mark
             // does not say who took the hex.
             at(5, 6).conditions |= HEX_OWNER_FORCE2;
         },
         1},
        {EVENT_TRIGGER_FORCE1_WINNING, 3, [this] { w.victory_points[0] = 3; }, 1},
        {EVENT_TRIGGER_FORCE1_WINNING, 4, [this] { w.victory_points[0] = 3; }, 0},
        {EVENT_TRIGGER_FORCE2_WINNING, 0, [] {}, 1},
        {EVENT_TRIGGER_FORCE2_WINNING, 2, [this] { objective(9, 9, 2, 1); }, 1},
        {EVENT_TRIGGER_EVENT_ACTIVATED, 0, [] {}, 0},
        {EVENT_TRIGGER_EVENT_CANCELLED, 0, [] {}, 0},
        {EVENT_TRIGGER_FORCE1_USES_CHEMICAL, 0, [this] { w.chemicals_used[0] = 1; }, 1},
        {EVENT_TRIGGER_FORCE2_USES_CHEMICAL, 0, [this] { w.chemicals_used[0] = 1; }, 0},
        {EVENT_TRIGGER_FORCE1_USES_NUCLEAR, 0, [this] { w.nuclear_used[0] = 1; }, 1},
        {EVENT_TRIGGER_FORCE2_USES_NUCLEAR, 0, [this] { w.nuclear_used[1] = 1; }, 1},
        {EVENT_TRIGGER_FORCE1_ATTACKS, 1, [this] { at(5, 4).turn_marks |= HEX_FOUGHT_F1; }, 1},
        {EVENT_TRIGGER_FORCE1_ATTACKS, 1, [this] { at(5, 4).turn_marks |= HEX_FOUGHT_F2; }, 0},
        {EVENT_TRIGGER_FORCE1_ATTACKS, 0, [this] { at(5, 5).turn_marks |= HEX_CAPTURED; }, 1},
        {EVENT_TRIGGER_FORCE2_ATTACKS, 3, [this] { at(3, 5).turn_marks |= HEX_FOUGHT_F2; }, 1},
    };
    for (const row& r : rows) {
        // Setting up again inside the loop gives each row a new world, so marks and counters from
        // the row before cannot satisfy its trigger.
        SetUp();
        // Blank cells remove the fixture's own objectives and marks from this area and leave the
        // hexes to force 1, as the owner bit is clear.
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                at(x, y) = hex_cell{};
        w.victory_points[0] = w.victory_points[1] = 0;
        w.chemicals_used[0] = w.chemicals_used[1] = w.nuclear_used[0] = w.nuclear_used[1] = 0;
        event_record& e = event(0, EVENT_EFFECT_NEWS_ONLY, r.value, r.trigger);
        e.x = e.y = 5;
        r.setup();
        EXPECT_EQ(is_event_triggered(w, 0), r.expected) << "trigger " << r.trigger << " value " << r.value;
        // The state decides before the trigger does.
        e.state = EVENT_STATE_FIRED;
        EXPECT_EQ(is_event_triggered(w, 0), 0);
        // This state reports 1 even for rows whose condition does not hold, while the fired state
        // above reports 0 even for rows where it does.
        e.state = EVENT_STATE_FIRED_THIS_TURN;
        EXPECT_EQ(is_event_triggered(w, 0), 1);
    }
    // Slot numbers run from 0 to 499, so 500 and -1 are the first ones outside the table and count
    // as not triggered.
    EXPECT_EQ(is_event_triggered(w, 500), 0);
    EXPECT_EQ(is_event_triggered(w, -1), 0);
}

TEST_F(EventEngineTest, EveryEffect)
{
    add_unit(5, INFANTRY, {{gun, 4}}, 3, 3);
    // The starting numbers are chosen to show the sums and limits: a rate of 40 at 150 percent
    // becomes 60, supply 95 + 10 stops at 100, and 5 - 10 stops at 0.
    w.replacements[1][gun].rate = 40;
    w.forces[0].supply = 95;
    w.forces[1].supply = 5;
    // The check runs after the effect. Refugees with radius 1 reach 5,6 but not 5,8, and the force
    // 2 variant marks nothing on hexes owned by force 1. Unit 4000 does not exist, so withdrawing
    // it must leave unit 5 in place.
    struct row {
        int effect, value;
        std::function<bool()> check;
    } rows[] = {
        {EVENT_EFFECT_VICTORY1, 7, [this] { return w.victory_points[0] == 7; }},
        {EVENT_EFFECT_VICTORY2, 8, [this] { return w.victory_points[1] == 8; }},
        {EVENT_EFFECT_REFUGEES1, 1,
         [this] { return (at(5, 6).visibility & HEX_REFUGEES_F1) && !(at(5, 8).visibility & HEX_REFUGEES_F1); }},
        {EVENT_EFFECT_REFUGEES2, 1, [this] { return at(5, 6).visibility == 0; }},  // force 1's hexes
        {EVENT_EFFECT_STORMS, 0, [this] { return w.storms_pending == 1; }},
        {EVENT_EFFECT_NEWS_ONLY, 0, [this] { return w.news_count == 1; }},
        {EVENT_EFFECT_WITHDRAW_UNIT, 5,
         [this] { return w.units[5].status == UNIT_STATUS_WITHDRAWN && w.units[5].x == NO_LOCATION; }},
        {EVENT_EFFECT_WITHDRAW_UNIT, 4000, [this] { return w.units[5].status == UNIT_STATUS_MOBILE; }},
        {EVENT_EFFECT_CHEMICALS1, 0, [this] { return w.chemicals_allowed[0] == 1 && !w.chemicals_allowed[1]; }},
        {EVENT_EFFECT_CHEMICALS2, 0, [this] { return w.chemicals_allowed[1] == 1; }},
        {EVENT_EFFECT_NUCLEAR_OK1, 3, [this] { return w.nuclear_attacks[0][0] == 3; }},
        {EVENT_EFFECT_NUCLEAR_OK2, 4, [this] { return w.nuclear_attacks[1][0] == 4; }},
        {EVENT_EFFECT_REPLACEMENTS2, 150, [this] { return w.replacements[1][gun].rate == 60; }},
        {EVENT_EFFECT_SUPPLY_PLUS1, 10, [this] { return w.forces[0].supply == 100; }},
        {EVENT_EFFECT_SUPPLY_MINUS2, 10, [this] { return w.forces[1].supply == 0; }},
        {EVENT_EFFECT_SUPPLY_PLUS2, 10, [this] { return w.forces[1].supply == 15; }},
        {EVENT_EFFECT_SUPPLY_MINUS1, 10, [this] { return w.forces[0].supply == 85; }},
        {EVENT_EFFECT_ACTIVATE_EVENT, 9,
         [this] { return w.events[9].state == EVENT_STATE_FIRED && w.victory_points[1] == 2; }},
        {EVENT_EFFECT_CANCEL_EVENT, 9, [this] { return w.events[9].state == EVENT_STATE_CANCELLED; }},
        {EVENT_EFFECT_ENABLE_EVENT, 9, [this] { return w.events[9].state == EVENT_STATE_ARMED; }},
        {EVENT_EFFECT_THEATER_RECON1, 30, [this] { return w.theater_recon[0] == 30 && w.theater_recon[1] == 0; }},
        {EVENT_EFFECT_THEATER_RECON2, 31, [this] { return w.theater_recon[1] == 31; }},
        {EVENT_EFFECT_GUERRILLAS1, 12, [this] { return w.guerrillas[0] == 12; }},
        {EVENT_EFFECT_GUERRILLAS2, 13, [this] { return w.guerrillas[1] == 13; }},
        {EVENT_EFFECT_AIR_TRANSPORT1, 500, [this] { return w.air_transport[0].capacity == 500; }},
        {EVENT_EFFECT_AIR_TRANSPORT2, 501, [this] { return w.air_transport[1].capacity == 501; }},
        {EVENT_EFFECT_SEA_TRANSPORT1, 502, [this] { return w.sea_transport[0].capacity == 502; }},
        {EVENT_EFFECT_SEA_TRANSPORT2, 503, [this] { return w.sea_transport[1].capacity == 503; }},
        {EVENT_EFFECT_RAIL_TRANSPORT1, 504, [this] { return w.rail_transport[0].capacity == 504; }},
        {EVENT_EFFECT_RAIL_TRANSPORT2, 505, [this] { return w.rail_transport[1].capacity == 505; }},
        {EVENT_EFFECT_SHOCK1, 150, [this] { return w.shock[0] == 150 && w.shock[1] != 150; }},
        {EVENT_EFFECT_SHOCK2, 151, [this] { return w.shock[1] == 151; }},
        {EVENT_EFFECT_RAIL_REPAIR1, 6, [this] { return w.rail_repair[0] == 6; }},
        {EVENT_EFFECT_RAIL_REPAIR2, 7, [this] { return w.rail_repair[1] == 7; }},
        {EVENT_EFFECT_RAIL_DAMAGE1, 20, [this] { return w.rail_damage[0] == 20; }},
        {EVENT_EFFECT_RAIL_DAMAGE2, 21, [this] { return w.rail_damage[1] == 21; }},
        {EVENT_EFFECT_SUPPLY_RADIUS1, 8, [this] { return w.supply_radius[0] == 8; }},
        {EVENT_EFFECT_SUPPLY_RADIUS2, 9, [this] { return w.supply_radius[1] == 9; }},
        {EVENT_EFFECT_AIR_SHOCK1, 120, [this] { return w.air_shock[0] == 120 && w.air_shock[1] != 120; }},
        {EVENT_EFFECT_AIR_SHOCK2, 121, [this] { return w.air_shock[1] == 121; }},
        {EVENT_EFFECT_CEASE_FIRE, 0, [this] { return w.cease_fire == 1; }},
    };
    // The snapshot is taken after the unit, rate and supplies are in place and is copied back
    // before each row, so effects do not add up from one row to the next.
    const auto original = make_world();
    *original = w;
    for (const row& r : rows) {
        *world_ptr = *original;
        // Slot 9 is the target of the activate, cancel and enable rows. It starts cancelled with a
        // trigger that does not hold, so activating it must override both, and its own effect then
        // gives force 2 the 2 points.
        reset_event(w, 9);
        w.events[9].trigger = EVENT_TRIGGER_FORCE1_USES_NUCLEAR;  // never holds here
        w.events[9].effect = EVENT_EFFECT_VICTORY2;
        w.events[9].value = 2;
        w.events[9].state = EVENT_STATE_CANCELLED;
        event_record& e = event(0, r.effect, r.value);
        e.x = e.y = 5;
        set_field_text(e.news, "Something happened.");
        // The count starts at zero after the text is set, so exactly one line must come from this
        // event; slot 9 has no text and adds none when activated.
        w.news_count = 0;
        // Firing directly skips the trigger, turn and probability tests, leaving only the effect
        // to be checked.
        fire_event(w, 0);
        expect_invariants();
        EXPECT_TRUE(r.check()) << "effect " << r.effect << " value " << r.value;
        EXPECT_EQ(w.news_count, 1) << r.effect;
        EXPECT_EQ(e.state, EVENT_STATE_FIRED);
    }
    // Opening fire is tested apart from the table because it needs a cease-fire in force first, or
    // there would be nothing to see.
    w.cease_fire = 1;
    event(0, EVENT_EFFECT_OPEN_FIRE);
    fire_event(w, 0);
    EXPECT_EQ(w.cease_fire, 0);
}

TEST_F(EventEngineTest, NewsWithoutATerminatorIsCutSafely)
{
    event_record& e = event(0, EVENT_EFFECT_NEWS_ONLY);
    // The field is filled to its last byte, leaving no zero to stop at; reading it as an ordinary
    // C string would run on into whatever follows it.
    std::memset(e.news, 'x', sizeof e.news);
    w.news_count = 0;
    pass();
    ASSERT_EQ(w.news_count, 1);
    EXPECT_NE(std::string(w.news_lines[0].text).find("xxxx"), std::string::npos);
}

TEST_F(EventEngineTest, EndOfScenarioAndFronts)
{
    // Force 1 holds 6 points and force 2 holds 5, yet a forced victory gives either winner the
    // same 21. When both victories fire in one pass, neither side gets points but the game still
    // ends.
    objective(2, 2, 6, 0);
    objective(3, 3, 5, 1);
    struct row {
        std::vector<int> effects;
        int vp0, vp1, over;
    } rows[] = {
        {{EVENT_EFFECT_END_VICTORY1, EVENT_EFFECT_END_VICTORY2}, 0, 0, 1},
        {{EVENT_EFFECT_END_VICTORY2}, 0, 21, 1},
        {{EVENT_EFFECT_END_VICTORY1}, 21, 0, 1},
        {{EVENT_EFFECT_END_NORMAL}, 0, 0, 1},
        {{EVENT_EFFECT_NEWS_ONLY}, 0, 0, 0},
    };
    for (const row& r : rows) {
        for (int n = 0; n < EVENT_COUNT; ++n)
            reset_event(w, n);
        w.victory_points[0] = w.victory_points[1] = 0;
        w.game_over = 0;
        // Undo is switched on first so the row can show that ending the scenario takes it away,
        // while a plain news event leaves it.
        w.undo_available = 1;
        for (std::size_t i = 0; i < r.effects.size(); ++i)
            event(int(i), r.effects[i]);
        pass();
        EXPECT_EQ(w.victory_points[0], r.vp0) << r.effects[0];
        EXPECT_EQ(w.victory_points[1], r.vp1) << r.effects[0];
        EXPECT_EQ(w.game_over, r.over) << r.effects[0];
        EXPECT_EQ(w.undo_available, 1 - r.over) << r.effects[0];
        EXPECT_EQ(svc.count<ScenarioEnded>(), r.over) << r.effects[0];
        // Notices pile up in the service, so they are cleared to make the count of ended scenarios
        // belong to one row.
        svc.clear();
    }

    // A cool front beats a warm one; storms stay requested.
    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    w.game_over = 0;
    w.environment.climate = CLIMATE_NORTHERN;
    // Cleared so that the trend and direction checked below can come only from this pass.
    std::memset(w.next_fronts, 0, sizeof w.next_fronts);
    event(0, EVENT_EFFECT_WARM_FRONT);
    event(1, EVENT_EFFECT_COOL_FRONT);
    event(2, EVENT_EFFECT_STORMS);
    pass();
    EXPECT_EQ(w.next_fronts[0].trend, FRONT_COOLING);
    EXPECT_EQ(w.next_fronts[0].direction, COMPASS_S);
    EXPECT_EQ(w.storms_pending, 1);
    // The next pass clears the request.
    pass();
    // The storm event has fired and is not repeatable, so nothing renews the request.
    EXPECT_EQ(w.storms_pending, 0);
}

TEST_F(EventEngineTest, VictoryOutcomeAndLossPoints)
{
    // 19 objective points held: force 1 holds 9, force 2 holds 10.
    objective(1, 1, 9, 0);
    objective(2, 2, 10, 1);
    objective(3, 3, 50, 1);
    at(3, 3).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);  // not land: not held
    EXPECT_EQ(sum_held_objective_values(w, 0), 9);
    EXPECT_EQ(sum_held_objective_values(w, 1), 10);
    // The balance is force 2's points and objectives minus force 1's: 4 + 10 - 1 - 9 = 4. With
    // these objectives a lead of 4 decides the outcome, 1 for force 2 and 0 for force 1, while a
    // lead of 3 either way gives 2.
    struct row {
        int vp0, vp1, balance, outcome;
    } rows[] = {{1, 4, 4, 1}, {1, 3, 3, 2}, {5, 0, -4, 0}, {1, 1, 1, 2}, {4, 0, -3, 2}};
    for (const row& r : rows) {
        w.victory_points[0] = r.vp0;
        w.victory_points[1] = r.vp1;
        EXPECT_EQ(get_victory_balance(w), r.balance);
        EXPECT_EQ(get_victory_outcome(w), r.outcome) << r.vp0 << " " << r.vp1;
    }

    // Loss points: (start - now) x all held / both starts, in 64 bits.
    for (int x = 4; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            objective(x, y, 200, 0);
    const int held = sum_held_objective_values(w, 0) + sum_held_objective_values(w, 1);
    // Columns 4 to 19 add 320 hexes of 200, and the three earlier hexes lie outside them, so the
    // sum is 64019 with the water hex still left out.
    ASSERT_EQ(held, 9 + 10 + 16 * 20 * 200);
    w.start_strength[0] = 100000;
    w.start_strength[1] = 100000;
    // No units are on the map, so the whole start strength counts as lost. The product 100000 *
    // 64019 is about 6.4 billion, too big for 32 bits; dividing by 200000 cuts the result to
    // 32009.
    EXPECT_EQ(get_loss_victory_points(w, 0), int(int64_t(100000) * held / 200000));
    EXPECT_EQ(get_loss_victory_points(w, 1), int(int64_t(100000) * held / 200000));
    w.start_strength[1] = 0;
    EXPECT_EQ(get_loss_victory_points(w, 1), 0);
    w.start_strength[0] = 0;
    w.start_strength[1] = 0;
    EXPECT_EQ(get_loss_victory_points(w, 0), 0);
    // A damaged file: starts that cancel out divide by nothing.
    w.start_strength[0] = 5;
    w.start_strength[1] = -5;
    EXPECT_EQ(get_loss_victory_points(w, 0), 0);
}

TEST_F(EventEngineTest, RefugeeMarksLastOnePass)
{
    event(0, EVENT_EFFECT_REFUGEES1, 2).x = 10;
    w.events[0].y = 10;
    w.events[0].state = EVENT_STATE_ARMED_REPEATABLE;
    // This hex is within the radius of 2 but belongs to force 2, while 10,13 is a hex too far;
    // neither may be marked.
    at(10, 12).conditions |= HEX_OWNER_FORCE2;
    // The other visibility bits are set beforehand to show that clearing refugees removes just its
    // own bit.
    at(10, 11).visibility |= HEX_UNITS_SEEN_F2 | HEX_SUPPLIED_F1;
    pass();
    EXPECT_TRUE(at(10, 11).visibility & HEX_REFUGEES_F1);
    EXPECT_FALSE(at(10, 12).visibility & HEX_REFUGEES_F1);
    EXPECT_FALSE(at(10, 13).visibility & HEX_REFUGEES_F1);
    // Moving the event and making it fire once more separates the two steps: the old marks go
    // first, then the new ones appear around 2,2. The third pass has no event left to mark
    // anything, so those go too.
    w.events[0].state = EVENT_STATE_ARMED;
    w.events[0].x = 2;
    w.events[0].y = 2;
    pass();
    EXPECT_EQ(at(10, 11).visibility, HEX_UNITS_SEEN_F2 | HEX_SUPPLIED_F1);
    EXPECT_TRUE(at(2, 2).visibility & HEX_REFUGEES_F1);
    pass();
    EXPECT_FALSE(at(2, 2).visibility & HEX_REFUGEES_F1);
}

TEST_F(EventEngineTest, WithdrawingADividedUnitFreesItsSubUnits)
{
    add_unit(10, INFANTRY, {{gun, 1}}, 4, 4);
    w.units[10].status = UNIT_STATUS_DIVIDED;
    add_unit(11, INFANTRY, {{gun, 3}}, 4, 4);
    add_unit(12, INFANTRY, {{gun, 3}}, 5, 5);
    add_unit(13, INFANTRY, {{gun, 3}}, 6, 6);  // not a sub-unit
    // The parent link decides what is freed. Unit 13 is in the same formation but has no such
    // link, so it must stay.
    w.units[11].parent = w.units[12].parent = 10;
    formation_record& f = w.formations[0][3];
    f.units[0] = 10;
    f.units[1] = 11;
    f.units[2] = 12;
    f.units[3] = 13;
    event(0, EVENT_EFFECT_WITHDRAW_UNIT, 10);
    pass();
    EXPECT_EQ(w.units[10].status, UNIT_STATUS_WITHDRAWN);
    EXPECT_TRUE(w.units[10].flags & UNIT_FLAG_WITHDRAWN);
    EXPECT_EQ(w.units[10].x, NO_LOCATION);
    for (int s : {11, 12}) {
        EXPECT_EQ(w.units[s].status, UNIT_STATUS_NOT_DEPLOYED) << s;
        EXPECT_EQ(w.units[s].x, NO_LOCATION);
        // Clearing the authorized number makes the sub-unit undefined although its equipment type
        // is still filled in.
        EXPECT_EQ(w.units[s].equipment[0].authorized, 0u);
        EXPECT_EQ(w.units[s].equipment[0].type, uint32_t(gun));
        EXPECT_FALSE(is_unit_defined(w, s));
    }
    // Freed formation slots become empty in place and are not closed up, so units 10 and 13 keep
    // their positions.
    EXPECT_EQ(f.units[0], 10);
    EXPECT_EQ(f.units[1], NO_UNIT);
    EXPECT_EQ(f.units[2], NO_UNIT);
    EXPECT_EQ(f.units[3], 13);
    EXPECT_EQ(w.units[13].status, UNIT_STATUS_MOBILE);
}

TEST_F(EventEngineTest, WithdrawArmyTakesTheColourSetOfEitherForce)
{
    add_unit(1, INFANTRY + 128 * 3, {{gun, 2}}, 2, 2);
    add_unit(2, INFANTRY + 128 * 3, {{gun, 2}}, 2, 2);
    add_unit(3, INFANTRY + 128 * 4, {{gun, 2}}, 3, 3);
    add_unit(2001, INFANTRY + 128 * 3, {{gun, 2}}, 8, 8);
    // The value names a unit, not a colour set: unit 2 is in set 3, so units in that set leave,
    // including 2001 of the other force. Unit 3 is in set 4 and stays.
    event(0, EVENT_EFFECT_WITHDRAW_ARMY, 2);
    pass();
    for (int u : {1, 2, 2001})
        EXPECT_EQ(w.units[u].status, UNIT_STATUS_WITHDRAWN) << u;
    EXPECT_EQ(w.units[3].status, UNIT_STATUS_MOBILE);
    event(1, EVENT_EFFECT_WITHDRAW_ARMY, 1999);  // not in use
    pass();
    EXPECT_EQ(w.units[3].status, UNIT_STATUS_MOBILE);
}

TEST_F(EventEngineTest, NearAttackEventAndTheSmallSteps)
{
    // The event covers hexes up to two away from 10,10 for force index 1, so 10,12 is near and
    // 10,13 is not. Once it has fired it no longer counts.
    event(4, EVENT_EFFECT_NEWS_ONLY, 2, EVENT_TRIGGER_FORCE2_ATTACKS).x = 10;
    w.events[4].y = 10;
    EXPECT_EQ(is_hex_near_attack_event(w, 10, 12, 1), 1);
    EXPECT_EQ(is_hex_near_attack_event(w, 10, 13, 1), 0);
    EXPECT_EQ(is_hex_near_attack_event(w, 10, 12, 0), 0);
    w.events[4].state = EVENT_STATE_FIRED;
    EXPECT_EQ(is_hex_near_attack_event(w, 10, 12, 1), 0);

    // Delaying swaps the trigger for a turn trigger and keeps the old one so it can be restored;
    // an undefined or out-of-range event is refused with 0.
    EXPECT_EQ(delay_event(w, 4), 1);
    EXPECT_EQ(w.events[4].trigger, EVENT_TRIGGER_TURN);
    EXPECT_EQ(w.events[4].saved_trigger, EVENT_TRIGGER_FORCE2_ATTACKS);
    EXPECT_EQ(delay_event(w, 5), 0);  // undefined
    EXPECT_EQ(delay_event(w, 500), 0);
    cancel_event(w, 4);
    EXPECT_EQ(w.events[4].state, EVENT_STATE_CANCELLED);
    cancel_event(w, 5);
    // Cancelling an undefined slot must leave it unarmed, not turn it into a cancelled event.
    EXPECT_EQ(w.events[5].state, EVENT_STATE_UNARMED);
    // A negative number has nothing to check afterwards; the call just has to return without
    // touching the table.
    cancel_event(w, -3);
}

// Winning triggers with totals kept per round give the same world and draws as
// totals computed at every test, on random event tables.
TEST_F(EventEngineTest, KeptTotalsMatchTheReference)
{
    // The fixed seed makes a failing round come up again on the next run of the same build.
    std::mt19937 gen(161);
    auto pick = [&](int n) { return int(gen() % uint32_t(n)); };
    // Several of these effects alter points or unit strength in the middle of a round, when a
    // total worked out earlier would be out of date; others start or stop further events.
    const int effects[] = {EVENT_EFFECT_VICTORY1,       EVENT_EFFECT_VICTORY2,      EVENT_EFFECT_WITHDRAW_UNIT,
                           EVENT_EFFECT_ACTIVATE_EVENT, EVENT_EFFECT_ENABLE_EVENT,  EVENT_EFFECT_CANCEL_EVENT,
                           EVENT_EFFECT_NEWS_ONLY,      EVENT_EFFECT_WITHDRAW_ARMY, EVENT_EFFECT_END_VICTORY1};
    const int triggers[] = {EVENT_TRIGGER_FORCE1_WINNING, EVENT_TRIGGER_FORCE2_WINNING, EVENT_TRIGGER_TURN,
                            EVENT_TRIGGER_EVENT_ACTIVATED, EVENT_TRIGGER_EVENT_CANCELLED};
    for (int round = 0; round < 25; ++round) {
        SetUp();
        w.game_options[OPTION_SCENARIO_VARIABILITY] = pick(2);
        for (int i = 0; i < 30; ++i)
            objective(pick(20), pick(20), pick(30), pick(2));
        for (int u = 0; u < 12; ++u) {
            // Even numbers become force 1 units and odd ones force 2 units, so 4 stays 4 and 5
            // becomes 2005.
            const int unit = (u % 2) * 2000 + u;
            add_unit(unit, INFANTRY + 128 * pick(3), {{gun, uint32_t(1 + pick(20))}}, pick(20), pick(20));
        }
        w.start_strength[0] = 50 + pick(100);
        w.start_strength[1] = 50 + pick(100);
        for (int n = 0; n < 40; ++n) {
            const int trigger = triggers[pick(5)];
            const int effect = effects[pick(9)];
            event_record& e = event(n, effect, 0, trigger);
            // Withdrawals may name a unit that was not added, such as 2004, and event targets may
            // be the event itself or form rings, so those paths are exercised too.
            e.value = effect == EVENT_EFFECT_WITHDRAW_UNIT || effect == EVENT_EFFECT_WITHDRAW_ARMY
                          ? (pick(2) * 2000 + pick(12))
                      : effect == EVENT_EFFECT_ACTIVATE_EVENT || effect == EVENT_EFFECT_ENABLE_EVENT ||
                              effect == EVENT_EFFECT_CANCEL_EVENT
                          ? pick(40)
                          : pick(15);
            e.trigger_event = pick(40);
            // Turn events get a calendar turn from 0 to 3, while dependants get a delay of 0 or 1,
            // since the field means different things for the two.
            e.turn = trigger == EVENT_TRIGGER_TURN ? pick(4) : pick(2);
            e.variability = pick(3);
            // The range 30 to 100 lies on both sides of 50, so events can also fail in rounds
            // played without dice.
            e.probability = 30 + pick(71);
            e.state = pick(4) ? EVENT_STATE_ARMED : EVENT_STATE_ARMED_REPEATABLE;
        }
        // The copy must be made before the first run changes the world, so that both modes start
        // from the same state.
        auto reference = make_world();
        *reference = w;
        seed_runtime_random(77 + uint32_t(round));
        for (int turn = 2; turn < 6; ++turn) {
            w.calendar.current_turn = turn;
            process_events(w);
        }
        // The position in the random stream is compared as well as the world, because a missing or
        // extra draw might not show in the world yet.
        const runtime_random_position kept = save_runtime_random();
        // After the swap the names are crossed: world_ptr holds the untouched copy for the
        // reference run, and the variable called reference holds the finished first world.
        std::swap(world_ptr, reference);
        World& r = *world_ptr;
        set_events_reference_mode(true);
        // The same seed is set again so that both runs meet the same rolls; the first run has
        // moved the stream on.
        seed_runtime_random(77 + uint32_t(round));
        for (int turn = 2; turn < 6; ++turn) {
            r.calendar.current_turn = turn;
            process_events(r);
        }
        // The mode is a global switch, so it is turned off before the comparisons and does not
        // reach the next round or another test.
        set_events_reference_mode(false);
        EXPECT_EQ(save_runtime_random(), kept) << round;
        // Comparing raw bytes covers the whole world, including fields that no check names.
        EXPECT_EQ(std::memcmp(static_cast<const void*>(&r), static_cast<const void*>(reference.get()), sizeof r), 0)
            << round;
        // Puts the fixture's own world back before the next SetUp uses it; the copy is released at
        // the end of the round.
        std::swap(world_ptr, reference);
    }
}

}  // namespace
