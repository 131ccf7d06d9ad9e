// The world's service seam served by the real window: notifications reach the display, the
// status lines, the title, the cursor and the sound; decisions open the program's boxes,
// prompts, file dialogs and popups. What later screens will serve is listed in one place.
#pragma once

#include <functional>
#include <vector>

#include "shell/shell.h"
#include "shell/status_lines.h"
#include "world/services.h"

// Installs itself as the sink and the decisions while it lives.
class ShellServices final : public NotificationSink, public Decisions {
public:
    explicit ShellServices(Shell& s);
    ~ShellServices() override;
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    void notify(const Notification& n) override;

    int show_message_box(const std::string& title, const std::string& text, const std::string& button1,
                         const std::string& button2, const std::string& button3, const std::string& button4) override;
    // An entry ended from outside answers the initial value, as a cancelled one would.
    int prompt_for_number(const std::string& title, const std::string& prompt, int initial, int min, int max) override;
    std::string prompt_for_text(const std::string& title, const std::string& prompt, const std::string& initial,
                                int max_length) override;
    int confirm_end_turn() override;
    std::string choose_open_file(const FileDialogRequest& request) override;
    std::string choose_save_file(const FileDialogRequest& request) override;
    int choose_order_from_popup(int unit, int kind, int x, int y) override;
    int show_popup_menu(const std::vector<PopupMenuItem>& items) override;
    std::string choose_new_game_scenario() override;
    int ask_pbem_passwords(int kind) override;
    int confirm_opponent_pbem_password() override;
    int end_pbem_turn(int kind) override;
    void play_back_opponent_turn() override;
    void show_situation_briefing() override;
    void show_news_summary() override;
    void show_end_of_scenario() override;
    void show_events_editor() override;
    void show_combat_planning_dialog(int unit, int x, int y) override;
    void show_full_combat_report(const std::string& title) override;
    void fatal_exit(const std::string& title, const std::string& text, int code) override;

private:
    Shell& s_;
};

// The notifications and decisions that do nothing (or answer cancel or none) until the map
// view, the control panel or the screens that serve them exist.
struct LaterService {
    const char* name;
    const char* served_by;
};
const std::vector<LaterService>& later_services();

// Decisions that the screens serve (they sit above the shell and install themselves here);
// unset, a popup answers 0, a choice nothing and a screen shows nothing.
struct ScreenDecisions {
    std::function<int(Shell&, int unit, int kind, int x, int y)> choose_order_from_popup;
    // A right click on a map hex in play: the orders it gives. Nonzero when it acted.
    std::function<int(Shell&, int x, int y)> map_hex_right_click;
    // A left click in deployment on a hex without a unit.
    std::function<int(Shell&, int x, int y)> map_hex_left_click;
    // The control panel's deployment-action button.
    std::function<void(Shell&)> draw_deployment_button;
    // Deployment mode: the help line and cursor over a map hex, and entering the mode (after
    // the mode switch).
    std::function<void(Shell&, int x, int y, std::string& help, plat::CursorId& cursor)> deployment_map_help;
    std::function<void(Shell&)> enter_deployment;
    // Every click in the map area of play and deployment moves the map editor's pair of
    // clicked hexes on.
    std::function<void(Shell&)> track_map_click;
    // The combat planning dialog for the unit and its target hex.
    std::function<int(Shell&, int unit, int x, int y)> show_combat_planning_dialog;
    // The new-game selection: the chosen scenario file, or empty.
    std::function<std::string(Shell&)> choose_new_game_scenario;
    // The game options; rules_editable 0 locks all but "Detailed Combat Reports" in a game.
    std::function<void(Shell&, int rules_editable)> show_game_options;
    std::function<void(Shell&)> show_situation_briefing;
    std::function<void(Shell&)> show_news_summary;
    std::function<void(Shell&)> show_end_of_scenario;
    std::function<void(Shell&, const std::string& title)> show_full_combat_report;
    // The deployment-action button's click (after the panel's own buttons) and its hover texts.
    std::function<void(Shell&)> click_deployment_button;
    std::function<void(Shell&, std::string& help, std::string& message)> deployment_button_help;
    // The status word of a unit the unit panel shows ("Mobile", "Attack: 12,7", ...).
    std::function<std::string(const World&, int unit)> unit_status_text;
    // The PBEM password steps, the turn-end panels and the playback of the opponent's turn.
    std::function<int(Shell&, int kind)> ask_pbem_passwords;
    std::function<int(Shell&)> confirm_opponent_pbem_password;
    std::function<int(Shell&, int kind)> end_pbem_turn;
    std::function<void(Shell&)> play_back_opponent_turn;
    // The unit report of the unit (the current unit), from the unit panel.
    std::function<void(Shell&, int unit)> show_unit_report;
    // The editor's "Set Events" box.
    std::function<void(Shell&)> show_events_editor;
    // The formation report of the force and formation (the control panel's button).
    std::function<void(Shell&, int force, int formation)> show_formation_report;

    // The map editor: the right-hand column's panel, a click that missed the microview, the
    // hover texts over the panel, the help over the map, entering the mode from a menu (after
    // the mode switch), and the start screen's editor button (before it posts the command).
    std::function<void(Shell&)> draw_map_editor_panel;
    std::function<void(Shell&, int button)> click_map_editor;
    std::function<void(Shell&, std::string& help, std::string& message, plat::CursorId& cursor)>
        map_editor_panel_help;
    std::function<std::string(Shell&)> map_editor_map_help;
    std::function<void(Shell&)> enter_map_editor;
    std::function<void(Shell&)> start_map_editor;

    // The force editor: entering the mode (after the mode switch), its screen over the map
    // screen, a click in the mode, and the hover texts.
    std::function<void(Shell&)> enter_force_editor;
    std::function<void(Shell&)> draw_force_editor;
    std::function<void(Shell&)> click_force_editor;
    std::function<StatusTexts(Shell&)> force_editor_help;
};
ScreenDecisions& screen_decisions();
// The game options through their hook, when it is set.
void open_game_options(Shell& s, int rules_editable);
