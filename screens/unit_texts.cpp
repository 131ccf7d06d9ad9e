/*
 * Builds the sentences and short labels that describe a unit or formation from the world's records
 * and the program mode. Explanation and help both start from explained_status, which turns a dead
 * unit or a status outside 1 to 25 into -1 and so into an empty text. The condition text takes its
 * first part from get_formation_readiness_text, unless the unit itself is out of action. Nothing
 * here draws; the results are returned as strings.
 */
#include "screens/unit_texts.h"

#include "rules/attack_orders.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/events.h"
#include "world/helpers.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

const char* const STRENGTH_KIND_NAMES[13] = {
    "Anti armor",  "Anti personnel", "Anti air (high)", "Anti air (low)", "Defense",     "Artillery", "Reconnaissance",
    "Engineering", "Rail Repair",    "Intercept",       "Minor Ferry",    "Major Ferry", "attack",
};

namespace {

const char* const MISSION_HELP = "Click here to change unit mission.";
const char* const FORTIFICATION_HELP = "Click here to change unit fortification/reserve status.";
const char* const ENTRY_HELP = "Click here to change the unit entry parameters.";
const char* const EMBARKED_HELP = "Click here to change the unit embarkation status.";
const char* const ABORT_HELP = "Click here to abort the unit attack.";

bool in_game() { return game_settings().program_mode == PROGRAM_MODE_GAME; }

// Status of a unit whose explanation and help exist: alive anywhere, status 1..25.
int explained_status(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return -1;
    const uint32_t s = w.units[unit].status;
    return s >= 1 && s <= 25 ? int(s) : -1;
}

// Chooses between air and ground wording where one status value serves both, as with a defending
// unit that is on interdiction.
bool air_combat(const World& w, int unit) { return has_air_unit_mission_strength(w, unit) != 0; }

}  // namespace

std::string get_unit_status_explanation(const World& w, int unit)
{
    const int s = explained_status(w, unit);
    if (s < 0)
        return {};
    const unit_record& u = w.units[unit];
    switch (s) {
    case UNIT_STATUS_ENTRY_TURN:
        if (is_unit_entry_turn_beyond_end(w, u))
            return "Caution: Unit entry turn is beyond scenario end. (see calendar).";
        // Turns are stored from 0 and shown from 1: an entry_turn of 4 reads "Entry turn [5]: "
        // followed by its date.
        return std::string(format_text("%s[%d]: ", "Entry turn ", u.entry_turn + 1)) +
               std::string(get_turn_date_text(w, u.entry_turn, 1)) + ".";
    case UNIT_STATUS_ENTRY_EVENT:
        if (!is_unit_entry_event_defined(w, u))
            return "Caution: Unit entry event is not defined (see event editor).";
        // For this status entry_turn holds an event index, not a turn, and the defined test above
        // comes before events is indexed with it.
        return std::string(format_text("%s[%d]: ", "Entry event ", u.entry_turn + 1)) +
               std::string(field_text(w.events[u.entry_turn].news));
    case UNIT_STATUS_DEFENDING:
        return air_combat(w, unit) ? "The unit has an interdiction mission." : "The unit is in a defensive position.";
    case UNIT_STATUS_ENTRENCHED:
        return air_combat(w, unit) ? "The unit has an air superiority mission."
                                   : "The unit is in an entrenched position.";
    case UNIT_STATUS_FORTIFIED:
        return air_combat(w, unit) ? "The unit has a combat support mission." : "The unit is in a fortified position.";
    case UNIT_STATUS_TACTICAL_RESERVE: return "The unit is in tactical reserve status.";
    case UNIT_STATUS_LOCAL_RESERVE: return "The unit is in local reserve status.";
    case UNIT_STATUS_MOBILE: return air_combat(w, unit) ? "The unit is resting." : "The unit is in mobile status.";
    case UNIT_STATUS_ATTACK: return "The unit is attacking.";
    case UNIT_STATUS_LIMITED_ATTACK: return "The unit is making a limited attack.";
    case UNIT_STATUS_EMBARKED: return "The unit is embarked.";
    case UNIT_STATUS_ATOMIC_ATTACK: return "The unit is making an atomic attack.";
    // Statuses without a sentence, such as rail, air and sea transport, give the empty text
    // although get_unit_status_help has a line for them.
    default: return {};
    }
}

