/*
 * Tests the map view on the fixture's small map: scrolling, redrawing single hexes or filtered
 * groups, hit testing, the explosion, notifications, the terrain palette and the texts that
 * describe a hex. The drawing tests share one method: they compare what a partial update leaves in
 * the back buffer with a full redraw, or with a marker colour filled in beforehand. Calls that
 * present are checked through the list of presented rectangles. The texts are tested on a single
 * cleared hex through TerrainDescription, which needs no map picture. Program mode and view
 * settings are global, so tests that change the mode put it back.
 */
#include <gtest/gtest.h>

#include <random>

#include "map_view_fixture.h"
#include "shell/map_view_notifications.h"
#include "shell/view_centring.h"
#include "world/hex_weather.h"

namespace {

TEST_F(MapViewTest, OneScrollStepGivesThePixelsOfAFullRedrawInEveryModeDirectionAndParity)
{
    for (int mode = 0; mode < 4; ++mode) {
        set_mode(mode);
        for (int parity = 0; parity < 2; ++parity)
            for (int direction = 0; direction < 8; ++direction) {
                // Both column parities are tried because neighbouring columns are offset
                // vertically, so a sideways step differs between them. Four modes, two parities
                // and eight directions make 64 cases.
                set_origin(4 + parity, 5);
                fresh_redraw();
                scroll_map_view(d(), w, direction);
                // The scrolled pixels have to be saved first, since fresh_redraw in the comparison
                // overwrites the back buffer.
                const plat::Surface scrolled = map_area_pixels();
                EXPECT_EQ(differing_pixels(scrolled, fresh_redraw()), 0)
                    << "mode " << mode << " parity " << parity << " direction " << direction;
            }
    }
}

TEST_F(MapViewTest, RandomScrollWalksStayEqualToAFullRedraw)
{
    // A fixed seed makes a failing walk repeatable, and the message gives the step at which it
    // broke.
    std::mt19937 g(11);
    for (int mode : {0, 3}) {
        set_mode(mode);
        set_origin(3, 3);
        fresh_redraw();
        for (int step = 0; step < 30; ++step) {
            scroll_map_view(d(), w, int(g() % 8));
            const plat::Surface scrolled = map_area_pixels();
            const int ox = view_settings().view_origin[0], oy = view_settings().view_origin[1];
            // The test stops at the first difference, so the reported step is where the scroll
            // went wrong.
            ASSERT_EQ(differing_pixels(scrolled, fresh_redraw()), 0) << "mode " << mode << " step " << step;
            // The fresh redraw left the buffer as the walk goes on from.
            set_origin(ox, oy);
        }
    }
}

TEST_F(MapViewTest, TheOriginMovesBySteps)
{
    // Start column and row, direction, then the expected origin. Directions 0 and 4 move one row,
    // 2 and 6 move two columns, and 8 moves nothing. The others move one column, and the row
    // depends on parity: direction 1 takes (4, 5) to (5, 4) but (5, 5) to (6, 5).
    struct Case {
        int ox, oy, direction, x, y;
    } cases[] = {
        {4, 5, 0, 4, 4}, {4, 5, 1, 5, 4}, {5, 5, 1, 6, 5}, {4, 5, 2, 6, 5}, {4, 5, 3, 5, 5},
        {5, 5, 3, 6, 6}, {4, 5, 4, 4, 6}, {4, 5, 5, 3, 5}, {5, 5, 5, 4, 6}, {4, 5, 6, 2, 5},
        {4, 5, 7, 3, 4}, {5, 5, 7, 4, 5}, {4, 5, 8, 4, 5},
    };
    for (const Case& c : cases) {
        set_origin(c.ox, c.oy);
        scroll_map_view(d(), w, c.direction);
        EXPECT_EQ(view_settings().view_origin[0], c.x) << c.ox << " " << c.direction;
        EXPECT_EQ(view_settings().view_origin[1], c.y) << c.ox << " " << c.direction;
    }
}

// The selection marker and the stack-size box reach under the next column's tile, which a
// full redraw draws over them: here neither shows.
TEST_F(MapViewTest, RedrawingOneHexInPlaceKeepsTheFullRedrawPixels)
{
    // Column 999 takes the selection marker off the map, and without unit 12 hex (3, 2) holds one
    // unit, so no stack-size box is drawn.
    w.selected_hex[0] = w.selected_hex[1] = 999;
    take_off(12);
    for (int mode = 0; mode < 4; ++mode) {
        set_mode(mode);
        set_origin(1, 1);
        const plat::Surface full = fresh_redraw();
        // The choice covers a unit, the former stack, a hex without either, the labelled town and
        // the hex at the origin.
        for (auto [x, y] : {std::pair{2, 4}, {3, 2}, {5, 5}, {6, 3}, {1, 1}}) {
            redraw_hex(d(), w, x, y, 1, 1);
            const plat::Surface now = map_area_pixels();
            EXPECT_EQ(differing_pixels(now, full), 0) << "mode " << mode << " hex " << x << "," << y;
        }
    }
}

TEST_F(MapViewTest, RedrawHexPresentsItsTileAndSkipsWhatTheSwitchesAndTheMapRuleOut)
{
    set_origin(0, 0);
    fresh_redraw();
    // Once the microview has been drawn, redrawing a hex also presents its cell there, which is
    // why two presentations are expected below.
    draw_microview(d(), w);
    const size_t before = presents().size();
    redraw_hex(d(), w, 2, 4, 0, 0);
    ASSERT_EQ(presents().size(), before + 2);  // the tile, then the microview cell
    int sx = 0, sy = 0;
    get_hex_screen_position(2, 4, sx, sy);
    EXPECT_EQ(presents()[before].rect, plat::Rect::xywh(sx, sy, d().hex_tile_width, d().hex_tile_height));
    EXPECT_EQ(presents()[before + 1].rect.width(), 2);

    // "noupdate": nothing at all, not even the microview cell.
    loop_state().noupdate_switch = 1;
    // The terrain is changed while the switch is on, so a redraw that slipped through would alter
    // pixels and be noticed.
    at(2, 4).set_terrain(TERRAIN_SHALLOW_WATER, 63);
    const plat::Surface buffer = d().back_buffer;
    redraw_hex(d(), w, 2, 4, 0, 0);
    redraw_hex_and_neighbours(d(), w, 2, 4, 0);
    EXPECT_EQ(differing_pixels(d().back_buffer, buffer), 0);
    EXPECT_EQ(presents().size(), before + 2);
    loop_state().noupdate_switch = 0;

    // Off the map nothing; off screen only the microview cell.
    redraw_hex(d(), w, 20, 4, 0, 0);
    redraw_hex(d(), w, -1, 4, 0, 0);
    EXPECT_EQ(presents().size(), before + 2);
    redraw_hex(d(), w, 18, 18, 0, 0);
    ASSERT_EQ(presents().size(), before + 3);
    EXPECT_EQ(presents().back().rect.width(), 2);
    // The hex and its six neighbours on the map, column x-1 first.
    redraw_hex_and_neighbours(d(), w, 0, 5, 1);
    // The count has not moved: with 1 as the last argument this call presents nothing, even though
    // hex (0, 5) is in view.
    EXPECT_EQ(presents().size(), before + 3);
}

// Hexes whose tiles a filter may touch; everything else must stay as it was.
TEST_F(MapViewTest, FiltersRedrawOnlyTheirHexes)
{
    struct Case {
        int filter;
        std::vector<std::pair<int, int>> hexes;
    } cases[] = {
        {MAP_FILTER_UNITS, {{2, 4}, {3, 2}, {7, 9}, {11, 4}, {12, 12}}},
        {MAP_FILTER_CURRENT_FORCE, {{2, 4}, {3, 2}, {7, 9}}},
        {MAP_FILTER_AIRFIELDS, {{2, 2}}},
        {MAP_FILTER_ANCHORAGES, {{4, 5}}},
        {MAP_FILTER_OBJECTIVES, {{8, 6}}},
        {MAP_FILTER_UNIT_LAYER, {{2, 4}, {3, 2}, {7, 9}, {11, 4}, {12, 12}}},
    };
    // Force 0 owns the units at (2, 4), (3, 2) and (7, 9), so the current-force filter must leave
    // out (11, 4) and (12, 12). The unit at (19, 19) is in no list because that hex is off screen.
    w.current_force = 0;
    set_origin(0, 0);
    for (const Case& c : cases) {
        fresh_redraw();
        // The redrawn picture is covered with one marker colour, and any pixel that no longer has
        // it was touched by the filtered draw.
        plat::fill_rect(d().back_buffer, d().back_buffer.bounds(), 0xFF00FF);
        draw_map_hexes(d(), w, c.filter);
        const int* a = view_settings().map_area_rect;
        std::vector<plat::Rect> tiles;
        for (auto [x, y] : c.hexes) {
            int sx = 0, sy = 0;
            get_hex_screen_position(x, y, sx, sy);
            // One extra column to the right of the tile is allowed.
            tiles.push_back(plat::Rect::xywh(sx, sy, d().hex_tile_width + 1, d().hex_tile_height));
        }
        int changed = 0, stray = 0;
        for (int y = 0; y < d().back_buffer.h; ++y)
            for (int x = 0; x < d().back_buffer.w; ++x) {
                if (d().back_buffer.at(x, y) == 0xFF00FF)
                    continue;
                ++changed;
                bool inside = x >= a[0] && x < a[0] + a[2] && y >= a[1] && y < a[1] + a[3];
                bool in_tile = false;
                for (const plat::Rect& t : tiles)
                    in_tile |= t.contains({x, y});
                // A touched pixel is stray if it lies outside the map area, even within a listed
                // tile, so clipping is checked along with the choice of hexes.
                stray += !(inside && in_tile);
            }
        // Without this a filter that drew nothing at all would pass.
        EXPECT_GT(changed, 0) << "filter " << c.filter;
        EXPECT_EQ(stray, 0) << "filter " << c.filter;
    }
}

TEST_F(MapViewTest, TheUnitLayerIn2dDrawsOnlyCountersOverThePicture)
{
    w.selected_hex[0] = w.selected_hex[1] = 999;
    take_off(12);
    set_origin(0, 0);
    const plat::Surface full = fresh_redraw();
    // Another picture under the counters: only counter pixels may change.
    for (auto [x, y] : {std::pair{2, 4}, {3, 2}, {7, 9}})
        at(x, y).set_terrain(TERRAIN_SHALLOW_WATER, 63);
    // Had the layer also drawn the ground, the new water would appear around the counters and the
    // picture would differ from full.
    draw_map_hexes(d(), w, MAP_FILTER_UNIT_LAYER);
    EXPECT_EQ(differing_pixels(map_area_pixels(), full), 0);
}

TEST_F(MapViewTest, HitTestRoundTripsWithTheScreenPositionInEveryMode)
{
    for (int mode = 0; mode < 4; ++mode) {
        set_mode(mode);
        // The origin column is 2 in modes 0 and 2 and 3 in modes 1 and 3, so both parities occur.
        set_origin(2 + mode % 2, 1);
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                int sx = 0, sy = 0;
                get_hex_screen_position(x, y, sx, sy);
                if (!is_hex_position_visible(sx, sy))
                    continue;
                // The middle of the tile keeps clear of the strips shared with the neighbouring
                // columns. In large 2d it is sx + 25, while the strip on the right begins at sx +
                // 40.
                d().mouse_position = {sx + d().hex_tile_width / 2, sy + d().hex_tile_height / 2};
                int hx = 0, hy = 0;
                get_hex_under_mouse(d(), hx, hy);
                EXPECT_EQ(hx, x) << "mode " << mode << " hex " << x << "," << y;
                EXPECT_EQ(hy, y) << "mode " << mode << " hex " << x << "," << y;
            }
    }
}

