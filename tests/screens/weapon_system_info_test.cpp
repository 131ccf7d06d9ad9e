// The equipment row and the weapon system information panel: the sentences a set of flags
// gives, the panel's height, the row text, and what the panel leaves behind.
#include "screens/weapon_system_info.h"

#include <cstring>

#include "planning_dialog_fixture.h"
#include "shell/bitmaps.h"

namespace {

// Tests the wording apart from the drawing. Invented types built by make_type go through
// describe_weapon_system and come back as a title, lines and a height, so those checks need no
// window. The row text is tested on entries of the program's own equipment table, and the last
// test opens the panel on the fixture's shell and compares pixels. The default strengths 2, 3, 0
// and 6 are spelled out in the expected lines, so changing a default breaks those rows.
equipment_type make_type(uint32_t flags, int armor = 2, int personnel = 3, int air = 0, int defense = 6, int km = 0)
{
    // Value-initialised, so a field not set below is zero and cannot add a stray sentence or
    // height.
    equipment_type t{};
    std::strcpy(t.name, "Test System");
    std::strcpy(t.origin, "Varland - 1941");
    t.flags = flags;
    t.anti_armor = armor;
    t.anti_personnel = personnel;
    t.anti_air = air;
    t.defense = defense;
    t.range_km = km;
    return t;
}

using Lines = std::vector<std::string>;

TEST(WeaponSystemInfo, FlagsGiveTheirSentencesInOrderAndNinePixelsEach)
{
    const std::string origin = "Varland - 1941", armor = "Anti Armor Strength: 2", personnel =
                                                                                       "Anti Personnel Strength: 3";
    struct Case {
        const char* what;
        equipment_type type;
        Lines tail;  // the lines after the origin and the two attack strengths
        // Height follows the flags, not the number of lines. The five fixed lines fit in 141 and a
        // counted flag adds 9 even when it prints nothing: night on a ground type gives 150
        // without a sentence, and low, high and range together give 141 + 27 for two extra
        // sentences. ARMORED, ACTIVE and HIGH_AA add no height.
        int height;
    };
    // Either altitude bit makes the type an aircraft, which drops the armored and defender remarks
    // from the defense line. ACTIVE then picks the fighter kinds instead of meaning an active
    // defender, and it wins over both altitude bits; without it, high wins over low.
    const uint32_t low = EQUIPMENT_FLAG_AIRCRAFT_LOW, high = EQUIPMENT_FLAG_AIRCRAFT_HIGH;
    const Case cases[] = {
        {"a ground type without AA and without the high-AA bit",
         make_type(0),
         {"Anti Air Strength: 0", "Defense Strength: 6 (Passive defender)"},
         141},
        {"ground AA, low and high",
         make_type(EQUIPMENT_FLAG_ARMORED | EQUIPMENT_FLAG_ACTIVE, 2, 3, 4),
         {"Anti Air Strength: 4 (Low Altitude)", "Defense Strength: 6 (Armored) (Active defender)"},
         141},
        {"the high-AA bit even without AA",
         make_type(EQUIPMENT_FLAG_HIGH_AA),
         {"Anti Air Strength: 0 (High Altitude)", "Defense Strength: 6 (Passive defender)"},
         141},
        {"warships before the defence, the common sentences after it in their order",
         make_type(EQUIPMENT_FLAG_RAIL_REPAIR | EQUIPMENT_FLAG_MOTORIZED_FAST | EQUIPMENT_FLAG_RECON |
                   EQUIPMENT_FLAG_CARRIER | EQUIPMENT_FLAG_WARSHIP | EQUIPMENT_FLAG_RANGE,
                   2, 3, 0, 6, 40),
         {"Bombardment range: 40 kilometers (4 hexes).", "Anti Air Strength: 0", "This is a warship.",
          "This warship can be used to base aircraft.", "Defense Strength: 6 (Passive defender)",
          "This equipment has a recon capability.", "This equipment is motorized (fast).",
          "This equipment can repair rails."},
         141 + 6 * 9},
        {"aircraft sentences mean nothing on the ground, yet count",
         make_type(EQUIPMENT_FLAG_NIGHT),
         {"Anti Air Strength: 0", "Defense Strength: 6 (Passive defender)"},
         150},
        {"both altitude bits without bit 2: a high altitude bomber",
         make_type(low | high | EQUIPMENT_FLAG_RANGE, 2, 3, 1, 6, 300),
         {"Combat radius: 300 kilometers (4 hexes).", "Anti Air Strength: 1", "Defense Strength: 6",
          "This is a high altitude bomber."},
         141 + 27},
        {"the low bit alone", make_type(low), {"Anti Air Strength: 0", "Defense Strength: 6",
                                              "This is a low altitude bomber."}, 150},
        {"bit 2 first: a fighter bomber with attack strengths",
         make_type(low | high | EQUIPMENT_FLAG_ACTIVE),
         {"Anti Air Strength: 0", "Defense Strength: 6", "This is a fighter bomber."},
         159},
        {"anti-shipping with anti-personnel strength, and the aircraft order",
         make_type(high | EQUIPMENT_FLAG_ATOMIC | EQUIPMENT_FLAG_ANTI_SHIPPING | EQUIPMENT_FLAG_CARRIER_BASED |
                   EQUIPMENT_FLAG_NIGHT),
         {"Anti Air Strength: 0", "Defense Strength: 6", "This is a high altitude bomber.",
          "This aircraft has a night/all weather capability.", "This aircraft can be carrier based.",
          "This aircraft has an anti-shipping capability.", "This aircraft may make atomic attacks."},
         141 + 5 * 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 4 is the range in hexes, printed as given and not worked out from the kilometers: 40
        // and 300 kilometers both read "4 hexes".
        const WeaponSystemInfo info = describe_weapon_system(c.type, 4);
        Lines want = {origin, armor, personnel};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(info.title, "Test System");
        EXPECT_EQ(info.lines, want);
        EXPECT_EQ(info.height, c.height);
    }
    // Without attack strengths bit 2 makes an interceptor, and anti-shipping attacks ships only.
    const WeaponSystemInfo interceptor =
        describe_weapon_system(make_type(high | EQUIPMENT_FLAG_ACTIVE | EQUIPMENT_FLAG_ANTI_SHIPPING, 0, 0), 1);
    // Indexes 0 to 4 hold the origin, three attack strengths and defense, which are listed even at
    // zero; with no range flag the first aircraft sentence is therefore at 5.
    EXPECT_EQ(interceptor.lines[5], "This is an interceptor aircraft.");
    EXPECT_EQ(interceptor.lines[6], "This aircraft can only attack naval units.");
}

TEST(WeaponSystemInfo, TheRowTextShowsCountsOrTheNameCutTo26Characters)
{
    int header = -1, long_name = -1;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
        // Keeps the first match; -1 means none found yet, and the assertions below stop the test
        // before it could be used as an index.
        if (header < 0 && (equipment_types[t].flags & EQUIPMENT_FLAG_HEADER))
            header = t;
        if (long_name < 0 && is_equipment_type_valid(t) && strnlen(equipment_types[t].name, 24) >= 18)
            long_name = t;
    }
    ASSERT_GE(header, 0);
    ASSERT_GE(long_name, 0);
    // The length is bounded at 24, so the copy does not depend on a terminator within those
    // characters.
    const std::string name(equipment_types[long_name].name, strnlen(equipment_types[long_name].name, 24));
    EXPECT_EQ(equipment_row_text(long_name, EQUIPMENT_ROW_NAME_ONLY, EQUIPMENT_ROW_NAME_ONLY), name);
    const std::string counted = equipment_row_text(long_name, 120, 150);
    // "120/150 " takes 8 characters, so a name of 18 or more reaches the limit of 26: 23
    // characters are kept and three dots fill the rest.
    EXPECT_EQ(counted.size(), 26u);
    EXPECT_EQ(counted.substr(0, 8), "120/150 ");
    EXPECT_EQ(counted.substr(23), "...");
    EXPECT_EQ(equipment_row_text(7, 3, 4), "3/4 " + std::string(equipment_types[7].name));
    // A header ignores the counts and shows its bare name.
    EXPECT_EQ(equipment_row_text(header, 3, 4), std::string(equipment_types[header].name));
    EXPECT_EQ(equipment_row_text(-1, 3, 4), "");
    EXPECT_EQ(equipment_row_text(EQUIPMENT_TYPE_COUNT, 3, 4), "");
}

class WeaponPanelTest : public ScreenShellTest {};

TEST_F(WeaponPanelTest, NothingForAHeaderOrAnIdOutsideTheTableAndEverythingBackAfterwards)
{
    Display& d = *s().display;
    const plat::Surface before = snapshot();
    // Counted as well as the pixels, because presenting an unchanged picture would leave the
    // snapshot equal.
    const size_t presents = backend.presents().size();
    for (const int id : {0, -1, EQUIPMENT_TYPE_COUNT, 100000}) {
        show_weapon_system_info(s(), id);
        draw_equipment_row(d, 100, 100, id == 0 ? 691 : id, 1, 1);
    }
    EXPECT_EQ(snapshot().px, before.px);
    EXPECT_EQ(backend.presents().size(), presents);

    // Over another box: its rectangle stays the dialog's, and Esc leaves the back buffer
    // as it was.
    set_dialog_rect(d, 10, 20, 300, 200);
    int rect[4] = {};
    // Scheduled before the panel opens, since the rectangle must be read while it is up and the
    // Esc that closes it is queued from here. If this never ran, rect would stay zero and fail the
    // checks below.
    at_time(30, [&] {
        get_dialog_rect(d, rect[0], rect[1], rect[2], rect[3]);
        backend.script().after(5).key_down(plat::key::escape).key_up(plat::key::escape);
    });
    show_weapon_system_info(s(), soft);
    // Packs two coordinates into one number, 10020 here, which is unambiguous while the second
    // stays below 1000.
    EXPECT_EQ(rect[0] * 1000 + rect[1], 10 * 1000 + 20);
    EXPECT_EQ(rect[2] * 1000 + rect[3], 300 * 1000 + 200);
    EXPECT_EQ(snapshot().px, before.px);
}

}  // namespace
