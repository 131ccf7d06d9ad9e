/*
 * Checks the text file that stands in for a registry: parsing it, looking up values, finding its
 * default path and loading it from disk. Parse and load return an empty result for malformed text
 * and explain it through the optional error string. Lookups return the text as stored, while
 * read_install_paths adjusts the trailing separators.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/registry.h"
#include "test_tools.h"

namespace plat {
namespace {

using plat::testing::TempDir;
using plat::testing::write_text;

TEST(Registry, ReadsInstallPathsIgnoringCaseAndNormalisesSeparators)
{
    std::string error;
    const auto r = Registry::parse("; written by the installer\n"
                                   "[Software\\Brightwend\\Gravenholt, Ashfall]\n"
                                   "game_path = /opt/ashfall/\n"
                                   "CD_Path=/media/cd\n"
                                   "[Other]\n"
                                   "game_path=/wrong\n",
                                   &error);
    ASSERT_TRUE(r) << error;
    const InstallPaths p = read_install_paths(*r);
    // The game path loses its trailing slash and the CD path gains one, so code that appends file
    // names has to treat the two differently.
    EXPECT_EQ(p.game_path, "/opt/ashfall");
    EXPECT_EQ(p.cd_path, "/media/cd/");
    EXPECT_EQ(r->read_string("software\\brightwend\\gravenholt, ashfall", "GAME_PATH"), "/opt/ashfall/");
    EXPECT_FALSE(r->read_string(install_key, "missing"));
}

TEST(Registry, ValuesLongerThanTheBufferCountAsMissing)
{
    // A value of 261 characters exceeds the default limit and is reported as missing, not cut
    // short; a caller that passes 300 gets it.
    const std::string text = "[" + std::string(install_key) + "]\ngame_path=" + std::string(261, 'a') + "\n";
    const auto r = Registry::parse(text);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->read_string(install_key, "game_path"));
    EXPECT_TRUE(r->read_string(install_key, "game_path", 300));
}

TEST(Registry, MalformedFilesAreRefusedWithTheLine)
{
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {{"game_path=/x\n", "line 1"}, {"[k]\n\nno equals sign\n", "line 3"}, {"[k\nx=1\n", "line 1"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Registry::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

TEST(Registry, DefaultPathFollowsTheEnvironment)
{
    ::setenv("ASHFALL_REGISTRY_FILE", "/tmp/reg.ini", 1);
    // The explicit file wins over the other variables, so it has to be unset before they can be
    // tested.
    EXPECT_EQ(Registry::default_path(), "/tmp/reg.ini");
    ::unsetenv("ASHFALL_REGISTRY_FILE");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(Registry::default_path(), "/cfg/brightwend/registry.ini");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the convention says
    ::setenv("HOME", "/home/p", 1);
    EXPECT_EQ(Registry::default_path(), "/home/p/.config/brightwend/registry.ini");
}

TEST(Registry, LoadTreatsAMissingFileAsEmpty)
{
    TempDir dir;
    // A missing file still gives a registry, so callers need no special case for a first run. Only
    // a file that exists but can't be parsed fails, and the error then names it.
    EXPECT_TRUE(Registry::load(dir / "none.ini"));
    write_text(dir / "r.ini", "[" + std::string(install_key) + "]\ngame_path=/g\n");
    const auto r = Registry::load(dir / "r.ini");
    ASSERT_TRUE(r);
    EXPECT_EQ(read_install_paths(*r).game_path, "/g");
    write_text(dir / "bad.ini", "garbage\n");
    std::string error;
    EXPECT_FALSE(Registry::load(dir / "bad.ini", &error));
    EXPECT_NE(error.find("bad.ini"), std::string::npos);
}

}  // namespace
}  // namespace plat
