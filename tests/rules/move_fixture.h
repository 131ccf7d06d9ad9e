// Shared setup of the movement, transport, divide and deployment tests: equipment
// types picked by their flags, mild weather, full shock and the combat hooks of
// the move at their defaults.
#pragma once

#include "rules/move_display.h"
#include "rules/move_hooks.h"
#include "rules/movement.h"
#include "rules_fixture.h"
#include "world/unit_types.h"

inline constexpr int INFANTRY = 10;  // a ground unit type that is no headquarters
inline constexpr int PARATROOPS = 34;
inline constexpr int HEADQUARTERS = 0;
inline constexpr int SHIP = 65;
inline constexpr int AIRCRAFT = 40;

class MoveTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        reset_move_combat_hooks();
        reset_shown_route();
        move_sound_played() = 0;
        // A rifle squad: foot soldiers and nothing else.
        foot = find_type([](uint32_t f) { return f == (EQUIPMENT_FLAG_ACTIVE | EQUIPMENT_FLAG_SLOW); });
        fixed = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_FIXED) && !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP));
        });
        carrier = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER) != 0; });
        carrier_plane = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER_BASED) != 0; });
        ASSERT_GE(foot, 0);
        ASSERT_GE(fixed, 0);
        ASSERT_GE(carrier, 0);
        ASSERT_GE(carrier_plane, 0);
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        for (weather_zone& z : w.weather_zones)
            z.temperature = 5;
        w.current_force = 0;
    }
    void TearDown() override
    {
        reset_move_combat_hooks();
        reset_shown_route();
        RulesTest::TearDown();
    }

    // An infantry unit (its own parent) with points to spare, on top of (x, y).
    int soldier(int unit, int x, int y, uint32_t n = 10, int icon = INFANTRY)
    {
        add_unit(unit, icon, {{foot, n}}, x, y);
        unit_record& u = w.units[unit];
        u.parent = unit;
        u.movement_left = u.movement_full = 100;
        return unit;
    }
    void paint(int x, int y, int kind, uint8_t mask = HEXSIDE_ALL | TERRAIN_WHOLE_HEX)
    {
        at(x, y).set_terrain(kind, mask);
    }
    void own(int x, int y, int force)
    {
        at(x, y).conditions = uint8_t((at(x, y).conditions & ~HEX_OWNER_FORCE2) | (force ? HEX_OWNER_FORCE2 : 0));
    }
    // A hand-made route from (x, y) straight down the column, `steps` steps long.
    void column_route(int x, int y, int steps)
    {
        for (int k = 0; k <= steps; ++k)
            w.route[k] = {x, y + k, k ? 1 : 0};
        w.route[steps + 1] = {NO_LOCATION, NO_LOCATION, ROUTE_IMPASSABLE};
    }
    bool stands_at(int unit, int x, int y) const { return w.units[unit].x == x && w.units[unit].y == y; }

    int foot = -1, fixed = -1, carrier = -1, carrier_plane = -1;
};
