/*
 * Ends one force's turn and starts the next, and does the work between game turns. end_player_turn
 * resolves the assaults and then either hands over to the other force or, when the force that
 * moved second has finished, goes through advance_game_turn, which counts the turn up and runs
 * process_turn and begin_turn. process_turn takes the shared World through a fixed order of
 * phases, and some phases depend on what earlier ones left there. Dialogs go through decisions(),
 * screen updates through notify() and replaceable steps through turn_rule_hooks(). Computer-played
 * turns are chained by a loop in end_player_turn, so the stack does not grow with them.
 */
#include "rules/turn.h"

#include <chrono>
#include <cstdio>

#include "rules/assault.h"
#include "rules/combat_support.h"
#include "rules/command.h"
#include "rules/dig_in.h"
#include "rules/event_engine.h"
#include "rules/fog.h"
#include "rules/force_strength.h"
#include "rules/reinforcements.h"
#include "rules/replacements.h"
#include "rules/retreat.h"
#include "rules/supply.h"
#include "rules/transport.h"
#include "rules/weather.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/news.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/playback.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

// The names stand in the order in which process_turn runs the phases; a phase added or moved there
// needs its name at the same place here.
const char* const turn_phase_names[TURN_PHASE_COUNT] = {
    "units",   "end",       "events",   "weather", "water",     "air",      "fog",   "supply",   "rail",
    "replace", "readiness", "arrivals", "c3",      "transport", "movement", "first", "autosave",
};

