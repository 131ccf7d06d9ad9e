/*
 * Adds new equipment to each force's pools, hands items to supplied units that are short, and then
 * rebuilds eliminated units from what is left. process_replacements drives the steps in that order
 * and fixes the cover percentages before the first item is handed out. reconstruct_unit picks a
 * re-entry hex before it touches the pools; schedule_reconstructed_unit follows it because it
 * needs the filled slots. Both re-entry searches run one template and differ only in the
 * reachability test they pass in. Random draws steer many outcomes, so moving a draw changes the
 * results after it.
 */
#include "rules/replacements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "rules/force_strength.h"
#include "rules/reach.h"
#include "rules/supply.h"
#include "rules/tally.h"
#include "rules/turn.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// While set, neither process_replacements nor the find_reentry_hex overload without areas builds
// area labels.
bool reference_mode = false;

constexpr int PROGRESS_ICONS = 12;
constexpr int COASTAL_ARTILLERY_TYPE = 62;

// Pins a 64-bit result to the int32_t limits, so large sums and products stop there instead of
// wrapping when narrowed.
int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void show_debug_progress_text(const text132& text) { show_debug_progress(text.c_str()); }

// The pool of a slot's type; nullptr for a type that is no equipment.
replacement_entry* pool_of(World& w, int force, uint32_t type)
{
    if (!is_equipment_type_valid(int(type)))
        return nullptr;
    return &w.replacements[force][type];
}

int64_t item_count(const unit_record& u)
{
    int64_t n = 0;
    for (const equipment_slot& s : u.equipment)
        n += s.count;
    return n;
}

bool is_town(const World& w, int x, int y) { return is_hex_urban(w, x, y) || is_hex_dense_urban(w, x, y); }

bool has_usable_way(const World& w, int x, int y)
{
    return is_hex_road_usable(w, x, y) || is_hex_improved_road_usable(w, x, y) || has_hex_rail(w, x, y);
}

// Counts the icons drawn per force and ignores calls past the twelfth, so callers need not check
// for room.
struct progress_row {
    int drawn[FORCE_COUNT] = {0, 0};
    void next(int force)
    {
        if (drawn[force] < PROGRESS_ICONS)
            notify(ReplacementsIcon{force, drawn[force]++});
    }
};

// The search budget and the map's diagonal.
struct search_frame {
    int force, enemy, diag, budget;
};

// The budget grows with the delay. Recovery 10, delay 4 and 2 half-days per turn give 10 * 4 * 2 /
// 2 = 40, cut to 25; restricted they give 20, cut to 15.
search_frame frame_for(const World& w, int unit, int delay, int restricted)
{
    search_frame f;
    f.force = unit / UNITS_PER_FORCE;
    f.enemy = 1 - f.force;
    f.diag = int(std::sqrt(double(int64_t(w.map_max_y) * w.map_max_y + int64_t(w.map_max_x) * w.map_max_x)));
    const int64_t recovery = get_turn_recovery(w, 1);
    const int64_t b = recovery * delay * (restricted ? 1 : 2) / get_half_days_per_turn(w);
    // The floor of 5 also keeps the budget a valid upper bound for R in search_reentry_hex, whose
    // lower bound is 5.
    f.budget = clamp_int(saturate(b), 5, restricted ? 15 : 25);
    return f;
}

// The best hex by enemy distance among candidates in scan order, above 0.
template <class Candidate>
void best_by_enemy_distance(const World& w, const search_frame& f, int land_only, Candidate is_candidate, int& x,
                            int& y)
{
    // Starting at 0 with a strict comparison rejects hexes at distance 0 and keeps the first of
    // equals; x and y stay untouched when nothing qualifies.
    int best = 0;
    for (int hx = 0; hx <= w.map_max_x && hx < MAP_SIZE; ++hx)
        for (int hy = 0; hy <= w.map_max_y && hy < MAP_SIZE; ++hy) {
            if (!is_candidate(hx, hy))
                continue;
            int d = find_nearest_unit_distance(w, hx, hy, f.enemy, f.diag, land_only);
            if (d > best) {
                best = d;
                x = hx;
                y = hy;
            }
        }
}

// One draw for a hex kept on the top score; a function of its own so that both
// searches draw from the same place.
int draw_top_score_value() { return random_in_range(1, 32766); }

