/*
 * Checks the generated bitmaps against the cell layouts that the drawing code reads from them. The
 * picture helper loads each sheet from the data folder, and the tests compare its size with the
 * tile metrics of a view mode or look at its pixels. White, 0xFFFFFF, counts as transparent in the
 * pixel checks. No display or world is set up, so a failure here points at the bitmap files, their
 * names or the metrics.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "platform/bmp.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "test_environment.h"

namespace {

// The generated pictures: the cell layouts the drawing code reads.
plat::Surface picture(const std::string& name)
{
    // A sheet that can't be loaded is reported with the loader's message and replaced by an empty
    // Surface, so size checks in the caller still run and fail as well.
    std::string error;
    auto s = plat::load_bmp_file(data_dir() + "/graphics/" + name + ".bmp", &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : plat::Surface();
}

TEST(MapPictures, TerrainAndFeatureSheetsHaveTheCellLayoutOfTheirMode)
{
    for (int mode = 0; mode < 4; ++mode) {
        const ViewMetrics m = view_metrics_of(mode);
        for (int id = 0; id <= 34; ++id) {
            // These sheets are 10 tiles wide and 8 high in exact multiples, because a cell is
            // found by multiplying its column and row by the tile size.
            const plat::Surface s = picture(terrain_sheet_name(id, mode));
            EXPECT_EQ(s.w, 10 * m.tile_width) << terrain_sheet_name(id, mode);
            EXPECT_EQ(s.h, 8 * m.tile_height) << terrain_sheet_name(id, mode);
        }
        for (int id : {TILE_SNOW, TILE_MUD, TILE_FROZEN}) {
            // The small views are skipped for the snow, mud and frozen sheets, so no such files
            // are demanded for them.
            if (is_small_view(mode))
                continue;
            const plat::Surface s = picture(terrain_sheet_name(id, mode));
            EXPECT_EQ(s.w, 10 * m.tile_width);
        }
        const plat::Surface borders = picture(terrain_sheet_name(TILE_BORDERS, mode));
        // For borders, arrows and the single-tile sheets the sizes are lower bounds: a larger
        // bitmap still contains the cells.
        EXPECT_GE(borders.w, 3 * m.tile_width);
        EXPECT_GE(borders.h, 6 * m.tile_height);
        const plat::Surface arrows = picture(terrain_sheet_name(TILE_ROUTE_ARROWS, mode));
        EXPECT_GE(arrows.w, 6 * m.tile_width);
        EXPECT_GE(arrows.h, 8 * m.tile_height);
        for (int id : {TILE_GRID, TILE_SELECTION, TILE_FORMATION_HIGHLIGHT}) {
            const plat::Surface s = picture(terrain_sheet_name(id, mode));
            EXPECT_GE(s.w, m.tile_width);
            EXPECT_GE(s.h, m.tile_height);
        }
    }
}

TEST(MapPictures, SupplyMarksLieInsideTheCellsOfBothModesThatShareTheSheet)
{
    for (int small = 0; small < 2; ++small) {
        // Modes 0 and 2 share one supply sheet, modes 1 and 3 the other. A mark must therefore
        // fall into the same row whether it is cut with the tile height of a or of b.
        const ViewMetrics a = view_metrics_of(small ? 1 : 0), b = view_metrics_of(small ? 3 : 2);
        const plat::Surface s = picture(terrain_sheet_name(TILE_SUPPLY, small ? 1 : 0));
        ASSERT_EQ(terrain_sheet_name(TILE_SUPPLY, small ? 1 : 0), terrain_sheet_name(TILE_SUPPLY, small ? 3 : 2));
        std::array<int, 3> marks{};
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                if (s.at(x, y) == 0xFFFFFF)
                    continue;
                const int row = y / a.tile_height;
                // This has to stop the test, since row is used below as an index into the three
                // counters.
                ASSERT_LT(row, 3) << x << "," << y;
                EXPECT_EQ(y / b.tile_height, row) << x << "," << y;
                // The narrower of the two tiles sets the limit, otherwise one mode would cut the
                // mark off.
                EXPECT_LT(x, std::min(a.tile_width, b.tile_width)) << x << "," << y;
                ++marks[size_t(row)];
            }
        for (int n : marks)
            EXPECT_GT(n, 0);
    }
}

TEST(MapPictures, GroundKindsAreToldApartInEveryMode)
{
    // The mean colour of the first area variant of each ground kind.
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int mode = 0; mode < 4; ++mode) {
        const ViewMetrics m = view_metrics_of(mode);
        std::vector<std::array<int, 3>> means;
        for (int k : kinds) {
            const plat::Surface s = picture(terrain_sheet_name(k, mode));
            std::array<long, 3> sum{};
            long n = 0;
            // The sampled cell is column 8 of the sheet's first row, so x runs from 8 to 9 tile
            // widths while y stays within one tile height.
            for (int y = 0; y < m.tile_height; ++y)
                for (int x = 8 * m.tile_width; x < 9 * m.tile_width; ++x) {
                    const uint32_t c = s.at(x, y);
                    if (c == 0xFFFFFF)
                        continue;
                    // Red is taken without a mask, which relies on the top byte of the pixel being
                    // zero.
                    sum[0] += c >> 16, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF, ++n;
                }
            // An entirely transparent cell would make the divisions below divide by zero.
            ASSERT_GT(n, 0) << k;
            means.push_back({int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)});
        }
        for (size_t i = 0; i < means.size(); ++i)
            for (size_t j = i + 1; j < means.size(); ++j) {
                // The distance is the sum of the three channel differences. Means of (100, 120,
                // 80) and (104, 124, 84) are 12 apart and fail, because more than 12 is required.
                const int d = std::abs(means[i][0] - means[j][0]) + std::abs(means[i][1] - means[j][1]) +
                              std::abs(means[i][2] - means[j][2]);
                EXPECT_GT(d, 12) << "mode " << mode << ": kinds " << kinds[i] << " and " << kinds[j];
            }
    }
}

TEST(MapPictures, IconSetsFiguresAndBases)
{
    // The step of 27 takes a sample of the colour sets instead of loading them all.
    for (int k = 0; k < colour_set_count; k += 27) {
        const plat::Surface large = picture(icon_set_file_name(k, false));
        EXPECT_EQ(large.w, 496);
        EXPECT_EQ(large.h, 248);
        const plat::Surface small = picture(icon_set_file_name(k, true));
        EXPECT_EQ(small.w, 272);
        EXPECT_EQ(small.h, 128);
        // Outside the mini icons the small cells are transparent.
        EXPECT_EQ(small.at(17 * 5 + 1, 16 * 2 + 1), 0xFFFFFFu);
    }
    for (int tint = 0; tint < 4; ++tint) {
        int total = 0;
        for (int slot = 0; slot < picture_slot_count; ++slot) {
            const plat::Surface s = picture(picture_file_name(slot, tint));
            EXPECT_LE(s.w, strip_width) << picture_file_name(slot, tint);
            // The width must divide evenly into six, or equal parts of the picture would not start
            // on whole pixels.
            EXPECT_EQ(s.w % 6, 0) << picture_file_name(slot, tint);
            EXPECT_GE(s.h, 30);
            EXPECT_LE(s.h, 44);
            total += s.h;
        }
        // Forty different figures of a force fit the strip.
        EXPECT_LE(total / picture_slot_count * 40, 1800) << tint;
    }
    const plat::Surface bases = picture("d3_bases");
    EXPECT_EQ(bases.w, 56);
    EXPECT_EQ(bases.h, 704);
}

}  // namespace
