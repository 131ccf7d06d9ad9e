/*
 * Checks where the map view lands when it is centred on a hex, what centring redraws, and the
 * messages posted when a hex is ruined or contaminated. The centring tests set the map's size and
 * the area's size, ask for a centre, and read the resulting origin from the shared view settings.
 * The redraw test compares the buffer with a full redraw. The last test changes terrain and flags,
 * then checks the posted notes and the news count.
 */
#include <gtest/gtest.h>

#include "map_view_fixture.h"
#include "shell/view_centring.h"
#include "world/geometry.h"
#include "world/map.h"

namespace {

class ViewCentring : public MapViewTest {
protected:
    // Only the right and bottom entries are written; the left and top keep what the fixture gave
    // them.
    void area(int width, int height)
    {
        int* a = view_settings().map_area_rect;
        a[2] = width, a[3] = height;
    }
    std::pair<int, int> origin_for(int x, int y)
    {
        set_view_centre(w, x, y);
        return {view_settings().view_origin[0], view_settings().view_origin[1]};
    }
};

TEST_F(ViewCentring, ASmallMapOnAWideScreenStaysCentredWhateverIsAsked)
{
    w.map_max_x = w.map_max_y = 29;
    area(1600, 1400);  // 40 columns, 31 rows
    const auto first = origin_for(0, 0);
    for (auto [x, y] : {std::pair{15, 15}, {29, 29}, {0, 29}, {-50, 400}})
        EXPECT_EQ(origin_for(x, y), first) << x << "," << y;
    // The map's 30 columns lie in the middle of the 40: the lower bound -5 gives way to -6.
    EXPECT_EQ(first, std::make_pair(-6, -1));
}

TEST_F(ViewCentring, ALargeMapShowsAtMostOneColumnAndRowBeyondItsEdges)
{
    w.map_max_x = w.map_max_y = 299;
    area(1152, 864);  // 28 columns, 19 rows
    const int cols = view_column_count(), rows = view_row_count();
    ASSERT_EQ(cols, 28);
    ASSERT_EQ(rows, 19);
    EXPECT_EQ(origin_for(0, 0), std::make_pair(-1, -1));
    // At the far corner the origin is (272, 281), so the last column and row shown are both 299.
    EXPECT_EQ(origin_for(299, 299), std::make_pair(299 - cols + 1, 299 - rows + 1));
    // Halves round down: 28 columns give 14 and 19 rows give 9. get_view_centre_hex adds the same
    // halves back to reach (150, 100).
    EXPECT_EQ(origin_for(150, 100), std::make_pair(150 - 14, 100 - 9));
    int x = 0, y = 0;
    get_view_centre_hex(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 100);
}

TEST_F(ViewCentring, CentringRedrawsPresentsOnceAndOffTheMapDoesNothing)
{
    set_origin(0, 0);
    fresh_redraw();
    const plat::Surface buffer = d().back_buffer;
    const size_t presented = presents().size(), cursors = backend.cursor_history().size();
    // All three hexes are off the map, so the origin, the buffer, the presents and the cursor must
    // stay as they were.
    for (auto [x, y] : {std::pair{20, 3}, {-1, 3}, {3, 300}})
        centre_view_on_hex(d(), w, x, y);
    EXPECT_EQ(presents().size(), presented);
    EXPECT_EQ(backend.cursor_history().size(), cursors);
    EXPECT_EQ(view_settings().view_origin[0], 0);
    EXPECT_EQ(differing_pixels(d().back_buffer, buffer), 0);

    centre_view_on_hex(d(), w, 12, 12);
    ASSERT_EQ(presents().size(), presented + 1);
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(0, 0, 632, 434));
    // The count taken earlier is the index of the first cursor set by this call.
    EXPECT_EQ(backend.cursor_history().at(cursors), plat::CursorId::wait);
    int x = 0, y = 0;
    get_view_centre_hex(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(12, 12));
    // The pixels are taken before fresh_redraw paints over them, so the comparison shows that
    // centring alone left a complete picture.
    const plat::Surface centred = map_area_pixels();
    EXPECT_EQ(differing_pixels(centred, fresh_redraw()), 0);
}

TEST_F(ViewCentring, RuinsAndContaminationPostOneMessageEach)
{
    svc.notes.clear();
    const int news = w.news_count;
    at(6, 3).set_terrain(TERRAIN_DENSE_URBAN, 0x15);
    at(6, 3).set_terrain(TERRAIN_URBAN, 63);
    ruin_urban_hex(w, 6, 3);
    EXPECT_EQ(at(6, 3).terrain(TERRAIN_URBAN), 0);
    EXPECT_EQ(at(6, 3).terrain(TERRAIN_DENSE_URBAN), 0);
    // Each urban terrain hands its value to its own ruin terrain and drops to 0. Two terrains
    // change, yet only one message is posted.
    EXPECT_EQ(at(6, 3).terrain(TERRAIN_URBAN_RUIN), 63);
    EXPECT_EQ(at(6, 3).terrain(TERRAIN_DENSE_URBAN_RUIN), 0x15);
    EXPECT_EQ(svc.notes, (std::vector<Notification>{AddCombatMessage{"Harrowgate has been reduced to ruins."}}));
    EXPECT_EQ(w.news_count, news + 1);

    // Unnamed: the location text; open ground and off the map: nothing.
    svc.notes.clear();
    at(7, 3).set_terrain(TERRAIN_DENSE_URBAN, 63);
    ruin_urban_hex(w, 7, 3);
    // Clearing these terrains makes (1, 1) open ground, so ruining it must post nothing.
    for (int k = 14; k <= 17; ++k)
        at(1, 1).set_terrain(k, 0);
    ruin_urban_hex(w, 1, 1);
    ruin_urban_hex(w, 25, 1);
    EXPECT_EQ(svc.notes, (std::vector<Notification>{AddCombatMessage{"Location " +
                                                                     std::string(get_location_text(w, 7, 3).c_str()) +
                                                                     ": Urban area has been reduced to ruins."}}));

    svc.notes.clear();
    contaminate_hex(w, 6, 3);
    // Open ground can be contaminated, though it can't be ruined; off the map nothing happens.
    contaminate_hex(w, 1, 1);
    contaminate_hex(w, -1, 1);
    EXPECT_NE(at(6, 3).flags & HEX_CONTAMINATED, 0);
    EXPECT_NE(at(1, 1).flags & HEX_CONTAMINATED, 0);
    EXPECT_EQ(svc.notes, (std::vector<Notification>{AddCombatMessage{"Harrowgate has been contaminated."},
                                                    AddCombatMessage{"Location has been contaminated."}}));
    // One ruin of the named hex, one of the unnamed hex and two contaminations make four.
    EXPECT_EQ(w.news_count, news + 4);
}

}  // namespace
