/*
 * Runs the computer's move for the current force and lets the player break in. run_po_move checks
 * that the computer may play, opens the log and sets computer_moving; play_move then takes the
 * force through general orders, air missions, the formation queue and the assault passes. That
 * flag is how a stop travels: the poll or a new player choice sets it to 0, and the code that
 * tests it winds down. The turn-end deployment runs separately and relies on the support flags
 * that play_move clears at its start.
 */
#include "opponent/driver.h"

#include "opponent/formation_queue.h"
#include "opponent/general_orders.h"
#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "opponent/state.h"
#include "rules/dig_in.h"
#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/routes.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

po_poll_hook& poll_hook()
{
    static po_poll_hook hook;
    return hook;
}

bool plays_current_force(const World& w)
{
    return w.computer_player == COMPUTER_BOTH || w.computer_player == w.current_force;
}

// Sets computer_moving for the move and clears it on every way out.
class moving_flag {
public:
    moving_flag() { loop_state().computer_moving = 1; }
    ~moving_flag() { loop_state().computer_moving = 0; }
    moving_flag(const moving_flag&) = delete;
    moving_flag& operator=(const moving_flag&) = delete;
};

// The log file is closed on every way out as well.
class log_scope {
public:
    explicit log_scope(World& w) : w_(w) { open_po_log(w_); }
    ~log_scope() { opponent_state().po_log_file.reset(); }
    log_scope(const log_scope&) = delete;
    log_scope& operator=(const log_scope&) = delete;

private:
    World& w_;
};

template <class F>
void for_each_live_unit(World& w, int force, F f)
{
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1))
            f(u);
}

void apply_answer(World& w, int answer)
{
    // Answers follow the button order of the box; any other value, such as 0, leaves the present
    // choice as it was.
    if (answer >= 1 && answer <= 4)
        w.computer_player = answer == 1   ? COMPUTER_FORCE1
                            : answer == 2 ? COMPUTER_FORCE2
                            : answer == 3 ? COMPUTER_BOTH
                                          : COMPUTER_NEITHER;
}

// The choice's end when the computer does not now play the current force.
void release_force()
{
    loop_state().computer_moving = 0;
    notify(RefreshMapView{1});
    notify(RefreshMicroview{});
}

void review_bombardments(World& w, int force)
{
    for_each_live_unit(w, force, [&](int u) {
        if (!opponent_rules().has_bombard_order(w, u))
            return;
        const unit_record& r = w.units[u];
        const int top = get_hex_top_unit(w, r.target_x, r.target_y);
        // An order stands only while the top unit at its target belongs to the enemy. Dividing a
        // unit number by UNITS_PER_FORCE gives its force, and NO_UNIT is ruled out before that.
        if (top != NO_UNIT && top / UNITS_PER_FORCE == 1 - force)
            return;
        opponent_rules().cancel_attack_order(w, u);
        write_po_log_line(w, po_format("PO unit %s cancels air strike.", po_unit_name(w, u).c_str()));
    });
}