namespace {

// Null means that timing is off. The object belongs to whoever passed it to set_turn_phase_times.
turn_phase_times* phase_times = nullptr;

// Adds the time from its start to the phase when it ends.
class phase_clock {
public:
    explicit phase_clock(turn_phase p) : phase_(p), start_(std::chrono::steady_clock::now()) {}
    // Runs on every way out of a scope, so a phase that makes process_turn return early is still
    // timed.
    ~phase_clock()
    {
        if (phase_times)
            phase_times->ms[std::size_t(phase_)] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }
    // A copy would add the same interval a second time when it is destroyed.
    phase_clock(const phase_clock&) = delete;
    phase_clock& operator=(const phase_clock&) = delete;

private:
    turn_phase phase_;
    std::chrono::steady_clock::time_point start_;
};

bool in_game() { return game_settings().program_mode == PROGRAM_MODE_GAME; }
bool is_pbem(const World& w) { return w.session.play_mode == PLAY_MODE_PBEM; }

// First of the formation's member slots holding a live unit; 4000 when none or
// for formation 400.
int first_formation_unit(const World& w, int force, int formation, int on_map)
{
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return NO_UNIT;
    for (int32_t m : w.formations[force][formation].units)
        if (is_unit_alive(w, m, on_map))
            return m;
    return NO_UNIT;
}

// Looks only into the one formation that find_first_formation names, so the answer is as good as
// that choice.
bool force_has_live_unit(const World& w, int force)
{
    const int n = find_first_formation(w, force, 0);
    return n != NO_FORMATION && first_formation_unit(w, force, n, 0) != NO_UNIT;
}

// Turns count from 0 inside the program: turn 0 is shown as "Turn 1".
std::string turn_label(const World& w) { return std::string(format_text("%s %d", "Turn", w.current_turn() + 1)); }

std::string turn_box_text(const World& w)
{
    return std::string(field_text(w.forces[w.current_force & 1].name)) + "|" + turn_label(w) + "|" +
           std::string(get_turn_date_text(w, w.current_turn(), 0));
}

// Does nothing when the current unit is no valid index or stands off the map, so callers need not
// test for that.
void centre_on_current_unit(World& w)
{
    const int u = w.current_unit;
    if (u >= 0 && u < MAX_UNITS && is_on_map(w, w.units[u].x, w.units[u].y)) {
        notify(CentreViewOnHex{w.units[u].x, w.units[u].y});
        set_selected_hex(w, w.units[u].x, w.units[u].y, 0);
    }
}

// The computer's move when it plays the current force: 1 when its turn ends now.
bool run_computer_move(World& w, int first)
{
    if (!in_game() || w.game_over || !is_force_computer_controlled(w, w.current_force))
        return false;
    turn_hooks& hooks = turn_rule_hooks();
    // With no hook installed the computer's turn counts as ended at once, so play passes on
    // instead of waiting for a move nobody makes.
    return hooks.computer_move ? hooks.computer_move(w, first) != 0 : true;
}

// An answer other than 0 makes end_force_turn keep the same force on turn; without a hook the turn
// simply ends.
int assault_phase(World& w)
{
    turn_hooks& hooks = turn_rule_hooks();
    return hooks.resolve_all_assaults ? hooks.resolve_all_assaults(w) : 0;
}

// One force turn's end. Answers true when a computer-played force turn followed and
// has ended too: the caller then ends that one, in its loop.
bool end_force_turn(World& w, int resume)
{
    if (in_game() && !w.game_over) {
        // resume 0 is an ordinary turn end. Any other value picks up after an opponent's turn was
        // played back, so assaults and the hand-over question are left out.
        if (resume == 0) {
            notify(BusyCursor{1});
            notify(ShowMessageLine{"", 0});
            notify(ShowHelpLine{"", 0});
            // The force stays on turn after this. A human player simply goes on, while a computer
            // player is asked to move again, with first 0.
            if (assault_phase(w))
                return run_computer_move(w, 0);
        } else if (w.session.pbem_phase == 1) {
            advance_game_turn(w);
            return run_computer_move(w, 1);
        }
        // True for the force that moved second. If force 1 began the turn, force 0 ending its own
        // (0 != 1) completes the game turn, and force 1 ending goes on to the hand-over below.
        if (w.current_force != w.first_force_this_turn) {
            if (is_pbem(w)) {
                // The game_over set here does not stop the advance below; check_game_end sees it
                // during process_turn and skips the remaining phases.
                if (w.session.pbem_phase >= 2)
                    w.game_over = 1;
                else if (decisions().end_pbem_turn(1) == 1)
                    return false;
            }
            advance_game_turn(w);
            return run_computer_move(w, 1);
        }
        // The first force has nothing left alive, so the game ends here and the other force gets
        // no turn.
        if (!force_has_live_unit(w, w.current_force)) {
            if (is_pbem(w) && w.session.pbem_phase < 2)
                decisions().end_pbem_turn(2);
            end_game(w);
            return false;
        }
    }
    // Hand-over to the other force.
    if (resume == 0 && is_pbem(w) && decisions().end_pbem_turn(0) == 1)
        return false;
    w.undo_available = 0;
    // Must come before the switch below: the hook still sees the ending force as current_force.
    if (turn_rule_hooks().deploy_computer_units)
        turn_rule_hooks().deploy_computer_units(w);
    w.current_force = 1 - w.current_force;
    // Follows the switch, so that the playback turn is opened with the new force as the current
    // one.
    start_playback_turn(w);
    // After the game has ended, a force without live units is not left current; the other one is
    // taken back so that there is a unit to show.
    if (w.game_over && !force_has_live_unit(w, w.current_force))
        w.current_force = 1 - w.current_force;
    const int old_formation = w.current_formation;
    // With no live unit in either force there is no formation to select: none is,
    // and the current unit stays the record it was.
    w.current_formation = find_first_formation(w, w.current_force, 0);
    if (w.current_formation != NO_FORMATION) {
        w.current_unit = first_formation_unit(w, w.current_force, w.current_formation, 0);
        bring_unit_to_stack_top(w, w.current_unit, 0);
    }
    notify(BusyCursor{0});
    // From here the two cases part: a running game begins the next force's turn, while a finished
    // game or another program mode only refreshes the screen and the selection.
    if (in_game() && !w.game_over) {
        begin_turn(w);
        return run_computer_move(w, 1);
    }
    if (w.game_over) {
        centre_on_current_unit(w);
        notify(RedrawScreen{});
        notify(PresentBackBuffer{});
    }
    notify(RefreshUnitPanel{});
    if (w.current_unit >= 0 && w.current_unit < MAX_UNITS)
        set_selected_hex(w, w.units[w.current_unit].x, w.units[w.current_unit].y, 0);
    notify(FormationChanged{1 - w.current_force, w.current_force, old_formation, w.current_formation});
    return false;
}

}  // namespace

turn_hooks& turn_rule_hooks()
{
    // Built on the first call and shared from then on, so a hook replaced through the returned
    // reference stays replaced. The hooks not set here may be empty, and the code tests each hook
    // before calling it.
    static turn_hooks hooks = [] {
        turn_hooks h;
        h.process_events = process_events;
        h.process_replacements = process_replacements;
        h.resolve_all_assaults = resolve_all_assaults;
        return h;
    }();
    return hooks;
}

// Only the pointer is kept: the object must outlive its use, and null switches timing off again.
void set_turn_phase_times(turn_phase_times* times) { phase_times = times; }

// One object for the whole process, kept outside World, so loading or replacing a World does not
// reset it.
turn_session& turn_flow_session()
{
    static turn_session session;
    return session;
}

