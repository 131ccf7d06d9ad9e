#include "opponent/seaborne.h"

#include <optional>

#include "opponent/air_transport.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "rules/reach.h"
#include "rules/replacements.h"
#include "world/map.h"
#include "world/oob.h"

namespace {

// The unit searches as a sea-transported unit; its status comes back on every
// way out of the search.
class sea_search_scope {
public:
    sea_search_scope(World& w, int unit) : u_(w.units[unit]), status_(u_.status)
    {
        u_.status = UNIT_STATUS_SEA_TRANSPORT;
    }
    ~sea_search_scope() { u_.status = status_; }
    sea_search_scope(const sea_search_scope&) = delete;
    sea_search_scope& operator=(const sea_search_scope&) = delete;
    bool was_at_sea() const { return status_ == UNIT_STATUS_SEA_TRANSPORT; }

private:
    unit_record& u_;
    uint32_t status_;
};

bool is_sea_point(const World& w, int x, int y) { return is_hex_deep_water(w, x, y) || has_hex_anchorage(w, x, y); }

objective_triple find_objective(World& w, int unit, bool reference)
{
    if (!is_unit_alive(w, unit, 1))
        return NO_OBJECTIVE;
    sea_search_scope scope(w, unit);
    const int force = unit / UNITS_PER_FORCE, formation = get_unit_formation(w, unit);
    const int ux = w.units[unit].x, uy = w.units[unit].y;
    const std::string name = po_unit_name(w, unit);
    std::optional<overland_areas> areas;
    // 1 when (x1, y1) cannot be reached overland from (x0, y0).
    auto cut_off = [&](int x0, int y0, int x1, int y1) {
        if (reference)
            return is_hex_unreachable(w, x0, y0, x1, y1) != 0;
        if (!areas)
            areas.emplace(w);
        return areas->is_hex_unreachable(w, x0, y0, x1, y1) != 0;
    };
    auto reach = [&](int x, int y) { return opponent_rules().can_reach_hex(w, unit, x, y) != 0; };
    auto log = [&](const char* fmt, int x, int y) { write_po_log_line(w, po_format(fmt, name.c_str(), x, y)); };

    write_po_log_line(w, po_format("PO unit %s seeks seaborne objective.", name.c_str()));
    int t = find_first_unowned_objective(w, w.current_formation);
    if (t == NO_OBJECTIVE_INDEX)
        t = find_last_objective_index(w);
    const formation_objective* target = formation_objective_at(w, force, formation, t);
    if (target) {
        if (cut_off(ux, uy, target->x, target->y)) {
            log("PO unit %s is isolated by water from %d,%d.", target->x, target->y);
            for (int j = 0; j <= t; ++j) {
                const formation_objective* h = formation_objective_at(w, force, formation, j);
                log("PO unit %s seeking transit seaborne objective at %d,%d.", h->x, h->y);
                if (!cut_off(ux, uy, h->x, h->y) || cut_off(target->x, target->y, h->x, h->y) ||
                    !is_sea_point(w, h->x, h->y))
                    continue;
                log("PO unit %s examining potential transit seaborne objective at %d,%d.", h->x, h->y);
                if (reach(h->x, h->y)) {
                    const objective_triple stop = route_stop_of(w, unit);
                    log("PO unit %s found transit seaborne objective at %d,%d.", stop.x, stop.y);
                    return stop;
                }
            }
        }
        write_po_log_line(w, po_format("PO unit %s found no seaborne objective.", name.c_str()));
    }

    const OpponentState& s = opponent_state();
    if (s.po_local_orders != LOCAL_ORDERS_PUSH_FORWARD && s.po_local_orders != LOCAL_ORDERS_LUNGE_FORWARD)
        return NO_OBJECTIVE;
    const int k = find_first_open_objective(w);
    if (s.po_general_orders < PO_ORDERS_ADVANCE && k != 0)
        return NO_OBJECTIVE;
    const formation_objective* open = formation_objective_at(w, force, formation, k);
    if (!open)
        return NO_OBJECTIVE;
    log("PO unit %s seeking forward seaborne objective at %d,%d.", open->x, open->y);
    if (is_sea_point(w, open->x, open->y)) {
        if (reach(open->x, open->y))
            return route_stop_of(w, unit);
    } else if (scope.was_at_sea() && cell_at(w, open->x, open->y)) {
        // A land objective: the route left is the unit's own landing plan towards
        // it (the one the reach test makes), so the move order never follows a
        // route planned for another unit or hex. Its answer does not matter: the
        // objective stays the hex itself. A unit on land asked whether to embark
        // plans nothing.
        reach(open->x, open->y);
    }
    return {open->x, open->y, open->value};
}

}  // namespace

objective_triple find_seaborne_objective(World& w, int unit) { return find_objective(w, unit, false); }

objective_triple find_seaborne_objective_reference(World& w, int unit) { return find_objective(w, unit, true); }
