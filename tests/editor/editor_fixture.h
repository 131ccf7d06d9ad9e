// Worlds for the map editor's commands: a new scenario on a small map with foot units to
// place, and the shell on the headless backend in the map editor mode.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "editor/map_editor.h"
#include "shell/map_view.h"
#include "shell/shell_services.h"
#include "shell/shell_fixture.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/invariants.h"
#include "world/map.h"
#include "world/reset.h"
#include "world/stacks.h"
#include "world/unit_types.h"
#include "world_fixture.h"

namespace editor_test {

// The first valid equipment type of plain foot soldiers.
inline int foot_type()
{
    constexpr uint32_t not_foot =
        EQUIPMENT_FLAG_RIVERINE | EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP |
        EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_MOTORIZED_SLOW | EQUIPMENT_FLAG_NEEDS_TRANSPORT |
        EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_RAIL_BOUND | EQUIPMENT_FLAG_HEAVY_FIXED;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (is_equipment_type_valid(t) && !(equipment_types[t].flags & not_foot))
            return t;
    return -1;
}

// A living unit of foot soldiers, placed at (x, y) unless x is 999.
inline int add_foot_unit(World& w, int unit, int x, int y)
{
    unit_record& u = w.units[unit];
    u.equipment[0] = {uint32_t(foot_type()), 10, 10};
    u.readiness = u.proficiency = 50;
    if (x != NO_LOCATION) {
        EXPECT_EQ(place_unit_in_hex(w, x, y, unit), 1) << unit << " at " << x << "," << y;
    }
    return unit;
}

inline void expect_sound(const World& w)
{
    const auto findings = check_world_invariants(w);
    EXPECT_TRUE(findings.empty()) << describe_findings(findings);
}

}  // namespace editor_test

// A new scenario on a 30 x 30 map in the map editor mode.
class EditorWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
        set_map_size(w, 29, 29);
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        svc.clear();
    }
    hex_cell& at(int x, int y) { return w.map_hexes[hex_index(x, y)]; }
};

// The shell in the map editor mode on a new scenario, with the editor installed.
class EditorShellTest : public ShellTest {
protected:
    EditorShellTest()
    {
        install_map_editor();
        bring_up();
        command(40006);  // "Go To &Editor": the mode, its menu, the large 2d view's tiles
        reset_scenario(*s.world);
        set_map_size(*s.world, 59, 59);
        paint_screen(s);
        backend.queue().validate();
        s.display->mouse_position.x = 9999;  // no hover until a test moves the mouse
    }
    ~EditorShellTest() override
    {
        screen_decisions() = ScreenDecisions{};
        map_editor_state() = MapEditorState{};
        terrain_palette() = TerrainPalette{};
    }

    World& w() { return *s.world; }
    // A click at a client point, run as the main loop would.
    void click(plat::Point p, plat::MouseButton b = plat::MouseButton::left)
    {
        backend.script().move(p.x, p.y).click(b);
        backend.pump();
        drain();
    }
    // The centre of a hex on the screen.
    plat::Point hex_centre(int x, int y) const
    {
        int sx = 0, sy = 0;
        get_hex_screen_position(x, y, sx, sy);
        return {sx + s.display->hex_tile_width / 2, sy + s.display->hex_tile_height / 2};
    }
    void command(uint32_t id)
    {
        backend.queue().post(plat::msg::command, id);
        drain();
    }
};
