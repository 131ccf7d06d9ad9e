/*
 * Keeps who owns each hex, the marks of capture and fighting, and the formations' lists of
 * objective hexes. Play changes owners through set_hex_owner, which adds the effects of capture;
 * the editor and the automatic assignment go through assign_hex_owner, which flips the bit and
 * journals it. An objective's value is held both in the map cell and in the formation slots, so
 * editing writes to both. A slot search answers FORMATION_OBJECTIVES for "not found", and callers
 * compare against it before indexing. Automatic ownership is worked out for the whole map first
 * and applied afterwards.
 */
#include "world/ownership.h"

#include <algorithm>
#include <limits>

#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_journal.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/undo.h"

namespace {

bool is_force(int force) { return force == 0 || force == 1; }
// Guards the index into w.formations: force must be 0 or 1, and n from 0 up to but not including
// FORMATIONS_PER_FORCE.
bool is_formation(int force, int n) { return is_force(force) && n >= 0 && n < FORMATIONS_PER_FORCE; }

// A bad force or formation number gives null, so callers need one test before touching the slots.
formation_objective* objectives_of(World& w, int force, int n)
{
    return is_formation(force, n) ? w.formations[force][n].objectives : nullptr;
}
const formation_objective* objectives_of(const World& w, int force, int n)
{
    return is_formation(force, n) ? w.formations[force][n].objectives : nullptr;
}

// Only x decides whether a slot is free. Its y may still hold an old number and must not be read
// as a location.
bool is_free(const formation_objective& o) { return o.x == NO_LOCATION; }

void free_slot(formation_objective& o)
{
    o.x = NO_LOCATION;
    o.value = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ownership and marks
// ---------------------------------------------------------------------------
int get_hex_owner(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c ? c->conditions & HEX_OWNER_FORCE2 : 0;
}

// Returns 1 only when the owner really changed; a hex off the map, a bad force or the present
// owner gives 0 with no side effects. The masked bit is compared directly with force, which needs
// HEX_OWNER_FORCE2 to be 1.
int set_hex_owner(World& w, int x, int y, int force)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || !is_force(force) || (c->conditions & HEX_OWNER_FORCE2) == force)
        return 0;
    // The guard has shown that the bit differs from force, so flipping it is the same as setting
    // it.
    c->conditions ^= HEX_OWNER_FORCE2;
    journal_hex_change(w, x, y);
    decay_hex_entrenchment(w, x, y);
    // Outside a running game the change stops here: no rail damage, no capture mark and no new
    // interdiction level.
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return 1;
    // The new owner's rail_damage is a percentage. At 30, rolls 1 to 30 break the line and 31 to
    // 100 spare it; 0 never breaks it and 100 always does. Nothing is rolled for a hex without
    // rail.
    if (c->terrain(TERRAIN_RAIL)) {
        int r = random_in_range(1, 100);
        if (r <= w.rail_damage[force]) {
            // The rail mask is copied to broken rail before it is cleared, so the broken line
            // keeps the same sides.
            c->set_terrain(TERRAIN_BROKEN_RAIL, c->terrain(TERRAIN_RAIL));
            c->set_terrain(TERRAIN_RAIL, 0);
        }
    }
    c->turn_marks |= HEX_CAPTURED;
    // The interdiction level of a hex is 0..75.
    c->interdiction = uint8_t(clamp_int(w.theater_interdiction[1 - force], 0, 75));
    return 1;
}

int assign_hex_owner(World& w, int x, int y, int force)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || !is_force(force) || (c->conditions & HEX_OWNER_FORCE2) == force)
        return 0;
    c->conditions ^= HEX_OWNER_FORCE2;
    journal_hex_change(w, x, y);
    return 1;
}

int toggle_hex_ownership_at(World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    const int top = get_hex_top_unit(w, x, y);
    const int owner = c->conditions & HEX_OWNER_FORCE2;
    // With no live unit on top, 1 - owner swaps 0 and 1. With one, its side may already own the
    // hex; then nothing changes and no redraw is sent.
    const int changed = assign_hex_owner(w, x, y, is_unit_alive(w, top, 1) ? get_unit_side(top) : 1 - owner);
    if (changed)
        notify(RedrawHex{x, y, 0, 1});
    return changed;
}

int is_hex_captured_this_turn(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    // Answers the mark's own bit, not a plain 1, so test it for non-zero.
    return c ? c->turn_marks & HEX_CAPTURED : 0;
}

