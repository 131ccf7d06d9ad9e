// The map view options the hex drawing reads beyond those in view_settings(), and the rule
// queries it asks through hooks (empty until the rules provide them).
#pragma once

#include <cstdint>
#include <functional>

struct World;

struct MapViewOptions {
    int32_t unit_icon_view = 0;    // 1 strength numbers, 2 movement points
    int32_t place_names_view = 1;  // 0 off, 1 below units, 2 floating
    int32_t grid_view = 0;         // 0, 1
    int32_t weather_view = 0;      // 0 off, 2 floating
    int32_t objectives_view = 1;   // 1 in the terrain layer, 2 floating
    int32_t airfields_view = 1;    // 2 floating
    int32_t ports_view = 1;        // 2 floating
};
MapViewOptions& map_view_options();

struct HexDrawQueries {
    // Stacking density in percent of the hex with the unit added (4000: none); empty draws no mark.
    std::function<int(World& w, int x, int y, int unit, int low)> stacking_density;
    // Effective supply 0..100 of a force under an interdiction level; empty answers 0.
    std::function<int(const World& w, int force, int interdiction)> effective_supply;
};
HexDrawQueries& hex_draw_queries();
