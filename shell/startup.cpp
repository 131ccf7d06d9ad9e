/*
 * Runs the program from command line to exit code, with Shell as the state that each stage fills
 * for the next. run_program parses the switches, applies settings, then brings up the log,
 * services, display and sound before it enters the message loop. The order matters: the display
 * and the sound read the configuration, the directories and the memory tier that
 * apply_startup_settings stored. Shutdown releases sound, display and log in that order and may
 * then hand over to a companion program.
 */
#include "shell/startup.h"

#include <sys/stat.h>

#include "platform/cursors.h"
#include "platform/files.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/terrain_tiles.h"
#include "shell/view_options.h"
#include "world/helpers.h"
#include "world/pbem_password.h"
#include "world/scenario_file.h"
#include "world/services.h"

int apply_startup_settings(Shell& s, const plat::Registry& registry)
{
    const int nointro = s.switches.nointro;
    if (!read_install_paths(s.dirs, registry, s.switches.autorun, s.system_box, s.processes))
        return 0;
    std::vector<std::string> defaulted;
    if (auto c = load_configuration_file(s.dirs.game_directory, &defaulted)) {
        s.config = *c;
        s.config_loaded = 1;
    } else {
        s.config = default_configuration();
        s.config_loaded = 0;
    }
    // The switch works by overwriting the configured option. init_display skips its movies for any
    // non-zero value, while shutdown_program leaves out the companion program only for 1, so the
    // switch affects both ends of the run.
    if (nointro)
        s.config.intro_option = 1;
    // init_program_sound may have put 5 into the configuration in a run without sound devices.
    // Replacing it here keeps that result from being handed to the sound manager as a setting.
    if (s.config.background_sound_mode == 5)
        s.config.background_sound_mode = 4;

    GameSettings& g = game_settings();
    if (!s.switches.norandom_switch) {
        g.random_seed = uint32_t(s.backend.clock().unix_seconds());
        seed_runtime_random(g.random_seed);
    } else {
        // With norandom the seed is recorded as 0 and seed_runtime_random is not called at all.
        // The cosmetic generator below is seeded from the clock in both cases.
        g.random_seed = 0;
    }
    seed_cosmetic_random(uint32_t(s.backend.clock().unix_seconds()));

    World& w = *s.world;
    w.undo_available = 0;
    g.program_mode = PROGRAM_MODE_START_SCREEN;
    w.session.play_mode = 120;
    w.computer_player = 2;
    loop_state().quit_requested = 0;
    w.route_search_mode = 0;
    s.config.reserved_view_option = 0;
    g.game_directory = s.dirs.game_directory;
    g.debug_flag = s.switches.debug_flag;
    g.publisher_magic_switch = s.switches.publisher_magic_switch;
    g.author_magic_switch = s.switches.author_magic_switch;
    g.unloadable_save_switch = s.switches.unloadable_save_switch;
    g.po_log_on = s.switches.po_log_on;
    g.default_pbem_password = DEFAULT_PBEM_PASSWORD;
    loop_state().nodelay_switch = s.switches.nodelay_switch;
    loop_state().noupdate_switch = s.switches.noupdate_switch;
    for (int i = 0; i < GAME_OPTION_COUNT && i < 6; ++i)
        w.game_options[i] = s.config.game_options[i];
    w.po_intelligence = s.config.po_intelligence;
    w.po_handicap = s.config.po_handicap;
    load_view_options(s.config);

    const plat::DisplayInfo screen = s.backend.display_info();
    // Must be set before init_display and init_program_sound: the first limits the window to the
    // tier's size, the second takes the effect channels and the content level from it.
    s.tier = memory_tier(s.backend.physical_memory(), {screen.width, screen.height});
    loop_state().effect_channel_count = s.tier.effect_channel_count;
    s.display->back_buffer_size = s.tier.back_buffer;
    return 1;
}

std::vector<std::string> intro_player_argv(Shell& s, plat::Size client)
{
    // Centres a 600 by 344 picture. A 632 by 434 client gives the client point (16, 45), which is
    // converted to screen coordinates because the player is a separate process.
    const plat::Point p = s.backend.window().client_to_screen({(client.w - 600) / 2, (client.h - 344) / 2});
    return {s.dirs.cd_directory + "smackplw.exe", s.dirs.cd_directory + "AshfallIntro.smk", "/I4",
            "/X" + std::to_string(p.x), "/Y" + std::to_string(p.y)};
}

