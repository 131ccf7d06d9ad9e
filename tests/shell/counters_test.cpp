#include <gtest/gtest.h>

#include <set>

#include "map_drawing_fixture.h"
#include "shell/counters.h"
#include "shell/unit_icons.h"
#include "world/mobility.h"

using toolkit_test::coordinate_sheet;
using toolkit_test::pair_of;
using toolkit_test::source_of;

namespace {

// Counters drawn from sheets whose every pixel names its source, so each mark on the
// counter says which piece of which sheet it is.
class Counters : public MapDrawTest {
protected:
    void SetUp() override
    {
        MapDrawTest::SetUp();
        d().numbers_sheet = std::make_unique<plat::Surface>(coordinate_sheet(262, 802));
        d().large_icon_sets[0] = pair_of(coordinate_sheet(496, 248));
        d().large_icon_sets[24] = pair_of(coordinate_sheet(496, 248));
        d().arrowheads_sheet = pair_of(coordinate_sheet(10, 80));
        w.formations[0][0].units[0] = 100;
        w.formations[0][0].status = FORMATION_STATUS_READY;
        w.formations[1][0].units[0] = 2100;
        w.formations[1][0].status = FORMATION_STATUS_READY;
        own = add_unit(100, 10, {{infantry_type(), 10}}, 5, 5);
        enemy = add_unit(2100, 10, {{infantry_type(), 10}}, 6, 6);
        w.units[own].size = w.units[enemy].size = 4;
        w.units[own].emphasis = w.units[enemy].emphasis = 1;
        w.units[own].status = w.units[enemy].status = UNIT_STATUS_DEFENDING;
    }
    static int infantry_type()
    {
        return find_type([](uint32_t f) { return (f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)) == 0; });
    }
    // Draws the counter at (10, 10) on a white surface; the sources seen at the given offsets.
    plat::Point piece_at(int unit, int dx, int dy, int details = 1)
    {
        plat::Surface dc(60, 60, 0xFFFFFF);
        draw_unit_counter(d(), w, dc, unit, 10, 10, details, 0);
        const uint32_t c = dc.at(10 + dx, 10 + dy);
        return c == 0xFFFFFF ? plat::Point{-1, -1} : source_of(c);
    }
    // The source seen at an offset when the counter's own cell lies there.
    static plat::Point cell(int t, int dx, int dy) { return {31 * (t % 16) + dx, 31 * (t / 16) + dy}; }
    int own = 0, enemy = 0;
};

TEST_F(Counters, MarksByOwnerModeAndState)
{
    const int r = counter_digit_row(0);
    view_settings().unit_icon_view = 0;  // no figures over the bar's row
    // Own unit in play: size, posture, dot, two emphasis marks, no bar (ready).
    EXPECT_EQ(piece_at(own, 6, 3), (plat::Point{60 + 19 * 4, r + 1}));
    EXPECT_EQ(piece_at(own, 26, 13), (plat::Point{244, r + 1}));
    EXPECT_EQ(piece_at(own, 26, 4).y, 771);
    EXPECT_EQ(piece_at(own, 2, 11), (plat::Point{232, r + 2}));
    EXPECT_EQ(piece_at(own, 2, 15), (plat::Point{232, r + 2}));
    EXPECT_EQ(piece_at(own, 3, 23), cell(10, 3, 23));

    // The enemy in play: symbol, size and posture only.
    EXPECT_EQ(piece_at(enemy, 6, 3), (plat::Point{60 + 19 * 4, r + 1}));
    EXPECT_EQ(piece_at(enemy, 26, 13), (plat::Point{244, r + 1}));
    EXPECT_EQ(piece_at(enemy, 26, 4), cell(10, 26, 4));
    EXPECT_EQ(piece_at(enemy, 2, 11), cell(10, 2, 11));

    // After the game everything shows, but the arrowhead only for the viewing force's own.
    w.game_over = 1;
    EXPECT_EQ(piece_at(enemy, 26, 4).y, 771);
    EXPECT_EQ(piece_at(enemy, 2, 11), (plat::Point{232, r + 2}));
    w.units[enemy].status = UNIT_STATUS_ATTACK;
    w.units[enemy].target_x = 6, w.units[enemy].target_y = 5;
    EXPECT_EQ(piece_at(enemy, 10, 1), cell(10, 10, 1));
    w.game_over = 0;

    // Unit visibility off: symbol and size mark only.
    view_settings().unit_visibility_view = 0;
    EXPECT_EQ(piece_at(own, 6, 3), (plat::Point{60 + 19 * 4, r + 1}));
    EXPECT_EQ(piece_at(own, 26, 4), cell(10, 26, 4));
    view_settings().unit_visibility_view = 1;

    // A size beyond 8 draws no size mark rather than a piece of the posture marks.
    w.units[own].size = 9;
    EXPECT_EQ(piece_at(own, 6, 3), cell(10, 6, 3));
}

