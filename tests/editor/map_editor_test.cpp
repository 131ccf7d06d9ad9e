/*
 * Drives the map editor as a user would, with clicks on the panel and the map and with menu
 * commands sent to the shell `s`. The tests then check the pixels drawn, the help texts, the
 * palette and editor state, and the world. Answers to boxes and prompts are queued in `svc`, or
 * typed by the backend's script, before the click or command that opens them. Palette, editor
 * state and settings are shared through global accessors, so several tests set them by hand first.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/hex_operations.h"
#include "editor/map_editor.h"
#include "editor_fixture.h"
#include "shell/buttons.h"
#include "shell/map_help.h"
#include "shell/microview.h"
#include "shell/start_screen.h"
#include "world/undo.h"

namespace {

// Finds click points from the current layout and view settings and recognises buttons by their
// pixels, so the tests need no fixed screen positions.
class MapEditorTest : public EditorShellTest {
protected:
    // The centre of a palette cell as last drawn.
    plat::Point palette_cell(int row, int column) const
    {
        // The middle column is drawn half a row lower than the outer two, hence the extra term for
        // column 1. The origin must come from a finished drawing.
        const TerrainPalette& p = terrain_palette();
        const ViewSettings& v = view_settings();
        return {p.origin.x + column * v.hex_column_pitch + v.hex_column_pitch / 2,
                p.origin.y + row * v.hex_row_pitch + (column == 1 ? v.hex_row_pitch / 2 : 0) + v.hex_row_pitch / 2};
    }
    plat::Point button_centre(int b) const
    {
        const plat::Rect r = map_editor_button_rect(s, b);
        return {r.left + 12, r.top + 12};
    }
    // Only moves the mouse and asks for the texts; nothing is clicked.
    StatusTexts help_at(plat::Point p)
    {
        s.display->mouse_position = p;
        return get_map_screen_help(s);
    }
    int icon_shown(int b) const
    {
        // Compares the inner pixels, 3 to 21 each way, with each icon of the sheet, leaving the
        // button's edge out. The lowest matching number is returned, or -1 if none of the 220
        // icons matches.
        const plat::Rect r = map_editor_button_rect(s, b);
        for (int icon = 0; icon < 220; ++icon) {
            const plat::Point o = standard_icon_origin(icon);
            bool same = true;
            for (int y = 3; y < 22 && same; ++y)
                for (int x = 3; x < 22 && same; ++x)
                    same = s.display->back_buffer.at(r.left + x, r.top + y) ==
                           s.display->standard_button_sheet->at(o.x + x, o.y + y);
            if (same)
                return icon;
        }
        return -1;
    }
};

TEST_F(MapEditorTest, ThePanelShowsTheTileThePaletteTheMicroviewAndFourButtons)
{
    const plat::Rect& column = s.layout.right_column;
    EXPECT_EQ(map_editor_panel_origin(s), (plat::Point{column.left, column.top + 92}));
    EXPECT_EQ(map_editor_button_rect(s, 3), plat::Rect::xywh(column.left + 124, column.top + 92, 25, 25));
    EXPECT_EQ(icon_shown(EDITOR_BUTTON_UNDO), 4);
    EXPECT_EQ(icon_shown(EDITOR_BUTTON_BACK), 10);
    EXPECT_EQ(icon_shown(EDITOR_BUTTON_FORWARD), 11);
    EXPECT_EQ(icon_shown(EDITOR_BUTTON_MODE), 5);
    EXPECT_GT(terrain_palette().palette_rows, 0);
    // The mode button cycles through the seven modes, each with its icon and message.
    const int icons[] = {6, 7, 8, 9, 94, 105, 5};
    // The last of the seven icons is the one shown at the start, so the loop ends on the point
    // mode again.
    for (const int icon : icons) {
        click(button_centre(EDITOR_BUTTON_MODE));
        EXPECT_EQ(icon_shown(EDITOR_BUTTON_MODE), icon);
    }
    EXPECT_EQ(map_editor_state().draw_mode, DRAW_POINT);
    EXPECT_EQ(s.message_line, "Point draw mode selected.");
    EXPECT_EQ(draw_mode_icon(12), 29);
}

TEST_F(MapEditorTest, ThePaletteSelectsItsTileAndScrollsNoFurtherThanTheLastTile)
{
    TerrainPalette& p = terrain_palette();
    click(palette_cell(1, 2));
    // Row 1, column 2 is position 3 x 1 + 2 = 5, and here the position equals the tile number.
    EXPECT_EQ(p.editor_tile, 5);  // position 3 r + c
    EXPECT_EQ(help_at(palette_cell(0, 1)).help, "Click here to select a new drawing tile: arid.");
    EXPECT_EQ(help_at(palette_cell(0, 1)).message, "This is the tile palette.");
    // Forward until position 41 shows; never beyond (14 - rows) x 3.
    for (int i = 0; i < 20; ++i)
        click(button_centre(EDITOR_BUTTON_FORWARD));
    // The palette has 14 rows of three, positions 0 to 41. Twenty clicks are more than the rows
    // there are to scroll, so the extra ones test the stop at the end.
    EXPECT_GE(p.last_palette_tile_shown, 41);
    EXPECT_LE(p.palette_offset, (14 - p.palette_rows) * 3);
    // Scrolling goes by whole rows, which keeps the offset a multiple of three.
    EXPECT_EQ(p.palette_offset % 3, 0);
    // The last shown row: a feature tile.
    const int last_row = (41 - p.palette_offset) / 3;
    click(palette_cell(last_row, 2));
    // Position 41 holds tile 44, so towards the end of the palette the position can no longer be
    // used as the tile number.
    EXPECT_EQ(p.editor_tile, 44);
    // A right click pages back.
    const int offset = p.palette_offset;
    click(button_centre(EDITOR_BUTTON_BACK), plat::MouseButton::right);
    // A page is as many rows as the panel shows, and the offset stops at 0.
    EXPECT_EQ(p.palette_offset, std::max(0, offset - 3 * p.palette_rows));
    for (int i = 0; i < 20; ++i)
        click(button_centre(EDITOR_BUTTON_BACK));
    EXPECT_EQ(p.palette_offset, 0);
    EXPECT_EQ(help_at(button_centre(EDITOR_BUTTON_BACK)).help, "Click here to scroll tile palette back one tile.");
    EXPECT_EQ(help_at(button_centre(EDITOR_BUTTON_FORWARD)).help,
              "Click here to scroll tile palette forward one tile.");
    // Picking tiles and scrolling are not edits, so there is still nothing to undo.
    EXPECT_EQ(help_at(button_centre(EDITOR_BUTTON_UNDO)).help, "Can not undo previous action.");
    EXPECT_EQ(help_at(button_centre(EDITOR_BUTTON_MODE)).help, "Click here to set the editor draw mode. ");
    EXPECT_EQ(help_at(button_centre(EDITOR_BUTTON_MODE)).message, "Point draw mode selected.");
}

TEST_F(MapEditorTest, ClicksOnTheMapDrawWithTheModeAndTheTileAndRightClicksOfferThePopup)
{
    TerrainPalette& p = terrain_palette();
    p.editor_tile = TERRAIN_ROAD;
    click(hex_centre(5, 5));
    EXPECT_EQ(w().map_hexes[hex_index(5, 5)].terrain(TERRAIN_ROAD), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(w().unsaved_changes, 1);
    // The click is remembered because the line mode below starts from it.
    EXPECT_EQ(map_editor_state().click_hex, (hex_pos{5, 5}));
    EXPECT_EQ(help_at(hex_centre(6, 6)).help, "Left click to draw a point. Right click for options.");
    EXPECT_EQ(help_at(hex_centre(6, 6)).cursor, plat::CursorId::crosshair);
    // A line from the last click.
    map_editor_state().draw_mode = DRAW_LINE;
    click(hex_centre(5, 9));
    EXPECT_EQ(map_editor_state().previous_click_hex, (hex_pos{5, 5}));
    // Both ends of the line are included. The test asks only for some road in each hex, not for a
    // particular mask.
    for (int y = 5; y <= 9; ++y)
        EXPECT_NE(w().map_hexes[hex_index(5, y)].terrain(TERRAIN_ROAD), 0) << y;
    EXPECT_EQ(help_at(hex_centre(6, 6)).help, "Left click to draw a line. Right click for options.");

    // A right click that aborts: nothing changes and there is nothing new to undo.
    w().undo_available = 0;
    // Cleared by hand, so that the aborted popup would show if it set either of them.
    w().unsaved_changes = 0;
    const auto before = make_world();
    *before = w();
    svc.answer_popup(POPUP_ABORT);
    click(hex_centre(7, 7), plat::MouseButton::right);
    EXPECT_EQ(std::memcmp(before->map_hexes, w().map_hexes, sizeof before->map_hexes), 0);
    EXPECT_EQ(w().undo_available, 0);
    EXPECT_EQ(w().unsaved_changes, 0);
    // The popup's draw mode applies once; the editor's mode stays.
    p.editor_tile = TERRAIN_FOREST;
    svc.answer_popup(POPUP_BLOB);
    click(hex_centre(8, 8), plat::MouseButton::right);
    // The click was on (8, 8), so forest at (8, 7) shows that the blob reached a neighbouring hex.
    EXPECT_NE(w().map_hexes[hex_index(8, 7)].terrain(TERRAIN_FOREST), 0);
    EXPECT_EQ(map_editor_state().draw_mode, DRAW_LINE);
    // A place name from the popup.
    svc.answer_popup(POPUP_PLACE_NAME);
    svc.answer_text("Kestrel Ford");
    click(hex_centre(9, 9), plat::MouseButton::right);
    // This is the first name in the world, so it takes slot 0.
    EXPECT_EQ(find_place_name_at(w(), 9, 9), 0);
    // Undo from the panel takes back the name.
    EXPECT_EQ(help_at(button_centre(EDITOR_BUTTON_UNDO)).help, "Click here to undo previous action.");
    click(button_centre(EDITOR_BUTTON_UNDO));
    EXPECT_EQ(find_place_name_at(w(), 9, 9), NO_PLACE_NAME);
    // Undo takes back the last action only: the name is gone, the blob drawn before it remains.
    EXPECT_NE(w().map_hexes[hex_index(8, 7)].terrain(TERRAIN_FOREST), 0);
    // An answer left over would mean that an expected popup or prompt never opened.
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

TEST_F(MapEditorTest, TheEditorsMenuCommandsReachItAndAreNoLongerLaterCommands)
{
    for (const uint32_t id : {40020u, 40026u, 40103u, 40110u}) {
        EXPECT_FALSE(is_later_command(id)) << id;
        EXPECT_TRUE(is_registered_command(id)) << id;
    }
    // Button 4 is Cancel, so this command closes its box without a prompt for a number.
    svc.answer_box(4, "Map Boundaries");
    command(40020);
    svc.answer_number(10);
    command(40104);  // Increase Right Margin
    // Ten columns added to a last index of 59; clipping four below brings 69 down to 65.
    EXPECT_EQ(w().map_max_x, 69);
    svc.answer_number(4);
    svc.answer_box(1, "Notice");  // the events of a new scenario lie at (0, 0)
    command(40110);               // Clip Left Margin
    EXPECT_EQ(w().map_max_x, 65);
    command(40026);
    EXPECT_EQ(w().map_max_x, 299);
    // Only the two margin commands ask for a number; the cancelled boundary box and clearing the
    // map do not.
    EXPECT_EQ(svc.count_asked("prompt_for_number"), 2);
    // In another mode they do nothing.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    command(40020);
    // The one box counted is the one from the start of the test, so the second call opened none.
    EXPECT_EQ(svc.count_asked("show_message_box Map Boundaries"), 1);
}

TEST_F(MapEditorTest, TheStartScreensButtonAndTheMenusOpenTheEditor)
{
    // From the start screen: a new map with the first tile.
    terrain_palette().editor_tile = 20;
    // Leftovers of an earlier session, which opening the editor from the start screen must reset.
    terrain_palette().palette_offset = 6;
    map_editor_state().draw_mode = DRAW_FILL;
    w().map_max_x = 40;
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    set_mode_menu(s, "ENTRY_MENU");
    paint_screen(s);
    // The start buttons are 37 pixels apart, so this clicks the one with index 4, near its centre.
    click({s.start_buttons.x + 37 * 4 + 12, s.start_buttons.y + 12});
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    EXPECT_EQ(s.current_menu, "EDITOR_MENU");
    EXPECT_EQ(w().map_max_x, 299);
    EXPECT_EQ(terrain_palette().editor_tile, 0);
    EXPECT_EQ(terrain_palette().palette_offset, 0);
    EXPECT_EQ(map_editor_state().draw_mode, DRAW_POINT);
    EXPECT_EQ(icon_shown(EDITOR_BUTTON_MODE), 5);
    // From the deployment menu's "&Map": the tile stays, the mode is point again.
    terrain_palette().editor_tile = 20;
    map_editor_state().draw_mode = DRAW_ERASE;
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    command(40006);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    // Coming from deployment keeps the chosen tile, unlike the new map from the start screen.
    EXPECT_EQ(terrain_palette().editor_tile, 20);
    EXPECT_EQ(map_editor_state().draw_mode, DRAW_POINT);
}

TEST_F(MapEditorTest, AnEditThenUndoneAndANavigationStillAsksToSaveOnQuit)
{
    terrain_palette().editor_tile = TERRAIN_HILLS;
    click(hex_centre(4, 4));
    click(button_centre(EDITOR_BUTTON_UNDO));
    // Undo uses up the snapshot, but the world still counts as changed, as the checks at the end
    // show.
    EXPECT_EQ(w().undo_available, 0);
    terrain_palette().editor_tile = TERRAIN_FOREST;
    click(hex_centre(4, 4));
    click(button_centre(EDITOR_BUTTON_UNDO));
    // Navigate: scroll with the keypad, go to the deployment screen and back to the map.
    backend.script().after(5).key_down(plat::key::numpad0 + 2).after(50).key_up(plat::key::numpad0 + 2);
    // Pumps the scripted key press in before the messages it causes are handled.
    backend.pump();
    drain();
    // The order of battle is not complete: the offer to open a scenario is cancelled, "Can't Deploy".
    svc.answer_open_file("");
    // The key must be scripted before the command, as the box waits for it while the command is
    // still running.
    backend.script().after(10).text("1");
    command(40023);
    command(40006);
    // An ASSERT, because the exit below means something only if the editor is the current screen
    // again.
    ASSERT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    EXPECT_EQ(w().undo_available, 0);
    EXPECT_EQ(w().unsaved_changes, 1);
    // Exit: "What would you like to do?", Cancel keeps the program.
    backend.script().after(10).text("1");
    backend.queue().post(plat::msg::command, 40004);
    // False means that the loop was not told to end, so Cancel did stop the exit.
    EXPECT_FALSE(drain());
    // The scripted key was used up, so the question was really asked.
    EXPECT_TRUE(backend.script_done());
    EXPECT_EQ(s.world->unsaved_changes, 1);
}

}  // namespace
