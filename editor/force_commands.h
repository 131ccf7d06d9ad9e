// The force editor's commands, each through the editor's door: a unit's equipment slots (their
// order, a count edited, a system assigned, a whole equipment pasted), deleting a unit, the
// names of units, formations and forces, their values, a formation's support scope, and the
// formation order. The screen gathers the inputs and calls these; none of them asks anything.
#pragma once

#include <cstdint>
#include <string>

#include "world/edit_door.h"
#include "world/world.h"

// ---------------------------------------------------------------------------
// Equipment slots
// ---------------------------------------------------------------------------
inline constexpr int EQUIPMENT_COUNT_MAX = 999;

// The first slot whose type is 0, scanning from slot 0; 23 when all 24 are filled (the slot a
// new system would take); 0 for an index outside 0..3999.
int count_unit_equipment_slots(const World& w, int unit);
// A filled slot's weight in the editor's order (0 for type 0): the system's anti-armour,
// anti-personnel and defence strengths times the count, x 20 unless it is transport, / 5
// unless it is active, x 3 for an armoured system in an armour unit, plus 1.
int64_t equipment_slot_weight(const equipment_slot& s, bool armour_unit);
// Negative when a comes before b: heavier first, then the higher type.
int compare_equipment_slots(const equipment_slot& a, const equipment_slot& b, bool armour_unit);
void sort_unit_equipment(World& w, int unit);

// Whether the system may join the unit: "Not Compatible" when the unit holds items of a
// movement class that does not mix with the system's, or when all 24 slots hold other
// systems. Nothing for an invalid system or unit.
EditResult check_equipment_assignment(const World& w, int unit, int type);
// The weapon list: the slot holding the system (the last such) or the first empty one gets
// `count` (0..999) as both its counts. A slot whose authorized count is 0 is removed; a unit
// that so loses its last system is deleted (delete_unit).
EditResult assign_equipment_to_unit(World& w, int unit, int type, int count);
// The unit panel's row: only the assigned count of the slot changes (0..999).
EditResult set_equipment_count(World& w, int unit, int slot, int count);
// The unit's 24 slots replaced by a copied equipment, under the assignment's compatibility
// rule; not for a sub-unit.
EditResult paste_unit_equipment(World& w, int unit, const equipment_slot (&slots)[EQUIPMENT_SLOTS]);

// ---------------------------------------------------------------------------
// Units, formations and forces
// ---------------------------------------------------------------------------
// Deletes the record (remove_unit_record): the force's later records move down one, every
// reference follows them, `current_unit` keeps its index.
EditResult delete_unit(World& w, int unit);

inline constexpr int EDITOR_NAME_LENGTH = 16;
// At most 16 characters of the world's code page, no control characters.
EditResult rename_unit(World& w, int unit, const std::string& name);
EditResult rename_formation(World& w, int force, int n, const std::string& name);
// The force's name, also in the scenario header.
EditResult rename_force(World& w, int force, const std::string& name);

enum : int { UNIT_VALUE_READINESS = 1, UNIT_VALUE_SUPPLY = 2, UNIT_VALUE_PROFICIENCY = 3 };
enum : int { FORCE_VALUE_PROFICIENCY = 1, FORCE_VALUE_SUPPLY = 2 };
struct ValueRange {
    int low, high;
};
// Readiness 33 (the minimum readiness) .. 100, supply 0 .. 150, proficiency 1 .. 100.
ValueRange unit_value_range(int field);
// Supply (2) 0 .. 100, proficiency (3) 1 .. 100.
ValueRange formation_value_range(int field);
// Proficiency and supply level 1 .. 100.
ValueRange force_value_range(int field);
// The value is bounded to the field's range before it is stored.
EditResult set_unit_value(World& w, int unit, int field, int value);
EditResult set_formation_value(World& w, int force, int n, int field, int value);
EditResult set_force_value(World& w, int force, int field, int value);
// Internal, Army, Force, Free, then Internal again.
EditResult cycle_support_scope(World& w, int force, int n);

// Where sort_formations put each formation: new_index[force][old].
struct FormationOrder {
    int16_t new_index[FORCE_COUNT][FORMATIONS_PER_FORCE];
};
// Both forces' formations in the order of the unit in their first slot (a formation without
// one goes to the end, equal first slots keep their order); `current_formation` follows its
// record. Refused when the order stands already.
EditResult sort_formations(World& w, FormationOrder* order = nullptr);
// The same order put in as one step of another command (no door of its own); false when the
// order stood already.
bool apply_formation_sort(World& w, FormationOrder* order = nullptr);
