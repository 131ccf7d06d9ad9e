// The seam between the world, rules and opponent and everything with a window:
// the settings the shell owns, one-way notifications (redraws, sounds, lines,
// titles) and the decisions only a player makes (boxes, prompts, dialogs,
// screens). The shell implements both halves; tests and tools install a
// headless implementation (world/headless_services.h).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

// Settings that change what happens in a game: the world and the rules read them.
struct GameSettings {
    int32_t program_mode = 4;  // 0 game, 1 map editor, 2 force editor, 3 deployment, 4 start screen, 5 playback
    std::string game_directory = ".";
    int32_t debug_flag = 0;
    int32_t publisher_magic_switch = 0;
    int32_t author_magic_switch = 0;
    int32_t unloadable_save_switch = 0;
    int32_t po_log_on = 0;  // the computer opponent's log
    uint32_t random_seed = 1;
    // Combat tuning values (hidden commands keep them in 10..1800 and 5..90)
    int32_t ATTRITION_DIVIDER = 33;
    int32_t OUCH_MULTIPLIER = 900;
    int32_t MINIMUM_READINESS = 33;
    int32_t READINESS_DIVIDER = 400;
    // Written into both players' PBEM password fields by the new-scenario reset
    std::string default_pbem_password;
};

// This player's view, kept by the map view. The world reads it only to convert
// between hexes and the screen; it writes the scroll limits (set_map_size) and
// the view origin after a load.
struct ViewSettings {
    int32_t map_view_mode = 0;
    // The view options: the one store the map reads and the menu, the control panel, the
    // keys and the configuration file write.
    int32_t unit_visibility_view = 1;
    int32_t supply_view = 0;
    int32_t formation_hilight_view = 1;
    int32_t movement_paths_view = 1;
    int32_t unit_bases_view = 2;
    int32_t possession_view = 0;
    int32_t unit_icon_view = 1;    // 1 strength figures, 2 movement figures
    int32_t place_names_view = 1;  // 0 off, 1 below units, 2 floating
    int32_t grid_view = 0;
    int32_t weather_view = 0;                 // 0 off, 2 floating
    int32_t objectives_view = 1;              // 1 in the terrain layer, 2 floating
    int32_t airfields_view = 1;               // 2 floating
    int32_t ports_view = 1;                   // 2 floating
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
    int32_t oob_list_top = 0;                   // the force editor's list scroll position
};

// The shell's main loop.
struct LoopState {
    int32_t quit_requested = 0;
    int32_t dialog_open = 0;
    int32_t computer_moving = 0;
    int32_t nodelay_switch = 0;
    int32_t noupdate_switch = 0;
    int32_t effect_channel_count = 5;
};

GameSettings& game_settings();
ViewSettings& view_settings();
LoopState& loop_state();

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

// ---------------------------------------------------------------------------
// Notifications: one-way, they change nothing in the world
// ---------------------------------------------------------------------------

// Presenting and redrawing
struct PresentRect {
    int x, y, width, height;
    bool operator==(const PresentRect&) const = default;
};
struct PresentBackBuffer {
    bool operator==(const PresentBackBuffer&) const = default;
};
struct RedrawScreen {
    bool operator==(const RedrawScreen&) const = default;
};
struct RedrawHex {
    int x, y, defer, units_3d;
    bool operator==(const RedrawHex&) const = default;
};
struct RedrawHexAndNeighbours {
    int x, y, defer;
    bool operator==(const RedrawHexAndNeighbours&) const = default;
};
struct RedrawMicroviewHex {
    int x, y, defer;
    bool operator==(const RedrawMicroviewHex&) const = default;
};
struct DrawMapHexes {
    int filter;
    bool operator==(const DrawMapHexes&) const = default;
};
struct RefreshMapView {
    int filter;
    bool operator==(const RefreshMapView&) const = default;
};
struct CentreViewOnHex {
    int x, y;
    bool operator==(const CentreViewOnHex&) const = default;
};
// Centre the map view or the microview on the hex without redrawing.
struct SetViewCentre {
    int x, y;
    bool operator==(const SetViewCentre&) const = default;
};
struct SetMicroviewCentre {
    int x, y;
    bool operator==(const SetMicroviewCentre&) const = default;
};
struct RefreshMicroview {
    bool operator==(const RefreshMicroview&) const = default;
};
struct RefreshUnitPanel {
    bool operator==(const RefreshUnitPanel&) const = default;
};
struct RefreshUnitPanelFor {
    int unit;
    bool operator==(const RefreshUnitPanelFor&) const = default;
};
struct RefreshStatusLines {
    bool operator==(const RefreshStatusLines&) const = default;
};
struct RedrawForceEditorPanels {
    bool operator==(const RedrawForceEditorPanels&) const = default;
};

