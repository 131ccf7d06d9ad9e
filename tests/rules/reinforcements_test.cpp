/*
 * Checks when units waiting off the map come in and on which hex they land. Most tests queue units
 * with a target hex and an entry turn or event, run `process_reinforcements` over the world and
 * read the positions back, where NO_LOCATION means still waiting. The fixture splits the map
 * between the forces by column and puts water in the last rows, so ownership, full stacks, supply
 * and terrain decide which hexes are allowed. The last test leaves out the pass and compares the
 * hex search alone with a reference version on random maps.
 */
#include <gtest/gtest.h>

#include <random>

#include "rules/reinforcements.h"
#include "rules/supply.h"
#include "rules_fixture.h"
#include "world/events.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/unit_types.h"

namespace {

constexpr int INFANTRY = 10, AIR = 40, NAVAL = 65;

class ReinforcementTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        ship = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_WARSHIP) && !(f & EQUIPMENT_FLAG_CARRIER); });
        plane = find_type(
            [](uint32_t f) { return (f & EQUIPMENT_FLAG_AIRCRAFT_LOW) && !(f & EQUIPMENT_FLAG_CARRIER_BASED); });
        carrier_plane = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER_BASED) != 0; });
        ASSERT_GE(item, 0);
        ASSERT_GE(ship, 0);
        ASSERT_GE(plane, 0);
        ASSERT_GE(carrier_plane, 0);
        // Columns 10.. belong to force 2; water in rows 17..19.
        for (int x = 10; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
        for (int x = 0; x <= 19; ++x)
            for (int y = 17; y <= 19; ++y)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
        w.calendar.current_turn = 4;
    }
    // A unit off the map, due at turn 4 on (x, y).
    int due(int u, int x, int y, int icon = INFANTRY, int type = -1)
    {
        add_unit(u, icon, {{type < 0 ? item : type, 5}}, NO_LOCATION, NO_LOCATION);
        unit_record& r = w.units[u];
        r.parent = u;
        r.status = UNIT_STATUS_ENTRY_TURN;
        // For a unit with status UNIT_STATUS_ENTRY_EVENT this field holds an event index instead
        // of a turn.
        r.entry_turn = 4;
        r.target_x = x;
        r.target_y = y;
        return u;
    }
    // Fills the hex with a stack of nine of the force's units from index `first`.
    void fill(int x, int y, int first)
    {
        // Nine units use up the hex, so a unit due there must look elsewhere or wait. The indices
        // run from `first` to `first + 8`, so callers have to keep their blocks at least nine
        // apart.
        for (int i = 0; i < STACK_WALK_LIMIT; ++i) {
            add_unit(first + i, INFANTRY, {{item, 1}}, x, y);
            w.units[first + i].parent = first + i;
        }
    }
    hex_pos arrived_at(int u) const { return {w.units[u].x, w.units[u].y}; }
    int item = -1, ship = -1, plane = -1, carrier_plane = -1;
};

}  // namespace

