// Fog of war and hex control: what each force sees (the view bits of every hex),
// the spotting of moving units, and the turn step that settles hex ownership.
#pragma once

#include "world/world.h"

// Recon strength of the stack for the force that owns the hex; 0 otherwise.
int sum_hex_recon_strength(const World& w, int x, int y, int force);

// Modes 0..5: which radii see units and which only put hexes in view.
void spot_around_hex(World& w, int x, int y, int force, int mode);
void spot_around_hex_reference(World& w, int x, int y, int force, int mode);
int overlooks_adjacent_hex(const World& w, int x0, int y0, int x1, int y1);
// Draws: on a PM turn one 1..100 first, then one 1..100 against the recon strength.
int roll_recon_spotting(const World& w, int unit);
void update_fog_of_war(World& w);
// The plain readings of the two turn steps: the same bits, owners and draws.
void update_fog_of_war_reference(World& w);
void update_hex_control_reference(World& w);

int is_hex_control_unit(const World& w, int unit);
void update_hex_control(World& w);
