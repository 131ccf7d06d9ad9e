/*
 * Gathers the hexes that a formation's or the whole force's units already assault, weighs each by
 * odds, and gives or cancels attack orders to match. The units' orders are the lasting state: a
 * tally_table is built from them afresh and dropped when the call ends. An entry first holds
 * summed ratings and then, once to_odds has run, odds; sorting must wait for that step because the
 * ranking reads odds. The joining loops then walk the table in order and let can_join decide.
 */
#include "opponent/assault_planning.h"

#include <span>
#include <string>
#include <vector>

#include "opponent/driver.h"
#include "opponent/formation_queue.h"
#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "rules/movement.h"
#include "rules/overrun.h"
#include "rules/step_cost.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ordering.h"
#include "world/services.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

constexpr int FORMATION_TALLY_SIZE = FORMATION_UNIT_SLOTS;
// A unit merges at most once per tally, so even a force whose units all assault different hexes
// fits.
constexpr int FORCE_TALLY_SIZE = UNITS_PER_FORCE;

bool& adjacency_prefilter()
{
    static bool on = true;
    return on;
}

bool inside_map(const World& w, int x, int y) { return cell_at(w, x, y) != nullptr; }

// Odds of 6 or more need no more units and rank with odds of 1.
int assault_key(int odds) { return odds < 6 ? odds : 1; }

int assault_rating(World& w, int unit) { return get_unit_rating(w, unit, 4) + get_unit_rating(w, unit, 1); }

// A table of assault targets; a unit's rating adds to the entry of its target hex
// or opens a new one. Returns true when a new entry was appended.
class tally_table {
public:
    explicit tally_table(int capacity) : capacity_(capacity) { entries_.reserve(size_t(capacity)); }

    bool merge(int x, int y, int rating)
    {
        for (assault_tally& e : entries_)
            if (e.x == x && e.y == y) {
                e.value += rating;
                return false;
            }
        // The search comes first, so a full table still adds ratings to the hexes it knows and
        // drops only new ones. False therefore means either merged or no room.
        if (int(entries_.size()) >= capacity_)
            return false;
        entries_.push_back({x, y, rating});
        return true;
    }
    std::vector<assault_tally>& entries() { return entries_; }

private:
    int capacity_;
    std::vector<assault_tally> entries_;
};

// The entry's odds against its hex's stack; a stack without a defence rating keeps
// the raw sum.
void to_odds(World& w, assault_tally& e, int kind)
{
    const int defence = get_hex_stack_rating(w, e.x, e.y, kind);
    // Integer division rounds the odds down: a sum of 35 against 12 gives 2, and 11 against 12
    // gives 0. The test also prevents a division by zero.
    if (defence != 0)
        e.value /= defence;
}

// The NO_LOCATION x keeps can_join from accepting the entry, and the value 0 gives key 0, below
// the key 1 of odds of 1 or of 6 and more.
void cancel(assault_tally& e) { e = {NO_LOCATION, e.y, 0}; }

bool has_assault_order_on(World& w, int unit, int x, int y)
{
    return opponent_rules().has_assault_order(w, unit) && w.units[unit].target_x == x && w.units[unit].target_y == y;
}

// Whether the unit may join the assault on the entry's hex. Only a hex next to the
// unit can pass can_assault_hex, which writes nothing when it fails.
bool can_join(World& w, int unit, const assault_tally& e)
{
    const unit_record& u = w.units[unit];
    if (adjacency_prefilter() && !is_hex_adjacent(u.x, u.y, e.x, e.y))
        return false;
    // A unit that already has an assault order is refused, so where several entries suit it, the
    // earlier one wins once its order stands. Table order is therefore priority order.
    return !opponent_rules().has_assault_order(w, unit) && inside_map(w, e.x, e.y) &&
           !is_unit_tardy_for_assault(w, unit) && opponent_rules().can_assault_hex(w, unit, e.x, e.y);
}

void order_assault(World& w, int unit, int x, int y)
{
    opponent_rules().set_attack_order(w, unit, x, y, po_attack_kind(w));
}

// The formation's units joining its entries in table order; false when the poll
// asked the move to stop.
bool join_formation_assaults(World& w, const formation_record& f, std::vector<assault_tally>& entries)
{
    for (int32_t unit : f.units) {
        if (is_unit_alive(w, unit, 1))
            for (const assault_tally& e : entries)
                if (can_join(w, unit, e)) {
                    write_po_log_line(w, po_format("PO adds %s to assault on location %d,%d.",
                                                   po_unit_name(w, unit).c_str(), e.x, e.y));
                    order_assault(w, unit, e.x, e.y);
                }
        // The poll that notices a stop has already cancelled the force's assault orders, so the
        // caller must return without giving new ones.
        if (poll_computer_interrupt(w))
            return false;
    }
    return true;
}

