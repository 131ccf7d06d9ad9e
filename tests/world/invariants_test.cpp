/*
 * Tests check_world_invariants from both sides: worlds it must accept without a finding, and
 * worlds with one deliberate damage that it must report. The fixture builds a small sound world in
 * w, with one stack, one lone unit and one unit off the map. The first two tests compare the text
 * of describe_findings with an empty string, so a failure prints the findings themselves. The last
 * test walks a table of damages, applies each to a fresh copy of w and looks for the expected
 * finding by rule, table name and index.
 */
#include "world/invariants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "test_environment.h"
#include "world/events.h"
#include "world/loader.h"
#include "world/reset.h"
#include "world_fixture.h"

namespace {

// One damage may break several rules at once, so this looks for one finding among others and
// ignores the rest. The table name goes through std::string to compare characters, not pointers.
bool has(const std::vector<invariant_finding>& found, invariant_rule rule, const char* table, int index)
{
    for (const invariant_finding& f : found)
        if (f.rule == rule && std::string(f.table) == table && f.index == index)
            return true;
    return false;
}

class InvariantsTest : public WorldTest {
protected:
    // The units are placed after reset_scenario, so push links them onto the stacks that the reset
    // leaves behind.
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
        svc.clear();
        // Hex (5, 5): 3 on top of 2 on top of 1; unit 2001 alone in (6, 6); unit 7 alive off the map.
        for (int u : {1, 2, 3})
            push(u, 5, 5);
        push(2001, 6, 6);
        // Unit 7 gets equipment but is not pushed into a hex. The off-map cases below rely on it
        // being alive and unlinked.
        w.units[7].equipment[0] = {1, 5, 5};
    }
    // Puts a unit on top of the stack in a hex. Calls for 1, 2 and 3 give a stack top of 3 and the
    // links 3 to 2 to 1.
    void push(int u, int x, int y)
    {
        unit_record& r = w.units[u];
        r.equipment[0] = {1, 5, 5};
        r.x = x;
        r.y = y;
        r.status = UNIT_STATUS_MOBILE;
        // The old top must be read into the link before the next line overwrites it, or the units
        // below would drop out of the chain.
        r.next_in_hex = w.hex_stack_top[hex_index(x, y)];
        w.hex_stack_top[hex_index(x, y)] = int16_t(u);
    }
};

}  // namespace

TEST_F(InvariantsTest, SoundWorldsPass)
{
    EXPECT_EQ(describe_findings(check_world_invariants(w)), "");

    // The sample scenarios as a new game loads them.
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    for (const char* file : {"Border Crossing.SCE", "Harrow Gap.SCE", "Grand Campaign.SCE"}) {
        SCOPED_TRACE(file);
        // ASSERT rather than EXPECT, because checking the invariants after a failed load would say
        // nothing about that scenario.
        ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/" + file, SCENARIO_KIND_NEW_GAME), 1);
        EXPECT_EQ(describe_findings(check_world_invariants(w)), "");
    }
}

TEST_F(InvariantsTest, LegitimateEdgesPass)
{
    // Values a game reaches: nine in a stack, no formation selected, the turn limit
    // passed, an emptied transport, a withdrawal event naming no unit.
    for (int u = 10; u < 16; ++u)
        push(u, 5, 5);
    // The six units pushed above join the three from SetUp, which makes nine. The "ten in a stack"
    // case below adds seven and must be reported.
    w.current_formation = NO_FORMATION;
    w.panel_unit = NO_UNIT;
    w.calendar.last_turn = 1004;
    w.calendar.current_turn = 1005;
    w.rail_transport[0] = {100, 0};
    w.air_transport[1] = {0, 0};
    // 150 is still accepted; the "supply" case below goes one higher, to 151, and must be
    // reported.
    w.units[2].supply = 150;
    w.units[2].proficiency = 0;
    w.units[3].readiness = 20;
    w.events[9].trigger = EVENT_TRIGGER_TURN;
    w.events[9].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    w.events[9].value = NO_UNIT;
    // This status is accepted because unit 7 stands in no hex. The same status on unit 3, which is
    // in the stack at (5, 5), is a breakage below.
    w.units[7].status = UNIT_STATUS_WITHDRAWN;  // off the map
    w.units[8].status = UNIT_STATUS_DIVIDED;    // a parent without items
    w.units[2001].parent = 2500;                // a sub-unit of its own force
    w.units[40].x = 12;                         // a dead record keeps its last hex
    w.units[40].y = 14;
    EXPECT_EQ(describe_findings(check_world_invariants(w)), "");
}