// Naval and air units take the candidate farthest from the enemy. Other units get two passes: one
// scores every candidate hex, the next draws among those sharing the top score.
template <class Unreachable>
void search_reentry_hex(World& w, int unit, int& x, int& y, int delay, int restricted, Unreachable unreachable)
{
    // Set before any return, so each early exit reports that no hex was found.
    x = y = NO_LOCATION;
    if (unit < 0 || unit >= MAX_UNITS)
        return;
    const search_frame f = frame_for(w, unit, delay, restricted);
    const unit_record& u = w.units[unit];

    if (is_naval_unit(w, unit)) {
        best_by_enemy_distance(
            w, f, 0,
            [&](int hx, int hy) {
                return is_hex_deep_water(w, hx, hy) && w.map_hexes[hex_index(hx, hy)].extra_distance == 0;
            },
            x, y);
        return;
    }
    if (is_air_unit(w, unit)) {
        // An air unit keeps its present target while its own force holds that hex; only otherwise
        // is a supply point searched for.
        if (is_on_map(w, u.target_x, u.target_y) && get_hex_owner(w, u.target_x, u.target_y) == f.force) {
            x = u.target_x;
            y = u.target_y;
            return;
        }
        best_by_enemy_distance(
            w, f, 1, [&](int hx, int hy) { return is_supply_point(w, hx, hy, f.force) != 0; }, x, y);
        return;
    }

    // R caps the enemy distance and divides the target term below, so it must not reach 0. A
    // diagonal of 50 with budget 15 gives 15.
    const int R = clamp_int(f.diag / 2, 5, f.budget);
    const int formation = get_unit_formation(w, unit);
    const int rx = w.reentry_point[f.force][0], ry = w.reentry_point[f.force][1];
    const bool target_on_map = is_on_map(w, u.target_x, u.target_y);
    const int columns = std::min(w.map_max_x, MAP_SIZE - 1) + 1, rows = std::min(w.map_max_y, MAP_SIZE - 1) + 1;
    if (columns <= 0 || rows <= 0)
        return;
    std::vector<int32_t> score(std::size_t(columns) * std::size_t(rows), 0);
    int32_t top = 0;
    for (int hx = 0; hx < columns; ++hx)
        for (int hy = 0; hy < rows; ++hy) {
            if (get_hex_owner(w, hx, hy) != f.force)
                continue;
            const bool reentry = hx == rx && hy == ry;
            const bool town = is_town(w, hx, hy);
            const bool supply = is_supply_point(w, hx, hy, f.force) != 0;
            const bool way = has_usable_way(w, hx, hy);
            // An owned hex qualifies as the force's re-entry point, as a town, or as a supply
            // point that also has a usable road or rail.
            if (!reentry && !town && !(supply && way))
                continue;
            int64_t e = find_nearest_unit_distance(w, hx, hy, f.enemy, R, 1);
            int64_t s;
            if (reentry) {
                // The re-entry point skips the cap at R and all the factors below: distance 4
                // scores 44.
                s = e * 11;
            } else if (w.map_hexes[hex_index(hx, hy)].extra_distance != 0) {
                // A score of 0 can never win, because the draw needs a top score above 0.
                s = 0;
            } else {
                // The factors multiply and round down at each step: distance 6 in a town is 12,
                // with a way 18, with supply 27, near an objective 40.
                e = std::min<int64_t>(e, R);
                if (town)
                    e *= 2;
                if (way)
                    e = e * 3 / 2;
                if (supply)
                    e = e * 3 / 2;
                // The test guards the index for a unit without a valid formation. One objective in
                // range is enough, so the bonus is given once.
                if (formation < FORMATIONS_PER_FORCE) {
                    for (const formation_objective& o : w.formations[f.force][formation].objectives)
                        if (is_on_map(w, o.x, o.y) && get_effective_distance(w, hx, hy, o.x, o.y) <= f.budget / 2) {
                            e = e * 3 / 2;
                            break;
                        }
                }
                // Nearness to the unit's target moves the score between half and double. With R 15
                // and e 40, distance 5 gives 10 * 40 / 15 + 40 = 66, while distance 30 gives 0,
                // raised to 20. Without a target on the map e stands.
                int64_t t = 0;
                if (target_on_map)
                    t = R - get_effective_distance(w, hx, hy, u.target_x, u.target_y);
                s = std::clamp<int64_t>(t * e / R + e, e / 2, 2 * e);
                if (unreachable(hx, hy, u.target_x, u.target_y))
                    s /= 4;
                if (!is_hex_supplied(w, hx, hy, f.force))
                    s /= 2;
            }
            const int32_t v = saturate(s);
            score[std::size_t(hx) * rows + hy] = v;
            top = std::max(top, v);
        }
    // Leaves before any draw, with the output still at NO_LOCATION.
    if (top <= 0)
        return;
    int best = 0;
    for (int hx = 0; hx < columns; ++hx)
        for (int hy = 0; hy < rows; ++hy) {
            if (score[std::size_t(hx) * rows + hy] != top)
                continue;
            // The highest draw wins and the earlier hex keeps a tie. A single top hex still costs
            // one draw.
            int r = draw_top_score_value();
            if (r > best) {
                best = r;
                x = hx;
                y = hy;
            }
        }
}

}  // namespace