int has_force_attacked_hex(const World& w, int x, int y, int force)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    if (force == 0)
        return (c->turn_marks & HEX_FOUGHT_F1) != 0;
    if (force == 1)
        return (c->turn_marks & HEX_FOUGHT_F2) != 0;
    return 0;
}

// The answer 1 means that the hex exists. A force other than 0 or 1 leaves the marks as they were.
int mark_hex_attacked_by(World& w, int x, int y, int force)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    if (force == 0)
        c->turn_marks |= HEX_FOUGHT_F1;
    else if (force == 1)
        c->turn_marks |= HEX_FOUGHT_F2;
    return 1;
}

// ---------------------------------------------------------------------------
// Objective lookups
// ---------------------------------------------------------------------------
int get_hex_objective_value(const World& w, int x, int y)
{
    // Water answers 0 even when its cell stores a value.
    return is_hex_land(w, x, y) ? cell_at(w, x, y)->objective_value : 0;
}

int find_formation_objective_slot(const World& w, int x, int y, int force, int n)
{
    const formation_objective* o = objectives_of(w, force, n);
    // Free slots carry NO_LOCATION in x, so looking for that x is refused; otherwise a free slot
    // with a matching y would pass for a held hex.
    if (!o || x == NO_LOCATION)
        return FORMATION_OBJECTIVES;
    for (int s = FORMATION_OBJECTIVES - 1; s >= 0; --s)
        if (o[s].x == x && o[s].y == y)
            return s;
    return FORMATION_OBJECTIVES;
}

void find_objective_holder(const World& w, int x, int y, int& force, int& n, int& slot)
{
    // Force 0 is searched in full before force 1. A hex held by formation 5 of force 0 and
    // formation 2 of force 1 is reported as force 0, formation 5.
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (int i = 0; i < FORMATIONS_PER_FORCE; ++i) {
            int s = find_formation_objective_slot(w, x, y, f, i);
            if (s < FORMATION_OBJECTIVES) {
                force = f;
                n = i;
                slot = s;
                return;
            }
        }
    slot = FORMATION_OBJECTIVES;
}

std::vector<bool> find_objective_hexes(const World& w)
{
    // Free slots and positions outside the arrays are skipped before hex_index is used. The limit
    // is MAP_SIZE, not the current map bounds.
    std::vector<bool> held(MAP_CELLS, false);
    for (const auto& force : w.formations)
        for (const formation_record& f : force)
            for (const formation_objective& o : f.objectives)
                if (o.x != NO_LOCATION && o.x >= 0 && o.y >= 0 && o.x < MAP_SIZE && o.y < MAP_SIZE)
                    held[size_t(hex_index(o.x, o.y))] = true;
    return held;
}

