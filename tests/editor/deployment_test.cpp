// Deployment mode on the world: the help line and cursor of each action, placing units
// against the placement rules, the formation steps and the first unit of a formation (an
// inconsistency is logged, never fatal), removing all units for each answer of the box,
// automatic ownership against the plain ring search on random maps, and ownership changes
// that leave entrenchment alone.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/deployment_mode.h"
#include "editor_fixture.h"
#include "rules/supply.h"
#include "screens/unit_orders_popup.h"
#include "world/oob.h"
#include "world/oob_check.h"
#include "world/ownership.h"
#include "world/undo.h"

namespace {

using editor_test::add_foot_unit;
using editor_test::expect_sound;

class DeploymentTest : public EditorWorldTest {
protected:
    void SetUp() override
    {
        EditorWorldTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
        set_field_text(w.units[5].name, "Alpha");
        set_field_text(w.units[6].name, "Bravo");
        set_field_text(w.units[7].name, "Charlie");
        add_foot_unit(w, 5, 4, 4);
        add_foot_unit(w, 6, 4, 4);  // on top of 5
        add_foot_unit(w, 7, NO_LOCATION, 0);
        add_foot_unit(w, 2000, 10, 10);
        w.formations[0][0].units[0] = 5;
        w.formations[0][0].units[1] = 6;
        w.formations[0][0].units[2] = 7;
        w.formations[1][0].units[0] = 2000;
        w.current_force = 0;
        w.current_formation = 0;
        w.unsaved_changes = 0;
        w.undo_available = 0;
        deployment_mode() = DEPLOY_PLACE_UNIT;
    }
    void TearDown() override
    {
        deployment_mode() = DEPLOY_PLACE_UNIT;
        EditorWorldTest::TearDown();
    }
    DeploymentMapHelp help(int action, int x, int y) { return get_deployment_map_help(w, action, x, y); }
    // A right click on the hex with the action, as the map click gives it.
    int right_click(int action, int x, int y)
    {
        deployment_mode() = action;
        return handle_map_hex_click(w, x, y, 1, {});
    }
};

TEST_F(DeploymentTest, HelpAndCursorByAction)
{
    using C = plat::CursorId;
    w.current_unit = 7;  // off the map
    struct Case {
        int action, x, y;
        const char* help;
        C cursor;
    };
    const Case cases[] = {
        {DEPLOY_PLACE_UNIT, 2, 2, "Left click to change deployment mode. Right click to deploy: Charlie.",
         C::crosshair},
        {DEPLOY_PLACE_UNIT, 10, 10, "Left click to select: Unit.", C::finger},  // the enemy's hex: no placing
        {DEPLOY_PLACE_UNIT, 4, 4, "Left click to select: Bravo. Right click to deploy: Charlie.", C::crosshair},
        {DEPLOY_REMOVE_UNIT, 4, 4, "Left click to select: Bravo. Right click to undeploy: Bravo.", C::finger},
        {DEPLOY_REMOVE_UNIT, 2, 2, "Left click to change deployment mode.", C::null_pointer},
        {DEPLOY_PLACE_SUPPLY, 2, 2, "Left click to change deployment mode. Right click to place supply point.",
         C::crosshair},
        {DEPLOY_PLACE_OBJECTIVE, 2, 2, "Left click to change deployment mode. Right click to place objective 1.",
         C::crosshair},
        {DEPLOY_OBJECTIVE_VALUE, 2, 2, "Left click to change deployment mode.", C::null_pointer},
        {DEPLOY_REENTRY_POINT, 2, 2, "Left click to change deployment mode. Right click to place reentry point.",
         C::crosshair},
        {DEPLOY_TOGGLE_OWNERSHIP, 2, 2,
         "Left click to change deployment mode. Right click to change location ownership.", C::finger},
    };
    set_field_text(w.units[2000].name, "Unit");
    for (const Case& c : cases) {
        const DeploymentMapHelp h = help(c.action, c.x, c.y);
        EXPECT_EQ(h.help, c.help) << deployment_mode_name(c.action) << " at " << c.x << "," << c.y;
        EXPECT_EQ(h.cursor, c.cursor) << deployment_mode_name(c.action) << " at " << c.x << "," << c.y;
    }

    // The current unit on its own hex: a left click turns the stack to the unit below it.
    w.current_unit = 6;
    EXPECT_EQ(help(DEPLOY_PLACE_UNIT, 4, 4).help, "Left click to select: Alpha. Right click for options.");
    EXPECT_EQ(help(DEPLOY_PLACE_UNIT, 2, 2).help, "Left click to change deployment mode.");

    // Objectives number their slots from 1; with all 39 used nothing follows; on one of them
    // a right click offers the options, and any formation's objective takes a value.
    for (int k = 0; k < 38; ++k)
        w.formations[0][0].objectives[k] = {20, k % 30, 0};
    EXPECT_EQ(help(DEPLOY_PLACE_OBJECTIVE, 2, 2).help,
              "Left click to change deployment mode. Right click to place objective 39.");
    w.formations[0][0].objectives[38] = {21, 0, 0};
    EXPECT_EQ(help(DEPLOY_PLACE_OBJECTIVE, 2, 2).help, "Left click to change deployment mode.");
    EXPECT_EQ(help(DEPLOY_PLACE_OBJECTIVE, 20, 3).help,
              "Left click to change deployment mode. Right click for options.");
    EXPECT_EQ(help(DEPLOY_OBJECTIVE_VALUE, 21, 0).help,
              "Left click to change deployment mode. Right click to set objective value.");
    w.supply_points[0][0] = {2, 2, 0};
    EXPECT_EQ(help(DEPLOY_PLACE_SUPPLY, 2, 2).cursor, C::finger);
    // A hex that is not playable takes no reentry point.
    at(3, 3).flags |= HEX_NON_PLAYABLE;
    EXPECT_EQ(help(DEPLOY_REENTRY_POINT, 3, 3).help, "Left click to change deployment mode.");
}

TEST_F(DeploymentTest, PlacingFollowsThePlacementRules)
{
    // Deep water, an enemy hex, a full stack, a hex beyond the map's bounds: refused, and the
    // unit stays the current one off the map.
    at(1, 1).set_terrain(TERRAIN_DEEP_WATER, 0x40);
    for (int i = 0; i < STACK_WALK_LIMIT; ++i)
        add_foot_unit(w, 100 + i, 15, 15);
    struct Case {
        int x, y;
        const char* why;
    };
    for (const Case& c : {Case{1, 1, "water"}, Case{10, 10, "enemy"}, Case{15, 15, "full stack"},
                          Case{30, 5, "off the map"}, Case{-1, 5, "off the map"}}) {
        w.current_unit = 7;
        EXPECT_EQ(place_unit_and_advance(w, c.x, c.y, 7), 0) << c.why;
        EXPECT_FALSE(is_unit_alive(w, 7, 1)) << c.why;
        EXPECT_EQ(w.current_unit, 7) << c.why;
    }
    expect_sound(w);

    // A right click with Place Unit deploys the current unit and moves on to the next one
    // still off the map; the last one placed stays current.
    add_foot_unit(w, 9, NO_LOCATION, 0);
    w.formations[0][1].units[0] = 9;
    w.current_unit = 7;
    EXPECT_EQ(right_click(DEPLOY_PLACE_UNIT, 2, 2), 1);
    EXPECT_EQ(w.units[7].x, 2);
    EXPECT_EQ(w.units[7].target_x, NO_LOCATION);
    EXPECT_EQ(w.current_unit, 9);
    EXPECT_EQ(w.current_formation, 1);
    EXPECT_EQ(w.unsaved_changes, 1);
    EXPECT_EQ(right_click(DEPLOY_PLACE_UNIT, 2, 3), 1);
    EXPECT_EQ(w.units[9].y, 3);
    EXPECT_EQ(w.current_unit, 9);
    // Remove Unit takes the top one off and selects it; undo puts it back.
    EXPECT_EQ(right_click(DEPLOY_REMOVE_UNIT, 4, 4), 1);
    EXPECT_FALSE(is_unit_alive(w, 6, 1));
    EXPECT_EQ(w.current_unit, 6);
    expect_sound(w);
    undo_last_action(w, 0);
    EXPECT_EQ(w.units[6].x, 4);
    expect_sound(w);
}

TEST_F(DeploymentTest, FormationStepsAndAFormationWithoutUsableUnits)
{
    add_foot_unit(w, 20, NO_LOCATION, 0);
    w.formations[0][3].units[5] = 20;  // alive, off the map
    EXPECT_EQ(find_next_formation(w, 0, 0, 1, 0), 3);
    EXPECT_EQ(find_next_formation(w, 0, 0, 1, 1), 0);  // no other on the map
    EXPECT_EQ(find_next_formation(w, 0, 3, 1, 0), 0);  // wraps
    EXPECT_EQ(find_next_formation(w, 0, 0, -1, 0), 3);
    EXPECT_EQ(find_next_formation(w, 0, NO_FORMATION, 1, 0), 0);
    EXPECT_EQ(find_next_formation(w, 0, NO_FORMATION, -1, 0), 3);
    EXPECT_EQ(find_next_formation(w, 2, 0, 1, 0), 0);
    EXPECT_EQ(get_first_formation_unit(w, 0, 3, 0, 0), 20);
    EXPECT_EQ(get_first_formation_unit(w, 0, 400, 0, 0), NO_UNIT);

    // Asked for a unit on the map where the formation has none: logged, not fatal (the strict
    // services would throw on a fatal exit), and nothing selected.
    w.current_unit = 5;
    svc.clear();
    EXPECT_EQ(get_first_formation_unit(w, 0, 3, 1, 1), NO_UNIT);
    EXPECT_EQ(w.current_unit, 5);
    ASSERT_EQ(svc.notes.size(), 1u);
    EXPECT_NE(std::get<WriteLogLine>(svc.notes[0]).text.find("Selected formation has no valid units"),
              std::string::npos);
    EXPECT_EQ(get_first_formation_unit(w, 0, 3, 1, 0), NO_UNIT);
    EXPECT_EQ(svc.notes.size(), 1u);  // without an exit code nothing is logged
}

TEST_F(DeploymentTest, RemoveAllUnitsByTheBoxsAnswer)
{
    add_foot_unit(w, 2001, 11, 11);
    w.formations[1][0].units[1] = 2001;
    w.supply_points[0][0] = {3, 3, 0};
    w.supply_points[1][0] = {12, 12, 0};
    w.formations[0][0].objectives[0] = {5, 5, 2};
    w.formations[1][0].objectives[0] = {6, 6, 2};
    w.hex_stack_top[hex_index(20, 20)] = 2010;  // a stale entry of a dead unit
    const auto world_before = make_world();
    *world_before = w;
    struct Case {
        int answer;
        bool first_off, second_off;
        int invalid;
    };
    const Case cases[] = {
        {1, true, false, 0},
        {2, false, true, 1},
        {3, true, true, 1},
        {4, false, false, 0},  // Cancel
        {MESSAGE_BOX_ABORTED, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        w = *world_before;
        const RemoveUnitsResult r = remove_all_units(w, c.answer);
        EXPECT_EQ(r.edit.applied, c.first_off || c.second_off);
        EXPECT_EQ(r.invalid_stacks, c.invalid);
        EXPECT_EQ(w.unsaved_changes, r.edit.applied ? 1 : 0);
        EXPECT_EQ(w.undo_available, r.edit.applied ? 1 : 0);
        for (const int u : {5, 6}) {
            EXPECT_EQ(is_unit_alive(w, u, 1), !c.first_off) << u;
            EXPECT_EQ(w.units[u].status, c.first_off ? UNIT_STATUS_NOT_DEPLOYED : world_before->units[u].status);
        }
        for (const int u : {2000, 2001})
            EXPECT_EQ(is_unit_alive(w, u, 1), !c.second_off) << u;
        EXPECT_EQ(w.formations[0][0].objectives[0].x, c.first_off ? NO_LOCATION : 5);
        EXPECT_EQ(w.formations[1][0].objectives[0].x, c.second_off ? NO_LOCATION : 6);
        // Supply points belong to the map and stay.
        EXPECT_EQ(w.supply_points[0][0].x, 3);
        EXPECT_EQ(w.supply_points[1][0].x, 12);
        if (!r.edit.applied) {
            EXPECT_EQ(std::memcmp(w.units, world_before->units, sizeof w.units), 0);
            EXPECT_EQ(std::memcmp(w.hex_stack_top, world_before->hex_stack_top, sizeof w.hex_stack_top), 0);
        } else {
            if (c.second_off)  // the stale entry, of the second force, is gone
                expect_sound(w);
            undo_last_action(w, 0);
            EXPECT_EQ(std::memcmp(w.units, world_before->units, sizeof w.units), 0);
        }
    }
    // In deployment the last unit taken off (the lowest one) is the current unit.
    w = *world_before;
    remove_all_units(w, 1);
    EXPECT_EQ(w.current_unit, 5);
}

// A random small map: land with some water, extra distances, live and dead stack tops.
void random_map(World& w, std::mt19937& rng, int cols, int rows)
{
    reset_scenario(w);
    set_map_size(w, cols - 1, rows - 1);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y) {
            hex_cell& c = w.map_hexes[hex_index(x, y)];
            if (pick(6) == 0)
                c.set_terrain(TERRAIN_SHALLOW_WATER, 0x40);
            c.extra_distance = uint8_t(pick(4) == 0 ? pick(4) : 0);
            c.conditions = uint8_t(pick(2));
            c.entrenchment = uint8_t(pick(100));
        }
    const int units = pick(8);
    for (int i = 0; i < units; ++i) {
        const int force = pick(3) == 0 ? 1 : pick(2);
        const int unit = force * UNITS_PER_FORCE + i;
        int x = pick(cols), y = pick(rows);
        if (!is_hex_land(w, x, y))
            continue;
        editor_test::add_foot_unit(w, unit, NO_LOCATION, 0);
        if (!place_unit_in_hex(w, x, y, unit))
            w.units[unit].equipment[0] = {};
    }
    // Stale entries of dead units claim nothing.
    for (int i = pick(3); i > 0; --i)
        w.hex_stack_top[hex_index(pick(cols), pick(rows))] = int16_t(pick(2) * UNITS_PER_FORCE + 1500 + i);
}

TEST_F(DeploymentTest, AutomaticOwnershipEqualsThePlainReadingOnRandomMaps)
{
    std::mt19937 rng(2024);
    int ties = 0, seconds = 0, nobody = 0;
    // 50 maps of 20 x 20, then a few taller than wide and wider than tall.
    for (int map = 0; map < 56; ++map) {
        const bool small = map < 50;
        random_map(w, rng, small ? 20 : map % 2 ? 31 : 47, small ? 20 : map % 2 ? 47 : 31);
        const std::vector<uint8_t> fast = compute_auto_ownership(w);
        bool any_unit = false;
        for (int u = 0; u < MAX_UNITS && !any_unit; ++u)
            any_unit = is_unit_alive(w, u, 1);
        nobody += !any_unit;
        const int r = std::max(w.map_max_x, w.map_max_y) * 3 / 2;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                const int plain = get_auto_owner(w, x, y);
                ASSERT_EQ(int(fast[size_t(hex_index(x, y))]), plain) << "map " << map << " at " << x << "," << y;
                seconds += plain == 1;
                // Where both forces are equally near, the first force has it.
                if (small && plain == 0 && !is_unit_alive(w, get_hex_top_unit(w, x, y), 1)) {
                    const int d0 = find_nearest_unit_distance(w, x, y, 0, r, 0, 1);
                    ties += d0 < r && find_nearest_unit_distance(w, x, y, 1, r, 0, 1) == d0;
                }
            }
    }
    // The maps meet every branch: ties, hexes of the second force, maps without units.
    EXPECT_GT(ties, 0);
    EXPECT_GT(seconds, 0);
    EXPECT_GT(nobody, 0);
}

