// The game-flow screens in the window of the combat fixture's world: the shell's services
// and the screens installed as the program installs them, "nodelay" on, and a player who
// clicks and types at times while a screen runs.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
        backend.virtual_clock().set_auto_step(0);  // the clock moves only while something waits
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
    // A press held for `ms` (a scroll button steps once for a short one).
    void hold(plat::Point p, plat::MouseButton b = plat::MouseButton::left, uint32_t ms = 50)
    {
        const uint32_t now = backend.virtual_clock().peek();
        backend.script().at(now + 5).move(p.x, p.y).press(b);
        backend.script().at(now + 5 + ms).release(b);
    }
    void type(uint16_t vk) { backend.script().after(5).key_down(vk).key_up(vk); }
    // The player's steps while the screen runs, each 30 ms after the one before has run (a
    // step that holds a button keeps the next waiting until the screen is back in its loop).
    void play(std::initializer_list<std::function<void()>> steps)
    {
        play_from(std::make_shared<std::vector<std::function<void()>>>(steps), 0);
    }
    // With ASHFALL_SCREEN_SHOTS set, the back buffer as a PNG in that folder (for review).
    void shot(const std::string& name)
    {
        if (const char* dir = std::getenv("ASHFALL_SCREEN_SHOTS"))
            plat::write_png(s().display->back_buffer, std::string(dir) + "/" + name + ".png");
    }

    std::unique_ptr<ShellServices> services;

private:
    void play_from(std::shared_ptr<std::vector<std::function<void()>>> steps, size_t i)
    {
        if (i < steps->size())
            at_time(30, [this, steps, i] {
                (*steps)[i]();
                play_from(steps, i + 1);
            });
    }
};