namespace {

bool is_executable(const std::string& path)
{
    struct stat st {};
    // Accepts a regular file with an execute bit for owner, group or others. A failed stat, for
    // instance on a missing file, counts as not executable.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

void play_intro(Shell& s)
{
    std::vector<std::string> argv = intro_player_argv(s, s.backend.window().client_size());
    const auto player = plat::resolve_ci(argv[0]);
    // A missing or unusable player just skips the intro; start-up goes on.
    if (!player || !is_executable(*player))
        return;
    argv[0] = *player;
    plat::MessageQueue& q = s.backend.queue();
    // The callback answers false once a close or quit message is found, so the user can leave
    // during the intro. A paint message is met by validating the window, without drawing anything.
    s.processes.spawn_and_wait_until(argv, [&] {
        plat::Msg m;
        if (q.peek(m, plat::msg::close, plat::msg::close, false) || q.peek(m, plat::msg::quit, plat::msg::quit, false))
            return false;
        if (q.peek(m, plat::msg::paint, plat::msg::paint, false))
            q.validate();
        return true;
    });
}

void system_box(Shell& s, const std::string& text)
{
    if (s.system_box)
        s.system_box(text, plat::BoxButtons::ok, plat::BoxIcon::stop);
}

}  // namespace

int init_display(Shell& s, plat::ShowCmd show, int no_intro)
{
    Display& d = *s.display;
    plat::Window& win = s.backend.window();
    plat::Input& in = s.backend.input();
    // The hooks hold the shell by reference, so it must outlive their use. The play_sound hook
    // tests s.sound because the manager is created only after init_display and is gone again after
    // shutdown.
    d.hooks.write_log_line = [&s](const std::string& line) { s.log.write_line(line); };
    d.hooks.play_sound = [&s](const std::string& name, int no_stop) {
        if (s.sound)
            s.sound->play_sound(name, no_stop);
    };
    d.hooks.unsaved_changes = [&s] { return s.world->unsaved_changes != 0; };
    d.hooks.save_scenario_file_as = [&s](int kind) { save_scenario_file_as(*s.world, kind); };
    d.hooks.show_fatal_message = [&s](const std::string& caption, const std::string& text) {
        if (s.system_box)
            s.system_box(caption + "\n" + text, plat::BoxButtons::ok, plat::BoxIcon::stop);
    };
    d.hooks.exit_process = [&s](int status) { s.processes.exit_process(status); };

    win.set_title("Gravenholt, Ashfall");
    win.set_icon(plat::program_icon());
    set_graphics_directory(s.dirs);
    d.graphics_directory = s.dirs.graphics_directory;
    win.set_client_limits({632, 434}, s.tier.back_buffer);

    // A stored placement counts only if it came from a configuration file that was read; default
    // settings use the caller's show command.
    if (s.config_loaded && placement_usable(s.config.main_window_placement))
        win.set_placement(s.config.main_window_placement);
    else
        win.show(show);

    // Checked before the cursor is hidden, so this early return leaves it visible.
    if (s.backend.display_info().bits_per_pixel <= 8) {
        system_box(s, "Gravenholt requires at least 16 bit\ncolor. You can adjust your display color depth\nwith "
                      "the Windows Display Properties dialog.");
        return 0;
    }
    // The cursor stays hidden through both movies. d.cursor_visible has to change together with
    // the input state, here and where the cursor is shown again.
    in.show_cursor(false);
    d.cursor_visible = 0;
    in.warp_cursor({0, 0});

    if (s.dirs.install_paths_found) {
        if (!no_intro) {
            const auto logo = plat::resolve_ci(s.dirs.game_directory + "/brightwend logo.avi");
            if (logo && plat::file_exists(*logo)) {
                MovieState movie;
                open_movie(s, movie, *logo);
                play_movie(s, movie);
                close_movie(s, movie);
            }
        }
        // Blanks the whole window, so the last frame of the logo movie does not stay around the
        // smaller intro picture.
        plat::Surface& front = win.front();
        plat::fill_rect(front, front.bounds(), 0);
        const plat::Rect all = front.bounds();
        win.present(&all, 1);
        if (!no_intro)
            play_intro(s);
    }

    in.show_cursor(true);
    d.cursor_visible = 1;
    plat::install_program_cursors(in);
    s.current_cursor = plat::CursorId::arrow;
    in.set_cursor(plat::CursorId::arrow);

    // The menu bar is built on the host, so the host comes first. Either one is kept if it exists
    // already.
    if (!s.host)
        s.host = std::make_unique<plat::WidgetHost>(s.backend);
    if (!s.menu_bar)
        s.menu_bar = std::make_unique<plat::MenuBar>(*s.host);
    set_mode_menu(s, "ENTRY_MENU");

    const plat::Size client = win.client_size();
    in.warp_cursor({client.w / 2, client.h / 2});
    // Only a warning: start-up continues in a window that is too small.
    if (client.h < 434 || client.w < 632)
        system_box(s, "The area inside your window borders should be at least 632\npixels wide and 434 pixels tall. "
                      "You can adjust the height\nof Window borders with the Windows Display Properties dialog.");

    if (!load_interface_bitmaps(d)) {
        s.log.write_line("The interface pictures are missing in " + d.graphics_directory);
        return 0;
    }
    d.interface_style = s.config.interface_style;
    sync_frame_to_interface_style(d);
    win.set_client_limits({632, 434}, d.back_buffer_size);
    // The final 0 sets the hex measures without loading terrain sheets. The view mode comes from
    // load_view_options, which ran with the start-up settings.
    set_view_metrics(d, *s.world, view_settings().map_view_mode, 0);
    relayout_window(s, 1);
    s.backend.queue().invalidate(nullptr);
    // Set only on full success; shutdown_program uses it to decide whether there are bitmaps to
    // delete.
    s.display_up = 1;
    return 1;
}

void init_program_sound(Shell& s)
{
    set_sound_directories(s.dirs);
    SoundSettings& ss = s.sound_settings;
    ss.background_sound_mode = s.config.background_sound_mode;
    ss.sound_effects_switch = s.config.sound_effects_switch;
    ss.rich_content_enabled = s.tier.rich_content_enabled;
    ss.nosound_switch = s.switches.nosound_switch;
    ss.effect_channel_count = s.tier.effect_channel_count;
    ss.music_directory = s.dirs.music_directory;
    ss.effects_directory = s.dirs.effects_directory;
    // With nosound the manager still exists but gets a null audio output, so callers need no
    // separate case for a silent run.
    s.sound = std::make_unique<SoundManager>(ss, s.switches.nosound_switch ? nullptr : s.audio, nullptr);
    s.sound->init_sound(&s.backend.queue());
    // The manager says 5 when it has no devices; the configuration keeps it.
    s.config.background_sound_mode = ss.background_sound_mode;
}

int run_message_loop(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    while (q.get(m)) {
        q.translate(m);
        q.dispatch(m);
    }
    return q.quit_code();
}

void shutdown_program(Shell& s)
{
    if (s.sound) {
        s.sound->shutdown_sound(&s.backend.queue());
        // Dropping the manager turns the display's play_sound hook into a no-op for the rest of
        // the shutdown.
        s.sound.reset();
    }
    if (s.display_up) {
        delete_all_bitmaps(*s.display);
        s.display->back_buffer = plat::Surface();
        s.display_up = 0;
    }
    s.log.close();
    // An empty game directory would make the path below "/ad.exe", at the root of the file system.
    if (s.config.intro_option == 1 || s.dirs.game_directory.empty())
        return;
    const auto companion = plat::resolve_ci(s.dirs.game_directory + "/ad.exe");
    // Comes last because the companion takes this program's place; whatever must be released or
    // closed has to be done above.
    if (companion && is_executable(*companion))
        s.processes.replace_process(*companion, {*companion});
}

int run_program(Shell& s, const std::string& command_line, const plat::Registry& registry, plat::ShowCmd show)
{
    s.switches = parse_switches(command_line);
    if (!apply_startup_settings(s, registry))
        return s.switches.autorun ? 0 : 1;  // the launcher has said what it had to say
    s.log.open(s.dirs.game_directory, s.switches.program_log_on);
    // A local object, so the services stay installed until run_program returns, on the failure
    // path as well. It is created before the display, whose set-up may already need them.
    ShellServices services(s);
    // Installed before init_display shows the window, so that messages arriving during start-up
    // have a handler.
    s.backend.queue().set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
    // On failure only the log is closed. shutdown_program is not called, so the companion program
    // is not started either.
    if (!init_display(s, show, s.config.intro_option)) {
        s.log.close();
        return 1;
    }
    init_program_sound(s);
    sync_menu(s, window_menu(s), 0, 1);
    // Puts the remembered mouse position far outside the usual client area, so no box counts as
    // hit until a real position is stored.
    s.display->mouse_position.x = 9999;
    const int code = run_message_loop(s);
    shutdown_program(s);
    return code;
}
