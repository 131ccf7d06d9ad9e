/*
 * Tests what happens around a lost or contested hex: single units retreat or rout, stacks break,
 * reserves march in, attackers advance, and aircraft and ships clear out. The fixture removes the
 * supply points, so a retreat has a direction only where a test gives it one. Units are placed on
 * the map, given a status and target, and run through one rule with scripted draws, then position,
 * status and the world's invariants are checked. Two tests set a faster algorithm against its
 * reference on random maps and demand equal answers. Blocks around the scripted draws limit them
 * to the call under test.
 */
#include "rules/retreat.h"

#include <random>
#include <string_view>

#include "combat_fixture.h"
#include "rules/attack_orders.h"
#include "rules/losses.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/news.h"

namespace {

class RetreatTest : public CombatTest {
protected:
    // Points left by the base fixture would pull retreating units towards them and change which
    // hex wins.
    void SetUp() override
    {
        CombatTest::SetUp();
        for (auto& force : w.supply_points)
            for (supply_point& p : force)
                p = {NO_LOCATION, NO_LOCATION, 0};
    }
    void set_mountains(int x, int y) { at(x, y).set_terrain(TERRAIN_MOUNTAINS, TERRAIN_WHOLE_HEX); }
    // Answers every draw: 1..100 with `percent`, anything else with its low end.
    void answer_all(int percent)
    {
        // The percent is captured by value because the script outlives this call. It stays in the
        // generator until it is replaced or set to nullptr.
        runtime_random().script = [percent](int lo, int hi, const draw_site& site) {
            // The file name may be null, and a string_view must not be built from a null pointer.
            const std::string_view file = site.file ? site.file : "";
            // Draws made in movement and fog get the high end of their range whatever percent
            // says, so percent steers only the 1..100 rolls made elsewhere.
            if (file.ends_with("rules/movement.cpp") || file.ends_with("rules/fog.cpp"))
                return hi;
            return lo == 1 && hi == 100 ? percent : lo;
        };
    }
    // Writes the order straight into the unit without testing that it is legal. A test that
    // depends on a valid assault checks that itself.
    void attack(int unit, int x, int y, uint32_t status = UNIT_STATUS_ATTACK)
    {
        w.units[unit].status = status;
        w.units[unit].target_x = x;
        w.units[unit].target_y = y;
    }
    hex_pos where(int unit) const { return {w.units[unit].x, w.units[unit].y}; }
};

TEST_F(RetreatTest, BoxedInUnitRoutsOnAFailedRoll)
{
    const int u = add(1, INFANTRY, {{soft, 10}}, 0, 0);
    // At 40 for both values a roll of 1 passes and a roll of 100 fails, so the rows do not depend
    // on the exact threshold.
    w.units[u].readiness = w.units[u].proficiency = 40;
    // In the corner (0, 0) only three neighbours are on the map. An enemy in each of them leaves
    // no way out.
    add(2000, INFANTRY, {{soft, 5}}, 0, 1);
    add(2001, INFANTRY, {{soft, 5}}, 1, 0);
    add(2002, INFANTRY, {{soft, 5}}, 1, 1);
    struct row {
        int roll;
        uint32_t status;
        int readiness;
    };
    // A passed roll changes nothing; a failed one routs; a routed unit drops to 33.
    for (const row& r :
         {row{1, UNIT_STATUS_MOBILE, 40}, row{100, UNIT_STATUS_ROUTED, 40}, row{100, UNIT_STATUS_ROUTED, 33}}) {
        {
            ScriptedDraws draws;
            draws.then(1, 100, r.roll);
            EXPECT_EQ(retreat_unit(w, u, 1), 0);
        }
        EXPECT_EQ(w.units[u].status, r.status);
        EXPECT_EQ(w.units[u].readiness, r.readiness);
        EXPECT_EQ(where(u), (hex_pos{0, 0}));
        expect_invariants();
    }
    // Relocation mode draws nothing when boxed in.
    EXPECT_EQ(retreat_unit(w, u, 0), 0);
}

TEST_F(RetreatTest, RetreatNeverEntersAnEnemyOrImpassableHex)
{
    // The supply point lies beyond the enemy: the way south is shut.
    w.supply_points[0][0] = {4, 15, 0};
    // Of the six neighbours, the enemy takes (4, 11) and alpine terrain shuts (3, 11) and (5, 11).
    // Only the two hexes level with the unit and the one behind it remain, although supply lies to
    // the south.
    const int u = add(1, INFANTRY, {{soft, 10}}, 4, 10);
    // Starting from the opposite setting makes the change to minimizing losses visible after the
    // retreat.
    w.units[u].emphasis = LOSS_EMPHASIS_IGNORE;
    add(2000, INFANTRY, {{soft, 5}}, 4, 11);
    for (hex_pos p : {hex_pos{3, 11}, hex_pos{5, 11}})
        at(p.x, p.y).set_terrain(TERRAIN_ALPINE, TERRAIN_WHOLE_HEX);
    answer_all(99);
    EXPECT_EQ(retreat_unit(w, u, 1), 1);
    const hex_pos now = where(u);
    EXPECT_TRUE(now == (hex_pos{3, 10}) || now == (hex_pos{5, 10}) || now == (hex_pos{4, 9})) << now.x << "," << now.y;
    EXPECT_EQ(w.units[u].emphasis, LOSS_EMPHASIS_MINIMIZE);
    EXPECT_TRUE(svc.saw(AddCombatMessage{std::string(get_unit_full_name(w, u).c_str()) + " retreats."}));
    expect_invariants();
}

TEST_F(RetreatTest, WithoutSupplyOrHeadquartersTheCheapestStepWins)
{
    const int u = add(1, INFANTRY, {{soft, 10}}, 4, 10);
    // Every neighbour costs the same: the ties are drawn (below 50 replaces).
    {
        ScriptedDraws draws;
        // The first neighbour needs no draw and the other five tie with it in turn. The third
        // draw, 10, is the one below 50, so the fourth neighbour, (4, 11), takes over. The final
        // 50 shows that the limit itself does not replace.
        draws.then(1, 100, 60).then(1, 100, 60).then(1, 100, 10).then(1, 100, 60).then(1, 100, 50);
        // The result is 0 although the unit does move, so in relocation mode the return value
        // cannot be used to tell whether it found a hex.
        EXPECT_EQ(retreat_unit(w, u, 0), 0);  // relocation mode
    }
    EXPECT_EQ(where(u), (hex_pos{4, 11}));
    expect_invariants();

    // Mountains all round but one open hex: the open hex, with ties drawn only
    // among the mountain hexes before it.
    take_off(u);
    add(1, INFANTRY, {{soft, 10}}, 4, 10);
    // The open hex (5, 11) is scanned last. The five mountain hexes before it tie four times,
    // which uses up the four draws, and the cheaper hex then wins without one.
    for (hex_pos p : get_hex_neighbours(4, 10))
        if (!(p == hex_pos{5, 11}))
            set_mountains(p.x, p.y);
    {
        ScriptedDraws draws;
        MovementDrawsAside aside;
        for (int i = 0; i < 4; ++i)
            draws.then(1, 100, 1);
        EXPECT_EQ(retreat_unit(w, u, 1), 1);
    }
    EXPECT_EQ(where(u), (hex_pos{5, 11}));
    expect_invariants();
}

TEST_F(RetreatTest, StackThatHoldsStaysAndBreakingStackTakesItsSupport)
{
    w.supply_points[0][0] = {4, 16, 0};
    const int infantry = add(1, INFANTRY, {{soft, 10}}, 4, 10);
    const int artillery = add(2, ARTILLERY, {{gun, 4}}, 4, 10);
    const int hq = add(3, HQ, {{soft, 4}}, 4, 10);
    add(2000, INFANTRY, {{soft, 5}}, 4, 9);
    // No unit in the stack has retreated yet, so the call must return 0 without moving anyone or
    // touching the random stream.
    const uint64_t draws = runtime_random().draws;
    EXPECT_EQ(retreat_defenders(w, 4, 10, 0), 0);
    EXPECT_EQ(runtime_random().draws, draws);
    EXPECT_EQ(stack_at(4, 10).size(), 3u);

    // One unit that has already given way is enough to break the stack. The artillery and the
    // headquarters have to leave with it.
    w.units[infantry].status = UNIT_STATUS_RETREATED;
    answer_all(99);
    EXPECT_EQ(retreat_defenders(w, 4, 10, 0), 1);
    runtime_random().script = nullptr;
    expect_invariants();
    // One step is the limit: each unit must end next to the hex it left, and not in the one the
    // enemy holds.
    for (int u : {infantry, artillery, hq}) {
        SCOPED_TRACE(u);
        EXPECT_TRUE(is_hex_adjacent(4, 10, w.units[u].x, w.units[u].y));
        EXPECT_FALSE(where(u) == (hex_pos{4, 9}));
    }
    // The test never set this status on the artillery, so it was the retreat of the stack that
    // passed it on.
    EXPECT_EQ(w.units[artillery].status, UNIT_STATUS_RETREATED);
}

TEST_F(RetreatTest, UnitsLeftBehindAreDestroyedWhenDoomedOrFailing)
{
    struct row {
        const char* name;
        bool passive_stack;
        int attack_kind;
        int roll;
        bool destroyed;
    };
    // The roll counts in the first two rows only. A doomed stack is destroyed without one, and a
    // limited attack spares even a passive stack, so its 100 is never used.
    const row rows[] = {
        {"passes its roll", false, 0, 1, false},
        {"fails its roll", false, 0, 100, true},
        {"doomed stack", true, 0, 1, true},
        {"limited attack", true, UNIT_STATUS_LIMITED_ATTACK, 100, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        clear_hex(0, 0);
        // The blocking enemies stay in place from row to row, so they are added only while their
        // hexes are empty. The formula gives them the distinct numbers 2001, 2002 and 2003.
        for (hex_pos p : {hex_pos{0, 1}, hex_pos{1, 0}, hex_pos{1, 1}})
            if (stack_at(p.x, p.y).empty())
                add(2000 + p.x * 2 + p.y, INFANTRY, {{soft, 5}}, p.x, p.y);
        const int u = add(1, INFANTRY, {{r.passive_stack ? passive : soft, 10}}, 0, 0);
        w.units[u].readiness = w.units[u].proficiency = 40;
        // A unit that is already routed makes the stack break, and being boxed in keeps it in the
        // hex, which is the situation under test.
        w.units[u].status = UNIT_STATUS_ROUTED;
        {
            ScriptedDraws draws;
            draws.then(1, 100, 1);   // the split roll: not above the proficiency
            draws.then(1, 100, 99);  // boxed in: the retreat's roll (already routed)
            // The third draw is queued only for the rows where the unit must roll for its
            // survival.
            if (r.attack_kind != UNIT_STATUS_LIMITED_ATTACK && !r.passive_stack)
                draws.then(1, 100, r.roll);
            EXPECT_EQ(retreat_defenders(w, 0, 0, r.attack_kind), 0);
        }
        expect_invariants();
        EXPECT_EQ(is_unit_alive(w, u, 1), !r.destroyed);
        if (r.destroyed) {
            EXPECT_EQ(w.units[u].status, UNIT_STATUS_ELIMINATED);
        }
    }
}

TEST_F(RetreatTest, ReservesQualifyAndMarchOneStepPerRound)
{
    // The battle at (10, 10): a defender of the first force, an assault of the second.
    add(1, INFANTRY, {{soft, 10}}, 10, 10);
    const int assault = add(2000, INFANTRY, {{soft, 10}}, 10, 9);
    attack(assault, 10, 10);
    // Reserves respond only to a battle with a real assault, so the setup is checked before
    // anything is built on it.
    ASSERT_EQ(has_assault_order(w, assault), 1);
    w.battles[0] = {10, 10, 1};
    w.battles[1] = {15, 15, 2};  // no assault there: it does not count

    // The four reserves separate the rules. Tactical ones qualify within one step, so (10, 11)
    // does and (10, 13) does not, while a local one at the same (10, 13) does. The last can reach
    // only the battle without an assault.
    const int tactical_near = add(2, INFANTRY, {{soft, 10}}, 10, 11);
    const int tactical_far = add(3, INFANTRY, {{soft, 10}}, 10, 13);
    const int local = add(4, INFANTRY, {{soft, 10}}, 10, 13);
    const int local_off = add(5, INFANTRY, {{soft, 10}}, 15, 16);
    w.units[tactical_near].status = w.units[tactical_far].status = UNIT_STATUS_TACTICAL_RESERVE;
    w.units[local].status = w.units[local_off].status = UNIT_STATUS_LOCAL_RESERVE;
    w.units[local_off].movement_left = 2;  // reaches (15, 15) but not (10, 10)
    MovementDrawsAside aside;
    ready_reserves(w, 0, 2);
    expect_invariants();
    EXPECT_EQ(w.units[tactical_near].status, UNIT_STATUS_TACTICAL_RESERVE_READY);
    EXPECT_EQ(w.units[tactical_near].target_x, 10);
    EXPECT_EQ(w.units[tactical_far].status, UNIT_STATUS_TACTICAL_RESERVE);  // more than one step
    EXPECT_EQ(w.units[tactical_far].target_x, NO_LOCATION);
    EXPECT_EQ(w.units[local].status, UNIT_STATUS_LOCAL_RESERVE_READY);
    EXPECT_EQ(w.units[local_off].status, UNIT_STATUS_LOCAL_RESERVE);

    // Each call is one round and moves a ready reserve by a single hex. The near unit arrives at
    // once, and the local one goes from (10, 13) to (10, 12) and needs two more rounds.
    commit_reserves(w, 0, 0);
    expect_invariants();
    EXPECT_EQ(where(tactical_near), (hex_pos{10, 10}));
    EXPECT_EQ(w.units[tactical_near].target_x, NO_LOCATION);
    EXPECT_TRUE(
        svc.saw(AddCombatMessage{std::string(get_unit_full_name(w, tactical_near).c_str()) + " enters the battle.."}));
    EXPECT_EQ(where(local), (hex_pos{10, 12}));  // one step
    // A reserve on the march keeps its ready status and target between rounds, and the target is
    // cleared on arrival.
    EXPECT_EQ(w.units[local].status, UNIT_STATUS_LOCAL_RESERVE_READY);
    commit_reserves(w, 0, 0);
    commit_reserves(w, 0, 0);
    EXPECT_EQ(where(local), (hex_pos{10, 10}));
    EXPECT_EQ(w.units[local].target_x, NO_LOCATION);
    expect_invariants();
}

TEST_F(RetreatTest, AdvanceAfterCombat)
{
    // The defence of (10, 10) is gone; an anchorage lets the landing force in.
    at(10, 10).flags |= HEX_ANCHORAGE;
    set_field_text(w.place_names[3].name, "Kessel");
    w.place_names[3].x = 10;
    w.place_names[3].y = 10;
    at(10, 10).set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
    // The hex has to belong to the enemy for its loss to count as a capture, and the named place
    // on the same hex gives the news line its text.
    at(10, 10).conditions |= HEX_OWNER_FORCE2;
    w.battles[0] = {10, 10, 1};

    const int tanks = add(1, ARMOR, {{armored, 10}}, 10, 9);
    const int limited = add(2, INFANTRY, {{soft, 10}}, 9, 10);
    make_deep_water(11, 10);
    const int landing = add(3, INFANTRY, {{soft, 10}}, 11, 10);
    const int artillery = add(4, ARTILLERY, {{gun, 4}}, 10, 11);
    // All four units have orders against the same hex, but only the tanks and the landing force
    // may enter. The limited attack and the artillery hold where they are.
    attack(tanks, 10, 10);
    attack(limited, 10, 10, UNIT_STATUS_LIMITED_ATTACK);
    attack(landing, 10, 10, UNIT_STATUS_SEA_TRANSPORT);
    attack(artillery, 10, 10);
    {
        // C = 2 (the tanks and the landing); the tanks' roll 0..2, the landing none.
        ScriptedDraws draws;
        MovementDrawsAside aside;
        draws.then(0, 2, 0);
        EXPECT_EQ(advance_after_combat(w, 0, 0), 1);
    }
    expect_invariants();
    EXPECT_EQ(where(tanks), (hex_pos{10, 10}));
    EXPECT_EQ(where(landing), (hex_pos{10, 10}));
    EXPECT_EQ(where(limited), (hex_pos{9, 10}));
    EXPECT_EQ(where(artillery), (hex_pos{10, 11}));
    EXPECT_EQ(w.units[tanks].target_x, NO_LOCATION);
    // Two units move in, yet the advance produces one combat message and one news line.
    EXPECT_EQ(svc.count<AddCombatMessage>(), 1);
    EXPECT_EQ(w.news_count, 1);
    EXPECT_NE(std::string(w.news_lines[0].text).find("capture Kessel."), std::string::npos);

    // Nobody left to advance.
    EXPECT_EQ(advance_after_combat(w, 0, 0), 0);
}

TEST_F(RetreatTest, AirAndNavalUnitsLeaveAHexAboutToBeLost)
{
    // This is the one airfield the test adds, several hexes away, so a plane with a range of 20
    // can reach it and one with a range of 0 cannot. The unit without a refuge is eliminated.
    at(12, 12).flags |= HEX_AIRFIELD;
    make_deep_water(5, 6);
    make_deep_water(5, 4);
    at(5, 5).flags |= HEX_ANCHORAGE;
    const int ground = add(1, INFANTRY, {{soft, 5}}, 5, 5);
    const int plane = add(2, AIR, {{low_aircraft, 3}}, 5, 5);
    const int ship_unit = add(3, NAVAL, {{ship, 2}}, 5, 5);
    const int stranded = add(4, AIR, {{high_aircraft, 2}}, 5, 5);
    w.units[plane].movement_full = 20;
    w.units[stranded].movement_full = 0;
    answer_all(99);
    clear_air_and_naval_units(w, 5, 5);
    runtime_random().script = nullptr;
    expect_invariants();
    EXPECT_EQ(where(plane), (hex_pos{12, 12}));
    EXPECT_EQ(w.units[plane].status, UNIT_STATUS_REORGANIZING);
    EXPECT_TRUE(is_unit_alive(w, ship_unit, 1));
    // Two deep water hexes are next to the anchorage and either would do, so the test asks only
    // that the ship has left.
    EXPECT_NE(where(ship_unit), (hex_pos{5, 5}));
    EXPECT_EQ(w.units[stranded].status, UNIT_STATUS_ELIMINATED);
    // Ground units are not touched by this clearing, so the infantry is what remains of the stack.
    EXPECT_EQ(stack_at(5, 5), std::vector<int>{ground});
}

TEST_F(RetreatTest, RingScanFindsWhatTheWholeSquaresFind)
{
    std::mt19937 rng(143);
    const int plane = add(2, AIR, {{low_aircraft, 3}}, 0, 0);
    for (int fixture = 0; fixture < 40; ++fixture) {
        SCOPED_TRACE(fixture);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                // About one hex in 25 is an airfield, which leaves fixtures with several
                // candidates and, at short reach, some with none.
                at(x, y).flags = uint8_t(rng() % 25 == 0 ? HEX_AIRFIELD : 0);
                at(x, y).extra_distance = uint8_t(rng() % 5 == 0);
            }
        // The same unit is taken off and placed again, so its number in plane stays valid for each
        // fixture.
        take_off(plane);
        add(2, AIR, {{low_aircraft, 3}}, int(rng() % 20), int(rng() % 20));
        const int reach = int(rng() % 25);
        // The two pairs start from different values, so an output that neither search wrote cannot
        // pass as equal.
        int x1 = -1, y1 = -1, x2 = -2, y2 = -2;
        const int a = find_air_relocation_hex(w, plane, reach, x1, y1, false);
        const int b = find_air_relocation_hex(w, plane, reach, x2, y2, true);
        EXPECT_EQ(a, b);
        // Coordinates are compared only when a hex was found, since without one their content
        // carries no meaning here.
        if (a && b) {
            EXPECT_EQ(x1, x2);
            EXPECT_EQ(y1, y2);
        }
    }
}

}  // namespace

