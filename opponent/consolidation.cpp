/*
 * Picks the hex where the current unit should guard, regroup or stay. It first settles which
 * formation the unit follows, takes that formation's centre and a rear hex, and then tries the
 * choices in a fixed order: rail repair, local security, closing up on the centre, a reserve
 * location, holding where it stands. The first that applies wins, and the orders passed in matter
 * only for local security and mop-up.
 */
#include "opponent/consolidation.h"

#include <string>

#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent/po_log.h"
#include "opponent/reserve_locations.h"
#include "opponent/supported_formation.h"
#include "world/geometry.h"
#include "world/unit_types.h"

namespace {

bool is_on_board(const World& w, const objective_triple& h)
{
    return h.x >= 0 && h.x <= w.map_max_x && h.y >= 0 && h.y <= w.map_max_y && h.x < MAP_SIZE && h.y < MAP_SIZE;
}

// The unit's own hex when its sector towards the rear is secure, else a short step back.
objective_triple hold(World& w, const objective_triple& rear)
{
    const unit_record& u = w.units[w.current_unit];
    if (is_sector_secure(w, u.x, u.y, rear.x, rear.y, SECTOR_TOLERANT_THIRD, 1))
        return own_hex_objective(w, w.current_unit);
    return objective_sub_rules().find_local_retreat_position(w, 1, rear);
}

}  // namespace

objective_triple consolidation_centre(World& w, int formation)
{
    objective_triple c = get_formation_centre(w, w.current_force, formation);
    if (c.value > 0)
        return c;
    // Nobody of that formation on the map: its centre would be the map corner.
    if (formation != w.current_formation) {
        c = get_formation_centre(w, w.current_force, w.current_formation);
        if (c.value > 0)
            return c;
    }
    // With its own hex as the centre, the unit is at distance 0 from it and so counts as near in
    // find_consolidation_objective.
    return own_hex_objective(w, w.current_unit);
}

objective_triple find_consolidation_objective(World& w, int orders)
{
    if (!has_current_formation(w))
        return own_hex_or_none(w);
    const int unit = w.current_unit;
    const std::string name = po_unit_name(w, unit);
    write_po_log_line(w, po_format("PO unit %s seeks consolidation objective.", name.c_str()));

    int followed = w.current_formation;
    if (w.formations[w.current_force][followed].orders == FORMATION_ORDERS_INDEPENDENT)
        followed = choose_supported_formation(w);
    const objective_triple centre = consolidation_centre(w, followed);
    objective_triple rear = objective_sub_rules().find_rear_position(w, followed, 2);
    // An off-board answer from the search must not reach the sector tests below, so the centre
    // takes its place.
    if (!is_on_board(w, rear))
        rear = centre;
    const int radius = reserve_radius(w);
    const unit_record& u = w.units[unit];
    const int d = get_effective_distance(w, u.x, u.y, centre.x, centre.y);
    write_po_log_line(w, po_format("PO unit %s rear area location:%d,%d.", name.c_str(), rear.x, rear.y));

    if (is_railroad_repair_unit(w, unit)) {
        objective_triple repair = find_rail_repair_hex(w, unit);
        // A unit already on the repair hex falls through to the other choices, as does one for
        // which no approach can be planned.
        if (!(repair.x == u.x && repair.y == u.y) && objective_sub_rules().plan_safe_approach(w, repair)) {
            write_po_log_line(w, po_format("PO unit %s railroad repair objective is set to:%d,%d.", name.c_str(),
                                           repair.x, repair.y));
            return repair;
        }
    }

    if (orders == LOCAL_ORDERS_LOCAL_SECURITY) {
        const objective_triple result = hold(w, rear);
        write_po_log_line(w, po_format("PO unit %s consolidate/local security objective is set to:%d,%d.", name.c_str(),
                                       result.x, result.y));
        return result;
    }

    const bool mop_up = orders == LOCAL_ORDERS_MOP_UP;
    const bool secure =
        is_sector_secure(w, centre.x, centre.y, rear.x, rear.y, SECTOR_STRICT_NONE, opponent_state().po_search_radius);
    objective_triple result;
    // With a radius of 5, a unit at distance 8 heads for the centre when the rear sector is secure
    // and for a reserve location when it is not. At distance 3 it holds, unless it is mopping up
    // or the unit-number rule picks it.
    if (d > radius && secure) {
        result = centre;
        // A copy goes in, so a failed plan leaves the plain centre as the result.
        objective_triple approach = centre;
        if (objective_sub_rules().plan_safe_approach(w, approach))
            result = approach;
    } else if (d > radius) {
        result = find_reserve_location(w, 0, centre, rear);
    } else if (mop_up) {
        result = find_reserve_location(w, 0, centre, rear);
    } else if (!secure && !is_hq_unit(w, unit) && unit % 3 == 0) {
        // The unit number decides, without a random draw: 12 goes to a reserve location and 13
        // holds.
        result = find_reserve_location(w, 0, centre, rear);
    } else {
        result = hold(w, rear);
    }
    write_po_log_line(w, po_format(secure ? "PO unit %s consolidate/secure rear area objective is set to:%d,%d."
                                          : "PO unit %s consolidate/insecure rear area objective is set to:%d,%d.",
                                   name.c_str(), result.x, result.y));
    return result;
}
