/*
 * Runs the command check, the order update and the recovery of unit status against scripted random
 * draws. The fixture supplies a ground item, a plane type and a known turn and shock; unit() puts
 * a unit into the shared world w, and enlist() fills a formation with unit numbers. A test then
 * sets flags, orders or status directly in w, scripts the draws in the order the rule makes them,
 * calls the rule and reads w again. Pass marks are worked out at run time from
 * get_unit_effectiveness, so the tables can try the last draw that passes and the first that
 * fails.
 */
#include <gtest/gtest.h>

#include "rules/command.h"
#include "rules/effectiveness.h"
#include "rules_fixture.h"
#include "world/unit_types.h"

namespace {

constexpr int HQ = 0, INFANTRY = 10;

class CommandTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Searching by flags ties the tests to a kind of equipment and not to a position in the
        // table: here an active item that is neither aircraft, ship nor recon.
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        plane = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_AIRCRAFT_LOW) != 0; });
        // A fatal failure in SetUp keeps the test body from running, so no unit is built from type
        // -1.
        ASSERT_GE(item, 0);
        ASSERT_GE(plane, 0);
        // No draw from 1 to 100 exceeds a shock of 100, so tests that leave it alone pass the
        // shock roll. The turn must not be 0, because then the command check passes straight after
        // that roll.
        w.shock[0] = w.shock[1] = 100;
        w.calendar.current_turn = 2;
    }
    int unit(int u, int x, int y, int icon = INFANTRY)
    {
        add_unit(u, icon, {{item, 5}}, x, y);
        w.units[u].parent = u;
        w.units[u].readiness = 80;
        w.units[u].proficiency = 70;
        return u;
    }
    // Empties the formation's slots before filling them from the front, so members of an earlier
    // row do not linger. The list must not be longer than the slot array, since nothing checks it.
    // Orders and status stay as they were, so tests that depend on them set them through the
    // returned reference.
    formation_record& enlist(int force, int n, std::initializer_list<int> members)
    {
        formation_record& f = w.formations[force][n];
        for (int& s : f.units)
            s = NO_UNIT;
        int i = 0;
        for (int m : members)
            f.units[i++] = m;
        f.proficiency = 60;
        f.activation_turn = 0;
        return f;
    }
    int item = -1, plane = -1;
};

}  // namespace

