/*
 * Runs the main window: main_window_proc turns clicks, keys and menu commands into calls on the
 * game, the editors and the screen. Commands go to run_command and keys to handle_key, and changes
 * of screen go through enter_mode, whose program_mode and previous_mode decide what redraw_screen
 * draws. relayout_window stops presenting and settles the rectangles used for drawing, so a redraw
 * has to follow it. While the computer moves, commands wait in held_commands until
 * track_computer_move posts them back.
 */
#include "shell/main_window.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/help_viewer.h"
#include "rules/attack_orders.h"
#include "rules/turn.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/commands.h"
#include "shell/computer_poll.h"
#include "shell/control_panel.h"
#include "shell/end_turn.h"
#include "shell/hit_test.h"
#include "shell/interface_bitmaps.h"
#include "shell/map_metafile.h"
#include "shell/map_scroll.h"
#include "shell/map_view.h"
#include "shell/message_box.h"
#include "shell/microview.h"
#include "shell/modal.h"
#include "shell/modes.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/start_screen.h"
#include "shell/status_lines.h"
#include "shell/terrain_tiles.h"
#include "shell/text.h"
#include "shell/unit_icons.h"
#include "shell/unit_panel.h"
#include "shell/view_options.h"
#include "world/loader.h"
#include "world/map_files.h"
#include "world/oob_check.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/undo.h"

const std::vector<LaterEntry>& later_commands()
{
    static const std::vector<LaterEntry> table = {};
    return table;
}

bool is_later_command(uint32_t id)
{
    for (const LaterEntry& e : later_commands())
        if (id >= e.first && id <= e.last)
            return true;
    return false;
}

// If the resource cannot be loaded, the old menu stays in place and current_menu keeps its name,
// so the two still agree.
void set_mode_menu(Shell& s, const char* resource)
{
    if (!s.menu_bar || !resource)
        return;
    if (auto menu = plat::load_menu(resource)) {
        s.menu_bar->set_menu(std::move(*menu));
        s.current_menu = resource;
    }
}

void redraw_option_buttons(Shell& s, int defer)
{
    for (const int b : {2, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18})
        draw_option_button(s, b, defer);
}

namespace {

void draw_scroll_arrowheads(Display& d, const plat::Rect& r)
{
    if (!d.arrowheads_sheet.loaded())
        return;
    const int x = r.left, y = r.top, w = r.width(), h = r.height();
    // The third number is the row in the arrow sheet, which is the compass code times 10: the top
    // right arrow has code 1 and starts at row 10. Arrows are 10 pixels square with a margin of 8,
    // hence the 18 taken off at the right and bottom.
    const struct {
        int x, y, cell;
    } arrows[8] = {
        {(x + w - 10) / 2, y + 8, 0},
        {x + 8, y + 8, 70},
        {(x + w - 10) / 2, y + h - 18, 40},
        {x + 8, y + h - 18, 50},
        {x + 8, (y + h - 10) / 2, 60},
        {x + w - 18, (y + h - 10) / 2, 20},
        {x + w - 18, y + 8, 10},
        {x + w - 18, y + h - 18, 30},
    };
    for (const auto& a : arrows)
        blit_masked(d.back_buffer, a.x, a.y, 10, 10, d.arrowheads_sheet, 0, a.cell, false);
}

}  // namespace

