#include "rules/command.h"

#include <algorithm>

#include "world/oob.h"

namespace {

int scope_view(uint32_t scope, uint32_t icon_a, uint32_t icon_b)
{
    const bool same_army = icon_a / 128 == icon_b / 128;
    const bool same_group = icon_a / 640 == icon_b / 640;
    switch (scope) {
    case SUPPORT_SCOPE_INTERNAL: return same_army ? 1 : 2;
    case SUPPORT_SCOPE_ARMY: return same_army ? 0 : same_group ? 1 : 2;
    case SUPPORT_SCOPE_FORCE: return same_group ? 0 : 1;
    case SUPPORT_SCOPE_FREE: return 0;
    default: return 2;
    }
}

}  // namespace

int get_command_coordination(const World& w, int a, int b)
{
    if (!is_unit_alive(w, a, 0) || !is_unit_alive(w, b, 0))
        return 2;
    const int fa = get_unit_formation(w, a);
    const int fb = get_unit_formation(w, b);
    if (fa != NO_FORMATION && fa == fb && a / UNITS_PER_FORCE == b / UNITS_PER_FORCE)
        return 0;
    // Both scopes come from a's force; a unit outside every formation has none.
    const int force = a / UNITS_PER_FORCE;
    const uint32_t ia = w.units[a].icon, ib = w.units[b].icon;
    const int va = fa == NO_FORMATION ? 2 : scope_view(w.formations[force][fa].support_scope, ia, ib);
    const int vb = fb == NO_FORMATION ? 2 : scope_view(w.formations[force][fb].support_scope, ia, ib);
    return std::min(va, vb);
}
