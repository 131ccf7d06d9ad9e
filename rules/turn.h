// Turn flow and turn processing: starting and resuming a game, ending a force's
// turn (hand-over, or the advance to the next game turn, with the PBEM stops),
// opening a force's turn, ending the game, and the fixed sequence of steps that
// runs between two game turns. Force turns follow one another in a loop, so a
// game of the computer against itself runs at a constant call depth.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "world/geometry.h"
#include "world/world.h"

// The steps whose rules live elsewhere. The event pass, the replacements step and
// the assault phase default to the rules' own; the computer's move and deployment
// are set by the opponent (opponent/turn_link.h); tests may clear any of them.
struct turn_hooks {
    // The event pass of turn processing ("Checking events.").
    std::function<void(World&)> process_events;
    // The replacements step ("Checking replacements.").
    std::function<void(World&)> process_replacements;
    // The assault phase at the end of a force turn: nonzero when time is left and the
    // force goes on with its turn.
    std::function<int(World&)> resolve_all_assaults;
    // The computer's move for `current_force` (first: 1 at the start of its turn, 0
    // for a follow-up after assaults). It must not end the turn itself: it answers
    // 1 when its turn is to end now, 0 when it was interrupted and a player takes
    // over. Called only for a computer-played force. Default: end the turn at once.
    std::function<int(World&, int first)> computer_move;
    // Deployment of the computer's units at its turn end (acts for a computer force).
    std::function<void(World&)> deploy_computer_units;
    // The silent automatic save at the end of processing. Default: the saved game
    // "auto" (save_game_snapshot).
    std::function<void(World&)> autosave;
};
turn_hooks& turn_rule_hooks();

// Per-step wall time of the last process_turn, for tools and benchmarks only.
enum class turn_phase : int {
    unit_pass,
    end_tests,
    events,
    weather,
    thawed_water,
    air_campaign,
    fog,
    supply,
    rail_repair,
    replacements,
    readiness,
    reinforcements,
    command,
    transport,
    movement,
    first_force,
    autosave,
    count
};
inline constexpr int TURN_PHASE_COUNT = int(turn_phase::count);
extern const char* const turn_phase_names[TURN_PHASE_COUNT];
struct turn_phase_times {
    std::array<double, TURN_PHASE_COUNT> ms{};
};
// Installs where process_turn records its times (nullptr: none are taken).
void set_turn_phase_times(turn_phase_times* times);

// Program state of the turn flow that is not saved.
struct turn_session {
    int32_t news_seen_count[FORCE_COUNT] = {0, 0};
};
turn_session& turn_flow_session();

// ---------------------------------------------------------------------------
// Turn flow
// ---------------------------------------------------------------------------
void start_new_game(World& w);
void resume_game(World& w);
// resume 1 continues a PBEM game after the opponent's turn was played back.
void end_player_turn(World& w, int resume);
void advance_game_turn(World& w);
void begin_turn(World& w);
void end_game(World& w);
int confirm_end_scenario(World& w);

// PBEM turn ends (pbem_phase): 0 a hand-over within the turn, 1 the game turn is complete,
// 2 the scenario has ended, 3 it ended by mutual agreement.
enum : int32_t {
    PBEM_PHASE_HANDOVER = 0,
    PBEM_PHASE_TURN_COMPLETE = 1,
    PBEM_PHASE_SCENARIO_ENDED = 2,
    PBEM_PHASE_AGREED_END = 3,
};
// The world's part of a PBEM turn end before the file is saved: the game is over for kinds
// 2 and 3, a complete turn past the last one ends the scenario (one draw once the last turn
// is passed), the kind's playback entry, `pbem_phase`. Answers the kind that stands.
int record_pbem_turn_end(World& w, int kind);
// Every live unit of the force: no movement left, its move done.
void mark_force_units_done(World& w, int force);
int has_new_reinforcements(const World& w, int force);
// The three lines of the turn banner: the force (or "Scenario Ended"), "Turn N", the date.
std::array<std::string, 3> get_turn_banner_texts(const World& w);

// ---------------------------------------------------------------------------
// Turn processing
// ---------------------------------------------------------------------------
void process_turn(World& w);
// Draws one 1..100 once turn is past the last turn.
int is_last_turn_passed(World& w, int turn);
// Draws one 1..3 after turn 0 when the force has a live unit on the map.
int get_force_mobility(const World& w, int force);
int can_unit_stay_on_water(const World& w, int unit, int x, int y);
void clear_thawed_water_hex(World& w, int x, int y);
int get_rail_repair_unit_bonus(const World& w, int x, int y, int force);
// Repairs one broken-rail hex of the force's supplied territory; 1 when it did.
int auto_repair_rail(World& w, int force);
// The hex automatic rail repair fixed last for the force: (0, 0) until it fixes one.
// Kept in the scenario extension's spare words, so saved games carry it.
hex_pos get_last_rail_repair_hex(const World& w, int force);
int get_rail_transport_load(const World& w, int force);
int get_air_transport_load(const World& w, int force);
int get_sea_transport_load(const World& w, int force);
void show_debug_progress(const char* text);
