/*
 * Tests the fire a battle draws on, namely ground and air support, bombardment and the strength
 * sums of both sides, and the air war around it up to the interdiction campaign. The fixture puts
 * a defender at (5, 5) as battle 0; the tests add units, call a rule, and look at its value, the
 * random draws, the messages and the unit records. Two comparisons recur: a check round against a
 * real one, and a quick calculation against a plain one from the same random position, where a
 * different order of draws fails even if the totals agree.
 */
#include "rules/combat_support.h"

#include <cstring>
#include <random>

#include "combat_fixture.h"
#include "rules/attack_orders.h"
#include "rules/losses.h"
#include "world/calendar.h"
#include "world/draw_trace.h"
#include "world/strength.h"
#include "world/world_hash.h"

namespace {

class CombatSupportTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        defender = add(1, INFANTRY, {{soft, 40}}, 5, 5);
        w.battles[0] = {5, 5, 1};
    }
    int defender = 0;

    // Moves the unit into formation n of its force (a ready formation of its own).
    void move_to_formation(int unit, int n)
    {
        const int force = unit / UNITS_PER_FORCE;
        // Expects the unit in formation 0, where add lists it. The old slot is freed first, so
        // that the unit has one command and not two.
        for (int32_t& slot : w.formations[force][0].units)
            if (slot == unit)
                slot = NO_UNIT;
        formation_record& f = w.formations[force][n];
        // Only the first unit to arrive sets the formation up; running init_formation again for a
        // second unit could wipe the slot of the first.
        if (f.status != FORMATION_STATUS_READY) {
            init_formation(w, force, n);
            f.status = FORMATION_STATUS_READY;
        }
        for (int32_t& slot : f.units)
            if (slot == NO_UNIT) {
                slot = unit;
                break;
            }
    }
    void make_veterans()
    {
        // Marks the whole unit array. A veteran's proficiency is already known, so strength calls
        // on it skip the revealing roll. Tests that add units later call this again.
        for (unit_record& u : w.units)
            u.flags |= UNIT_FLAG_VETERAN;
    }
    // Columns from `first` on belong to the second force.
    void give_columns_to_second_force(int first)
    {
        for (int x = first; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
    }
};

TEST_F(CombatSupportTest, SupportNeedsACommandLinkUnlessUnconditional)
{
    const int artillery = add(2, ARTILLERY, {{gun, 4}}, 5, 7);
    EXPECT_EQ(can_support_battle(w, artillery, SUPPORT_DEFENCE, 5, 5), 1);
    // Out of the defender's formation the same gun at the same distance loses its command link,
    // which SUPPORT_UNCONDITIONAL does not ask for.
    move_to_formation(artillery, 1);
    EXPECT_EQ(can_support_battle(w, artillery, SUPPORT_DEFENCE, 5, 5), 0);
    EXPECT_EQ(can_support_battle(w, artillery, SUPPORT_UNCONDITIONAL, 5, 5), 1);
    EXPECT_EQ(can_support_battle(w, artillery, 3, 5, 5), 0);

    // In support of an attack: an attacker aimed at the hex, of a coordinated command.
    add(2000, INFANTRY, {{soft, 5}}, 7, 7);
    const int assault = add(3, INFANTRY, {{soft, 5}}, 8, 7);
    // No attacker aims at (7, 7) yet, so support is refused. Then unit 3 does, but from formation
    // 0 while the gun is in formation 1; once both are in formation 1 the support is allowed.
    EXPECT_EQ(can_support_battle(w, artillery, SUPPORT_ATTACK, 7, 7), 0);
    w.units[assault].status = UNIT_STATUS_ATTACK;
    w.units[assault].target_x = 7;
    w.units[assault].target_y = 7;
    EXPECT_EQ(can_support_battle(w, artillery, SUPPORT_ATTACK, 7, 7), 0);
    move_to_formation(assault, 1);
    EXPECT_EQ(can_support_battle(w, artillery, SUPPORT_ATTACK, 7, 7), 1);
    EXPECT_GT(get_ground_support_fire(w, 0, 7, 7, SUPPORT_ATTACK, SUPPORT_CHECK_ROUND), 0);
}

