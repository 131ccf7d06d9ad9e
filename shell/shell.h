// The program's shell as one object: the backend and its window, the drawing toolkit, the
// menu bar, the sound manager, the world, the switches, the configuration, the install
// directories, the log, the layout, and the state of the modes, screens and status lines.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "platform/widgets.h"
#include "platform/window.h"
#include "shell/config.h"
#include "shell/display.h"
#include "shell/install_paths.h"
#include "shell/layout.h"
#include "shell/program_log.h"
#include "shell/sound.h"
#include "shell/switches.h"
#include "world/world.h"

struct Shell {
    Shell(plat::Backend& backend, plat::Processes& processes);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    plat::Backend& backend;
    plat::Processes& processes;
    // The system message box (start-up errors, the launcher); answers OK when empty.
    SystemBox system_box;

    std::unique_ptr<Display> display;
    std::unique_ptr<plat::WidgetHost> host;
    std::unique_ptr<plat::MenuBar> menu_bar;
    std::unique_ptr<World> world;
    SoundSettings sound_settings;
    plat::AudioOutput* audio = nullptr;
    std::unique_ptr<SoundManager> sound;

    Switches switches;
    MemoryTier tier{1, 5, {1152, 864}};
    ConfigRecord config;
    int32_t config_loaded = 0;
    InstallDirs dirs;
    ProgramLog log;
    ScreenLayout layout;

    // Modes and the window
    int32_t previous_mode = 4;
    std::string current_menu;  // the resource name of the menu bar
    int32_t painting_enabled = 1;
    int32_t right_button_pressed = 0;
    int32_t modal_loop_active = 1;
    int32_t display_up = 0;
    // Commands that arrived while the computer moved; run once the move has ended.
    std::deque<uint32_t> held_commands;

    // Status lines and the cursor
    std::string message_line;
    std::string help_line;
    plat::CursorId current_cursor = plat::CursorId::arrow;
    int32_t busy_cursor_on = 0;
    plat::CursorId saved_cursor = plat::CursorId::arrow;

    // The start screen's button row, kept from the last draw
    plat::Point start_buttons{0, 0};
    // Unit visibility, supply and highlighting while a turn changes hands (they read 0 meanwhile).
    std::optional<std::array<int32_t, 3>> turn_screen_kept;

};

// The window's menu bar as a menu (empty before one is set).
plat::Menu& window_menu(Shell& s);
void set_cursor(Shell& s, plat::CursorId c);
