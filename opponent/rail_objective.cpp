/*
 * Looks for an objective the formation already owns that is worth a rail journey for the current
 * unit. The search starts at the last owned objective and works back, taking the first that lies
 * ahead of the unit and whose planned approach ends far enough away. In the strict and loose modes
 * the unit record is changed for the length of the search, so that route planning sees a rail
 * move, and is then restored.
 */
#include "opponent/rail_objective.h"

#include "opponent/formation_moves.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"

namespace {

// The unit searches as if it travelled by rail with unlimited movement; its
// status and movement values come back on every way out of the search.
class rail_search_scope {
public:
    // The old values are saved in the initialiser list, before the body overwrites them.
    rail_search_scope(World& w, int unit)
            : u_(w.units[unit]), status_(u_.status), left_(u_.movement_left), full_(u_.movement_full)
    {
        u_.status = UNIT_STATUS_RAIL_TRANSPORT;
        u_.movement_left = u_.movement_full = 255;
    }
    ~rail_search_scope()
    {
        u_.status = status_;
        u_.movement_left = left_;
        u_.movement_full = full_;
    }
    rail_search_scope(const rail_search_scope&) = delete;
    rail_search_scope& operator=(const rail_search_scope&) = delete;
    // While the scope lives, the unit record reads 255, so the real full movement has to come from
    // here.
    int saved_full() const { return full_; }

private:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // saved values are read through this reference.
    unit_record& u_;
    uint32_t status_;
    int32_t left_, full_;
};

objective_triple search_objectives(World& w, int unit, int near, int far)
{
    const int o = find_last_owned_objective(w);
    if (o >= NO_OBJECTIVE_INDEX)
        return NO_OBJECTIVE;
    const int v = find_last_objective_index(w);
    const int force = w.current_force, formation = w.current_formation;
    const formation_objective* last = formation_objective_at(w, force, formation, v);
    if (!last)
        return NO_OBJECTIVE;
    const int ux = w.units[unit].x, uy = w.units[unit].y;
    auto distance = [&](int x1, int y1, int x2, int y2) { return get_effective_distance(w, x1, y1, x2, y2); };
    for (int k = o; k >= 0; --k) {
        const formation_objective* obj = formation_objective_at(w, force, formation, k);
        // The last objective has no successor, so the test is skipped for it; below it, k + 1 is
        // at most v.
        if (k < v) {
            // Objective k must lie ahead of the unit: nearer the next and the final objective.
            const formation_objective* next = formation_objective_at(w, force, formation, k + 1);
            // Equal distances also fail. If the objective is 5 hexes from the next one, a unit 12
            // hexes from that next one passes this half of the test, and a unit 5 hexes from it
            // does not.
            if (distance(ux, uy, next->x, next->y) <= distance(obj->x, obj->y, next->x, next->y) ||
                distance(ux, uy, last->x, last->y) <= distance(obj->x, obj->y, last->x, last->y))
                continue;
        }
        if (!cell_at(w, obj->x, obj->y) || distance(ux, uy, obj->x, obj->y) <= near)
            continue;
        objective_triple candidate{obj->x, obj->y, obj->value};
        if (!plan_approach(w, candidate))
            continue;
        // Planning may move the candidate to where the approach ends, so the distance is measured
        // again. With near 10 and far 5, an objective 12 hexes away is dropped if its approach
        // ends 4 hexes from the unit and taken if it ends 6 away.
        if (distance(ux, uy, candidate.x, candidate.y) >= far)
            return candidate;
    }
    return NO_OBJECTIVE;
}

}  // namespace

objective_triple find_rail_objective(World& w, int mode)
{
    const int unit = w.current_unit;
    // Rail moves are ruled out for the weak opponent level and when the enemy's interdiction of
    // the theater is 5 or more.
    if (w.current_force < 0 || w.current_force >= FORCE_COUNT || w.po_intelligence == PO_WEAK ||
        w.theater_interdiction[1 - w.current_force] >= 5 || !is_unit_alive(w, unit, 1))
        return NO_OBJECTIVE;
    if (mode == RAIL_OBJECTIVE_STRICT || mode == RAIL_OBJECTIVE_LOOSE) {
        rail_search_scope scope(w, unit);
        // An objective within one normal full move is not worth the train. With a full movement of
        // 9, strict mode accepts an approach ending 4 or more hexes away, and loose mode needs 9.
        const int near = scope.saved_full();
        const int far = mode == RAIL_OBJECTIVE_STRICT ? near / 2 : near;
        return search_objectives(w, unit, near, far);
    }
    // Any other mode plans with the unit's real status and movement, and asks only for an
    // objective more than one hex away.
    return search_objectives(w, unit, 1, 1);
}