// ---------------------------------------------------------------------------
// Turn flow
// ---------------------------------------------------------------------------
void end_player_turn(World& w, int resume)
{
    // Each computer-played force turn that ends is ended here, not inside the last.
    for (bool next = end_force_turn(w, resume); next && !loop_state().quit_requested; next = end_force_turn(w, 0)) {
    }
}

void start_new_game(World& w)
{
    // Must be set before process_turn, which treats turn 0 specially: fixed mobilities of 100 and
    // 99, the first force from the header, no digging in or rail repair by units, and no autosave.
    w.calendar.current_turn = 0;
    turn_flow_session().news_seen_count[0] = NEWS_LINE_COUNT;
    w.game_over = 0;
    notify(BusyCursor{1});
    update_strength_scale(w);
    // The strength at the start has to be taken before process_turn, whose phases can already
    // change the units.
    for (int f = 0; f < FORCE_COUNT; ++f)
        w.start_strength[f] = sum_force_strength(w, f, 4);
    notify(SetMicroviewCentre{w.map_max_x / 2, w.map_max_y / 2});
    face_all_units_to_enemy(w, 1);
    // Cleared before the first processing, so that news written during it is still there when the
    // turn begins.
    clear_news(w);
    process_turn(w);
    begin_turn(w);
    // begin_turn does not move the computer itself. Without this a computer-played first force
    // would never act.
    if (run_computer_move(w, 1))
        end_player_turn(w, 0);
}

void resume_game(World& w)
{
    turn_flow_session().news_seen_count[0] = NEWS_LINE_COUNT;
    notify(SetMicroviewCentre{w.map_max_x / 2, w.map_max_y / 2});
    if (is_pbem(w) && w.session.is_pbem) {
        decisions().play_back_opponent_turn();
        // After the playback the opponent's turn end is finished here with resume 1. When
        // quitting, or with a phase outside 0 to 3, the position stays as the playback left it.
        if (!loop_state().quit_requested && w.session.pbem_phase >= 0 && w.session.pbem_phase <= 3)
            end_player_turn(w, 1);
        return;
    }
    decisions().show_message_box("Continue Turn", turn_box_text(w), "Begin", "", "", "");
    centre_on_current_unit(w);
    notify(RedrawScreen{});
    notify(PresentBackBuffer{});
}

void advance_game_turn(World& w)
{
    w.undo_available = 0;
    // Counted up first, so that every phase of process_turn sees the number of the new turn.
    w.calendar.current_turn += 1;
    process_turn(w);
    begin_turn(w);
}

// Shows the turn to the player but starts no computer move; the callers follow it with
// run_computer_move.
void begin_turn(World& w)
{
    if (!in_game()) {
        notify(CentreViewOnHex{w.map_max_x / 2, w.map_max_y / 2});
        if (w.current_unit >= 0 && w.current_unit < MAX_UNITS)
            set_selected_hex(w, w.units[w.current_unit].x, w.units[w.current_unit].y, 0);
        notify(RedrawScreen{});
        notify(PresentBackBuffer{});
        return;
    }
    notify(BusyCursor{1});
    notify(TurnScreenHidden{});
    // No selection marker while the turn changes hands.
    const int old_x = w.selected_hex[0], old_y = w.selected_hex[1];
    // Cleared before the redraw is asked for, so that the hex is drawn without its marker. The old
    // position was saved above because it is needed for that redraw.
    w.selected_hex[0] = NO_LOCATION;
    if (cell_at(w, old_x, old_y))
        notify(RedrawHex{old_x, old_y, 0, 0});
    const int force = w.current_force & 1;
    const bool human = !is_force_computer_controlled(w, force);
    // A computer-played force asks nothing (and under COMPUTER_BOTH no force is human).
    if (human && !w.game_over) {
        notify(BusyCursor{0});
        decisions().show_message_box("Begin Turn", turn_box_text(w), "Begin", "", "", "");
        if (has_new_reinforcements(w, force))
            decisions().show_message_box("Reinforcements", "You have|reinforcements.", "Continue", "", "", "");
        notify(BusyCursor{1});
        notify(PleaseWaitBox{1});
    }
    notify(TurnScreenShown{force, w.current_unit});
    // Also selects the unit's hex again, which ends the time without a selection marker.
    centre_on_current_unit(w);
    notify(BusyCursor{0});
    if (human && !w.game_over) {
        decisions().show_situation_briefing();
        int32_t& seen = turn_flow_session().news_seen_count[force];
        // Compares for difference, not for growth, so a list that was cleared and is now shorter
        // counts as new too. The count is stored before the command is posted, so the same count
        // posts nothing next time.
        if (w.news_count != seen) {
            seen = w.news_count;
            notify(PostCommand{40069});
        }
    }
}

