// The program's entry: the real window and sound on SDL, the registry file, then the shell.
#include <cstdio>
#include <string>

#include "editor/briefing_texts.h"
#include "editor/deployment_mode.h"
#include "editor/events_editor.h"
#include "editor/force_editor.h"
#include "editor/map_editor.h"
#include "editor/scenario_dump.h"
#include "opponent/turn_link.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_message_box.h"
#include "rules/combat_hooks.h"
#include "rules/work_pool.h"
#include "screens/attack_popup.h"
#include "screens/game_flow_screens.h"
#include "screens/pbem_panels.h"
#include "screens/report_lists.h"
#include "screens/reports.h"
#include "shell/computer_poll.h"
#include "shell/startup.h"

// Brings the parts up in order of need: window, shell, sound, registry, the installed hooks, then
// run_program, whose result becomes the exit code. A missing window or an unreadable registry ends
// the program with 1 before any hook is installed.
int main(int argc, char** argv)
{
    const std::string command_line = plat::command_line(argc, argv);
    std::string error;
    // The window stays hidden until start-up shows it.
    auto backend = plat::create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, 20}, &error);
    if (!backend) {
        std::fprintf(stderr, "ashfall: no window: %s\n", error.c_str());
        return 1;
    }
    // The shell keeps references to the backend and to this object, so both are declared before it
    // and outlive it.
    plat::PosixProcesses processes;
    Shell shell(*backend, processes);
    shell.system_box = [](const std::string& text, plat::BoxButtons buttons, plat::BoxIcon icon) {
        const auto r = plat::show_windowless_message_box("Gravenholt", text, buttons, icon);
        // If the box cannot be shown, the text goes to stderr and the answer counts as OK, so
        // callers always get a result.
        if (!r)
            std::fprintf(stderr, "Gravenholt: %s\n", text.c_str());
        return r.value_or(plat::box_result::ok);
    };
    std::unique_ptr<plat::AudioOutput> audio;
    // Matches the word anywhere in the command line, so "-nosound" works as well.
    if (command_line.find("nosound") == std::string::npos)
        audio = plat::open_sdl_audio(&error);
    // Stays null when sound is switched off or the device failed to open; neither stops the
    // program. The shell only borrows the pointer, and this function owns the output.
    shell.audio = audio.get();

    const std::string registry_path = plat::Registry::default_path();
    auto registry = plat::Registry::load(registry_path, &error);
    if (!registry) {
        shell.system_box(std::string(registry_error_text) + "\n" + registry_path + ": " + error, plat::BoxButtons::ok,
                         plat::BoxIcon::stop);
        return 1;
    }
    // Movement meets the enemy through the combat rules; the computer plans on every core.
    install_combat_hooks();
    // The connections from here on are made before run_program starts, so they are in place by the
    // time a game or an editor runs.
    connect_opponent_to_turn_flow();
    set_work_threads(machine_threads());
    install_order_popup();
    install_pbem_screens();
    install_map_editor();
    install_deployment_editor();
    install_report_screens();
    install_report_lists();
    install_events_editor();
    install_briefing_texts();
    install_scenario_dump();
    install_game_flow_screens();
    install_force_editor();
    // A long computer move keeps the window answering through this poll.
    install_computer_poll(shell);
    const int code = run_program(shell, command_line, *registry);
    // Taken out while the shell it was installed with still exists.
    remove_computer_poll();
    // The audio output is declared after the shell and so is destroyed before it. Dropping the
    // sound manager here keeps it from outliving the output.
    shell.sound.reset();
    if (code != 0)
        std::fprintf(stderr, "ashfall: start-up stopped (the switch ashlog writes ashfall_log.txt in %s)\n",
                     shell.dirs.game_directory.c_str());
    return code;
}