// What changed, for the shell to redraw as its view needs
// The selected hex moved from (old_x, old_y) to (x, y); both hexes have had their
// RedrawHex. A 3D view redraws the whole map area.
struct SelectedHexMoved {
    int old_x, old_y, x, y;
    bool operator==(const SelectedHexMoved&) const = default;
};
// The order of the stack at (x, y) changed; the hex has had its RedrawHex. A 3D
// view refreshes its unit layer.
struct StackOrderChanged {
    int x, y;
    bool operator==(const StackOrderChanged&) const = default;
};
// A stack the player may not select was turned over: the unit panel shows `unit`
// and is presented; a 3D view refreshes its unit layer.
struct StackShown {
    int unit;
    bool operator==(const StackShown&) const = default;
};
// A unit was put into the hex and the hex now belongs to its force: the microview
// hex is redrawn, and the hex with its neighbours when the possession view shows.
struct UnitPlaced {
    int x, y;
    bool operator==(const UnitPlaced&) const = default;
};
// A player's unit became the current unit. When it stands on the map (x, y) but
// not on screen the view centres on it (in deployment the microview follows);
// otherwise the change of force and formation is redrawn.
struct UnitSelected {
    int unit, x, y;
    bool on_map;
    int old_force, old_formation, new_force, new_formation;
    bool operator==(const UnitSelected&) const = default;
};
// When the unit holds a bombardment or assault order: erase any shown route
// and show the unit's attack route.
struct ShowAttackRouteOf {
    int unit;
    bool operator==(const ShowAttackRouteOf&) const = default;
};
struct AnimateExplosion {
    int x, y;
    std::string sound;
    bool operator==(const AnimateExplosion&) const = default;
};

// Status lines, titles and resources
struct ShowMessageLine {  // status line 1 on the window; empty clears it
    std::string text;
    int defer;
    bool operator==(const ShowMessageLine&) const = default;
};
struct ShowHelpLine {  // status line 2 on the window
    std::string text;
    int defer;
    bool operator==(const ShowHelpLine&) const = default;
};
struct DrawMessageLine {  // status line 1 into the back buffer
    std::string text;
    int defer;
    bool operator==(const DrawMessageLine&) const = default;
};
struct DrawHelpLine {  // status line 2 into the back buffer
    std::string text;
    int defer;
    bool operator==(const DrawHelpLine&) const = default;
};
struct WriteLogLine {  // a line of the program log, when it is open
    std::string text;
    bool operator==(const WriteLogLine&) const = default;
};
struct MainWindowTitle {  // the title made from the scenario
    bool operator==(const MainWindowTitle&) const = default;
};
struct WindowTitle {  // exactly this text
    std::string text;
    bool operator==(const WindowTitle&) const = default;
};
struct LoadTerrainTiles {
    bool operator==(const LoadTerrainTiles&) const = default;
};
struct LoadUnitIconSets {
    int all;
    bool operator==(const LoadUnitIconSets&) const = default;
};
struct Rebuild3dIconResources {
    bool operator==(const Rebuild3dIconResources&) const = default;
};
struct BusyCursor {
    int on;
    bool operator==(const BusyCursor&) const = default;
};
struct PleaseWaitBox {  // "This may take a few seconds..." on the window
    int framed;
    bool operator==(const PleaseWaitBox&) const = default;
};

// Sound and messages
struct PlaySound {
    std::string name;
    int no_stop;
    bool operator==(const PlaySound&) const = default;
};
struct PostCommand {  // a menu command posted to the main window
    int command;
    bool operator==(const PostCommand&) const = default;
};
struct AddCombatMessage {
    std::string text;
    bool operator==(const AddCombatMessage&) const = default;
};
struct ClearCombatMessages {
    bool operator==(const ClearCombatMessages&) const = default;
};
struct ClearBattleLosses {
    bool operator==(const ClearBattleLosses&) const = default;
};
struct AddBattleLoss {
    int force, equipment_type, count, column;
    bool operator==(const AddBattleLoss&) const = default;
};

// Attack orders and combat
// Erase the route shown on the map (the attack route of the current unit).
struct EraseShownRoute {
    bool operator==(const EraseShownRoute&) const = default;
};

