// The figures of a planned attack: the hexes and units around the target, the
// units that can support it from a distance, the summed ratings of both sides and
// the verbal estimates of success and of own losses.
#pragma once

#include <array>
#include <string>

#include "world/world.h"

inline constexpr int PLAN_RING_SLOTS = 9;
inline constexpr int PLAN_SUPPORT_SLOTS = 27;

struct CombatPlan {
    int target_x = NO_LOCATION;
    int target_y = NO_LOCATION;
    // The unit the plan was opened for, then the last unit clicked.
    int unit = NO_UNIT;
    // Hexes around the target by direction from it: 0 N, 1 NE, 2 SE, 3 S, 4 SW,
    // 5 NW; 999 for none.
    std::array<std::array<int, 2>, 6> ring{};
    std::array<std::array<int, PLAN_RING_SLOTS>, 6> ring_units{};
    std::array<int, PLAN_SUPPORT_SLOTS> support{};
    int support_count = 0;
    // Tenths of the turn: when the battle starts (1..10) and what attacks on other
    // hexes use already.
    int battle_start_time = 1;
    int attack_time_used = 0;
};

// Sets the target and fills the ring, its units and the support list.
void start_combat_plan(World& w, CombatPlan& plan, int unit, int x, int y);
void set_planning_ring(const World& w, CombatPlan& plan);
void fill_ring_units(const World& w, CombatPlan& plan, int entry);
void build_support_list(World& w, CombatPlan& plan);

void update_attack_time_figures(const World& w, CombatPlan& plan);

int has_attack_order_elsewhere(const World& w, int unit, int x, int y);
int sum_attacker_rating(World& w, const CombatPlan& plan, int with_support, int kind);
int sum_defender_rating(World& w, const CombatPlan& plan, int kind);

std::string get_success_estimate_text(World& w, const CombatPlan& plan);
std::string get_losses_estimate_text(World& w, const CombatPlan& plan);
// The two lines of the own panel and of the enemy panel.
std::array<std::string, 2> get_own_strength_lines(World& w, const CombatPlan& plan);
std::array<std::string, 2> get_enemy_strength_lines(World& w, const CombatPlan& plan);
