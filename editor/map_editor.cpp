/*
 * Runs the map editor's side panel and its clicks on the map. install_map_editor hangs these
 * functions into the shell's hooks and registers the menu commands. A click is tried on the tile
 * palette, then the map, then the four buttons; a map click records the hex and goes to
 * apply_map_draw_mode, which takes its mode from the shared editor state or from the popup and
 * redraws what changed. The chosen tile and the palette's scroll position live in the shared
 * terrain palette, the draw mode and last two clicked hexes in MapEditorState.
 */
#include "editor/map_editor.h"

#include "editor/hex_operations.h"
#include "editor/map_boundaries.h"
#include "screens/unit_orders_popup.h"
#include "shell/buttons.h"
#include "shell/commands.h"
#include "shell/hit_test.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/painting.h"
#include "world/reset.h"
#include "world/undo.h"

MapEditorState& map_editor_state()
{
    // One state for the whole run, built on first use; it outlives a single visit to the editor,
    // so the draw mode is set again on entry.
    static MapEditorState state;
    return state;
}

void start_map_editor(Shell& s)
{
    TerrainPalette& p = terrain_palette();
    p.editor_tile = TILE_OPEN;
    p.palette_offset = 0;
    map_editor_state().draw_mode = DRAW_POINT;
    reset_scenario(*s.world);
    // Cleared after the reset, so the new scenario begins with nothing marked as undoable.
    s.world->undo_available = 0;
}

// Resets only the draw mode; the scenario, the chosen tile and the palette position stay, unlike
// in start_map_editor.
void enter_map_editor(Shell&) { map_editor_state().draw_mode = DRAW_POINT; }

plat::Point map_editor_panel_origin(const Shell& s)
{
    return {s.layout.right_column.left, s.layout.right_column.top + 92};
}

plat::Rect map_editor_button_rect(const Shell& s, int button)
{
    const plat::Point o = map_editor_panel_origin(s);
    // Buttons are 25 wide at steps of 37, leaving gaps of 12: button 2 starts 13 + 74 = 87 pixels
    // from the panel's origin. Clicks and hover help use this same rectangle.
    return plat::Rect::xywh(o.x + 13 + 37 * button, o.y, 25, 25);
}

int draw_mode_icon(int mode)
{
    switch (mode) {
    case DRAW_PLACE_NAME: return 94;
    case DRAW_BORDER: return 105;
    // From point to erase, the mode's own number is also its icon number, so renumbering the modes
    // would change the pictures.
    default: return mode >= DRAW_POINT && mode <= DRAW_ERASE ? mode : 29;
    }
}

std::string draw_mode_message(int mode)
{
    // Must keep the order of the DRAW_ modes from point to border, since the mode minus DRAW_POINT
    // is the index.
    static const char* const texts[7] = {
        "Point draw mode selected.", "Blob draw mode selected.",  "Line draw mode selected.",
        "Fill draw mode selected.",  "Erase draw mode selected.", "Place Name draw mode selected.",
        "Border draw mode selected."};
    return mode >= DRAW_POINT && mode <= DRAW_BORDER ? texts[mode - DRAW_POINT] : "";
}

void draw_draw_mode_button(Shell& s, int defer)
{
    const plat::Rect r = map_editor_button_rect(s, EDITOR_BUTTON_MODE);
    draw_standard_button(*s.display, r.left, r.top, draw_mode_icon(map_editor_state().draw_mode), 1, defer);
}

void draw_map_editor_panel(Shell& s)
{
    Display& d = *s.display;
    TerrainPalette& p = terrain_palette();
    const plat::Rect& column = s.layout.right_column;
    // The column's place is copied into the palette before anything is drawn; pick_palette_tile
    // later presents from it and has no other source for it.
    p.column_left = column.left;
    p.column_top = column.top;
    p.column_bottom = column.bottom;
    draw_current_terrain_panel(d);
    draw_terrain_palette_panel(d);
    draw_microview(d, *s.world);
    // Indexed by button id, so the ids from undo to forward have to be 0, 1 and 2.
    static constexpr int icons[3] = {4, 10, 11};
    for (int b = EDITOR_BUTTON_UNDO; b <= EDITOR_BUTTON_FORWARD; ++b) {
        const plat::Rect r = map_editor_button_rect(s, b);
        draw_standard_button(d, r.left, r.top, icons[b], 1, 1);
    }
    draw_draw_mode_button(s, 1);
}

namespace {

// The tile id a palette position selects.
int palette_tile(int position) { return position <= 34 ? position : position + 3; }

}  // namespace