TEST_F(CommandTest, CommandCheckTable)
{
    struct draw {
        int lo, hi, value;
    };
    struct row {
        const char* what;
        int shock, turn, members, failed, computer, handicap;
        bool at_sea;
        std::vector<draw> draws;
        bool c_draw;   // the last draw is the command roll: value c (pass) or c + 1 (fail)
        int expected;  // 1 pass
    };
    const int e = [&] {
        unit(1, 3, 3);
        return get_unit_effectiveness(w, 1);
    }();
    // The pass mark is the mean, rounded down, of the effectiveness and the proficiency of 60 set
    // by enlist(). With e = 71 it is 131 / 2 = 65, so 65 passes and 66 fails. The computer's own
    // force then passes at 65 * 12 / 10 = 78, while its opponent's mark is 65 * 8 / 10 = 52 and 53
    // fails.
    const int c = (e + 60) / 2;
    // The length of each draw list shows where the check stops. At sea it passes without a draw
    // even at shock 0; on turn 0 it ends after the shock roll although both members have failed;
    // and a lone failed member passes with no command roll.
    const row rows[] = {
        {"shock 100 never fails", 100, 2, 1, 0, COMPUTER_NEITHER, 0, false, {{1, 100, 100}}, false, 1},
        {"shock 0 always fails", 0, 2, 2, 0, COMPUTER_NEITHER, 0, false, {{1, 100, 1}}, false, 0},
        {"at sea passes first", 0, 2, 2, 2, COMPUTER_NEITHER, 0, true, {}, false, 1},
        {"turn 0 passes the shock", 50, 0, 2, 2, COMPUTER_NEITHER, 0, false, {{1, 100, 50}}, false, 1},
        {"turn 0 fails only on shock", 50, 0, 2, 2, COMPUTER_NEITHER, 0, false, {{1, 100, 51}}, false, 0},
        {"one failed member of one passes", 80, 2, 1, 1, COMPUTER_NEITHER, 0, false, {{1, 100, 80}}, false, 1},
        {"failed draw decides, c passes",
         80,
         2,
         3,
         2,
         COMPUTER_NEITHER,
         0,
         false,
         {{1, 100, 1}, {1, 3, 1}, {1, 100, c}},
         true,
         1},
        {"failed draw decides, c + 1 fails",
         80,
         2,
         3,
         2,
         COMPUTER_NEITHER,
         0,
         false,
         {{1, 100, 1}, {1, 3, 1}, {1, 100, c + 1}},
         true,
         0},
        {"the computer's own: c x 12 / 10",
         80,
         2,
         3,
         3,
         COMPUTER_FORCE1,
         3,
         false,
         {{1, 100, 1}, {1, 3, 2}, {1, 100, c * 12 / 10}},
         true,
         1},
        {"against the computer: c x 8 / 10 + 1",
         80,
         2,
         3,
         3,
         COMPUTER_FORCE2,
         3,
         false,
         {{1, 100, 1}, {1, 3, 2}, {1, 100, c * 8 / 10 + 1}},
         true,
         0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Rows differ in member count, so units 2 and 3 of a three-member row must leave the map
        // before a shorter row runs.
        for (int u = 1; u <= 3; ++u)
            take_off(u);
        std::vector<int> members;
        for (int u = 1; u <= r.members; ++u) {
            unit(u, 2 + u, 3);
            if (u <= r.failed)
                w.units[u].flags |= UNIT_FLAG_FAILED_LOSS_CHECK;
            members.push_back(u);
        }
        if (r.at_sea)
            w.units[1].status = UNIT_STATUS_SEA_TRANSPORT;
        // The member list is built at run time and cannot become an initializer list, so enlist()
        // only clears the slots here and the loop fills them.
        formation_record& f = enlist(0, 0, {});
        for (std::size_t i = 0; i < members.size(); ++i)
            f.units[i] = members[i];
        w.shock[0] = r.shock;
        w.calendar.current_turn = r.turn;
        w.computer_player = r.computer;
        w.po_handicap = r.handicap;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        // The marks in the table were computed from e before the loop. This stops the test if the
        // row's flags, status or settings have shifted the effectiveness and made them stale.
        ASSERT_EQ(get_unit_effectiveness(w, 1), e);
        {
            ScriptedDraws draws;
            // A mark raised by 12 / 10 can pass 100: c = 85 gives 102. The draw is then held to
            // 100, which is still within the mark.
            for (const draw& d : r.draws)
                draws.then(d.lo, d.hi, std::min(d.value, d.hi));
            EXPECT_EQ(check_formation_command(w, 0, 0), r.expected);
        }
        // The check uses up the failed-loss flags whatever its result, even in the at-sea row that
        // returns before any draw.
        for (int u : members)
            EXPECT_FALSE(w.units[u].flags & UNIT_FLAG_FAILED_LOSS_CHECK);
    }
}

TEST_F(CommandTest, NoLiveMemberOnTheMapPassesAfterTheShockRoll)
{
    // The member is listed but has no location. The shock roll of 100 is still made and passes at
    // shock 100, and with nobody on the map there is no further draw.
    enlist(0, 0, {1});
    unit(1, NO_LOCATION, NO_LOCATION);
    ScriptedDraws draws;
    draws.then(1, 100, 100);
    EXPECT_EQ(check_formation_command(w, 0, 0), 1);
}

TEST_F(CommandTest, OrderUpdates)
{
    struct row {
        const char* what;
        int computer;
        uint32_t orders;
        int activation_turn;
        bool contact;
        uint32_t orders_after, status_after;
    };
    // Force 0 is human when the computer plays force 2. Its Wait, Fixed and Hold become Attack and
    // its Static becomes Defend, even with activation set to turn 9. For the computer, an
    // activation turn of 2 already counts as due on turn 2, and enemy contact releases a Delay
    // that is not due.
    const row rows[] = {
        {"human Wait", COMPUTER_FORCE2, FORMATION_ORDERS_WAIT, 9, false, FORMATION_ORDERS_ATTACK,
         FORMATION_STATUS_READY},
        {"human Fixed", COMPUTER_FORCE2, FORMATION_ORDERS_FIXED, 9, false, FORMATION_ORDERS_ATTACK,
         FORMATION_STATUS_READY},
        {"human Hold", COMPUTER_FORCE2, FORMATION_ORDERS_HOLD, 0, false, FORMATION_ORDERS_ATTACK,
         FORMATION_STATUS_READY},
        {"human Static, due", COMPUTER_FORCE2, FORMATION_ORDERS_STATIC, 0, false, FORMATION_ORDERS_DEFEND,
         FORMATION_STATUS_READY},
        {"computer Wait, due", COMPUTER_FORCE1, FORMATION_ORDERS_WAIT, 2, false, FORMATION_ORDERS_ATTACK,
         FORMATION_STATUS_READY},
        {"computer Delay, contact", COMPUTER_FORCE1, FORMATION_ORDERS_DELAY, 9, true, FORMATION_ORDERS_ATTACK,
         FORMATION_STATUS_READY},
        {"computer Wait, not due", COMPUTER_FORCE1, FORMATION_ORDERS_WAIT, 9, false, FORMATION_ORDERS_WAIT,
         FORMATION_STATUS_IN_RESERVE},
        {"computer Hold, due", COMPUTER_FORCE1, FORMATION_ORDERS_HOLD, 1, false, FORMATION_ORDERS_DEFEND,
         FORMATION_STATUS_READY},
        {"computer Static, not due", COMPUTER_FORCE1, FORMATION_ORDERS_STATIC, 5, false, FORMATION_ORDERS_STATIC,
         FORMATION_STATUS_IN_RESERVE},
        {"computer Fixed, due", COMPUTER_FORCE1, FORMATION_ORDERS_FIXED, 0, false, FORMATION_ORDERS_FIXED,
         FORMATION_STATUS_IN_RESERVE},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        unit(1, 4, 4);
        w.units[1].flags = r.contact ? uint32_t(UNIT_FLAG_ENEMY_CONTACT) : 0u;
        formation_record& f = enlist(0, 0, {1});
        f.orders = r.orders;
        f.status = FORMATION_STATUS_NONE;
        f.activation_turn = r.activation_turn;
        w.computer_player = r.computer;
        {
            ScriptedDraws draws;
            // Only a formation that ends Ready is given a command roll; 50 is within the shock of
            // 100. One that stays in reserve should draw nothing.
            if (r.status_after != FORMATION_STATUS_IN_RESERVE)
                draws.then(1, 100, 50);  // random(1, 1) draws nothing
            update_formation_command(w, 0, 0);
        }
        EXPECT_EQ(f.orders, r.orders_after);
        EXPECT_EQ(f.status, r.status_after);
    }
    // A formation whose only unit is off the map is left as it was: no draws.
    take_off(1);
    formation_record& f = enlist(0, 0, {1});
    f.orders = FORMATION_ORDERS_WAIT;
    f.status = FORMATION_STATUS_NONE;
    // Under a human player this Wait would turn to Attack if the unit were on the map, so the
    // unchanged values below show that the missing unit stopped the update.
    w.computer_player = COMPUTER_FORCE2;
    update_formation_command(w, 0, 0);
    EXPECT_EQ(f.orders, FORMATION_ORDERS_WAIT);
    EXPECT_EQ(f.status, FORMATION_STATUS_NONE);
}

TEST_F(CommandTest, RecoveryArithmetic)
{
    w.game_options[OPTION_COMMAND_CONTROL] = 1;
    const int u = unit(1, 5, 5);
    const int hq = unit(2, 5, 6, HQ);
    enlist(0, 0, {u, hq});
    w.units[u].readiness = 10;  // effectiveness well below 100
    w.units[u].proficiency = 30;
    const int p0 = get_unit_effectiveness(w, u);
    // Below 50, even three raises stay under 100: 49 goes to 61, 76 and 95. The draw equal to p
    // can therefore still be made and must fail.
    ASSERT_LT(p0, 50);
    // Each bonus is a quarter of the value reached so far, rounded down, so they compound: 20
    // becomes 25, 31, then 38, not 35.
    auto up = [](int p) { return p + p * 25 / 100; };
    struct row {
        const char* what;
        uint32_t flags;
        bool hq_near;
        int computer, expected_p;
    };
    // Three things earn a raise: not having acted, being supplied and having the headquarters
    // near. The computer rows set the acted flag and nothing else, which leaves the handicap
    // factor alone to be measured.
    const row rows[] = {
        {"not acted only", 0, false, COMPUTER_NEITHER, up(p0)},
        {"acted, supplied", UNIT_FLAG_ACTED | UNIT_FLAG_SUPPLIED, false, COMPUTER_NEITHER, up(p0)},
        {"all three", UNIT_FLAG_SUPPLIED, true, COMPUTER_NEITHER, up(up(up(p0)))},
        {"computer's own, handicap 2", UNIT_FLAG_ACTED, false, COMPUTER_FORCE1, p0 * 12 / 10},
        {"against the computer, handicap 2", UNIT_FLAG_ACTED, false, COMPUTER_FORCE2, p0 * 8 / 10},
    };
    w.po_handicap = 2;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The headquarters leaves the map in the first two rows, so the row that needs it has to
        // put it back beside the unit.
        if (r.hq_near && w.units[hq].x == NO_LOCATION)
            unit(hq, 5, 6, HQ);
        if (!r.hq_near)
            take_off(hq);
        w.computer_player = r.computer;
        // The first pass draws one below p and recovers to Mobile; the second draws p itself and
        // only reaches Reorganizing. Status and flags are set again each time because the call
        // changes the unit.
        for (int pass = 0; pass < 2; ++pass) {
            w.units[u].status = UNIT_STATUS_ROUTED;
            w.units[u].flags = r.flags;
            ScriptedDraws draws;
            // Recovers when p is above the draw.
            draws.then(1, 100, std::min(100, pass == 0 ? r.expected_p - 1 : r.expected_p));
            recover_unit_status(w, u);
            EXPECT_EQ(w.units[u].status, pass == 0 ? UNIT_STATUS_MOBILE : UNIT_STATUS_REORGANIZING);
        }
    }
    // With the option off everything recovers without a draw.
    w.game_options[OPTION_COMMAND_CONTROL] = 0;
    w.units[u].status = UNIT_STATUS_ROUTED;
    recover_unit_status(w, u);
    EXPECT_EQ(w.units[u].status, UNIT_STATUS_MOBILE);
    // Statuses of the last turn go back to Mobile.
    for (uint32_t s : {UNIT_STATUS_MOVING, UNIT_STATUS_ATTACK, UNIT_STATUS_LIMITED_ATTACK, UNIT_STATUS_RETREATED,
                       UNIT_STATUS_ADVANCED, UNIT_STATUS_TACTICAL_RESERVE_READY, UNIT_STATUS_LOCAL_RESERVE_READY}) {
        w.units[u].status = s;
        recover_unit_status(w, u);
        EXPECT_EQ(w.units[u].status, UNIT_STATUS_MOBILE) << s;
    }
    // An air unit resumes its remembered mission.
    add_unit(3, 40, {{plane, 4}}, 7, 7);
    w.units[3].parent = 3;
    ASSERT_TRUE(is_air_unit(w, 3));
    struct mission {
        uint32_t flags, status;
    };
    // Several mission flags can be set at once, and the order of preference is air superiority,
    // then interdiction, then combat support. With none set the unit becomes Mobile.
    for (mission m : {mission{UNIT_FLAG_MISSION_AIR_SUPERIORITY | UNIT_FLAG_MISSION_INTERDICTION, 4},
                      mission{UNIT_FLAG_MISSION_INTERDICTION | UNIT_FLAG_MISSION_COMBAT_SUPPORT, 3},
                      mission{UNIT_FLAG_MISSION_COMBAT_SUPPORT, 5}, mission{0, UNIT_STATUS_MOBILE}}) {
        w.units[3].status = UNIT_STATUS_REORGANIZING;
        w.units[3].flags = m.flags;
        recover_unit_status(w, 3);
        EXPECT_EQ(w.units[3].status, m.status);
    }
}