// Only sets the state and reports it; the caller must stop its own processing, as check_game_end
// does by answering true.
void end_game(World& w)
{
    w.undo_available = 0;
    w.game_over = 1;
    notify(ScenarioEnded{});
}

int confirm_end_scenario(World&)
{
    if (decisions().show_message_box("End Scenario", "Do you wish|to end this|scenario?", "Yes", "No", "", "") != 1)
        return 0;
    // A Yes alone is not enough: the password question must also give a result above 0.
    return decisions().confirm_opponent_pbem_password() > 0 ? 1 : 0;
}

// Returns the phase really stored, which can differ from the one asked for: kind is clamped, and a
// completed turn can become the scenario's end.
int record_pbem_turn_end(World& w, int kind)
{
    kind = clamp_int(kind, PBEM_PHASE_HANDOVER, PBEM_PHASE_AGREED_END);
    if (kind >= PBEM_PHASE_SCENARIO_ENDED)
        w.game_over = 1;
    // Asks about the coming turn, since current_turn has not been counted up yet. The question can
    // draw a random number and lengthen the game, so it should be asked once per turn end.
    if (kind == PBEM_PHASE_TURN_COMPLETE && is_last_turn_passed(w, w.current_turn() + 1))
        kind = PBEM_PHASE_SCENARIO_ENDED;
    if (kind != PBEM_PHASE_HANDOVER)
        record_playback_event(w, kind == PBEM_PHASE_TURN_COMPLETE ? PLAYBACK_END_OF_TURN : PLAYBACK_END_OF_SCENARIO,
                              NO_UNIT, 0, NO_LOCATION, NO_LOCATION, 0, NO_LOCATION, NO_LOCATION, 0, NO_UNIT);
    w.session.pbem_phase = kind;
    return kind;
}

// Takes in live units off the map as well, since the last argument of is_unit_alive is 0.
void mark_force_units_done(World& w, int force)
{
    if (force < 0 || force >= FORCE_COUNT)
        return;
    const int first = first_unit_of_force(force);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 0)) {
            w.units[u].movement_left = 0;
            w.units[u].flags |= UNIT_FLAG_MOVE_DONE;
        }
}

int has_new_reinforcements(const World& w, int force)
{
    if (force < 0 || force >= FORCE_COUNT || !w.reinforcements_arrived[force])
        return 0;
    const int first = first_unit_of_force(force);
    // The force's arrival mark alone is not enough: a live unit must still carry a recent flag.
    // unit_pass takes those flags off at the start of the next turn's processing.
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 0) && (w.units[u].flags & UNIT_FLAGS_RECENT))
            return 1;
    return 0;
}

std::array<std::string, 3> get_turn_banner_texts(const World& w)
{
    return {w.game_over ? std::string("Scenario Ended") : std::string(field_text(w.forces[w.current_force & 1].name)),
            turn_label(w), std::string(get_turn_date_text(w, w.current_turn(), 0))};
}

// ---------------------------------------------------------------------------
// Turn processing
// ---------------------------------------------------------------------------
void show_debug_progress(const char* text)
{
    if (game_settings().debug_flag)
        notify(ShowMessageLine{text, 0});
}

// Not a pure test, since it can move last_turn. With last_turn 10 and turn 11, a draw of 30 with
// the variability option on makes last_turn 11 and answers 0; a draw of 70 answers 1 and the game
// is over.
int is_last_turn_passed(World& w, int turn)
{
    if (turn <= w.calendar.last_turn)
        return 0;
    // Drawn before the option is looked at, so the random sequence is the same with the option on
    // or off.
    const int r = random_in_range(1, 100);
    if (r > 50 || !w.game_options[OPTION_SCENARIO_VARIABILITY])
        return 1;
    w.calendar.last_turn += 1;
    return 0;
}

int get_force_mobility(const World& w, int force)
{
    // Gives force 0 100 and force 1 99 without any draw, so a new game cannot end for want of
    // units.
    if (w.current_turn() == 0)
        return 100 - force;
    if (force < 0 || force >= FORCE_COUNT)
        return 0;
    int n = 0;
    int64_t s = 0;
    const int first = first_unit_of_force(force);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        // Inactive units are counted but add no movement, so they pull the average down.
        ++n;
        if (is_unit_active(w, u))
            s += get_unit_movement_allowance(w, u, 1);
    }
    if (n == 0)
        return 0;
    // Average allowance plus a draw of 1 to 3: 10 units with 154 points together give 15, and with
    // a draw of 2 the result is 17. The lower limit of 1 keeps 0 for a force with no live unit on
    // the map, which check_game_end relies on.
    return clamp_int(int(random_in_range(1, 3) + s / n), 1, 100);
}