TEST_F(ReinforcementTest, RuleTable)
{
    // Ground at the edge: R = 3, edge hexes only (row 1 is an edge row; (0, 4) is taken).
    fill(0, 4, 100);
    const int edge = due(1, 0, 4);
    // Plain ground: only its entry hex.
    const int plain = due(2, 4, 4);
    fill(4, 6, 110);
    const int blocked = due(3, 4, 6);
    // Reconstituted: own land with no extra distance, supplied beyond ring 0.
    const int rebuilt = due(4, 6, 6);
    w.units[rebuilt].flags |= UNIT_FLAG_RECONSTITUTED;
    fill(6, 6, 120);
    at(5, 5).extra_distance = 1;
    at(7, 6).visibility |= HEX_SUPPLIED_F1;
    at(5, 6).visibility |= HEX_SUPPLIED_F1;  // before (7, 6) in column order
    // (5, 6) is supplied and comes first in the scan, but its extra distance rules it out. That
    // leaves (7, 6), on the same ring around the full entry hex (6, 6).
    at(5, 6).extra_distance = 2;
    // Water starts at row 17, two rows beyond the entry row 15. Ring 2 around (3, 15) spans
    // columns 1 to 5, and column 1 is scanned first, which gives (1, 17).
    const int naval = due(5, 3, 15, NAVAL, ship);
    // From (0, 8) the nearest water in column 0 is row 17, nine rows away, so a naval unit must
    // search well past the three rings that bound ground units.
    const int naval_edge = due(6, 0, 8, NAVAL, ship);
    const int air = due(7, 2, 2, AIR, plane);
    at(8, 3).flags |= HEX_AIRFIELD;
    const int carrier_air = due(8, 8, 8, AIR, carrier_plane);
    ASSERT_TRUE(is_air_unit(w, carrier_air));
    process_reinforcements(w);
    expect_invariants();
    EXPECT_EQ(arrived_at(edge), (hex_pos{0, 3}));  // ring 1: column 0 only tests rows 3 and 5
    EXPECT_EQ(arrived_at(plain), (hex_pos{4, 4}));
    EXPECT_EQ(arrived_at(blocked).x, NO_LOCATION);
    EXPECT_EQ(arrived_at(rebuilt), (hex_pos{7, 6}));
    EXPECT_EQ(arrived_at(naval), (hex_pos{1, 17}));  // ring 2, its first column
    EXPECT_EQ(arrived_at(naval_edge).x, 0);
    EXPECT_TRUE(is_hex_water(w, 0, arrived_at(naval_edge).y));
    EXPECT_EQ(arrived_at(air), (hex_pos{8, 3}));
    EXPECT_EQ(arrived_at(carrier_air).x, NO_LOCATION);  // water only, and no carrier there
    for (int u : {edge, plain, rebuilt, naval, air}) {
        const unit_record& r = w.units[u];
        EXPECT_EQ(r.status, UNIT_STATUS_MOBILE);
        EXPECT_EQ(r.entry_turn, NO_LOCATION);
        EXPECT_EQ(r.target_x, NO_LOCATION);
        EXPECT_EQ(r.flags & (UNIT_FLAG_ARRIVED | UNIT_FLAG_SUPPLIED | UNIT_FLAG_ACTED),
                  UNIT_FLAG_ARRIVED | UNIT_FLAG_SUPPLIED | UNIT_FLAG_ACTED);
        EXPECT_EQ(w.hex_stack_top[hex_index(r.x, r.y)], u);
    }
    // Six units of the force came in, yet the value is 1: it is a flag per force, not a count.
    EXPECT_EQ(w.reinforcements_arrived[0], 1);
    EXPECT_EQ(w.reinforcements_arrived[1], 0);
}

TEST_F(ReinforcementTest, BlockedEntriesWaitAndIndexOrderDecides)
{
    // The enemy owns the entry hex: wait; once it is owned again, arrive.
    const int u = due(1, 12, 4);
    process_reinforcements(w);
    EXPECT_EQ(w.units[u].x, NO_LOCATION);
    EXPECT_EQ(w.reinforcements_arrived[0], 0);
    at(12, 4).conditions &= uint8_t(~HEX_OWNER_FORCE2);
    // The entry turn stays 4, so arriving on turn 5 shows that a unit held back remains due
    // afterwards.
    w.calendar.current_turn = 5;
    process_reinforcements(w);
    EXPECT_EQ(arrived_at(u), (hex_pos{12, 4}));
    EXPECT_EQ(w.reinforcements_arrived[0], 1);
    // An enemy unit on the entry hex blocks it.
    add_unit(2000, INFANTRY, {{item, 3}}, 3, 3);
    w.units[2000].parent = 2000;
    const int v = due(2, 3, 3);
    process_reinforcements(w);
    EXPECT_EQ(w.units[v].x, NO_LOCATION);
    // Eight own units: the earlier of two takes the last place.
    for (int i = 0; i < 8; ++i) {
        add_unit(200 + i, INFANTRY, {{item, 1}}, 5, 5);
        w.units[200 + i].parent = 200 + i;
    }
    const int first = due(3, 5, 5), second = due(4, 5, 5);
    process_reinforcements(w);
    EXPECT_EQ(arrived_at(first), (hex_pos{5, 5}));
    EXPECT_EQ(w.units[second].x, NO_LOCATION);
    EXPECT_EQ(w.units[second].status, UNIT_STATUS_ENTRY_TURN);
}

