/*
 * Turns readiness, proficiency and force shock into a percentage, shifts it by the computer's
 * handicap and rolls against the result.
 */
#include "rules/effectiveness.h"

#include <cstdint>

#include "world/helpers.h"
#include "world/oob.h"
#include "world/strength.h"
#include "world/unit_types.h"

int get_unit_effectiveness(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const int force = get_unit_side(unit);
    // As the rules have it: ground units take the air shock, air units the shock.
    const int64_t shock = is_air_unit(w, unit) ? get_force_shock(w, force) : get_force_air_shock(w, force);
    const unit_record& u = w.units[unit];
    // Proficiency weighs twice as much as readiness: shock 100, readiness 60 and proficiency 75
    // give 100 * 210 / 300 = 70.
    int64_t e = shock * (int64_t(u.readiness) + 2 * int64_t(u.proficiency)) / 300;
    return e < 10 ? 10 : e > 100 ? 100 : int(e);
}

int get_unit_effectiveness_chance(const World& w, int unit)
{
    const int e = get_unit_effectiveness(w, unit);
    if (is_unit_alive(w, unit, 0) && e == 100)
        return 100;
    const int force = get_unit_side(unit);
    const int handicap = w.po_handicap;
    // With handicap 2 a computer unit's 70 becomes 84, and 70 for its human opponent becomes 56. A
    // result above 100 passes any roll.
    if (is_force_computer_controlled(w, force))
        return int(int64_t(e) * (handicap + 10) / 10);
    if (is_force_computer_controlled(w, 1 - force))
        return int(int64_t(e) * (10 - handicap) / 10);
    return e;
}

int roll_unit_effectiveness(const World& w, int unit)
{
    const int r = random_in_range(1, 100);
    return is_unit_alive(w, unit, 0) && r <= get_unit_effectiveness_chance(w, unit);
}
