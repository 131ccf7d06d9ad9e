// A new PBEM game of the small sample in a shell on the headless backend: the program's
// services and PBEM screens installed, file dialogs answered from a script, and every text
// the fonts draw recorded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets.h"
#include "rules/turn.h"
#include "screens/pbem_panels.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "shell/view_options.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/pbem_password.h"
#include "world/scenario_file.h"

struct PbemTest : ShellTest {
    static constexpr uint32_t SEED = 4711;

    void SetUp() override
    {
        bring_up();
        game_settings().game_directory = s.dirs.game_directory;
        game_settings().default_pbem_password = DEFAULT_PBEM_PASSWORD;
        std::filesystem::create_directories(saves(""));
        World& w = *s.world;
        {
            // Setting up is not the player's part.
            HeadlessServices setting_up(false);
            install_services(&setting_up);
            game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
            const int loaded =
                load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME);
            game_settings().program_mode = PROGRAM_MODE_GAME;
            w.computer_player = COMPUTER_NEITHER;
            w.session.play_mode = PLAY_MODE_PBEM;
            seed_runtime_random(SEED);
            if (loaded)
                start_new_game(w);
            install_services(&svc);
            ASSERT_EQ(loaded, 1);
        }
        // What the load's notifications would have loaded in the window.
        load_terrain_tiles(*s.display, w);
        load_unit_icon_sets(*s.display, w, 1);
        load_view_options(s.config);  // as start-up leaves the view options
        set_mode_menu(s, "GAME_MENU");
        paint_screen(s);
        s.host->answers = &answers;
        s.display->hooks.text_drawn = [this](const std::string& t) { drawn.push_back(t); };
        services = std::make_unique<ShellServices>(s);
        install_pbem_screens();
    }
    void TearDown() override
    {
        services.reset();
        s.host->answers = nullptr;
        s.display->hooks.text_drawn = nullptr;
        screen_decisions() = ScreenDecisions{};
        install_services(&svc);
    }

    World& world() { return *s.world; }
    std::string saves(const std::string& name) const { return s.dirs.game_directory + "/Saves/" + name; }

    // Input at the next screens, in order: a text and Enter, Esc, a box button.
    void type(const std::string& text) { backend.script().after(10).text(text + "\r"); }
    void escape() { backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape); }
    void press(int button) { backend.script().after(10).text(std::to_string(button)); }
    // The save dialog's next answer: a file in the saves folder, or a cancel.
    void save_as(const std::string& name) { answers.files.push_back(plat::FileChoice{saves(""), name}); }
    void cancel_save() { answers.files.push_back(std::nullopt); }

    // Chooses the password for the force as a player would, typing it twice.
    void choose(int force, const std::string& password)
    {
        type(password);
        type(password);
        press(2);
        ASSERT_EQ(choose_new_pbem_password(s, force), 1);
    }

    bool drew_text_with(const std::string& part) const
    {
        for (const std::string& t : drawn)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

    plat::WidgetAnswers answers;
    std::vector<std::string> drawn;
    std::unique_ptr<ShellServices> services;
};