// Draws from back to front in the back buffer: black, texture, panels, map, status lines. It does
// not put the result on the window; paint_screen or a later paint message does that. With no back
// buffer there is nothing to draw on and it returns at once.
void redraw_screen(Shell& s)
{
    Display& d = *s.display;
    if (d.back_buffer.w == 0)
        return;
    fill_back_buffer_rect(d, 0, 0, d.back_buffer.w, d.back_buffer.h, 0, 1);
    copy_background_texture(d, plat::Rect::xywh(0, 0, s.layout.client_size.w, s.layout.client_size.h));
    const plat::Rect& sp = s.layout.status_panel;
    if (game_settings().program_mode == PROGRAM_MODE_START_SCREEN) {
        draw_information_panel(s);
    } else {
        const int mode = game_settings().program_mode;
        const plat::Rect& mp = s.layout.map_panel;
        const plat::Rect& ma = s.layout.map_area;
        draw_panel(d, mp.left, mp.top, mp.width(), mp.height(), PANEL_SUNK, 1);
        draw_panel(d, ma.left - 4, ma.top - 4, ma.width() + 8, ma.height() + 8, PANEL_SUNK, 1);
        draw_scroll_arrowheads(d, mp);
        // The force editor keeps the side panel of the screen it was opened from. previous_mode
        // tells which: the map editor's panel after the map editor, otherwise the control panel.
        const bool editor_panel = mode == PROGRAM_MODE_MAP_EDITOR ||
                                  (mode == PROGRAM_MODE_FORCE_EDITOR && s.previous_mode == PROGRAM_MODE_MAP_EDITOR);
        const bool panel = mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_DEPLOYMENT ||
                           mode == PROGRAM_MODE_PLAYBACK || (mode == PROGRAM_MODE_FORCE_EDITOR && !editor_panel);
        if (panel)
            draw_control_panel(s);
        if (editor_panel && screen_decisions().draw_map_editor_panel) {
            set_busy_cursor(s, 1);
            screen_decisions().draw_map_editor_panel(s);
            set_busy_cursor(s, 0);
        }
        // The hexes come after the sunk panels, which would otherwise be painted over them.
        if (s.world)
            draw_map_hexes(d, *s.world, MAP_FILTER_ALL);
    }
    draw_panel(d, sp.left, sp.top, sp.width(), sp.height(), PANEL_SUNK, 1);
    // The force editor's frame lies over the map screen and holds the status lines.
    if (game_settings().program_mode == PROGRAM_MODE_FORCE_EDITOR && s.world && screen_decisions().draw_force_editor) {
        screen_decisions().draw_force_editor(s);
        draw_message_line(d, s.message_line, 1);
        draw_help_line(d, s.help_line, 1);
        return;
    }
    // dialog_open is held at 0 just while the two lines are drawn and is then put back, so a
    // redraw beneath an open dialog does not make the loop think the dialog has gone.
    const bool open = loop_state().dialog_open;
    loop_state().dialog_open = 0;
    draw_message_line(d, s.message_line, 1);
    draw_help_line(d, s.help_line, 1);
    loop_state().dialog_open = open;
    d.present_enabled = 1;  // a relayout stopped presenting until the screen was whole again
}

void paint_screen(Shell& s)
{
    redraw_screen(s);
    present_back_buffer(*s.display);
}

// Recomputes the layout and copies it to the display, the view settings and the microview, which
// each hold their own rectangles. With recreate set the old back buffer is released before the new
// one is made; without it the existing surface is kept. Returns 0 when there is no back buffer at
// the end.
int relayout_window(Shell& s, int recreate)
{
    Display& d = *s.display;
    // Stays off until the screen has been redrawn, because the back buffer still shows the old
    // layout. A paint message that finds it off redraws the whole screen.
    d.present_enabled = 0;
    if (recreate)
        d.back_buffer = plat::Surface();
    const ViewSettings& v = view_settings();
    // The tile width is passed as pitch plus overlap, so the layout's hex_tile_overhang comes out
    // as the overlap again: 40 + 11 = 51, and 51 - 40 = 11.
    s.layout = compute_screen_layout(s.backend.window().client_size(), d.back_buffer_size,
                                     {v.hex_column_pitch, v.hex_row_pitch, v.hex_column_pitch + v.hex_tile_overlap});
    d.client_size = s.layout.client_size;
    d.layout_origin = s.layout.origin;
    d.status_panel_rect = s.layout.status_panel;
    ViewSettings& vw = view_settings();
    // These settings hold left, top, width and height, not two corners.
    auto put = [](int32_t(&dst)[4], const plat::Rect& r) {
        dst[0] = r.left;
        dst[1] = r.top;
        dst[2] = r.width();
        dst[3] = r.height();
    };
    put(vw.map_area_rect, s.layout.map_area);
    put(vw.unit_panel_rect, s.layout.unit_panel);
    microview_state().panel = s.layout.microview;
    vw.visible_columns = s.layout.view_columns;
    vw.visible_rows = s.layout.view_rows;
    if (recreate)
        create_back_buffer(d);
    return d.back_buffer.w > 0 ? 1 : 0;
}

