/*
 * Binds the opponent's rule table to the real rule functions and hands out one shared copy by
 * reference. A hook replaced through opponent_rules therefore affects all later calls until the
 * reset.
 */
#include "opponent/rule_hooks.h"

#include "opponent/assault_planning.h"
#include "opponent/formation_step.h"
#include "rules/attack_orders.h"
#include "rules/deployment.h"
#include "rules/event_engine.h"
#include "rules/movement.h"
#include "rules/transport.h"
#include "world/oob.h"
#include "world/records.h"
#include "world/unit_status.h"

namespace {

// A hook declared in the struct but not bound here stays empty, and calling it throws.
OpponentRuleHooks rules_hooks()
{
    OpponentRuleHooks h;
    h.set_attack_order = set_attack_order;
    h.cancel_attack_order = cancel_attack_order;
    h.can_assault_hex = can_assault_hex;
    h.can_bombard_hex = can_bombard_hex;
    h.has_assault_order = has_assault_order;
    h.has_bombard_order = has_bombard_order;
    h.has_bombard_order_on = has_bombard_order_on;
    h.get_unit_fire_range = get_unit_fire_range;
    h.get_unit_status_text = get_unit_status_text;
    h.can_disembark_unit = can_disembark_unit;
    h.disembark_unit = disembark_unit;
    h.try_repair_bridge = try_repair_bridge;
    h.can_destroy_bridge = can_destroy_bridge;
    h.can_change_deployment = can_change_deployment;
    h.get_victory_outcome = get_victory_outcome;
    h.is_hex_near_attack_event = is_hex_near_attack_event;
    h.can_reach_hex = can_reach_hex;
    h.move_po_formation = move_po_formation;
    h.concentrate_po_assaults = concentrate_po_assaults;
    h.set_up_secondary_assaults = set_up_secondary_assaults;
    return h;
}

}  // namespace

OpponentRuleHooks& opponent_rules()
{
    static OpponentRuleHooks hooks = rules_hooks();
    return hooks;
}

// Assigns into the same object, so references to the table already held stay valid and see the
// restored hooks.
void reset_opponent_rule_hooks() { opponent_rules() = rules_hooks(); }
