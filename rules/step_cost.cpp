#include "rules/step_cost.h"

#include <cstdint>

#include "world/stacks.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"

namespace {

constexpr uint32_t VEHICLE_FLAGS = EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_TRANSPORT;

int64_t count_vehicles(const World& w, int unit)
{
    int64_t v = 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (equipment_flags(s.type) & VEHICLE_FLAGS)
            v += s.count;
    return v;
}

}  // namespace

int get_road_congestion(const World& w, int x, int y, int unit)
{
    int64_t vehicles = 0;
    int loaded = 0;
    auto add = [&](int u) {
        int64_t n = count_vehicles(w, u);
        vehicles += n;
        loaded += n > 0;
    };
    for (int u : walk_hex_stack(w, x, y))
        add(u);
    if (is_unit_alive(w, unit, 1))
        add(unit);
    int64_t limit = get_stacking_limit(w);
    if (loaded < 2 || vehicles <= limit)
        return 1;
    int64_t g = (vehicles + limit / 2) / limit;
    return g > 3 ? 3 : int(g);
}
