/*
 * Checks the in-memory side of scenario files: resetting the header and the extension block,
 * deriving a title from the remembered file name, and building file names and paths. The reset
 * tests first fill the struct with a marker byte, so bytes the reset must leave alone can be told
 * from bytes it writes. Title derivation depends on call order, since the name has to be
 * remembered before the title is set from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/scenario_file.h"
#include "world_fixture.h"

using ScenarioFileTest = WorldTest;

TEST_F(ScenarioFileTest, ResetHeaderCopiesForceNames)
{
    std::memset(&w.header, 'x', sizeof w.header);
    set_field_text(w.forces[0].name, "Northern Army");
    set_field_text(w.forces[1].name, "Southern League");
    reset_scenario_header(w);
    EXPECT_STREQ(w.header.magic, "QEN huge scenario");
    EXPECT_STREQ(w.header.title, "New Scenario");
    EXPECT_EQ(w.header.version, 45);
    EXPECT_EQ(w.header.complete, 0);
    EXPECT_EQ(w.header.briefing[0], 0);
    for (auto& t : w.header.outcome_text)
        EXPECT_EQ(t[0], 0);
    EXPECT_EQ(w.header.first_force, 0);
    EXPECT_STREQ(w.header.force_name[0], "Northern Army");
    EXPECT_STREQ(w.header.force_name[1], "Southern League");
    EXPECT_EQ(w.header.padding[0], 'x');
}

TEST_F(ScenarioFileTest, ResetExtensionDrawsInterleaved)
{
    int next = 0;
    runtime_random().source = [&] { return next++; };
    std::memset(&w.extension, 0x5a, sizeof w.extension);
    uint64_t before = runtime_random().draws;
    reset_scenario_extension(w);
    EXPECT_EQ(runtime_random().draws - before, 520u);

    const auto* bytes = reinterpret_cast<const uint8_t*>(&w.extension);
    const int filler_at[4] = {0, 136, 272, 564};
    for (int k = 0; k < 4; ++k) {
        // The draws go round the four fillers, one byte each per round, so byte i of filler k gets
        // draw 4 * i + k. Byte 10 of filler 2 gets draw 42, and 4 * 130 gives the 520 draws
        // expected above.
        for (int i = 0; i < 130; ++i)
            ASSERT_EQ(bytes[filler_at[k] + i], (4 * i + k) % 256) << "filler " << k << " byte " << i;
        EXPECT_EQ(bytes[filler_at[k] + 130], 0x5a) << "byte 130 of each filler is left";
        EXPECT_EQ(bytes[filler_at[k] + 131], 0);
    }
    EXPECT_EQ(w.extension.not_loadable, 0);
    EXPECT_EQ(w.extension.spare0, 0);
    for (int32_t s : w.extension.spare1)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(bytes[432], 0);
    EXPECT_EQ(bytes[433], 0x5a) << "the rest of the spare text is left";
}

TEST_F(ScenarioFileTest, TitleFromFileName)
{
    struct Case {
        const char* chosen;
        const char* title;
    };
    const Case cases[] = {
        {"/games/Saves/Kursk 1943.SCE", "Kursk 1943"},
        {"Ab.SCE", "Ab"},
        {"abc", "abc"},  // too short to carry an extension: kept whole
        {"", ""},
    };
    for (const Case& c : cases) {
        remember_scenario_file_name(c.chosen);
        set_title_from_file_name(w);
        EXPECT_STREQ(w.header.title, c.title);
        EXPECT_EQ(std::string_view(scenario_file_name()), c.title);
    }
}

TEST_F(ScenarioFileTest, SafeFileNames)
{
    EXPECT_EQ(std::string_view(make_safe_file_name("3/7 Bn: \"A\"?*", ".unt")), "3_7 Bn_ _A___.unt");
    EXPECT_EQ(std::string_view(make_safe_file_name("..", ".MAL")), "_..MAL");
    EXPECT_EQ(std::string_view(make_safe_file_name("../../etc/x", ".SCE")), ".._.._etc_x.SCE");
    std::string long_title(263, 'T');
    // 263 letters plus the 7 characters of the suffix do not fit, so the title is shortened and
    // the suffix stays whole, ending one short of the capacity.
    file_name_text n = make_safe_file_name(long_title, " 10.SAL");
    EXPECT_EQ(n.size(), FILE_NAME_CAPACITY - 1);
    EXPECT_EQ(std::string_view(n).substr(n.size() - 7), " 10.SAL");

    game_settings().game_directory = "/g";
    EXPECT_EQ(game_file_path("Saves", "auto.sal"), "/g/Saves/auto.sal");
    game_settings().game_directory = "/g/";
    EXPECT_EQ(game_file_path("", "x"), "/g/x");
}