TEST_F(ReinforcementTest, AnEventFiredInThisPassReleasesItsUnits)
{
    event_record& e = w.events[7];
    e.trigger = 1;
    e.effect = 1;
    e.state = EVENT_STATE_FIRED;
    ASSERT_TRUE(is_event_defined(w, 7));
    const int u = due(1, 3, 3);
    w.units[u].status = UNIT_STATUS_ENTRY_EVENT;
    // Read as a turn, 7 would still lie ahead of the current turn 4, so only the fired event can
    // let this unit in.
    w.units[u].entry_turn = 7;
    const int waiting = due(2, 4, 4);
    w.units[waiting].status = UNIT_STATUS_ENTRY_EVENT;
    w.units[waiting].entry_turn = 8;  // not defined
    process_reinforcements(w);
    EXPECT_EQ(arrived_at(u), (hex_pos{3, 3}));
    EXPECT_EQ(w.units[waiting].status, UNIT_STATUS_ENTRY_EVENT);
    // Not yet due, off-map entry hexes, dead units: nothing.
    const int later = due(3, 4, 4);
    w.units[later].entry_turn = 5;
    const int off = due(4, 25, 4);
    process_reinforcements(w);
    EXPECT_EQ(w.units[later].x, NO_LOCATION);
    EXPECT_EQ(w.units[off].x, NO_LOCATION);
    // Each pass sets the flag afresh: unit 1 came in during the first, nobody during the second,
    // so it is 0 again.
    EXPECT_EQ(w.reinforcements_arrived[0], 0);
}

TEST_F(ReinforcementTest, RingScanMatchesTheFullSquareOnRandomMaps)
{
    std::mt19937 gen(106);
    auto roll = [&](int n) { return int(gen() % uint32_t(n)); };
    for (int round = 0; round < 40; ++round) {
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                hex_cell& c = at(x, y);
                // Resetting the cell drops the owner and the water that SetUp laid down, so only
                // the random draws below shape the map.
                c = hex_cell{};
                if (roll(4) == 0)
                    c.set_terrain(roll(2) ? TERRAIN_DEEP_WATER : TERRAIN_SHALLOW_WATER, TERRAIN_WHOLE_HEX);
                if (roll(3) == 0)
                    c.conditions |= HEX_OWNER_FORCE2;
                if (roll(5) == 0)
                    c.visibility |= HEX_SUPPLIED_F1;
                if (roll(6) == 0)
                    c.extra_distance = 1;
                if (roll(10) == 0)
                    c.flags |= HEX_AIRFIELD;
                if (roll(25) == 0)
                    c.flags |= HEX_NON_PLAYABLE;
            }
        for (int i = 0; i < 60; ++i)
            take_off(300 + i);
        for (int i = 0; i < 60; ++i) {
            const int v = roll(2) ? 300 + i : 2300 + i;
            add_unit(v, INFANTRY, {{item, 1}}, roll(20), roll(20));
            w.units[v].parent = v;
        }
        const int kinds[][2] = {{INFANTRY, item}, {NAVAL, ship}, {AIR, plane}, {AIR, carrier_plane}};
        for (int k = 0; k < 4; ++k)
            for (int reconstituted = 0; reconstituted < 2; ++reconstituted) {
                // `roll(22) - 1` yields -1 to 20, so some entry hexes lie one step outside the
                // painted 0 to 19. Unit 1 is queued anew for each of the eight combinations.
                const int u = due(1, roll(22) - 1, roll(22) - 1, kinds[k][0], kinds[k][1]);
                if (reconstituted)
                    w.units[u].flags |= UNIT_FLAG_RECONSTITUTED;
                int ax = -1, ay = -1, bx = -1, by = -1;
                const int a = find_reinforcement_hex(w, u, ax, ay);
                const int b = find_reinforcement_hex_reference(w, u, bx, by);
                ASSERT_EQ(a, b) << "round " << round << " kind " << k;
                // Coordinates are compared only when a hex was found; on failure the two versions
                // may leave them different.
                if (a) {
                    ASSERT_EQ(ax, bx) << "round " << round << " kind " << k;
                    ASSERT_EQ(ay, by) << "round " << round << " kind " << k;
                }
            }
    }
}
