/*
 * Decides which other formation of the same force the current unit should support, preferring
 * those whose objective paths run closest to its own formation's objectives. Paths and the ranked
 * candidate list are cached and keyed on the move serial, so that serial must change with each
 * computer move. Path building runs under a guard that puts the shared route back afterwards.
 */
#include "opponent/supported_formation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "opponent/po_log.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/ordering.h"
#include "world/unit_types.h"

namespace {

// Also the value given to excluded candidates in choose_supported_formation, so changing it
// affects the ranking as well as the path length.
constexpr int PATH_POINT_LIMIT = 16575;
// The most one objective can add to a similarity sum, and what it adds when the other path is
// empty.
constexpr int NO_PATH_DISTANCE = 425;

bool inside_map(const World& w, int x, int y)
{
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

// A formation's path, valid for one computer move of one world and for the
// objectives and map bounds it was built from.
struct cached_path {
    const World* world = nullptr;
    // No lookup matches a fresh entry, because its world pointer is null.
    int32_t serial = -1;
    int32_t max_x = -1, max_y = -1;
    std::array<hex_pos, FORMATION_OBJECTIVES> objectives{};
    std::vector<hex_pos> points;
};
std::array<std::array<cached_path, FORMATIONS_PER_FORCE>, FORCE_COUNT>& path_cache()
{
    // Allocated once and never freed, so no destructor runs for it at program exit.
    static auto* cache = new std::array<std::array<cached_path, FORMATIONS_PER_FORCE>, FORCE_COUNT>();
    return *cache;
}

// The candidate list of one formation of one force, for one computer move.
struct candidate_cache {
    // Holds a single list, so asking for another formation replaces it.
    const World* world = nullptr;
    int32_t serial = -1;
    int32_t turn = -1;
    int32_t force = -1;
    int32_t formation = NO_FORMATION;
    int32_t count = 1;
    std::array<support_candidate, FORMATIONS_PER_FORCE> entries{};
};
candidate_cache& candidates()
{
    static candidate_cache cache;
    return cache;
}

void build_path(World& w, const formation_record& f, std::vector<hex_pos>& points)
{
    points.clear();
    bool first = true;
    for (int k = 0; k + 1 < FORMATION_OBJECTIVES; ++k) {
        const formation_objective& a = f.objectives[k];
        const formation_objective& b = f.objectives[k + 1];
        // A pair with either end off the map adds no points.
        if (!inside_map(w, a.x, a.y) || !inside_map(w, b.x, b.y))
            continue;
        const std::vector<hex_pos> line = get_hex_line_points(w, a.x, a.y, b.x, b.y);
        // Later segments skip their first point, which is the end of the segment before: A to B,
        // then B to C, lists B once.
        for (std::size_t i = first ? 0 : 1; i < line.size() && int(points.size()) < PATH_POINT_LIMIT; ++i)
            points.push_back(line[i]);
        first = false;
    }
}

}  // namespace

// Copies the shared route and its owner; the destructor writes both back, so planning done within
// this object's lifetime leaves no trace in them.
kept_route::kept_route(World& w) : w_(w), owner_(w.route_owner) { std::memcpy(steps_, w.route, sizeof steps_); }

kept_route::~kept_route()
{
    std::memcpy(w_.route, steps_, sizeof steps_);
    w_.route_owner = owner_;
}

// The returned reference points into the cache, and a later call for the same formation may
// rebuild its contents. Invalid indices give an empty path.
const std::vector<hex_pos>& get_objective_path(World& w, int force, int formation)
{
    static const std::vector<hex_pos> none;
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return none;
    const formation_record& f = w.formations[force][formation];
    std::array<hex_pos, FORMATION_OBJECTIVES> objectives;
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k)
        objectives[k] = {f.objectives[k].x, f.objectives[k].y};
    cached_path& c = path_cache()[force][formation];
    const int32_t serial = opponent_state().po_move_serial;
    // The objectives and map bounds are compared as well as the serial, so changing them in
    // mid-move forces a rebuild.
    if (c.world == &w && c.serial == serial && c.max_x == w.map_max_x && c.max_y == w.map_max_y &&
        c.objectives == objectives)
        return c.points;
    {
        kept_route keep(w);
        build_path(w, f, c.points);
    }
    c.world = &w;
    c.serial = serial;
    c.max_x = w.map_max_x;
    c.max_y = w.map_max_y;
    c.objectives = objectives;
    return c.points;
}