// Needs a loaded world, whose header is read without a test. The play mode is shown in the title
// outside the map editor.
void set_main_window_title(Shell& s)
{
    const char* t = s.world->header.title;
    // The title is a fixed array that may be filled to its last byte, so the length is bounded by
    // the array and does not rely on a terminating zero.
    std::string title = "Gravenholt, Ashfall - " + std::string(t, strnlen(t, sizeof s.world->header.title));
    if (game_settings().program_mode != PROGRAM_MODE_MAP_EDITOR && s.world->session.play_mode == 121)
        title += " (PBEM)";
    s.backend.window().set_title(title.substr(0, 131));
}

int save_configuration(Shell& s)
{
    plat::Placement p = s.backend.window().placement();
    p.length = 44;
    s.config.main_window_placement = p;
    store_view_options(s.config);
    // Has to follow store_view_options, which writes the current view values; the kept ones then
    // replace three of them.
    if (s.turn_screen_kept) {  // closed while a turn changed hands: the player's own values
        s.config.unit_visibility_view = (*s.turn_screen_kept)[0];
        s.config.supply_view = (*s.turn_screen_kept)[1];
        s.config.formation_hilight_view = (*s.turn_screen_kept)[2];
    }
    // When the markers do not match, nothing is written to disk and the result is 0, though
    // s.config has already taken the new values.
    if (!config_markers_match(s.config))
        return 0;
    return save_configuration_file(s.dirs.game_directory, s.config);
}

// Called at the start of main_window_proc, so the menu follows computer_moving with the next
// message of whatever kind. The bar is redrawn only if an item really changed, which avoids
// drawing it for every mouse move.
void track_computer_move(Shell& s)
{
    if (!s.menu_bar)
        return;
    plat::Menu& m = s.menu_bar->menu();
    const bool moving = loop_state().computer_moving != 0;
    bool changed = false;
    for (plat::MenuItem& it : m.items) {
        if (it.greyed != moving) {
            it.greyed = moving;
            changed = true;
        }
    }
    if (changed)
        s.menu_bar->draw();
    if (!moving)
        while (!s.held_commands.empty()) {
            // Commands are posted in the order they came and not run here. They return through
            // main_window_proc, where they are held again if the computer has started another move
            // by then.
            s.backend.queue().post(plat::msg::command, s.held_commands.front());
            s.held_commands.pop_front();
        }
}

