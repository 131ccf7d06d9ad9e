/*
 * Checks how the order-of-battle tables get their defaults and how a unit counts as defined or
 * alive. Units sit in one table split by side, 0 to 1999 for the first and 2000 to 3999 for the
 * second, while formations are indexed by force and number. The tests share the world w from the
 * fixture: they call an initialiser, then read the records back. Bad indices are checked by
 * comparing the whole table byte for byte with an earlier copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/oob.h"
#include "world_fixture.h"

using OobTest = WorldTest;

TEST_F(OobTest, InitUnitTable)
{
    struct Case {
        int unit, with_icon;
        const char* name;
        uint32_t icon;
    };
    // Names count from one within a side, so unit 2011 is index 11 of the second side and becomes
    // "12th Cadre". The icon also depends on the side, 10 or 650, and is 0 when with_icon is 0.
    const Case cases[] = {
        {0, 1, "1st Cadre", 10},      {1999, 1, "2000th Cadre", 10}, {2000, 1, "1st Cadre", 650},
        {2011, 1, "12th Cadre", 650}, {2000, 0, "1st Cadre", 0},
    };
    for (const Case& c : cases) {
        init_unit(w, c.unit, c.with_icon);
        const unit_record& u = w.units[c.unit];
        EXPECT_STREQ(u.name, c.name);
        EXPECT_EQ(u.icon, c.icon);
        EXPECT_EQ(u.parent, c.unit);
        EXPECT_EQ(u.status, UNIT_STATUS_ENTRY_TURN);
        EXPECT_EQ(u.x, 999);
        EXPECT_EQ(u.y, 999);
        EXPECT_EQ(u.target_x, 999);
        EXPECT_EQ(u.target_y, 999);
        EXPECT_EQ(u.proficiency, 33);
        EXPECT_EQ(u.readiness, 100);
        EXPECT_EQ(u.supply, 100);
        EXPECT_EQ(u.emphasis, 1u);
        EXPECT_EQ(u.next_in_hex, NO_UNIT);
        // A freshly initialised record is still a blank slot: it has neither authorized equipment
        // nor the eliminated status, which AliveAndDefined shows to be enough for a defined unit.
        EXPECT_FALSE(is_unit_defined(w, c.unit));
        EXPECT_FALSE(is_unit_alive(w, c.unit, 0));
    }
    // Out of range indices write nothing.
    std::vector<char> before(sizeof w.units);
    std::memcpy(before.data(), w.units, sizeof w.units);
    init_unit(w, -1, 1);
    init_unit(w, 4000, 1);
    EXPECT_EQ(std::memcmp(before.data(), w.units, sizeof w.units), 0);
}

TEST_F(OobTest, InitFormationRejectsBadIndices)
{
    std::vector<char> before(sizeof w.formations);
    std::memcpy(before.data(), w.formations, sizeof w.formations);
    init_formation(w, 2, 0);
    init_formation(w, 0, 400);
    init_formation(w, -1, 5);
    EXPECT_EQ(std::memcmp(before.data(), w.formations, sizeof w.formations), 0);

    // init_formation leaves activation_turn alone, so a value set beforehand survives the call.
    w.formations[1][3].activation_turn = 17;
    init_formation(w, 1, 3);
    EXPECT_EQ(w.formations[1][3].activation_turn, 17);
    EXPECT_STREQ(w.formations[1][3].name, "4th Formation");
}

TEST_F(OobTest, ResetOrderOfBattle)
{
    w.panel_unit = 12;
    reset_order_of_battle(w);
    EXPECT_STREQ(w.forces[0].name, "1st Force");
    EXPECT_STREQ(w.forces[1].name, "2nd Force");
    EXPECT_STREQ(w.forces[1].alt_name, "2nd Force");
    EXPECT_EQ(w.forces[0].flag, 61);
    EXPECT_EQ(w.forces[1].flag, 62);
    EXPECT_EQ(w.panel_unit, NO_UNIT);
    const formation_record& f = w.formations[1][399];
    EXPECT_STREQ(f.name, "400th Formation");
    EXPECT_EQ(f.orders, FORMATION_ORDERS_ATTACK);
    EXPECT_EQ(f.emphasis, 1u);
    for (int32_t s : f.units)
        EXPECT_EQ(s, NO_UNIT);
    for (const formation_objective& o : f.objectives) {
        EXPECT_EQ(o.x, 999);
        EXPECT_EQ(o.y, 999);
        EXPECT_EQ(o.value, 0);
    }
    EXPECT_EQ(w.units[3999].icon, 650u);
}

TEST_F(OobTest, AliveAndDefined)
{
    reset_order_of_battle(w);
    w.map_max_x = 40;
    w.map_max_y = 30;
    unit_record& u = w.units[5];
    u.equipment[3].authorized = 10;
    EXPECT_TRUE(is_unit_defined(w, 5));
    EXPECT_FALSE(is_unit_alive(w, 5, 0));
    u.equipment[3].count = 1;
    EXPECT_TRUE(is_unit_alive(w, 5, 0));
    u.x = 40;
    u.y = 0;
    // With a last argument of 1 the position counts too. The map limit is inclusive, so x = 40
    // passes while 41 and the unplaced 999 fail.
    EXPECT_TRUE(is_unit_alive(w, 5, 1));
    u.x = 41;
    EXPECT_FALSE(is_unit_alive(w, 5, 1));
    u.x = 999;
    EXPECT_FALSE(is_unit_alive(w, 5, 1));

    // An eliminated unit stays defined even though it has no equipment.
    w.units[6].status = UNIT_STATUS_ELIMINATED;
    EXPECT_TRUE(is_unit_defined(w, 6));
    EXPECT_FALSE(is_unit_defined(w, -1));
    EXPECT_FALSE(is_unit_alive(w, 4000, 0));
    EXPECT_EQ(get_unit_side(1999), 0);
    EXPECT_EQ(get_unit_side(2000), 1);
    EXPECT_EQ(get_unit_side(4000), 2);
}
