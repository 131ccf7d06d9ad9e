/*
 * Checks how unit pictures and icon sheets are named, loaded and packed. The tests write plain
 * one-colour sheets, point units at them, and then look at the files opened, the frame table and
 * the pixels drawn. The strip stacks the pictures by slot, and the frame table records each one's
 * row, height and frame width, where a row equal to the strip's height marks an absent slot. SetUp
 * clears what the units refer to, so that a test's own units decide which sets and pictures are
 * needed.
 */
#include <gtest/gtest.h>

#include "map_drawing_fixture.h"
#include "shell/counters.h"
#include "shell/unit_icons.h"
#include "world/equipment.h"

namespace {

class UnitIcons : public MapDrawTest {
protected:
    void SetUp() override
    {
        MapDrawTest::SetUp();
        for (unit_record& u : w.units) {
            // Type 9999 lies outside the equipment table, so no unit asks for a picture until a
            // test gives it a type.
            u.icon = 0;
            u.equipment[0].type = 9999;
        }
    }
    // A picture of six frames whose pixels tell the picture apart.
    void write_figure(const std::string& name, int width, int height, uint32_t colour)
    {
        write_sheet(name, plat::Surface(width, height, colour));
    }
    // The first valid equipment type whose picture is slot p.
    static int type_with_picture(int p)
    {
        // Several types may share a picture; the lowest one is returned, or -1 when no valid type
        // uses the slot.
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
            if (is_equipment_type_valid(t) && int(equipment_types[t].picture_3d) == p)
                return t;
        return -1;
    }
    // Slots used by some valid type, beyond 0 and 211, in slot order.
    static std::vector<int> used_slots()
    {
        std::vector<int> slots;
        for (int p = 1; p < 211; ++p)
            if (type_with_picture(p) >= 0)
                slots.push_back(p);
        return slots;
    }
};

TEST_F(UnitIcons, SetNames)
{
    EXPECT_EQ(icon_set_file_name(0, false), "units_1_blue_0");
    EXPECT_EQ(icon_set_file_name(13, false), "units_1_gray_3");
    EXPECT_EQ(icon_set_file_name(20, true), "s_units_1_red_0");
    // Sets come in groups of five: 55 is 11 * 5 + 0, named with group number 12 and digit 0, and
    // 109 is 21 * 5 + 4. From 110 on the name is empty.
    EXPECT_EQ(icon_set_file_name(55, false), "units_1_012_0");
    EXPECT_EQ(icon_set_file_name(109, false), "units_1_022_4");
    EXPECT_EQ(icon_set_file_name(110, false), "");
    w.icon_tint[1] = 1;
    EXPECT_EQ(picture_file_name(1, w.icon_tint[1]), "i99201o");
    // The tint picks the last letter: g for 0, o for 1 and y for 3.
    EXPECT_EQ(picture_file_name(0, 3), "i00000y");
    EXPECT_EQ(picture_file_name(212, 0), "");
}

TEST_F(UnitIcons, PlayLoadsTheUsedSetsOnceTheEditorAllOfThem)
{
    // The icon value holds the colour set times 128 plus the icon within the set, here 7050.
    w.units[5].icon = 55 * 128 + 10;  // every other record uses colour set 0
    load_unit_icon_sets(d(), w, 0);
    EXPECT_EQ(opened(), (std::vector<std::string>{"combatviewstuff", "units_1_blue_0", "s_units_1_blue_0",
                                                  "units_1_012_0", "s_units_1_012_0"}));
    load_unit_icon_sets(d(), w, 1);
    // One common sheet plus 110 sets in two sizes makes 221 files.
    EXPECT_EQ(opened().size(), 221u);
    // opened() reports the files since it was last asked, so an empty list means that the loaded
    // sets were kept.
    load_unit_icon_sets(d(), w, 1);
    EXPECT_TRUE(opened().empty());
    // Going back from the editor to play loads the five needed files again.
    load_unit_icon_sets(d(), w, 0);
    EXPECT_EQ(opened().size(), 5u);
}

TEST_F(UnitIcons, SmallSetOfAnUnknownColourSetIsSet24s)
{
    write_sheet("s_units_1_red_4", plat::Surface(272, 128, 0x445566));
    load_unit_icon_sets(d(), w, 1);
    // 14500 / 128 is 113, past the last set, 109; the lookup then uses small set 24, which is the
    // red_4 sheet written above.
    w.units[7].icon = 14500;  // colour set 113
    EXPECT_EQ(&get_small_icon_set(d(), w, 7), &d().small_icon_sets[24]);
    EXPECT_TRUE(get_small_icon_set(d(), w, 7).loaded());
    EXPECT_EQ(counter_digit_row(113), 161);
}

TEST_F(UnitIcons, StripPacksPicturesFallsBackAndLeavesAbsentSlotsOut)
{
    const std::vector<int> slots = used_slots();
    ASSERT_GE(slots.size(), 3u);
    const int a = slots[0], b = slots[1], c = slots[2];
    d().rich_content_enabled = 0;  // 900 rows
    write_figure("i00000g", 60, 30, 0x101010);
    write_figure(picture_file_name(a, 0), 120, 400, 0x202020);
    write_figure(picture_file_name(b, 0), 700, 500, 0x303030);  // wider than the strip, and too tall to fit
    // c has no file: it falls back to i00000g.
    write_figure(picture_file_name(hq_picture_slot, 0), 90, 40, 0x404040);
    add_unit(10, 10, {{type_with_picture(a), 5}}, 999, 999);
    add_unit(11, 10, {{type_with_picture(b), 5}}, 999, 999);
    add_unit(12, 10, {{type_with_picture(c), 5}}, 999, 999);
    w.units[13].equipment[0].type = 5000;  // outside the table: marks nothing
    // Queued before the build, because the picture wider than 648 raises a box that has to be
    // answered.
    svc.answer_box(1, "DEBUG");

    CompositeBitmap strip = build_3d_icon_strip(d(), w, 0);
    ASSERT_TRUE(strip.loaded());
    EXPECT_EQ(strip.bitmap->w, 648);
    EXPECT_EQ(strip.bitmap->h, 900);
    ASSERT_EQ(svc.asked.size(), 1u);
    EXPECT_NE(svc.asked[0].find("bitmap dx|700 > 648."), std::string::npos) << svc.asked[0];
    const auto& t = d().icon_frame_table[0];
    // Frame width is a sixth of the picture's width: 60 gives 10, 120 gives 20 and 90 gives 15.
    EXPECT_EQ((std::array{t[0].frame_width, t[0].y, t[0].height}), (std::array{10, 0, 30}));
    EXPECT_EQ((std::array{t[a].frame_width, t[a].y, t[a].height}), (std::array{20, 30, 400}));
    // 430 + 500 rows would pass 900: the picture gets slot 0's entry and is not copied.
    EXPECT_EQ((std::array{t[b].frame_width, t[b].y, t[b].height}), (std::array{10, 0, 30}));
    // Slot b took no rows, so c's own copy of the fallback starts at 430, right after a, and the
    // headquarters picture follows at 460.
    EXPECT_EQ((std::array{t[c].frame_width, t[c].y, t[c].height}), (std::array{10, 430, 30}));
    EXPECT_EQ((std::array{t[211].frame_width, t[211].y, t[211].height}), (std::array{15, 460, 40}));
    for (int p = 1; p < 211; ++p) {
        if (p != a && p != b && p != c) {
            EXPECT_EQ(t[size_t(p)].y, 900) << p;
        }
    }
    EXPECT_EQ(strip.bitmap->at(0, 30), 0x202020u);
    EXPECT_EQ(strip.bitmap->at(0, 430), 0x101010u);
    // The last picture ends at row 499, so row 500 is the first unfilled one.
    EXPECT_EQ(strip.mask->at(0, 500), 1);  // unfilled rows stay transparent
}

TEST_F(UnitIcons, SmallThreeDHalvesEverything)
{
    write_figure("i00000o", 60, 30, 0x101010);
    write_sheet("d3_bases", plat::Surface(56, 704, 0x202020));
    w.icon_tint[0] = w.icon_tint[1] = 1;
    // Mode 3 is set before the rebuild, which then halves the 60 x 30 picture to 5-pixel frames 15
    // rows high, and the 56 x 704 base sheet to 352 rows.
    set_view_metrics(d(), w, 3, 0);
    rebuild_3d_icon_resources(d(), w);
    const auto& t = d().icon_frame_table[1];
    EXPECT_EQ((std::array{t[0].frame_width, t[0].y, t[0].height}), (std::array{5, 0, 15}));
    EXPECT_EQ(d().d3_base_sheet.bitmap->h, 352);
    EXPECT_EQ(d().base_cell_width, 28);
    EXPECT_EQ(d().base_cell_height, 16);
}

TEST_F(UnitIcons, PictureAndFallbackMissingLeaveTheSlotAbsentAndDrawNothing)
{
    // Nothing on disk at all: every slot absent, no room taken, nothing drawn.
    CompositeBitmap strip = build_3d_icon_strip(d(), w, 0);
    // The strip is 1800 rows high here, against 900 with rich content off, so 1800 is the absent
    // mark.
    for (const IconFrame& e : d().icon_frame_table[0])
        EXPECT_EQ(e.y, 1800);
    d().icon_strips[0] = std::move(strip);
    add_unit(20, 0, {{0, 5}}, 5, 5);  // a headquarters: slot 211
    plat::Surface dc(80, 80, 0x777777);
    draw_3d_unit_icon(d(), w, dc, 20, 40, 40, 0);
    EXPECT_EQ(dc.px, plat::Surface(80, 80, 0x777777).px);

    // A figure whose first type lies outside the table draws nothing and reads nothing.
    write_figure("i00000g", 60, 30, 0x101010);
    // Slot 0 now has a picture, so an untouched surface below comes from the unit's slot being -1
    // and not from an empty strip.
    d().icon_strips[0] = build_3d_icon_strip(d(), w, 0);
    add_unit(21, 10, {{5000, 5}}, 6, 6);
    EXPECT_EQ(get_unit_picture_slot(w, 21), -1);
    draw_3d_unit_icon(d(), w, dc, 21, 40, 40, 0);
    EXPECT_EQ(dc.px, plat::Surface(80, 80, 0x777777).px);
}

}  // namespace
