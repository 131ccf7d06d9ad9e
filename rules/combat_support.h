// Combat support and the air campaign: the support fire of artillery, headquarters,
// coastal guns and air units, bombardment, the air engagement over a hex and the
// anti-aircraft fire of a battle, and the turn's air campaign with its interdiction.
// Also the battle strength sums of both sides, which the air defence reads.
#pragma once

#include "world/world.h"

// Support modes.
enum : int { SUPPORT_DEFENCE = 0, SUPPORT_ATTACK = 1, SUPPORT_UNCONDITIONAL = 2 };
// The round of a check: whether there is such fire, without messages, supply or
// proficiency rolls (for bombardment the bombers' air defence still runs).
inline constexpr int SUPPORT_CHECK_ROUND = 10;
inline constexpr int BOMBARDMENT_CHECK_ROUND = 9;
// Fighters take part over their own hex only at this air shock or above.
inline constexpr int AIR_SHOCK_HOME_DEFENCE = 70;
inline constexpr int INTERDICTION_MAX = 75;

int can_support_battle(const World& w, int unit, int mode, int x, int y);
int get_ground_support_fire(World& w, int side, int x, int y, int mode, int round);
// The plain reading of get_ground_support_fire: every unit of the side through
// every test; the same sum, messages and draws.
int get_ground_support_fire_reference(World& w, int side, int x, int y, int mode, int round);
int get_air_support_fire(World& w, int side, int battle, int mode, int round);
int get_bombardment_fire(World& w, int battle, int side, int round);

// Air engagement: a unit on Air Superiority within its range of (x, y), or a fighter
// over its own hex while its force's air shock holds; x 999 asks about Air
// Superiority anywhere.
int can_air_unit_engage_at(const World& w, int unit, int x, int y);
int get_air_engagement_strength(World& w, int unit, int x, int y);
int sum_air_engagement_strength(World& w, int side, int x, int y);
// The air battle over (x, y) around the air unit, with losses to both sides.
void resolve_air_engagement(World& w, int unit, int x, int y);
// The air battle, then the battle's anti-aircraft fire on the unit; attacking 1
// when the unit attacks or bombs the battle hex, 0 when it supports the defence.
void resolve_air_defence(World& w, int unit, int battle, int attacking);
void report_air_escorts(World& w, int battle, int side, int mode);
int count_attack_directions(const World& w, int battle);
// Gives every unit it counts its first-combat proficiency roll.
int get_air_superiority_strength(World& w, int side);
// The same sum with the proficiencies as they stand: no roll, nothing changed.
int peek_air_superiority_strength(const World& w, int side);

// The air campaign of the turn.
void run_air_campaign(World& w);
// Step b of the campaign for one interdicting unit: the unit's weighted enemy land
// hexes raise their interdiction. The range box is scanned; whole_map scans every
// hex of the map, with the same results and draws.
void interdict_hexes(World& w, int unit, bool whole_map = false);

// The battle strength sums of w.battles[battle]: the defending stack, and the
// attackers of `current_force` aimed at the battle hex.
int get_battle_defence_strength(World& w, int battle, int kind, int round, int ground_only);
int get_battle_attack_strength(World& w, int battle, int kind, int round, int adjacent_only);
