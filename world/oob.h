// The order of battle: initialisers and the basic record tests every rule asks.
#pragma once

#include <string_view>

#include "world/helpers.h"
#include "world/world.h"

void init_unit(World& w, int unit, int with_icon);
void init_formation(World& w, int force, int n);
void reset_order_of_battle(World& w);

// 0 or 1 for the unit's force; 2 for an index outside 0..3999.
int get_unit_side(int unit);
// Index of the force's first unit record (2000 x force).
inline int first_unit_of_force(int force) { return force * UNITS_PER_FORCE; }

int is_unit_defined(const World& w, int unit);
int is_unit_alive(const World& w, int unit, int on_map);
int is_on_map(const World& w, int x, int y);

// ---------------------------------------------------------------------------
// Record tests
// ---------------------------------------------------------------------------
// Lowest free record of the force; 4000 when all 2000 are in use.
int find_free_unit(const World& w, int force);
int count_defined_units(const World& w, int force);
// Lowest alive unit whose name equals `name` byte for byte; 4000 when none.
int find_unit_by_name(const World& w, std::string_view name);

// ---------------------------------------------------------------------------
// Formation queries
// ---------------------------------------------------------------------------
// Lowest formation of the unit's own force that lists the unit; 400 when none.
// While an index is open for the world, answered from it.
int get_unit_formation(const World& w, int unit);
inline int find_unit_formation(const World& w, int unit) { return get_unit_formation(w, unit); }
// The plain reading: the scan of the formations' slots.
int scan_unit_formation(const World& w, int unit);

// While it lives (outermost), get_unit_formation answers from an index of the
// formations' unit slots. The functions here that write slots note it; whoever
// writes them otherwise calls note_formation_slots_changed, and
// check_unit_formation_index compares the slots with the index's copy.
class unit_formation_index_scope {
public:
    explicit unit_formation_index_scope(const World& w);
    ~unit_formation_index_scope();
    unit_formation_index_scope(const unit_formation_index_scope&) = delete;
    unit_formation_index_scope& operator=(const unit_formation_index_scope&) = delete;

private:
    bool outermost_;
};
void note_formation_slots_changed(const World& w);
void check_unit_formation_index(const World& w);
// Off: get_unit_formation always scans.
void set_unit_formation_index(bool enabled);
int is_formation_alive(const World& w, int force, int n, int on_map);
// Leading slots naming records in use; the third argument is not used.
int get_formation_size(const World& w, int force, int n, int ignored);
int is_formation_undivided(const World& w, int force, int n);
int count_leading_formations(const World& w, int force);
int get_force_colour_group(const World& w, int force);
// Member slots holding an index below 4000, in any position.
int count_filled_formation_slots(const World& w, int force, int n);
// First formation with a live unit (on the map when asked); 400 when none.
int find_first_formation(const World& w, int force, int on_map_only);
// Next formation after `formation` in direction step within the force that has a live unit
// (on the map when asked), wrapping; the formation itself when there is no other. From 400
// (none) the search starts at the first or the last formation.
int find_next_formation(const World& w, int force, int formation, int step, int on_map_only);
// The first of the formation's slots holding a live unit (on the map when asked); 4000 when
// none. With an exit code the caller expected one: the inconsistency is written to the
// program log with that code, and the caller keeps its selection.
int get_first_formation_unit(World& w, int force, int formation, int on_map_only, int exit_code);
// Next live unit after `unit` in direction step within its force, wrapping;
// the unit itself when there is no other.
int find_next_unit(const World& w, int unit, int step, int on_map_only);
// After the selection moved from formation a to formation b, in play and deployment only
// and only when they differ: the highlighted units are redrawn, and in deployment both
// formations' objective hexes on the map with the microview.
void redraw_formation_change(const World& w, int force_a, int force_b, int formation_a, int formation_b);

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------
text132 get_formation_label(const World& w, int force, int n);
// The name of the formation's orders; "?" for a formation or orders out of range.
text132 get_formation_orders_name(const World& w, int force, int n);
text132 get_unit_full_name(const World& w, int unit);
// The same with the unit's formation already looked up (400 for none).
text132 get_unit_full_name_in(const World& w, int unit, int formation);

// ---------------------------------------------------------------------------
// Maintenance
// ---------------------------------------------------------------------------
void set_unit_veteran(World& w, int unit, int on);
void prepare_unit_copy(World& w, int unit);
// After the records from unit + 1 on moved up one and renumber_unit_references followed
// them: the new record unit + 1 takes the slot right behind `unit` in its formation (the
// members behind move down one; the last falls out). Nothing when `unit` is in none or fills
// the last slot.
void open_formation_slot_after(World& w, int unit);
// The one renumbering after the force's records moved. delta > 0: delta records were
// inserted at `from`, whose records moved up (the force's last ones drop out); delta < 0:
// the records from .. from - delta - 1 were removed and the later ones moved down. Every
// index naming a moved record follows it: hex stack tops and next-in-hex links (4000 when
// the named unit has no item present), parents, the force's formation slots and the units
// named by events. A slot naming a removed record leaves its formation (the members behind
// move up), a parent becomes the unit's own index, any other such index 4000.
void renumber_unit_references(World& w, int from, int delta);
// Deletes the record: off the map, the force's later records moved down one with every
// reference renumbered, a fresh record (without icon) at the force's end.
void remove_unit_record(World& w, int unit);
void purge_formation_slots(World& w);
