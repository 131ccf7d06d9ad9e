/*
 * Checks the fixed equipment table and the functions that derive validity, range, icon position,
 * class and unit compatibility from it. The table is divided by header rows that are not
 * equipment, and header_of maps a row to its section so that flags can be judged by category. Some
 * tests pin exact rows and names, others apply rules to the whole table or compare well-known
 * entries with each other. Indices matter throughout because units refer to equipment by its
 * position in the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/equipment.h"
#include "world/unit_types.h"
#include "world_fixture.h"

namespace {

// Compared index by index with the table. A list that is too long does not compile, while one that
// is too short leaves null pointers at the end.
const char* const binding_names[EQUIPMENT_TYPE_COUNT] = {
#include "equipment_names.inc"
};

// Must stay in ascending order, because header_of keeps the last entry that does not exceed its
// argument.
const int header_indices[] = {0, 19, 84, 135, 162, 200, 222, 431, 439, 452, 470, 501, 524, 554, 588, 635};

bool is_header_index(int i)
{
    for (int h : header_indices)
        if (h == i)
            return true;
    return false;
}

// Index of the header a row falls under.
int header_of(int i)
{
    // Row 161 passes 0, 19, 84 and 135 and stops short of 162, so the result is 135. A header row
    // yields itself.
    int h = 0;
    for (int x : header_indices)
        if (x <= i)
            h = x;
    return h;
}

using EquipmentTest = WorldTest;

TEST_F(EquipmentTest, ValidityAndHeaders)
{
    // Header rows are rejected just like numbers outside the table; 690 is the last valid id and
    // 691 the first beyond it.
    for (int id : {-1, 0, 19, 84, 431, 691, 100000})
        EXPECT_EQ(is_equipment_type_valid(id), 0) << id;
    for (int id : {1, 690, 7, 436})
        EXPECT_EQ(is_equipment_type_valid(id), 1) << id;
    for (int i = 0; i < EQUIPMENT_TYPE_COUNT; ++i) {
        const equipment_type& e = equipment_types[i];
        EXPECT_EQ((e.flags & EQUIPMENT_FLAG_HEADER) != 0, is_header_index(i)) << i;
        if (is_header_index(i)) {
            // The header bit must stand alone, so no rule that tests another flag can match a
            // header.
            EXPECT_EQ(e.flags, 0x1u) << i;
            EXPECT_STREQ(e.origin, "not used");
            EXPECT_EQ(e.picture_3d | e.icon, 0u);
            // The OR is 0 only when all five values are 0.
            EXPECT_EQ(e.anti_armor | e.anti_personnel | e.anti_air | e.defense | e.range_km, 0) << i;
        }
    }
}

TEST_F(EquipmentTest, NamesAndIndicesAreTheStoredOrder)
{
    for (int i = 0; i < EQUIPMENT_TYPE_COUNT; ++i) {
        const equipment_type& e = equipment_types[i];
        // A length of at most 23 proves that the terminator lies inside the 24-byte field, which
        // the string comparison below relies on.
        ASSERT_LE(strnlen(e.name, 24), 23u) << i;
        ASSERT_LE(strnlen(e.origin, 24), 23u) << i;
        EXPECT_STREQ(e.name, binding_names[i]) << i;
    }
    // The name holds the single byte 0x84, not a UTF-8 sequence. The escape ends before the g,
    // which is no hexadecimal digit.
    EXPECT_STREQ(equipment_types[112 + 111 + 52].name, "Panzerj\x84ger I");
    EXPECT_EQ(std::strlen(equipment_types[200].name), 22u);
    EXPECT_STREQ(equipment_types[200].name, "Transport, Light Recce");
    // The longest name the field can hold, with one byte left for the terminator.
    EXPECT_EQ(std::strlen(equipment_types[162].name), 23u);
}

TEST_F(EquipmentTest, PictureNames)
{
    struct Case {
        int slot;
        const char* name;
    } const cases[] = {{0, "i00000"},   {1, "i99201"},   {2, "i99203"},   {4, "i99202"},
                       {36, "i10011"},  {117, "i21003"}, {119, "i21003"}, {120, "i21007"},
                       {121, "i21007"}, {193, "i99604"}, {210, "i99513"}, {211, "i99301"}};
    for (const Case& c : cases)
        EXPECT_STREQ(equipment_3d_picture_names[c.slot], c.name) << c.slot;
    for (const auto& name : equipment_3d_picture_names) {
        // Each name is the letter i and five digits, and fills its seven bytes exactly with the
        // terminator.
        ASSERT_EQ(strnlen(name, 7), 6u);
        EXPECT_EQ(name[0], 'i');
        for (int i = 1; i < 6; ++i)
            EXPECT_TRUE(name[i] >= '0' && name[i] <= '9') << name;
    }
}

TEST_F(EquipmentTest, TellingRows)
{
    struct Row {
        int index;
        equipment_type e;
    };
    // The values follow the field order of the record: picture, name, icon, origin, flags,
    // anti-armor, anti-personnel, anti-air, defense and range in km.
    const Row rows[] = {
        {7, {1, "Rifle Squad", 0, "Common equipment", 0x204, 5, 5, 1, 10, 0}},
        {16, {4, "Engineer Squad", 3, "Common equipment", 0x224, 6, 9, 1, 10, 0}},
        {38, {10, "88mm DP Gun", 20, "Germany - 1933", 0x1010, 62, 6, 3, 1, 0}},
        {104, {24, "105mm Howitzer", 25, "Common equipment", 0x2010, 0, 22, 0, 1, 11}},
        {161, {36, "Armored Train", 259, "Common equipment", 0x10000006, 45, 75, 12, 80, 0}},
        {201, {54, "Horse Team", 13, "Common equipment", 0x140, 0, 0, 0, 1, 0}},
        {204, {53, "Truck", 11, "Common equipment", 0x500, 0, 0, 0, 1, 0}},
        {203, {55, "Jeep", 10, "Common equipment", 0x8000000c, 2, 4, 1, 8, 0}},
        {212, {57, "LVT", 129, "United States - 1943", 0x100506, 2, 4, 1, 7, 0}},
        {436, {196, "Battleship", 258, "Common equipment", 0x12004, 0, 1200, 60, 80, 30}},
        {437, {197, "Aircraft Carrier", 258, "Common equipment", 0x20000, 0, 0, 30, 35, 0}},
        {649, {210, "B-29", 256, "United States - 1944", 0x5082000, 0, 60, 3, 13, 2640}},
    };
    for (const Row& r : rows) {
        const equipment_type& e = equipment_types[r.index];
        EXPECT_EQ(e.picture_3d, r.e.picture_3d) << r.index;
        EXPECT_STREQ(e.name, r.e.name);
        EXPECT_EQ(e.icon, r.e.icon) << r.index;
        EXPECT_STREQ(e.origin, r.e.origin);
        EXPECT_EQ(e.flags, r.e.flags) << r.index;
        EXPECT_EQ(e.anti_armor, r.e.anti_armor) << r.index;
        EXPECT_EQ(e.anti_personnel, r.e.anti_personnel) << r.index;
        EXPECT_EQ(e.anti_air, r.e.anti_air) << r.index;
        EXPECT_EQ(e.defense, r.e.defense) << r.index;
        EXPECT_EQ(e.range_km, r.e.range_km) << r.index;
    }
}

// Every entry's flags fit its category and each other.
TEST_F(EquipmentTest, FlagsFitTheirCategory)
{
    // Every way an entry can get about, including being fixed in place or needing transport. A row
    // with none of these bits fails below.
    const uint32_t mobility = EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_SLOW | EQUIPMENT_FLAG_NEEDS_TRANSPORT |
                              EQUIPMENT_FLAG_MOUNTED | EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAGS_AIRCRAFT |
                              EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RAIL_BOUND;
    for (int i = 0; i < EQUIPMENT_TYPE_COUNT; ++i) {
        if (is_header_index(i))
            continue;
        const equipment_type& e = equipment_types[i];
        const uint32_t f = e.flags;
        const int h = header_of(i);
        // All sections from 439 onward hold aircraft, and ships fill the one before them, 431 to
        // 438.
        const bool aircraft_category = h >= 439;
        // Adds the entry's name and index to each failure message, since the checks below do not
        // print them.
        SCOPED_TRACE(std::string(e.name) + " #" + std::to_string(i));
        EXPECT_LT(e.picture_3d, 212u);
        EXPECT_LT(e.icon, 260u);
        // The table uses neither of these two bits, and the header bit belongs to the skipped
        // rows.
        EXPECT_FALSE(f & (EQUIPMENT_FLAG_UNUSED_11 | EQUIPMENT_FLAG_RIVERINE | EQUIPMENT_FLAG_HEADER));
        EXPECT_EQ((f & EQUIPMENT_FLAGS_AIRCRAFT) != 0, aircraft_category);
        EXPECT_EQ((f & EQUIPMENT_FLAGS_SHIP) != 0, h == 431);
        EXPECT_NE(f & mobility, 0u) << "no way to move";
        // The flag and the distance must agree in both directions, so code may test either one.
        if (f & EQUIPMENT_FLAG_RANGE) {
            EXPECT_GT(e.range_km, 0);
        } else
            EXPECT_EQ(e.range_km, 0);
        if (aircraft_category) {
            EXPECT_TRUE(f & EQUIPMENT_FLAG_RANGE) << "aircraft have a combat radius";
            // The mask combines the low and high bits; equality would mean that both are set.
            EXPECT_NE(f & EQUIPMENT_FLAGS_AIRCRAFT, EQUIPMENT_FLAGS_AIRCRAFT) << "low or high, not both";
            // The active bit separates fighters, which need an air value, from bombers, which need
            // a ground value.
            if (f & EQUIPMENT_FLAG_ACTIVE) {
                EXPECT_GT(e.anti_air, 0) << "fighters fight in the air";
            } else
                EXPECT_GT(e.anti_personnel, 0) << "bombers carry bombs";
            EXPECT_FALSE(f & (EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_SLOW | EQUIPMENT_FLAG_HIGH_AA |
                              EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_ARMORED));
        } else {
            EXPECT_FALSE(f & (EQUIPMENT_FLAG_NIGHT | EQUIPMENT_FLAG_ATOMIC | EQUIPMENT_FLAG_CARRIER_BASED));
        }
        if (f & EQUIPMENT_FLAG_CARRIER) {
            EXPECT_EQ(h, 431);
        }
        // Apart from aircraft, only fixed guns may be marked against shipping.
        if (f & EQUIPMENT_FLAG_ANTI_SHIPPING) {
            EXPECT_TRUE(aircraft_category || (f & EQUIPMENT_FLAG_FIXED));
        }
        if (f & EQUIPMENT_FLAG_HEAVY_FIXED) {
            EXPECT_TRUE(f & EQUIPMENT_FLAG_FIXED);
        }
        if (f & EQUIPMENT_FLAG_FIXED) {
            EXPECT_EQ(h, 84);
        }
        if (f & EQUIPMENT_FLAG_TRANSPORT) {
            EXPECT_TRUE(f & (EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_MOUNTED));
        }
        // The top two bits are the slow and fast motor. At most one may be set, so the class order
        // between them never decides a stored row.
        EXPECT_NE(f & 0xc0000000u, 0xc0000000u) << "slow and fast motor at once";
        if (f & (EQUIPMENT_FLAG_ENGINEER | EQUIPMENT_FLAG_RAIL_REPAIR | EQUIPMENT_FLAG_BRIDGING)) {
            EXPECT_TRUE(h == 0 || h == 200);
        }
        if (h == 84 || h == 162) {
            EXPECT_TRUE(f & EQUIPMENT_FLAG_RANGE) << "artillery fires at range";
        }
        // Row 161, the Armored Train, sits in the section that begins at 135 but runs on rails, so
        // it is exempt from the motor rule.
        if (h == 222 || (h == 135 && i != 161)) {
            EXPECT_TRUE(f & EQUIPMENT_FLAGS_MOTORIZED);
        }
        if (h == 222) {
            EXPECT_TRUE(f & EQUIPMENT_FLAG_ARMORED);
        }
        if (f & EQUIPMENT_FLAG_HIGH_AA) {
            EXPECT_GT(e.anti_armor, 0);
        }
    }
    // A few special entries the rules look for.
    EXPECT_TRUE(equipment_types[2].flags & EQUIPMENT_FLAG_MOUNTED);        // Cavalry Squad
    EXPECT_TRUE(equipment_types[17].flags & EQUIPMENT_FLAG_RAIL_REPAIR);   // Rail Repair Crew
    EXPECT_TRUE(equipment_types[18].flags & EQUIPMENT_FLAG_BRIDGING);      // Ferry/Bridging Team
    EXPECT_TRUE(equipment_types[216].flags & EQUIPMENT_FLAG_BRIDGING);     // Tracked Bridge Carrier
    EXPECT_TRUE(equipment_types[133].flags & EQUIPMENT_FLAG_HEAVY_FIXED);  // 38cm Fixed Gun
    EXPECT_TRUE(equipment_types[134].flags & EQUIPMENT_FLAG_HEAVY_FIXED);  // 40cm Fixed Gun
    EXPECT_FALSE(equipment_types[132].flags & EQUIPMENT_FLAG_HEAVY_FIXED);
}

TEST_F(EquipmentTest, PlausibleAcrossThePeriod)
{
    // Looks up by exact spelling and returns the first match. A missing name records a failure and
    // falls back to row 0, so the reference stays valid and the test can go on.
    auto at = [](const char* name) -> const equipment_type& {
        for (const equipment_type& e : equipment_types)
            if (std::strcmp(e.name, name) == 0)
                return e;
        ADD_FAILURE() << name;
        return equipment_types[0];
    };
    // Heavier tanks of a year outgun and outarmour the lighter ones.
    EXPECT_GT(at("Tiger I").anti_armor, at("PzKpfw IIIL").anti_armor);
    EXPECT_GT(at("Tiger I").defense, at("PzKpfw IIIL").defense);
    EXPECT_GT(at("KV-I (early)").defense, at("T-26").defense);
    EXPECT_GT(at("IS-II").anti_armor, at("T-34/76 (late)").anti_armor);
    EXPECT_GT(at("M26 Pershing").defense, at("M4/75 Sherman").defense);
    // Guns and aircraft.
    EXPECT_GT(at("17 Pounder AT Gun").anti_armor, at("2 Pounder AT Gun").anti_armor);
    EXPECT_GT(at("88mm DP Gun").anti_armor, at("20mm AA Gun").anti_armor);
    EXPECT_GT(at("8 inch Gun").range_km, at("25 Pounder Gun").range_km);
    EXPECT_GT(at("B-36").range_km, at("B-17 (early)").range_km);
    EXPECT_GT(at("Me-262").anti_air, at("He-51").anti_air);
    EXPECT_GT(at("Lancaster (late)").anti_personnel, at("Blenheim").anti_personnel);
    EXPECT_TRUE(at("Swordfish").flags & EQUIPMENT_FLAG_CARRIER_BASED);
    EXPECT_TRUE(at("Swordfish").flags & EQUIPMENT_FLAG_ANTI_SHIPPING);
    EXPECT_TRUE(at("P-61 Black Widow").flags & EQUIPMENT_FLAG_NIGHT);
}

TEST_F(EquipmentTest, RangeInHexes)
{
    struct Case {
        int id, scale, hexes;
    } const cases[] = {
        {104, 2, 2},   {104, 0, 5},  {104, 1, 3}, {104, 3, 1}, {104, 6, 1}, {104, 7, 1}, {104, -1, 1}, {649, 2, 265},
        {649, 5, 106}, {649, 6, 53}, {7, 0, 1},   {437, 0, 1}, {-1, 2, 1},  {691, 2, 1}, {0, 2, 1},
    };
    for (const Case& c : cases) {
        w.environment.hex_scale = c.scale;
        EXPECT_EQ(get_equipment_range_hexes(w, c.id), c.hexes) << c.id << " scale " << c.scale;
    }
}

TEST_F(EquipmentTest, IconCells)
{
    struct Case {
        uint32_t icon;
        int x, y;
    } const cases[] = {{16, 48, 11}, {15, 48, 0}, {14, 0, 161}, {13, 0, 149}, {0, 0, 0}, {259, 816, 46}};
    for (const Case& c : cases) {
        int id = -1;
        // Searches for any usable row with the icon, since the function takes an equipment id and
        // not an icon number.
        for (int i = 0; i < EQUIPMENT_TYPE_COUNT && id < 0; ++i)
            if (is_equipment_type_valid(i) && equipment_types[i].icon == c.icon)
                id = i;
        ASSERT_GE(id, 0) << "no entry with icon " << c.icon;
        int x = -5, y = -5;
        get_equipment_icon_cell(id, x, y);
        EXPECT_EQ(x, c.x) << c.icon;
        EXPECT_EQ(y, c.y) << c.icon;
    }
    for (int bad : {-1, 0, 19, 691}) {
        // Starting from 7 shows that the function writes both outputs for a bad id instead of
        // leaving them as they were.
        int x = 7, y = 7;
        get_equipment_icon_cell(bad, x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

TEST_F(EquipmentTest, ClassPrecedence)
{
    struct Case {
        uint32_t flags;
        int cls;
    } const cases[] = {
        {EQUIPMENT_FLAG_RIVERINE | EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAG_AIRCRAFT_LOW, 10},
        {EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAG_AIRCRAFT_LOW, 9},
        {EQUIPMENT_FLAG_AIRCRAFT_HIGH | EQUIPMENT_FLAG_WARSHIP, 8},
        {EQUIPMENT_FLAG_CARRIER | EQUIPMENT_FLAG_MOTORIZED, 7},
        {EQUIPMENT_FLAG_MOTORIZED_SLOW | EQUIPMENT_FLAG_MOTORIZED_FAST, 5},
        {EQUIPMENT_FLAG_MOTORIZED_FAST | EQUIPMENT_FLAG_MOTORIZED, 6},
        {EQUIPMENT_FLAG_MOTORIZED | EQUIPMENT_FLAG_NEEDS_TRANSPORT, 4},
        {EQUIPMENT_FLAG_NEEDS_TRANSPORT | EQUIPMENT_FLAG_SLOW, 1},
        {EQUIPMENT_FLAG_SLOW, 2},
        {EQUIPMENT_FLAG_HEADER, 2},
        {0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_equipment_class_of_flags(c.flags), c.cls) << std::hex << c.flags;
    // Class 14 stands for no equipment and is the answer for ids outside the table.
    EXPECT_EQ(get_equipment_class(-1), 14);
    EXPECT_EQ(get_equipment_class(691), 14);
    EXPECT_EQ(get_equipment_class(0), 2);    // headers fall through
    EXPECT_EQ(get_equipment_class(204), 4);  // Truck
    EXPECT_EQ(get_equipment_class(203), 6);  // Jeep
    EXPECT_EQ(get_equipment_class(104), 1);
    EXPECT_EQ(get_equipment_class(436), 7);
    EXPECT_EQ(get_equipment_class(649), 8);
}

TEST_F(EquipmentTest, CompatibilityMatrix)
{
    // Unit 0: Rifle Squads (class 4); unit 1: a destroyer (7); unit 2: none (14); unit 3: aircraft (8).
    w.units[0].equipment[0] = {7, 3, 3};
    w.units[1].equipment[0] = {432, 1, 1};
    w.units[3].equipment[0] = {649, 2, 2};
    struct Case {
        int id, unit, ok;
    } const cases[] = {
        {204, 0, 1}, {104, 0, 1}, {7, 0, 1},   {436, 0, 0}, {649, 0, 0}, {436, 1, 1},
        {7, 1, 0},   {649, 1, 0}, {436, 2, 1}, {649, 2, 1}, {7, 2, 1},   {-1, 2, 1},
        {649, 3, 1}, {641, 3, 1}, {640, 3, 0}, {436, 3, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_equipment_compatible(w, c.id, c.unit), c.ok) << c.id << " into " << c.unit;
}

}  // namespace
