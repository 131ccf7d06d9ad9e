// The rules tests' fixture: the smallest game-mode map (20 x 20) with the Environment
// option on, units made and stacked by hand, the world invariant after every rule
// call, and scripted draws of the game's generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>

#include "world/equipment.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/services.h"
#include "world_fixture.h"

// Answers the game's draws from a queue; every draw must come with the range the
// script expects, and the test fails on an unscripted draw or one left unused.
class ScriptedDraws {
public:
    ScriptedDraws()
    {
        runtime_random().script = [this](int lo, int hi, const draw_site& site) { return answer(lo, hi, site); };
    }
    ~ScriptedDraws()
    {
        runtime_random().script = nullptr;
        EXPECT_TRUE(queue_.empty()) << queue_.size() << " scripted draws left, the next " << queue_.front().lo << ".."
                                    << queue_.front().hi;
    }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    ScriptedDraws& then(int lo, int hi, int value)
    {
        queue_.push_back({lo, hi, value});
        return *this;
    }
    std::size_t left() const { return queue_.size(); }

private:
    struct step {
        int lo, hi, value;
    };
    int answer(int lo, int hi, const draw_site& site)
    {
        ++made_;
        if (queue_.empty()) {
            ADD_FAILURE() << "unscripted draw " << made_ << " " << lo << ".." << hi << " in " << site.function << ":"
                          << site.line;
            return lo;
        }
        step s = queue_.front();
        queue_.pop_front();
        EXPECT_TRUE(s.lo == lo && s.hi == hi)
            << "draw " << made_ << " in " << site.function << ":" << site.line << " asks " << lo << ".." << hi
            << ", the script has " << s.lo << ".." << s.hi;
        EXPECT_TRUE(s.value >= lo && s.value <= hi) << "scripted value " << s.value << " outside " << lo << ".." << hi;
        return s.value;
    }
    std::deque<step> queue_;
    int made_ = 0;
};

class RulesTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        runtime_random().script = nullptr;
        runtime_random().trace = nullptr;
        reset_scenario(w);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.map_max_x = w.map_max_y = 19;
        w.game_options[OPTION_ENVIRONMENT] = 1;
        w.computer_player = COMPUTER_NEITHER;
    }
    void TearDown() override
    {
        if (!damaged_on_purpose)
            expect_invariants();
        runtime_random().script = nullptr;
        runtime_random().trace = nullptr;
        WorldTest::TearDown();
    }

    hex_cell& at(int x, int y) { return w.map_hexes[hex_index(x, y)]; }
    // Every hex seen and in view by both forces.
    void see_everything()
    {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).visibility |= 0x0f;
    }

    // After every call of a rule that changes the world.
    void expect_invariants() { EXPECT_EQ(describe_findings(check_world_invariants(w)), ""); }
    // Set by a test that damages the world to try the rules' guards.
    bool damaged_on_purpose = false;

    // Unlinks a unit from the stack of its hex and takes it off the map.
    void take_off(int unit)
    {
        unit_record& u = w.units[unit];
        if (u.x >= 0 && u.x < MAP_SIZE && u.y >= 0 && u.y < MAP_SIZE) {
            int16_t& top = w.hex_stack_top[hex_index(u.x, u.y)];
            if (top == unit) {
                top = int16_t(u.next_in_hex);
            } else {
                for (int v = top; v != NO_UNIT; v = w.units[v].next_in_hex)
                    if (w.units[v].next_in_hex == unit) {
                        w.units[v].next_in_hex = u.next_in_hex;
                        break;
                    }
            }
        }
        u.x = u.y = NO_LOCATION;
        u.next_in_hex = NO_UNIT;
    }
    // Takes every unit of the hex off the map.
    void clear_hex(int x, int y)
    {
        while (w.hex_stack_top[hex_index(x, y)] != NO_UNIT)
            take_off(w.hex_stack_top[hex_index(x, y)]);
    }

    // The first valid equipment type whose flags pass the test.
    static int find_type(const std::function<bool(uint32_t)>& pred)
    {
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
            if (is_equipment_type_valid(t) && pred(equipment_types[t].flags))
                return t;
        return -1;
    }

    // A unit of the given counter type holding {type, count} slots, on top of the
    // hex's stack (not on the map for x 999).
    int add_unit(int unit, int icon, std::initializer_list<std::pair<int, uint32_t>> slots, int x, int y)
    {
        take_off(unit);
        init_unit(w, unit, 0);
        unit_record& u = w.units[unit];
        u.icon = uint32_t(icon);
        int i = 0;
        for (auto [type, count] : slots)
            u.equipment[i++] = {uint32_t(type), count, count};
        u.status = UNIT_STATUS_MOBILE;
        u.readiness = 100;
        u.proficiency = 100;
        u.supply = 100;
        u.movement_left = 10;
        u.x = x;
        u.y = y;
        if (x != NO_LOCATION) {
            int16_t& top = w.hex_stack_top[hex_index(x, y)];
            u.next_in_hex = top;
            top = int16_t(unit);
        }
        return unit;
    }
};