TEST_F(MapViewTest, TheOverlapBandOfLarge2dIsSplitSixToFive)
{
    set_origin(0, 0);
    int sx = 0, sy = 0;
    get_hex_screen_position(3, 4, sx, sy);
    // The right tile starts at sx + 40; the band is sx + 40 .. sx + 50.
    for (int dy : {2, 20, 40}) {
        // Tiles are 51 pixels wide but columns are 40 apart, which leaves an overlap of 11 pixels.
        // Offsets 0 to 5 belong to column 3 and 6 to 10 to column 4. The row is not checked,
        // because it depends on the height.
        for (int i = 0; i < 11; ++i) {
            d().mouse_position = {sx + 40 + i, sy + dy};
            int hx = 0, hy = 0;
            get_hex_under_mouse(d(), hx, hy);
            EXPECT_EQ(hx, i < 6 ? 3 : 4) << "band pixel " << i << " at height " << dy;
        }
    }
    d().mouse_position = {2, 2};  // outside the map area and every box
    int hx = 0, hy = 0;
    get_hex_under_mouse(d(), hx, hy);
    // 300 in both coordinates means that no hex is under the mouse, so callers have to test for it
    // before using the values as indexes.
    EXPECT_EQ(hx, 300);
    EXPECT_EQ(hy, 300);
}