TEST_F(Counters, ReadinessBarsAndTheirDigits)
{
    view_settings().unit_icon_view = 2;
    w.units[own].status = UNIT_STATUS_ROUTED;
    EXPECT_EQ(get_counter_bar_kind(w, own), 1);
    EXPECT_EQ(piece_at(own, 3, 23), (plat::Point{10, 775}));
    // The movement digits come from row 796 over the bar.
    const plat::Point digit = piece_at(own, 13, 23);
    EXPECT_EQ(digit.y, 796);
    EXPECT_LT(digit.x, 60);

    w.units[own].status = UNIT_STATUS_MOBILE;
    w.formations[0][0].status = 0;
    EXPECT_EQ(get_counter_bar_kind(w, own), 2);
    EXPECT_EQ(piece_at(own, 3, 23), (plat::Point{35, 775}));
    EXPECT_GE(piece_at(own, 13, 23).x, 60);

    w.units[own].status = UNIT_STATUS_MOVING;
    EXPECT_EQ(get_counter_bar_kind(w, own), 0);

    // Deployment: the first bar for a formation with timed orders.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    w.units[own].status = UNIT_STATUS_MOBILE;
    w.formations[0][0].orders = FORMATION_ORDERS_HOLD;
    EXPECT_EQ(piece_at(own, 3, 23), (plat::Point{10, 775}));
    w.formations[0][0].orders = FORMATION_ORDERS_ATTACK;
    EXPECT_NE(piece_at(own, 3, 23), (plat::Point{10, 775}));
}

TEST_F(Counters, NumbersArePlacedByTheirLength)
{
    view_settings().unit_icon_view = 2;
    w.units[own].movement_left = 12;
    const int moves = get_unit_movement_allowance(w, own, 2);
    ASSERT_EQ(moves, 12) << "the allowance follows movement_left";
    const int r = counter_digit_row(0);
    EXPECT_EQ(piece_at(own, 10, 23), (plat::Point{6 * 1, r}));
    EXPECT_EQ(piece_at(own, 16, 23), (plat::Point{6 * 2, r}));
    view_settings().unit_icon_view = 0;
    EXPECT_EQ(piece_at(own, 10, 23), cell(10, 10, 23));
}

TEST_F(Counters, ShownTypeAndArrowhead)
{
    w.units[own].icon = 87;  // ski
    EXPECT_EQ(get_shown_unit_type(w, own), 10);
    take_off(own);
    EXPECT_EQ(get_shown_unit_type(w, own), 87);
    const int statuses[3][2] = {{21, 126}, {22, 127}, {23, 125}};
    for (const auto& s : statuses) {
        w.units[own].status = uint32_t(s[0]);
        EXPECT_EQ(get_shown_unit_type(w, own), s[1]);
    }
    add_unit(own, 10, {{infantry_type(), 10}}, 5, 5);
    w.units[own].status = UNIT_STATUS_ATTACK;
    struct Row {
        int tx, ty, px, py, cell_y;
    };
    // From (5, 5): N, NE, SE, S, SW, NW.
    const Row rows[] = {{5, 4, 10, 1, 0},   {6, 4, 20, 1, 10}, {6, 5, 20, 20, 30},
                        {5, 6, 10, 20, 40}, {4, 5, 1, 20, 50}, {4, 4, 1, 1, 70}};
    for (const Row& r : rows) {
        w.units[own].target_x = r.tx, w.units[own].target_y = r.ty;
        EXPECT_EQ(piece_at(own, r.px, r.py), (plat::Point{0, r.cell_y})) << r.tx << "," << r.ty;
    }
}

TEST_F(Counters, ThreeDFrameByFacing)
{
    d().icon_strips[0] = pair_of(coordinate_sheet(648, 100));
    d().icon_frame_table[0][211] = {20, 40, 30};
    add_unit(0, 0, {{infantry_type(), 1}}, 3, 3);  // a headquarters
    ASSERT_EQ(get_unit_picture_slot(w, 0), 211);
    const auto frame_at = [&](int fixed) {
        plat::Surface dc(100, 100, 0xFFFFFF);
        draw_3d_unit_icon(d(), w, dc, 0, 50, 50, fixed);
        return source_of(dc.at(40, 35));
    };
    EXPECT_EQ(frame_at(0), (plat::Point{5 * 20, 40}));
    EXPECT_EQ(frame_at(1), (plat::Point{4 * 20, 40}));
    w.units[0].flags |= UNIT_FLAG_FACING_SE;
    EXPECT_EQ(frame_at(0), (plat::Point{2 * 20, 40}));
}

}  // namespace