TEST_F(CombatSupportTest, ArtilleryInTheDefendedHexStopsWhenTheStackIsPassive)
{
    const int artillery = add(2, ARTILLERY, {{gun, 10}}, 5, 5);
    EXPECT_GT(get_ground_support_fire(w, 0, 5, 5, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND), 0);
    // 90 % passive: the guns in the hex fall silent; a gun elsewhere still fires.
    add(3, INFANTRY, {{passive, 600}}, 5, 5);
    // 600 of the 650 items in the hex are passive, about 92 %, which is past the 90 the rule turns
    // on.
    ASSERT_GE(get_passive_item_share(w, 5, 5), 90);
    EXPECT_EQ(get_ground_support_fire(w, 0, 5, 5, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND), 0);
    add(4, ARTILLERY, {{gun, 10}}, 5, 6);
    w.units[4].flags |= UNIT_FLAG_VETERAN;  // its proficiency known: the check rolls nothing
    EXPECT_EQ(get_ground_support_fire(w, 0, 5, 5, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND),
              get_unit_strength(w, 4, STRENGTH_BOMBARD, 1, 1));
    // In sea transport no unit supports.
    w.units[4].status = UNIT_STATUS_SEA_TRANSPORT;
    EXPECT_EQ(get_ground_support_fire(w, 0, 5, 5, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND), 0);
    (void)artillery;
}

TEST_F(CombatSupportTest, ChecksPostNothingAndCostNothing)
{
    const int artillery = add(2, ARTILLERY, {{gun, 10}}, 5, 7);
    const int support = add(3, AIR, {{bomber, 4}}, 2, 2);
    w.units[support].status = UNIT_STATUS_FORTIFIED;
    add(2000, INFANTRY, {{soft, 10}}, 6, 5);
    const int guns = add(2001, ARTILLERY, {{gun, 10}}, 7, 5);
    w.units[guns].target_x = 5;
    w.units[guns].target_y = 5;
    w.units[guns].status = UNIT_STATUS_ATTACK;
    svc.clear();
    // Copies the whole unit array, so that the memcmp below catches a change in a unit that the
    // test does not name.
    std::vector<unit_record> before(w.units, w.units + MAX_UNITS);

    // A check may make a supporter's proficiency known (a roll of 25 keeps it as it
    // was); the bombardment check draws nothing here (no bombers).
    {
        ScriptedDraws d;
        // One roll for the artillery and one for the air unit. A roll shifts proficiency by its
        // distance from 25, so 25 leaves the records equal apart from the flag.
        d.then(0, 50, 25).then(0, 50, 25);
        EXPECT_GT(get_ground_support_fire(w, 0, 5, 5, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND), 0);
        EXPECT_GT(get_air_support_fire(w, 0, 0, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND), 0);
        EXPECT_GT(get_bombardment_fire(w, 0, 1, BOMBARDMENT_CHECK_ROUND), 0);
    }
    EXPECT_TRUE(svc.notes.empty());
    for (int u : {artillery, support}) {
        EXPECT_TRUE(w.units[u].flags & UNIT_FLAG_VETERAN);
        // The veteran flag is the one change a check may make here, so it is added to the snapshot
        // and the rest has to match byte for byte.
        before[std::size_t(u)].flags |= UNIT_FLAG_VETERAN;
    }
    EXPECT_EQ(std::memcmp(before.data(), w.units, sizeof w.units), 0) << "no supply, readiness or other change";

    // A real round: the lines and the supply; known proficiencies are not rolled again.
    w.units[artillery].flags &= ~uint32_t(UNIT_FLAG_VETERAN);
    // Round 0 is a real round: it posts the line and takes supply, where the check above took
    // none. Support leaves the gun at 95, while bombarding leaves the enemy guns at 90 and without
    // movement.
    get_ground_support_fire(w, 0, 5, 5, SUPPORT_DEFENCE, 0);
    EXPECT_TRUE(
        svc.saw(AddCombatMessage{std::string(get_unit_full_name(w, artillery).c_str()) + " supports the defense."}));
    EXPECT_EQ(w.units[artillery].supply, 95);
    EXPECT_TRUE(w.units[artillery].flags & UNIT_FLAG_VETERAN);
    get_bombardment_fire(w, 0, 1, 0);
    EXPECT_EQ(w.units[guns].supply, 90);
    EXPECT_EQ(w.units[guns].movement_left, 0);
    EXPECT_TRUE(svc.saw(AddCombatMessage{std::string(get_unit_full_name(w, guns).c_str()) + " bombards the target."}));
    expect_invariants();
}

