/*
 * Turns the player's answers in message boxes and number prompts into unit status, air missions
 * and entry data. The status button is gated by one test and then dispatched by place and status:
 * a unit on the map gets the status box, loses its attack order or disembarks, and one off the map
 * gets the entry box in deployment mode. The change is found by comparing status and entry turn
 * before and after. The program mode decides what is offered, and digging in is handed on to the
 * dig-in rules.
 */
#include "rules/deployment.h"

#include <string>

#include "rules/movement.h"
#include "rules/transport.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// The three bits are cleared together before a new choice, so that a unit carries one mission at
// most; the recovery in command.cpp reads them to restore the mission.
constexpr uint32_t MISSION_BITS =
    UNIT_FLAG_MISSION_INTERDICTION | UNIT_FLAG_MISSION_AIR_SUPERIORITY | UNIT_FLAG_MISSION_COMBAT_SUPPORT;

int ask_status(const std::string& b1, const std::string& b2, const std::string& b3, const std::string& b4)
{
    return decisions().show_message_box("Unit Status", "Please select|a new unit|status.", b1, b2, b3, b4);
}

// A typed number, held to the range the prompt offers.
int ask_number(const std::string& title, const std::string& prompt, int initial, int lo, int hi)
{
    // The second clamp holds the range whatever number the prompt hands back.
    return clamp_int(decisions().prompt_for_number(title, prompt, initial, lo, hi), lo, hi);
}

// Adds the bit without removing another mission's, so the caller must clear MISSION_BITS first.
void set_mission(unit_record& u, uint32_t status, uint32_t bit)
{
    u.status = status;
    u.flags |= bit;
}

bool stands_on_map(const World& w, const unit_record& u)
{
    return u.x >= 0 && u.x <= w.map_max_x && u.y >= 0 && u.y <= w.map_max_y;
}

}  // namespace

int can_change_deployment(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    // In play an air unit also needs its formation ready; in the other modes this test is skipped.
    const int mode = game_settings().program_mode;
    if (is_air_unit(w, unit) && mode == PROGRAM_MODE_GAME && !is_unit_formation_ready(w, unit))
        return 0;
    const uint32_t s = w.units[unit].status;
    if (s == UNIT_STATUS_ENTRY_TURN || s == UNIT_STATUS_ENTRY_EVENT)
        return mode == PROGRAM_MODE_DEPLOYMENT;
    // The range test relies on the numeric order of the statuses: a new value placed between these
    // two would be offered the button as well.
    return (s >= UNIT_STATUS_DEFENDING && s <= UNIT_STATUS_LIMITED_ATTACK) || s == UNIT_STATUS_EMBARKED ||
           s == UNIT_STATUS_ATOMIC_ATTACK;
}

int change_unit_status(World& w, int unit, const unit_report_callback& show)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    unit_record& u = w.units[unit];
    const uint32_t status = u.status;
    const int32_t entry = u.entry_turn;
    if (stands_on_map(w, u)) {
        switch (status) {
        case UNIT_STATUS_DEFENDING:
        case UNIT_STATUS_ENTRENCHED:
        case UNIT_STATUS_FORTIFIED:
        case UNIT_STATUS_TACTICAL_RESERVE:
        case UNIT_STATUS_LOCAL_RESERVE:
        case UNIT_STATUS_MOBILE:
        case UNIT_STATUS_MOVING: show_unit_status_menu(w, unit, show); break;
        case UNIT_STATUS_ATTACK:
        case UNIT_STATUS_LIMITED_ATTACK:
        case UNIT_STATUS_ATOMIC_ATTACK:
            // Cancelling an attack drops the target along with the status. Only target_x is reset,
            // so NO_LOCATION there is what marks the missing target.
            u.status = UNIT_STATUS_MOBILE;
            u.target_x = NO_LOCATION;
            break;
        case UNIT_STATUS_EMBARKED:
            // Status 17 belongs to no means of transport: nothing to give back.
            disembark_unit(w, unit, 1);
            break;
        default: break;
        }
    } else if (game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT) {
        ask_unit_entry(w, unit);
    }
    // A dig-in that fails in play spends the unit's movement but leaves its status, so it reports
    // 0 here.
    return u.status != status || u.entry_turn != entry;
}