void set_replacements_reference_mode(bool on) { reference_mode = on; }
bool replacements_reference_mode() { return reference_mode; }

// Labels each connected area of enterable hexes with its own number from 1 by a breadth-first
// fill. Outside game mode the labels stay 0 and is_hex_unreachable answers before reading them.
overland_areas::overland_areas(const World& w)
        : label_(MAP_CELLS, 0), game_mode_(game_settings().program_mode == PROGRAM_MODE_GAME)
{
    if (!game_mode_)
        return;
    auto open = [&](int x, int y) {
        return cell_at(w, x, y) && !is_hex_blocked_for_reach(w, x, y, REACH_MODE_OVERLAND, 0);
    };
    std::vector<hex_pos> queue;
    int32_t next = 0;
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y) {
            if (label_[std::size_t(hex_index(x, y))] || !open(x, y))
                continue;
            ++next;
            label_[std::size_t(hex_index(x, y))] = next;
            queue.assign(1, {x, y});
            // Walks by index because push_back may move the vector's storage.
            for (std::size_t head = 0; head < queue.size(); ++head) {
                hex_pos n[6];
                int count = get_hex_neighbours_on_map(w, queue[head].x, queue[head].y, n);
                for (int i = 0; i < count; ++i) {
                    int32_t& l = label_[std::size_t(hex_index(n[i].x, n[i].y))];
                    if (!l && open(n[i].x, n[i].y)) {
                        // Labelled when queued rather than when taken out, so no hex enters the
                        // queue twice.
                        l = next;
                        queue.push_back(n[i]);
                    }
                }
            }
        }
}

// The fill marks the start hex, then every enterable area next to it.
int overland_areas::is_hex_unreachable(World& w, int x0, int y0, int x1, int y1)
{
    // Done before the early returns, so even a question about a hex off the map clears the marks,
    // once per object.
    if (!asked_) {
        clear_reach_marks(w);
        asked_ = true;
    }
    // Off the map counts as reachable, so a unit without a valid target loses no score. The test
    // also guards the label index.
    if (!cell_at(w, x0, y0) || !cell_at(w, x1, y1))
        return 0;
    // Must precede the goal test: a hex that cannot be entered is still reachable from itself.
    if (!game_mode_ || (x0 == x1 && y0 == y1))
        return 0;
    const int32_t goal = label_[std::size_t(hex_index(x1, y1))];
    if (!goal)
        return 1;
    // The start's own label is not consulted, since the start need not be enterable. If it lies in
    // the goal's area, some neighbour shares that label.
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x0, y0, n);
    for (int i = 0; i < count; ++i)
        if (label_[std::size_t(hex_index(n[i].x, n[i].y))] == goal)
            return 0;
    return 1;
}

void find_reentry_hex_reference(World& w, int unit, int& x, int& y, int delay, int restricted)
{
    search_reentry_hex(w, unit, x, y, delay, restricted,
                       [&](int x0, int y0, int x1, int y1) { return ::is_hex_unreachable(w, x0, y0, x1, y1) != 0; });
}

void find_reentry_hex(World& w, int unit, int& x, int& y, int delay, int restricted, overland_areas& areas)
{
    search_reentry_hex(w, unit, x, y, delay, restricted, [&](int x0, int y0, int x1, int y1) {
        return areas.is_hex_unreachable(w, x0, y0, x1, y1) != 0;
    });
}

// Labels the whole map for this one search; a caller with many units should build the areas once
// and pass them in.
void find_reentry_hex(World& w, int unit, int& x, int& y, int delay, int restricted)
{
    if (reference_mode) {
        find_reentry_hex_reference(w, unit, x, y, delay, restricted);
        return;
    }
    overland_areas areas(w);
    find_reentry_hex(w, unit, x, y, delay, restricted, areas);
}

// Besides setting the flag, this takes away the unit's veteran standing.
void mark_unit_not_airborne(World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return;
    w.units[unit].flags |= UNIT_FLAG_NOT_AIRBORNE;
    set_unit_veteran(w, unit, 0);
}

