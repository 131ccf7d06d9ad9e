// The rule queries the hex drawing asks through hooks (empty until the rules provide them);
// the view options it reads are in view_settings().
#pragma once

#include <cstdint>
#include <functional>

struct World;

struct HexDrawQueries {
    // Stacking density in percent of the hex with the unit added (4000: none); empty draws no mark.
    std::function<int(World& w, int x, int y, int unit, int low)> stacking_density;
    // Effective supply 0..100 of a force under an interdiction level; empty answers 0.
    std::function<int(const World& w, int force, int interdiction)> effective_supply;
};
HexDrawQueries& hex_draw_queries();