TEST_F(MapViewTest, AHexAtTheLowerRightIsOnScreenButNotFully)
{
    set_origin(0, 0);
    const int* a = view_settings().map_area_rect;
    int x = 0, y = 0;
    // Three pixels inside the corner is (429, 349), where the tile found is cut off by the edge of
    // the map area.
    d().mouse_position = {a[0] + a[2] - 3, a[1] + a[3] - 3};
    get_hex_under_mouse(d(), x, y);
    ASSERT_NE(x, 300);
    // With 0 as the last argument a partly visible hex counts as on screen; with 1 the whole tile
    // must be visible.
    EXPECT_EQ(is_hex_on_screen(d(), x, y, 0), 1);
    EXPECT_EQ(is_hex_on_screen(d(), x, y, 1), 0);
    EXPECT_EQ(is_hex_on_screen(d(), 3, 3, 1), 1);
    EXPECT_EQ(is_hex_on_screen(d(), 19, 19, 0), 0);
}

TEST_F(MapViewTest, TheExplosionPlaysOnceShowsSevenPicturesAndTakesItsTime)
{
    std::vector<std::string> sounds;
    d().hooks.play_sound = [&](const std::string& name, int) { sounds.push_back(name); };
    set_origin(0, 0);
    fresh_redraw();
    const plat::Surface before = d().back_buffer;
    for (int nodelay = 0; nodelay < 2; ++nodelay) {
        loop_state().nodelay_switch = nodelay;
        sounds.clear();
        const size_t presented = presents().size();
        const uint32_t start = backend.virtual_clock().peek();
        animate_explosion_at_hex(d(), w, 3, 3, "boom");
        // The clock is the backend's virtual one, so the measured time does not depend on the
        // speed of the machine.
        const uint32_t took = backend.virtual_clock().peek() - start;
        EXPECT_EQ(sounds, std::vector<std::string>{"boom"});
        // Seven pictures are presented with and without the delay: nodelay shortens the waiting,
        // not the sequence.
        EXPECT_EQ(presents().size(), presented + 7);
        if (nodelay)
            EXPECT_LT(took, 25u);
        else
            EXPECT_GE(took, 150u);
        // The last picture is the hex itself again.
        EXPECT_EQ(differing_pixels(d().back_buffer, before), 0);
    }
    // Off the map or off screen: nothing.
    sounds.clear();
    // Column 25 is off the map, and (19, 19) is on it but out of view. In both cases the sound is
    // left out too.
    animate_explosion_at_hex(d(), w, 25, 3, "boom");
    animate_explosion_at_hex(d(), w, 19, 19, "boom");
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MapViewTest, ThePleaseWaitBoxIsPresentedCentred)
{
    const size_t before = presents().size();
    show_please_wait_box(d(), 1);
    ASSERT_EQ(presents().size(), before + 1);
    // On the 632 by 434 buffer this puts the box at 316 - 128 = 188 across and 410 / 2 = 205 down.
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(632 / 2 - 128, (434 - 24) / 2, 256, 24));
}

