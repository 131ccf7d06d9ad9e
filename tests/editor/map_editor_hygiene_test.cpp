// Every box, prompt and popup of the map editor, in the window, left by Esc, by a menu
// command, by a resize and by a window close: the opener returns, the world and the view
// options are as before, and (but after a resize or close) the back buffer is too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>

#include "editor/map_boundaries.h"
#include "editor_fixture.h"
#include "editor_hygiene.h"

namespace {

class MapEditorHygieneTest : public EditorHygiene<EditorShellTest> {
protected:
    void expect_world_as(const World& before) override
    {
        EXPECT_EQ(std::memcmp(before.map_hexes, w().map_hexes, sizeof w().map_hexes), 0);
        EXPECT_EQ(std::memcmp(before.place_names, w().place_names, sizeof w().place_names), 0);
        EXPECT_EQ(before.map_max_x * 1000 + before.map_max_y, w().map_max_x * 1000 + w().map_max_y);
    }
};

TEST_F(MapEditorHygieneTest, ThePopupTheBoundaryBoxAndThePromptsLeftEveryWay)
{
    ShellServices shell_services(s);
    w().map_hexes[hex_index(6, 6)].set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
    // The grid as the command that ends a screen (Location Grid, visible) leaves it: what the
    // command itself sets is not taken for a change by a screen.
    view_settings().grid_view = 1;
    const auto key = [&](char c) {
        backend.script().after(5).key_down(plat::key::letter_a + (c - 'a')).key_up(plat::key::letter_a + (c - 'a'));
    };
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        // The right-click popup.
        leave_by(out, 1, [&] { click(hex_centre(6, 6), plat::MouseButton::right); });
        // Its place-name prompt, opened from the popup by its letter.
        leave_by(
            out, 1, [&] { click(hex_centre(6, 6), plat::MouseButton::right); }, [&] { key('n'); });
        // The boundary box, and the boundary prompt above it.
        leave_by(
            out, 1, [&] { set_map_boundaries_command(w()); }, {}, "4");
        leave_by(
            out, 2, [&] { set_map_boundaries_command(w()); }, [&] { backend.script().after(5).text("1"); }, "4");
        // A margin prompt.
        leave_by(out, 1, [&] { change_map_margin_command(w(), MARGIN_TOP, 0); });
    }
}

}  // namespace