namespace {

void show_help_file(Shell& s)
{
    if (s.host)
        plat::show_help(*s.host, s.dirs.game_directory + "/Harnox.hlp");
}

// A refused confirmation leaves everything as it was. Otherwise the configuration is saved while
// the window still exists to give its placement, and the posted destroy message then leads to the
// quit message.
void close_command(Shell& s)
{
    if (!confirm_leave(s, LEAVE_CLOSE))
        return;
    s.modal_loop_active = 0;
    if (game_settings().program_mode != PROGRAM_MODE_PLAYBACK)
        save_configuration(s);
    loop_state().quit_requested = 1;
    s.backend.queue().post(plat::msg::destroy);
}

void enter_mode(Shell& s, int mode)
{
    // Must be read before program_mode is overwritten. go_to_editor and redraw_screen use it to
    // learn which screen was left.
    s.previous_mode = game_settings().program_mode;
    game_settings().program_mode = mode;
    loop_state().dialog_open = 0;
    s.message_line.clear();  // the new screen's own texts follow the next mouse move
    s.help_line.clear();
    // The new menu has to be in place before sync_menu and the drawing, which would otherwise work
    // on the menu of the old screen. The screen itself is not repainted here.
    set_mode_menu(s, mode_menu_name(mode));
    sync_menu(s, window_menu(s), 0, 1);
    if (s.menu_bar)
        s.menu_bar->draw();
}

// The screen is blanked before the scenario is loaded. If no scenario is loaded, the mode has not
// changed yet, so painting the old screen again is enough to restore it.
void go_to_game(Shell& s)
{
    if (!confirm_leave(s, LEAVE_GO_TO_GAME))
        return;
    Display& d = *s.display;
    fill_back_buffer_rect(d, 0, 0, d.back_buffer.w, d.back_buffer.h, 0, 1);
    present_back_buffer(d);
    if (load_scenario_file(*s.world, 2) != 1) {
        paint_screen(s);
        return;
    }
    notify(PleaseWaitBox{0});
    set_busy_cursor(s, 1);
    enter_mode(s, PROGRAM_MODE_GAME);
    start_new_game(*s.world);
    paint_screen(s);
    set_busy_cursor(s, 0);
}

void go_to_editor(Shell& s)
{
    if (!confirm_leave(s, LEAVE_GO_TO_EDITOR))
        return;
    enter_mode(s, PROGRAM_MODE_MAP_EDITOR);
    if (screen_decisions().enter_map_editor)
        screen_decisions().enter_map_editor(s);
    // enter_mode has already run, so previous_mode is the screen just left. Coming from a game the
    // scenario is reset; coming from another screen it is edited as it stands.
    if (s.previous_mode == PROGRAM_MODE_GAME)
        reset_scenario(*s.world);
    // Switches undo off, so that an action taken before the change of screen cannot be undone in
    // the editor.
    s.world->undo_available = 0;
    set_busy_cursor(s, 1);
    set_map_view_mode(s, 0, 0, 1);
    load_unit_icon_sets(*s.display, *s.world, 1);
    set_busy_cursor(s, 0);
    paint_screen(s);
}

// Deployment counts as an editor here. New, open and save use this to choose between handling a
// scenario for editing and a game in play.
bool in_editor(int mode)
{
    return mode == PROGRAM_MODE_MAP_EDITOR || mode == PROGRAM_MODE_FORCE_EDITOR || mode == PROGRAM_MODE_DEPLOYMENT;
}

// In an editor a new scenario is an empty one and needs no file. Elsewhere a scenario is loaded,
// and the game options are shown before start_new_game runs.
void new_scenario(Shell& s)
{
    if (!confirm_leave(s, LEAVE_NEW_OR_OPEN))
        return;
    if (in_editor(game_settings().program_mode)) {
        reset_scenario(*s.world);
        s.world->undo_available = 0;
        paint_screen(s);
        remember_scenario_file_name("New Scenario.SCE");
    } else if (load_scenario_file(*s.world, 2) == 1) {
        open_game_options(s, 1);
        show_message_line(*s.display, "Opening scenario. Please Wait", 0);
        start_new_game(*s.world);
        sync_menu(s, window_menu(s), 1, 1);
        paint_screen(s);
    }
}

void open_scenario(Shell& s)
{
    if (!confirm_leave(s, LEAVE_NEW_OR_OPEN))
        return;
    const bool editor = in_editor(game_settings().program_mode);
    // The editors load with kind 0 and then start the scenario afresh; the other screens load with
    // kind 1 and carry on with resume_game. A load that does not return 1 changes no mode and
    // shows no message here.
    if (load_scenario_file(*s.world, editor ? 0 : 1) != 1)
        return;
    show_message_line(*s.display, "Opening scenario. Please Wait", 0);
    if (editor) {
        start_new_game(*s.world);
        return;
    }
    sync_menu(s, window_menu(s), 1, 1);
    resume_game(*s.world);
}

// Serves commands 101 and 102 with kinds 1 and 3. The mode changes after a successful load, so a
// failed one leaves the player on the current screen.
void resume(Shell& s, int kind)
{
    if (load_scenario_file(*s.world, kind) != 1)
        return;
    enter_mode(s, PROGRAM_MODE_GAME);
    resume_game(*s.world);
}

// Returns true when the screen must not open, and in that case has already told the player why.
bool order_of_battle_refused(Shell& s, const char* title)
{
    if (is_order_of_battle_complete(*s.world, 1))
        return false;
    show_message_box(s, title, "The order of|battle is not|fully defined.", "Continue");
    return true;
}

// "&Forces", from the map editor and deployment.
void go_to_force_editor(Shell& s)
{
    // The command can arrive in other modes, where it does nothing. The mode left here becomes
    // previous_mode, which later picks the side panel.
    const int mode = game_settings().program_mode;
    if (mode != PROGRAM_MODE_MAP_EDITOR && mode != PROGRAM_MODE_DEPLOYMENT)
        return;
    enter_mode(s, PROGRAM_MODE_FORCE_EDITOR);
    if (screen_decisions().enter_force_editor)
        screen_decisions().enter_force_editor(s);
    paint_screen(s);
}

void deployment(Shell& s)
{
    // Checked before the mode changes, so a refusal leaves the current screen and menu in place.
    if (order_of_battle_refused(s, "Can't Deploy"))
        return;
    enter_mode(s, PROGRAM_MODE_DEPLOYMENT);
    if (screen_decisions().enter_deployment)
        screen_decisions().enter_deployment(s);
    paint_screen(s);
}

// The Computer Player question; a move it starts that runs to its end ends the force's turn.
void computer_player_command(Shell& s)
{
    World& w = *s.world;
    // The question is answered first and its answer handed to the move. With a result other than
    // finished the turn stays with the player, and the status lines are refreshed either way.
    if (choose_computer_player_command(w, ask_computer_player(s, w)) == po_move_result::finished)
        end_player_turn(w, 0);
    refresh_status_lines(s);
}

}  // namespace

