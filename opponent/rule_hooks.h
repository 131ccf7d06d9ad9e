// The rules the computer opponent calls through a table, so that tests can script
// them. Every hook starts as the rules' own function, in the program, in autoplay and
// in tests alike; a test that empties a hook fails at its first call.
#pragma once

#include <functional>
#include <string>

#include "world/helpers.h"
#include "world/world.h"

struct OpponentRuleHooks {
    // Attack orders
    std::function<void(World&, int unit, int x, int y, int kind)> set_attack_order;
    std::function<void(World&, int unit)> cancel_attack_order;
    std::function<int(World&, int unit, int x, int y)> can_assault_hex;
    std::function<int(World&, int unit, int x, int y)> can_bombard_hex;
    std::function<int(World&, int unit)> has_assault_order;
    std::function<int(World&, int unit)> has_bombard_order;
    std::function<int(World&, int unit, int x, int y)> has_bombard_order_on;
    std::function<int(const World&, int unit)> get_unit_fire_range;
    std::function<std::string(const World&, int unit)> get_unit_status_text;

    // Transport, engineering and deployment
    std::function<int(const World&, int unit)> can_disembark_unit;
    std::function<void(World&, int unit, int release)> disembark_unit;
    std::function<int(World&, int unit, int test)> try_repair_bridge;
    std::function<int(const World&, int unit)> can_destroy_bridge;
    std::function<int(const World&, int unit)> can_change_deployment;

    // Victory and events
    std::function<int(const World&)> get_victory_outcome;  // 0 force 1, 1 force 2, 2 draw
    std::function<int(const World&, int x, int y, int force)> is_hex_near_attack_event;

    // Movement
    std::function<int(World&, int unit, int x, int y)> can_reach_hex;  // plans into w.route

    // The phases of a move built with the formation orders and the assault planning
    std::function<void(World&, int formation)> move_po_formation;
    std::function<void(World&)> concentrate_po_assaults;
    std::function<void(World&)> set_up_secondary_assaults;
};

// The hooks in use; reset_opponent_rule_hooks puts the rules' functions back.
OpponentRuleHooks& opponent_rules();
void reset_opponent_rule_hooks();
