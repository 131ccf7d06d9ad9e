// Long random sequences of deployment's commands, with the calendar's and the environment's
// and undo among them: after every step the world invariants hold, every unit is accounted
// for (alive as before, on the map exactly once in its hex's stack, or off it), no formation
// loses a member, every objective and supply point lies on the map, and the events stay.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "editor/calendar_editor.h"
#include "editor/deployment_mode.h"
#include "editor/environment_editor.h"
#include "editor_fixture.h"
#include "screens/unit_orders_popup.h"
#include "world/events.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/undo.h"

namespace {

using editor_test::add_foot_unit;

class DeploymentSequencesTest : public EditorWorldTest {
protected:
    void SetUp() override
    {
        EditorWorldTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
        set_map_size(w, 39, 29);
        std::mt19937 rng(3);
        for (int force = 0; force < FORCE_COUNT; ++force)
            for (int i = 0; i < 30; ++i) {
                const int unit = force * UNITS_PER_FORCE + i;
                int x = 0, y = 0;
                do {
                    x = int(rng() % 40);
                    y = int(rng() % 30);
                } while (w.hex_stack_top[hex_index(x, y)] != NO_UNIT);
                add_foot_unit(w, unit, i % 3 ? x : NO_LOCATION, y);
                w.formations[force][i / 4].units[i % 4] = unit;
            }
        for (int i = 0; i < 6; ++i) {
            w.events[i].trigger = EVENT_TRIGGER_TURN;
            w.events[i].effect = EVENT_EFFECT_STORMS;
            w.events[i].x = 3 + i;
            w.events[i].y = 4;
            w.events[i].probability = 100;
        }
        w.current_unit = 0;
        w.current_force = 0;
        w.current_formation = 0;
    }

    void expect_accounted(const World& before, int step)
    {
        SCOPED_TRACE(step);
        editor_test::expect_sound(w);
        int on_map = 0, in_stacks = 0;
        for (int u = 0; u < MAX_UNITS; ++u) {
            ASSERT_EQ(is_unit_alive(w, u, 0), is_unit_alive(before, u, 0)) << u;
            on_map += is_unit_alive(w, u, 1);
        }
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                in_stacks += walk_hex_stack(w, x, y).count;
        EXPECT_EQ(in_stacks, on_map);
        EXPECT_EQ(std::memcmp(w.events, before.events, sizeof w.events), 0);
        for (int force = 0; force < FORCE_COUNT; ++force) {
            for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
                const formation_record& f = w.formations[force][n];
                ASSERT_EQ(std::memcmp(f.units, before.formations[force][n].units, sizeof f.units), 0) << n;
                for (const formation_objective& o : f.objectives)
                    ASSERT_TRUE(o.x == NO_LOCATION || is_on_map(w, o.x, o.y)) << n;
            }
            for (const supply_point& p : w.supply_points[force])
                ASSERT_TRUE(p.x == NO_LOCATION || is_on_map(w, p.x, p.y));
        }
    }
};

TEST_F(DeploymentSequencesTest, NothingIsLostAcrossLongSequences)
{
    // Popups and prompts that the steps may raise answer dismissed or unchanged.
    HeadlessServices loose{false};
    install_services(&loose);
    auto before = make_world();
    std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));
    std::mt19937 rng(99);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int undone = 0, placed = 0;
    for (int step = 0; step < 1500 && !HasFatalFailure(); ++step) {
        const int x = pick(40), y = pick(30);
        switch (pick(12)) {
        case 0:
        case 1:
        case 2: {
            // Right clicks with a random action; Place Unit most often.
            const int action = pick(3) ? DEPLOY_PLACE_UNIT : pick(DEPLOY_MODE_COUNT);
            if (action == DEPLOY_PLACE_OBJECTIVE && !has_free_objective_slot(w, w.current_force, 0, 0))
                break;
            deployment_mode() = action;
            const int unit = w.current_unit;
            handle_map_hex_click(w, x, y, 1, {});
            placed += action == DEPLOY_PLACE_UNIT && is_unit_alive(w, unit, 1) && w.units[unit].x == x;
            break;
        }
        case 3: handle_map_hex_click(w, x, y, 0, {}); break;  // turn a stack over, or step the action
        case 4: remove_all_units(w, 1 + pick(5)); break;
        case 5: auto_ownership(w); break;
        case 6: {
            // Another unit, of either force, becomes current.
            const int unit = pick(2) * UNITS_PER_FORCE + pick(30);
            select_unit(w, find_next_unit(w, unit, pick(2) ? 1 : -1, 0), 0);
            break;
        }
        case 7: toggle_hex_ownership_at(w, x, y); break;
        case 8:
            if (pick(2))
                cycle_turn_length(w);
            else
                set_calendar_start(w, 1 + pick(31), 1 + pick(12), 1901 + pick(55));
            break;
        case 9:
            if (pick(2))
                cycle_environment_value(w, pick(ENVIRONMENT_ROW_COUNT));
            else
                cycle_zone_weather(w, pick(3), pick(ZONE_ROW_COUNT));
            break;
        default:
            undo_last_action(w, 0);
            ++undone;
            break;
        }
        expect_accounted(*before, step);
    }
    install_services(&svc);
    deployment_mode() = DEPLOY_PLACE_UNIT;
    EXPECT_GT(placed, 30);
    EXPECT_GT(undone, 100);
}

}  // namespace
