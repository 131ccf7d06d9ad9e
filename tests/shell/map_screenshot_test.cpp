/*
 * Draws one fixed map in the four view modes and compares each picture pixel by pixel with a
 * stored bitmap. SetUp prepares the display, paints the map and loads the unit icons; the test
 * then sets the metrics of a mode, rebuilds the 3d icons and draws into a surface of its own. A
 * change to the painted map, the area size or the view origin changes the pictures, so the stored
 * bitmaps have to be written again with it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "map_drawing_fixture.h"
#include "shell/hex_drawing.h"
#include "shell/interface_bitmaps.h"
#include "shell/unit_icons.h"
#include "test_environment.h"
#include "world/geometry.h"
#include "world/ownership.h"

namespace {

// A small map with every kind of ground, the linear features, water, a town, both forces
// and a stack, drawn in each view mode from the generated pictures and compared with the
// reviewed pictures in tests/shell/reference. ASHFALL_WRITE_REFERENCE=1 writes new ones.
class MapScreenshot : public MapDrawTest {
protected:
    void SetUp() override
    {
        MapDrawTest::SetUp();
        display = make_display(backend, data_dir() + "/graphics/");
        backend.set_display_info({800, 600, 32});
        ASSERT_EQ(load_interface_bitmaps(d()), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.game_options[OPTION_FOG_OF_WAR] = 0;
        // The map is painted before the icon sets are loaded, because paint_map sets the units and
        // the icon tint in the world that the loader is given.
        paint_map();
        load_unit_icon_sets(d(), w, 0);
    }
    // Joins the listed hexes into one road, river or rail line. Neighbouring entries must be
    // adjacent hexes, since a direction is worked out between them. For {7,0}, {7,1}, {7,2} the
    // middle hex gets two sides and each end one.
    void line_of(int kind, std::initializer_list<std::pair<int, int>> hexes)
    {
        // Each hex gets the sides toward its neighbours on the line.
        std::vector<std::pair<int, int>> h(hexes);
        for (size_t i = 0; i < h.size(); ++i) {
            int mask = 0;
            // For the first hex i - 1 wraps round to the largest size_t, so the single test j <
            // h.size() covers both ends of the line.
            for (size_t j : {i - 1, i + 1})
                if (j < h.size())
                    mask |=
                        get_hexside_of_direction(get_hex_direction(h[j].first, h[j].second, h[i].first, h[i].second));
            // The old mask is kept and added to, so a second line of the same kind through this
            // hex would not erase the first.
            at(h[i].first, h[i].second).set_terrain(kind, uint8_t(at(h[i].first, h[i].second).terrain(kind) | mask));
        }
    }
    void paint_map()
    {
        const int ground[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                // The ground changes every two columns and every three rows. Hex (5, 4) gives 2 +
                // 1 = 3 and so kind 3; at (19, 19) the sum 9 + 6 = 15 wraps to 3 as well. Kind 0
                // sets nothing.
                const int g = ground[(x / 2 + y / 3) % 12];
                if (g)
                    at(x, y).set_terrain(g, 63);
                set_hex_owner(w, x, y, x < 7 ? 0 : 1);
            }
        for (int y = 0; y <= 19; ++y)
            for (int x = 9; x <= 10; ++x) {
                // The ground kinds painted above are cleared first, because setting kind 10 does
                // not by itself take the others away here.
                for (int k = 1; k <= 13; ++k)
                    at(x, y).set_terrain(k, 0);
                at(x, y).set_terrain(10, 63);
            }
        for (int x = 0; x <= 3; ++x)
            for (int y = 6; y <= 8; ++y)
                at(x, y).set_terrain(27, 63);
        at(5, 3).set_terrain(14, 63);
        at(6, 3).set_terrain(15, 63);
        at(5, 4).set_terrain(26, 63);
        line_of(22, {{1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 3}, {3, 4}, {4, 4}, {4, 5}});
        line_of(31, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}});
        line_of(33, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}});
        line_of(19, {{7, 0}, {7, 1}, {7, 2}});
        // Two of the six side bits, bits 0 and 3, where 63 would set all six.
        at(8, 6).set_terrain(30, 1 | 8);
        at(2, 2).flags |= HEX_AIRFIELD;
        view_settings().possession_view = 2;
        const int infantry =
            find_type([](uint32_t f) { return (f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)) == 0; });
        add_unit(10, 10, {{infantry, 20}}, 2, 4);
        // Units 11, 12 and 13 share hex (3, 2), which is also the selected hex, so the stack and
        // the selection marker are drawn together.
        add_unit(11, 3, {{infantry, 20}}, 3, 2);
        add_unit(12, 16, {{infantry, 20}}, 3, 2);
        add_unit(13, 21, {{infantry, 20}}, 3, 2);
        add_unit(2010, 20 * 128 + 3, {{infantry, 20}}, 8, 4);
        add_unit(2011, 20 * 128 + 10, {{infantry, 20}}, 11, 2);
        for (int u : {10, 11, 12, 13, 2010, 2011})
            w.units[u].size = 5;
        w.icon_tint[1] = 2;
        w.selected_hex[0] = 3, w.selected_hex[1] = 2;
        // A label crossing several hexes, drawn piece by piece by each of them.
        for (place_name& p : w.place_names)
            p.x = 999;
        w.place_names[3] = {5, 4, "Vellmar Crossing"};
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).visibility = HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
    }
};

TEST_F(MapScreenshot, EachViewModeMatchesItsReviewedPicture)
{
    for (int mode = 0; mode < 4; ++mode) {
        int* a = view_settings().map_area_rect;
        a[0] = 0, a[1] = 0, a[2] = 360, a[3] = 260;
        set_view_metrics(d(), w, mode, 1);
        rebuild_3d_icon_resources(d(), w);
        view_settings().view_origin[0] = view_settings().view_origin[1] = 0;
        plat::Surface shot(360, 260, 0);
        shot.clip = shot.bounds();
        draw_map_area(d(), w, shot);

        const std::string name = "map_mode" + std::to_string(mode);
        const std::string reference = source_dir() + "/tests/shell/reference/" + name + ".bmp";
        // With the switch set, the reference is written first and then read back below, so that
        // run compares the picture with its own copy.
        if (const char* e = std::getenv("ASHFALL_WRITE_REFERENCE"); e && *e == '1') {
            toolkit_test::write_bytes(reference, plat::encode_bmp(shot, 24));
            plat::write_png(shot, data_dir() + "/" + name + "_reference.png");
        }
        std::string error;
        auto want = plat::load_bmp_file(reference, &error);
        ASSERT_TRUE(want) << error;
        // Size and pixels must match exactly, with no tolerance. A difference leaves the drawn
        // picture on disk, and the loop goes on to the next mode.
        const bool same = want->w == shot.w && want->h == shot.h && want->px == shot.px;
        if (!same)
            plat::write_png(shot, data_dir() + "/" + name + "_actual.png");
        EXPECT_TRUE(same) << "see " << data_dir() << "/" << name << "_actual.png";
    }
}

}  // namespace