// Two checks are made, with 0 and then 1 as the second argument. If the first fails and the second
// passes, no message box appears and the screen is repainted instead. The result is 0 in both
// cases.
int order_of_battle_allows_screen(Shell& s, const char* title)
{
    if (is_order_of_battle_complete(*s.world, 0))
        return 1;
    if (!order_of_battle_refused(s, title))
        paint_screen(s);
    return 0;
}

// Tries the view options first, then the registered commands, then the switch. An id taken by an
// earlier step does not reach the later ones, so a registered handler replaces the case with the
// same id.
void run_command(Shell& s, uint32_t id)
{
    const int mode = game_settings().program_mode;
    if (const auto option = find_option_command(id)) {
        set_option(s, *option->group, option->value, 1);
        return;
    }
    if (run_registered_command(s, id))
        return;
    switch (id) {
    case 40004:
    case 40012: close_command(s); return;
    case 40005: go_to_game(s); return;
    case 40006: go_to_editor(s); return;
    case 40010: new_scenario(s); return;
    case 40011: open_scenario(s); return;
    case 101: resume(s, 1); return;
    case 102: resume(s, 3); return;
    case 40014: save_scenario_file_as(*s.world, in_editor(mode) ? 0 : 1); return;
    case 40015:
        undo_last_action(*s.world, 1);
        refresh_status_lines(s);
        return;
    case 40022: go_to_force_editor(s); return;
    case 40023: deployment(s); return;
    case 40063: show_help_file(s); return;
    case 40080: computer_player_command(s); return;
    case 40079:
        if (confirm_end_scenario(*s.world))
            end_game(*s.world);
        return;
    case 40082: choose_first_force(s); return;
    case 40119: save_oob_file(*s.world); return;
    case 40120: open_oob_file(*s.world); return;
    case 40121: save_map_file(*s.world); return;
    case 40122: open_map_file(*s.world); return;
    case 40191: save_unit_file(*s.world); return;
    case 40192: choose_microview_colours_command(*s.display, *s.world); return;
    case 40195: create_map_metafile_command(*s.display, *s.world); return;
    case 40200: end_turn_command(s); return;
    case 40201: choose_icon_tints(s); return;
    case 40202: open_game_options(s, 0); return;
    default: return;  // later screens (later_commands) and unknown ids; the playback screen serves its own
    }
}

