#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/system_info.h"
#include "test_tools.h"

namespace plat {
namespace {

TEST(Processes, CommandLineJoinsArgumentsWithBlanks)
{
    // The program name is dropped and nothing is quoted, so the blank inside "x y" can't be told
    // from a separator afterwards.
    const char* argv[] = {"ashfall", "nointro", "log", "x y"};
    EXPECT_EQ(command_line(4, argv), "nointro log x y");
    EXPECT_EQ(command_line(1, argv), "");
}

TEST(Processes, SpawnWaitsAndGivesTheExitStatus)
{
    const auto t = plat::testing::find_tool("true"), f = plat::testing::find_tool("false");
    const auto sleep = plat::testing::find_tool("sleep");
    ASSERT_TRUE(t && f && sleep);
    PosixProcesses p;
    EXPECT_EQ(p.spawn_and_wait({*t}), 0);
    EXPECT_EQ(p.spawn_and_wait({*f}), 1);
    EXPECT_EQ(p.spawn_and_wait({"/no/such/player.exe", "/I4"}), -1);
    EXPECT_EQ(p.spawn_and_wait({}), -1);
    int pumps = 0;
    EXPECT_EQ(p.spawn_and_wait({*sleep, "0.2"}, [&] { ++pumps; }), 0);
    // The callback has to run repeatedly during the wait, not just once at its end.
    EXPECT_GE(pumps, 2);
}

TEST(Processes, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    plat::testing::TempDir dir;
    const auto touch = plat::testing::find_tool("touch");
    ASSERT_TRUE(touch);
    PosixProcesses p;
    // A shell would split this name at the blank and semicolon and run the echo; the file exists
    // under this exact name only if none was involved.
    const std::string odd = dir / "a b;$(echo c)";
    EXPECT_EQ(p.spawn_and_wait({*touch, odd}), 0);
    EXPECT_TRUE(std::filesystem::exists(odd));
}

TEST(Processes, FailedReplacementReturns)
{
    PosixProcesses p;
    EXPECT_FALSE(p.replace_process("/no/such/ad.exe", {"/no/such/ad.exe"}));
    EXPECT_FALSE(p.replace_process("", {}));
}

TEST(Processes, RecordingRunnerRecordsAndThrowsInPlaceOfLeaving)
{
    RecordingProcesses r;
    EXPECT_EQ(r.spawn_and_wait({"smackplw.exe", "/I4"}), -1);
    r.on_spawn = [](const auto&) { return 0; };
    EXPECT_EQ(r.spawn_and_wait({"x"}), 0);
    EXPECT_EQ(r.spawned.size(), 2u);
    EXPECT_THROW(r.replace_process("ad.exe", {"ad.exe"}), ProcessReplaced);
    r.replace_fails = true;
    EXPECT_FALSE(r.replace_process("setup.exe", {"setup.exe"}));
    // The call that threw was recorded as well as the one that failed.
    EXPECT_EQ(r.replaced.size(), 2u);
    EXPECT_THROW(r.exit_process(1), ProcessExit);
}

TEST(SystemInfo, MemoryIsSaturatedToThe32BitCount)
{
    EXPECT_GT(total_physical_memory(), 0u);
    EXPECT_EQ(saturate_u32(uint64_t(1) << 40), 0xFFFFFFFFu);
    EXPECT_EQ(saturate_u32(24117248), 24117248u);
    // One year after the epoch is 1 January 1971 in UTC but still 1970 in zones west of it, so the
    // check on the year is loose.
    const LocalTime t = local_time(86400 * 365);
    EXPECT_GE(t.year, 1970);
    EXPECT_GE(t.month, 1);
}

}  // namespace
}  // namespace plat
