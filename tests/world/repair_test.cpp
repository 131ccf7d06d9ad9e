#include "world/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "file_fixtures.h"
#include "world/events.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/playback.h"
#include "world/reset.h"
#include "world/scenario_file.h"

using namespace file_fixtures;

namespace {

class RepairTest : public GameFolderTest {
protected:
    void SetUp() override
    {
        GameFolderTest::SetUp();
        reset_scenario(w);
        svc.clear();
        game_settings().program_mode = PROGRAM_MODE_GAME;
    }
    void push(World& x, int u, int hx, int hy)
    {
        unit_record& r = x.units[u];
        r.equipment[0] = {1, 5, 5};
        r.x = hx;
        r.y = hy;
        r.status = UNIT_STATUS_MOBILE;
        r.next_in_hex = x.hex_stack_top[hex_index(hx, hy)];
        x.hex_stack_top[hex_index(hx, hy)] = int16_t(u);
    }
    // Saves `x` and loads it into a fresh world.
    std::unique_ptr<World> round_trip(World& x, int kind)
    {
        EXPECT_EQ(write_scenario_file_to(x, path("trip.bin"), kind), 1);
        auto l = make_world();
        reset_scenario(*l);
        EXPECT_EQ(load_scenario_path(*l, path("trip.bin"), kind), 1);
        return l;
    }
};

}  // namespace

// Units the repair cannot keep in a chain go back to their own hex when stacking
// allows it, else off the map; either way the world is sound afterwards.
TEST_F(RepairTest, EveryLivingUnitEndsInItsHexOrOffTheMap)
{
    for (int u : {1, 2, 3})
        push(w, u, 5, 5);        // 3 -> 2 -> 1
    w.units[3].next_in_hex = 1;  // 2 is cut out of its chain: it goes back to the bottom
    push(w, 2001, 7, 7);
    w.hex_stack_top[hex_index(7, 7)] = NO_UNIT;  // alone outside every chain: it becomes the top
    for (int u = 10; u < 19; ++u)
        push(w, u, 9, 9);
    push(w, 20, 9, 9);  // a tenth on top: the bottom one leaves the map
    push(w, 2010, 11, 11);
    w.units[30].equipment[0] = {1, 5, 5};
    w.units[30].x = w.units[30].y = 11;  // outside the chain of an enemy hex: off the map
    push(w, 40, 13, 13);
    w.units[40].status = UNIT_STATUS_DIVIDED;  // a divided unit does not stand on the map
    push(w, 50, 15, 15);
    push(w, 51, 15, 15);
    w.units[50].equipment[0].count = 0;  // a dead unit below a living one is cut out

    load_repairs r = sanitize_loaded_world(w, true);
    EXPECT_GT(r.links, 0);
    EXPECT_EQ(describe_findings(check_world_invariants(w)), "");
    EXPECT_EQ(w.hex_stack_top[hex_index(5, 5)], 3);
    EXPECT_EQ(w.units[3].next_in_hex, 1);
    EXPECT_EQ(w.units[1].next_in_hex, 2);
    EXPECT_EQ(w.hex_stack_top[hex_index(7, 7)], 2001);
    EXPECT_EQ(w.units[2001].x, 7);
    for (int u : {10, 30, 40}) {
        EXPECT_EQ(w.units[u].x, NO_LOCATION) << u;
        EXPECT_EQ(w.units[u].next_in_hex, NO_UNIT) << u;
        EXPECT_EQ(w.units[u].status, uint32_t(UNIT_STATUS_NOT_DEPLOYED)) << u;
    }
    EXPECT_EQ(w.hex_stack_top[hex_index(15, 15)], 51);
    EXPECT_EQ(w.units[51].next_in_hex, NO_UNIT);

    // A second pass finds nothing left to do.
    EXPECT_EQ(sanitize_loaded_world(w, true).total(), 0);
}