// Movement (rules/movement.cpp, rules/move_display.cpp)
// Centre the map view on the hex when it is not wholly on screen.
struct BringHexOnScreen {
    int x, y;
    bool operator==(const BringHexOnScreen&) const = default;
};
// A step the viewer sees. The rules have already put the unit on top of the stack
// of (x1, y1). When (x1, y1) is not wholly on screen the view centres on it;
// otherwise, with animate set and units shown, the counter is carried over from
// (x0, y0) (five frames 10 ms apart, none with nodelay) and both hexes are redrawn,
// with the six neighbours of (x1, y1) unless kind is 2 (a follower of a stack move).
// hide_from / hide_to: that hex is then redrawn without units (the viewer does not
// see into it).
struct AnimateUnitMove {
    int unit, x0, y0, x1, y1, kind;
    int animate;
    int hide_from, hide_to;
    bool operator==(const AnimateUnitMove&) const = default;
};
// A hex of the shown route is redrawn (deferred) with its step number; number 0
// redraws it without one.
struct RouteHexMarked {
    int x, y, number;
    bool operator==(const RouteHexMarked&) const = default;
};
// The shown route was drawn or erased: a 3D view redraws its unit layer, then the
// map area is presented.
struct RouteMarksDone {
    bool operator==(const RouteMarksDone&) const = default;
};
// No unit of the moving force is left on the map: the game is over and the main
// window opens the end-of-scenario screen.
struct ScenarioEnded {
    bool operator==(const ScenarioEnded&) const = default;
};
// Turn flow, turn processing and supply
// The "PREPARING NEW TURN" box (344 x 76, centred) opens; it stays drawn until redrawn.
struct PreparingTurnBox {
    bool operator==(const PreparingTurnBox&) const = default;
};
// A text line of that box, in the row of the force (y + 20 + 22 x force), centred.
struct PreparingTurnText {
    int force;
    std::string text;
    bool operator==(const PreparingTurnText&) const = default;
};
// Progress icon `step` (0..10) of the force in that box, from the "unitview" bitmap.
struct ProgressIcon {
    int force, step;
    bool operator==(const ProgressIcon&) const = default;
};
// The screen hides the units while a turn changes hands (the three view options off).
struct TurnScreenHidden {
    bool operator==(const TurnScreenHidden&) const = default;
};
// The force's turn is open on screen: view options back, units shown, panels drawn.
struct TurnScreenShown {
    int force, unit;
    bool operator==(const TurnScreenShown&) const = default;
};
// The current force or formation changed without a turn opening (deployment, or
// after the game ended): the formation highlighting is redrawn.
struct FormationChanged {
    int old_force, new_force, old_formation, new_formation;
    bool operator==(const FormationChanged&) const = default;
};

// Battles, overruns and air strikes (rules/battle.cpp, rules/assault.cpp)
// The Full Report of the battle just fought, headed by its title.
struct ShowFullCombatReport {
    std::string title;
    bool operator==(const ShowFullCombatReport&) const = default;
};
// The formation highlight is off while the assaults are fought (1), then back
// to the player's choice (0).
struct FormationHighlightSuspended {
    int suspended;
    bool operator==(const FormationHighlightSuspended&) const = default;
};

// Replacements and reconstruction
// The "REPLACEMENTS" box (376 x 76, centred) opens; it stays drawn until redrawn.
struct ReplacementsBox {
    bool operator==(const ReplacementsBox&) const = default;
};
// "Checking replacements: <force>" in the row of the force (y + 20 + 22 x force), centred.
struct ReplacementsText {
    int force;
    std::string text;
    bool operator==(const ReplacementsText&) const = default;
};
// Progress icon `step` (0..11) of the force in that box (y + 30 + 22 x force).
struct ReplacementsIcon {
    int force, step;
    bool operator==(const ReplacementsIcon&) const = default;
};