TEST_F(CombatSupportTest, BombardmentCheckStillRunsTheBombersAirDefence)
{
    make_veterans();
    const int bomber_unit = add(2002, AIR, {{bomber, 6}}, 12, 5);
    w.units[bomber_unit].status = UNIT_STATUS_ATTACK;
    w.units[bomber_unit].target_x = 5;
    w.units[bomber_unit].target_y = 5;
    const int interceptor = add(2, AIR, {{fighter, 6}}, 3, 3);
    // Entrenched is the status that stands for Air Superiority in an air unit, and it lets this
    // fighter meet the bombers over (5, 5).
    w.units[interceptor].status = UNIT_STATUS_ENTRENCHED;
    make_veterans();
    ASSERT_EQ(can_air_unit_engage_at(w, interceptor, 5, 5), 1);
    // Even a check round fights this air battle, so it uses random numbers and shifts later draws,
    // while its messages are held back. A check is not free of effects once bombers take part.
    const uint64_t draws = runtime_random().draws;
    get_bombardment_fire(w, 0, 1, BOMBARDMENT_CHECK_ROUND);
    EXPECT_GT(runtime_random().draws, draws);  // the loss rolls of the air battle
    EXPECT_EQ(svc.count<AddCombatMessage>(), 0);
    expect_invariants();
}

TEST_F(CombatSupportTest, FightersDefendTheirOwnHexOnlyWhileAirShockHolds)
{
    const int f = add(2003, AIR, {{fighter, 4}}, 7, 7);
    ASSERT_TRUE(is_fighter_air_unit(w, f));
    // 70 is the lowest shock at which a fighter not on Air Superiority defends its own hex; at 69
    // it stays down.
    w.air_shock[1] = 70;
    EXPECT_EQ(can_air_unit_engage_at(w, f, 7, 7), 1);
    EXPECT_EQ(can_air_unit_engage_at(w, f, 7, 8), 0);  // not on Air Superiority
    w.air_shock[1] = 69;
    EXPECT_EQ(can_air_unit_engage_at(w, f, 7, 7), 0);
    w.units[f].status = UNIT_STATUS_ENTRENCHED;  // Air Superiority: within range anywhere
    EXPECT_EQ(can_air_unit_engage_at(w, f, 7, 8), 1);
    // On Air Superiority a call without a hex is accepted too.
    EXPECT_EQ(can_air_unit_engage_at(w, f, NO_LOCATION, NO_LOCATION), 1);
}

TEST_F(CombatSupportTest, AttackDirections)
{
    EXPECT_EQ(count_attack_directions(w, 0), 1);
    at(5, 5).conditions &= uint8_t(~HEX_OWNER_FORCE2);
    // Two units share (5, 4) and make one direction, (4, 5) makes the second, and the unit at (5,
    // 2) is not adjacent and adds none, although it too has the order.
    for (auto [unit, x, y] : {std::tuple{2000, 5, 4}, {2001, 5, 4}, {2002, 4, 5}, {2003, 5, 2}}) {
        add(unit, INFANTRY, {{soft, 3}}, x, y);
        w.units[unit].status = UNIT_STATUS_ATTACK;
        w.units[unit].target_x = 5;
        w.units[unit].target_y = 5;
    }
    EXPECT_EQ(count_attack_directions(w, 0), 2);
}