TEST_F(RepairTest, KeptPartOfADamagedFileIsRepaired)
{
    fill_valid_world(w, 3);
    ASSERT_EQ(describe_findings(check_world_invariants(w)), "");
    ASSERT_EQ(write_scenario_file_to(w, path("game.SAL"), SCENARIO_KIND_SAVED_GAME), 1);
    std::ifstream in(path("game.SAL"), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Cut after the extension, map and unit blocks: the stacks stay as reset.
    std::size_t at = sizeof(scenario_header);
    for (int block = 0; block < 3; ++block) {
        uint32_t len;
        std::memcpy(&len, bytes.data() + at, 4);
        at += 4 + len;
    }
    bytes.resize(at + 5);
    std::ofstream(path("cut.SAL"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    auto live = make_world();
    reset_scenario(*live);
    svc.answer_box(1, "CAUTION");
    svc.answer_box(1, "REPAIRED");
    ASSERT_EQ(load_scenario_path(*live, path("cut.SAL"), SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_TRUE(svc.count_asked("show_message_box REPAIRED") > 0);
    EXPECT_EQ(describe_findings(check_world_invariants(*live)), "");
    int stacks = 0;
    for (int16_t top : live->hex_stack_top)
        stacks += top != NO_UNIT;
    EXPECT_GT(stacks, 0) << "the units read stand in their hexes again";
}

// Values a game reaches load as they were saved: no box, every table the same.
TEST_F(RepairTest, LegitimateEdgesLoadWithoutARepair)
{
    fill_valid_world(w, 11);
    // A full hex, of units the fixture left off the map.
    std::vector<int> full;
    for (int u = 0; full.size() < 9; ++u)
        if (w.units[u].x == NO_LOCATION)
            full.push_back(u);
    int hx = 0;
    while (w.hex_stack_top[hex_index(hx, 4)] != NO_UNIT)
        ++hx;
    for (int u : full)
        push(w, u, hx, 4);
    for (int u = 0; u < MAX_UNITS; ++u)
        if (std::find(full.begin(), full.end(), w.units[u].parent) != full.end())
            w.units[u].parent = u;  // a parent stands off the map
    w.calendar.last_turn = 999;
    w.calendar.current_turn = 1000;
    w.current_formation = NO_FORMATION;
    w.current_unit = MAX_UNITS - 1;
    w.panel_unit = NO_UNIT;
    w.units[3000].status = UNIT_STATUS_ENTRY_EVENT;
    w.units[3000].entry_turn = NO_EVENT;
    w.units[full[0]].supply = 150;
    w.units[full[1]].supply = 0;
    w.units[full[2]].readiness = 1;
    w.units[full[3]].proficiency = 0;
    w.units[2500].parent = 2500;
    w.rail_transport[1] = {100000, 0};
    struct EventEdge {
        int index, effect, value;
    };
    for (EventEdge e :
         {EventEdge{1, EVENT_EFFECT_WITHDRAW_UNIT, NO_UNIT}, EventEdge{2, EVENT_EFFECT_ACTIVATE_EVENT, 499},
          EventEdge{3, EVENT_EFFECT_RAIL_TRANSPORT1, 100000}}) {
        w.events[e.index].trigger = EVENT_TRIGGER_TURN;
        w.events[e.index].effect = e.effect;
        w.events[e.index].value = e.value;
        w.events[e.index].state = EVENT_STATE_CANCELLED;
    }
    // A refugee site that a clipped top margin moved past the map.
    w.events[4].trigger = EVENT_TRIGGER_TURN;
    w.events[4].effect = EVENT_EFFECT_REFUGEES1;
    w.events[4].x = 310;
    w.events[4].y = -3;
    w.session.play_mode = PLAY_MODE_PBEM;
    w.playback_count = 3;
    record_playback_event(w, PLAYBACK_MOVE, 5, 0, 299, 256, 0, 231, NO_LOCATION, 0, NO_UNIT);
    ASSERT_EQ(describe_findings(check_world_invariants(w)), "");

    struct Turns {
        int current, last;
    };
    for (Turns t : {Turns{1000, 999}, Turns{1006, 1005}, Turns{0, 0}}) {
        SCOPED_TRACE(t.current);
        w.calendar.current_turn = t.current;
        w.calendar.last_turn = t.last;
        svc.clear();
        auto l = round_trip(w, SCENARIO_KIND_SAVED_GAME);
        EXPECT_EQ(svc.boxes.size(), 0u) << "no REPAIRED box";
        EXPECT_EQ(std::memcmp(&l->calendar, &w.calendar, sizeof w.calendar), 0);
        EXPECT_SAME_TABLE(w, *l, units);
        EXPECT_SAME_TABLE(w, *l, formations);
        EXPECT_SAME_TABLE(w, *l, hex_stack_top);
        EXPECT_SAME_TABLE(w, *l, events);
        EXPECT_SAME_TABLE(w, *l, playback_record);
        EXPECT_SAME_TABLE(w, *l, rail_transport);
        EXPECT_EQ(l->current_formation, NO_FORMATION);
        EXPECT_EQ(l->current_unit, MAX_UNITS - 1);
        EXPECT_EQ(l->panel_unit, NO_UNIT);
    }
}

namespace {

// The k-th unit of force 1 alive on the map, and the first not alive there.
int u_on_map(const World& x, int k)
{
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        if (is_unit_alive(x, u, 1) && k-- == 0)
            return u;
    return NO_UNIT;
}
int u_off_map(const World& x)
{
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        if (!is_unit_alive(x, u, 1))
            return u;
    return NO_UNIT;
}

}  // namespace

// Values that no game produces are held to the ranges of play, with the one box; the
// rest of the world loads as it was saved.
TEST_F(RepairTest, ValuesNoGameReachesAreHeldToTheirRanges)
{
    struct Case {
        const char* name;
        std::function<void(World&)> damage;
        std::function<void(const World&)> check;
    };
    const Case cases[] = {
        {"items past what a slot holds",
         [](World& x) {
             x.units[1].equipment[0].count = 0xffffffffu;
             x.units[1].equipment[0].authorized = 0xffffffffu;
             x.units[2].equipment[3].count = 1000;
         },
         [](const World& x) {
             EXPECT_EQ(x.units[1].equipment[0].count, EQUIPMENT_ITEMS_MAX);
             EXPECT_EQ(x.units[1].equipment[0].authorized, EQUIPMENT_ITEMS_MAX);
             EXPECT_EQ(x.units[2].equipment[3].count, EQUIPMENT_ITEMS_MAX);
         }},
        {"a supply radius past 100, and events that would set one",
         [](World& x) {
             x.supply_radius[0] = 133956103;
             x.supply_radius[1] = -3;
             x.events[7] = {};
             x.events[7].trigger = EVENT_TRIGGER_TURN;
             x.events[7].effect = EVENT_EFFECT_SUPPLY_RADIUS2;
             x.events[7].value = 4001;
         },
         [](const World& x) {
             EXPECT_EQ(x.supply_radius[0], SUPPLY_RADIUS_MAX);
             EXPECT_EQ(x.supply_radius[1], 0);
             EXPECT_EQ(x.events[7].value, SUPPLY_RADIUS_MAX);
         }},
        {"password flags other than 0 and 1",
         [](World& x) {
             x.session.password_chosen[0] = -7;
             x.session.password_chosen[1] = 123456;
         },
         [](const World& x) {
             EXPECT_EQ(x.session.password_chosen[0], 1);
             EXPECT_EQ(x.session.password_chosen[1], 1);
         }},
        {"a parent living on the map",
         [](World& x) {
             x.units[u_on_map(x, 0)].parent = u_on_map(x, 1);
             x.units[u_on_map(x, 2)].parent = u_off_map(x);  // a divided or lost parent stays
         },
         [](const World& x) {
             EXPECT_EQ(x.units[u_on_map(x, 0)].parent, u_on_map(x, 0));
             EXPECT_EQ(x.units[u_on_map(x, 2)].parent, u_off_map(x));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_scenario(w);
        fill_valid_world(w, 5);
        ASSERT_EQ(describe_findings(check_world_invariants(w)), "");
        auto sound = make_world();
        *sound = w;
        c.damage(w);
        svc.clear();
        svc.answer_box(1, "REPAIRED");
        auto l = round_trip(w, SCENARIO_KIND_SAVED_GAME);
        EXPECT_EQ(svc.count_asked("show_message_box REPAIRED"), 1);
        EXPECT_EQ(describe_findings(check_world_invariants(*l)), "");
        c.check(*l);
    }
}
