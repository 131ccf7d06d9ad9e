#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "world/headless_services.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "world/events.h"
#include "world/oob.h"
#include "world/services.h"
#include "world_fixture.h"

namespace {

class OobQueryTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        w.map_max_x = 99;
        w.map_max_y = 79;
        for (auto& force : w.formations)
            for (formation_record& f : force)
                for (int32_t& s : f.units)
                    s = NO_UNIT;
        for (int16_t& t : w.hex_stack_top)
            t = NO_UNIT;
        for (unit_record& u : w.units) {
            u.next_in_hex = NO_UNIT;
            u.x = u.y = NO_LOCATION;
        }
    }
    // A live unit with `count` Rifle Squads, at (x, y).
    void make_alive(int unit, int x = 5, int y = 5, uint32_t count = 3)
    {
        unit_record& u = w.units[unit];
        u.equipment[0] = {7, count, count};
        u.x = x;
        u.y = y;
    }
};

TEST_F(OobQueryTest, DefinedVersusAlive)
{
    w.units[10].equipment[3] = {7, 0, 5};         // authorized only
    w.units[11].status = UNIT_STATUS_ELIMINATED;  // no slots
    w.units[12].status = UNIT_STATUS_DIVIDED;
    make_alive(13);
    struct Case {
        int unit, defined, alive;
    } const cases[] = {{10, 1, 0}, {11, 1, 0}, {12, 1, 0}, {13, 1, 1}, {14, 0, 0}, {-1, 0, 0}, {4000, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(is_unit_defined(w, c.unit), c.defined) << c.unit;
        EXPECT_EQ(is_unit_alive(w, c.unit, 0), c.alive) << c.unit;
    }
    // On-map bounds on both axes.
    make_alive(20, 99, 10);
    EXPECT_EQ(is_unit_alive(w, 20, 1), 1);
    w.units[20].x = 100;
    EXPECT_EQ(is_unit_alive(w, 20, 1), 0);
    w.units[20].x = 999;
    EXPECT_EQ(is_unit_alive(w, 20, 1), 0);
    EXPECT_EQ(is_unit_alive(w, 20, 0), 1);
    w.units[20].x = 3;
    w.units[20].y = 79;
    EXPECT_EQ(is_unit_alive(w, 20, 1), 1);
    w.units[20].y = 80;
    EXPECT_EQ(is_unit_alive(w, 20, 1), 0);
}

TEST_F(OobQueryTest, FreeAndCountAndByName)
{
    EXPECT_EQ(find_free_unit(w, 1), 2000);
    make_alive(2000);
    w.units[2001].status = UNIT_STATUS_ELIMINATED;
    EXPECT_EQ(find_free_unit(w, 1), 2002);
    EXPECT_EQ(count_defined_units(w, 1), 2);
    EXPECT_EQ(count_defined_units(w, 0), 0);
    for (int u = 0; u < 2000; ++u)
        w.units[u].equipment[0].authorized = 1;
    EXPECT_EQ(find_free_unit(w, 0), NO_UNIT);
    EXPECT_EQ(find_free_unit(w, 2), NO_UNIT);

    // Exact byte compare, lowest alive index, a full 20-byte field without terminator.
    make_alive(2500);
    set_field_text(w.units[2500].name, "Alpha");
    set_field_text(w.units[2000].name, "alpha");
    std::memcpy(w.units[3000].name, "ABCDEFGHIJKLMNOPQRST", 20);
    make_alive(3000);
    EXPECT_EQ(find_unit_by_name(w, "Alpha"), 2500);
    EXPECT_EQ(find_unit_by_name(w, "Alph"), NO_UNIT);
    EXPECT_EQ(find_unit_by_name(w, "ABCDEFGHIJKLMNOPQRST"), 3000);
}

TEST_F(OobQueryTest, FormationQueries)
{
    for (int u : {5, 6, 8, 2005})
        make_alive(u);
    formation_record& f = w.formations[0][3];
    f.units[0] = 5;
    f.units[1] = 6;
    f.units[3] = 8;
    EXPECT_EQ(get_formation_size(w, 0, 3, 77), 2);
    f.units[2] = 7;  // a record not in use also stops the count
    EXPECT_EQ(get_formation_size(w, 0, 3, 0), 2);
    EXPECT_EQ(get_formation_size(w, 0, 400, 0), 32);
    EXPECT_EQ(get_formation_size(w, 0, -1, 0), 0);  // nothing a caller could index
    EXPECT_EQ(get_formation_size(w, 2, 3, 0), 0);
    EXPECT_EQ(count_filled_formation_slots(w, 0, 3), 4);

    EXPECT_EQ(get_unit_formation(w, 8), 3);
    EXPECT_EQ(find_unit_formation(w, 6), 3);
    EXPECT_EQ(get_unit_formation(w, 9), NO_FORMATION);
    EXPECT_EQ(get_unit_formation(w, -3), NO_FORMATION);
    EXPECT_EQ(get_unit_formation(w, 4000), NO_FORMATION);
    // A unit listed in the other force's formation does not count.
    w.formations[1][0].units[0] = 5;
    EXPECT_EQ(get_unit_formation(w, 5), 3);

    // Slot 20 alive with earlier slots empty.
    w.formations[1][7].units[20] = 2005;
    EXPECT_EQ(is_formation_alive(w, 1, 7, 0), 1);
    EXPECT_EQ(is_formation_alive(w, 1, 7, 1), 1);
    w.units[2005].x = 999;
    EXPECT_EQ(is_formation_alive(w, 1, 7, 1), 0);
    EXPECT_EQ(is_formation_alive(w, 1, 400, 0), 0);
    EXPECT_EQ(find_first_formation(w, 1, 0), 0);  // slot 0 of formation 0 names unit 5 (alive)
    w.formations[1][0].units[0] = NO_UNIT;
    EXPECT_EQ(find_first_formation(w, 1, 0), 7);
    EXPECT_EQ(find_first_formation(w, 1, 1), NO_FORMATION);

    EXPECT_EQ(is_formation_undivided(w, 0, 3), 1);
    w.units[7].status = UNIT_STATUS_DIVIDED;  // in use, not alive
    EXPECT_EQ(is_formation_undivided(w, 0, 3), 0);
    EXPECT_EQ(is_formation_undivided(w, 0, 4), 0);  // no live member

    EXPECT_EQ(count_leading_formations(w, 0), 0);
    w.formations[0][0].units[0] = 5;
    w.formations[0][1].units[0] = 6;
    EXPECT_EQ(count_leading_formations(w, 0), 2);

    w.units[2000].icon = 640 * 3 + 5;
    EXPECT_EQ(get_force_colour_group(w, 1), 3);
    w.units[2000].icon = 0xffffffff;
    EXPECT_EQ(get_force_colour_group(w, 1), 10);
    EXPECT_EQ(get_force_colour_group(w, 2), 10);
}

TEST_F(OobQueryTest, FindNextUnitWraps)
{
    make_alive(2003);
    make_alive(3998, 999, 999);
    EXPECT_EQ(find_next_unit(w, 2003, 1, 0), 3998);
    EXPECT_EQ(find_next_unit(w, 3998, 1, 0), 2003);
    EXPECT_EQ(find_next_unit(w, 2003, -1, 0), 3998);
    EXPECT_EQ(find_next_unit(w, 2003, 1, 1), 2003);  // no other on the map
    EXPECT_EQ(find_next_unit(w, 2000, 1, 1), 2003);
    EXPECT_EQ(find_next_unit(w, 0, 1, 0), 0);
}

TEST_F(OobQueryTest, FormationSearchWrapsAndNeverIndexesNone)
{
    make_alive(2010);
    make_alive(2011, 999, 999);  // off the map
    make_alive(2012);
    w.formations[1][3].units[5] = 2010;
    w.formations[1][250].units[0] = 2011;
    w.formations[1][399].units[31] = 2012;
    struct Case {
        int formation, step, on_map, next;
    } const cases[] = {
        {3, 1, 0, 250}, {250, 1, 0, 399}, {399, 1, 0, 3},    {3, -1, 0, 399},   {3, 1, 1, 399},
        {399, 1, 1, 3}, {400, 1, 0, 3},   {400, -1, 0, 399}, {400, -1, 1, 399}, {-5, 1, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_next_formation(w, 1, c.formation, c.step, c.on_map), c.next)
            << c.formation << " " << c.step << " " << c.on_map;
    // With one live formation, or none, the search comes back to where it started.
    w.formations[1][250].units[0] = NO_UNIT;
    w.formations[1][399].units[31] = NO_UNIT;
    EXPECT_EQ(find_next_formation(w, 1, 3, 1, 0), 3);
    EXPECT_EQ(find_next_formation(w, 0, 7, -1, 0), 7);
    EXPECT_EQ(find_next_formation(w, 0, 400, 1, 0), 400);
    EXPECT_EQ(find_next_formation(w, 2, 3, 1, 0), 3);

    // The first live member, on the map when asked; 4000 for none or a formation out of range.
    w.formations[1][3].units[0] = 2011;
    EXPECT_EQ(get_first_formation_unit(w, 1, 3, 0, 0), 2011);
    EXPECT_EQ(get_first_formation_unit(w, 1, 3, 1, 0), 2010);
    EXPECT_EQ(get_first_formation_unit(w, 1, 4, 0, 0), NO_UNIT);
    EXPECT_EQ(get_first_formation_unit(w, 1, 400, 0, 0), NO_UNIT);
    EXPECT_EQ(get_first_formation_unit(w, 2, 3, 0, 0), NO_UNIT);
}

TEST_F(OobQueryTest, AFormationExpectedToHaveAUnitIsLoggedAndThePlayGoesOn)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("formation_fatal_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Saves");
    game_settings().game_directory = dir.string();
    w.current_unit = 7;
    EXPECT_EQ(get_first_formation_unit(w, 0, 12, 1, 2), NO_UNIT);
    EXPECT_EQ(w.current_unit, 7);
    EXPECT_TRUE(svc.asked.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Saves" / "nvu_debug.sal"));
    std::filesystem::remove_all(dir);
}

TEST_F(OobQueryTest, FormationOrdersNames)
{
    w.formations[0][2].orders = FORMATION_ORDERS_FIXED;
    EXPECT_EQ(get_formation_orders_name(w, 0, 2), "Fixed");
    w.formations[0][2].orders = 12;
    EXPECT_EQ(get_formation_orders_name(w, 0, 2), "?");
    EXPECT_EQ(get_formation_orders_name(w, 0, 400), "?");
}

TEST_F(OobQueryTest, FullNamesAndLabels)
{
    set_field_text(w.forces[1].name, "North");
    set_field_text(w.units[2100].name, "Alpha");
    make_alive(2100);
    EXPECT_EQ(get_unit_full_name(w, 2100), "North [unassigned], Alpha");
    EXPECT_EQ(get_unit_full_name(w, 4000), "Invalid Unit");
    EXPECT_EQ(get_unit_full_name(w, 2101), "Invalid Unit");

    // In the game both names are converted, each in its own copy.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    set_field_text(w.formations[1][2].name, "1st SS Pz");
    set_field_text(w.units[2100].name, "SS Recce");
    w.formations[1][2].units[4] = 2100;
    EXPECT_EQ(get_unit_full_name(w, 2100), "North 1st \x01\x02 Pz, \x01\x02 Recce");
    EXPECT_EQ(get_formation_label(w, 1, 2), "North 1st \x01\x02 Pz");
    EXPECT_EQ(get_formation_label(w, 1, 400), "");
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    EXPECT_EQ(get_formation_label(w, 1, 2), "North 1st SS Pz");

    // Unterminated fields stay within their 20 and 17 bytes.
    std::memcpy(w.forces[1].name, "FFFFFFFFFFFFFFFFF", 17);
    std::memcpy(w.units[2100].name, "UUUUUUUUUUUUUUUUUUUU", 20);
    std::memcpy(w.formations[1][2].name, "GGGGGGGGGGGGGGGGGGGG", 20);
    EXPECT_EQ(get_unit_full_name(w, 2100), "FFFFFFFFFFFFFFFFF GGGGGGGGGGGGGGGGGGGG, UUUUUUUUUUUUUUUUUUUU");
}

TEST_F(OobQueryTest, VeteranAndCopy)
{
    make_alive(30);
    set_unit_veteran(w, 30, 1);
    EXPECT_TRUE(w.units[30].flags & UNIT_FLAG_VETERAN);
    set_unit_veteran(w, 30, 0);
    EXPECT_FALSE(w.units[30].flags & UNIT_FLAG_VETERAN);
    set_unit_veteran(w, 31, 1);
    EXPECT_EQ(w.units[31].flags, 0u);
    set_unit_veteran(w, 4000, 1);

    struct Case {
        const char* name;
        const char* after;
    } const cases[] = {
        {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO+"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"X+", "X+"},
        {"", ""},
    };
    for (const Case& c : cases) {
        set_field_text(w.units[40].name, c.name);
        w.units[40].x = 3;
        w.units[40].status = UNIT_STATUS_DEFENDING;
        w.units[40].next_in_hex = 41;
        prepare_unit_copy(w, 40);
        EXPECT_STREQ(w.units[40].name, c.after);
        EXPECT_EQ(w.units[40].x, 999);
        EXPECT_EQ(w.units[40].parent, 40);
        EXPECT_EQ(w.units[40].status, 0u);
        EXPECT_EQ(w.units[40].next_in_hex, NO_UNIT);
    }
}

TEST_F(OobQueryTest, RenumberAfterInsertion)
{
    // The fixture after the editor shifted 1500..1998 up by one.
    for (int u = 1400; u < 2000; ++u)
        if (u != 1500)
            make_alive(u);
    w.hex_stack_top[hex_index(1, 1)] = 1999;
    w.hex_stack_top[hex_index(1, 2)] = 1499;
    w.hex_stack_top[hex_index(1, 3)] = 1500;
    w.hex_stack_top[hex_index(1, 4)] = 2500;  // other force: untouched
    w.units[1499].next_in_hex = 1600;
    w.units[1700].next_in_hex = 1999;
    w.units[1701].next_in_hex = 1450;
    // Parents, slots and events follow too; what would leave the force ends.
    w.units[1601].parent = 1600;
    w.units[1450].parent = 1450;
    w.units[1800].parent = 1999;
    formation_record& f = w.formations[0][3];
    f.units[0] = 1499;
    f.units[1] = 1500;
    f.units[2] = 1999;
    f.units[3] = 1501;
    w.formations[1][0].units[0] = 2500;
    w.events[0].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    w.events[0].value = 1500;
    w.events[1].effect = EVENT_EFFECT_WITHDRAW_ARMY;
    w.events[1].value = 1999;
    w.events[2].effect = EVENT_EFFECT_ACTIVATE_EVENT;  // names an event
    w.events[2].value = 1600;
    renumber_unit_references(w, 1500, 1);
    EXPECT_EQ(w.hex_stack_top[hex_index(1, 1)], NO_UNIT);
    EXPECT_EQ(w.hex_stack_top[hex_index(1, 2)], 1499);
    EXPECT_EQ(w.hex_stack_top[hex_index(1, 3)], 1501);
    EXPECT_EQ(w.hex_stack_top[hex_index(1, 4)], 2500);
    EXPECT_EQ(w.units[1499].next_in_hex, 1601);
    EXPECT_EQ(w.units[1700].next_in_hex, NO_UNIT);  // would cross into force 2
    EXPECT_EQ(w.units[1701].next_in_hex, 1450);
    EXPECT_EQ(w.units[1601].parent, 1601);
    EXPECT_EQ(w.units[1450].parent, 1450);
    EXPECT_EQ(w.units[1800].parent, 1800);  // its parent dropped out: its own
    EXPECT_EQ(f.units[0], 1499);
    EXPECT_EQ(f.units[1], 1501);
    EXPECT_EQ(f.units[2], 1502);  // the dropped record left the formation
    EXPECT_EQ(f.units[3], NO_UNIT);
    EXPECT_EQ(w.formations[1][0].units[0], 2500);
    EXPECT_EQ(w.events[0].value, 1501);
    EXPECT_EQ(w.events[1].value, NO_UNIT);
    EXPECT_EQ(w.events[2].value, 1600);

    // Removals: no index leaves the force.
    w.units[10].next_in_hex = 12;
    make_alive(10);
    renumber_unit_references(w, 5, -20);
    EXPECT_EQ(w.units[10].next_in_hex, NO_UNIT);
    renumber_unit_references(w, 4000, 1);  // ignored
}

TEST_F(OobQueryTest, RenumberAfterRemovalTakesTheRecordOutOfEveryList)
{
    // Record 2100 of force 1 was removed; 2101.. moved down one.
    for (int u = 2090; u < 2110; ++u)
        make_alive(u);
    formation_record& f = w.formations[1][7];
    const int32_t members[] = {2098, 2099, 2100, 2101, 2102};
    for (int s = 0; s < 5; ++s)
        f.units[s] = members[s];
    f.units[31] = 2105;  // a gap before it: kept where it is
    w.formations[1][8].units[0] = 2103;
    w.formations[0][0].units[0] = 101;  // other force
    w.units[2095].parent = 2100;        // a sub-unit of the removed record
    w.units[2096].parent = 2101;
    w.events[5].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    w.events[5].value = 2100;
    w.events[6].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    w.events[6].value = 2104;
    w.hex_stack_top[hex_index(2, 2)] = 2101;
    w.units[2090].next_in_hex = 2108;
    renumber_unit_references(w, 2100, -1);
    const int32_t after[] = {2098, 2099, 2100, 2101, NO_UNIT};
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(f.units[s], after[s]) << s;
    EXPECT_EQ(f.units[30], 2104);
    EXPECT_EQ(f.units[31], NO_UNIT);
    EXPECT_EQ(w.formations[1][8].units[0], 2102);
    EXPECT_EQ(w.formations[0][0].units[0], 101);
    EXPECT_EQ(w.units[2095].parent, 2095);
    EXPECT_EQ(w.units[2096].parent, 2100);
    EXPECT_EQ(w.events[5].value, NO_UNIT);
    EXPECT_EQ(w.events[6].value, 2103);
    EXPECT_EQ(w.hex_stack_top[hex_index(2, 2)], 2100);
    EXPECT_EQ(w.units[2090].next_in_hex, 2107);
}

// The deleted unit leaves its hex and formation; a stack of units above it, an event naming
// one of them and the units' formations still name the same units afterwards.
TEST_F(OobQueryTest, RemoveUnitRecordKeepsEveryReferenceOnItsUnit)
{
    w.map_max_x = w.map_max_y = 29;
    for (int u = 40; u < 46; ++u) {
        make_alive(u, NO_LOCATION, NO_LOCATION);
        set_field_text(w.units[u].name, format_text("Unit %d", u));
        w.units[u].parent = u;
    }
    w.hex_stack_top[hex_index(5, 5)] = 41;  // 41 -> 43 -> 45 at (5, 5)
    w.units[41].next_in_hex = 43;
    w.units[43].next_in_hex = 45;
    w.hex_stack_top[hex_index(6, 6)] = 42;  // the deleted one, alone
    for (int u : {41, 43, 45})
        w.units[u].x = w.units[u].y = 5;
    w.units[42].x = w.units[42].y = 6;
    formation_record& f = w.formations[0][0];
    for (int s = 0; s < 6; ++s)
        f.units[s] = 40 + s;
    w.events[9].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    w.events[9].value = 45;

    remove_unit_record(w, 42);
    EXPECT_EQ(w.hex_stack_top[hex_index(6, 6)], NO_UNIT);
    std::vector<std::string> stack;
    for (int u = w.hex_stack_top[hex_index(5, 5)]; u != NO_UNIT; u = w.units[u].next_in_hex)
        stack.push_back(std::string(field_text(w.units[u].name)));
    EXPECT_EQ(stack, (std::vector<std::string>{"Unit 41", "Unit 43", "Unit 45"}));
    EXPECT_STREQ(w.units[w.events[9].value].name, "Unit 45");
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(w.units[f.units[s]].parent, f.units[s]);
    EXPECT_STREQ(w.units[f.units[2]].name, "Unit 43");
    EXPECT_EQ(f.units[5], NO_UNIT);
    EXPECT_STREQ(w.units[1999].name, "2000th Cadre");
    EXPECT_EQ(w.units[1999].icon, 0u);
    EXPECT_EQ(is_unit_defined(w, 1998), 0);
}

TEST_F(OobQueryTest, OpenFormationSlotAfterPutsTheNewRecordBehindTheUnit)
{
    for (int u = 100; u < 140; ++u)
        make_alive(u);
    formation_record& f = w.formations[0][5];
    for (int s = 0; s < 32; ++s)
        f.units[s] = 100 + s;  // unit 110 in slot 10
    open_formation_slot_after(w, 110);
    EXPECT_EQ(f.units[10], 110);
    EXPECT_EQ(f.units[11], 111);
    EXPECT_EQ(f.units[12], 111);  // the members behind moved down one
    EXPECT_EQ(f.units[31], 130);  // the last fell out

    formation_record& g = w.formations[0][6];
    g.units[0] = 135;
    g.units[1] = 137;
    open_formation_slot_after(w, 135);
    EXPECT_EQ(g.units[1], 136);
    EXPECT_EQ(g.units[2], 137);

    // No room behind the last slot, no formation, the force's last record: nothing.
    const formation_record before = f;
    open_formation_slot_after(w, f.units[31]);
    open_formation_slot_after(w, 139);
    open_formation_slot_after(w, 1999);
    open_formation_slot_after(w, -1);
    EXPECT_EQ(std::memcmp(&before, &f, sizeof f), 0);
}

TEST_F(OobQueryTest, PurgeKeepsGaps)
{
    make_alive(2);
    w.units[4].status = UNIT_STATUS_ELIMINATED;
    formation_record& f = w.formations[0][0];
    f.units[0] = 2;
    f.units[1] = 3;  // not in use
    f.units[2] = 4;
    f.units[3] = -7;  // damaged
    f.units[4] = 4001;
    purge_formation_slots(w);
    EXPECT_EQ(f.units[0], 2);
    EXPECT_EQ(f.units[1], NO_UNIT);
    EXPECT_EQ(f.units[2], 4);
    EXPECT_EQ(f.units[3], NO_UNIT);
    EXPECT_EQ(f.units[4], NO_UNIT);
}

}  // namespace

// Inside an index scope every unit finds the formation the scan finds, on random
// slots (repeats within and across formations, the other force's units, junk),
// after the writers here that note their change and after a change that is only
// compared.
TEST_F(OobQueryTest, TheFormationIndexAnswersAsTheScanOnRandomSlots)
{
    std::mt19937 rng(7);
    // The units the slots name, and the ends of the range.
    auto all_agree = [&] {
        for (int base : {0, UNITS_PER_FORCE, MAX_UNITS - 40})
            for (int u = base - 2; u < base + 70; ++u)
                if (get_unit_formation(w, u) != scan_unit_formation(w, u))
                    return false;
        return true;
    };
    auto random_slot = [&]() -> int32_t {
        switch (rng() % 4) {
        case 0: return NO_UNIT;
        case 1: return int32_t(rng() % 60);  // few units: many repeats
        case 2: return int32_t(UNITS_PER_FORCE + rng() % 60);
        default: return int32_t(rng() % 9000) - 100;
        }
    };
    for (int round = 0; round < 6; ++round) {
        for (auto& force : w.formations)
            for (formation_record& f : force)
                for (int32_t& s : f.units)
                    s = rng() % 8 ? NO_UNIT : random_slot();
        unit_formation_index_scope index(w);
        ASSERT_TRUE(all_agree()) << "round " << round;
        init_formation(w, int(rng() % 2), int(rng() % FORMATIONS_PER_FORCE));
        ASSERT_TRUE(all_agree()) << "round " << round << " after init_formation";
        w.formations[rng() % 2][rng() % 8].units[rng() % FORMATION_UNIT_SLOTS] = random_slot();
        check_unit_formation_index(w);
        ASSERT_TRUE(all_agree()) << "round " << round << " after a compared change";
        // Removing a record renumbers the slots behind it.
        remove_unit_record(w, int(rng() % 60));
        ASSERT_TRUE(all_agree()) << "round " << round << " after a record removed";
        w.formations[rng() % 2][rng() % 8].units[rng() % FORMATION_UNIT_SLOTS] = random_slot();
        note_formation_slots_changed(w);
        ASSERT_TRUE(all_agree()) << "round " << round << " after a noted change";
    }
}

namespace {

TEST_F(OobQueryTest, AFormationChangeRedrawsTheHighlightAndInDeploymentTheObjectives)
{
    for (auto& force : w.formations)
        for (formation_record& f : force)
            for (formation_objective& o : f.objectives)
                o = {NO_LOCATION, NO_LOCATION, 0};
    w.formations[0][2].objectives[0] = {4, 5, 10};
    w.formations[0][2].objectives[7] = {300, 5, 10};  // a damaged slot off the map
    w.formations[1][3].objectives[38] = {6, 7, 10};
    game_settings().program_mode = PROGRAM_MODE_GAME;
    view_settings().formation_hilight_view = 1;

    // No change, or no highlight in play: nothing at all.
    redraw_formation_change(w, 0, 0, 2, 2);
    view_settings().formation_hilight_view = 0;
    redraw_formation_change(w, 0, 1, 2, 3);
    EXPECT_TRUE(svc.notes.empty());
    // In play only the highlight; the objectives stay.
    view_settings().formation_hilight_view = 1;
    redraw_formation_change(w, 0, 1, 2, 3);
    EXPECT_EQ(svc.notes, (std::vector<Notification>{RefreshMapView{MAP_FILTER_UNITS}}));
    // In deployment both formations' objective hexes on the map, then the microview; a
    // formation index of 400 has none.
    svc.clear();
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    redraw_formation_change(w, 0, 1, 2, 3);
    EXPECT_EQ(svc.notes,
              (std::vector<Notification>{RefreshMapView{MAP_FILTER_UNITS}, BusyCursor{1}, RedrawHex{4, 5, 0, 1},
                                         RedrawHex{6, 7, 0, 1}, RefreshMicroview{}, BusyCursor{0}}));
    svc.clear();
    view_settings().formation_hilight_view = 0;
    redraw_formation_change(w, 0, 0, NO_FORMATION, 2);
    EXPECT_EQ(svc.notes,
              (std::vector<Notification>{BusyCursor{1}, RedrawHex{4, 5, 0, 1}, RefreshMicroview{}, BusyCursor{0}}));
    // The editors' other modes redraw nothing.
    svc.clear();
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    redraw_formation_change(w, 0, 1, 2, 3);
    EXPECT_TRUE(svc.notes.empty());
}

}  // namespace
