// The force editor's changes to many records at once, each one command through the editor's
// door: the looks a picker gives a unit and its force's records not in use (size, type, colour
// set) and the force's flag; the bulk Subtract, Set, Add and Randomize of unit and formation
// values and of equipment levels over the force, the formation or the unit; find-and-replace
// renames; recolouring icons.
#pragma once

#include <string>
#include <vector>

#include "world/edit_door.h"
#include "world/unit_types.h"
#include "world/world.h"

inline constexpr int UNIT_SIZE_COUNT = 9;
inline constexpr int COLOUR_SET_COUNT = 110;

// ---------------------------------------------------------------------------
// Looks
// ---------------------------------------------------------------------------
EditResult set_force_flag(World& w, int force, int flag);
// The unit's and, so that units made later start with it, the force's records not in use.
EditResult set_unit_size(World& w, int unit, int size);
// Each record keeps its colour set.
EditResult set_unit_type(World& w, int unit, int type);
// Each record keeps its type.
EditResult set_unit_colour_set(World& w, int unit, int colour_set);

// ---------------------------------------------------------------------------
// Bulk values
// ---------------------------------------------------------------------------
enum class BulkScope : int { force = 0, formation = 1, unit = 2 };
enum class BulkOperation : int { subtract = 0, set = 1, add = 2, randomize = 3 };
enum class BulkValue : int { proficiency, readiness, supply };
const char* bulk_operation_name(BulkOperation op);

// The unit records a scope reaches: all 2000 of the current force, the current formation's
// members in use, or the current unit.
std::vector<int> units_of_scope(const World& w, BulkScope scope);
// The value after the operation with n: Subtract and Add bounded to lo..100, Set as entered,
// Randomize v - n + a draw of 0..2n, bounded.
int bulk_value(int v, BulkOperation op, int n, int lo);
// Proficiency 1, readiness the minimum readiness, supply 1.
int bulk_lower_bound(BulkValue value);

EditResult adjust_unit_values(World& w, BulkScope scope, BulkValue value, BulkOperation op, int n);
// Scope force: its 400 formations; formation: the current one. Proficiency or supply only.
EditResult adjust_formation_values(World& w, BulkScope scope, BulkValue value, BulkOperation op, int n);

// ---------------------------------------------------------------------------
// Equipment levels
// ---------------------------------------------------------------------------
// The counts of the valid slots as a percentage of their authorized counts (0 when nothing is
// authorized).
int get_unit_equipment_percent(const World& w, int unit);
// Each valid slot's count about `percent` of its authorized count (a share drawn within a
// fifth of it, exactly 100 at 100), rounded at random, bounded to 0..min(999, authorized).
void set_unit_equipment_percent(World& w, int unit, int percent);
// Set: n per cent; Add and Subtract: every slot to the unit's present percentage plus or
// minus n (at or below 0 empties the counts, above 100 gives the authorized counts).
EditResult adjust_unit_equipment(World& w, BulkScope scope, BulkOperation op, int n);
// Each count above 0 moved at random by up to n per cent of it, bounded to
// 1..min(999, authorized).
EditResult randomize_unit_equipment(World& w, BulkScope scope, int n);

// ---------------------------------------------------------------------------
// Names and colours
// ---------------------------------------------------------------------------
// The first occurrence of `find` in each name replaced, the result cut to 16 characters.
// Units: scope force or formation; formations: the current force's 400.
EditResult rename_units_of_scope(World& w, BulkScope scope, const std::string& find, const std::string& replacement);
EditResult rename_formations_of_force(World& w, const std::string& find, const std::string& replacement);
// Every unit of the scope (force: all 2000 records) whose colour set is `from` gets `to`.
EditResult recolor_unit_icons(World& w, BulkScope scope, int from, int to);