template <class F>
void for_each_live_unit(int force, const World& w, F f)
{
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1))
            f(u);
}

// Orders the bombardment on every hex in fire range that the force sees and the
// enemy holds and that the unit can bombard; the last one in scan order stands.
void bombard_in_range(World& w, int unit, bool tardy_test)
{
    const int force = w.current_force, enemy = 1 - force;
    const int r = opponent_rules().get_unit_fire_range(w, unit);
    const int ux = w.units[unit].x, uy = w.units[unit].y;
    for (int hx = ux - r; hx <= ux + r; ++hx)
        for (int hy = uy - r; hy <= uy + r; ++hy) {
            if (!inside_map(w, hx, hy) || !is_hex_observed_by(w, hx, hy, force) || !is_hex_held_by(w, hx, hy, enemy) ||
                get_effective_distance(w, ux, uy, hx, hy) > r || !opponent_rules().can_bombard_hex(w, unit, hx, hy))
                continue;
            if (!tardy_test || !is_unit_tardy_for_assault(w, unit))
                order_assault(w, unit, hx, hy);
        }
}

}  // namespace

void set_assault_adjacency_prefilter(bool enabled) { adjacency_prefilter() = enabled; }

int compare_po_assaults(const assault_tally& a, const assault_tally& b)
{
    // Odds 5 and 3 give 3 - 5 = -2, so a goes first; odds 8 and 2 give 2 - 1 = 1, so b goes first.
    return assault_key(b.value) - assault_key(a.value);
}

void sort_po_assaults(assault_tally* entries, int count)
{
    if (count <= 1)
        return;
    sort_by_key(
        std::span<assault_tally>(entries, size_t(count)), [](const assault_tally& e) { return assault_key(e.value); },
        sort_direction::descending);
}

// Works on one formation in two joining passes. The first lets free units join any tallied hex in
// table order; the second, after weak assaults are cancelled and the rest ranked, offers the units
// freed by that a new target. Outside a running move the poll returns 1, so the function ends
// after the first unit slot.
void optimise_formation_assaults(World& w)
{
    const int force = w.current_force, formation = w.current_formation;
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return;
    const formation_record& f = w.formations[force][formation];
    write_po_log_line(w, po_format("PO optimizing assaults for %s.", std::string(field_text(f.name)).c_str()));
    const int kind = is_formation_at_sea(w, force, formation) ? 1 : 0;

    tally_table table(FORMATION_TALLY_SIZE);
    for (int32_t unit : f.units) {
        if (is_unit_alive(w, unit, 1) && opponent_rules().has_assault_order(w, unit))
            table.merge(w.units[unit].target_x, w.units[unit].target_y, assault_rating(w, unit));
        if (poll_computer_interrupt(w))
            return;
    }
    std::vector<assault_tally>& entries = table.entries();

    if (!join_formation_assaults(w, f, entries))
        return;

    for (assault_tally& e : entries) {
        write_po_log_line(w, po_format("PO analyzes assault on location %d,%d.", e.x, e.y));
        to_odds(w, e, kind);
        if (e.value < 2) {
            write_po_log_line(w, po_format("PO cancels assault on location %d,%d.", e.x, e.y));
            for (int32_t unit : f.units)
                if (is_unit_alive(w, unit, 1) && has_assault_order_on(w, unit, e.x, e.y))
                    opponent_rules().cancel_attack_order(w, unit);
            // The entry is marked only after the loop, which still needs its x to find the units
            // to release.
            cancel(e);
        }
        if (poll_computer_interrupt(w))
            return;
    }

    sort_po_assaults(entries.data(), int(entries.size()));
    join_formation_assaults(w, f, entries);
}

// Unlike the formation pass, this one cancels nothing and does not poll; it only steers further
// units of the whole force towards the tallied targets, best rank first. After an interrupt
// computer_moving is 0, and the early return keeps cleared orders from being rebuilt.
void concentrate_po_assaults(World& w)
{
    if (!loop_state().computer_moving)
        return;
    const int force = w.current_force;
    if (force < 0 || force >= FORCE_COUNT)
        return;
    write_po_log_line(w, "Concentrate PO force assaults.");

    tally_table table(FORCE_TALLY_SIZE);
    for_each_live_unit(force, w, [&](int unit) {
        if (opponent_rules().has_assault_order(w, unit))
            table.merge(w.units[unit].target_x, w.units[unit].target_y, assault_rating(w, unit));
    });
    std::vector<assault_tally>& entries = table.entries();
    for (assault_tally& e : entries) {
        write_po_log_line(w, po_format("PO analyzes assault on location %d,%d.", e.x, e.y));
        to_odds(w, e, 2);
    }
    sort_po_assaults(entries.data(), int(entries.size()));

    for_each_live_unit(force, w, [&](int unit) {
        // Air units do not join here, though the rating of one with an assault order has counted
        // in the tally above.
        if (is_air_unit(w, unit))
            return;
        for (const assault_tally& e : entries)
            if (can_join(w, unit, e)) {
                write_po_log_line(
                    w, po_format("PO adds %s to assault on location %d,%d.", po_unit_name(w, unit).c_str(), e.x, e.y));
                order_assault(w, unit, e.x, e.y);
            }
    });
}