TEST_F(MapViewTest, TheMapNotificationsAreServedHere)
{
    set_origin(0, 0);
    fresh_redraw();
    const size_t presented = presents().size();
    EXPECT_TRUE(serve_map_notification(d(), w, RedrawHex{2, 4, 0, 0}));
    EXPECT_EQ(presents().size(), presented + 1);  // no microview laid out yet
    EXPECT_TRUE(serve_map_notification(d(), w, SetViewCentre{12, 12}));
    int x = 0, y = 0;
    get_view_centre_hex(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(12, 12));
    EXPECT_TRUE(serve_map_notification(d(), w, RefreshMapView{0}));
    // A refresh presents the whole map area as one rectangle, the one given by set_mode.
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(22, 22, 410, 330));
    EXPECT_TRUE(serve_map_notification(d(), w, SelectedHexMoved{1, 1, 2, 2}));  // 2d: nothing more
    // False tells the caller that the notification was not handled here; showing a stack and
    // playing a sound are not served by the map view.
    EXPECT_FALSE(serve_map_notification(d(), w, StackShown{10}));
    EXPECT_FALSE(serve_map_notification(d(), w, PlaySound{"boom", 0}));
}

TEST_F(MapViewTest, TheTerrainPaletteLaysOutItsRowsAndDecidesWhetherTheMicroviewFits)
{
    // The palette column starts at x = 984, so the fixture's buffer of 632 pixels is too narrow
    // and a larger one is made.
    d().back_buffer_size = {1152, 864};
    create_back_buffer(d());
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    microview_state().panel = plat::Rect::xywh(984, 664, 160, 160);
    TerrainPalette& p = terrain_palette();
    p = TerrainPalette{};
    p.column_left = 984, p.column_top = 8, p.column_bottom = 856;
    struct Case {
        // The panel starts at y = 133 and the microview at 664. Heights 378 and 353 end at 511 and
        // 486 and leave it free; 628 reaches 761 and would cover it, so the microview is not
        // shown.
        int mode, height, rows, shown;
    } cases[] = {
        {1, 378, 12, 1},  // small 2d: the upper bound leaves room for the microview
        {0, 628, 12, 0},  // large 2d: down to the column's bottom, no microview
        {3, 353, 12, 1},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        draw_terrain_palette_panel(d());
        EXPECT_EQ(p.panel, plat::Rect::xywh(994, 133, 144, c.height)) << c.mode;
        EXPECT_EQ(p.palette_rows, c.rows) << c.mode;
        EXPECT_EQ(is_microview_shown(), c.shown) << c.mode;
        // Three tiles stand in a row and numbering starts at 0, so 12 rows end at 3 * 12 - 1 = 35.
        // The last tile there is has number 44.
        EXPECT_EQ(p.last_palette_tile_shown, std::min(44, 3 * c.rows - 1));
    }
    // From offset 33 a full page would run to 33 + 35 = 68, so the last tile shown is held at 44.
    p.palette_offset = 33;
    draw_tile_palette(d());
    EXPECT_EQ(p.last_palette_tile_shown, 44);
    EXPECT_EQ(terrain_tile_name(35), "");
    EXPECT_EQ(terrain_tile_name(38), "anchorage");
    EXPECT_EQ(terrain_tile_name(44), "snowy");
    EXPECT_EQ(terrain_tile_name(34), "broken rail");
    // The palette and the program mode are shared state that MapViewTest's own TearDown does not
    // reset, so the test clears them itself.
    p = TerrainPalette{};
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

// Works on hex (5, 5) of an otherwise empty map. Each expected text is a complete list, so the
// order of the words is part of what is tested.
class TerrainDescription : public MapDrawTest {
protected:
    void SetUp() override
    {
        MapDrawTest::SetUp();
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y) = hex_cell{};
        for (place_name& p : w.place_names)
            p.x = 999;
    }
    hex_cell& hex() { return at(5, 5); }
    std::string text() { return describe_hex_terrain(w, 5, 5); }
    void set_temperature(int t)
    {
        // All zones get the same temperature, so it does not matter which zone the hex belongs to.
        for (auto& zone : w.weather_zones)
            zone.temperature = t;
    }
};