void play_move(World& w, int first_move)
{
    // The step prices hold across the move's plans while the world they read
    // stands still; units find their formations in an index.
    route_price_scope prices(w);
    unit_formation_index_scope formations(w);
    OpponentState& s = opponent_state();
    const int force = w.current_force, enemy = 1 - force;
    ++s.po_move_serial;
    // A move follows only routes planned during it.
    w.route[0].x = NO_LOCATION;
    claim_route(w, route_writer::none, NO_UNIT, NO_LOCATION, NO_LOCATION);
    const std::string forces = std::string(std::string_view(format_forces_name(w, force)));
    if (first_move)
        write_po_log_line(w, po_format("Begin PO turn %d first move: %s", w.current_turn() + 1, forces.c_str()));
    else
        write_po_log_line(w, po_format("Begin PO follow up move: %s", forces.c_str()));

    // Cleared for all slots at the start of each move, follow-up moves included, so at turn end
    // the flag tells only of support given since the last move began. deploy_po_units_at_turn_end
    // reads it then.
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
        w.units[u].flags &= ~uint32_t(UNIT_FLAG_GAVE_SUPPORT);

    if (first_move)
        for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
            if (opponent_rules().can_disembark_unit(w, u))
                opponent_rules().disembark_unit(w, u, 1);

    set_general_orders(w);

    if (s.po_general_orders >= PO_ORDERS_STAND)
        for_each_live_unit(w, force, [&](int u) {
            const unit_record& r = w.units[u];
            if (has_hex_bridge(w, r.x, r.y, 1) && opponent_rules().try_repair_bridge(w, u, 0))
                repair_hex_bridge(w, r.x, r.y, 0);
        });

    assign_air_missions(w, force);

    build_po_formation_queue(w);
    for (int i = 0; i < s.po_formation_queue_count; ++i) {
        if (!loop_state().computer_moving)
            break;
        opponent_rules().move_po_formation(w, s.po_formation_queue[i]);
    }

    opponent_rules().concentrate_po_assaults(w);
    if (s.po_general_orders >= PO_ORDERS_STAND) {
        if (w.po_intelligence >= PO_MODERATE)
            opponent_rules().set_up_secondary_assaults(w);
        // Runs again to take in any orders the secondary assaults have set up, so that further
        // units can join them.
        opponent_rules().concentrate_po_assaults(w);
    }

    // Demolition comes after the queue so that it judges the hexes where the units ended up. An
    // enemy 4 hexes away is near enough, one at 5 is not.
    if (w.po_intelligence >= PO_MODERATE && loop_state().computer_moving && s.po_general_orders <= PO_ORDERS_RETREAT)
        for_each_live_unit(w, force, [&](int u) {
            const unit_record& r = w.units[u];
            if (has_hex_bridge(w, r.x, r.y, 0) && find_nearest_unit_distance(w, r.x, r.y, enemy, 5, 1) <= 4 &&
                opponent_rules().can_destroy_bridge(w, u))
                destroy_hex_bridge(w, r.x, r.y);
        });

    // This comes last because the moves and assaults before it may have changed who stands on a
    // target hex.
    review_bombardments(w, force);
}

}  // namespace

void install_po_poll(po_poll_hook hook) { poll_hook() = std::move(hook); }

po_move_result run_po_move(World& w, int first_move)
{
    // Nothing is announced or changed before this test passes. The range check on current_force
    // also protects the lookups by force that follow.
    if (game_settings().program_mode != PROGRAM_MODE_GAME || !plays_current_force(w) || w.game_over ||
        w.current_force < 0 || w.current_force >= FORCE_COUNT)
        return po_move_result::not_played;

    notify(ShowHelpLine{"Click anywhere in the game window to interrupt the computer player.", 0});
    notify(ShowMessageLine{std::string(std::string_view(format_forces_name(w, w.current_force))) +
                               " are moving under computer control.",
                           0});
    OpponentState& s = opponent_state();
    s.computer_first_move = first_move ? 1 : 0;
    s.po_search_radius = 2 * clamp_int(w.po_intelligence, PO_WEAK, PO_STRONG) + 5;

    log_scope log(w);
    bool stopped = false;
    {
        moving_flag moving;
        play_move(w, first_move);
        write_po_log_line(w, "End PO move.");
        close_po_log(w);
        // Must be read inside the block: the destructor of moving clears the flag at the closing
        // brace, after which every move would look stopped.
        stopped = loop_state().computer_moving == 0;
    }
    if (stopped) {
        // Cancels again, since code that ran on after the interrupting poll may have given new
        // orders.
        clear_po_assaults(w);
        return po_move_result::stopped;
    }
    return po_move_result::finished;
}