std::string get_unit_status_help(const World& w, int unit)
{
    const int s = explained_status(w, unit);
    if (s < 0)
        return {};
    switch (s) {
    case UNIT_STATUS_ENTRY_TURN:
    case UNIT_STATUS_ENTRY_EVENT: return ENTRY_HELP;
    // The abilities tested follow the missions the explanation names: bombing for interdiction and
    // combat support, anti-air strength for air superiority. Other units get the fortification
    // line.
    case UNIT_STATUS_DEFENDING:
    case UNIT_STATUS_FORTIFIED: return can_air_unit_bomb(w, unit) ? MISSION_HELP : FORTIFICATION_HELP;
    case UNIT_STATUS_ENTRENCHED: return has_air_unit_aa_strength(w, unit) ? MISSION_HELP : FORTIFICATION_HELP;
    case UNIT_STATUS_TACTICAL_RESERVE:
    case UNIT_STATUS_LOCAL_RESERVE: return FORTIFICATION_HELP;
    case UNIT_STATUS_MOBILE: return air_combat(w, unit) ? MISSION_HELP : FORTIFICATION_HELP;
    case UNIT_STATUS_ATTACK:
    case UNIT_STATUS_LIMITED_ATTACK:
    case UNIT_STATUS_ATOMIC_ATTACK: return ABORT_HELP;
    case UNIT_STATUS_EMBARKED:
    case UNIT_STATUS_RAIL_TRANSPORT:
    case UNIT_STATUS_AIR_TRANSPORT:
    case UNIT_STATUS_SEA_TRANSPORT: return EMBARKED_HELP;
    default: return {};
    }
}

std::string get_unit_location_text(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return {};
    const unit_record& u = w.units[unit];
    int x = u.x, y = u.y;
    std::string t;
    switch (u.status) {
    case UNIT_STATUS_NOT_DEPLOYED: return "[Please deploy]";
    case UNIT_STATUS_WITHDRAWN:
    case UNIT_STATUS_EXITED: return "Off map";
    case UNIT_STATUS_ENTRY_TURN:
    case UNIT_STATUS_ENTRY_EVENT:
        x = u.target_x;
        y = u.target_y;
        t = std::string(format_text("%s %d,%d", "Enters:", x, y));
        break;
    default: t = std::string(format_text("%s %d,%d", "Location", x, y)); break;
    }
    // Outside play a hex where the unit cannot be placed is marked. For a unit still to enter that
    // is its target hex, so 12,7 gives "Enters: 12,7?". The early returns above skip this.
    if (!in_game() && !can_place_unit_at(w, x, y, unit))
        t += "?";
    return t;
}

// Strength is the attack and defense ratings added up: 5 and 7 with a movement of 10 give
// "Strength 12,Move 10". An air unit shows its fire range in place of movement.
std::string get_unit_strength_line(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return {};
    const int strength = get_unit_rating(w, unit, STRENGTH_ATTACK) + get_unit_rating(w, unit, STRENGTH_DEFENSE);
    if (!is_air_unit(w, unit))
        return std::string(
            format_text("%s %d,%s %d", "Strength", strength, "Move", get_unit_movement_allowance(w, unit, 2)));
    return std::string(format_text("%s %d,%s %d", "Strength", strength, "Range", get_unit_fire_range(w, unit)));
}