int pick_palette_tile(Shell& s, int select)
{
    Display& d = *s.display;
    TerrainPalette& p = terrain_palette();
    const ViewSettings& v = view_settings();
    const int cs = v.hex_column_pitch, rs = v.hex_row_pitch;
    // 45 means no tile is under the mouse. Both loops also test for it, so the search stops at the
    // first hit.
    int position = 45;
    for (int c = 0; c < 3 && position == 45; ++c)
        for (int r = 0; r < p.palette_rows && position == 45; ++r) {
            // The middle column sits half a row lower, like neighbouring columns of hexes.
            const int left = p.origin.x + c * cs, top = p.origin.y + r * rs + (c == 1 ? rs / 2 : 0);
            // Positions run row by row, three to a row. Scrolled by 6, the last tile of the second
            // row is 3 + 2 + 6 = 11.
            const int at = 3 * r + c + p.palette_offset;
            if (at < 45 && is_mouse_in_box(d, left, top, left + cs, top + rs))
                position = at;
        }
    // With select 0 this only looks up the position, which lets the hover help use it without
    // changing the tile.
    if (select && position < 45) {
        p.editor_tile = palette_tile(position);
        draw_current_terrain_panel(d);
        present_rect(d, p.column_left, p.column_top, 160, 76);
    }
    return position;
}

void scroll_tile_palette(Shell& s, int direction)
{
    TerrainPalette& p = terrain_palette();
    // The smallest step is a row of three tiles; with the right button it is a whole page, so 6
    // visible rows give 18.
    const int step = 3 * direction * (s.right_button_pressed ? p.palette_rows : 1);
    const bool may = direction < 0 ? p.palette_offset > 0 : step > 0 && p.last_palette_tile_shown < 41;
    if (!may)
        return;
    // A page step may overshoot, so it is cut to the ends. With 6 rows the largest offset is 24,
    // which puts position 41 last, matching the test above.
    p.palette_offset = clamp_int(p.palette_offset + step, 0, (14 - p.palette_rows) * 3);
    Display& d = *s.display;
    draw_terrain_palette_panel(d);
    present_back_buffer(d);
    refresh_status_lines(s);
}

void cycle_draw_mode(Shell& s)
{
    MapEditorState& st = map_editor_state();
    // Wraps from border to point, and a value outside the range also returns to point.
    st.draw_mode = st.draw_mode >= DRAW_BORDER || st.draw_mode < DRAW_POINT ? DRAW_POINT : st.draw_mode + 1;
    draw_draw_mode_button(s, 0);
    show_message_line(*s.display, draw_mode_message(st.draw_mode), 0);
    s.message_line = draw_mode_message(st.draw_mode);
}

hex_pos track_mouse_hex(Shell& s)
{
    MapEditorState& st = map_editor_state();
    // The old hex must be saved before it is overwritten, as draw_on_map gets it as the starting
    // point. Call this once per click: a second call would make both hexes the same.
    st.previous_click_hex = st.click_hex;
    get_hex_under_mouse(*s.display, st.click_hex.x, st.click_hex.y);
    return st.click_hex;
}

void apply_map_draw_mode(Shell& s, int x, int y)
{
    Display& d = *s.display;
    World& w = *s.world;
    const MapEditorState& st = map_editor_state();
    // Worked out before the popup opens, while the mouse position is still that of the click.
    const int side = get_hexside_under_mouse(x, y, d.mouse_position);
    // A copy, so a mode picked in the popup serves this one click and the selected draw mode
    // stays.
    int mode = st.draw_mode;
    if (s.right_button_pressed) {
        const plat::CursorId saved = s.current_cursor;
        mode = show_map_editor_popup(w, x, y, side);
        set_cursor(s, saved);
        wait_for_mouse_release(d);
        // Moves the stored position far off the screen, so box tests against it fail until it is
        // set again.
        d.mouse_position.x = 9999;
        if (mode == POPUP_ABORT)
            return;
    }
    if (mode == DRAW_PLACE_NAME) {
        if (edit_place_name(w, x, y))
            draw_map_hexes(d, w, MAP_FILTER_ALL);
        present_back_buffer(d);
        return;
    }
    // Also keeps values that are no draw mode away from draw_on_map.
    if (mode < DRAW_POINT || mode > DRAW_BORDER)
        return;
    const DrawResult result = draw_on_map(w, {.mode = mode,
                                              .tile = terrain_palette().editor_tile,
                                              .x = x,
                                              .y = y,
                                              .side = side,
                                              .from_x = st.previous_click_hex.x,
                                              .from_y = st.previous_click_hex.y});
    show_edit_refusal(result.edit);
    // A change to the whole map redraws it and the microview; otherwise only the hexes listed in
    // the result are drawn again.
    if (result.whole_map) {
        draw_map_hexes(d, w, MAP_FILTER_ALL);
        draw_microview(d, w);
    } else {
        for (const hex_pos p : result.redraw)
            redraw_hex(d, w, p.x, p.y, 1, 0);
    }
    present_back_buffer(d);
}