// Call it after the slots are filled, since a unit that fails the alive test is left as it was. On
// turn 7 a delay of 3 makes it due on turn 10.
void schedule_reconstructed_unit(World& w, int unit, int delay)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    unit_record& u = w.units[unit];
    u.next_in_hex = NO_UNIT;
    u.status = UNIT_STATUS_ENTRY_TURN;
    u.entry_turn = saturate(int64_t(w.current_turn()) + delay);
}

namespace {

// All tests come before the first write, but the hex search may already have drawn random numbers
// when it fails. On success the status is still eliminated until schedule_reconstructed_unit runs.
int reconstruct_unit(World& w, int unit, int delay, int restricted, overland_areas* areas)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    unit_record& u = w.units[unit];
    if (u.status != UNIT_STATUS_ELIMINATED || get_unit_type(w, unit) == COASTAL_ARTILLERY_TYPE ||
        is_fixed_artillery_unit(w, unit) || is_special_forces_unit(w, unit))
        return 0;
    const int force = unit / UNITS_PER_FORCE;
    const text132 name = display_unit_name(field_text(u.name));
    show_debug_progress_text(format_text("Starting reconstruction check: %s.", name.c_str()));
    const replacement_entry* first = pool_of(w, force, u.equipment[0].type);
    if (!first)
        return 0;
    // Only the first slot decides whether the unit can be rebuilt. Authorized 20 needs 13 on hand;
    // authorized 0 or 1 still needs 1.
    const int needed = clamp_int(saturate(int64_t(u.equipment[0].authorized) * 2 / 3), 1, 999);
    if (first->on_hand < needed)
        return 0;
    int x, y;
    if (areas)
        find_reentry_hex(w, unit, x, y, delay, restricted, *areas);
    else
        find_reentry_hex(w, unit, x, y, delay, restricted);
    // No hex: the unit stays eliminated as it was, the pools keep their items.
    if (!is_on_map(w, x, y))
        return 0;
    for (equipment_slot& s : u.equipment) {
        replacement_entry* p = pool_of(w, force, s.type);
        if (!p)
            continue;
        // Slots of one type share a pool in slot order: with 15 on hand, two slots of 10 get 10
        // and 5. A negative pool gives 0.
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(s.authorized, p->on_hand));
        s.count = uint32_t(n);
        p->on_hand = saturate(p->on_hand - n);
    }
    count_rule(rule_kind::reconstruction);
    u.target_x = x;
    u.target_y = y;
    u.flags |= UNIT_FLAG_RECONSTITUTED;
    mark_unit_not_airborne(w, unit);
    show_debug_progress_text(format_text("%s -> %d,%d.", name.c_str(), x, y));
    return 1;
}

}  // namespace

int try_reconstruct_unit(World& w, int unit, int delay, int restricted)
{
    return reconstruct_unit(w, unit, delay, restricted, nullptr);
}