// Adds up, for each on-map objective of formation_a, the distance to the nearest point of
// formation_b's path; lower means closer. Distances of 0, 2 and 5 give 7. Swapping the formations
// can change the result, as only the second one's path is used.
int get_path_similarity(World& w, int formation_a, int formation_b)
{
    const int force = w.current_force;
    if (force < 0 || force >= FORCE_COUNT || formation_a < 0 || formation_a >= FORMATIONS_PER_FORCE)
        return 0;
    const std::vector<hex_pos>& path = get_objective_path(w, force, formation_b);
    int sum = 0;
    for (const formation_objective& o : w.formations[force][formation_a].objectives) {
        if (!inside_map(w, o.x, o.y))
            continue;
        int best = NO_PATH_DISTANCE;
        for (const hex_pos& p : path) {
            if (best == 0)
                break;
            best = std::min(best, get_effective_distance(w, o.x, o.y, p.x, p.y));
        }
        sum += best;
    }
    return sum;
}

int compare_support_candidates(const support_candidate& a, const support_candidate& b)
{
    return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
}

// Spreads the units of one formation over its best two or three candidates. Returning the current
// formation means it supports no other.
int choose_supported_formation(World& w)
{
    const int force = w.current_force, current = w.current_formation;
    if (force < 0 || force >= FORCE_COUNT || current < 0 || current >= FORMATIONS_PER_FORCE)
        return current;
    candidate_cache& c = candidates();
    const int32_t serial = opponent_state().po_move_serial;
    // The list lasts for the whole move of this formation, so losses suffered meanwhile do not
    // change it.
    if (c.world != &w || c.serial != serial || c.turn != w.calendar.current_turn || c.force != force ||
        c.formation != current) {
        c.world = &w;
        c.serial = serial;
        c.turn = w.calendar.current_turn;
        c.force = force;
        c.formation = current;
        c.count = 0;
        // A formation made mostly of support units supports nobody.
        int support = 0, others = 0;
        for (int32_t unit : w.formations[force][current].units) {
            if (!is_unit_alive(w, unit, 1))
                continue;
            if (is_support_unit(w, unit))
                ++support;
            else
                ++others;
        }
        // Support units must number fewer than three times the others: 5 against 2 passes, 6
        // against 2 does not. With no living units 0 < 0 fails as well.
        const bool may_support = support < 3 * others;
        for (int f = 0; f < FORMATIONS_PER_FORCE; ++f) {
            // Excluded formations keep a placeholder, so the whole array can be sorted with real
            // candidates carrying their own values.
            c.entries[f] = {NO_FORMATION, PATH_POINT_LIMIT};
            if (f == current || !may_support || !is_formation_alive(w, force, f, 1) ||
                w.formations[force][f].orders == FORMATION_ORDERS_INDEPENDENT)
                continue;
            c.entries[f] = {f, get_path_similarity(w, current, f)};
            c.count = std::min(c.count + 1, 3);
        }
        sort_by_key(std::span<support_candidate>(c.entries), [](const support_candidate& e) { return e.value; });
        // Drops candidates more than twice as far as the best: values 10, 18 and 25 leave two,
        // since 25 exceeds 20.
        for (int i = 1; i <= 2; ++i)
            if (c.entries[i].value > 2 * c.entries[0].value)
                --c.count;
    }
    if (c.count < 2)
        return current;
    // The unit index picks the candidate, so the choice is repeatable: with two left, even units
    // take the first and odd units the second.
    const support_candidate& chosen = c.entries[w.current_unit % c.count];
    write_po_log_line(w, po_format("PO unit %s will support formation %s. Path similarity value=%d.",
                                   po_unit_name(w, w.current_unit).c_str(),
                                   std::string(field_text(w.formations[force][chosen.formation].name)).c_str(),
                                   chosen.value));
    return chosen.formation;
}

// Empties the paths that get_objective_path handed out by reference, so none should be in use
// across this call.
void reset_supported_formation_cache()
{
    candidates() = candidate_cache{};
    for (auto& force : path_cache())
        for (cached_path& p : force)
            p = cached_path{};
}