TEST_F(CombatSupportTest, CeaseFireCampaignLeavesTheHexesAlone)
{
    const int b = add(2, AIR, {{bomber, 4}}, 2, 2);
    w.units[b].status = UNIT_STATUS_DEFENDING;
    add(2004, AIR, {{fighter, 8}}, 15, 15);
    w.units[2004].status = UNIT_STATUS_ENTRENCHED;
    make_veterans();
    at(12, 12).interdiction = 40;
    // Nonzero values go in so that the reset can be seen: the campaign clears both theater levels
    // and the losses, but flies no mission, so the draws, the hex level of 40 and the 4 bombers
    // stay as they are.
    w.theater_interdiction[0] = w.theater_interdiction[1] = 9;
    w.aircraft_lost[0] = 3;
    w.cease_fire = 1;
    const uint64_t draws = runtime_random().draws;
    run_air_campaign(w);
    EXPECT_EQ(runtime_random().draws, draws);
    EXPECT_EQ(at(12, 12).interdiction, 40);
    EXPECT_EQ(w.theater_interdiction[0], 0);
    EXPECT_EQ(w.theater_interdiction[1], 0);
    EXPECT_EQ(w.aircraft_lost[0], 0);
    EXPECT_EQ(w.units[b].equipment[0].count, 4u);
}

TEST_F(CombatSupportTest, AirCampaignOverSeveralTurns)
{
    give_columns_to_second_force(10);
    at(14, 14).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    // Nine heavy bomber units of the first force interdict; the second force flies
    // fighters on Air Superiority.
    for (int i = 0; i < 9; ++i) {
        // Nine units of 3000 bombers are enough for some hex to reach INTERDICTION_MAX in the
        // first turn, which the turn 0 check asks for.
        add(20 + i, AIR, {{bomber, 3000}}, 3, 10);
        w.units[20 + i].status = UNIT_STATUS_DEFENDING;
    }
    const int f = add(2005, AIR, {{fighter, 20}}, 16, 10);
    w.units[f].status = UNIT_STATUS_ENTRENCHED;
    seed_runtime_random(7);
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        uint32_t before = 0;
        for (int i = 0; i < 9; ++i)
            before += w.units[20 + i].equipment[0].count;
        run_air_campaign(w);
        expect_invariants();
        uint32_t after = 0;
        for (int i = 0; i < 9; ++i)
            after += w.units[20 + i].equipment[0].count;
        // aircraft_lost covers one campaign and is not a running total, so it has to equal the
        // drop within this turn.
        EXPECT_EQ(int(before - after), w.aircraft_lost[0]);
        int interdicted = 0, most = 0;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                const int level = at(x, y).interdiction;
                most = std::max(most, level);
                if (level) {
                    ++interdicted;
                    EXPECT_GE(x, 10);                  // only the enemy's hexes
                    EXPECT_FALSE(x == 14 && y == 14);  // and only land
                }
            }
        EXPECT_GT(interdicted, 0);
        EXPECT_LE(most, INTERDICTION_MAX);
        EXPECT_GE(w.theater_interdiction[0], 1);
        EXPECT_LE(w.theater_interdiction[0], INTERDICTION_MAX);
        EXPECT_EQ(w.theater_interdiction[1], 0);  // the fighters interdict nothing
        if (turn == 0) {
            EXPECT_EQ(most, INTERDICTION_MAX);
        }
    }
    // Without interdicting units the next campaign clears the map.
    for (int i = 0; i < 9; ++i)
        w.units[20 + i].status = UNIT_STATUS_MOBILE;
    // The levels are rebuilt on each run, so with all bombers mobile nothing is carried over from
    // the third turn.
    run_air_campaign(w);
    EXPECT_EQ(w.theater_interdiction[0], 0);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            EXPECT_EQ(at(x, y).interdiction, 0);
}

