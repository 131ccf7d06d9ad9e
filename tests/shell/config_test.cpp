/*
 * Checks the configuration file and the search for the game's folders. A configuration record is
 * encoded to a fixed 264 bytes, guarded by marker words at known offsets; loading refuses a file
 * whose size or markers are off, but repairs single values that are out of range. The folder tests
 * build temporary game and CD folders, and the launcher test feeds registry text and prepared
 * answers to read_install_paths().
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "platform/files.h"
#include "shell/config.h"
#include "shell/install_paths.h"
#include "toolkit_fixture.h"

using toolkit_test::TempFolder;
using toolkit_test::write_bytes;

namespace {

// Reads four bytes, lowest first, independently of the encoder, so a wrong byte order there would
// be noticed. The caller must keep off + 3 inside the buffer.
int32_t word_at(const std::vector<uint8_t>& b, size_t off)
{
    return int32_t(uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 |
                   uint32_t(b[off + 3]) << 24);
}

TEST(Configuration, DefaultsSurviveARoundTripAtTheirOffsets)
{
    TempFolder dir;
    ConfigRecord r = default_configuration();
    r.main_window_placement = plat::Placement{};
    r.main_window_placement.normal = plat::Rect::xywh(10, 20, 800, 620);
    // Switched away from its default so that its place can be recognised: option 5 is 5 x 4 = 20
    // bytes after the first option at 196.
    r.game_options[5] = 0;
    ASSERT_EQ(save_configuration_file(dir.path, r), 1);
    const auto bytes = plat::read_file(dir.path + "qen.cfg");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 264u);
    EXPECT_EQ(word_at(*bytes, 28), 44);  // placement length
    // The window's normal rectangle starts 28 bytes into the 44-byte placement, after three
    // numbers and two points.
    EXPECT_EQ(word_at(*bytes, 28 + 28), 10);
    EXPECT_EQ(word_at(*bytes, 196), 1);
    EXPECT_EQ(word_at(*bytes, 196 + 20), 0);
    EXPECT_EQ(word_at(*bytes, 224), 1);
    EXPECT_EQ(word_at(*bytes, 228), 2);
    EXPECT_EQ(word_at(*bytes, 148), 3);
    EXPECT_EQ(word_at(*bytes, 236), 0);
    EXPECT_EQ(word_at(*bytes, 244), 0);
    EXPECT_EQ(config_marker_offsets().size(), 27u);
    std::vector<int32_t> markers;
    for (size_t off : config_marker_offsets()) {
        EXPECT_EQ(word_at(*bytes, off), config_marker_value(off)) << off;
        markers.push_back(word_at(*bytes, off));
    }
    std::sort(markers.begin(), markers.end());
    // No two markers share a value, so a block of data that slipped to another marker's place
    // could not pass the check.
    EXPECT_EQ(std::adjacent_find(markers.begin(), markers.end()), markers.end());
    const auto back = load_configuration_file(dir.path);
    ASSERT_TRUE(back);
    // Comparing the encoded bytes covers the whole record, including fields not checked one by one
    // above.
    EXPECT_EQ(encode_configuration(*back), *bytes);
}

TEST(Configuration, ShortLongForeignAndMissingFilesAreRefused)
{
    TempFolder dir;
    EXPECT_FALSE(load_configuration_file(dir.path));
    const std::vector<uint8_t> good = encode_configuration(default_configuration());
    // One byte short, one too long (the extra byte is added below) and empty. The loop adds a file
    // per marker with a single bit flipped, which makes 3 + 27 = 30 files to refuse.
    std::vector<std::vector<uint8_t>> bad = {std::vector<uint8_t>(good.begin(), good.end() - 1), good, {}};
    bad[1].push_back(0);
    for (size_t off : config_marker_offsets()) {
        auto b = good;
        b[off] ^= 1;
        bad.push_back(b);
    }
    for (const auto& b : bad) {
        write_bytes(dir.path + "qen.cfg", b);
        EXPECT_FALSE(load_configuration_file(dir.path)) << b.size();
    }
}

TEST(Configuration, ValuesOutsideTheirGroupsAreDefaultedOnLoad)
{
    TempFolder dir;
    ConfigRecord r = default_configuration();
    r.map_view_mode = 7;
    r.background_sound_mode = 3;
    r.interface_style = -1;
    r.weather_view = 1;  // allowed, though no menu entry checks it
    r.sound_effects_switch = 4;
    r.main_window_placement = plat::Placement{};
    r.main_window_placement.show_cmd = 9;
    // Written directly under an upper-case name, so the load also has to find the file whatever
    // its letter case.
    write_bytes(dir.path + "QEN.CFG", encode_configuration(r));
    std::vector<std::string> defaulted;
    const auto back = load_configuration_file(dir.path, &defaulted);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->map_view_mode, 0);
    EXPECT_EQ(back->background_sound_mode, 0);
    EXPECT_EQ(back->interface_style, 0);
    EXPECT_EQ(back->weather_view, 1);
    EXPECT_EQ(back->sound_effects_switch, 4);
    // A bad show command discards the whole placement, not just that field; length 0 marks it as
    // unset.
    EXPECT_EQ(back->main_window_placement.length, 0);
    // The names of the replaced fields are reported; the weather view and the sound switch keep
    // their values and are not listed.
    EXPECT_EQ(defaulted, (std::vector<std::string>{"map_view_mode", "background_sound_mode", "interface_style",
                                                   "main_window_placement"}));
}

TEST(Configuration, AFailedSaveLeavesTheOldFile)
{
    TempFolder dir;
    ConfigRecord r = default_configuration();
    ASSERT_EQ(save_configuration_file(dir.path, r), 1);
    const auto before = plat::read_file(dir.path + "qen.cfg");
    // A second change that would show in the file if the save wrote anything before refusing the
    // broken marker.
    r.grid_view = 1;
    r.marker1 = 0;  // a broken record in memory is not written
    EXPECT_EQ(save_configuration_file(dir.path, r), 0);
    EXPECT_EQ(plat::read_file(dir.path + "qen.cfg"), before);
    EXPECT_EQ(save_configuration_file(dir.path + "missing/folder", default_configuration()), 0);
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename(), "qen.cfg");  // no temporary file left behind
}

TEST(InstallPaths, EachDirectoryIsProbedInTheGameFolderThenOnTheCd)
{
    TempFolder game, cd;
    InstallDirs dirs;
    // Passed without its trailing separator, yet the resulting paths must have one.
    dirs.game_directory = game.path.substr(0, game.path.size() - 1);
    dirs.cd_directory = cd.path;
    set_sound_directories(dirs);
    set_graphics_directory(dirs);
    // Neither folder holds anything yet, so the CD paths are the fallback, with the default
    // lower-case subfolder names.
    EXPECT_EQ(dirs.music_directory, cd.path);
    EXPECT_EQ(dirs.effects_directory, cd.path + "sound/");
    EXPECT_EQ(dirs.graphics_directory, cd.path + "graphics/");

    // Present on both: the game folder wins; names in any letter case.
    for (const std::string& root : {game.path, cd.path}) {
        std::filesystem::create_directories(root + "Sound");
        std::filesystem::create_directories(root + "graphics");
        write_bytes(root + "music0.wav", {1});
        write_bytes(root + "Sound/Click.WAV", {1});
        write_bytes(root + "graphics/borders.bmp", {1});
    }
    set_sound_directories(dirs);
    set_graphics_directory(dirs);
    EXPECT_EQ(dirs.music_directory, game.path);
    // The folder keeps the spelling found on disk, "Sound", which matters where file names are
    // case-sensitive.
    EXPECT_EQ(dirs.effects_directory, game.path + "Sound/");
    EXPECT_EQ(dirs.graphics_directory, game.path + "graphics/");
    // Adds a missing separator and reduces repeated ones at the end to one.
    EXPECT_EQ(with_separator("/a/b//"), "/a/b/");
    EXPECT_EQ(with_separator("/a/b"), "/a/b/");
}

// One launcher run: registry text, autorun flag, the answers given to the boxes in turn, then the
// expected return value, the box texts in order, and whether the process is replaced by the game.
struct LauncherCase {
    const char* registry;
    int autorun;
    std::vector<int> answers;
    int result;
    std::vector<std::string> boxes;
    bool replaced;
};

TEST(InstallPaths, RegistryAndLauncherAnswers)
{
    TempFolder game;
    toolkit_test::write_bytes(game.path + "harnox.exe", {1});
    const std::string both =
        "[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=" + game.path.substr(0, game.path.size() - 1) +
        "\ncd_path=/cd\n";
    const std::string one = "[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=/g\n";
    const char* play = "Would you like to play\nGravenholt, Ashfall?\n";
    const char* install = "Would you like to install\nGravenholt, Ashfall?\n";
    // Success needs both paths and no autorun. With autorun the call returns 0 or is replaced by
    // the game: both paths present ask to play, an empty registry asks to install, and a single
    // path is an error either way. The table holds pointers into the strings above, which must
    // outlive it.
    const std::vector<LauncherCase> cases = {
        {both.c_str(), 0, {}, 1, {}, false},
        {"", 0, {}, 0, {registry_error_text}, false},
        {one.c_str(), 0, {}, 0, {registry_error_text}, false},
        {one.c_str(), 1, {}, 0, {registry_error_text}, false},
        {both.c_str(), 1, {plat::box_result::yes}, 0, {play}, true},
        {both.c_str(), 1, {plat::box_result::no}, 0, {play}, false},
        {"", 1, {plat::box_result::no}, 0, {install}, false},
        {"",
         1,
         {plat::box_result::yes, plat::box_result::ok},
         0,
         {install,
          "Could Not Install Game.\nSetup.exe no found on path:\n" + plat::current_directory() + "/Ashfall/setup.exe"},
         false},
    };
    for (const LauncherCase& c : cases) {
        const auto reg = plat::Registry::parse(c.registry);
        ASSERT_TRUE(reg);
        InstallDirs dirs;
        plat::RecordingProcesses processes;
        std::vector<std::string> shown;
        std::deque<int> answers(c.answers.begin(), c.answers.end());
        // Records each text and hands out the prepared answers in order; once they run out it
        // answers OK, so a plain error box needs no entry in the table.
        SystemBox box = [&](const std::string& text, plat::BoxButtons, plat::BoxIcon) {
            shown.push_back(text);
            const int a = answers.empty() ? plat::box_result::ok : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        };
        int result = -1;
        bool replaced = false;
        try {
            result = read_install_paths(dirs, *reg, c.autorun, box, processes);
        } catch (const plat::ProcessReplaced& r) {
            replaced = true;
            EXPECT_EQ(r.path, game.path + "harnox.exe");
        }
        if (!replaced) {
            EXPECT_EQ(result, c.result) << c.registry << c.autorun;
        }
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(shown, c.boxes) << c.registry << c.autorun;
        // The stored flag agrees with the return value and stays 0 even when the game is started.
        EXPECT_EQ(dirs.install_paths_found, c.result);
        if (c.result) {
            EXPECT_EQ(dirs.cd_directory, "/cd/");
        }
    }
}

}  // namespace
