// The formation whose objectives the current unit follows, by the similarity of
// objective paths; the paths themselves and the hex lines they are made of, read
// without disturbing the shared route.
#pragma once

#include <vector>

#include "opponent/state.h"
#include "world/geometry.h"
#include "world/world.h"

// Keeps the shared route and its claim, and puts both back when it goes: the hex
// lines of the objective paths are laid in the route table.
class kept_route {
public:
    explicit kept_route(World& w);
    ~kept_route();
    kept_route(const kept_route&) = delete;
    kept_route& operator=(const kept_route&) = delete;

private:
    World& w_;
    route_step steps_[ROUTE_CAPACITY];
    route_claim owner_;
};

// The formation's objective path: the hex lines between consecutive objectives on
// the map, joined (each line after the first from its second point), at most
// 16575 points. Built once per computer move and formation; the route is kept.
const std::vector<hex_pos>& get_objective_path(World& w, int force, int formation);

int get_path_similarity(World& w, int formation_a, int formation_b);

struct support_candidate {
    int32_t formation;
    int32_t value;
};
int compare_support_candidates(const support_candidate& a, const support_candidate& b);
int choose_supported_formation(World& w);

// The current force, formation and unit name records of the tables: the ground
// objective rules answer the unit's own hex (or none) otherwise.
inline bool has_current_formation(const World& w)
{
    return w.current_force >= 0 && w.current_force < FORCE_COUNT && w.current_formation >= 0 &&
           w.current_formation < FORMATIONS_PER_FORCE && w.current_unit >= 0 && w.current_unit < MAX_UNITS;
}
inline objective_triple own_hex_or_none(const World& w)
{
    return w.current_unit >= 0 && w.current_unit < MAX_UNITS ? own_hex_objective(w, w.current_unit) : NO_OBJECTIVE;
}

// Forgets the candidate list and the paths (a new game in the same program).
void reset_supported_formation_cache();