TEST_F(TerrainDescription, GameAndEditorTexts)
{
    EXPECT_EQ(describe_hex_terrain(w, 20, 5), "Off map");
    // A hex with nothing set reads as open, and without any sight of it the text ends in
    // (unknown).
    EXPECT_EQ(text(), "open,(unknown)");
    hex().set_terrain(TERRAIN_HILLS, 63);
    hex().set_terrain(TERRAIN_ARID, 63);
    hex().set_terrain(TERRAIN_FOREST, 63);
    hex().set_terrain(TERRAIN_LIGHT_WOODS, 63);
    hex().set_terrain(TERRAIN_URBAN, 63);
    hex().set_terrain(TERRAIN_CROPLAND, 63);
    hex().set_terrain(TERRAIN_ROCKY, 63);
    hex().set_terrain(TERRAIN_WADI, 63);
    hex().set_terrain(TERRAIN_ROAD, 3);
    hex().set_terrain(TERRAIN_RAIL, 3);
    hex().flags |= HEX_AIRFIELD;
    hex().visibility = HEX_UNITS_SEEN_F1;
    // The game text names hills but not the arid ground under them, and light woods but not the
    // forest. The editor text further down names all four and leaves out the sight word.
    EXPECT_EQ(text(), "hills,light woods,urban,cropland,rocky,wadi,road,rail,airfield,(spotted)");
    // The editors name every byte present, in index order.
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(text(), "arid,hills,cropland,urban,rocky,wadi,forest,light woods,road,rail,airfield");
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(TerrainDescription, WaterFrostAndRivers)
{
    w.game_options[OPTION_ENVIRONMENT] = 1;
    // Level 1 freezes shallow water, rivers and canals, but a super river alone freezes only at
    // level 0. Water hexes carry no sight word, while river hexes do.
    struct Case {
        int level;  // temperature level; 2 and above thaw
        std::vector<int> kinds;
        const char* text;
    } cases[] = {
        {1, {TERRAIN_SHALLOW_WATER}, "frozen shallow water"},
        {2, {TERRAIN_SHALLOW_WATER}, "shallow water"},
        {3, {TERRAIN_DEEP_WATER}, "deep water"},
        {1, {TERRAIN_SUPER_RIVER}, "super river,(unknown)"},
        {0, {TERRAIN_SUPER_RIVER}, "frozen super river,(unknown)"},
        {1, {TERRAIN_RIVER, TERRAIN_CANAL}, "frozen canal,frozen river,(unknown)"},
        {2, {TERRAIN_RIVER, TERRAIN_MAJOR_CANAL}, "Suez canal,river,(unknown)"},
    };
    for (const Case& c : cases) {
        hex() = hex_cell{};
        for (int k : c.kinds)
            hex().set_terrain(k, 63);
        int level = -1;
        // The temperature that gives a level is searched for instead of written down. The loop
        // ends at the first match, and the ASSERT below catches a level that no value from 0 to 7
        // produces.
        for (int t = 0; t <= 7 && level != c.level; ++t) {
            set_temperature(t);
            level = get_hex_temperature_level(w, 5, 5);
        }
        ASSERT_EQ(level, c.level) << c.text;
        EXPECT_EQ(text(), c.text);
    }
    // A super river on shallow water freezes at level 1 (the water itself is named).
    hex() = hex_cell{};
    hex().set_terrain(TERRAIN_SHALLOW_WATER, 63);
    hex().set_terrain(TERRAIN_SUPER_RIVER, 63);
    // The condition looks at the temperature already in force, so the search ends as soon as the
    // value last set gives level 1.
    for (int t = 0; t <= 7 && get_hex_temperature_level(w, 5, 5) != 1; ++t)
        set_temperature(t);
    EXPECT_EQ(text(), "frozen shallow water");
}

TEST_F(TerrainDescription, RoadsBridgesObjectivesEntrenchmentDistanceAndSight)
{
    // The masks 9 and 18 have no side in common, yet road and river in one hex are enough for the
    // destroyed bridge to be named.
    hex().set_terrain(TERRAIN_ROAD, 9);
    hex().set_terrain(TERRAIN_RIVER, 18);
    hex().flags |= HEX_BRIDGE_DESTROYED;
    hex().objective_value = 7;
    hex().entrenchment = 3;
    hex().extra_distance = 2;
    // The entrenchment of 3 is set but left out, since the hex has not been spotted; objective and
    // distance appear all the same.
    EXPECT_EQ(text(), "river,road,bridge destroyed,objective(7),distance+2,(unknown)");
    hex().visibility = HEX_IN_VIEW_F1;  // observed only
    EXPECT_EQ(text(), "river,road,bridge destroyed,objective(7),distance+2,(observed)");
    hex().visibility = HEX_UNITS_SEEN_F1;  // spotted: the entrenchment shows
    EXPECT_EQ(text(), "river,road,bridge destroyed,objective(7),entrenchment:3%,distance+2,(spotted)");
    w.game_over = 1;  // everything counts as spotted
    hex().visibility = 0;
    EXPECT_EQ(text(), "river,road,bridge destroyed,objective(7),entrenchment:3%,distance+2,(spotted)");
    w.game_over = 0;
    hex().conditions |= HEX_FROZEN;
    // "river,road," is 11 characters long, so the searched words must follow directly after it.
    EXPECT_EQ(text().find("bridge destroyed,very cold,objective"), 11u) << text();
}

TEST_F(TerrainDescription, RefugeesFollowTheRoadTheyAreOn)
{
    hex().set_terrain(TERRAIN_ROAD, 9);
    hex().set_terrain(TERRAIN_IMPROVED_ROAD, 9);
    // The refugee bit lies in the same visibility byte as the sight bits, so both are set
    // together. The mark is then expected after each of the two roads.
    hex().visibility = HEX_UNITS_SEEN_F1 | HEX_REFUGEES_F2;
    EXPECT_EQ(text(), "road(refugees),improved road(refugees),(spotted)");
    hex().visibility = HEX_UNITS_SEEN_F1;
    EXPECT_EQ(text(), "road,improved road,(spotted)");
}

TEST_F(TerrainDescription, DeploymentObjectivesAndReentry)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    hex().objective_value = 4;
    // The objective is entered in a formation as well as in the hex, with the value 4 in both
    // places.
    w.formations[1][7].objectives[0] = {5, 5, 4};
    w.reentry_point[0][0] = 5, w.reentry_point[0][1] = 5;
    // Column 999 keeps the other force's reentry point off the map, so the one reentry word comes
    // from the first force.
    w.reentry_point[1][0] = 999;
    EXPECT_EQ(text(), "open,objective(4),reentry");
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(TerrainDescription, EveryFeatureAtOnceStaysWithinTheLimit)
{
    // Setting kinds 1 to 34 together gives a combination no real map needs, but it makes the text
    // as long as the features allow.
    for (int k = 1; k <= 34; ++k)
        hex().set_terrain(k, 63);
    hex().flags = 0xFF;
    hex().conditions = HEX_FROZEN;
    hex().objective_value = 200;
    hex().entrenchment = 200;
    hex().extra_distance = 200;
    for (int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_MAP_EDITOR, PROGRAM_MODE_DEPLOYMENT}) {
        game_settings().program_mode = mode;
        EXPECT_LE(text().size(), 131u);
        // The lower bound shows that the text really comes near the limit, so the check on 131 is
        // not passed by a short one.
        EXPECT_GT(text().size(), 100u);
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

}  // namespace