TEST_F(InvariantsTest, EachBreakageIsFound)
{
    // The rule, table and index name the finding that the damage must cause. An index of -1 goes
    // with values reported as a whole, such as news_count. For formations the index runs across
    // both forces: formations[1][3] is expected as 403, so the second force starts at 400.
    struct Case {
        const char* name;
        std::function<void(World&)> damage;
        invariant_rule rule;
        const char* table;
        int index;
    };
    const int h55 = hex_index(5, 5);
    // The link cases build on the chain 3, 2, 1 from SetUp. In "cycle" unit 1 points back to 3, so
    // 3 is met twice and is the unit reported. In the cut link case the chain ends at 2, while
    // unit 1 still has the coordinates (5, 5) and no stack holds it.
    const Case cases[] = {
        {"top out of range", [&](World& x) { x.hex_stack_top[h55] = 4321; }, invariant_rule::stack_top, "hex_stack_top",
         h55},
        {"link out of range", [](World& x) { x.units[2].next_in_hex = -5; }, invariant_rule::bad_link, "units", 2},
        {"cycle", [](World& x) { x.units[1].next_in_hex = 3; }, invariant_rule::shared_unit, "units", 3},
        {"unit in two chains", [](World& x) { x.units[2001].next_in_hex = 1; }, invariant_rule::shared_unit, "units",
         1},
        {"linked in the wrong hex", [](World& x) { x.units[2].x = 9; }, invariant_rule::misplaced_unit, "units", 2},
        {"dead unit linked", [](World& x) { x.units[2].equipment[0].count = 0; }, invariant_rule::dead_linked, "units",
         2},
        {"linked outside the map bounds",
         [](World& x) {
             // With the last column at 19, column 25 lies outside the map although the arrays
             // still have room for it.
             x.map_max_x = 19;
             // The coordinates and the stack top move together from (6, 6) to (25, 25). The unit
             // is thus linked in the hex it claims, and its place outside the bounds is what
             // remains wrong.
             x.units[2001].x = x.units[2001].y = 25;
             x.hex_stack_top[hex_index(6, 6)] = NO_UNIT;
             x.hex_stack_top[hex_index(25, 25)] = 2001;
         },
         invariant_rule::dead_linked, "units", 2001},
        {"ten in a stack",
         [&](World& x) {
             // Units 10 to 16 are seven more on top of three, which makes ten. The linking is
             // written out because push works on w, while a damage must change the copy it is
             // given.
             for (int u = 10; u < 17; ++u) {
                 x.units[u].equipment[0] = {1, 1, 1};
                 x.units[u].x = x.units[u].y = 5;
                 x.units[u].next_in_hex = x.hex_stack_top[h55];
                 x.hex_stack_top[h55] = int16_t(u);
             }
         },
         invariant_rule::long_stack, "hex_stack_top", h55},
        {"cut link leaves a unit standing", [](World& x) { x.units[2].next_in_hex = NO_UNIT; },
         invariant_rule::unstacked_unit, "units", 1},
        {"off-map unit keeps a link", [](World& x) { x.units[7].next_in_hex = 8; }, invariant_rule::stray_link, "units",
         7},
        {"location past the arrays", [](World& x) { x.units[7].target_x = 300; }, invariant_rule::location, "units", 7},
        {"slot of the other force", [](World& x) { x.formations[1][3].units[4] = 17; }, invariant_rule::formation_slot,
         "formations", 403},
        {"parent of the other force", [](World& x) { x.units[3].parent = 2003; }, invariant_rule::parent, "units", 3},
        {"supply radius past 100", [](World& x) { x.supply_radius[1] = 101; }, invariant_rule::count, "supply_radius",
         -1},
        {"password flag", [](World& x) { x.session.password_chosen[0] = -7; }, invariant_rule::count, "password_chosen",
         -1},
        {"parent living on the map", [](World& x) { x.units[3].parent = 1; }, invariant_rule::parent, "units", 3},
        {"withdrawn unit on the map", [](World& x) { x.units[3].status = UNIT_STATUS_WITHDRAWN; },
         invariant_rule::status, "units", 3},
        {"status past its table", [](World& x) { x.units[7].status = 27; }, invariant_rule::status, "units", 7},
        {"supply", [](World& x) { x.units[7].supply = 151; }, invariant_rule::unit_value, "units", 7},
        {"readiness", [](World& x) { x.units[1].readiness = -1; }, invariant_rule::unit_value, "units", 1},
        {"transport", [](World& x) { x.sea_transport[1].available = -3; }, invariant_rule::transport, "transport", 1},
        {"news count", [](World& x) { x.news_count = 501; }, invariant_rule::count, "news_count", -1},
        {"playback count", [](World& x) { x.playback_count = 20000; }, invariant_rule::count, "playback_count", -1},
        {"current formation", [](World& x) { x.current_formation = 401; }, invariant_rule::count, "current_formation",
         -1},
        {"event state", [](World& x) { x.events[30].state = 7; }, invariant_rule::event_state, "events", 30},
        {"playback unit", [](World& x) { x.playback_record[0].unit = 4001; }, invariant_rule::playback_entry,
         "playback_record", 0},
        {"playback flags past the map",
         [](World& x) {
             x.playback_record[0].to_x = 200;
             x.playback_record[0].padding0[0] = 0x04;
         },
         invariant_rule::playback_entry, "playback_record", 0},
        {"zone sky", [](World& x) { x.weather_zones[2].sky = 3; }, invariant_rule::weather, "weather_zones", 2},
        {"zone temperature", [](World& x) { x.weather_zones[0].temperature = -1; }, invariant_rule::weather,
         "weather_zones", 0},
        {"forecast", [](World& x) { x.precipitation_forecast[1] = 5; }, invariant_rule::weather,
         "precipitation_forecast", 1},
        {"front trend", [](World& x) { x.next_fronts[1].trend = 3; }, invariant_rule::weather, "next_fronts", 1},
        {"front direction", [](World& x) { x.current_fronts[0].direction = 9; }, invariant_rule::weather,
         "current_fronts", 0},
        {"zone row", [](World& x) { x.environment.zone_first_row[1] = 300; }, invariant_rule::weather, "environment",
         -1},
        {"climate", [](World& x) { x.environment.climate = 3; }, invariant_rule::weather, "environment", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps damages from adding up, and w stays sound for the next
        // one.
        auto copy = make_world();
        // The cast to void pointer states that a raw byte copy is meant. This holds as long as
        // World is plain data that can be copied byte by byte.
        std::memcpy(static_cast<void*>(copy.get()), &w, sizeof w);
        c.damage(*copy);
        std::vector<invariant_finding> found = check_world_invariants(*copy);
        EXPECT_TRUE(has(found, c.rule, c.table, c.index)) << describe_findings(found);
    }
}
