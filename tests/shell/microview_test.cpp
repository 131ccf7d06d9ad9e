/*
 * Checks the microview: its cell geometry, mouse hits, scrolling, view rectangle, unit marks,
 * status texts and key repeat. The tests work on shared state, namely the microview state, the
 * view settings, the world and the back buffer. set_microview_centre has to come before positions
 * are read or cells drawn, because it fixes the origin and the number of columns and rows. Several
 * tests draw the same content in two ways and count the pixels that differ, so they need no
 * expected colours.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "map_view_fixture.h"
#include "platform/bmp.h"
#include "shell/view_centring.h"

namespace {

class Microview : public MapViewTest {
protected:
    // Hands out a reference to the live state, so values read through it after a scroll or a
    // recentring are the new ones.
    MicroviewState& m() { return microview_state(); }
    // A 300 x 300 map of mixed ground with a few stacks.
    void big_map()
    {
        // These are the highest indices, not counts: 299 means 300 columns and rows.
        w.map_max_x = w.map_max_y = 299;
        // The seed is fixed and the raw engine output is laid down by the C++ standard, unlike
        // that of the library's distributions, so the map is the same on every run and platform.
        // The generator is drawn three times per cell whichever branches are taken; adding or
        // dropping a draw changes the cells that follow.
        std::mt19937 g(3);
        for (int x = 0; x <= 299; ++x)
            for (int y = 0; y <= 299; ++y) {
                hex_cell& c = at(x, y);
                // Clears what the cell held before, since a test may build the map more than once.
                c = hex_cell{};
                c.set_terrain(1 + int(g() % 11), 63);
                if (g() % 7 == 0)
                    c.set_terrain(31, 3);
                if (g() % 9 == 0)
                    c.set_terrain(22, 9);
            }
    }
    // Neighbouring columns are staggered by one pixel, so the area reaches one pixel above and one
    // below the plain rows: 66 rows give a height of 134.
    plat::Rect cells_area() const
    {
        const MicroviewState& s = microview_state();
        return plat::Rect::xywh(s.cells_origin[0], s.cells_origin[1] - 1, 2 * s.columns, 2 * s.rows + 2);
    }
    // Copies part of the back buffer into a surface of its own, which later drawing leaves
    // unchanged.
    plat::Surface pixels(plat::Rect r)
    {
        plat::Surface s(r.width(), r.height(), 0);
        plat::blit(s, 0, 0, r.width(), r.height(), d().back_buffer, r.left, r.top, plat::Rop::copy);
        return s;
    }
};

TEST_F(Microview, GeometryOfALargeAndASmallMap)
{
    big_map();
    // The requested centre lies far off the map, so the origin is clamped: 299 - 66 = 233, and the
    // 66 columns end at 233 + 65 = 298.
    set_microview_centre(w, 1000, 1000);
    EXPECT_EQ(m().columns, 66);
    EXPECT_EQ(m().rows, 66);
    EXPECT_EQ(m().origin[0], 299 - 66);
    EXPECT_TRUE(is_hex_in_microview(298, 298));
    EXPECT_FALSE(is_hex_in_microview(299, 298));  // the last column is never shown
    EXPECT_EQ(microview_cell_position(298, 10).x, m().cells_origin[0] + 2 * 65);
    // The cells are centred in the 160 pixel panel: 66 columns take 132, and half of the remaining
    // 28 is 14.
    EXPECT_EQ(m().cells_origin[0], m().panel.left + 14);

    w.map_max_x = w.map_max_y = 19;
    set_microview_centre(w, 10, 10);
    EXPECT_EQ(m().columns, 19);
    EXPECT_EQ(m().origin[0], 0);
    EXPECT_EQ(m().cells_origin[0], m().panel.left + (160 - 38) / 2);
    // 8 stands for no scrolling. The small map fits completely, so these arrows have nowhere to
    // go.
    EXPECT_EQ(get_microview_scroll_direction(d(), w, plat::key::left), 8);
    EXPECT_EQ(get_microview_scroll_direction(d(), w, plat::key::right), 8);
    EXPECT_EQ(get_microview_scroll_direction(d(), w, plat::key::down), 8);
}

TEST_F(Microview, EveryPixelOfEveryCellClicksItsOwnHex)
{
    big_map();
    // An even and an odd origin are both tried because the stagger depends on whether a column is
    // even or odd. The centre lies 33 past the origin, half of the 66 columns.
    for (int mx : {40, 41}) {
        set_microview_centre(w, mx + 33, 100);
        ASSERT_EQ(m().origin[0], mx);
        for (int x = m().origin[0]; x < m().origin[0] + m().columns; ++x)
            for (int y = m().origin[1]; y < m().origin[1] + m().rows; ++y) {
                const plat::Point p = microview_cell_position(x, y);
                // k runs through the 2 x 2 pixels of the cell: k % 2 is the step right and k / 2
                // the step down, so 3 is the lower right pixel.
                for (int k = 0; k < 4; ++k) {
                    d().mouse_position = {p.x + k % 2, p.y + k / 2};
                    int hx = 0, hy = 0;
                    get_microview_hex_under_mouse(d(), hx, hy);
                    ASSERT_EQ(std::make_pair(hx, hy), std::make_pair(x, y)) << "mx " << mx << " pixel " << k;
                }
            }
    }
    // A click on a cell centres the main view there; a margin does not.
    set_origin(0, 0);
    const plat::Point p = microview_cell_position(60, 120);
    d().mouse_position = p;
    EXPECT_EQ(click_microview(d(), w), 1);
    int x = 0, y = 0;
    get_view_centre_hex(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(60, 120));
    // Three pixels in is still within the 14 pixel margin left of the cells.
    d().mouse_position = {m().panel.left + 3, m().panel.top + 80};
    EXPECT_EQ(click_microview(d(), w), 0);
}

TEST_F(Microview, EachScrollStepEqualsAFullRedrawAtTheNewOrigin)
{
    big_map();
    set_origin(100, 100);
    for (int mx : {100, 101})
        for (int direction : {0, 2, 4, 6}) {
            // Set again for each direction, because the previous step has moved the origin.
            set_microview_centre(w, mx + 33, 133);
            ASSERT_EQ(m().origin[0], mx);
            draw_microview(d(), w);
            scroll_microview_step(d(), w, direction);
            // Taken before the full redraw, which overwrites the scrolled picture in the same back
            // buffer.
            const plat::Surface stepped = pixels(cells_area());
            const int nx = m().origin[0], ny = m().origin[1];
            // One step moves two cells, 4 pixels. Direction 0 is north, 2 east, 4 south and 6
            // west. As the step is even, an even column is replaced by an even one and the stagger
            // on screen stays the same.
            EXPECT_EQ(nx - mx, direction == 2 ? 2 : direction == 6 ? -2 : 0);
            EXPECT_EQ(ny - 100, direction == 0 ? -2 : direction == 4 ? 2 : 0);
            draw_microview(d(), w);
            EXPECT_EQ(differing_pixels(stepped, pixels(cells_area())), 0) << "mx " << mx << " direction " << direction;
        }
    // At the western edge the left arrow says 8 and a step changes nothing.
    set_microview_centre(w, 0, 133);
    draw_microview(d(), w);
    EXPECT_EQ(get_microview_scroll_direction(d(), w, plat::key::left), 8);
    const plat::Surface before = d().back_buffer;
    scroll_microview_step(d(), w, 6);
    EXPECT_EQ(m().origin[0], 0);
    EXPECT_EQ(differing_pixels(d().back_buffer, before), 0);
}

TEST_F(Microview, TheViewRectangleErasesToTheExactPixels)
{
    // The small case has to run first: the wide one enlarges the screen and moves the panel and
    // map area, and nothing here sets them back.
    for (bool wide : {false, true}) {
        if (wide) {
            // A 1920 x 1080 screen in the small 2d view: the rectangle is wider than the save-under.
            d().back_buffer_size = {1920, 1080};
            create_back_buffer(d());
            m().panel = plat::Rect::xywh(1920 - 168, 1080 - 200, 160, 160);
            // Points into the shared settings, so the four writes below change the map area
            // itself. They precede set_view_metrics.
            int* a = view_settings().map_area_rect;
            a[0] = 22, a[1] = 22, a[2] = 1920 - 204, a[3] = 1080 - 76;
            set_view_metrics(d(), w, 1, 1);
        }
        big_map();
        set_microview_centre(w, 150, 150);
        set_origin(130, 140);
        draw_microview(d(), w);
        // draw_microview may have left a rectangle on the picture, so it is erased to get a
        // baseline without one.
        erase_view_rectangle(d());
        const plat::Surface bare = d().back_buffer;
        draw_view_rectangle(d(), w);
        // Shows that drawing changed something; if it had not, the comparison after the erase
        // would pass without testing anything.
        EXPECT_GT(differing_pixels(d().back_buffer, bare), 0);
        erase_view_rectangle(d());
        EXPECT_EQ(differing_pixels(d().back_buffer, bare), 0) << (wide ? "wide" : "small");
        // Nothing outside the cells area is ever touched.
        draw_view_rectangle(d(), w);
        const plat::Rect area = cells_area();
        for (int y = 0; y < bare.h; ++y)
            for (int x = 0; x < bare.w; ++x)
                if (!area.contains({x, y})) {
                    ASSERT_EQ(d().back_buffer.at(x, y), bare.at(x, y)) << x << "," << y;
                }
    }
}

TEST_F(Microview, OneCellRedrawAndItsPresent)
{
    set_microview_centre(w, 10, 10);
    draw_microview(d(), w);
    const plat::Surface full = d().back_buffer;
    // Changed only after the full picture was saved, so the new terrain reaches the screen through
    // the single cell redraw alone.
    at(8, 9).set_terrain(TERRAIN_SHALLOW_WATER, 63);
    const size_t presented = presents().size();
    redraw_microview_hex(d(), w, 8, 9, 0);
    ASSERT_EQ(presents().size(), presented + 1);
    const plat::Point p = microview_cell_position(8, 9);
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(p.x, p.y, 2, 2));
    int changed = 0;
    for (int y = 0; y < full.h; ++y)
        for (int x = 0; x < full.w; ++x)
            if (d().back_buffer.at(x, y) != full.at(x, y)) {
                ++changed;
                EXPECT_TRUE(plat::Rect::xywh(p.x, p.y, 2, 2).contains({x, y})) << x << "," << y;
            }
    // Without this the loop above would also pass if the redraw had drawn nothing.
    EXPECT_GT(changed, 0);
    redraw_microview_hex(d(), w, 19, 9, 0);  // the last column is not shown
    EXPECT_EQ(presents().size(), presented + 1);
}

TEST_F(Microview, UnitMarksFollowTheColoursAndTheVisibilityOption)
{
    set_microview_centre(w, 10, 10);
    // The cell at p is marked in colour entry 0 and the one at q in entry 1, which is why q shows
    // p's old colour once the two entries are swapped.
    const plat::Point p = microview_cell_position(2, 4), q = microview_cell_position(11, 4);
    w.microview_colour[0] = 4, w.microview_colour[1] = 0;
    draw_microview(d(), w);
    const uint32_t red = d().back_buffer.at(p.x, p.y), other = d().back_buffer.at(q.x, q.y);
    EXPECT_NE(red, other);
    view_settings().unit_visibility_view = 0;
    draw_microview(d(), w);
    EXPECT_NE(d().back_buffer.at(p.x, p.y), red);
    view_settings().unit_visibility_view = 1;
    // The answer is lined up before the command asks its question. The command also redraws, as q
    // is checked without another draw.
    svc.answer_box(2, "MICROVIEW ICONS");
    choose_microview_colours_command(d(), w);
    EXPECT_EQ(w.microview_colour[0], 0);
    EXPECT_EQ(w.microview_colour[1], 4);
    EXPECT_EQ(d().back_buffer.at(q.x, q.y), red);
}

TEST_F(Microview, TheWholeMapWithoutUnitsEqualsItsCellsOneByOne)
{
    big_map();
    // 17 is odd, so the airfields fall on even and odd columns alike: 0, 17, 34 and so on.
    for (int x = 0; x < 300; x += 17)
        at(x, 40).flags |= HEX_AIRFIELD;
    w.calendar.current_turn = 0;
    for (const int weather : {0, 2}) {
        view_settings().weather_view = weather;
        const plat::Surface map = draw_microview_map_without_units(d(), w);
        ASSERT_EQ(map.w, 598);
        // 299 rows of two pixels make 598; the stagger adds one more.
        ASSERT_EQ(map.h, 599);
        // The single cell route would draw units, which the map function leaves out by itself. The
        // option is switched back on before the next pass.
        view_settings().unit_visibility_view = 0;
        plat::Surface cells(map.w, map.h, 0);
        for (int x = 0; x < 299; ++x)
            for (int y = 0; y < 299; ++y)
                draw_microview_cell(d(), w, cells, x, y, 2 * x, 2 * y + ((x & 1) == 0 ? 1 : 0));
        view_settings().unit_visibility_view = 1;
        EXPECT_EQ(map.px, cells.px) << weather;
    }
    view_settings().weather_view = 0;
}

TEST_F(Microview, StatusTexts)
{
    big_map();
    // A centre at column 0 clamps the origin to the western edge, so west is blocked while east
    // stays open.
    set_microview_centre(w, 0, 150);
    std::string help, message;
    plat::CursorId cursor = plat::CursorId::arrow;
    const plat::Point p = microview_cell_position(5, 160);
    d().mouse_position = p;
    ASSERT_TRUE(get_microview_status_texts(d(), w, help, message, cursor));
    EXPECT_EQ(message, "Location 5,160, " + describe_hex_terrain(w, 5, 160) + ".");
    EXPECT_EQ(help, "Click to center on this location.");
    EXPECT_EQ(cursor, plat::CursorId::box);

    d().mouse_position = {m().panel.left + 3, m().panel.top + 80};  // west margin, mx 0
    ASSERT_TRUE(get_microview_status_texts(d(), w, help, message, cursor));
    EXPECT_EQ(message, "");
    EXPECT_EQ(help, "The microview can not scroll in this direction.");
    // The cells end 14 + 132 = 146 pixels into the panel, so 150 lies in the east margin.
    d().mouse_position = {m().panel.left + 150, m().panel.top + 80};
    ASSERT_TRUE(get_microview_status_texts(d(), w, help, message, cursor));
    EXPECT_EQ(help, "Scroll microview east.");
    EXPECT_EQ(cursor, plat::CursorId::east);
    d().mouse_position = {m().panel.left - 3, m().panel.top + 80};
    EXPECT_FALSE(get_microview_status_texts(d(), w, help, message, cursor));
}

TEST_F(Microview, HoldingAnArrowKeyScrollsAtAQuickeningPaceWithoutSpinning)
{
    big_map();
    set_microview_centre(w, 150, 150);
    draw_microview(d(), w);
    const int start = m().origin[0];
    // The key goes down at the current virtual time and is held for 470 ms. The waits shrink from
    // 200 to 150 to 100 ms, which fits three steps of two columns; a steady 200 ms would allow
    // only two steps.
    backend.script().at(backend.virtual_clock().peek()).key_down(plat::key::right).after(470).key_up(plat::key::right);
    run_microview_scroll_loop(d(), w, 2);
    // Steps at 200, 350 and 450 ms.
    EXPECT_EQ(m().origin[0], start + 6);
}

TEST_F(Microview, TheSmallMapMatchesItsReviewedPicture)
{
    // The centre, main view origin and mark colours all show in the picture, so changing one of
    // them calls for a new reference.
    set_microview_centre(w, 10, 10);
    set_origin(2, 3);
    w.microview_colour[0] = 4, w.microview_colour[1] = 0;
    draw_microview(d(), w);
    const plat::Rect& r = m().panel;
    const plat::Surface shot = pixels(r);
    const std::string reference = source_dir() + "/tests/shell/reference/microview.bmp";
    // With the variable set to a value starting with 1, the picture is written instead of
    // compared. The test then reports a skip, so such a run does not count as a passed comparison.
    if (const char* e = std::getenv("ASHFALL_WRITE_REFERENCE"); e && *e == '1') {
        toolkit_test::write_bytes(reference, plat::encode_bmp(shot, 24));
        // A copy enlarged four times without smoothing, which makes single cells easy to see.
        plat::Surface big(160 * 4, 160 * 4, 0);
        plat::stretch_nearest(big, big.bounds(), shot, shot.bounds());
        plat::write_png(big, "/tmp/view28-microview.png");
        GTEST_SKIP() << "reference written";
    }
    std::string error;
    auto expected = plat::load_bmp_file(reference, &error);
    ASSERT_TRUE(expected) << error;
    EXPECT_EQ(differing_pixels(shot, *expected), 0);
}

}  // namespace