// Callers must wind down on 1. Only the poll that notices the stop clears the orders and cached
// routes; later ones see the flag at 0 and return at once.
int poll_computer_interrupt(World& w)
{
    if (!loop_state().computer_moving)
        return 1;
    if (poll_hook()) {
        po_poll_reply reply;
        {
            // Whatever the program does meanwhile never reaches the game's generator.
            runtime_random_guard untouched;
            reply = poll_hook()(w, po_poll_status{w.current_force, true});
        }
        // A choice that keeps the computer on this force lets the move go on, but the cached
        // routes are dropped all the same.
        if (reply.computer_player_choice != 0) {
            interrupt_computer_player(w, reply.computer_player_choice);
            forget_cached_routes();
        }
        if (reply.close_requested)
            loop_state().computer_moving = 0;
    }
    if (loop_state().computer_moving)
        return 0;
    clear_po_assaults(w);
    forget_cached_routes();
    write_po_log_line(w, "PO assaults have been cleared for external exit.");
    write_po_log_line(w, "Computer player stopped by external event.");
    return 1;
}

computer_player_box_text computer_player_box(const World& w)
{
    computer_player_box_text box;
    box.title = "COMPUTER PLAYER";
    box.text = "Which force|should the|computer play?";
    box.buttons = {std::string(field_text(w.forces[0].name)), std::string(field_text(w.forces[1].name)), "Both forces",
                   "Neither force"};
    return box;
}

po_move_result choose_computer_player_command(World& w, int answer)
{
    // The choice is stored even while a move runs; no second move is started inside the first.
    apply_answer(w, answer);
    if (game_settings().program_mode == PROGRAM_MODE_GAME && plays_current_force(w)) {
        if (!loop_state().computer_moving)
            return run_po_move(w, 1);
        return po_move_result::not_played;
    }
    release_force();
    return po_move_result::not_played;
}

// Outside a running move the answer is ignored and the stored choice stays. With force 0 moving,
// answer 3 lets the move go on, while answer 4 clears the flag and the next poll returns 1.
void interrupt_computer_player(World& w, int answer)
{
    if (!loop_state().computer_moving)
        return;
    apply_answer(w, answer);
    if (game_settings().program_mode == PROGRAM_MODE_GAME && plays_current_force(w))
        return;
    release_force();
}

void clear_po_assaults(World& w)
{
    if (w.current_force < 0 || w.current_force >= FORCE_COUNT)
        return;
    for_each_live_unit(w, w.current_force, [&](int u) {
        if (opponent_rules().has_assault_order(w, u) || opponent_rules().has_bombard_order(w, u))
            opponent_rules().cancel_attack_order(w, u);
    });
}

// Returns 1 for a live ground unit without support role or fire range whose neighbouring land
// hexes all belong to the current force, with units of that force on at least one neighbour. Water
// next to it does not count against it.
int is_rear_area_unit(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1) || !is_ground_unit(w, unit) || is_support_unit(w, unit) ||
        opponent_rules().get_unit_fire_range(w, unit) != 0)
        return 0;
    const unit_record& u = w.units[unit];
    hex_pos around[6];
    const int n = get_hex_neighbours_on_map(w, u.x, u.y, around);
    bool own_unit_near = false;
    for (int i = 0; i < n; ++i) {
        const hex_pos p = around[i];
        if (count_hex_stack(w, p.x, p.y, w.current_force) > 0)
            own_unit_near = true;
        if (is_hex_land(w, p.x, p.y) && get_hex_owner(w, p.x, p.y) != w.current_force)
            return 0;
    }
    return own_unit_near ? 1 : 0;
}

void deploy_po_units_at_turn_end(World& w)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.current_force < 0 || w.current_force >= FORCE_COUNT ||
        !plays_current_force(w) || w.po_intelligence < PO_MODERATE)
        return;
    const int force = w.current_force;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u) {
        if (!is_ground_unit(w, u))
            continue;
        // Reserve status comes before the support test, so a rear-area unit gets it even after
        // giving support; the flag only keeps the others from digging in.
        if (is_rear_area_unit(w, u))
            w.units[u].status = UNIT_STATUS_TACTICAL_RESERVE;
        else if (!(w.units[u].flags & UNIT_FLAG_GAVE_SUPPORT))
            dig_in_unit(w, u, 0);
    }
}