void process_replacements(World& w)
{
    if (w.current_turn() == 0)
        return;
    notify(ReplacementsBox{});
    for (int f = 0; f < FORCE_COUNT; ++f) {
        const text132 name = format_forces_name(w, f);
        notify(ReplacementsText{f, format_text("%s %s", "Checking replacements:", name.c_str()).c_str()});
    }
    progress_row icons;
    const int turn = w.current_turn();

    // Pools
    for (int f = 0; f < FORCE_COUNT; ++f) {
        // Both end turns count: begin 3 and end 5 add the rate three times.
        for (replacement_entry& r : w.replacements[f])
            if (r.begin_turn <= turn && turn <= r.end_turn)
                r.on_hand = saturate(int64_t(r.on_hand) + r.rate);
        icons.next(f);
    }

    // Shortfall of the supplied units on the map, signed
    std::vector<int64_t> shortfall(std::size_t(FORCE_COUNT) * EQUIPMENT_TYPE_COUNT, 0);
    auto at = [](int f, uint32_t type) { return std::size_t(f) * EQUIPMENT_TYPE_COUNT + type; };
    // One test picks the units for both the shortfall and the hand-out, so cover is measured on
    // the units that draw from the pool.
    auto receives = [&](int unit) { return is_unit_alive(w, unit, 1) && (w.units[unit].flags & UNIT_FLAG_SUPPLIED); };
    for (int unit = 0; unit < MAX_UNITS; ++unit) {
        if (!receives(unit))
            continue;
        for (const equipment_slot& s : w.units[unit].equipment)
            if (is_equipment_type_valid(int(s.type)))
                shortfall[at(unit / UNITS_PER_FORCE, s.type)] += int64_t(s.authorized) - int64_t(s.count);
    }
    icons.next(0);
    icons.next(1);

    // Cover in percent
    std::vector<int> cover(std::size_t(FORCE_COUNT) * EQUIPMENT_TYPE_COUNT, 0);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        // 30 on hand against a need of 40 gives 75. A negative need gives 1, and a zero need
        // leaves 0, which no roll can meet.
        for (uint32_t t = 0; t < uint32_t(EQUIPMENT_TYPE_COUNT); ++t)
            if (int64_t need = shortfall[at(f, t)]; need != 0)
                cover[at(f, t)] = clamp_int(saturate(int64_t(w.replacements[f][t].on_hand) * 100 / need), 1, 100);
        icons.next(f);
    }

    // Distribution
    for (int f = 0; f < FORCE_COUNT; ++f) {
        const bool computer = is_force_computer_controlled(w, f) != 0;
        // A random start, wrapping round, keeps low unit numbers from always reaching the pool
        // first.
        const int start = random_in_range(0, UNITS_PER_FORCE - 1);
        for (int i = 0; i < UNITS_PER_FORCE; ++i) {
            const int unit = f * UNITS_PER_FORCE + (start + i) % UNITS_PER_FORCE;
            if (!receives(unit))
                continue;
            unit_record& u = w.units[unit];
            // Counted before anything is added, so the veteran test compares new items with the
            // old strength.
            const int64_t total = item_count(u);
            int64_t got = 0;
            for (equipment_slot& s : u.equipment) {
                replacement_entry* p = pool_of(w, f, s.type);
                if (!p)
                    continue;
                // Fixed before the loop, so each missing item gets one roll per turn and a failed
                // roll is not repeated.
                const int64_t need = int64_t(s.authorized) - int64_t(s.count);
                // With the pool empty the rest of the need draws and grants nothing.
                for (int64_t k = 0; k < need && p->on_hand > 0; ++k) {
                    if (random_in_range(1, 100) > cover[at(f, s.type)])
                        continue;
                    ++s.count;
                    ++got;
                    count_rule(rule_kind::replacement);
                    // A computer force sometimes gets an item without paying for it: at
                    // po_intelligence 1, about 11 in 100. The first roll is made for either kind
                    // of force, so keep the order of the conditions.
                    if (random_in_range(1, 100) <= 33 && computer && random_in_range(1, 3) <= w.po_intelligence)
                        continue;
                    --p->on_hand;
                }
            }
            // More than a third must be new: with 30 old items, 10 are too few and 11 lead to the
            // rolls.
            if (got > 0 && got * 3 > total) {
                const int fresh = random_in_range(1, saturate(got));  // drawn before the unit's total
                if (fresh >= random_in_range(1, std::max(1, saturate(total))))
                    set_unit_veteran(w, unit, 0);
            }
        }
        icons.next(f);
    }

    // Force strengths decide how freely the rebuilt units may re-enter
    int strength[FORCE_COUNT];
    // Summed after distribution, so the items just handed out count.
    for (int f = 0; f < FORCE_COUNT; ++f) {
        strength[f] = sum_force_strength(w, f, STRENGTH_CONTEXT_PLAIN);
        icons.next(f);
    }
    int restricted[FORCE_COUNT];
    // Restricted means more than one and a half times the other side's strength: 301 against 200
    // is, 300 is not.
    for (int f = 0; f < FORCE_COUNT; ++f)
        restricted[f] = int64_t(strength[f]) * 2 > int64_t(strength[1 - f]) * 3;

    // Reconstruction
    const int period = 56 / get_half_days_per_turn(w);
    std::optional<overland_areas> areas;
    if (!reference_mode)
        areas.emplace(w);
    const int start = random_in_range(0, MAX_UNITS - 1);
    for (int i = 0; i < MAX_UNITS; ++i) {
        const int unit = (start + i) % MAX_UNITS;
        // Drawn for every unit before its tests, so units that fail them use up a draw too. The
        // minimum of 1 covers a period shorter than a turn.
        const int delay = std::max(1, random_in_range(period / 4, period));
        const int f = unit / UNITS_PER_FORCE;
        if (reconstruct_unit(w, unit, delay, restricted[f], areas ? &*areas : nullptr)) {
            schedule_reconstructed_unit(w, unit, delay);
            icons.next(f);
        }
    }
    // The earlier steps drew five icons per force and each rebuilt unit adds one while there is
    // room; this fills the row.
    for (int f = 0; f < FORCE_COUNT; ++f)
        while (icons.drawn[f] < PROGRESS_ICONS)
            icons.next(f);
}