// The first movement figure is the one the strength line shows for ground units; the second comes
// from asking with 3 instead of 2. No alive test is made here, so that is up to the caller.
std::string get_unit_capabilities_text(World& w, int unit)
{
    return std::string(format_text("%s - %s:%d, %s:%d, %s:%d/%d.", "Capabilities", "attack",
                                   get_unit_rating(w, unit, STRENGTH_ATTACK), "defend",
                                   get_unit_rating(w, unit, STRENGTH_DEFENSE), "movement",
                                   get_unit_movement_allowance(w, unit, 2), get_unit_movement_allowance(w, unit, 3)));
}

std::string get_unit_condition_text(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return {};
    const unit_record& u = w.units[unit];
    const uint32_t s = u.status;
    std::string t;
    // Passing the first test with 0 is enough to be described; this one with 1, and the four
    // statuses, decide whether the formation's readiness is used. In play, a supplied veteran of a
    // ready formation reads "Ready for orders. (veteran,supplied)."
    if (is_unit_alive(w, unit, 1) && s != UNIT_STATUS_ROUTED && s != UNIT_STATUS_REORGANIZING &&
        s != UNIT_STATUS_ELIMINATED && s != UNIT_STATUS_DIVIDED)
        t = get_formation_readiness_text(w, get_unit_side(unit), get_unit_formation(w, unit));
    else
        t = "Reorganizing";
    t += " (";
    t += (u.flags & UNIT_FLAG_VETERAN) ? "veteran" : "untried";
    if (in_game()) {
        t += (u.flags & UNIT_FLAG_SUPPLIED) ? ",supplied" : ",unsupplied";
    } else {
        // The figure is the sum of the counts in slots with a valid type, with no weighting by
        // type: slots of 20 and 10 give 30. The bound is checked on the unsigned value before the
        // cast to int.
        long long weight = 0;
        for (const equipment_slot& e : u.equipment)
            if (e.type < uint32_t(EQUIPMENT_TYPE_COUNT) && is_equipment_type_valid(int(e.type)))
                weight += e.count;
        t += ", transport weight:" + std::to_string(weight);
    }
    t += ").";
    return t;
}

std::string get_formation_readiness_text(const World& w, int force, int formation)
{
    const char* const READY = "Ready for orders.";
    // A bad index is turned away before formations is read, and gets the neutral sentence.
    if (!is_in_range(force, 0, FORCE_COUNT - 1) || !is_in_range(formation, 0, FORMATIONS_PER_FORCE - 1) ||
        !is_formation_alive(w, force, formation, 1))
        return READY;
    const int mode = game_settings().program_mode;
    if (mode == PROGRAM_MODE_FORCE_EDITOR)
        return READY;
    const formation_record& f = w.formations[force][formation];
    // Each branch of this switch returns, so in deployment the orders alone decide and the status
    // below is not looked at.
    if (mode == PROGRAM_MODE_DEPLOYMENT) {
        switch (f.orders) {
        case FORMATION_ORDERS_STATIC: return "Formation orders - static.";
        case FORMATION_ORDERS_WAIT: return "Formation orders - wait.";
        case FORMATION_ORDERS_HOLD: return "Formation orders - hold.";
        case FORMATION_ORDERS_DELAY: return "Formation orders - delay.";
        case FORMATION_ORDERS_FIXED: return "Formation orders - fixed.";
        default: return READY;
        }
    }
    // Play comes here, as does any mode not handled above. Only play reports reorganizing or an
    // unknown status; the reserve sentence is given in either case, with an activation_turn of 6
    // shown as turn 7.
    switch (f.status) {
    case FORMATION_STATUS_READY: return READY;
    case FORMATION_STATUS_REORGANIZING:
        return mode == PROGRAM_MODE_GAME ? "Reorganizing - may not move or attack." : READY;
    case FORMATION_STATUS_IN_RESERVE:
        return std::string(format_text("%s%d.", "In reserve. Activates on turn ", f.activation_turn + 1));
    default: return mode == PROGRAM_MODE_GAME ? "Invalid formation!!!" : READY;
    }
}
