// From which hex the current unit assaults, whether it joins an assault next to its
// objective, and spreading out to avoid crowding. Each takes the objective in and out.
// Also the ring scan and the best-score rule that the position searches share.
#pragma once

#include "opponent/state.h"
#include "world/geometry.h"
#include "world/world.h"

int plan_assault_move(World& w, objective_triple& target);
int deploy_for_specific_assault(World& w, objective_triple& target);
int deploy_for_assault_near(World& w, objective_triple& target);
int deploy_to_avoid_concentration(World& w, objective_triple& target);

// The specific-assault search skips, before their approach is planned, candidates
// whose score is below the best found (on by default; never while the log is open,
// so the log keeps every candidate's line). Off gives the plain reading.
void set_assault_deployment_pruning(bool enabled);

// Ring d around (x, y): the hexes of the block x - d..x + d (columns outer, rows
// inner, ascending) whose effective distance from (x, y) is exactly d, for d = 0..last.
// visit (x, y, d) returns false to end the scan, and scan_rings then returns false.
template <class Visit>
bool scan_rings(const World& w, int x, int y, int last, Visit&& visit)
{
    for (int d = 0; d <= last; ++d)
        for (int i = x - d; i <= x + d; ++i)
            for (int j = y - d; j <= y + d; ++j)
                if (get_effective_distance(w, x, y, i, j) == d && !visit(i, j, d))
                    return false;
    return true;
}

// The best of a scored search: a candidate replaces it when its score is greater,
// or equal and the coin (1..100 <= 50) says so. The score starts at 0, and a search
// whose best is still 0 found nothing. With keep_hex on the map, an equal score does
// not replace a best that stands on keep_hex (no coin is drawn).
struct scored_best {
    objective_triple hex = NO_OBJECTIVE;
    int score = 0;
    bool found() const { return score > 0; }
    void offer(objective_triple candidate, int candidate_score, objective_triple keep_hex = NO_OBJECTIVE);
};