TEST_F(DeploymentTest, AutomaticOwnershipGivesLandToTheNearestAndKeepsEntrenchmentAndWater)
{
    // Only the second force on the map: every land hex within R is the second force's; the
    // first force's units off the map claim nothing.
    remove_all_units(w, 1);
    at(0, 0).set_terrain(TERRAIN_DEEP_WATER, 0x40);
    at(0, 0).conditions = 0;
    at(2, 2).entrenchment = 40;
    ASSERT_EQ(auto_ownership(w).applied, true);
    EXPECT_EQ(get_hex_owner(w, 2, 2), 1);
    EXPECT_EQ(get_hex_owner(w, 29, 29), 1);
    EXPECT_EQ(get_hex_owner(w, 0, 0), 0);  // water keeps its owner
    EXPECT_EQ(at(2, 2).entrenchment, 40);
    EXPECT_EQ(w.unsaved_changes, 1);

    // Both forces as near: the first force.
    reset_scenario(w);
    set_map_size(w, 9, 9);
    add_foot_unit(w, 1, 2, 4);
    add_foot_unit(w, 2001, 6, 4);
    auto_ownership(w);
    EXPECT_EQ(get_hex_owner(w, 4, 4), 0);
    EXPECT_EQ(get_hex_owner(w, 5, 4), 1);
    EXPECT_EQ(get_hex_owner(w, 6, 4), 1);
    EXPECT_EQ(get_hex_owner(w, 3, 4), 0);
    // A hex's extra distance counts at both ends.
    at(6, 4).extra_distance = 3;
    auto_ownership(w);
    EXPECT_EQ(get_hex_owner(w, 5, 4), 0);
    EXPECT_EQ(get_hex_owner(w, 6, 4), 1);  // its own unit holds it
}