int can_unit_stay_on_water(const World& w, int unit, int x, int y)
{
    if (is_amphibious_unit(w, unit))
        return 1;
    // Engineering strength helps only where has_hex_bridge answers yes; bridging strength, tested
    // next, is enough on any hex.
    if (has_hex_bridge(w, x, y, 1) && get_unit_strength(w, unit, STRENGTH_ENGINEERING, 0, 0) != 0)
        return 1;
    return get_unit_strength(w, unit, STRENGTH_BRIDGING, 0, 0) != 0;
}

namespace {

// Ships, river craft, carrier aircraft and units embarked on ships belong on the
// water: a port on shallow water would otherwise expel them every turn.
bool belongs_on_water(const World& w, int unit)
{
    const int c = get_unit_class(w, unit);
    return c == MOVEMENT_CLASS_NAVAL || c == MOVEMENT_CLASS_RIVERINE || c == MOVEMENT_CLASS_CARRIER_AIR ||
           w.units[unit].status == UNIT_STATUS_SEA_TRANSPORT;
}

bool must_leave_water(const World& w, int unit, int x, int y)
{
    return !belongs_on_water(w, unit) && !can_unit_stay_on_water(w, unit, x, y);
}

// The stack from its top, at most 9, each link read before acting on its unit.
template <class F>
void walk_acting(World& w, int x, int y, F act)
{
    int u = w.hex_stack_top[hex_index(x, y)];
    // Ends at the first link that is no live unit; the limit also stops a chain that runs in a
    // circle.
    for (int i = 0; i < STACK_WALK_LIMIT && is_unit_alive(w, u, 0); ++i) {
        const int next = w.units[u].next_in_hex;
        act(u);
        u = next;
    }
}

}  // namespace

// Works in two passes: first each unit that cannot stay is sent into retreat, then the stack is
// walked again from its top and those still on the hex are eliminated.
void clear_thawed_water_hex(World& w, int x, int y)
{
    if (!cell_at(w, x, y))
        return;
    walk_acting(w, x, y, [&](int u) {
        if (!must_leave_water(w, u, x, y))
            return;
        w.units[u].status = UNIT_STATUS_RETREATED;
        retreat_unit(w, u, 0);
    });
    walk_acting(w, x, y, [&](int u) {
        unit_record& r = w.units[u];
        // Retreating or losing other units may have changed where this one stands, so its position
        // is tested again before it is destroyed.
        if (r.x != x || r.y != y || !must_leave_water(w, u, x, y))
            return;
        r.status = UNIT_STATUS_ELIMINATED;
        remove_unit_from_hex(w, u);
        for (equipment_slot& s : r.equipment)
            s.count = 0;
    });
}

int get_rail_repair_unit_bonus(const World& w, int x, int y, int force)
{
    if (force < 0 || force >= FORCE_COUNT)
        return 0;
    int best = 0;
    const int first = first_unit_of_force(force);
    // The nearest repair unit alone counts; bonuses do not add up. On the hex itself it gives 6,
    // at distance 4 it gives 2, and from distance 6 on nothing.
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && is_railroad_repair_unit(w, u))
            best = std::max(best, 6 - get_effective_distance(w, w.units[u].x, w.units[u].y, x, y));
    return best;
}

hex_pos get_last_rail_repair_hex(const World& w, int force)
{
    if (force < 0 || force >= FORCE_COUNT)
        return {0, 0};
    const int32_t v = w.extension.spare1[force];
    // The position is kept as one cell number, x times MAP_SIZE plus y, so 2 * MAP_SIZE + 5 is
    // read back as {2, 5}. A number outside the map cells means that there is no last hex.
    if (v < 0 || v >= MAP_CELLS)
        return {NO_LOCATION, NO_LOCATION};
    return {v / MAP_SIZE, v % MAP_SIZE};
}

namespace {

void set_last_rail_repair_hex(World& w, int force, int x, int y) { w.extension.spare1[force] = hex_index(x, y); }

// The force's live on-map railroad repair units, listed once per repair call.
struct repair_units {
    int count = 0;
    // Has room for every unit of a force, so filling it needs no limit test.
    hex_pos at[UNITS_PER_FORCE];
};

// The same rule as get_rail_repair_unit_bonus, but over the prepared list, which spares a scan of
// all the force's units for each broken hex.
int repair_bonus(const World& w, const repair_units& units, int x, int y)
{
    int best = 0;
    for (int i = 0; i < units.count; ++i)
        best = std::max(best, 6 - get_effective_distance(w, units.at[i].x, units.at[i].y, x, y));
    return best;
}

}  // namespace

