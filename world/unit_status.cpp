/*
 * Turns a unit's status code into the short text shown to the player. Most codes map to a fixed
 * word; the two entry codes add a number, and the three attack codes add the target hex through
 * `hex_form`. Air units share the codes of ground units, so four cases ask about the unit's air
 * abilities first and give a mission name instead. The two entry tests decide whether an entry
 * text ends in a question mark.
 */
#include "world/unit_status.h"

#include "world/events.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/strength.h"

namespace {

std::string hex_form(const char* word, int x, int y) { return std::string(format_text("%s%d,%d", word, x, y)); }

}  // namespace

bool is_unit_entry_turn_beyond_end(const World& w, const unit_record& u) { return u.entry_turn > w.calendar.last_turn; }

bool is_unit_entry_event_defined(const World& w, const unit_record& u)
{
    // With this status `entry_turn` holds an event index, not a turn. The range test comes first
    // so that `is_event_defined` sees only valid indices.
    return is_in_range(u.entry_turn, 0, EVENT_COUNT - 1) && is_event_defined(w, u.entry_turn);
}

std::string get_unit_status_text(const World& w, int unit)
{
    // The index test must come first, since the second half reads the record.
    if (!is_unit_defined(w, unit) || w.units[unit].status >= uint32_t(UNIT_STATUS_COUNT))
        return {};
    const unit_record& u = w.units[unit];
    switch (u.status) {
    case UNIT_STATUS_NOT_DEPLOYED: return "Not Deployed";
    case UNIT_STATUS_ENTRY_TURN: {
        // Turns are stored from 0 and shown from 1: a stored 4 reads "Turn: 5", or "Turn: 5?" if
        // the last turn is 3.
        std::string t(format_text("%s %d", "Turn:", u.entry_turn + 1));
        if (is_unit_entry_turn_beyond_end(w, u))
            t += "?";
        return t;
    }
    case UNIT_STATUS_ENTRY_EVENT: {
        std::string t(format_text("%s %d", "Event:", u.entry_turn + 1));
        if (!is_unit_entry_event_defined(w, u))
            t += "?";
        return t;
    }
    case UNIT_STATUS_DEFENDING: return can_air_unit_bomb(w, unit) ? "Interdiction" : "Defending";
    case UNIT_STATUS_ENTRENCHED: return has_air_unit_aa_strength(w, unit) ? "Air Superiority" : "Entrenched";
    case UNIT_STATUS_FORTIFIED: return can_air_unit_bomb(w, unit) ? "Combat Support" : "Fortified";
    case UNIT_STATUS_TACTICAL_RESERVE: return "Tactical Reserve";
    case UNIT_STATUS_LOCAL_RESERVE: return "Local Reserve";
    case UNIT_STATUS_MOBILE: return has_air_unit_mission_strength(w, unit) ? "Rest" : "Mobile";
    case UNIT_STATUS_MOVING: return "Moving";
    case UNIT_STATUS_ATTACK: return hex_form("Attack:", u.target_x, u.target_y);
    case UNIT_STATUS_LIMITED_ATTACK: return hex_form("L Attack:", u.target_x, u.target_y);
    case UNIT_STATUS_RETREATED: return "Retreated";
    case UNIT_STATUS_ROUTED: return "Routed";
    case UNIT_STATUS_ADVANCED: return "Advanced";
    case UNIT_STATUS_WITHDRAWN: return "Withdrawn";
    case UNIT_STATUS_EXITED: return "Exited";
    case UNIT_STATUS_EMBARKED:
    case UNIT_STATUS_RAIL_TRANSPORT:
    case UNIT_STATUS_AIR_TRANSPORT:
    case UNIT_STATUS_SEA_TRANSPORT: return "Embarked";
    case UNIT_STATUS_ELIMINATED: return "Eliminated";
    case UNIT_STATUS_DIVIDED: return "Divided";
    case UNIT_STATUS_ATOMIC_ATTACK: return hex_form("A-Bomb:", u.target_x, u.target_y);
    case UNIT_STATUS_REORGANIZING: return "Reorganizing";
    default: return {};  // 19 and 20
    }
}