TEST_F(DeploymentTest, TheObjectiveHexesOfAPassAreTheOnesEachHexFinds)
{
    std::mt19937 rng(8);
    for (int i = 0; i < 300; ++i) {
        formation_objective& o = w.formations[rng() % 2][rng() % FORMATIONS_PER_FORCE].objectives[rng() % 39];
        o = {int(rng() % 35), int(rng() % 35), 1};  // some beyond the map's bounds
    }
    w.formations[1][399].objectives[38] = {NO_LOCATION, 3, 0};
    const std::vector<bool> held = find_objective_hexes(w);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            ASSERT_EQ(held[size_t(hex_index(x, y))], is_objective_hex(w, x, y) != 0) << x << "," << y;
}

TEST_F(DeploymentTest, ToggleOwnershipChangesTheOwnerOnlyAndFollowsTheTopUnit)
{
    at(2, 2).entrenchment = 60;
    at(2, 2).conditions = 0;
    EXPECT_EQ(right_click(DEPLOY_TOGGLE_OWNERSHIP, 2, 2), 1);
    EXPECT_EQ(get_hex_owner(w, 2, 2), 1);
    EXPECT_EQ(right_click(DEPLOY_TOGGLE_OWNERSHIP, 2, 2), 1);
    EXPECT_EQ(get_hex_owner(w, 2, 2), 0);
    EXPECT_EQ(at(2, 2).entrenchment, 60);
    // A hex held by a unit goes to the unit's force and stays there.
    at(10, 10).conditions = 0;
    for (int i = 0; i < 2; ++i) {
        toggle_hex_ownership_at(w, 10, 10);
        EXPECT_EQ(get_hex_owner(w, 10, 10), 1);
    }
    EXPECT_EQ(toggle_hex_ownership_at(w, 31, 2), 0);  // off the map
    EXPECT_EQ(w.unsaved_changes, 1);
}

TEST_F(DeploymentTest, AUnitOutsideEveryFormationFailsTheCheckWithoutADialog)
{
    add_foot_unit(w, 30, NO_LOCATION, 0);
    // Strict services: an open dialog would throw.
    EXPECT_EQ(is_order_of_battle_complete(w, 1), 0);
    w.formations[0][2].units[0] = 30;
    EXPECT_EQ(is_order_of_battle_complete(w, 1), 1);
}

}  // namespace
