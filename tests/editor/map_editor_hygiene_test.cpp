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
#include "shell/modal.h"
#include "shell/text.h"

namespace {

enum class Out { esc, command, resize, close };

class MapEditorHygieneTest : public EditorShellTest {
protected:
    // Runs `f` once, `ms` from now, from inside whatever loop is waiting then.
    void at_time(uint32_t ms, std::function<void()> f)
    {
        const uint32_t id = next_timer++;
        backend.queue().set_timer(id, ms, [this, id, f = std::move(f)](uint32_t) {
            backend.queue().kill_timer(id);
            f();
        });
    }

    // Opens a screen with `open`; `inside` runs while it is up (keys that open the next box);
    // then the screen on top is left by `out`, and with Esc every screen below it as well. A
    // box of several buttons does not take Esc: `cancel` (its Cancel key) closes it instead.
    void leave_by(Out out, int depth, const std::function<void()>& open, const std::function<void()>& inside = {},
                  const char* cancel = nullptr)
    {
        paint_screen(s);
        // The hover texts of the mouse's last place are no part of a screen.
        const auto quiet_status = [&] {
            s.display->mouse_position.x = 9999;
            clear_status_lines(*s.display, 0);
        };
        quiet_status();
        const plat::Surface before = snapshot();
        const auto world_before = make_world();
        *world_before = w();
        const ViewSettings view_before = view_settings();
        if (inside)
            at_time(30, inside);
        bool box_up = false;
        at_time(inside ? 90 : 30, [&, out] {
            box_up = snapshot().px != before.px;  // the box is drawn in the back buffer
            switch (out) {
            case Out::esc:
                for (int i = 0; i < depth; ++i)
                    if (cancel && i == depth - 1)
                        backend.script().after(10 + 20 * i).text(cancel);
                    else
                        backend.script().after(10 + 20 * i).key_down(plat::key::escape).key_up(plat::key::escape);
                break;
            case Out::command: backend.queue().post(plat::msg::command, 40047); break;  // Location Grid
            case Out::resize: backend.script().after(5).resize(760, 560); break;
            case Out::close: backend.script().after(5).close(); break;
            }
        });
        open();
        SCOPED_TRACE("screen " + std::to_string(++screen));
        EXPECT_TRUE(box_up);
        EXPECT_EQ(loop_state().dialog_open, 0);
        EXPECT_EQ(std::memcmp(world_before->map_hexes, w().map_hexes, sizeof w().map_hexes), 0);
        EXPECT_EQ(std::memcmp(world_before->place_names, w().place_names, sizeof w().place_names), 0);
        EXPECT_EQ(world_before->map_max_x * 1000 + world_before->map_max_y, w().map_max_x * 1000 + w().map_max_y);
        EXPECT_EQ(w().undo_available, world_before->undo_available);
        EXPECT_EQ(w().unsaved_changes, world_before->unsaved_changes);
        quiet_status();
        if (out == Out::esc) {
            EXPECT_EQ(snapshot().px, before.px);
        }
        // The view options (the view's geometry follows a resize).
        EXPECT_EQ(std::memcmp(&view_before, &view_settings(), offsetof(ViewSettings, view_origin)), 0);
        switch (out) {
        case Out::resize:
            drain();
            backend.script().after(5).resize(800, 600);
            backend.pump();
            drain();
            break;
        case Out::close:
            drain();
            EXPECT_EQ(loop_state().quit_requested, 1);  // the program ends
            loop_state().quit_requested = 0;
            s.modal_loop_active = 1;
            break;
        case Out::command:
            drain();  // the command runs after the screen
            backend.queue().post(plat::msg::command, 40047);
            drain();
            break;
        default: break;
        }
        s.display->mouse_position.x = 9999;
    }

    uint32_t next_timer = 70;
    int screen = 0;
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