TEST_F(CombatSupportTest, InterdictionOverTheRangeBoxEqualsTheWholeMap)
{
    std::mt19937 rng(15);
    w.map_max_x = w.map_max_y = 59;
    for (int fixture = 0; fixture < 25; ++fixture) {
        SCOPED_TRACE(fixture);
        w.environment.hex_scale = int(rng() % 6);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                c.conditions = uint8_t(rng() % 3 == 0 ? HEX_OWNER_FORCE2 : 0);
                c.set_terrain(TERRAIN_DEEP_WATER, rng() % 7 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.extra_distance = uint8_t(rng() % 9 == 0 ? rng() % 3 : 0);
                // Some hexes start with a level of their own, so the passes must also agree on
                // what they do to existing interdiction.
                c.interdiction = uint8_t(rng() % 4 == 0 ? rng() % 80 : 0);
            }
        const int b = add(2, AIR, {{bomber, 1 + rng() % 300}}, int(rng() % 60), int(rng() % 60));
        hex_cell saved[60][60];
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 60; ++y)
                saved[x][y] = at(x, y);
        // The second pass has to start from the same random position and, by way of saved, from
        // the same cells; otherwise a difference would say nothing about the box.
        const runtime_random_position start = save_runtime_random();
        std::vector<random_draw> box, whole;
        {
            draw_trace_recorder rec;
            // false limits the walk to the box within range, true goes over the whole map. Equal
            // traces mean that hexes outside the box must not draw and those inside are met in the
            // same order.
            interdict_hexes(w, b, false);
            box = rec.draws();
        }
        uint8_t box_levels[60][60];
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 60; ++y) {
                box_levels[x][y] = at(x, y).interdiction;
                at(x, y) = saved[x][y];
            }
        restore_runtime_random(start);
        {
            draw_trace_recorder rec;
            interdict_hexes(w, b, true);
            whole = rec.draws();
        }
        EXPECT_EQ(describe_first_trace_difference(box, whole), "");
        int differing = 0;
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 60; ++y)
                differing += box_levels[x][y] != at(x, y).interdiction;
        EXPECT_EQ(differing, 0);
        take_off(b);
    }
}

TEST_F(CombatSupportTest, AirSuperiorityPeekCountsTheSameMissionsAndChangesNothing)
{
    const int superiority = add(2, AIR, {{fighter, 10}}, 4, 4);
    // On Air Superiority the fighter counts in full, on interdiction a quarter, and the moving
    // unit and the infantry count nothing.
    w.units[superiority].status = UNIT_STATUS_ENTRENCHED;
    const int interdiction = add(3, AIR, {{fighter, 8}}, 5, 4);
    w.units[interdiction].status = UNIT_STATUS_DEFENDING;
    const int grounded = add(4, AIR, {{fighter, 8}}, 6, 4);
    w.units[grounded].status = UNIT_STATUS_MOVING;
    add(5, INFANTRY, {{soft, 10}}, 7, 4);
    // Untried units: the peek rolls nothing, draws nothing and writes nothing.
    const uint64_t before = hash_world(w);
    const runtime_random_position draws = save_runtime_random();
    const int peeked = peek_air_superiority_strength(w, 0);
    EXPECT_GT(peeked, 0);
    EXPECT_EQ(hash_world(w), before);
    EXPECT_EQ(save_runtime_random(), draws);
    // Once the proficiencies are known both answer the same: a full and a quarter strength.
    make_veterans();
    EXPECT_EQ(peek_air_superiority_strength(w, 0), get_air_superiority_strength(w, 0));
    // Works the sum out by hand: the quarter is an integer division of the second unit's strength,
    // so 10 from it counts as 2.
    EXPECT_EQ(
        peek_air_superiority_strength(w, 0),
        get_unit_strength(w, superiority, STRENGTH_HIGH_AA, 5 + get_precipitation_toward(w, superiority, 999, 999), 1) +
            get_unit_strength(w, interdiction, STRENGTH_HIGH_AA,
                              5 + get_precipitation_toward(w, interdiction, 999, 999), 1) /
                4);
    EXPECT_EQ(peek_air_superiority_strength(w, 2), 0);
}

