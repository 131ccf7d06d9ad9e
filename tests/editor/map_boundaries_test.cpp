/*
 * Checks the operations that change the map's size: inserting and clipping margins, setting the
 * boundaries through their box, and clearing the map. SetUp places two sets of located records,
 * one that survives a five-row clip of the top and one that doesn't. The tests then check that
 * hexes, units and other records move together or are taken off together. `expect_sound` checks
 * the world's consistency after the larger changes, and undo must bring back the map and its
 * records in one step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/map_boundaries.h"
#include "editor_fixture.h"
#include "world/undo.h"

namespace {

using editor_test::add_foot_unit;
using editor_test::expect_sound;

// A 100-row map with one record of each kind near the top.
class MapBoundariesTest : public EditorWorldTest {
protected:
    // The survivors lie in rows 10 to 14 and the others in rows 0 to 4, so clipping five rows at
    // the top separates them exactly. Tests that add or move records here must keep to these
    // bands.
    void SetUp() override
    {
        EditorWorldTest::SetUp();
        // The arguments are the highest indices, not counts: 59 and 99 give 60 columns and 100
        // rows.
        set_map_size(w, 59, 99);
        for (place_name& p : w.place_names)
            p.x = NO_LOCATION;
        at(10, 10).set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
        at(10, 10).objective_value = 7;
        at(12, 2).set_terrain(TERRAIN_HILLS, TERRAIN_WHOLE_HEX);
        unit = add_foot_unit(w, 3, 10, 10);
        w.units[unit].status = UNIT_STATUS_ENTRENCHED;
        w.units[unit].target_x = 11;
        w.units[unit].target_y = 12;
        top_unit = add_foot_unit(w, 2001, 12, 2);
        w.formations[0][0].objectives[0] = {10, 11, 5};
        w.formations[1][0].objectives[0] = {12, 3, 5};
        w.supply_points[0][0] = {10, 12, 0};
        w.supply_points[1][0] = {12, 1, 0};
        w.place_names[0] = {10, 10, "Harl"};
        w.place_names[1] = {12, 2, "Edge"};
        w.events[0].x = 10;
        w.events[0].y = 13;
        w.events[1].x = 12;
        w.events[1].y = 4;
        w.reentry_point[0][0] = 10;
        w.reentry_point[0][1] = 14;
        w.reentry_point[1][0] = 12;
        w.reentry_point[1][1] = 0;
        // The starting world must already be sound, or a later failure could not be put down to
        // the operation under test.
        expect_sound(w);
    }
    int unit = 0, top_unit = 0;
};

TEST_F(MapBoundariesTest, ATopMarginMovesTheMapAndEveryLocatedRecord)
{
    MapCheckReport r;
    // The third argument is 0 to insert and 1 to clip. Five new rows at the top add 5 to the y of
    // what is already on the map.
    ASSERT_TRUE(change_map_margin(w, MARGIN_TOP, 0, 5, r).applied);
    EXPECT_EQ(w.map_max_y, 104);
    EXPECT_EQ(at(10, 15).terrain(TERRAIN_FOREST), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(at(10, 15).objective_value, 7);
    // The old hex is blank again, so the terrain was moved and not copied.
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_FOREST), 0);
    EXPECT_EQ(w.hex_stack_top[hex_index(10, 15)], unit);
    // Packs x and y into one number, so 10015 stands for (10, 15).
    EXPECT_EQ(w.units[unit].x * 1000 + w.units[unit].y, 10015);
    EXPECT_EQ(w.units[unit].target_x * 1000 + w.units[unit].target_y, 11017);
    EXPECT_EQ(w.formations[0][0].objectives[0].y, 16);
    EXPECT_EQ(w.supply_points[0][0].y, 17);
    EXPECT_EQ(w.place_names[0].y, 15);
    EXPECT_EQ(w.events[0].y, 18);
    EXPECT_EQ(w.reentry_point[0][1], 19);
    // Moving along with the map is not a move by the unit, so it stays entrenched.
    EXPECT_EQ(w.units[unit].status, UNIT_STATUS_ENTRENCHED);
    // Records without a location stay without one.
    EXPECT_EQ(w.place_names[2].x, NO_LOCATION);
    EXPECT_EQ(w.supply_points[0][1].x, NO_LOCATION);
    // Inserting pushes nothing off the map, so the report has nothing to tell.
    EXPECT_FALSE(r.units_undeployed || r.objectives_removed || r.place_names_removed || r.supply_points_removed ||
                 r.events_outside);
    expect_sound(w);
    // The selection marker goes to half the centred view's origin.
    EXPECT_EQ(w.selected_hex[0], view_settings().view_origin[0] / 2);
}

TEST_F(MapBoundariesTest, ClippingTheTopTakesOffWhatLiesInTheClippedRowsWithOneNoticePerKind)
{
    // One number for the prompt, then one answer for each of the five notices, queued in the order
    // in which they are asked.
    svc.answer_number(5);
    for (int i = 0; i < 5; ++i)
        svc.answer_box(1, "Notice");
    change_map_margin_command(w, MARGIN_TOP, 1);
    // The limit of 80 leaves 20 of the 100 rows, the smallest size the boundary prompt accepts.
    EXPECT_EQ(svc.asked.front(),
              "prompt_for_number Clip Top Margin / Enter the number of cells to clip, min 0, max  80. 0 0 80");
    EXPECT_EQ(svc.boxes, (std::vector<std::string>{
                             "Notice / Off map|units have|been undeployed.",
                             "Notice / Off map|objectives have|been removed.",
                             "Notice / Off map|place names have|been removed.",
                             "Notice / Off map supply|points have|been removed.",
                             "Notice / Please review|the event list.",
                         }));
    EXPECT_EQ(w.map_max_y, 94);
    // The unit in row 2 is undeployed; the other moved up with its hex.
    EXPECT_EQ(w.units[top_unit].x, NO_LOCATION);
    EXPECT_EQ(w.units[top_unit].status, UNIT_STATUS_NOT_DEPLOYED);
    // An undeployed unit loses its target too, though the target is a separate pair of fields.
    EXPECT_EQ(w.units[top_unit].target_x, NO_LOCATION);
    EXPECT_EQ(w.units[unit].y, 5);
    EXPECT_EQ(w.units[unit].target_y, 7);
    EXPECT_EQ(w.formations[1][0].objectives[0].x, NO_LOCATION);
    EXPECT_EQ(w.formations[0][0].objectives[0].y, 6);
    EXPECT_EQ(w.supply_points[1][0].x, NO_LOCATION);
    EXPECT_EQ(w.place_names[1].x, NO_LOCATION);
    EXPECT_EQ(w.place_names[1].name[0], 0);
    EXPECT_EQ(w.place_names[0].y, 5);
    // The event keeps its shifted row, 4 - 5 = -1, while the other records in the clipped rows are
    // removed.
    EXPECT_EQ(w.events[1].y, -1);  // events are only reported
    EXPECT_EQ(w.reentry_point[1][0], NO_LOCATION);
    EXPECT_EQ(w.reentry_point[0][1], 9);
    EXPECT_TRUE(svc.saw(RedrawScreen{}));
    expect_sound(w);

    // Undo puts back the rows, the size and every record.
    undo_last_action(w, 0);
    EXPECT_EQ(w.map_max_y, 99);
    EXPECT_EQ(w.units[top_unit].x * 1000 + w.units[top_unit].y, 12002);
    // Restoring the coordinates is not enough: the hex's stack must point to the unit again.
    EXPECT_EQ(w.hex_stack_top[hex_index(12, 2)], top_unit);
    EXPECT_EQ(std::string(w.place_names[1].name), "Edge");
    EXPECT_EQ(w.reentry_point[1][0], 12);
    EXPECT_EQ(at(12, 2).terrain(TERRAIN_HILLS), TERRAIN_WHOLE_HEX);
    expect_sound(w);
}

TEST_F(MapBoundariesTest, ALeftMarginMovesAnEvenNumberOfColumnsAndBoundariesKeepWhatTheyHide)
{
    // Columns move in pairs, so 7 becomes 6: the last column goes from 59 to 65 and the unit from
    // 10 to 16. The prompt's limit of 240 is what is left up to 300 columns.
    svc.answer_number(7);
    change_map_margin_command(w, MARGIN_LEFT, 0);
    EXPECT_EQ(svc.asked.front(), "prompt_for_number Insert Left Margin / Enter an even number of cells to insert, "
                                 "min 0, max  240. 0 0 240");
    EXPECT_EQ(w.map_max_x, 65);
    EXPECT_EQ(w.units[unit].x, 16);
    EXPECT_EQ(at(16, 10).terrain(TERRAIN_FOREST), TERRAIN_WHOLE_HEX);
    expect_sound(w);
    // 1 rounds down to nothing: no change, no snapshot.
    w.undo_available = 0;
    MapCheckReport r;
    EXPECT_FALSE(change_map_margin(w, MARGIN_LEFT, 1, 1, r).applied);
    // An amount beyond the limit is refused here, not clamped.
    EXPECT_FALSE(change_map_margin(w, MARGIN_RIGHT, 0, 300, r).applied);
    EXPECT_FALSE(change_map_margin(w, 4, 0, 2, r).applied);
    EXPECT_EQ(w.undo_available, 0);

    // Right and bottom margins move nothing; the cells beyond the limit keep their contents.
    at(40, 50).set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX);
    // This is the one record beyond column 19, so the shrink below gives a single notice.
    w.place_names[5] = {30, 5, "Far"};
    svc.answer_box(1, "Map Boundaries");
    svc.answer_number(20);
    svc.answer_box(3, "Map Boundaries");
    svc.answer_box(1, "Notice");
    set_map_boundaries_command(w);
    // The boundary is typed as a count of columns, so 20 makes 19 the last index.
    EXPECT_EQ(w.map_max_x, 19);
    EXPECT_EQ(at(40, 50).terrain(TERRAIN_RIVER), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(svc.boxes.back(), "Notice / Off map|place names have|been removed.");
    svc.answer_box(1, "Map Boundaries");
    svc.answer_number(300);
    svc.answer_box(3, "Map Boundaries");
    set_map_boundaries_command(w);
    EXPECT_EQ(w.map_max_x, 299);
    EXPECT_EQ(at(40, 50).terrain(TERRAIN_RIVER), TERRAIN_WHOLE_HEX);
    // The box is asked again after the prompt, so the prompt is the last entry but one.
    EXPECT_EQ(svc.asked[svc.asked.size() - 2],
              "prompt_for_number X boundary / Please enter a new boundary limit (20-300). 20 20 300");
    expect_sound(w);
}

TEST_F(MapBoundariesTest, TheBoundaryBoxStopsOnCancelAndOnAnAbortedBox)
{
    // A full copy of the world, against which the hexes are compared byte by byte.
    const auto before = make_world();
    *before = w;
    svc.answer_box(2, "Map Boundaries");
    svc.answer_number(40);
    svc.answer_box(4, "Map Boundaries");  // Cancel
    set_map_boundaries_command(w);
    // The 40 typed in the prompt is only held by the box. The map changes on Done, and both Cancel
    // and an aborted box drop the value.
    EXPECT_EQ(w.map_max_y, 99);
    svc.answer_box(2, "Map Boundaries");
    svc.answer_number(40);
    svc.answer_box(MESSAGE_BOX_ABORTED, "Map Boundaries");
    set_map_boundaries_command(w);
    EXPECT_EQ(w.map_max_y, 99);
    EXPECT_EQ(std::memcmp(&before->map_hexes, &w.map_hexes, sizeof w.map_hexes), 0);
    EXPECT_EQ(w.undo_available, 0);
    // Done with no change: nothing to undo either.
    svc.answer_box(3, "Map Boundaries");
    set_map_boundaries_command(w);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(svc.boxes[1], "Map Boundaries / Which map|boundary do you|wish to change?");
    EXPECT_EQ(svc.asked[0].substr(svc.asked[0].find('[')), "[X boundary: 60|Y boundary: 100|Done|Cancel]");
    // The reopened box shows the pending 40, although the map still has 100 rows.
    EXPECT_EQ(svc.asked[2].substr(svc.asked[2].find('[')), "[X boundary: 60|Y boundary: 40|Done|Cancel]");
}

TEST_F(MapBoundariesTest, ClearingTheMapTakesEveryUnitOffAndLeavesASoundWorld)
{
    // Sends an empty line first, so the recorded message lines start from a known entry.
    notify(ShowMessageLine{"", 0});
    clear_map_menu_command(w);
    EXPECT_EQ(svc.message_lines(),
              (std::vector<std::string>{"", "Clearing map. Please Wait", "Map has been cleared."}));
    // A cleared map has the full size, 300 by 300, whatever its size was before.
    EXPECT_EQ(w.map_max_x, 299);
    EXPECT_EQ(w.map_max_y, 299);
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_FOREST), 0);
    EXPECT_EQ(w.place_names[0].x, NO_LOCATION);
    EXPECT_EQ(w.units[unit].x, NO_LOCATION);
    EXPECT_EQ(w.units[unit].status, UNIT_STATUS_NOT_DEPLOYED);
    for (int16_t top : w.hex_stack_top)
        ASSERT_EQ(top, NO_UNIT);
    expect_sound(w);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    // The mode is switched to deployment for this call and set back before the undo. A result of 0
    // means that clearing left no unit location to repair.
    EXPECT_EQ(repair_unit_locations(w), 0);
    expect_sound(w);
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    undo_last_action(w, 0);
    EXPECT_EQ(w.units[unit].x, 10);
    EXPECT_EQ(w.map_max_y, 99);
    EXPECT_EQ(std::string(w.place_names[0].name), "Harl");
    expect_sound(w);
}

}  // namespace
