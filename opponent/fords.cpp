/*
 * Looks for a river or canal hex on the way of the current unit's formation. The search walks the
 * objective path from the first unowned objective back towards the start, one hex line per leg,
 * and tests the points of each line with is_crossing. The first match is the answer; without one
 * the unit's own hex is returned.
 */
#include "opponent/fords.h"

#include <string>

#include "opponent/formation_queries.h"
#include "opponent/po_log.h"
#include "opponent/supported_formation.h"
#include "world/map.h"
#include "world/oob.h"

namespace {

bool is_crossing(const World& w, int x, int y, int major)
{
    // Objectives before the first unowned one may be off the map, since the search for it skips
    // those, so a line can hold points outside the map.
    if (!is_on_map(w, x, y))
        return false;
    if (major)
        return has_hex_super_river(w, x, y) || has_hex_major_canal(w, x, y);
    return has_hex_river(w, x, y) || has_hex_canal(w, x, y) || has_hex_bridge(w, x, y, 1);
}

}  // namespace

objective_triple find_needed_ford_hex(World& w, int major)
{
    if (!has_current_formation(w))
        return own_hex_or_none(w);
    const int unit = w.current_unit;
    const std::string name = po_unit_name(w, unit);
    write_po_log_line(w, po_format("PO unit %s seeks needed_ford_hex.", name.c_str()));
    int followed = w.current_formation;
    // An independent formation borrows the path of the formation chosen here. If that index is
    // outside the table, find_first_unowned_objective returns NO_OBJECTIVE_INDEX, so a and b below
    // are never null.
    if (w.formations[w.current_force][followed].orders == FORMATION_ORDERS_INDEPENDENT)
        followed = choose_supported_formation(w);
    const int first_open = find_first_unowned_objective(w, followed);
    if (first_open != NO_OBJECTIVE_INDEX && first_open != 0) {
        // The hex lines are laid in the route table: the route is put back afterwards.
        kept_route keep(w);
        // With first_open 3 the legs are 2 to 3, then 1 to 2, then 0 to 1, so a crossing on the
        // leg next to the unowned objective wins.
        for (int k = first_open; k >= 1; --k) {
            const formation_objective* a = formation_objective_at(w, w.current_force, followed, k - 1);
            const formation_objective* b = formation_objective_at(w, w.current_force, followed, k);
            write_po_log_line(w, po_format("PO unit %s seeks ford along line from %d,%d to %d,%d.", name.c_str(), a->x,
                                           a->y, b->x, b->y));
            for (const hex_pos& p : get_hex_line_points(w, a->x, a->y, b->x, b->y))
                if (is_crossing(w, p.x, p.y, major)) {
                    write_po_log_line(
                        w, po_format(major ? "PO unit %s finds ford1 at %d,%d." : "PO unit %s finds ford2 at %d,%d.",
                                     name.c_str(), p.x, p.y));
                    return {p.x, p.y, 0};
                }
        }
    }
    const unit_record& u = w.units[unit];
    write_po_log_line(w, po_format("PO unit %s did not find ford location (%d,%d).", name.c_str(), u.x, u.y));
    return own_hex_objective(w, unit);
}
