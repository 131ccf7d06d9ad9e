// Services without a window, for tests and tools: every call is recorded, boxes
// and prompts answer from a script, file dialogs return the paths given.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "world/services.h"

// Thrown by fatal_exit: the program would end here.
struct FatalExit : std::runtime_error {
    FatalExit(const std::string& title, const std::string& text, int code)
            : std::runtime_error("fatal exit " + std::to_string(code) + ": " + title + " / " + text), title(title),
              text(text), code(code)
    {
    }
    std::string title, text;
    int code;
};

// Thrown in strict mode when a box or prompt comes that no script answers.
struct UnscriptedPrompt : std::logic_error {
    using std::logic_error::logic_error;
};

class HeadlessServices : public Services {
public:
    // strict: an unscripted box or prompt throws UnscriptedPrompt.
    // Otherwise boxes answer 1, prompts their initial value, dialogs cancel.
    explicit HeadlessServices(bool strict = true) : strict_(strict) {}

    struct BoxAnswer {
        int answer;
        std::string title;  // empty = any box
    };

    // Scripts
    void answer_box(int answer, std::string title = {}) { boxes_.push_back({answer, std::move(title)}); }
    void answer_number(int value) { numbers_.push_back(value); }
    void answer_text(std::string value) { texts_.push_back(std::move(value)); }
    void answer_open_file(std::string path) { open_paths_.push_back(std::move(path)); }
    void answer_save_file(std::string path) { save_paths_.push_back(std::move(path)); }
    void answer_popup(int choice) { popups_.push_back(choice); }
    int unanswered_scripts() const
    {
        return int(boxes_.size() + numbers_.size() + texts_.size() + open_paths_.size() + save_paths_.size() +
                   popups_.size());
    }

    // What was called, one line per call: the name, then its arguments.
    std::vector<std::string> calls;
    int count(const std::string& prefix) const;
    bool called(const std::string& prefix) const { return count(prefix) > 0; }
    // Boxes shown, as "TITLE / TEXT".
    std::vector<std::string> boxes;
    std::vector<std::string> message_lines;
    std::vector<std::string> combat_messages;
    // File dialog requests, in the order they were made.
    std::vector<FileDialogRequest> dialog_requests;

    // Values answered by the screens that have no script
    int pbem_passwords_answer = 1;
    int opponent_password_answer = 1;
    int end_pbem_turn_answer = 0;
    int confirm_end_turn_answer = 1;
    int hex_on_screen_answer = 0;

    void present_rect(int x, int y, int width, int height) override;
    void present_back_buffer() override;
    void redraw_screen() override;
    void redraw_hex(int x, int y, int defer, int redraw_3d_units) override;
    void redraw_hex_and_neighbours(int x, int y, int defer) override;
    void redraw_microview_hex(int x, int y, int defer) override;
    void draw_map_hexes(int filter) override;
    void refresh_map_view(int filter) override;
    int is_hex_on_screen(int x, int y, int fully) override;
    void centre_view_on_hex(int x, int y) override;
    void set_view_centre(int x, int y) override;
    void set_microview_centre(int x, int y) override;
    void refresh_microview() override;
    void draw_unit_panel(int unit) override;
    void refresh_unit_panel() override;
    void refresh_unit_panel_for(int unit) override;
    void refresh_status_lines() override;
    void show_message_line(const char* text, int defer) override;
    void show_help_line(const char* text, int defer) override;
    void draw_message_line(const char* text, int defer) override;
    void draw_help_line(const char* text, int defer) override;
    void draw_text_centred(int style, const char* text, int centre_x, int y, int defer) override;
    void draw_panel(int x, int y, int w, int h, int style, int defer) override;
    void copy_bitmap_to_back_buffer(int x, int y, int w, int h, const char* bitmap, int src_x, int src_y,
                                    int defer) override;
    void load_terrain_tiles() override;
    void load_unit_icon_sets(int all) override;
    void rebuild_3d_icon_resources() override;
    void set_main_window_title() override;
    void set_window_title(const char* text) override;
    void redraw_formation_change(int old_force, int new_force, int old_formation, int new_formation) override;
    void redraw_force_editor_panels() override;
    void show_attack_route_of(int unit) override;
    void animate_explosion_at_hex(int x, int y, const char* sound_name) override;

    int show_message_box(const char* title, const char* text, const char* button1, const char* button2,
                         const char* button3, const char* button4) override;
    int prompt_for_number(const char* title, const char* prompt, int initial, int min, int max) override;
    std::string prompt_for_text(const char* title, const char* prompt, const char* initial, int max_length) override;
    void open_dialog_box(const char* title, int& x, int& y, int& w, int& h) override;
    void show_please_wait_box(int framed) override;
    int confirm_end_turn() override;
    void set_busy_cursor(int on) override;
    void wait_for_mouse_release() override;

    std::string choose_open_file(const FileDialogRequest& request) override;
    std::string choose_save_file(const FileDialogRequest& request) override;

    void play_sound(const char* name, int no_stop) override;
    void post_user_message(int offset) override;
    void post_command(int command) override;

    int choose_order_from_popup(int unit, int kind, int x, int y) override;
    int show_popup_menu(const std::vector<PopupMenuItem>& items) override;
    void show_combat_planning_dialog(int unit, int x, int y) override;
    void add_combat_message(const char* text) override;
    void clear_combat_messages() override;
    void show_full_combat_report(const char* title) override;
    void clear_battle_losses() override;
    void add_battle_loss(int force, int equipment_type, int count, int column) override;
    std::string choose_new_game_scenario() override;
    int ask_pbem_passwords(int kind) override;
    int confirm_opponent_pbem_password() override;
    int end_pbem_turn(int kind) override;
    void play_back_opponent_turn() override;
    void show_situation_briefing() override;
    void show_news_summary() override;
    void show_end_of_scenario() override;
    void show_events_editor() override;

    void fatal_exit(const char* title, const char* text, int code) override;

private:
    void record(std::string line) { calls.push_back(std::move(line)); }
    [[noreturn]] void unscripted(const std::string& what);

    bool strict_;
    std::deque<BoxAnswer> boxes_;
    std::deque<int> numbers_;
    std::deque<std::string> texts_;
    std::deque<std::string> open_paths_;
    std::deque<std::string> save_paths_;
    std::deque<int> popups_;
};
