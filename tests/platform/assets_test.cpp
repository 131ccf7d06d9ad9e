/*
 * Holds the picture files and settings of the game folder to what the program expects of them. A
 * table of sheets drives the first test, which decodes each file and hunts for pure white pixels
 * outside the places the table allows. The second test cuts the two font sheets into cells and
 * compares the glyph shapes, and the third compares the cursor and icon files with the pictures
 * built into the program, then follows the registry file to the install path. The tests share only
 * the two folder paths and need no order among themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "platform/bmp.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace plat {
namespace {

const std::string game = ASHFALL_DATA_DIR;
const std::string graphics = game + "/graphics/";

// Where a sheet may hold pure white: nowhere, everywhere (composite sheets and keyed icons),
// or only inside one rectangle.
enum class White { none, anywhere, inside };

// One expected file. `where` counts only with White::inside, and its numbers are edges, not a
// size: {264, 0, 792, 17} ends at the right edge of a sheet 792 wide.
struct Sheet {
    const char* name;
    int w, h;
    White white;
    Rect where = {};
};

const Sheet sheets[] = {
    {"browntexture_800", 800, 600, White::none},
    {"browntexture_1152", 1152, 864, White::none},
    {"browntexture256", 800, 600, White::none},
    {"brownframe256", 98, 162, White::inside, Rect{0, 110, 98, 162}},
    {"blackframe256", 98, 162, White::inside, Rect{0, 110, 98, 162}},
    {"standardbuttons256", 550, 275, White::inside, Rect{25, 0, 75, 25}},
    {"widebuttons", 220, 209, White::inside, Rect{55, 0, 165, 19}},
    {"widetextbuttons", 408, 68, White::inside, Rect{136, 0, 408, 17}},
    {"doublewidetextbuttons", 792, 68, White::inside, Rect{264, 0, 792, 17}},
    {"flags", 85, 475, White::none},
    {"s_flags", 43, 237, White::none},
    {"unitview", 60, 60, White::anywhere},
    {"numbers", 262, 802, White::none},
    {"bk_open", 152, 102, White::none},
    {"bk_arid", 152, 102, White::none},
    {"bk_sandy", 152, 102, White::none},
    {"bk_sandy_rough", 152, 102, White::none},
    {"bk_hills", 152, 102, White::none},
    {"bk_mountains", 152, 102, White::none},
    {"bk_mountains_impassable", 152, 102, White::none},
    {"bk_marsh", 152, 102, White::none},
    {"bk_marsh_flooded", 152, 102, White::none},
    {"bk_water_shallow", 152, 102, White::none},
    {"bk_water_deep", 152, 102, White::none},
    {"bk_cultivated", 152, 102, White::anywhere},
    {"bk_urban_light", 152, 102, White::anywhere},
    {"bk_urban_heavy", 152, 102, White::anywhere},
    {"bk_urban_light_ruin", 152, 102, White::anywhere},
    {"bk_urban_heavy_ruin", 152, 102, White::anywhere},
    {"bk_river", 152, 102, White::anywhere},
    {"bk_forest", 152, 102, White::anywhere},
    {"bk_road", 152, 102, White::anywhere},
    {"bk_road_improved", 152, 102, White::anywhere},
    {"bk_railroad", 152, 102, White::anywhere},
    {"arrowheads", 10, 80, White::anywhere},
    {"qenfont", 315, 72, White::anywhere},
    {"qenboldfont", 315, 72, White::anywhere},
    {"screws", 64, 16, White::anywhere},
    {"microtiles_h_urban", 16, 16, White::none},
    {"microtiles_hills", 16, 16, White::none},
    {"microtiles_l_urban", 16, 16, White::none},
    {"microtiles_marsh", 16, 16, White::none},
    {"microtiles_misc", 16, 16, White::none},
    {"microtiles_mountain", 16, 16, White::none},
    {"microtiles_sandy", 16, 16, White::none},
    {"microtiles_water", 16, 16, White::none},
    {"equipment256", 864, 173, White::anywhere},
    {"combatviewstuff", 47, 72, White::anywhere},
    {"panthers256", 580, 276, White::none},
    {"qen_about", 256, 256, White::none},
    {"news", 592, 312, White::none},
    {"reinforcements", 592, 312, White::none},
    {"replacements", 592, 312, White::none},
    {"ts_bitmap", 256, 256, White::anywhere},
    {"Border Crossing", 256, 256, White::anywhere},
    {"Harrow Gap", 256, 256, White::anywhere},
    {"Grand Campaign", 256, 256, White::anywhere},
};

// The ASSERT lines end the whole test at the first sheet that is missing, unreadable or of the
// wrong size, so later sheets then go unchecked; the EXPECT lines let the loop go on.
TEST(Assets, EverySheetReadsBackWithItsSizeAndWhiteOnlyWhereItMeansTransparent)
{
    for (const Sheet& s : sheets) {
        const auto bytes = read_file(graphics + s.name + ".bmp");
        ASSERT_TRUE(bytes) << s.name;
        BmpError why{};
        const auto dib = decode_bmp(*bytes, &why);
        ASSERT_TRUE(dib) << s.name << ": " << bmp_error_text(why);
        EXPECT_TRUE(dib->bpp == 8 || dib->bpp == 24) << s.name;
        if (dib->bpp == 8) {
            EXPECT_FALSE(dib->table.empty()) << s.name;
        }
        const Surface p = dib_to_surface(*dib);
        ASSERT_EQ(p.w, s.w) << s.name;
        ASSERT_EQ(p.h, s.h) << s.name;
        int stray = 0, whites = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (p.at(x, y) == rgb_white) {
                    ++whites;
                    // Adds one when the white pixel is not allowed. In standardbuttons256 white at
                    // (30, 10) lies inside the rectangle and adds nothing, while white at (80, 10)
                    // is stray. With White::anywhere neither half holds, so the count stays 0.
                    stray += s.white == White::none || (s.white == White::inside && !s.where.contains({x, y}));
                }
        EXPECT_EQ(stray, 0) << s.name;
        // No stray white would also be true of a sheet without any white, so the rectangle must
        // hold at least one such pixel.
        if (s.white == White::inside) {
            EXPECT_GT(whites, 0) << s.name;
        }
    }
}

TEST(Assets, TheFontsDrawEveryPrintableCharacterDistinctlyInTheirCells)
{
    for (const char* name : {"qenfont", "qenboldfont"}) {
        const auto sheet = load_bmp_file(graphics + name + ".bmp");
        ASSERT_TRUE(sheet) << name;
        // Shapes met so far in this font. The set starts afresh for each sheet, so the two fonts
        // may share a shape.
        std::set<std::array<bool, 64>> seen;
        for (int c = 0; c < 280; ++c) {
            // Cells run 35 to a row, 8 rows, with a pitch of 9 pixels: one of gap, then 8 of
            // glyph. Character 65 is column 30, row 1, so its glyph starts at (271, 10).
            const int col = c % 35, row = c / 35;
            std::array<bool, 64> g{};
            for (int i = 0; i < 64; ++i)
                g[size_t(i)] = sheet->at(9 * col + 1 + i % 8, 9 * row + 1 + i / 8) != rgb_white;
            const bool blank = std::all_of(g.begin(), g.end(), [](bool b) { return !b; });
            // Characters 0, 32 and 255 to 279 must be blank. They skip the set below, where their
            // equal empty shapes would count as duplicates.
            if (c == 0 || c == 32 || c >= 255) {
                EXPECT_TRUE(blank) << name << " " << c;
                continue;
            }
            EXPECT_FALSE(blank) << name << " " << c;
            EXPECT_TRUE(seen.insert(g).second) << name << ": character " << c << " looks like an earlier one";
        }
        // The gaps between cells stay empty, so no glyph runs into its neighbour.
        for (int y = 0; y < 72; y += 9)
            for (int x = 0; x < 315; ++x)
                EXPECT_EQ(sheet->at(x, y), rgb_white) << name << " row " << y;
    }
}

TEST(Assets, CursorsIconHelpAndSettingsOfTheGameFolder)
{
    // Steps through the ids as integers, so the values from north to box must stay without holes,
    // and a new cursor must fall between them to be checked here.
    for (int i = int(CursorId::north); i <= int(CursorId::box); ++i) {
        const CursorId id = CursorId(i);
        const auto p = load_bmp_file(graphics + cursor_resource_name(id) + ".bmp");
        ASSERT_TRUE(p) << cursor_resource_name(id);
        // A changed picture has to change in both places, the file and the built-in copy, or this
        // fails.
        EXPECT_EQ(p->px, cursor_picture(id).px) << cursor_resource_name(id);
    }
    const auto icon = load_bmp_file(graphics + "ASHFALL_ICO.bmp");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->px, program_icon().px);
    EXPECT_TRUE(file_exists(game + "/Harnox.hlp"));
    EXPECT_TRUE(resolve_ci(game + "/SAVES"));
    EXPECT_TRUE(resolve_ci(game + "/SCENARIOS"));
    const auto reg = Registry::load(game + "/registry.ini");
    ASSERT_TRUE(reg);
    const InstallPaths paths = read_install_paths(*reg);
    ASSERT_TRUE(paths.game_path);
    // Looks for the help file again, this time through the path the registry gives, which shows
    // that the path leads to a real game folder and is not just present.
    EXPECT_TRUE(file_exists(*paths.game_path + "/Harnox.hlp"));
}

}  // namespace
}  // namespace plat
