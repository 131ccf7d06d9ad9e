/*
 * Chooses where the current unit should head when its formation advances. Rules for particular
 * kinds of unit come first and either settle the objective or change the kind of approach.
 * Otherwise the unit takes the followed formation's first unowned objective, or its last one when
 * all are owned, and tries the approach planner for its kind. If that fails, it falls back on
 * routes to objectives nearer the target, and finally on staying where it is. The search object
 * lives for one call, and its steps must run in the order run() gives them.
 */
#include "opponent/forward_objectives.h"

#include <string>

#include "opponent/fords.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent/po_log.h"
#include "opponent/reserve_locations.h"
#include "opponent/route_probes.h"
#include "opponent/rule_hooks.h"
#include "opponent/supported_formation.h"
#include "rules/routes.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/unit_types.h"

namespace {

// Kinds of approach that exist only inside this rule.
constexpr int KIND_SUPPORT = 20;
// These share one variable and one switch with the LOCAL_ORDERS values, so they must differ from
// all of them.
constexpr int KIND_ENGINEER = 21;

constexpr int TYPE_ANTI_AIRCRAFT = 20;
constexpr int TYPE_MOTOR_ANTI_AIR = 29;
constexpr int TYPE_COASTAL_ARTILLERY = 62;
constexpr int TYPE_MILITARY_POLICE = 81;

bool is_on_board(const World& w, int x, int y)
{
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

bool is_own_hex(const World& w, int unit, const objective_triple& h)
{
    return h.x == w.units[unit].x && h.y == w.units[unit].y;
}

// Holds the state of one search. kind_ starts as the orders and may be replaced by unit_rules;
// result_ starts as the unit's own hex, which is the answer when no target turns up.
class forward_search {
public:
    forward_search(World& w, int orders)
            : w_(w), unit_(w.current_unit), name_(po_unit_name(w, w.current_unit)), kind_(orders),
              result_(own_hex_objective(w, w.current_unit))
    {
    }

    objective_triple run()
    {
        objective_triple decided;
        if (unit_rules(decided))
            return decided;
        if (!find_target())
            return result_;
        // Needs the target and the all_owned_ flag, so it cannot come before find_target.
        if (catch_up(decided))
            return decided;
        return by_kind();
    }

private:
    void log(const std::string& line) { write_po_log_line(w_, line); }
    const unit_record& unit() const { return w_.units[unit_]; }

    // A crossing (or repair) hex as the objective when its safe approach succeeds.
    bool approach_if_away(objective_triple hex, const char* line, objective_triple& out)
    {
        // The finders answer with the unit's own hex when they have nothing, so that case is
        // refused before any planning. After a success, hex is logged and returned as the planner
        // left it.
        if (is_own_hex(w_, unit_, hex) || !objective_sub_rules().plan_safe_approach(w_, hex))
            return false;
        log(po_format(line, name_.c_str(), hex.x, hex.y));
        out = hex;
        return true;
    }

    // The rules of units with tasks of their own; true when one decided.
    bool unit_rules(objective_triple& out)
    {
        // Comes before the other rules, so a repair or engineer unit on a train is first handled
        // as a passenger.
        if (unit().status == UNIT_STATUS_RAIL_TRANSPORT) {
            const objective_triple rail = objective_sub_rules().find_rail_objective(w_, 2);
            if (is_on_board(w_, rail.x, rail.y)) {
                out = rail;
                return true;
            }
            // Off the train, and on with the formation's target.
            if (opponent_rules().can_disembark_unit(w_, unit_))
                opponent_rules().disembark_unit(w_, unit_, 1);
            // kind_ is unchanged here, so a unit that stays in the rail branch without a rail
            // objective goes on under the formation's orders, whatever its type.
            return false;
        }
        // With nothing to repair, or no approach to it, this gives false and the unit advances
        // under the formation's orders like an ordinary one.
        if (is_railroad_repair_unit(w_, unit_))
            return approach_if_away(find_rail_repair_hex(w_, unit_),
                                    "PO unit %s railroad repair objective is set to:%d,%d.", out);
        if (is_ferry_engineer_unit(w_, unit_)) {
            // The search with argument 0 is made only if the one with 1 gave no reachable hex.
            if (approach_if_away(find_needed_ford_hex(w_, 1),
                                 "PO unit %s bridging engineer primary objective is set to:%d,%d.", out) ||
                approach_if_away(find_needed_ford_hex(w_, 0),
                                 "PO unit %s bridging engineer secondary objective is set to:%d,%d.", out))
                return true;
            kind_ = KIND_ENGINEER;
            return false;
        }
        if (is_engineer_unit(w_, unit_)) {
            if (approach_if_away(find_needed_ford_hex(w_, 0), "PO unit %s engineer objective is set to:%d,%d.", out))
                return true;
            // The changed kind sends the unit forward through plan_safe_approach instead of the
            // planner its orders would select.
            kind_ = KIND_ENGINEER;
            return false;
        }
        // Anti-aircraft on an airfield, military police there and coastal artillery of
        // an Independent formation stay: they are support units too, so this comes
        // before the support rule, which would otherwise send them forward.
        const bool independent =
            w_.formations[w_.current_force][w_.current_formation].orders == FORMATION_ORDERS_INDEPENDENT;
        const int type = get_unit_type(w_, unit_);
        // Coastal artillery stays wherever it is, the other three types only while on an airfield
        // hex. In a formation that is not independent none of them is held.
        if (independent &&
            (type == TYPE_COASTAL_ARTILLERY ||
             ((type == TYPE_ANTI_AIRCRAFT || type == TYPE_MOTOR_ANTI_AIR || type == TYPE_MILITARY_POLICE) &&
              has_hex_airfield(w_, unit().x, unit().y)))) {
            out = own_hex_objective(w_, unit_);
            return true;
        }
        if (is_support_unit(w_, unit_)) {
            kind_ = KIND_SUPPORT;
            return false;
        }
        if (is_special_forces_unit(w_, unit_)) {
            // Special forces lunge whatever the orders say, which also gives them the assault pass
            // in default_path.
            kind_ = LOCAL_ORDERS_LUNGE_FORWARD;
            return false;
        }
        if (!independent)
            return false;
        // Reached only for independent formations; naval units of other formations go on to the
        // formation's target.
        if (is_naval_unit(w_, unit_)) {
            out = objective_sub_rules().find_naval_support_objective(w_);
            return true;
        }
        return false;
    }

    // The target objective of the formation followed; false when it has none.
    bool find_target()
    {
        followed_ = w_.current_formation;
        // An independent formation has its unit follow the objectives of another formation. From
        // here on objectives are read through followed_, not the current formation.
        if (w_.formations[w_.current_force][followed_].orders == FORMATION_ORDERS_INDEPENDENT)
            followed_ = choose_supported_formation(w_);
        t_ = find_first_unowned_objective(w_, followed_);
        all_owned_ = t_ == NO_OBJECTIVE_INDEX;
        // With everything owned, the last objective on the map becomes the target, so the unit
        // still has somewhere to close up to.
        if (all_owned_)
            t_ = find_last_objective_index(w_, w_.current_force, followed_);
        if (t_ == NO_OBJECTIVE_INDEX)
            return false;
        const formation_objective* o = objective(t_);
        target_ = {o->x, o->y, o->value};
        result_ = target_;
        return true;
    }

    const formation_objective* objective(int k) const
    {
        return formation_objective_at(w_, w_.current_force, followed_, k);
    }
    // The comparison is strict, so an objective as far from the target as the unit is does not
    // count, and a unit standing on the target finds none nearer. The target itself qualifies from
    // anywhere else, its distance being 0.
    bool nearer_to_target(const formation_objective* o) const
    {
        return is_on_board(w_, o->x, o->y) && get_effective_distance(w_, o->x, o->y, target_.x, target_.y) <
                                                  get_effective_distance(w_, unit().x, unit().y, target_.x, target_.y);
    }

    // With every objective owned, a lagging unit closes up on the first objective
    // on the way it can approach.
    bool catch_up(objective_triple& out)
    {
        if (!all_owned_ || t_ == 0)
            return false;
        // Runs from the first objective towards the target. If the unit is 12 from the target and
        // the objectives before it are 20, 9 and 4 away, the one at 20 is skipped and the one at 9
        // is tried first.
        for (int j = 0; j < t_; ++j) {
            const formation_objective* o = objective(j);
            if (!nearer_to_target(o))
                continue;
            // This stays in result_ even when the approach fails, and by_kind returns result_
            // under move forward orders.
            result_ = {o->x, o->y, o->value};
            objective_triple approach = result_;
            if (objective_sub_rules().plan_approach(w_, approach)) {
                log(po_format("PO unit %s intermediate direct objective (from %d,%d to %d,%d) is set to:%d,%d.",
                              name_.c_str(), unit().x, unit().y, target_.x, target_.y, approach.x, approach.y));
                out = approach;
                return true;
            }
        }
        return false;
    }

    objective_triple by_kind()
    {
        switch (kind_) {
        case LOCAL_ORDERS_LUNGE_FORWARD:
            // A lunge takes a mobile unit type that is flagged as supplied; otherwise the unit
            // pushes forward instead.
            if (is_mobile_unit_type(w_, unit_) && (unit().flags & UNIT_FLAG_SUPPLIED))
                return lunge();
            return push_forward();
        case KIND_SUPPORT: {
            // The planner works on a copy, because default_path still needs target_ unchanged if
            // planning fails.
            objective_triple approach = target_;
            if (objective_sub_rules().plan_approach(w_, approach)) {
                log(po_format("PO unit %s support forward objective is set to:%d,%d.", name_.c_str(), approach.x,
                              approach.y));
                return approach;
            }
            return default_path();
        }
        case KIND_ENGINEER: {
            objective_triple approach = target_;
            if (objective_sub_rules().plan_safe_approach(w_, approach)) {
                log(po_format("PO unit %s engineer forward objective is set to:%d,%d.", name_.c_str(), approach.x,
                              approach.y));
                return approach;
            }
            return default_path();
        }
        // No planning is done here: the answer is the target, or the last objective catch_up tried
        // without success.
        case LOCAL_ORDERS_MOVE_FORWARD: return result_;
        default: return push_forward();
        }
    }

    objective_triple lunge()
    {
        objective_triple aim = target_;
        if (w_.po_intelligence >= PO_MODERATE && is_special_forces_unit(w_, unit_) && unit().parent != unit_) {
            // A sub-unit of special forces aims at a random neighbour of the target.
            aim.x += 1 - random_in_range(0, 2);
            // On each axis a draw of 0 shifts by +1, 1 by nothing and 2 by -1, so two draws of 1
            // leave the aim on the target itself.
            aim.y += 1 - random_in_range(0, 2);
            // Near the map edge or unplayable ground the shifted hex may be unusable, and the aim
            // returns to the target.
            if (!is_hex_playable(w_, aim.x, aim.y))
                aim = target_;
        }
        if (!approach_objective(w_, aim))
            return default_path();
        log(po_format("PO unit %s lunge forward objective is set to:%d,%d.", name_.c_str(), aim.x, aim.y));
        return aim;
    }

    objective_triple push_forward()
    {
        objective_triple aim = target_;
        // Logged before planning, so the line appears even when the push fails and the default
        // path takes over.
        log(po_format("Seek PO unit %s push forward objective near:%d,%d.", name_.c_str(), aim.x, aim.y));
        if (objective_sub_rules().plan_assault_move(w_, aim)) {
            log(po_format("PO unit %s push forward objective is set to:%d,%d.", name_.c_str(), aim.x, aim.y));
            return aim;
        }
        return default_path();
    }

    // The objectives from the target back, each nearer to it than the unit, by the
    // first route that starts at the unit.
    objective_triple default_path()
    {
        log(po_format("PO unit %s searches for default path.", name_.c_str()));
        const bool careful = kind_ == KIND_SUPPORT || kind_ == KIND_ENGINEER;
        // Starts with the target and works back, so the unit gets as far along as a route allows.
        // catch_up goes the other way.
        for (int j = t_; j >= 0; --j) {
            const formation_objective* o = objective(j);
            if (!nearer_to_target(o))
                continue;
            if (careful) {
                // The inner braces end the life of the mode object right after this one plan_route
                // call; widening them would extend mode 3 to the code that follows.
                route_search_mode_scope mode(w_, 3);
                plan_route(w_, unit().x, unit().y, o->x, o->y, unit_, 1);
            } else {
                plan_route(w_, unit().x, unit().y, o->x, o->y, unit_, 1);
            }
            // A route that does not begin at the unit is no use to it, so the next objective back
            // is tried.
            if (!route_begins_at_unit(w_))
                continue;
            // Support units and engineers stop before the front, while the others may go on until
            // they touch the enemy.
            const objective_triple stop =
                get_route_stop(w_, careful ? ROUTE_STOP_BEFORE_FRONT : ROUTE_STOP_TOUCHING_ENEMY);
            log(po_format("PO unit %s intermediate free objective is set to:%d,%d.", name_.c_str(), stop.x, stop.y));
            return stop;
        }
        // Only push and lunge kinds get the second pass; all others stay in place once no route
        // was found.
        if (careful || !(kind_ == LOCAL_ORDERS_PUSH_FORWARD || kind_ == LOCAL_ORDERS_LUNGE_FORWARD))
            return own_hex_objective(w_, unit_);
        for (int j = t_; j >= 0; --j) {
            const formation_objective* o = objective(j);
            if (!nearer_to_target(o))
                continue;
            // The last argument is now 0 instead of 1, and the stop is taken at a hex held by the
            // enemy, so this pass can return an assault objective the first one could not.
            plan_route(w_, unit().x, unit().y, o->x, o->y, unit_, 0);
            if (!route_begins_at_unit(w_))
                continue;
            const objective_triple stop = get_route_stop(w_, ROUTE_STOP_HELD_BY_ENEMY);
            log(po_format("PO unit %s intermediate assault objective is set to:%d,%d.", name_.c_str(), stop.x, stop.y));
            return stop;
        }
        return own_hex_objective(w_, unit_);
    }

    World& w_;
    const int unit_;
    const std::string name_;
    // Holds either a LOCAL_ORDERS value or one of the two KIND constants above.
    int kind_;
    objective_triple result_;
    int followed_ = NO_FORMATION;
    // Index of the target within the followed formation's objectives, and the upper bound of the
    // loops in catch_up and default_path.
    int t_ = NO_OBJECTIVE_INDEX;
    bool all_owned_ = false;
    // Meaningful only once find_target has returned true.
    objective_triple target_;
};

}  // namespace

objective_triple find_forward_objective(World& w, int orders)
{
    // The search indexes the formation table with the current force and formation, so it must not
    // start without them.
    if (!has_current_formation(w))
        return own_hex_or_none(w);
    return forward_search(w, orders).run();
}