// As with commands, a registered handler goes first and can take the key away from the switch.
// Which action a key means depends on the program mode.
void handle_key(Shell& s, uint16_t vk)
{
    World& w = *s.world;
    const KeyAction action = key_action(game_settings().program_mode, vk);
    if (run_registered_key(s, action, vk))
        return;
    switch (action) {
    case KeyAction::help: show_help_file(s); return;
    case KeyAction::microview_scroll: {
        const int direction = get_microview_scroll_direction(*s.display, w, vk);
        if (direction != COMPASS_NONE)
            run_microview_scroll_loop(*s.display, w, direction);
        return;
    }
    case KeyAction::next_unit: select_next_unit(s, -1, 1); return;
    case KeyAction::previous_unit: select_next_unit(s, 1, 1); return;
    case KeyAction::map_scroll:
        // Key 5 has no direction, so it centres the view on the current unit instead. The range
        // test is needed because current_unit is used as an index and may name no unit.
        if (vk == plat::key::numpad0 + 5) {
            const int u = w.current_unit;
            if (u >= 0 && u < MAX_UNITS)
                notify(CentreViewOnHex{w.units[u].x, w.units[u].y});
            return;
        }
        run_map_scroll_loop(s, keypad_direction(vk - plat::key::numpad0));
        return;
    case KeyAction::cycle_stack:
        if (can_cycle_current_stack(w))
            cycle_hex_stack_at(w, w.units[w.current_unit].x, w.units[w.current_unit].y);
        return;
    case KeyAction::toggle_unit_visibility:
        set_busy_cursor(s, 1);
        set_option(s, option_group("Unit Visibility"), view_settings().unit_visibility_view ? 0 : 1, 1);
        set_busy_cursor(s, 0);
        return;
    case KeyAction::cycle_unit_icons: {
        const OptionGroup& g = option_group(is_3d_view(view_settings().map_view_mode) ? "Unit 3d Bases" : "Unit Icons");
        set_busy_cursor(s, 1);
        // Switches between values 1 and 2; a group standing at some other value goes to 1 first.
        // The group depends on the view, so the same key changes the bases in 3D and the icons in
        // 2D.
        set_option(s, g, option_value(s, g) == 1 ? 2 : 1, 1);
        set_busy_cursor(s, 0);
        return;
    }
    case KeyAction::toggle_weather:
        set_busy_cursor(s, 1);
        // Switches between 0 and 2, and a value of 1 goes to 2.
        set_option(s, option_group("Weather"), view_settings().weather_view == 2 ? 0 : 2, 1);
        set_busy_cursor(s, 0);
        return;
    case KeyAction::undo: undo_last_action(w, 1); return;
    case KeyAction::end_turn: end_turn_command(s); return;
    case KeyAction::combat_planning: {
        const int u = w.current_unit;
        // The target fields are read only once has_assault_order has agreed, so a unit without
        // such an order opens no dialog.
        if (has_assault_order(w, u))
            decisions().show_combat_planning_dialog(u, w.units[u].target_x, w.units[u].target_y);
        return;
    }
    default: return;  // the reports and editors of later parts
    }
}

namespace {

plat::CursorId sizing_cursor(uint64_t hit_code)
{
    switch (hit_code) {
    case plat::hit::left:
    case plat::hit::right: return plat::CursorId::size_we;
    case plat::hit::top:
    case plat::hit::bottom: return plat::CursorId::size_ns;
    case plat::hit::top_left:
    case plat::hit::bottom_right: return plat::CursorId::size_nwse;
    case plat::hit::top_right:
    case plat::hit::bottom_left: return plat::CursorId::size_nesw;
    default: return plat::CursorId::arrow;
    }
}

}  // namespace

