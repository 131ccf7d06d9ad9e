// The seam between the world, rules and opponent and everything with a window:
// the settings the shell owns, and the display, sound, box, dialog and screen
// services they call. The shell implements `Services`; tests and tools install
// a headless implementation (world/headless_services.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Settings and switches owned by the shell; the world only reads them.
struct HostSettings {
    int32_t program_mode = 4;  // 0 game, 1 map editor, 2 force editor, 3 deployment, 4 start screen, 5 playback
    std::string game_directory = ".";
    int32_t debug_flag = 0;
    int32_t publisher_magic_switch = 0;
    int32_t author_magic_switch = 0;
    int32_t unloadable_save_switch = 0;
    int32_t nodelay_switch = 0;
    int32_t noupdate_switch = 0;
    int32_t po_log_on = 0;
    uint32_t random_seed = 1;
    int32_t effect_channel_count = 5;
    int32_t map_view_mode = 0;
    // View options
    int32_t unit_visibility_view = 1;
    int32_t supply_view = 0;
    int32_t formation_hilight_view = 1;
    int32_t movement_paths_view = 1;
    int32_t unit_bases_view = 2;
    int32_t possession_view = 0;
    // Combat tuning values (hidden commands keep them in 10..1800 and 5..90)
    int32_t ATTRITION_DIVIDER = 0;
    int32_t OUCH_MULTIPLIER = 0;
    int32_t MINIMUM_READINESS = 0;
    int32_t READINESS_DIVIDER = 0;
    // Loop state
    int32_t quit_requested = 0;
    int32_t dialog_open = 0;
    int32_t computer_moving = 0;
    // The force editor's list scroll position
    int32_t oob_list_top = 0;
    // Written into both players' PBEM password fields by the new-scenario reset
    std::string default_pbem_password;
    // Map view metrics, kept by the map view. The world reads them, writes the
    // scroll limits (set_map_size) and the view origin after a load.
    int32_t view_origin[2] = {0, 0};          // first visible column and row
    int32_t map_area_rect[4] = {0, 0, 0, 0};  // left, top, width, height
    int32_t hex_column_pitch = 40;
    int32_t hex_row_pitch = 44;
    int32_t hex_tile_overlap = 11;  // tile width minus column pitch
    int32_t visible_columns = 0;
    int32_t visible_rows = 0;
    int32_t scroll_limit_x = 0;
    int32_t scroll_limit_y = 0;
    int32_t unit_panel_rect[4] = {0, 0, 0, 0};  // left, top, width, height
};

HostSettings& host();

// Program modes
enum : int32_t {
    PROGRAM_MODE_GAME = 0,
    PROGRAM_MODE_MAP_EDITOR = 1,
    PROGRAM_MODE_FORCE_EDITOR = 2,
    PROGRAM_MODE_DEPLOYMENT = 3,
    PROGRAM_MODE_START_SCREEN = 4,
    PROGRAM_MODE_PLAYBACK = 5,
};

// Redraw filters of draw_map_hexes and refresh_map_view
enum : int {
    MAP_FILTER_ALL = 0,
    MAP_FILTER_UNITS = 1,
    MAP_FILTER_CURRENT_FORCE = 4,
    MAP_FILTER_UNIT_LAYER = 8,
};

// A file dialog request: one filter entry, an initial folder (relative to the
// game directory), a title and a default extension ("SAL").
struct FileDialogRequest {
    std::string filter_name;
    std::string filter_pattern;
    std::string initial_folder;
    std::string title;
    std::string default_extension;
    std::string proposed_name;       // the file name offered in a save dialog
    std::string second_filter_name;  // an optional second filter entry
    std::string second_filter_pattern;
};

// One entry of a popup menu; an empty text is a separator.
struct PopupMenuItem {
    std::string text;
    int command = 0;
    bool grayed = false;
};

class Services {
public:
    virtual ~Services() = default;

