/*
 * Checks which terrain sheets are loaded for a map, a program mode and a view mode, and what
 * becomes of the old set when the view changes. The tests write a few plain sheets, load or
 * switch, and then look at the names asked for, the files read, the log lines and the bitmaps in
 * the slots. Most names have no file behind them, which is enough for tests of the choice and
 * order of sheets. Reading a record also empties it, so each check covers only what happened since
 * the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "map_drawing_fixture.h"
#include "shell/terrain_tiles.h"

namespace {

bool contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

class TerrainTiles : public MapDrawTest {};

TEST_F(TerrainTiles, PlayLoadsOnlyTheTerrainOnTheMapTheEditorLoadsEverything)
{
    // Marsh alone on the map still brings in the flooded marsh sheet, while hills, which are not
    // on the map, are left out.
    at(3, 4).set_terrain(8, 63);  // marsh without flooded marsh
    load_terrain_tiles(d(), w);
    std::vector<std::string> names = opened();
    EXPECT_FALSE(contains(names, "tiles_hills"));
    EXPECT_TRUE(contains(names, "tiles_floodedmarsh"));
    EXPECT_TRUE(contains(names, "tiles_marsh"));
    EXPECT_TRUE(contains(names, "tiles_road"));
    EXPECT_TRUE(contains(names, "tiles_snow"));
    EXPECT_FALSE(contains(names, "tiles_arid"));
    // The misc sheet first, the features last, in the order of the set.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "tiles_misc");
    EXPECT_EQ(names.back(), "movement_arrows");
    EXPECT_LT(std::find(names.begin(), names.end(), "tiles_floodedmarsh"),
              std::find(names.begin(), names.end(), "tiles_marsh"));

    // In the editor a user can place terrain the map does not have yet, so the same map now needs
    // all 44 sheets.
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    load_terrain_tiles(d(), w);
    names = opened();
    EXPECT_TRUE(contains(names, "tiles_hills"));
    EXPECT_TRUE(contains(names, "tiles_arid"));
    EXPECT_EQ(names.size(), 44u);
}

TEST_F(TerrainTiles, WithoutRichContentNoRuinsNoWeatherAndRuinsComeFromTheUrbanSheets)
{
    // Only the two urban sheets get a file, so a loaded slot can only have come from them.
    plat::Surface s(510, 352, 0x123456);
    write_sheet("tiles_l_urban", s);
    write_sheet("tiles_h_urban", s);
    d().rich_content_enabled = 0;
    load_terrain_tiles(d(), w);
    const std::vector<std::string> names = opened();
    for (const char* n : {"tiles_rl_urban", "tiles_rh_urban", "tiles_snow", "tiles_mud", "tiles_frozen"})
        EXPECT_FALSE(contains(names, n)) << n;
    // The addresses are compared: terrain 16 and 17 must hand back the very slots of 14 and 15,
    // not copies of them.
    EXPECT_EQ(&get_terrain_tile(d(), 16), &get_terrain_tile(d(), 14));
    EXPECT_EQ(&get_terrain_tile(d(), 17), &get_terrain_tile(d(), 15));
    EXPECT_TRUE(get_terrain_tile(d(), 16).loaded());
    EXPECT_FALSE(get_terrain_tile(d(), 5).loaded());
}

TEST_F(TerrainTiles, SmallThreeDNamesAndTheSwitchKeepsTheOldSetAside)
{
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    plat::Surface s(510, 352, 0x123456);
    write_sheet("tiles_hills", s);
    write_sheet("tiles_misc", s);
    load_terrain_tiles(d(), w);
    // Clears the lines of the first load, so the log starts with what the switch itself does.
    log.clear();
    set_view_metrics(d(), w, 1, 1);
    // The loaded sheets are kept for a switch back, not deleted; the small set is asked first.
    ASSERT_FALSE(log.empty());
    for (const std::string& l : log)
        EXPECT_EQ(l.rfind("Delete composite bitmap", 0), std::string::npos) << l;
    EXPECT_NE(log[0].find("s_tiles_misc"), std::string::npos) << log[0];
    std::vector<std::string> names = opened();
    // The small flat set has no snow sheet, so none is asked for even in the editor.
    EXPECT_FALSE(contains(names, "s_tiles_snow"));
    EXPECT_TRUE(contains(names, "s_supply"));
    EXPECT_TRUE(contains(names, "s_borders"));

    set_view_metrics(d(), w, 3, 1);
    names = opened();
    // The view with depth has its own mountain and impassable names, so a prefix on the flat name
    // is not enough.
    EXPECT_TRUE(contains(names, "s_d3_tiles_mountains3d"));
    EXPECT_TRUE(contains(names, "s_d3_tiles_impassable3d"));
    EXPECT_FALSE(contains(names, "s_d3_tiles_mountainous"));
    // The supply sheet carries only the size prefix: the small depth view shares s_supply with the
    // small flat view, and the large one shares supply.
    EXPECT_TRUE(contains(names, "s_supply"));
    EXPECT_TRUE(contains(names, "s_d3_movement_arrows"));
    set_view_metrics(d(), w, 2, 1);
    names = opened();
    EXPECT_TRUE(contains(names, "supply"));
    EXPECT_TRUE(contains(names, "d3_tiles_frozen"));
}

TEST_F(TerrainTiles, ASwitchBackTakesTheSetLeftUnlessItsFileChanged)
{
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    write_sheet("tiles_hills", plat::Surface(510, 352, 0x123456));
    write_sheet("tiles_misc", plat::Surface(510, 352, 0x123456));
    write_sheet("s_tiles_misc", plat::Surface(270, 192, 0x123456));
    set_view_metrics(d(), w, 0, 1);
    // Kept as an identity: finding the same address after two switches proves that the bitmap was
    // set aside and not read again.
    const plat::Surface* hills = get_terrain_tile(d(), 5).bitmap.get();
    set_view_metrics(d(), w, 1, 1);
    const plat::Surface* small_misc = get_terrain_tile(d(), 0).bitmap.get();
    // Same size, other pixels: only the bytes tell the new file from the old.
    write_sheet("tiles_misc", plat::Surface(510, 352, 0x654321));
    // The result is dropped; the call empties the record, so the next one lists only what the
    // switch back reads.
    loaded();

    set_view_metrics(d(), w, 0, 1);
    // Only the changed file is read; hills comes from the set put aside.
    EXPECT_EQ(loaded(), std::vector<std::string>{"tiles_misc"});
    EXPECT_EQ(get_terrain_tile(d(), 5).bitmap.get(), hills);
    ASSERT_TRUE(get_terrain_tile(d(), 0).loaded());
    EXPECT_EQ(get_terrain_tile(d(), 0).bitmap->at(3, 3), 0x654321u);
    // A sheet the caller put in a slot itself is never taken for a file's.
    d().terrain_tiles[5] = load_composite_bitmap(d(), "tiles_misc");
    // This switch puts the caller's sheet aside with the rest of the large set, and the next one
    // has to refuse it.
    set_view_metrics(d(), w, 1, 1);
    EXPECT_EQ(get_terrain_tile(d(), 0).bitmap.get(), small_misc);
    set_view_metrics(d(), w, 0, 1);
    ASSERT_TRUE(get_terrain_tile(d(), 5).loaded());
    // The colour tells the two apart: the hills file is 0x123456, while the sheet put in by hand
    // came from the rewritten misc file with 0x654321.
    EXPECT_EQ(get_terrain_tile(d(), 5).bitmap->at(3, 3), 0x123456u);

    // Only the set left last is kept: two switches on, the small set is read again.
    set_view_metrics(d(), w, 2, 1);
    // Going to mode 2 puts the mode 0 set aside and drops the small one; going to mode 3 drops
    // mode 0 in its turn.
    set_view_metrics(d(), w, 3, 1);
    loaded();
    set_view_metrics(d(), w, 1, 1);
    EXPECT_EQ(loaded(), std::vector<std::string>{"s_tiles_misc"});
    // Deleting the set deletes the kept one too: the large set's two sheets and the small one.
    set_view_metrics(d(), w, 0, 1);
    // Cleared after the switch, so that only deletions made by the next call are counted.
    log.clear();
    delete_terrain_tiles(d());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("Delete composite bitmap", 0) == 0; }),
              3);
    EXPECT_TRUE(d().spare_terrain_tiles.empty());
}

TEST_F(TerrainTiles, UnknownModeIsModeZeroForMetricsAndSheetsAlike)
{
    struct Row {
        int mode, width, height, column, row;
    };
    // The last two rows are modes outside 1 to 3 and must give the figures of mode 0.
    const Row rows[] = {{0, 51, 44, 40, 44}, {1, 27, 24, 21, 24}, {2, 101, 42, 78, 42},
                        {3, 51, 22, 41, 22}, {7, 51, 44, 40, 44}, {-1, 51, 44, 40, 44}};
    for (const Row& r : rows) {
        set_view_metrics(d(), w, r.mode, 1);
        const ViewSettings& v = view_settings();
        // The corrected mode is what gets stored, so code that reads the setting later does not
        // meet 7 or -1.
        EXPECT_EQ(v.map_view_mode, r.mode >= 1 && r.mode <= 3 ? r.mode : 0) << r.mode;
        EXPECT_EQ(d().hex_tile_width, r.width);
        EXPECT_EQ(d().hex_tile_height, r.height);
        EXPECT_EQ(v.hex_column_pitch, r.column);
        EXPECT_EQ(v.hex_row_pitch, r.row);
        // The overlap is what the tile's width exceeds the column pitch by, for mode 0 51 - 40 =
        // 11.
        EXPECT_EQ(v.hex_tile_overlap, r.width - r.column);
        // Only whole columns and rows of the 400 by 300 view count: 400 / 21 gives 19 and 300 / 44
        // gives 6.
        EXPECT_EQ(v.visible_columns, 400 / r.column);
        EXPECT_EQ(v.visible_rows, 300 / r.row);
        const std::vector<std::string> names = opened();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), terrain_sheet_name(0, r.mode)) << r.mode;
    }
    EXPECT_EQ(terrain_sheet_name(0, 7), "tiles_misc");
}

}  // namespace
