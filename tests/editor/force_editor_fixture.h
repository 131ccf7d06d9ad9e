// The force editor in the shell on the headless backend: "Border Crossing" opened in the map
// editor, then "&Forces"; clicks and mouse moves run as the main loop runs them.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "editor/force_editor.h"
#include "editor/map_editor.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/invariants.h"
#include "world/loader.h"

class ForceEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        bring_up();
        ASSERT_EQ(load_scenario_path(w(), data_dir() + "/Scenarios/Border Crossing.SCE", 0), 1);
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        set_mode_menu(s, "EDITOR_MENU");
        load_terrain_tiles(*s.display, w());
        load_unit_icon_sets(*s.display, w(), 1);
        install_map_editor();
        install_force_editor();
        force_editor_state() = ForceEditorState{};
        command(40022);
        w().undo_available = 0;
        w().unsaved_changes = 0;
        s.display->mouse_position.x = 9999;
    }
    void TearDown() override
    {
        screen_decisions() = ScreenDecisions{};
        force_editor_state() = ForceEditorState{};
    }

    World& w() { return *s.world; }
    plat::Point origin() const { return force_editor_origin(s); }
    // A point from the frame's corner.
    plat::Point at(int dx, int dy) const { return {origin().x + dx, origin().y + dy}; }
    static plat::Point centre(plat::Rect r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }
    void command(uint32_t id)
    {
        backend.queue().post(plat::msg::command, id);
        drain();
    }
    // The script from the virtual clock's present.
    plat::Script& script_now() { return backend.script().at(backend.virtual_clock().peek()); }
    void click(plat::Point p, plat::MouseButton b = plat::MouseButton::left)
    {
        backend.script().move(p.x, p.y).click(b);
        backend.pump();
        drain();
    }
    // A press held 50 ms: one step (or page) of a press-and-hold scroll button.
    void tap(plat::Point p, plat::MouseButton b = plat::MouseButton::left)
    {
        script_now().move(p.x, p.y).press(b).after(50).release(b);
        backend.pump();
        drain();
    }
    // The status texts with the mouse at p, as a mouse move leaves them.
    StatusTexts hover(plat::Point p)
    {
        s.display->mouse_position = p;
        return get_force_editor_help(s);
    }
    // The unit panel's buttons, the list panel's buttons of a mode and the first list row.
    plat::Point unit_button(int i) const { return at(30 + 37 * i + 12, 343 + 12); }
    plat::Point list_button(int mode, int i) const
    {
        static constexpr int first[3] = {342, 323, 324};
        return at(first[mode] + 37 * i + 12, 343 + 12);
    }
    plat::Point list_row(int r, int height) const { return at(320 + 20, 44 + height * r + 8); }
    void expect_sound() const
    {
        const auto findings = check_world_invariants(*s.world);
        EXPECT_TRUE(findings.empty()) << describe_findings(findings);
    }
};