void show_unit_status_menu(World& w, int unit, const unit_report_callback& show)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    if (u.status == UNIT_STATUS_ROUTED || u.status == UNIT_STATUS_REORGANIZING || u.status == UNIT_STATUS_ELIMINATED ||
        u.status == UNIT_STATUS_DIVIDED)
        return;
    // An air unit that can neither bomb nor fight falls through to the ground statuses below.
    if (is_air_unit(w, unit)) {
        const bool bombs = can_air_unit_bomb(w, unit), fights = has_air_unit_aa_strength(w, unit);
        if (bombs || fights) {
            // Clearing comes before the question, so an answer of Rest leaves no flag behind.
            // These boxes have no Cancel: any answer that names no mission makes the unit Mobile.
            u.flags &= ~MISSION_BITS;
            if (bombs && fights) {
                switch (ask_status("Interdiction", "Air Superiority", "Combat Support", "Rest")) {
                case 1: set_mission(u, UNIT_STATUS_DEFENDING, UNIT_FLAG_MISSION_INTERDICTION); break;
                case 2: set_mission(u, UNIT_STATUS_ENTRENCHED, UNIT_FLAG_MISSION_AIR_SUPERIORITY); break;
                case 3: set_mission(u, UNIT_STATUS_FORTIFIED, UNIT_FLAG_MISSION_COMBAT_SUPPORT); break;
                default: u.status = UNIT_STATUS_MOBILE; break;
                }
            } else if (fights) {
                if (ask_status("Air Superiority", "Rest", "", "") == 1)
                    set_mission(u, UNIT_STATUS_ENTRENCHED, UNIT_FLAG_MISSION_AIR_SUPERIORITY);
                else
                    u.status = UNIT_STATUS_MOBILE;
            } else {
                switch (ask_status("Interdiction", "Combat Support", "Rest", "")) {
                case 1: set_mission(u, UNIT_STATUS_DEFENDING, UNIT_FLAG_MISSION_INTERDICTION); break;
                case 2: set_mission(u, UNIT_STATUS_FORTIFIED, UNIT_FLAG_MISSION_COMBAT_SUPPORT); break;
                default: u.status = UNIT_STATUS_MOBILE; break;
                }
            }
            return;
        }
    }
    // Digging in is offered only while the unit has movement left.
    const std::string dig = u.movement_left > 0 ? "Dig In" : "";
    // The statuses each button gives, 0 for "Cancel", -1 for digging in.
    int results[4] = {0, 0, 0, 0};
    // The entries of results must match the button order of each box: for a Fortified unit button
    // 3 is Mobile, so results[2] holds it. Entries left at 0 do nothing.
    int b = 0;
    switch (u.status) {
    case UNIT_STATUS_DEFENDING:
    case UNIT_STATUS_ENTRENCHED:
        b = ask_status("Tactical Reserve", "Mobile", "Cancel", dig);
        results[0] = UNIT_STATUS_TACTICAL_RESERVE, results[1] = UNIT_STATUS_MOBILE, results[3] = -1;
        break;
    case UNIT_STATUS_FORTIFIED:
        b = ask_status("Tactical Reserve", "Local Reserve", "Mobile", "Cancel");
        results[0] = UNIT_STATUS_TACTICAL_RESERVE, results[1] = UNIT_STATUS_LOCAL_RESERVE,
        results[2] = UNIT_STATUS_MOBILE;
        break;
    case UNIT_STATUS_TACTICAL_RESERVE:
        b = ask_status("Local Reserve", "Mobile", "Cancel", dig);
        results[0] = UNIT_STATUS_LOCAL_RESERVE, results[1] = UNIT_STATUS_MOBILE, results[3] = -1;
        break;
    case UNIT_STATUS_LOCAL_RESERVE:
        b = ask_status("Tactical Reserve", "Mobile", "Cancel", dig);
        results[0] = UNIT_STATUS_TACTICAL_RESERVE, results[1] = UNIT_STATUS_MOBILE, results[3] = -1;
        break;
    case UNIT_STATUS_MOBILE:
    case UNIT_STATUS_MOVING:
        b = ask_status("Tactical Reserve", "Local Reserve", "Cancel", dig);
        results[0] = UNIT_STATUS_TACTICAL_RESERVE, results[1] = UNIT_STATUS_LOCAL_RESERVE, results[3] = -1;
        break;
    default: return;
    }
    // Any other answer would index outside the four results.
    if (b < 1 || b > 4)
        return;
    const int r = results[b - 1];
    // The -1 entry is set even when digging in wasn't offered, hence the second test. The dig-in
    // isn't forced, so it may fail on its roll.
    if (r == -1 && !dig.empty())
        dig_in_unit(w, unit, 0, show);
    else if (r > 0)
        u.status = uint32_t(r);
}

void ask_unit_entry(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    unit_record& u = w.units[unit];
    switch (decisions().show_message_box("Unit Status", "Please select|a new unit|status.", "Turn Entry", "Event Entry",
                                         "Cancel", "")) {
    case 1:
        u.status = UNIT_STATUS_ENTRY_TURN;
        // The turn is stored from 0 and shown from 1: a stored 4 is offered as 5, and an answer of
        // 5 is stored as 4. The event below uses the same field and the same shift, so the status
        // tells which of the two the number means.
        u.entry_turn = ask_number("Entry Turn", "Please select a new unit entry turn.", u.entry_turn + 1, 1, 999) - 1;
        break;
    case 2:
        u.status = UNIT_STATUS_ENTRY_EVENT;
        u.entry_turn = ask_number("Entry Event", "Please select a new unit entry event.", u.entry_turn + 1, 1, 500) - 1;
        break;
    default: break;
    }
}

int can_edit_unit_entry(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const uint32_t s = w.units[unit].status;
    // Wider than the status button's test for waiting units: this one accepts every mode except
    // play itself.
    return (s == UNIT_STATUS_ENTRY_TURN || s == UNIT_STATUS_ENTRY_EVENT) &&
           game_settings().program_mode != PROGRAM_MODE_GAME;
}

int edit_unit_entry_location(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    unit_record& u = w.units[unit];
    const int x = u.target_x, y = u.target_y;
    // For a reinforcement the target fields hold the entry hex, the same fields that an attack
    // order uses. An old value outside the map is pulled inside by the clamp and so counts as a
    // change.
    u.target_x =
        ask_number("Entry X Location", "Please select a new unit entry x location.", u.target_x, 0, w.map_max_x);
    u.target_y =
        ask_number("Entry Y Location", "Please select a new unit entry y location.", u.target_y, 0, w.map_max_y);
    return u.target_x != x || u.target_y != y;
}