namespace {

TEST_F(RetreatTest, ReservesTestingDistanceFirstEqualTheReference)
{
    std::mt19937 rng(2143);
    auto copy = make_world();
    int readied = 0;
    for (int fixture = 0; fixture < 12; ++fixture) {
        SCOPED_TRACE(fixture);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                clear_hex(x, y);
                // A mask of 0 clears forest left by the previous fixture. The ownership bit below
                // is reset for the same reason, because one world is used throughout.
                at(x, y).set_terrain(TERRAIN_FOREST, rng() % 4 == 0 ? TERRAIN_WHOLE_HEX : 0);
                at(x, y).conditions &= uint8_t(~HEX_OWNER_FORCE2);
            }
        // Up to six battles, each with a defender and an adjacent assault.
        const int battles = 1 + int(rng() % 6);
        for (int b = 0; b < battles; ++b) {
            // Staying within 2..17 keeps both the battle hex and the assault hex north of it on
            // the map.
            const int bx = 2 + int(rng() % 16), by = 2 + int(rng() % 16);
            // A skipped battle leaves an empty entry that is still inside the count passed to
            // ready_reserves, so gaps in the list are covered too.
            if (!stack_at(bx, by).empty() || !stack_at(bx, by - 1).empty())
                continue;
            add(100 + b, INFANTRY, {{soft, 10}}, bx, by);
            add(2100 + b, INFANTRY, {{soft, 10}}, bx, by - 1);
            attack(2100 + b, bx, by);
            w.battles[b] = {bx, by, b + 1};
        }
        for (int r = 0; r < 60; ++r) {
            const int x = int(rng() % 20), y = int(rng() % 20);
            // Stacks are kept to three units and hexes with an enemy on top are left out, so fewer
            // than 60 reserves may be placed.
            if (stack_at(x, y).size() >= 3 || get_hex_top_unit(w, x, y) >= UNITS_PER_FORCE)
                continue;
            const int u = add(200 + r, INFANTRY, {{soft, 10}}, x, y);
            w.units[u].status = rng() % 2 ? UNIT_STATUS_TACTICAL_RESERVE : UNIT_STATUS_LOCAL_RESERVE;
            // A range of 1 to 20 movement points puts some reserves within reach of a battle and
            // leaves others short.
            w.units[u].movement_left = 1 + int(rng() % 20);
        }
        // The whole world is copied after the last unit is placed, and the two calls then work on
        // separate worlds.
        std::memcpy(static_cast<void*>(copy.get()), &w, sizeof(World));
        std::vector<random_draw> fast, reference;
        {
            draw_trace_recorder rec;
            MovementDrawsAside aside;
            ready_reserves(w, 0, battles);
            fast = rec.draws();
        }
        {
            draw_trace_recorder rec;
            MovementDrawsAside aside;
            ready_reserves(*copy, 0, battles, true);
            reference = rec.draws();
        }
        // An empty description means the two draw sequences are the same. A distance test that
        // skipped or added a draw would show here even if the same units were readied.
        EXPECT_EQ(describe_first_trace_difference(fast, reference), "");
        for (int u = 0; u < MAX_UNITS; ++u) {
            EXPECT_EQ(w.units[u].status, copy->units[u].status) << u;
            EXPECT_EQ(w.units[u].target_x, copy->units[u].target_x) << u;
            EXPECT_EQ(w.units[u].target_y, copy->units[u].target_y) << u;
            readied += w.units[u].status == UNIT_STATUS_TACTICAL_RESERVE_READY ||
                       w.units[u].status == UNIT_STATUS_LOCAL_RESERVE_READY;
        }
        // The next fixture may have fewer battles or skip some, and old entries would then count
        // as battles without units.
        for (battle_entry& b : w.battles)
            b = {};
    }
    EXPECT_GT(readied, 30);  // the fixtures do ready reserves
}

}  // namespace

namespace {

TEST_F(RetreatTest, RetreatAvoidsWaterFullStacksAndTheEnemysSide)
{
    // Neighbours of (4, 10): deep water, a full stack, alpine, deep water, and two
    // open hexes of which only (5, 10) touches the enemy at (6, 9).
    const int u = add(1, INFANTRY, {{soft, 10}}, 4, 10);
    make_deep_water(3, 10);
    make_deep_water(4, 11);
    // These are units of the same force, so (3, 11) is closed by the size of the stack alone.
    for (int i = 0; i < STACK_WALK_LIMIT; ++i)
        add(10 + i, INFANTRY, {{soft, 2}}, 3, 11);
    at(4, 9).set_terrain(TERRAIN_ALPINE, TERRAIN_WHOLE_HEX);
    add(2000, INFANTRY, {{soft, 5}}, 6, 9);
    {
        // The script is empty because no roll is expected: (5, 11) must win outright over (5, 10),
        // which is next to the enemy.
        ScriptedDraws draws;  // no tie, no draw of the retreat itself
        MovementDrawsAside aside;
        EXPECT_EQ(retreat_unit(w, u, 1), 1);
    }
    EXPECT_EQ(where(u), (hex_pos{5, 11}));
    expect_invariants();
}

}  // namespace
