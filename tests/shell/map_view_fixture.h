// A game on the rules' 20 x 20 map with mixed ground, roads, a river, water, towns and a few
// stacks of both forces, drawn from the generated pictures into a 632 x 434 back buffer
// whose map area does not start at the corner.
#pragma once

#include <random>

#include "map_drawing_fixture.h"
#include "shell/hex_drawing.h"
#include "shell/interface_bitmaps.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/unit_icons.h"
#include "test_environment.h"
#include "world/geometry.h"
#include "world/ownership.h"

// Tests choose a mode and an origin, call fresh_redraw to fill the map area, run the operation
// under test and compare map_area_pixels before and after with differing_pixels. Mode, origin and
// map area live in the global view settings, so a change made in the middle of a test holds until
// it is set again.
class MapViewTest : public MapDrawTest {
protected:
    void SetUp() override
    {
        MapDrawTest::SetUp();
        display = make_display(backend, data_dir() + "/graphics/");
        backend.set_display_info({800, 600, 32});
        ASSERT_EQ(load_interface_bitmaps(d()), 1);
        // The size must be set before create_back_buffer, which takes no size of its own.
        d().back_buffer_size = {632, 434};
        create_back_buffer(d());
        d().present_enabled = 1;
        // Loop and microview state are global, so they are reset here and again in TearDown to
        // keep switches such as noupdate from reaching another test.
        loop_state() = LoopState{};
        microview_state() = MicroviewState{};
        microview_state().panel = plat::Rect::xywh(464, 266, 160, 160);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.game_options[OPTION_FOG_OF_WAR] = 0;
        paint_map();
        load_unit_icon_sets(d(), w, 0);
        // The mode is set last, since it rebuilds the 3d icon resources from the world that
        // paint_map has filled.
        set_mode(0);
    }
    void TearDown() override
    {
        loop_state() = LoopState{};
        microview_state() = MicroviewState{};
        MapDrawTest::TearDown();
    }
    void set_mode(int mode)
    {
        int* a = view_settings().map_area_rect;
        // Left, top, width and height: the area covers x from 22 to 431 and y from 22 to 351.
        // Drawing that ignores the offset or the clipping therefore leaves visible traces in the
        // back buffer.
        a[0] = 22, a[1] = 22, a[2] = 410, a[3] = 330;
        set_view_metrics(d(), w, mode, 1);
        rebuild_3d_icon_resources(d(), w);
    }
    void set_origin(int x, int y)
    {
        view_settings().view_origin[0] = x;
        view_settings().view_origin[1] = y;
    }
    void paint_map()
    {
        // The fixed seed gives the same map on each run. The standard fixes the output of mt19937,
        // and the plain remainder avoids a library distribution, whose results may differ between
        // platforms. An added or removed pick call shifts the ground and features of the hexes
        // after it.
        std::mt19937 g(7);
        auto pick = [&](int n) { return int(g() % unsigned(n)); };
        const int ground[] = {0, 1, 2, 5, 6, 8, 12, 13};
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                hex_cell& c = at(x, y);
                if (const int k = ground[pick(8)])
                    c.set_terrain(k, 63);
                if (pick(5) == 0)
                    c.set_terrain(27 + pick(2), 63);
                // Adding 1 gives masks from 1 to 63, so a chosen road or river has at least one
                // side.
                if (pick(4) == 0)
                    c.set_terrain(31, uint8_t(1 + pick(63)));
                if (pick(6) == 0)
                    c.set_terrain(22, uint8_t(1 + pick(63)));
                set_hex_owner(w, x, y, x < 9 ? 0 : 1);
                c.visibility = HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
            }
        for (int y = 12; y <= 15; ++y)
            for (int x = 3; x <= 5; ++x) {
                // Kinds 1 to 13 are cleared to make room for the water. Roads, rivers and the
                // other features with higher numbers stay where the loop above put them.
                for (int k = 1; k <= 13; ++k)
                    at(x, y).set_terrain(k, 0);
                at(x, y).set_terrain(10, 63);
            }
        at(6, 3).set_terrain(14, 63);
        at(7, 3).set_terrain(15, 63);
        at(2, 2).flags |= HEX_AIRFIELD;
        at(4, 5).flags |= HEX_ANCHORAGE;
        at(8, 6).objective_value = 5;
        for (place_name& p : w.place_names)
            p.x = 999;
        w.place_names[0] = {6, 3, "Harrowgate"};
        const int infantry =
            find_type([](uint32_t f) { return (f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)) == 0; });
        add_unit(10, 10, {{infantry, 20}}, 2, 4);
        // Units 11 and 12 form the one stack, on the selected hex; several tests remove unit 12 to
        // get rid of it.
        add_unit(11, 3, {{infantry, 20}}, 3, 2);
        add_unit(12, 3, {{infantry, 20}}, 3, 2);
        add_unit(13, 16, {{infantry, 20}}, 7, 9);
        add_unit(2010, 20 * 128 + 3, {{infantry, 20}}, 11, 4);
        add_unit(2011, 20 * 128 + 10, {{infantry, 20}}, 12, 12);
        add_unit(2012, 20 * 128 + 10, {{infantry, 20}}, 19, 19);
        for (int u : {10, 11, 12, 13, 2010, 2011, 2012})
            w.units[u].size = 5;
        w.selected_hex[0] = 3, w.selected_hex[1] = 2;
    }
    const std::vector<plat::PresentRecord>& presents() { return backend.presents(); }
    // The map area of the back buffer.
    plat::Surface map_area_pixels()
    {
        const int* a = view_settings().map_area_rect;
        plat::Surface s(a[2], a[3], 0);
        // The clip is set to the full surface before the copy, so that the whole area can be
        // written.
        s.clip = s.bounds();
        plat::blit(s, 0, 0, a[2], a[3], d().back_buffer, a[0], a[1], plat::Rop::copy);
        return s;
    }
    // A full redraw over a cleared back buffer, the map area only.
    plat::Surface fresh_redraw()
    {
        // The odd fill colour stands where a redraw leaves a gap, so old pixels can't pass for
        // freshly drawn ones.
        plat::fill_rect(d().back_buffer, d().back_buffer.bounds(), 0x123456);
        draw_map_hexes(d(), w, MAP_FILTER_ALL);
        return map_area_pixels();
    }
    static int differing_pixels(const plat::Surface& a, const plat::Surface& b)
    {
        // The loop runs over the pixels of a and does not compare sizes, so both surfaces must
        // have the same dimensions.
        int n = 0;
        for (size_t i = 0; i < a.px.size(); ++i)
            n += a.px[i] != b.px[i];
        return n;
    }
};
