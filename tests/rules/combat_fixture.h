// The combat tests' fixture: the rules fixture with the equipment kinds combat tells
// apart, both forces' shock at 100, every hex in view of both forces, and units
// placed in ready formations.
#pragma once

#include <string_view>

#include "rules_fixture.h"
#include "world/stacks.h"
#include "world/unit_types.h"

// While it lives, the draws that movement makes on the way (wear, spotting,
// interdiction rolls) take the top of their range, which wears, spots and strikes
// nothing; every other draw goes to the script installed before it (a
// ScriptedDraws), so a test scripts only the draws of the combat rules.
class MovementDrawsAside {
public:
    MovementDrawsAside() : inner_(runtime_random().script)
    {
        runtime_random().script = [this](int lo, int hi, const draw_site& site) {
            const std::string_view file = site.file ? site.file : "";
            if (file.ends_with("rules/movement.cpp") || file.ends_with("rules/fog.cpp") ||
                file.ends_with("rules/transport.cpp"))
                return hi;
            return inner_ ? inner_(lo, hi, site) : lo;
        };
    }
    ~MovementDrawsAside() { runtime_random().script = inner_; }
    MovementDrawsAside(const MovementDrawsAside&) = delete;
    MovementDrawsAside& operator=(const MovementDrawsAside&) = delete;

private:
    random_draw_script inner_;
};

class CombatTest : public RulesTest {
protected:
    // Counter types (icon % 128).
    static constexpr int INFANTRY = 2;
    static constexpr int ARMOR = 3;
    static constexpr int ARTILLERY = 16;
    static constexpr int HQ = 0;
    static constexpr int COASTAL = 62;
    static constexpr int AIR = 40;
    static constexpr int NAVAL = 74;
    // Icon of the second force (colour group 1): type + 640.
    static constexpr int SECOND = 640;

    int soft = -1, passive = -1, armored = -1, low_aircraft = -1, high_aircraft = -1, ship = -1, gun = -1,
        carrier_aircraft = -1, carrier = -1, bomber = -1, fighter = -1;

    void SetUp() override
    {
        RulesTest::SetUp();
        const auto plain = [](uint32_t f) {
            return !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_FIXED |
                          EQUIPMENT_FLAG_NEEDS_TRANSPORT | EQUIPMENT_FLAG_RANGE | EQUIPMENT_FLAG_RAIL_BOUND));
        };
        soft = find_type(
            [&](uint32_t f) { return plain(f) && (f & EQUIPMENT_FLAG_ACTIVE) && !(f & EQUIPMENT_FLAG_ARMORED); });
        passive =
            find_type([&](uint32_t f) { return plain(f) && !(f & (EQUIPMENT_FLAG_ACTIVE | EQUIPMENT_FLAG_ARMORED)); });
        armored = find_type(
            [&](uint32_t f) { return plain(f) && (f & EQUIPMENT_FLAG_ACTIVE) && (f & EQUIPMENT_FLAG_ARMORED); });
        low_aircraft = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAGS_AIRCRAFT) == EQUIPMENT_FLAG_AIRCRAFT_LOW && !(f & EQUIPMENT_FLAG_CARRIER_BASED);
        });
        high_aircraft = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAGS_AIRCRAFT) == EQUIPMENT_FLAG_AIRCRAFT_HIGH &&
                   !(f & EQUIPMENT_FLAG_CARRIER_BASED);
        });
        carrier_aircraft =
            find_type([](uint32_t f) { return (f & EQUIPMENT_FLAGS_AIRCRAFT) && (f & EQUIPMENT_FLAG_CARRIER_BASED); });
        ship = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_WARSHIP) && !(f & EQUIPMENT_FLAG_CARRIER); });
        carrier = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER) != 0; });
        // The longest-ranged gun, and a bomber and a fighter.
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
            const equipment_type& e = equipment_types[t];
            if (!is_equipment_type_valid(t))
                continue;
            if ((e.flags & EQUIPMENT_FLAG_RANGE) &&
                !(e.flags & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_FIXED |
                             EQUIPMENT_FLAG_NEEDS_TRANSPORT | EQUIPMENT_FLAG_RAIL_BOUND)) &&
                e.anti_personnel > 0 && (gun < 0 || e.range_km > equipment_types[gun].range_km))
                gun = t;
            if ((e.flags & EQUIPMENT_FLAG_AIRCRAFT_LOW) && (e.flags & EQUIPMENT_FLAG_RANGE) &&
                !(e.flags & EQUIPMENT_FLAG_CARRIER_BASED) && e.anti_personnel > 0 && e.range_km >= 50 && bomber < 0)
                bomber = t;
            if ((e.flags & EQUIPMENT_FLAGS_AIRCRAFT) && (e.flags & EQUIPMENT_FLAG_ACTIVE) &&
                (e.flags & EQUIPMENT_FLAG_RANGE) && !(e.flags & EQUIPMENT_FLAG_CARRIER_BASED) && e.anti_air > 0 &&
                e.range_km >= 50 && fighter < 0)
                fighter = t;
        }
        ASSERT_TRUE(soft >= 0 && passive >= 0 && armored >= 0 && low_aircraft >= 0 && high_aircraft >= 0 && ship >= 0 &&
                    gun >= 0 && carrier_aircraft >= 0 && carrier >= 0 && bomber >= 0 && fighter >= 0);
        for (int f = 0; f < FORCE_COUNT; ++f) {
            w.shock[f] = w.air_shock[f] = 100;
            init_formation(w, f, 0);
            w.formations[f][0].status = FORMATION_STATUS_READY;
        }
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).visibility |= HEX_IN_VIEW_F1 | HEX_IN_VIEW_F2 | HEX_UNITS_SEEN_F1 | HEX_UNITS_SEEN_F2;
        w.current_force = 0;
    }

    // A unit of the first force (index below 2000) or the second, listed in its
    // force's formation 0.
    int add(int unit, int type, std::initializer_list<std::pair<int, uint32_t>> slots, int x, int y)
    {
        add_unit(unit, type + (unit >= UNITS_PER_FORCE ? SECOND : 0), slots, x, y);
        formation_record& f = w.formations[unit / UNITS_PER_FORCE][0];
        for (int32_t& slot : f.units)
            if (slot == unit)
                return unit;
        for (int32_t& slot : f.units)
            if (slot == NO_UNIT) {
                slot = unit;
                break;
            }
        if (x != NO_LOCATION)
            at(x, y).conditions = uint8_t((at(x, y).conditions & ~HEX_OWNER_FORCE2) | (unit >= UNITS_PER_FORCE));
        return unit;
    }

    void make_deep_water(int x, int y) { at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX | HEXSIDE_ALL); }

    std::vector<int> stack_at(int x, int y)
    {
        std::vector<int> v;
        for (int u : walk_hex_stack(w, x, y))
            v.push_back(u);
        return v;
    }
};