int64_t main_window_proc(Shell& s, const plat::Msg& m)
{
    plat::MessageQueue& q = s.backend.queue();
    Display& d = *s.display;
    // Comes before the message is handled, so a command is judged against a menu that already
    // matches computer_moving. The menu bar then gets the message, and what it handles goes no
    // further.
    track_computer_move(s);
    if (s.menu_bar && s.menu_bar->handle(m))
        return 0;
    switch (m.id) {
    case plat::msg::mouse_move:
        if (d.cursor_visible) {
            d.mouse_position = plat::unpack_point(m.lparam);
            update_status_lines(s, std::nullopt, 0);
        }
        return 0;
    case plat::msg::left_button_down:
    // A click is dropped while part of the window still waits to be repainted, since the picture
    // under the mouse may no longer match the game.
    case plat::msg::right_button_down:
        if (!d.cursor_visible || q.has_update_region())
            return 0;
        s.right_button_pressed = m.id == plat::msg::right_button_down ? 1 : 0;
        d.mouse_position = plat::unpack_point(m.lparam);
        switch (game_settings().program_mode) {
        case PROGRAM_MODE_START_SCREEN: on_start_screen_click(s); break;
        case PROGRAM_MODE_GAME:
        case PROGRAM_MODE_DEPLOYMENT:
            // The microview is asked first. The map and the panel get the click when it was not
            // meant for the microview.
            if (!click_microview(d, *s.world))
                click_map_and_panel(s, s.right_button_pressed);
            break;
        case PROGRAM_MODE_MAP_EDITOR:
            if (!click_microview(d, *s.world) && screen_decisions().click_map_editor)
                screen_decisions().click_map_editor(s, s.right_button_pressed);
            break;
        case PROGRAM_MODE_FORCE_EDITOR:
            if (screen_decisions().click_force_editor)
                screen_decisions().click_force_editor(s);
            break;
        default: break;  // the playback screen reads the mouse itself
        }
        return 0;
    case plat::msg::nc_mouse_move:
        if (d.cursor_visible)
            update_status_lines(s, sizing_cursor(m.wparam), 0);
        return 0;
    case plat::msg::key_down:
        handle_key(s, uint16_t(m.wparam));
        if (d.cursor_visible)
            update_status_lines(s, plat::CursorId::arrow, 0);
        return 0;
    case plat::msg::command: {
        const uint32_t id = plat::low_word(m.wparam);
        // The command is kept and not lost. For example, 40200 sent during a computer move waits
        // here and is run after track_computer_move has posted it again.
        if (loop_state().computer_moving) {
            s.held_commands.push_back(id);
            return 0;
        }
        run_command(s, id);
        return 0;
    }
    case plat::msg::paint: {
        const plat::PaintInfo p = q.begin_paint();
        if (s.painting_enabled && s.display_up) {
            // Presenting is off after a relayout, when the back buffer holds the old arrangement,
            // so the whole screen is drawn anew. Otherwise the damaged rectangle is copied from
            // the back buffer, which is far cheaper.
            if (!d.present_enabled)
                paint_screen(s);
            else
                present_paint_rect(d, 0, p.rect);
        }
        q.end_paint();
        return 0;
    }
    case plat::msg::size:
        s.modal_loop_active = 0;
        // The back buffer is kept, as its size does not follow the window; the layout is limited
        // to it instead. Invalidating everything brings a paint message, which finds presenting
        // off and redraws the full screen.
        relayout_window(s, 0);
        q.invalidate(nullptr);
        return 0;
    case plat::msg::sys_command:
        // Turned off before default_proc acts on the maximise, so a paint that arrives before the
        // relayout does not copy the old picture.
        if (m.wparam == plat::sys_maximize)
            d.present_enabled = 0;
        return q.default_proc(m);
    // While the border is dragged, paint messages are still begun and ended but draw nothing.
    // Drawing resumes with exit_size_move.
    case plat::msg::enter_size_move: s.painting_enabled = 0; return 0;
    case plat::msg::exit_size_move: s.painting_enabled = 1; return 0;
    case plat::msg::query_new_palette: return 0;
    case plat::msg::palette_changed: realize_screen_palette(d); return 0;
    case plat::msg::close: close_command(s); return 0;
    case plat::msg::destroy:
        q.post(plat::msg::user);
        q.post_quit(0);
        return 0;
    case end_of_scenario_message:
        sync_menu(s, window_menu(s), 1, 0);
        decisions().show_end_of_scenario();
        return 0;
    case plat::msg::user + 2:
        if (s.sound)
            s.sound->play_background("", &q);
        return 0;
    default: return q.default_proc(m);
    }
}
