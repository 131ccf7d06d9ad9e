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
    return get_command_coordination_in(w, a, b, get_unit_formation(w, a), get_unit_formation(w, b));
}

void collect_unit_formations(const World& w, unit_formations& out)
{
    for (int16_t& f : out.of)
        f = int16_t(NO_FORMATION);
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int n = FORMATIONS_PER_FORCE - 1; n >= 0; --n)
            for (int32_t slot : w.formations[force][n].units)
                if (slot >= force * UNITS_PER_FORCE && slot < (force + 1) * UNITS_PER_FORCE)
                    out.of[slot] = int16_t(n);
}

int get_command_coordination_in(const World& w, int a, int b, int fa, int fb)
{
    if (!is_unit_alive(w, a, 0) || !is_unit_alive(w, b, 0))
        return 2;
    fa = fa >= 0 && fa < FORMATIONS_PER_FORCE ? fa : NO_FORMATION;
    fb = fb >= 0 && fb < FORMATIONS_PER_FORCE ? fb : NO_FORMATION;
    if (fa != NO_FORMATION && fa == fb && a / UNITS_PER_FORCE == b / UNITS_PER_FORCE)
        return 0;
    // Both scopes come from a's force; a unit outside every formation has none.
    const int force = a / UNITS_PER_FORCE;
    const uint32_t ia = w.units[a].icon, ib = w.units[b].icon;
    const int va = fa == NO_FORMATION ? 2 : scope_view(w.formations[force][fa].support_scope, ia, ib);
    const int vb = fb == NO_FORMATION ? 2 : scope_view(w.formations[force][fb].support_scope, ia, ib);
    return std::min(va, vb);
}