TEST_F(CombatSupportTest, AirEngagementHitsBothSides)
{
    make_veterans();
    const int own = add(2, AIR, {{fighter, 10}}, 4, 4);
    w.units[own].status = UNIT_STATUS_ENTRENCHED;
    const int enemy = add(2006, AIR, {{fighter, 10}}, 14, 4);
    w.units[enemy].status = UNIT_STATUS_ENTRENCHED;
    make_veterans();
    EXPECT_GT(sum_air_engagement_strength(w, 1, 5, 5), 0);
    seed_runtime_random(3);
    resolve_air_engagement(w, own, 5, 5);
    expect_invariants();
    EXPECT_GT(w.aircraft_lost[0] + w.aircraft_lost[1], 0);
    EXPECT_GE(get_air_superiority_strength(w, 0), 0);
    report_air_escorts(w, 0, 0, 0);
    // One line for each side whose unit survived: 2 if both still have aircraft, 1 if one was
    // wiped out.
    EXPECT_EQ(svc.count<AddCombatMessage>(), int(is_unit_alive(w, own, 1)) + int(is_unit_alive(w, enemy, 1)));
}

}  // namespace

namespace {

TEST_F(CombatSupportTest, BattleStrengthSumsOfBothSides)
{
    make_veterans();
    // The second force is the attacker here, so the turn is given to it.
    w.current_force = 1;
    const int attacker = add(2000, INFANTRY, {{soft, 30}}, 5, 4);
    const int limited = add(2001, INFANTRY, {{soft, 30}}, 4, 5);
    for (int u : {attacker, limited}) {
        w.units[u].status = u == limited ? UNIT_STATUS_LIMITED_ATTACK : UNIT_STATUS_ATTACK;
        w.units[u].target_x = 5;
        w.units[u].target_y = 5;
    }
    make_veterans();
    w.units[defender].proficiency = 60;
    svc.clear();
    // Anti-personnel in a later round: the limited attack counts half, nothing is rolled.
    const int full = get_unit_strength(w, attacker, STRENGTH_ANTI_PERSONNEL, STRENGTH_CONTEXT_FROM_WATER, 1);
    EXPECT_EQ(get_battle_attack_strength(w, 0, STRENGTH_ANTI_PERSONNEL, 1, 1), full + full / 2);
    EXPECT_EQ(get_battle_defence_strength(w, 0, STRENGTH_ANTI_PERSONNEL, 1, 0),
              get_unit_strength(w, defender, STRENGTH_ANTI_PERSONNEL, STRENGTH_CONTEXT_DEFENDING, 0));
    EXPECT_TRUE(svc.notes.empty());

    // Anti-armour fire in round 0: the learning rolls, the lines and the supply.
    {
        ScriptedDraws draws;
        // Learning rolls go from 1 to 100. A 100 lifts the defender from 60 to 61; a 1 for each of
        // the two attackers teaches them nothing.
        draws.then(1, 100, 100);  // the defender learns
        get_battle_defence_strength(w, 0, STRENGTH_ANTI_ARMOR, 0, 0);
        draws.then(1, 100, 1).then(1, 100, 1);  // the attackers do not
        get_battle_attack_strength(w, 0, STRENGTH_ANTI_ARMOR, 0, 0);
    }
    EXPECT_EQ(w.units[defender].proficiency, 61);
    EXPECT_EQ(w.units[defender].supply, 90);
    EXPECT_EQ(w.units[attacker].supply, 90);
    EXPECT_TRUE(w.units[attacker].flags & UNIT_FLAG_GAVE_SUPPORT);
    EXPECT_TRUE(svc.saw(AddCombatMessage{std::string(get_unit_full_name(w, defender).c_str()) + " defends."}));
    EXPECT_TRUE(svc.saw(AddCombatMessage{std::string(get_unit_full_name(w, attacker).c_str()) + " attacks."}));
    expect_invariants();
}

}  // namespace