// Repairs at most one hex, the one with the highest score, and answers 0 when the force has no
// broken rail it owns and supplies.
int auto_repair_rail(World& w, int force)
{
    if (force < 0 || force >= FORCE_COUNT)
        return 0;
    // Kept between calls, so the count must be set back to 0 before the list is filled.
    static thread_local repair_units units;
    units.count = 0;
    const int first = first_unit_of_force(force);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && is_railroad_repair_unit(w, u))
            units.at[units.count++] = {w.units[u].x, w.units[u].y};
    const hex_pos last = get_last_rail_repair_hex(w, force);
    const uint8_t band2 = supply_band_bit(2, force);
    int best = 0, bx = NO_LOCATION, by = NO_LOCATION;
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y) {
            const hex_cell& c = w.map_hexes[hex_index(x, y)];
            if (!c.terrain(TERRAIN_BROKEN_RAIL) || get_hex_owner(w, x, y) != force || !is_hex_supplied(w, x, y, force))
                continue;
            // An ordinary hex with two rail neighbours, both with the band bit, next to the last
            // repair and two hexes from a repair unit scores 1 + 2 * (2 + 3) + 1 + 4 = 16. A
            // supply point starts at 21 and would beat it even with no bonus at all.
            int score = is_supply_point(w, x, y, force) ? 21 : 1;
            hex_pos n[6];
            const int count = get_hex_neighbours_on_map(w, x, y, n);
            for (int i = 0; i < count; ++i) {
                if (!has_hex_rail(w, n[i].x, n[i].y))
                    continue;
                score += 2;
                if (w.map_hexes[hex_index(n[i].x, n[i].y)].supply_reach & band2)
                    score += 3;
                if (is_supply_point(w, n[i].x, n[i].y, force))
                    score += 1;
            }
            // Favours carrying on from the last repaired hex, so that work tends to follow one
            // line.
            if (is_hex_adjacent(x, y, last.x, last.y))
                score += 1;
            score += repair_bonus(w, units, x, y);
            // Every candidate scores at least 1, so the first one always replaces the starting 0.
            // On a tie the later hex wins half the time, and only a tie costs a draw.
            if (score > best || (score == best && random_in_range(1, 100) > 50)) {
                best = score;
                bx = x;
                by = y;
            }
        }
    // With no candidate bx and by are still NO_LOCATION, and the answer 0 tells
    // repair_rail_of_both_forces to stop trying.
    const hex_cell* c = cell_at(w, bx, by);
    if (!c || !c->terrain(TERRAIN_BROKEN_RAIL))
        return 0;
    repair_hex_rail(w, bx, by, 0);
    // Remembered for the next call, whose adjacency bonus starts from this hex.
    set_last_rail_repair_hex(w, force, bx, by);
    return 1;
}

namespace {

int transport_load(const World& w, int force, uint32_t status)
{
    if (force < 0 || force >= FORCE_COUNT)
        return 0;
    // Summed in 64 bits and cut to INT32_MAX at the end, so a large force cannot overflow the int
    // result.
    int64_t load = 0;
    const int first = first_unit_of_force(force);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && w.units[u].status == status)
            load += get_unit_item_count(w, u);
    return int(std::min<int64_t>(load, INT32_MAX));
}

// Reckoned anew from the units now aboard, not from last turn's remainder. A capacity of 100 with
// a load of 130 gives 0, not -30.
void reset_available(transport_capacity& t, int load) { t.available = std::max(0, t.capacity - load); }

}  // namespace

int get_rail_transport_load(const World& w, int force) { return transport_load(w, force, UNIT_STATUS_RAIL_TRANSPORT); }
int get_air_transport_load(const World& w, int force) { return transport_load(w, force, UNIT_STATUS_AIR_TRANSPORT); }
int get_sea_transport_load(const World& w, int force) { return transport_load(w, force, UNIT_STATUS_SEA_TRANSPORT); }