using Notification =
    std::variant<PresentRect, PresentBackBuffer, RedrawScreen, RedrawHex, RedrawHexAndNeighbours, RedrawMicroviewHex,
                 DrawMapHexes, RefreshMapView, CentreViewOnHex, SetViewCentre, SetMicroviewCentre, RefreshMicroview,
                 RefreshUnitPanel, RefreshUnitPanelFor, RefreshStatusLines, RedrawForceEditorPanels, SelectedHexMoved,
                 StackOrderChanged, StackShown, UnitPlaced, UnitSelected, ShowAttackRouteOf, AnimateExplosion,
                 ShowMessageLine, ShowHelpLine, DrawMessageLine, DrawHelpLine, WriteLogLine, MainWindowTitle,
                 WindowTitle, LoadTerrainTiles, LoadUnitIconSets, Rebuild3dIconResources, BusyCursor, PleaseWaitBox,
                 PlaySound, PostCommand, AddCombatMessage, ClearCombatMessages, ClearBattleLosses, AddBattleLoss,
                 // Movement
                 BringHexOnScreen, AnimateUnitMove, RouteHexMarked, RouteMarksDone, ScenarioEnded,
                 // Attack orders and combat
                 EraseShownRoute,
                 // Battles, overruns and air strikes
                 ShowFullCombatReport, FormationHighlightSuspended,
                 // Turn flow, turn processing and supply
                 PreparingTurnBox, PreparingTurnText, ProgressIcon, TurnScreenHidden, TurnScreenShown, FormationChanged,
                 // Replacements and reconstruction
                 ReplacementsBox, ReplacementsText, ReplacementsIcon>;

class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    virtual void notify(const Notification& n) = 0;
};

// Sends to the installed sink unless a NotificationMute is alive.
void notify(const Notification& n);
void install_notification_sink(NotificationSink* sink);  // nullptr = drop them

// Silences notifications while it lives, for work on a staging world. Nestable.
class NotificationMute {
public:
    NotificationMute();
    ~NotificationMute();
    NotificationMute(const NotificationMute&) = delete;
    NotificationMute& operator=(const NotificationMute&) = delete;
};

// ---------------------------------------------------------------------------
// Decisions: only code acting for a player asks them; never a check, a
// staging world or a computer-played force
// ---------------------------------------------------------------------------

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
    bool operator==(const FileDialogRequest&) const = default;
};

// One entry of a popup menu; an empty text is a separator.
struct PopupMenuItem {
    std::string text;
    int command = 0;
    bool grayed = false;
    bool operator==(const PopupMenuItem&) const = default;
};

class Decisions {
public:
    virtual ~Decisions() = default;

    // Boxes and prompts: the button chosen (1..4), the number or the text entered.
    virtual int show_message_box(const std::string& title, const std::string& text, const std::string& button1,
                                 const std::string& button2, const std::string& button3,
                                 const std::string& button4) = 0;
    virtual int prompt_for_number(const std::string& title, const std::string& prompt, int initial, int min,
                                  int max) = 0;
    virtual std::string prompt_for_text(const std::string& title, const std::string& prompt, const std::string& initial,
                                        int max_length) = 0;
    virtual int confirm_end_turn() = 0;

    // File dialogs: the chosen path, or empty when cancelled.
    virtual std::string choose_open_file(const FileDialogRequest& request) = 0;
    virtual std::string choose_save_file(const FileDialogRequest& request) = 0;

    // Popups
    virtual int choose_order_from_popup(int unit, int kind, int x, int y) = 0;
    // A popup menu at the mouse position with the finger cursor, tracked with the
    // right button: the chosen command, 0 when dismissed. It posts nothing.
    virtual int show_popup_menu(const std::vector<PopupMenuItem>& items) = 0;

    // Screens
    virtual std::string choose_new_game_scenario() = 0;
    virtual int ask_pbem_passwords(int kind) = 0;
    virtual int confirm_opponent_pbem_password() = 0;
    virtual int end_pbem_turn(int kind) = 0;
    virtual void play_back_opponent_turn() = 0;
    virtual void show_situation_briefing() = 0;
    virtual void show_news_summary() = 0;
    virtual void show_end_of_scenario() = 0;
    virtual void show_events_editor() = 0;
    virtual void show_combat_planning_dialog(int unit, int x, int y) = 0;
    virtual void show_full_combat_report(const std::string& title) = 0;

    // Reached through fatal_exit() below, never called directly.
    virtual void fatal_exit(const std::string& title, const std::string& text, int code) = 0;
};

// Shell frame: what show_message_box answers when a menu command, a close or a resize
// ended the box before a button was chosen; callers treat it as Cancel. Prompts ended so
// answer their initial value.
inline constexpr int MESSAGE_BOX_ABORTED = 0;

// The decisions in use. Until something is installed this is a quiet headless
// implementation (boxes answer their first button).
Decisions& decisions();
void install_decisions(Decisions* d);  // nullptr = the quiet default

// The program must end after a fatal error: the shell shows the box and exits.
// The world never exits by itself; an implementation that returns lets the
// caller stop what it was doing.
void fatal_exit(const std::string& title, const std::string& text, int code);