TEST_F(CombatSupportTest, GroundSupportFireEqualsThePlainReading)
{
    std::mt19937 rng(23);
    // Firing types (artillery, bombarding, headquarters, coastal, warship) and others.
    static const int types[] = {ARTILLERY, 17, 27, 79, 7, HQ, 1, COASTAL, 63, 65, NAVAL, INFANTRY, ARMOR, AIR, 30};
    auto plain = make_world();
    for (int fixture = 0; fixture < 40; ++fixture) {
        SCOPED_TRACE(fixture);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                c.set_terrain(TERRAIN_DEEP_WATER, rng() % 6 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.flags = uint8_t(rng() % 8 == 0 ? HEX_ANCHORAGE : 0);
                c.extra_distance = uint8_t(rng() % 9 == 0 ? 1 : 0);
            }
        for (int k = 0; k < 60; ++k) {
            // k = 0 gives unit 2 and k = 1 gives 2003, so the forces alternate and unit 1, the
            // defender, is left alone.
            const int u = (k % 2) * UNITS_PER_FORCE + 2 + k;
            const int type = types[rng() % std::size(types)];
            const bool off = rng() % 10 == 0;
            add(u, type, {{gun, 1 + rng() % 10}, {soft, rng() % 30}}, off ? NO_LOCATION : int(rng() % 20),
                off ? NO_LOCATION : int(rng() % 20));
            unit_record& r = w.units[u];
            // Of eight equal cases, one puts the unit at sea, two give it an order on (5, 5), one
            // empties it, and the other four leave it as placed.
            switch (rng() % 8) {
            case 0: r.status = UNIT_STATUS_SEA_TRANSPORT; break;
            case 1:
            case 2:
                r.status = rng() % 2 ? UNIT_STATUS_ATTACK : UNIT_STATUS_LIMITED_ATTACK;
                r.target_x = r.target_y = 5;
                break;
            case 3:
                // Not in use, or eliminated: no items left, off the map.
                take_off(u);
                for (equipment_slot& s : r.equipment) {
                    s.count = 0;
                    if (rng() % 2)
                        s.authorized = 0;
                }
                if (rng() % 2)
                    r.status = UNIT_STATUS_ELIMINATED;
                break;
            default: break;
            }
            if (rng() % 4 == 0)
                move_to_formation(u, 1 + int(rng() % 2));
            // Clearing the flag makes proficiencies unknown again, so that supporters have
            // something to roll and the traces something to compare.
            r.flags &= ~uint32_t(UNIT_FLAG_VETERAN);
            r.proficiency = int(rng() % 100);
        }
        for (int side = 0; side < 2; ++side)
            for (int mode : {SUPPORT_DEFENCE, SUPPORT_ATTACK, SUPPORT_UNCONDITIONAL})
                for (int round : {0, 1, SUPPORT_CHECK_ROUND}) {
                    SCOPED_TRACE(testing::Message() << "side " << side << " mode " << mode << " round " << round);
                    *plain = w;
                    // The plain version runs on a copy of the world taken for this combination,
                    // because a real round changes supply and flags. The random position is then
                    // wound back, so both versions draw the same numbers.
                    const runtime_random_position start = save_runtime_random();
                    svc.clear();
                    std::vector<random_draw> reference, fast;
                    int expected, sum;
                    {
                        draw_trace_recorder rec;
                        expected = get_ground_support_fire_reference(*plain, side, 5, 5, mode, round);
                        reference = rec.draws();
                    }
                    const std::vector<Notification> notes = svc.notes;
                    restore_runtime_random(start);
                    svc.clear();
                    {
                        draw_trace_recorder rec;
                        sum = get_ground_support_fire(w, side, 5, 5, mode, round);
                        fast = rec.draws();
                    }
                    EXPECT_EQ(sum, expected);
                    EXPECT_EQ(describe_first_trace_difference(reference, fast), "");
                    EXPECT_TRUE(svc.notes == notes);
                    // Equal sums are not enough: both versions must charge and reveal the same
                    // units, which the byte comparison of the arrays covers.
                    EXPECT_EQ(std::memcmp(plain->units, w.units, sizeof w.units), 0);
                }
    }
}
