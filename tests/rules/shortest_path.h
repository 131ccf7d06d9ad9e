// An independent shortest path over the step costs (Dijkstra), to check the route
// planner against in tests.
#pragma once

#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/geometry.h"
#include "world/world.h"

// The cheapest cost of moving `unit` from (x0, y0) to (x1, y1) inside the map, stepping
// only where get_step_cost (without the enemy check) answers below the enemy-hex code.
inline int shortest_step_cost(const World& w, int x0, int y0, int x1, int y1, int unit)
{
    std::vector<int> dist(MAP_CELLS, 1 << 30);
    using item = std::pair<int, int>;
    std::priority_queue<item, std::vector<item>, std::greater<>> q;
    dist[hex_index(x0, y0)] = 0;
    q.push({0, hex_index(x0, y0)});
    while (!q.empty()) {
        auto [d, i] = q.top();
        q.pop();
        if (d != dist[i])
            continue;
        int x = i / MAP_SIZE, y = i % MAP_SIZE;
        for (hex_pos n : get_hex_neighbours(x, y)) {
            if (n.x < 0 || n.y < 0 || n.x > w.map_max_x || n.y > w.map_max_y)
                continue;
            int c = get_step_cost(w, x, y, n.x, n.y, unit, 0, 0, 0);
            if (c >= ROUTE_ENEMY_HEX)
                continue;
            int j = hex_index(n.x, n.y);
            if (d + c < dist[j]) {
                dist[j] = d + c;
                q.push({d + c, j});
            }
        }
    }
    return dist[hex_index(x1, y1)];
}