// The source depends on the program mode: a game reads the value in the cell, deployment searches
// the formation lists, and any other mode answers 0.
int is_objective_hex(const World& w, int x, int y)
{
    if (!cell_at(w, x, y))
        return 0;
    int mode = game_settings().program_mode;
    if (mode == PROGRAM_MODE_GAME)
        return get_hex_objective_value(w, x, y) != 0;
    if (mode == PROGRAM_MODE_DEPLOYMENT) {
        // These can start unset because find_objective_holder writes slot on every path, and slot
        // is the only one read here.
        int force, n, slot;
        find_objective_holder(w, x, y, force, n, slot);
        return slot < FORMATION_OBJECTIVES;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Objective lists
// ---------------------------------------------------------------------------
int has_free_objective_slot(const World& w, int force, int n, int /*ignored*/)
{
    const formation_objective* o = objectives_of(w, force, n);
    // Looks at the last slot only, which is what insert_objective_slot needs in order to shift. A
    // list with a gap in the middle but its last slot in use counts as full.
    return o && is_free(o[FORMATION_OBJECTIVES - 1]);
}

// A gap is a free slot directly followed by a used one. Free slots at the end of the list are not
// gaps.
int has_objective_gap(const World& w, int force, int n)
{
    const formation_objective* o = objectives_of(w, force, n);
    if (!o)
        return 0;
    for (int s = 0; s + 1 < FORMATION_OBJECTIVES; ++s)
        if (is_free(o[s]) && !is_free(o[s + 1]))
            return 1;
    return 0;
}

void insert_objective_slot(World& w, int force, int n, int slot)
{
    formation_objective* o = objectives_of(w, force, n);
    if (!o || slot < 0 || slot >= FORMATION_OBJECTIVES || !is_free(o[FORMATION_OBJECTIVES - 1]))
        return;
    // Copies from the end downwards so that no entry is overwritten before it has moved. Inserting
    // at slot 1 turns A, B, C into A, free, B, C; the last slot was checked to be free, so nothing
    // falls off.
    for (int s = FORMATION_OBJECTIVES - 2; s >= slot; --s)
        o[s + 1] = o[s];
    free_slot(o[slot]);  // its y keeps the moved entry's
}

void compact_objectives(World& w, int force, int n)
{
    formation_objective* o = objectives_of(w, force, n);
    if (!o || !has_objective_gap(w, force, n))
        return;
    // Each pass moves used entries one slot down into a free neighbour, and passes repeat until
    // none moves. A, free, free, B becomes A, free, B, free, then A, B, free, free; a third pass
    // finds nothing to do. The order of the entries is kept.
    bool moved = true;
    while (moved) {
        moved = false;
        for (int s = 1; s < FORMATION_OBJECTIVES; ++s) {
            if (!is_free(o[s]) && is_free(o[s - 1])) {
                o[s - 1] = o[s];
                free_slot(o[s]);
                moved = true;
            }
        }
    }
}

void compact_all_objectives(World& w)
{
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            compact_objectives(w, force, n);
}

void schedule_unplaced_units_at(World& w, int force, int n, int x, int y)
{
    if (!is_formation(force, n))
        return;
    for (int32_t unit : w.formations[force][n].units) {
        // Passes over units that are dead or already on the map. Together with the status test
        // below, this means a unit that has been scheduled once keeps its target on later calls.
        if (!is_unit_alive(w, unit, 0) || is_unit_alive(w, unit, 1))
            continue;
        unit_record& u = w.units[unit];
        if (u.status != UNIT_STATUS_NOT_DEPLOYED)
            continue;
        u.target_x = x;
        u.target_y = y;
        u.entry_turn = 0;
        u.status = UNIT_STATUS_ENTRY_TURN;
    }
}

// ---------------------------------------------------------------------------
// Deployment editor actions
// ---------------------------------------------------------------------------
int show_objective_menu(const World& w, int force, int n, int /*ignored*/)
{
    // The third field disables an entry: insert needs the last slot free, and sequence needs a gap
    // to close.
    std::vector<PopupMenuItem> items = {
        {"&Remove this objective", 1, false},
        {"&Insert an objective", 2, !has_free_objective_slot(w, force, n, 0)},
        {"&Sequence objectives", 3, !has_objective_gap(w, force, n)},
        {"", 0, false},
        {"&Abort", 4, false},
    };
    int choice = decisions().show_popup_menu(items);
    // An answer outside 0 to 4 becomes 0, which place_objective_at treats like abort.
    return choice >= 0 && choice <= 4 ? choice : 0;
}

// A hex the formation does not hold yet goes into its lowest free slot; a hex it holds opens the
// menu instead. The answer is 1 in every case, also when the list is full or the formation is
// invalid.
int place_objective_at(World& w, int x, int y, int force, int n)
{
    formation_objective* o = objectives_of(w, force, n);
    if (!o)
        return 1;
    // The snapshot comes before any slot or cell is changed, so it holds the state to return to.
    take_undo_snapshot(w);
    notify(BusyCursor{1});
    int k = find_formation_objective_slot(w, x, y, force, n);
    hex_cell* c = cell_at(w, x, y);
    if (k == FORMATION_OBJECTIVES) {
        if (c) {
            for (int s = 0; s < FORMATION_OBJECTIVES; ++s) {
                if (!is_free(o[s]))
                    continue;
                o[s] = {x, y, c->objective_value};
                // Slot 0 also sets where the formation's undeployed units will enter, so filling
                // it schedules them for this hex.
                if (s == 0)
                    schedule_unplaced_units_at(w, force, n, x, y);
                break;
            }
        }
    } else {
        switch (show_objective_menu(w, force, n, 0)) {
        case 1:
            free_slot(o[k]);
            // The formation may hold the same hex in a lower slot too, as the first search gives
            // the highest. The cell's value is cleared only when a second search finds no such
            // entry.
            if (c && find_formation_objective_slot(w, x, y, force, n) == FORMATION_OBJECTIVES)
                c->objective_value = 0;
            break;
        case 2:
            insert_objective_slot(w, force, n, k);
            notify(RefreshMapView{MAP_FILTER_ALL});
            break;
        case 3:
            compact_objectives(w, force, n);
            notify(RefreshMapView{MAP_FILTER_ALL});
            break;
        default: break;
        }
    }
    notify(RedrawHex{x, y, 0, 0});
    notify(RefreshMicroview{});
    notify(RefreshStatusLines{});
    notify(BusyCursor{0});
    return 1;
}

int edit_objective_value_at(World& w, int x, int y)
{
    // The holder search leaves force and n alone when it finds nothing, so they get values here.
    int force = 0, n = 0, slot = FORMATION_OBJECTIVES;
    find_objective_holder(w, x, y, force, n, slot);
    hex_cell* c = cell_at(w, x, y);
    if (slot == FORMATION_OBJECTIVES || !c) {
        decisions().show_message_box("No Objective", "There is no|objective at that|location.", "Continue", "", "", "");
        return 1;
    }
    int value = decisions().prompt_for_number("Objective Value", "Please enter a new objective value (0,99).",
                                              c->objective_value, 0, 99);
    // Clamped before narrowing to a byte; without that, an answer of 300 would be stored as 44.
    c->objective_value = uint8_t(clamp_int(value, 0, 99));
    // The slots carry copies of the value, so the new number goes to every formation holding the
    // hex, in the slot the search finds.
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (int i = 0; i < FORMATIONS_PER_FORCE; ++i) {
            int s = find_formation_objective_slot(w, x, y, f, i);
            if (s < FORMATION_OBJECTIVES)
                w.formations[f][i].objectives[s].value = c->objective_value;
        }
    return 1;
}

int toggle_reentry_point(World& w, int x, int y)
{
    if (!is_hex_playable(w, x, y) || !is_force(w.current_force))
        return 1;
    int32_t* p = w.reentry_point[w.current_force];
    // Each force has one reentry point. Choosing the same hex again removes it; choosing another
    // moves it there.
    if (p[0] == x && p[1] == y) {
        p[0] = NO_LOCATION;
        p[1] = NO_LOCATION;
    } else {
        p[0] = x;
        p[1] = y;
    }
    notify(RefreshMapView{MAP_FILTER_ALL});
    return 1;
}

// ---------------------------------------------------------------------------
// Automatic ownership
// ---------------------------------------------------------------------------
namespace {

// Must differ from the force numbers 0 and 1, as it shares the result array with them.
constexpr uint8_t KEEP_OWNER = 2;

// Multiplies before dividing, in whole numbers: a larger bound of 61 gives 183 / 2 = 91.
int auto_ownership_radius(const World& w) { return std::max(w.map_max_x, w.map_max_y) * 3 / 2; }

// The live top unit of an in-bounds hex, 4000 when none.
int live_top(const World& w, int x, int y)
{
    const int top = get_hex_top_unit(w, x, y);
    return is_unit_alive(w, top, 1) ? top : NO_UNIT;
}

}  // namespace

int get_auto_owner(const World& w, int x, int y)
{
    if (!cell_at(w, x, y) || !is_hex_land(w, x, y))
        return KEEP_OWNER;
    const int top = live_top(w, x, y);
    if (top != NO_UNIT)
        return get_unit_side(top);
    const int r = auto_ownership_radius(w);
    // The distance found for force 0 becomes the limit of the search for force 1, since a unit
    // farther away could not win. Distances 5 and 5 give force 0, because force 1 must be strictly
    // nearer.
    const int d1 = find_nearest_unit_distance(w, x, y, 0, r, 0, 1);
    const int d2 = find_nearest_unit_distance(w, x, y, 1, d1, 0, 1);
    return d2 < d1 ? 1 : 0;
}

std::vector<uint8_t> compute_auto_ownership(const World& w)
{
    std::vector<uint8_t> owner(size_t(MAP_SIZE) * MAP_SIZE, KEEP_OWNER);
    const int max_x = std::min(w.map_max_x, MAP_SIZE - 1), max_y = std::min(w.map_max_y, MAP_SIZE - 1);
    if (max_x < 0 || max_y < 0)
        return owner;
    const int cols = max_x + 1, rows = max_y + 1;
    // Packs just the part of the map in use, column by column, unlike hex_index, which indexes the
    // result. With 50 rows, hex (3, 7) is 157, and 157 / 50 and 157 % 50 give 3 and 7 back.
    const auto at = [rows](int x, int y) { return size_t(x) * size_t(rows) + size_t(y); };

    // Per force, the least of hex distance plus the unit hex's extra distance over its live
    // stack tops: a breadth-first search from every source at once, in buckets of distance
    // (a source enters at its own extra distance). The effective distance of a hex is that
    // plus its own extra distance.
    std::vector<int16_t> tops(size_t(cols) * rows, int16_t(NO_UNIT));
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y)
            tops[at(x, y)] = int16_t(live_top(w, x, y));
    // Half the largest int, so that adding a hex's extra distance to the field of a force without
    // units cannot overflow.
    constexpr int far = std::numeric_limits<int>::max() / 2;
    std::vector<int> field[FORCE_COUNT];
    std::vector<std::vector<int32_t>> buckets;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        std::vector<int>& dist = field[f];
        dist.assign(size_t(cols) * rows, far);
        buckets.assign(1, {});
        for (int x = 0; x < cols; ++x)
            for (int y = 0; y < rows; ++y) {
                const int top = tops[at(x, y)];
                if (top == NO_UNIT || get_unit_side(top) != f)
                    continue;
                const int d = w.map_hexes[hex_index(x, y)].extra_distance;
                if (d >= dist[at(x, y)])
                    continue;
                dist[at(x, y)] = d;
                if (size_t(d) >= buckets.size())
                    buckets.resize(size_t(d) + 1);
                buckets[size_t(d)].push_back(int32_t(at(x, y)));
            }
        // Both loops read the sizes afresh and use indexes, because the body appends to later
        // buckets and may move the whole vector.
        for (size_t d = 0; d < buckets.size(); ++d)
            for (size_t i = 0; i < buckets[d].size(); ++i) {
                const int32_t h = buckets[d][i];
                // A hex can sit in several buckets. A source entered at 4 but reached at 2 from a
                // neighbour was already handled in bucket 2, so its entry in bucket 4 is stale.
                if (dist[size_t(h)] != int(d))
                    continue;  // reached sooner from another source
                hex_pos n[6];
                const int k = get_hex_neighbours_on_map(w, h / rows, h % rows, n);
                for (int j = 0; j < k; ++j) {
                    const size_t to = at(n[j].x, n[j].y);
                    // Only a strictly shorter distance is queued, which is what makes the search
                    // end.
                    if (dist[to] <= int(d) + 1)
                        continue;
                    dist[to] = int(d) + 1;
                    if (d + 1 >= buckets.size())
                        buckets.resize(d + 2);
                    buckets[d + 1].push_back(int32_t(to));
                }
            }
    }

    const int r = auto_ownership_radius(w);
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y) {
            if (!is_hex_land(w, x, y))
                continue;
            uint8_t& o = owner[size_t(hex_index(x, y))];
            const int top = tops[at(x, y)];
            // A live unit on the hex settles its owner, however near the other force is.
            if (top != NO_UNIT) {
                o = uint8_t(get_unit_side(top));
                continue;
            }
            const int extra = w.map_hexes[hex_index(x, y)].extra_distance;
            const int e0 = field[0][at(x, y)] + extra, e1 = field[1][at(x, y)] + extra;
            // The hex's own extra is in both sums, so it only matters against r. With r at 90,
            // sums of 4 and 3 give force 1, while 90 for force 1 gives force 0 even when force 0
            // has no units.
            o = e1 < e0 && e1 < r ? 1 : 0;
        }
    return owner;
}

int apply_auto_ownership(World& w)
{
    const std::vector<uint8_t> owner = compute_auto_ownership(w);
    int changed = 0;
    for (int x = 0; x <= std::min(w.map_max_x, MAP_SIZE - 1); ++x)
        for (int y = 0; y <= std::min(w.map_max_y, MAP_SIZE - 1); ++y) {
            const uint8_t o = owner[size_t(hex_index(x, y))];
            // assign_hex_owner answers 1 for a real change and 0 otherwise, so the sum counts
            // changed hexes.
            if (o != KEEP_OWNER)
                changed += assign_hex_owner(w, x, y, o);
        }
    return changed;
}

// Finds gaps in the middle too, so it can name a slot when has_free_objective_slot answers 0.
int find_free_objective_slot(const World& w, int force, int n)
{
    const formation_objective* o = objectives_of(w, force, n);
    if (!o)
        return FORMATION_OBJECTIVES;
    for (int s = 0; s < FORMATION_OBJECTIVES; ++s)
        if (is_free(o[s]))
            return s;
    return FORMATION_OBJECTIVES;
}