namespace {

void unit_pass(World& w)
{
    for (int u = 0; u < MAX_UNITS; ++u) {
        // Done before the tests below, so that dead and off-map records lose the flags too.
        w.units[u].flags &= ~UNIT_FLAGS_RECENT;
        if (w.current_turn() < 1 || !is_unit_alive(w, u, 1) || !is_ground_unit(w, u))
            continue;
        // The first call only asks whether an attempt is possible; the second makes it and spends
        // the unit's points. A unit that tries and fails does not dig in this turn.
        if (try_repair_rail(w, u, 1)) {
            if (try_repair_rail(w, u, 0))
                repair_hex_rail(w, w.units[u].x, w.units[u].y, 0);
        } else if (w.units[u].status == UNIT_STATUS_DEFENDING || w.units[u].status == UNIT_STATUS_ENTRENCHED) {
            dig_in_unit(w, u, 0);
        }
    }
}

// The end tests; true when the game is over and processing stops.
bool check_game_end(World& w)
{
    const int m0 = get_force_mobility(w, 0);
    // With force 0 already at 0 the game ends anyway, so force 1 is not scanned.
    const int m1 = m0 != 0 ? get_force_mobility(w, 1) : 0;
    if (m0 == 0 || m1 == 0) {
        end_game(w);
        // The end stops processing before choose_first_force, which would normally open the
        // playback turn, so it is opened here for the event that follows.
        start_playback_turn(w);
        record_playback_event(w, PLAYBACK_END_OF_SCENARIO, NO_UNIT, 0, NO_LOCATION, NO_LOCATION, 0, NO_LOCATION,
                              NO_LOCATION, 0, NO_UNIT);
    } else if (!is_pbem(w)) {
        // Tested here only outside play by mail. There record_pbem_turn_end has already asked, and
        // asking again could lengthen the game a second time.
        if (is_last_turn_passed(w, w.current_turn()))
            end_game(w);
    } else if (w.game_over) {
        end_game(w);
    }
    if (!w.game_over)
        return false;
    // With the game over, later code no longer takes the play-by-mail paths.
    if (is_pbem(w))
        w.session.play_mode = PLAY_MODE_HOTSEAT;
    return true;
}

void clear_turn_marks(World& w)
{
    // Only these three bits are cleared; other bits in turn_marks stay.
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y)
            w.map_hexes[hex_index(x, y)].turn_marks &= uint8_t(~(HEX_CAPTURED | HEX_FOUGHT_F1 | HEX_FOUGHT_F2));
}

void clear_thawed_water(World& w)
{
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y) {
            if (!is_hex_shallow_water(w, x, y) && !has_hex_super_river(w, x, y) && !has_hex_major_canal(w, x, y))
                continue;
            // Does not ask whether the hex was frozen last turn: all open, unbridged water of
            // these kinds is cleared every turn, which is why units that belong on water must be
            // spared.
            if (is_hex_wide_water_frozen(w, x, y) || has_hex_bridge(w, x, y, 0))
                continue;
            clear_thawed_water_hex(w, x, y);
            w.map_hexes[hex_index(x, y)].entrenchment = 0;
        }
}

void repair_rail_of_both_forces(World& w)
{
    // rail_repair is the most a force may repair in a turn. Each repair searches the map again,
    // because it changes the scores of the hexes around it.
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int i = 0; i < w.rail_repair[force]; ++i)
            if (!auto_repair_rail(w, force))
                break;
}

void reset_transport(World& w)
{
    for (int f = 0; f < FORCE_COUNT; ++f) {
        reset_available(w.rail_transport[f], get_rail_transport_load(w, f));
        reset_available(w.air_transport[f], get_air_transport_load(w, f));
        reset_available(w.sea_transport[f], get_sea_transport_load(w, f));
    }
}

void set_movement_allowances(World& w)
{
    for (int u = 0; u < MAX_UNITS; ++u) {
        if (!is_unit_alive(w, u, 0))
            continue;
        unit_record& r = w.units[u];
        const int a = get_unit_movement_allowance(w, u, 1);
        r.movement_left = a;
        r.movement_full = a;
        // Every flag outside UNIT_FLAGS_TURN_KEEP is dropped, so marks from the last turn do not
        // carry over.
        r.flags &= UNIT_FLAGS_TURN_KEEP;
    }
}

void choose_first_force(World& w)
{
    if (w.current_turn() == 0 || is_pbem(w)) {
        w.current_force = w.header.first_force & 1;
    } else {
        const int m0 = get_force_mobility(w, 0);
        const int m1 = get_force_mobility(w, 1);
        // A tie goes to force 0. The draws in get_force_mobility can turn a close order round:
        // averages of 15 and 16 with draws of 3 and 1 give 18 against 17, and force 0 moves first.
        w.current_force = m1 > m0 ? 1 : 0;
    }
    w.current_unit = find_next_unit(w, first_unit_of_force(w.current_force), 1, 1);
    bring_unit_to_stack_top(w, w.current_unit, 0);
    w.current_formation = get_unit_formation(w, w.current_unit);
    w.panel_unit = NO_UNIT;
    // end_force_turn compares against this to tell a hand-over from the end of the game turn, so
    // it must match the force chosen here.
    w.first_force_this_turn = w.current_force;
    start_playback_turn(w);
}

