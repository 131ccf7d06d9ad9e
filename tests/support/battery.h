// What the determinism batteries record of a game, and how two games are compared:
// the world hash at the start of every force turn and the trace of every draw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "world/draw_trace.h"

// One force turn as a battery sees it at its start.
struct force_turn {
    int turn, force;
    uint64_t hash;
    std::size_t draws;  // draws made before it
};

// Empty when both runs agree from the given force turn and draw of `a` on; else the
// first force turn and the first draw where they part.
template <class Run>
std::string compare_battery_runs(const Run& a, const Run& b, std::size_t a_turn = 0, std::size_t a_draw = 0)
{
    std::ostringstream out;
    const std::size_t a_left = a.turns.size() - std::min(a.turns.size(), a_turn);
    for (std::size_t i = 0; i < std::min(a_left, b.turns.size()); ++i) {
        const force_turn& x = a.turns[a_turn + i];
        const force_turn& y = b.turns[i];
        if (x.turn != y.turn || x.force != y.force || x.hash != y.hash) {
            out << "force turn " << i << " (turn " << x.turn + 1 << ", force " << x.force + 1 << ") differs; ";
            break;
        }
    }
    if (a_left != b.turns.size())
        out << "force turns " << a_left << " against " << b.turns.size() << "; ";
    const std::vector<random_draw> tail(a.draws.begin() + std::ptrdiff_t(std::min(a_draw, a.draws.size())),
                                        a.draws.end());
    const std::string draw = describe_first_trace_difference(tail, b.draws);
    if (!out.str().empty() || !draw.empty())
        out << "first differing draw: " << (draw.empty() ? std::string("none") : draw);
    return out.str();
}
