// Positions on a formation's objective path (objective 0 where it starts, the
// later ones towards its final objective), the sector-security test they use, and
// the radius of the ring searches around a formation.
#pragma once

#include "world/world.h"

// Objective k of the formation; nullptr for an index outside 0..38 (39 is "none")
// or a formation outside the tables. Every read of an objective goes through here.
const formation_objective* formation_objective_at(const World& w, int force, int formation, int k);

// Of the current force; an index 0..38, or 39 for none.
int find_first_unowned_objective(const World& w, int formation);
int find_first_open_objective(const World& w);
int find_last_owned_objective(const World& w);
int find_last_secure_objective(const World& w);
int reserve_radius(const World& w);

enum : int {
    SECTOR_TOLERANT_HALF = 0,
    SECTOR_TOLERANT_THIRD = 1,
    SECTOR_STRICT_NONE = 2,
    SECTOR_STRICT_THIRD = 3,
    SECTOR_STRICT_ALL = 4,
};
// The half of the area within radius of (x, y) that faces the toward point is held
// safely by the current force: some own land hex, and the other land hexes at most
// the mode's percentage of the own ones; a strict mode fails at once on a hex not
// owned that holds a unit.
int is_sector_secure(const World& w, int x, int y, int toward_x, int toward_y, int mode, int radius);