void click_map_editor(Shell& s, int button)
{
    Display& d = *s.display;
    World& w = *s.world;
    // Set before anything else, because the palette's scroll step and the popup both depend on it.
    s.right_button_pressed = button ? 1 : 0;
    if (pick_palette_tile(s, 1) < 45) {
        refresh_status_lines(s);
        return;
    }
    const plat::Rect& a = s.layout.map_area;
    if (is_mouse_in_rect(d, a.left, a.top, a.width(), a.height())) {
        // Recorded even when the point is on no valid hex; the cell_at tests below keep such a
        // click from acting.
        const hex_pos h = track_mouse_hex(s);
        // In play and deployment the hex takes the click as the map's own click would.
        if (cell_at(w, h.x, h.y) && game_settings().program_mode == PROGRAM_MODE_MAP_EDITOR)
            apply_map_draw_mode(s, h.x, h.y);
        else if (cell_at(w, h.x, h.y))
            handle_map_hex_click(s, h.x, h.y);
        refresh_status_lines(s);
        return;
    }
    for (int b = EDITOR_BUTTON_UNDO; b <= EDITOR_BUTTON_MODE; ++b) {
        const plat::Rect r = map_editor_button_rect(s, b);
        // The press must also be completed according to track_button_press; otherwise the loop
        // goes on and nothing happens.
        if (!is_mouse_in_rect(d, r.left, r.top, 25, 25) || !track_button_press(d, r.left, r.top, 25, 25, 1))
            continue;
        switch (b) {
        case EDITOR_BUTTON_UNDO: undo_last_action(w, 1); break;
        case EDITOR_BUTTON_BACK: scroll_tile_palette(s, -1); break;
        case EDITOR_BUTTON_FORWARD: scroll_tile_palette(s, 1); break;
        // Returns without refresh_status_lines, unlike the other buttons, after cycle_draw_mode
        // has shown its own message.
        default: cycle_draw_mode(s); return;
        }
        break;
    }
    refresh_status_lines(s);
}

void get_map_editor_panel_help(Shell& s, std::string& help, std::string& message, plat::CursorId& cursor)
{
    Display& d = *s.display;
    help.clear();
    message.clear();
    // Later tests may replace these texts, so the order sets the priority, with the microview
    // last.
    const int position = pick_palette_tile(s, 0);
    if (position < 45) {
        message = "This is the tile palette.";
        help = std::string("Click here to select a new drawing tile: ") + terrain_tile_name(palette_tile(position)) + ".";
    }
    const auto over = [&](int b) {
        const plat::Rect r = map_editor_button_rect(s, b);
        return is_mouse_in_rect(d, r.left, r.top, 25, 25) != 0;
    };
    if (over(EDITOR_BUTTON_UNDO)) {
        message = "This is the undo button.";
        help = s.world->undo_available ? "Click here to undo previous action." : "Can not undo previous action.";
    }
    if (over(EDITOR_BUTTON_BACK))
        help = "Click here to scroll tile palette back one tile.";
    if (over(EDITOR_BUTTON_FORWARD))
        help = "Click here to scroll tile palette forward one tile.";
    if (over(EDITOR_BUTTON_MODE)) {
        help = "Click here to set the editor draw mode. ";
        message = draw_mode_message(map_editor_state().draw_mode);
    }
    get_microview_status_texts(d, *s.world, help, message, cursor);
}

std::string get_map_editor_map_help()
{
    static const char* const texts[7] = {
        "Left click to draw a point.",     "Left click to draw a blob.",   "Left click to draw a line.",
        "Left click to fill to border.",   "Left click to erase terrain.", "Left click to draw place name.",
        "Left click to place a border."};
    const int mode = map_editor_state().draw_mode;
    // Guards the table index; without a valid mode only the hint about the right button remains.
    if (mode < DRAW_POINT || mode > DRAW_BORDER)
        return " Right click for options.";
    return std::string(texts[mode - DRAW_POINT]) + " Right click for options.";
}

namespace {

// The editor's menu commands run only in its own mode, whose menu offers them.
void editor_command(uint32_t first, uint32_t last, void (*run)(World&, uint32_t))
{
    // The mode is tested when the command runs, not when it is registered, so one registration
    // serves all modes. run is a plain function pointer, so the lambdas passed in cannot capture
    // anything.
    register_command(first, last, [run](Shell& s, uint32_t id) {
        if (game_settings().program_mode != PROGRAM_MODE_MAP_EDITOR)
            return;
        run(*s.world, id);
        refresh_status_lines(s);
    });
}

}  // namespace

void install_map_editor()
{
    ScreenDecisions& h = screen_decisions();
    // These assignments replace whatever the hooks held, so this has to run before the shell
    // relies on them.
    h.draw_map_editor_panel = draw_map_editor_panel;
    h.click_map_editor = click_map_editor;
    h.map_editor_panel_help = get_map_editor_panel_help;
    h.map_editor_map_help = [](Shell&) { return get_map_editor_map_help(); };
    h.enter_map_editor = enter_map_editor;
    h.start_map_editor = start_map_editor;
    h.track_map_click = [](Shell& s) { track_mouse_hex(s); };
    editor_command(40020, 40020, [](World& w, uint32_t) { set_map_boundaries_command(w); });
    editor_command(40026, 40026, [](World& w, uint32_t) { clear_map_menu_command(w); });
    editor_command(40103, 40110, [](World& w, uint32_t id) {
        // Eight ids in a row encode side and action: the first four insert, the last four clip,
        // each in MARGIN_ order. For 40108, k is 5, giving side 1 and clip 1, the right margin
        // clipped.
        const int k = int(id) - 40103;
        change_map_margin_command(w, k % 4, k / 4);
    });
}
