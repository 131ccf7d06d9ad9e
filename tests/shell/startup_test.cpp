/*
 * Covers the way from the command line to a running and then closed program: switches, memory
 * tier, stored configuration, log, logo, intro player and the hand-over to the companion program.
 * The larger tests call run_program whole, with mouse and close events scripted on a virtual clock
 * beforehand, because the call does not return until the window closes. Started programs are
 * recorded or reported by an exception instead of being run. What happened is then judged from the
 * return value, those records and the files left in the game folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/avi.h"
#include "platform/files.h"
#include "shell/config.h"
#include "shell/startup.h"
#include "shell/switches.h"
#include "shell_fixture.h"
#include "world/helpers.h"

namespace {

TEST(Switches, AreCaseSensitiveWordsAnywhereInTheCommandLine)
{
    for (const SwitchWord& w : switch_words) {
        // The whole set is compared, not just one flag, so a word that also switched on another
        // flag would fail.
        const Switches s = parse_switches(w.word);
        Switches want;
        want.*w.flag = 1;
        EXPECT_EQ(s, want) << w.word;
    }
    // The word counts even inside a path, as no separators are required around it.
    EXPECT_EQ(parse_switches("C:/games/nosound/x").nosound_switch, 1);
    EXPECT_EQ(parse_switches("NOSOUND").nosound_switch, 0);
    EXPECT_EQ(parse_switches("Kp2#wR8&mZ5^qT1!vB7*nH4=yL0~jF").unloadable_save_switch, 0);  // one character short
    EXPECT_EQ(parse_switches("x Kp2#wR8&mZ5^qT1!vB7*nH4=yL0~jF6 y").unloadable_save_switch, 1);
    EXPECT_EQ(parse_switches(""), Switches{});
}

TEST(MemoryTier, FollowsTheMemoryAndTheScreen)
{
    struct Case {
        uint64_t memory;
        plat::Size screen;
        MemoryTier want;
    };
    // The limits are 23 MiB (0x1700000) and 31 MiB (0x1F00000), each tested with the byte below
    // it. From 31 MiB the large size also depends on the screen: 1152 pixels of width fall back to
    // 1152 by 864. Three thousand million bytes would be negative in a signed 32-bit number, yet
    // must still reach the top tier.
    const Case cases[] = {
        {0x16FFFFF, {1280, 1024}, {0, 1, {800, 600}}},
        {0x1700000, {1280, 1024}, {1, 5, {1152, 864}}},
        {0x1EFFFFF, {1280, 1024}, {1, 5, {1152, 864}}},
        {0x1F00000, {1280, 1024}, {1, 5, {1280, 1024}}},
        {0x1F00000, {1152, 1024}, {1, 5, {1152, 864}}},
        {3'000'000'000ull, {1280, 1024}, {1, 5, {1280, 1024}}},
        // 4 GiB + 16 MiB would truncate to 16 MiB, the lowest tier: saturated instead.
        {0x101000000ull, {1280, 1024}, {1, 5, {1280, 1024}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memory_tier(c.memory, c.screen), c.want) << std::hex << c.memory;
}

// Builds the registry from text in its file form. The parse result is used unchecked, so the
// values must not break the line format, for instance with a newline.
plat::Registry registry_for(const std::string& game, const std::string& cd)
{
    return *plat::Registry::parse("[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=" + game + "\ncd_path=" + cd +
                                  "\n");
}

// A file that cannot be opened gives an empty string, so callers see a failed comparison and not
// an error.
std::string read_text(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct StartupTest : ShellTest {
    plat::Registry registry() { return registry_for(s.dirs.game_directory, data_dir() + "/"); }
};

TEST_F(StartupTest, SettingsOfTheRunComeFromTheSwitchesAndTheConfiguration)
{
    // The stored values differ from what the run should end up with, so the checks can tell a
    // switch or a correction from a value merely read.
    ConfigRecord stored = default_configuration();
    stored.intro_option = 0;
    stored.background_sound_mode = 5;
    stored.grid_view = 1;
    stored.unit_icon_view = 2;
    stored.ports_view = 2;
    ASSERT_EQ(save_configuration_file(s.dirs.game_directory, stored), 1);
    backend.virtual_clock().set_unix_seconds(1'700'000'123);
    s.switches = parse_switches("nointro");
    ASSERT_EQ(apply_startup_settings(s, registry()), 1);
    EXPECT_EQ(s.config_loaded, 1);
    // The nointro switch wins over the stored 0.
    EXPECT_EQ(s.config.intro_option, 1);
    // A stored 5 becomes 4 for the run. The sound manager writes 5 into the mode when it finds no
    // usable device, so the value can well be in a saved file.
    EXPECT_EQ(s.config.background_sound_mode, 4);
    // The view options reach the store the map reads, and the store is what is saved.
    EXPECT_EQ(view_settings().grid_view, 1);
    EXPECT_EQ(view_settings().unit_icon_view, 2);
    EXPECT_EQ(view_settings().ports_view, 2);
    // Changed in the store alone and not in the configuration record: the saved file shows the new
    // value only if saving collects from the store.
    view_settings().place_names_view = 2;
    ASSERT_EQ(save_configuration(s), 1);
    const auto saved = load_configuration_file(s.dirs.game_directory);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->place_names_view, 2);
    EXPECT_EQ(saved->grid_view, 1);
    // Without norandom the seed is the clock's time in seconds.
    EXPECT_EQ(game_settings().random_seed, 1'700'000'123u);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_START_SCREEN);
    EXPECT_EQ(s.world->session.play_mode, 120);
    EXPECT_EQ(s.world->computer_player, 2);

    // norandom: seed 0 and the generator left at its fixed start, so two runs draw alike.
    std::vector<int> runs[2];
    for (auto& draws : runs) {
        // Both runs start from the same position. If applying the settings reseeded the generator
        // or drew from it unevenly, the two lists could differ.
        seed_runtime_random(1);
        s.switches = parse_switches("norandom");
        ASSERT_EQ(apply_startup_settings(s, registry()), 1);
        EXPECT_EQ(game_settings().random_seed, 0u);
        for (int i = 0; i < 10; ++i)
            draws.push_back(draw_random());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(StartupTest, AWholeRunLogsOpensTheStartScreenSavesAtCloseAndHandsOverAfterTheLogClosed)
{
    const std::string companion = s.dirs.game_directory + "/ad.exe";
    toolkit_test::write_bytes(companion, {'#', '!'});
    // The file needs the right to be executed, not just to exist, to stand for a real program.
    std::filesystem::permissions(companion, std::filesystem::perms::owner_all);
    backend.script().at(50).move(300, 300).after(50).close();
    std::string log_at_exec;
    try {
        // Starting the companion replaces the process, so on success this call does not return;
        // the test layer throws ProcessReplaced in its place.
        run_program(s, "ashlog", registry());
        FAIL() << "the companion program was not started";
    } catch (const plat::ProcessReplaced& r) {
        EXPECT_EQ(r.path, *plat::resolve_ci(companion));
        // Read at the moment of the hand-over. The closing line must already be in the file, since
        // nothing of this program would run after a real replacement.
        log_at_exec = read_text(s.dirs.game_directory + "/ashfall_log.txt");
    }
    // Searching backwards from position 0 can only match at the start, so this tests how the log
    // begins.
    EXPECT_EQ(log_at_exec.rfind("Open Ashfall log.\n", 0), 0u);
    EXPECT_NE(log_at_exec.find("Bitmap loaded:"), std::string::npos);
    EXPECT_TRUE(log_at_exec.ends_with("Close Ashfall log.\n"));
    EXPECT_EQ(backend.title(), "Gravenholt, Ashfall");
    EXPECT_EQ(backend.min_client(), (plat::Size{632, 434}));
    EXPECT_EQ(backend.max_client(), s.display->back_buffer_size);
    const auto saved = plat::read_file(s.dirs.game_directory + "/qen.cfg");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), config_file_size);
    EXPECT_TRUE(processes.spawned.empty());  // no intro player in the CD folder
}

TEST_F(StartupTest, NointroPlaysNothingAndDoesNotHandOver)
{
    const std::string companion = s.dirs.game_directory + "/ad.exe";
    // The companion is present and executable, so it is the switch that prevents the hand-over and
    // not a missing file.
    toolkit_test::write_bytes(companion, {'#', '!'});
    std::filesystem::permissions(companion, std::filesystem::perms::owner_all);
    backend.script().at(50).close();
    EXPECT_EQ(run_program(s, "nointro", registry()), 0);
    EXPECT_TRUE(processes.replaced.empty());
    EXPECT_TRUE(processes.spawned.empty());
    const auto saved = decode_configuration(*plat::read_file(s.dirs.game_directory + "/qen.cfg"));
    ASSERT_TRUE(saved);
    // The switch is written to the file too, so it carries over into later runs.
    EXPECT_EQ(saved->intro_option, 1);
    // The menu bar of the start screen.
    EXPECT_EQ(s.current_menu, "ENTRY_MENU");
}

TEST_F(StartupTest, TheLogoPlaysUntilAClickThenTheIntroPlayerRunsUntilTheWindowCloses)
{
    // A CD folder of our own with the intro player and the generated pictures.
    toolkit_test::TempFolder cd;
    // The pictures are linked in because this folder replaces the usual CD folder, and start-up
    // still needs them.
    std::filesystem::create_directory_symlink(data_dir() + "/graphics", cd.path + "graphics");
    toolkit_test::write_bytes(cd.path + "smackplw.exe", {'#', '!'});
    std::filesystem::permissions(cd.path + "smackplw.exe", std::filesystem::perms::owner_all);
    plat::Movie logo;
    logo.width = 40;
    logo.height = 30;
    logo.microseconds_per_frame = 100000;
    // Fifty frames of 100,000 microseconds make the five seconds. The factor runs from 1 to 4, and
    // 4 times 0x102030 is 0x4080C0, so no colour part spills into the next.
    for (int i = 0; i < 50; ++i)
        logo.frames.emplace_back(40, 30, 0x102030u * uint32_t(i % 4 + 1));
    toolkit_test::write_bytes(s.dirs.game_directory + "/brightwend logo.avi", plat::encode_avi(logo));
    backend.set_screen_origin({100, 120});
    // The click ends the five-second logo after half a second; the close comes with it, while
    // the intro player runs, and still reaches the main window afterwards.
    backend.script().at(500).click(plat::MouseButton::left).after(0).close();
    EXPECT_EQ(run_program(s, "", registry_for(s.dirs.game_directory, cd.path)), 0);
    ASSERT_EQ(processes.spawned.size(), 1u);
    // The player is centred on the window, in screen coordinates: 100 + (800 - 600) / 2 = 200
    // across and 120 + (600 - 344) / 2 = 248 down.
    EXPECT_EQ(processes.spawned[0], (std::vector<std::string>{cd.path + "smackplw.exe", cd.path + "AshfallIntro.smk",
                                                              "/I4", "/X" + std::to_string(100 + (800 - 600) / 2),
                                                              "/Y" + std::to_string(120 + (600 - 344) / 2)}));
    // Less than the logo's full length has passed, so the click did cut it short.
    EXPECT_LT(backend.virtual_clock().peek(), 5000u);
    EXPECT_TRUE(plat::file_exists(s.dirs.game_directory + "/qen.cfg"));  // the close was not lost
}

TEST_F(StartupTest, TooFewColoursStopsStartUpWithTheMessage)
{
    // The last number is the colour depth, 8 bits, below the 16 that start-up asks for.
    backend.set_display_info({800, 600, 8});
    backend.script().at(10).close();
    EXPECT_EQ(run_program(s, "nointro ashlog", registry()), 1);
    ASSERT_EQ(system_boxes.size(), 1u);
    EXPECT_EQ(system_boxes[0].rfind("Gravenholt requires at least 16 bit\ncolor.", 0), 0u);
    // The log has to be closed properly on the failing way out as well.
    EXPECT_TRUE(read_text(s.dirs.game_directory + "/ashfall_log.txt").ends_with("Close Ashfall log.\n"));
}

TEST(ProgramLog, CutsLongLinesAndNeverChangesTheCurrentDirectory)
{
    toolkit_test::TempFolder folder;
    const std::string before = plat::current_directory();
    ProgramLog log;
    log.open(folder.path, 1);
    // Of the 400 characters 262 are kept, and the newline comes on top of that. The empty line
    // after it still writes its newline.
    log.write_line(std::string(400, 'x'));
    log.write_line("");
    log.close();
    EXPECT_EQ(plat::current_directory(), before);
    EXPECT_EQ(read_text(folder.path + "ashfall_log.txt"),
              "Open Ashfall log.\n" + std::string(262, 'x') + "\n\nClose Ashfall log.\n");
    ProgramLog off;
    // With the switch at 0 nothing is opened, and writing to the closed log must simply do
    // nothing.
    off.open(folder.path + "other", 0);
    off.write_line("nothing");
    EXPECT_FALSE(off.is_open());
}

}  // namespace
