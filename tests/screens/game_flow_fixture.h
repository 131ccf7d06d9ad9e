// The game-flow screens in the window of the combat fixture's world: the shell's services
// and the screens installed as the program installs them, "nodelay" on, and a player who
// clicks and types at times while a screen runs.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "planning_dialog_fixture.h"
#include "platform/bmp.h"
#include "platform/keys.h"
#include "screens/combat_report.h"
#include "screens/game_flow_screens.h"
#include "shell/commands.h"
#include "shell/shell_services.h"
#include "shell/text.h"

class GameFlowTest : public ScreenShellTest {
protected:
    void SetUp() override
    {
        ScreenShellTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_GAME;
        services = std::make_unique<ShellServices>(s());
        install_game_flow_screens();
        loop_state().nodelay_switch = 1;
        s().display->mouse_position = {300, 300};
        clear_status_lines(*s().display, 0);
    }
    void TearDown() override
    {
        services.reset();
        clear_registered_handlers();
        screen_decisions() = ScreenDecisions{};
        clear_combat_messages();
        clear_battle_losses();
        loop_state().nodelay_switch = 0;
        ScreenShellTest::TearDown();
    }

    // The top left of a w x h box centred in the 800 x 600 window.
    static constexpr plat::Point box(int w, int h) { return {(800 - w) / 2, (600 - h) / 2}; }
    void click(plat::Point p, plat::MouseButton b = plat::MouseButton::left)
    {
        backend.script().after(5).move(p.x, p.y).click(b);
    }
    void hover(plat::Point p) { backend.script().after(5).move(p.x, p.y); }
    void type(uint16_t vk) { backend.script().after(5).key_down(vk).key_up(vk); }
    // The player's steps, one every 30 ms from the time the screen runs.
    void play(std::initializer_list<std::function<void()>> steps)
    {
        uint32_t t = 30;
        for (const auto& f : steps) {
            at_time(t, f);
            t += 30;
        }
    }
    // With ASHFALL_SCREEN_SHOTS set, the back buffer as a PNG in that folder (for review).
    void shot(const std::string& name)
    {
        if (const char* dir = std::getenv("ASHFALL_SCREEN_SHOTS"))
            plat::write_png(s().display->back_buffer, std::string(dir) + "/" + name + ".png");
    }

    std::unique_ptr<ShellServices> services;
};
