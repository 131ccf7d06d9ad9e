/*
 * Checks file access by names whose case and slashes may differ from the disk, and the replacing
 * of whole files. A path is first turned to forward slashes and matched component by component
 * against the real folders; reading, searching, changing folder and writing build on that match.
 * The fixture makes a fresh folder for a test and puts the working directory back afterwards,
 * since some tests change it for the whole process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "test_tools.h"

namespace plat {
namespace {

using plat::testing::TempDir;
using plat::testing::write_text;

// A view of the string's own bytes, with no copy. A temporary, as in bytes("x"), lasts until the
// end of the full expression, which is long enough for an argument but not for a span that is
// kept.
std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct FilesTest : ::testing::Test {
    TempDir dir;
    // Read while the fixture is built, before a test body can change the folder.
    std::string saved_cwd = current_directory();
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "Scenarios/Sub");
        write_text(dir / "Scenarios/Fulda.SCE", "f");
        write_text(dir / "Scenarios/ardennes.sce", "a");
        write_text(dir / "Scenarios/notes.txt", "n");
        // Matches "*.sce" by its ending, to show that a search leaves out names that start with a
        // dot.
        write_text(dir / "Scenarios/.hidden.sce", "h");
    }
    void TearDown() override { change_directory(saved_cwd); }
};

TEST(Paths, ToNativeTurnsBackslashesAndCollapsesDoubles)
{
    EXPECT_EQ(to_native("SAVES\\game1.SAL"), "SAVES/game1.SAL");
    EXPECT_EQ(to_native("C:\\\\games//x"), "C:/games/x");
    EXPECT_EQ(to_native(""), "");
}

TEST_F(FilesTest, ResolvesEachComponentIgnoringCase)
{
    EXPECT_EQ(resolve_ci(dir.path() + "\\SCENARIOS\\fulda.sce"), dir / "Scenarios/Fulda.SCE");
    EXPECT_EQ(resolve_ci(dir / "scenarios/SUB"), dir / "Scenarios/Sub");
    EXPECT_FALSE(resolve_ci(dir / "scenarios/none.sce"));
    EXPECT_FALSE(resolve_ci(dir / "missing/Fulda.SCE"));
    ASSERT_TRUE(change_directory(dir.path()));
    // A relative path stays relative; only the case of its parts changes.
    EXPECT_EQ(resolve_ci("scenarios\\ARDENNES.SCE"), "Scenarios/ardennes.sce");
    EXPECT_TRUE(file_exists("SCENARIOS\\Fulda.sce"));
    EXPECT_FALSE(file_exists("Scenarios"));
    // For writing, the last part may be missing and then keeps the case it was given, while the
    // folder above it takes the case on the disk.
    EXPECT_EQ(resolve_for_write("SCENARIOS\\New.SCE"), "Scenarios/New.SCE");
    EXPECT_EQ(resolve_for_write("scenarios/FULDA.sce"), "Scenarios/Fulda.SCE");
}

TEST_F(FilesTest, ChangeDirectoryFollowsCaseAndCurrentDirectoryReportsIt)
{
    ASSERT_TRUE(change_directory(dir.path() + "/SCENARIOS"));
    EXPECT_EQ(std::filesystem::path(current_directory()).filename(), "Scenarios");
    EXPECT_FALSE(change_directory("no_such_folder"));
    // A failed change leaves the process in the folder it was in.
    EXPECT_EQ(std::filesystem::path(current_directory()).filename(), "Scenarios");
}

TEST_F(FilesTest, FindFilesMatchesThePatternIgnoringCase)
{
    ASSERT_TRUE(change_directory(dir.path()));
    // The order is by bytes, so the capital F comes before the small a.
    EXPECT_EQ(find_files("Scenarios\\*.SCE"), (std::vector<std::string>{"Fulda.SCE", "ardennes.sce"}));
    EXPECT_EQ(find_files("scenarios", "*.txt"), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(find_files("Nowhere\\*.SCE").empty());
}

TEST_F(FilesTest, AtomicReplaceWritesWholeFilesAndLeavesNoTemporaries)
{
    const std::string target = dir / "Scenarios/fulda.sce";  // case differs: replaces Fulda.SCE
    const std::string text = "new contents";
    ASSERT_TRUE(write_file_atomic(target, bytes(text)));
    EXPECT_EQ(read_file(dir / "Scenarios/Fulda.SCE"), std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_FALSE(write_file_atomic(dir / "missing/x.bin", bytes("x")));
    EXPECT_FALSE(write_file_atomic(dir / "Scenarios/Sub", bytes("x"))) << "a folder is not replaced";
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "Scenarios"))
        entries += e.is_regular_file();
    // The four are Fulda.SCE, ardennes.sce, notes.txt and the hidden file. A second file differing
    // only in case, or a temporary left by one of the failed writes, would raise the count.
    EXPECT_EQ(entries, 4);
}

TEST_F(FilesTest, AtomicReplaceClearsStaleTemporariesAndKeepsWhatIsNotOurs)
{
    const std::string folder = dir / "Scenarios";
    // Left by killed writes of Fulda.SCE (an older build's fixed name too), beside a
    // longer name, another target's temporary and one a running write holds locked.
    for (const char* name :
         {"Fulda.SCE.tmp", "Fulda.SCE.tmpQ1w2E3", "Fulda.SCE.tmpLocked", "Fulda.SCE.tmpQ1w2E3x", "notes.txt.tmpQ1w2E3"})
        write_text(folder + "/" + name, "stale");
    // A lock by flock belongs to the open file, so a second open in this same process meets it as
    // another process would. It must be held until the write has returned.
    const int held = ::open((folder + "/Fulda.SCE.tmpLocked").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(write_file_atomic(folder + "/FULDA.sce", bytes("new")));
    ::close(held);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the plain .tmp name and .tmpQ1w2E3 are gone. "Locked" has six characters like "Q1w2E3",
    // so its lock alone saves that file, while "Q1w2E3x" has seven and does not fit the pattern.
    const std::vector<std::string> expected = {
        ".hidden.sce", "Fulda.SCE",    "Fulda.SCE.tmpLocked", "Fulda.SCE.tmpQ1w2E3x",
        "Sub",         "ardennes.sce", "notes.txt",           "notes.txt.tmpQ1w2E3"};
    EXPECT_EQ(names, expected);
}

TEST_F(FilesTest, AtomicReplaceRefusesReadOnlyTargetsAndWritesThroughLinks)
{
    const std::string fulda = dir / "Scenarios/Fulda.SCE";
    // No write bit: refused even for root, whom the mode would not stop.
    ASSERT_EQ(::chmod(fulda.c_str(), 0444), 0);
    EXPECT_FALSE(write_file_atomic(fulda, bytes("lost")));
    EXPECT_EQ(read_file(fulda), std::vector<uint8_t>{'f'});

    // An unusual mode, so that a new file made with ordinary permissions would not pass the check
    // at the end by chance.
    ASSERT_EQ(::chmod(fulda.c_str(), 0604), 0);
    // Link targets are relative to the folder that holds the link, here the top of the test
    // folder. The second one names a file that does not exist yet, and the write has to create it
    // there.
    ASSERT_EQ(::symlink("Scenarios/Fulda.SCE", (dir / "link.sce").c_str()), 0);
    ASSERT_EQ(::symlink("Scenarios/New.SCE", (dir / "dangling.sce").c_str()), 0);
    ASSERT_TRUE(write_file_atomic(dir / "link.sce", bytes("via link")));
    ASSERT_TRUE(write_file_atomic(dir / "dangling.sce", bytes("made")));
    const std::string via = "via link";
    EXPECT_EQ(read_file(fulda), std::vector<uint8_t>(via.begin(), via.end()));
    EXPECT_EQ(read_file(dir / "Scenarios/New.SCE")->size(), 4u);
    struct stat st {};
    for (const char* link : {"link.sce", "dangling.sce"}) {
        // lstat looks at the link itself; stat would follow it and miss a link replaced by a plain
        // file.
        ASSERT_EQ(::lstat((dir / link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    ASSERT_EQ(::stat(fulda.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u) << "the file keeps its mode";
}

TEST_F(FilesTest, ReadFileRefusesFoldersAndMissingFiles)
{
    // Opening a folder for reading can succeed on POSIX systems, so it has to be refused as a case
    // of its own.
    EXPECT_FALSE(read_file(dir / "Scenarios"));
    EXPECT_FALSE(read_file(dir / "nothing"));
    EXPECT_EQ(read_file(dir / "SCENARIOS/NOTES.TXT")->size(), 1u);
}

}  // namespace
}  // namespace plat