// Returns 1 only when an assault order was given. Overruns on the way are carried out at once and
// leave the result 0 unless a later hex brings an order.
int try_new_adjacent_assault(World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS || !is_unit_alive(w, unit, 1))
        return 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            // Asked again at each hex because the advance after an overrun might not leave the
            // unit alive.
            if (!is_unit_alive(w, unit, 1))
                return 0;
            // The position is read anew: an overrun moves the unit on.
            const int hx = w.units[unit].x + dx, hy = w.units[unit].y + dy;
            if (is_unit_tardy_for_assault(w, unit) || opponent_rules().has_assault_order(w, unit))
                continue;
            if (adjacency_prefilter() && !is_hex_adjacent(w.units[unit].x, w.units[unit].y, hx, hy))
                continue;
            if (!inside_map(w, hx, hy) || !opponent_rules().can_assault_hex(w, unit, hx, hy))
                continue;
            if (try_overrun(w, unit, hx, hy, 0)) {
                move_sound_played() = 0;
                move_unit_step(w, unit, hx, hy, MOVE_KIND_ADVANCE, 1, 1);
                write_po_log_line(w, po_format("PO unit %s overruns location %d,%d during secondary assaults.",
                                               po_unit_name(w, unit).c_str(), hx, hy));
                // The scan goes on with the next offset from the new hex and does not start over:
                // a unit at 10,10 that advances to 9,10 on offset -1,0 next looks at 8,11.
                continue;
            }
            write_po_log_line(w, po_format("PO orders %s to launch new assault location %d,%d.",
                                           po_unit_name(w, unit).c_str(), hx, hy));
            order_assault(w, unit, hx, hy);
            return 1;
        }
    return 0;
}

void set_up_secondary_assaults(World& w)
{
    if (!loop_state().computer_moving)
        return;
    const int force = w.current_force;
    if (force < 0 || force >= FORCE_COUNT)
        return;
    write_po_log_line(w, "PO checks for secondary force assaults.");
    // A hex with a sum of 35 against 10 has odds of 3, enough for an ordinary attack but not for a
    // limited one.
    const int minimum_odds = po_attack_kind(w) == UNIT_STATUS_LIMITED_ATTACK ? 4 : 2;

    for_each_live_unit(force, w, [&](int unit) {
        if (is_naval_unit(w, unit))
            bombard_in_range(w, unit, true);
    });
    for_each_live_unit(force, w, [&](int unit) {
        if (can_coastal_artillery_fire_at(w, unit, NO_LOCATION, NO_LOCATION))
            bombard_in_range(w, unit, false);
    });

    tally_table table(FORCE_TALLY_SIZE);
    // Dead slots need no test here, since try_new_adjacent_assault returns 0 for them. Units that
    // already had an assault order also give 0, so the table holds only newly set up assaults.
    for (int unit = first_unit_of_force(force); unit < first_unit_of_force(force) + UNITS_PER_FORCE; ++unit) {
        if (!try_new_adjacent_assault(w, unit))
            continue;
        const unit_record& u = w.units[unit];
        if (table.merge(u.target_x, u.target_y, assault_rating(w, unit)))
            write_po_log_line(w, po_format("PO secondary force assault set up at %d,%d.", u.target_x, u.target_y));
    }
    std::vector<assault_tally>& entries = table.entries();

    for (assault_tally& e : entries) {
        to_odds(w, e, 2);
        if (e.value >= minimum_odds)
            continue;
        // Goes by target hex, so every live unit assaulting it loses its order, including one that
        // had it before this call.
        for_each_live_unit(force, w, [&](int unit) {
            if (has_assault_order_on(w, unit, e.x, e.y))
                opponent_rules().cancel_attack_order(w, unit);
        });
        write_po_log_line(w, po_format("PO secondary force assault cancelled at %d,%d.", e.x, e.y));
        cancel(e);
    }
    sort_po_assaults(entries.data(), int(entries.size()));

    for_each_live_unit(force, w, [&](int unit) {
        if (is_air_unit(w, unit))
            return;
        for (const assault_tally& e : entries)
            if (can_join(w, unit, e)) {
                order_assault(w, unit, e.x, e.y);
                write_po_log_line(w, po_format("PO unit %s added to secondary force assault at %d,%d.",
                                               po_unit_name(w, unit).c_str(), e.x, e.y));
            }
    });
}