void run_hook(const std::function<void(World&)>& hook, World& w)
{
    // Calling an empty std::function would throw, so a hook left out is skipped.
    if (hook)
        hook(w);
}

void final_steps(World& w)
{
    {
        phase_clock clock(turn_phase::movement);
        set_movement_allowances(w);
    }
    {
        phase_clock clock(turn_phase::first_force);
        choose_first_force(w);
    }
    // This clock runs to the end of the function, so it takes in everything below.
    phase_clock clock(turn_phase::autosave);
    if (game_settings().debug_flag)
        notify(ShowMessageLine{"", 0});
    // A finished game and the opening turn are not saved. An installed hook takes the place of the
    // snapshot and does not add to it.
    if (!w.game_over && w.current_turn() != 0) {
        if (turn_rule_hooks().autosave)
            turn_rule_hooks().autosave(w);
        else
            save_game_snapshot(w, "auto");
    }
}

}  // namespace

void process_turn(World& w)
{
    // Reset on each call, so the times are those of one processing only.
    if (phase_times)
        *phase_times = turn_phase_times{};
    // Outside a running game no rules are applied; only the movement points, the first force and
    // the autosave step remain.
    if (!in_game()) {
        show_debug_progress("Setting unit movement allowances.");
        final_steps(w);
        return;
    }
    turn_hooks& hooks = turn_rule_hooks();
    notify(BusyCursor{1});
    {
        phase_clock clock(turn_phase::unit_pass);
        unit_pass(w);
    }
    {
        phase_clock clock(turn_phase::end_tests);
        // Leaves final_steps out too, so the current force and the movement points stay as they
        // were.
        if (check_game_end(w))
            return;
    }
    {
        phase_clock clock(turn_phase::events);
        show_debug_progress("Checking events.");
        // The event pass (a hook, so tests may leave it out).
        run_hook(hooks.process_events, w);
        show_debug_progress("Checking map for changes.");
        // Comes after the event pass, so events can still read the capture and combat marks of the
        // turn just played.
        clear_turn_marks(w);
    }
    // An event may have ended the game; nothing further is then processed.
    if (w.game_over)
        return;
    for (int f = 0; f < FORCE_COUNT; ++f)
        w.nuclear_attacks[f][1] = w.nuclear_attacks[f][0];
    {
        phase_clock clock(turn_phase::weather);
        show_debug_progress("Setting weather conditions.");
        update_weather(w);
    }
    {
        phase_clock clock(turn_phase::thawed_water);
        // Follows the weather update, so that ice is judged by the new turn's conditions.
        clear_thawed_water(w);
    }
    {
        phase_clock clock(turn_phase::air_campaign);
        show_debug_progress("Checking air campaign.");
        run_air_campaign(w);
    }
    {
        phase_clock clock(turn_phase::fog);
        show_debug_progress("Checking intelligence and unit patrols.");
        update_fog_of_war(w);
        update_hex_control(w);
    }
    {
        phase_clock clock(turn_phase::supply);
        show_debug_progress("Checking supply and replacements.");
        process_turn_supply(w);
    }
    {
        phase_clock clock(turn_phase::rail_repair);
        show_debug_progress("Checking rail repairs.");
        // Choosing a hex reads its owner and its supply, so this has to follow the hex control and
        // supply phases.
        repair_rail_of_both_forces(w);
    }
    {
        phase_clock clock(turn_phase::replacements);
        show_debug_progress("Checking replacements.");
        // The replacements step (a hook, so tests may leave it out).
        run_hook(hooks.process_replacements, w);
    }
    {
        phase_clock clock(turn_phase::readiness);
        show_debug_progress("Setting force readiness.");
        recover_readiness(w);
    }
    {
        phase_clock clock(turn_phase::reinforcements);
        show_debug_progress("Checking reinforcements");
        process_reinforcements(w);
    }
    {
        phase_clock clock(turn_phase::command);
        show_debug_progress("Checking c3.");
        check_command_and_control(w);
    }
    {
        phase_clock clock(turn_phase::transport);
        show_debug_progress("Checking transport resets.");
        // Comes after the phases that can remove units, so that those lost this turn no longer
        // take up capacity.
        reset_transport(w);
        show_debug_progress("Finished with transport resets.");
        show_debug_progress("Setting unit movement allowances.");
    }
    final_steps(w);
}