    // Presenting and redrawing
    virtual void present_rect(int x, int y, int width, int height) = 0;
    virtual void present_back_buffer() = 0;
    virtual void redraw_screen() = 0;
    virtual void redraw_hex(int x, int y, int defer, int redraw_3d_units) = 0;
    virtual void redraw_hex_and_neighbours(int x, int y, int defer) = 0;
    virtual void redraw_microview_hex(int x, int y, int defer) = 0;
    virtual void draw_map_hexes(int filter) = 0;
    virtual void refresh_map_view(int filter) = 0;
    virtual int is_hex_on_screen(int x, int y, int fully) = 0;
    virtual void centre_view_on_hex(int x, int y) = 0;
    virtual void set_view_centre(int x, int y) = 0;
    virtual void set_microview_centre(int x, int y) = 0;
    virtual void refresh_microview() = 0;
    virtual void draw_unit_panel(int unit) = 0;
    virtual void refresh_unit_panel() = 0;
    virtual void refresh_unit_panel_for(int unit) = 0;
    virtual void refresh_status_lines() = 0;
    virtual void show_message_line(const char* text, int defer) = 0;
    virtual void show_help_line(const char* text, int defer) = 0;
    virtual void draw_message_line(const char* text, int defer) = 0;
    virtual void draw_help_line(const char* text, int defer) = 0;
    virtual void draw_text_centred(int style, const char* text, int centre_x, int y, int defer) = 0;
    virtual void draw_panel(int x, int y, int w, int h, int style, int defer) = 0;
    virtual void copy_bitmap_to_back_buffer(int x, int y, int w, int h, const char* bitmap, int src_x, int src_y,
                                            int defer) = 0;
    virtual void load_terrain_tiles() = 0;
    virtual void load_unit_icon_sets(int all) = 0;
    virtual void rebuild_3d_icon_resources() = 0;
    virtual void set_main_window_title() = 0;
    virtual void set_window_title(const char* text) = 0;  // exactly this text
    virtual void redraw_formation_change(int old_force, int new_force, int old_formation, int new_formation) = 0;
    virtual void redraw_force_editor_panels() = 0;
    // When the unit holds a bombardment or assault order: erase any shown route
    // and show the unit's attack route.
    virtual void show_attack_route_of(int unit) = 0;
    virtual void animate_explosion_at_hex(int x, int y, const char* sound_name) = 0;

    // Boxes, prompts and cursors
    virtual int show_message_box(const char* title, const char* text, const char* button1, const char* button2,
                                 const char* button3, const char* button4) = 0;
    virtual int prompt_for_number(const char* title, const char* prompt, int initial, int min, int max) = 0;
    virtual std::string prompt_for_text(const char* title, const char* prompt, const char* initial, int max_length) = 0;
    virtual void open_dialog_box(const char* title, int& x, int& y, int& w, int& h) = 0;
    virtual void show_please_wait_box(int framed) = 0;
    virtual int confirm_end_turn() = 0;
    virtual void set_busy_cursor(int on) = 0;
    virtual void wait_for_mouse_release() = 0;

    // File dialogs: the chosen path, or empty when cancelled.
    virtual std::string choose_open_file(const FileDialogRequest& request) = 0;
    virtual std::string choose_save_file(const FileDialogRequest& request) = 0;

    // Sound
    virtual void play_sound(const char* name, int no_stop) = 0;

    // Messages to the main window
    virtual void post_user_message(int offset) = 0;  // WM_USER + offset
    virtual void post_command(int command) = 0;

    // Screens
    virtual int choose_order_from_popup(int unit, int kind, int x, int y) = 0;
    // A popup menu at the mouse position with the finger cursor, tracked with the
    // right button: the chosen command, 0 when dismissed. It posts nothing.
    virtual int show_popup_menu(const std::vector<PopupMenuItem>& items) = 0;
    virtual void show_combat_planning_dialog(int unit, int x, int y) = 0;
    virtual void add_combat_message(const char* text) = 0;
    virtual void clear_combat_messages() = 0;
    virtual void show_full_combat_report(const char* title) = 0;
    virtual void clear_battle_losses() = 0;
    virtual void add_battle_loss(int force, int equipment_type, int count, int column) = 0;
    virtual std::string choose_new_game_scenario() = 0;
    virtual int ask_pbem_passwords(int kind) = 0;
    virtual int confirm_opponent_pbem_password() = 0;
    virtual int end_pbem_turn(int kind) = 0;
    virtual void play_back_opponent_turn() = 0;
    virtual void show_situation_briefing() = 0;
    virtual void show_news_summary() = 0;
    virtual void show_end_of_scenario() = 0;
    virtual void show_events_editor() = 0;

    // The program must end after a fatal error: the shell shows the box and exits.
    // The world never exits by itself; an implementation that returns lets the
    // caller stop what it was doing.
    virtual void fatal_exit(const char* title, const char* text, int code) = 0;
};

// The services in use. Until something is installed this is a quiet headless
// implementation (boxes answer their first button).
Services& services();
void install_services(Services* s);  // nullptr = the quiet default
