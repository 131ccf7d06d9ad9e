// Scenario completeness: a mask of 27 findings, each with the message that tells
// the designer which editor to use. A critical finding keeps the scenario
// marked incomplete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

inline constexpr int COMPLETENESS_FINDING_COUNT = 27;
inline constexpr uint32_t COMPLETENESS_CRITICAL_MASK = 0x700ffc0;
extern const char completeness_messages[COMPLETENESS_FINDING_COUNT][132];

// The verdict on a findings mask: the caution with a critical finding, the note with only
// optional ones, else valid.
const char* get_completeness_verdict(uint32_t mask);
// The messages of the set bits, from bit 0 up (bits without a finding give none).
std::vector<std::string> list_completeness_findings(uint32_t mask);

// The findings mask; reads the world and changes nothing.
uint32_t check_scenario_completeness(const World& w);

// The single tests: 1 when the finding is open.
int is_environment_default(const World& w);
int is_calendar_default(const World& w);
int is_force_record_default(const World& w, int force);
int force_has_no_formation(const World& w, int force);
int force_has_no_unit(const World& w, int force);
int has_unassigned_unit(const World& w, int force);
int has_undeployed_unit(const World& w, int force);
int has_no_supply_point(const World& w, int force);
int has_bad_formation_objective(const World& w, int force);
int is_replacement_table_empty(const World& w, int force);
int has_no_events(const World& w);
int is_map_empty(const World& w);
int is_map_size_default(const World& w);
int has_no_place_names(const World& w);
int is_briefing_empty(const World& w);
int has_no_force2_ground(const World& w);
int has_bad_reinforcement_hex(const World& w, int force);
// 1 when every event passes its consistency test.
int are_events_consistent(const World& w);

// The header's complete flag (0 with a critical finding, else 2), then the
// objective lists are packed.
void update_complete_flag(World& w);
