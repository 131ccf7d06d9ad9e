/*
 * Registers handlers for commands, keys and notifications and checks that they run ahead of the
 * shell's own. Commands travel through the message queue as in normal running, while keys and
 * notifications are handed over directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/commands.h"
#include "shell/shell_services.h"
#include "shell_fixture.h"

namespace {

struct CommandsTest : ShellTest {
    void SetUp() override { bring_up(); }
    // Posts the command and drains the queue, so its handler has finished when this returns.
    void command(uint32_t id)
    {
        backend.queue().post(plat::msg::command, id);
        drain();
    }
};

TEST_F(CommandsTest, RegisteredCommandsKeysAndNotificationsRunBeforeTheShellsOwn)
{
    std::vector<uint32_t> ran;
    // Both ends of the id range are included.
    register_command(40069, 40071, [&](Shell&, uint32_t id) { ran.push_back(id); });
    // A later registration of an id wins; its neighbours keep the first handler.
    register_command(40070, 40070, [&](Shell&, uint32_t id) { ran.push_back(id + 1000); });
    EXPECT_TRUE(is_registered_command(40069));
    EXPECT_FALSE(is_registered_command(40072));
    command(40069);
    command(40070);
    command(40071);
    command(40072);
    EXPECT_EQ(ran, (std::vector<uint32_t>{40069, 41070, 40071}));

    // A command the shell serves itself is taken over by a registration.
    register_command(40005, 40005, [&](Shell&, uint32_t id) { ran.push_back(id); });
    // The mode still being the start screen shows that the shell's own action for this id did not
    // run.
    command(40005);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_START_SCREEN);
    EXPECT_EQ(ran.back(), 40005u);

    std::vector<uint16_t> keys;
    register_key(KeyAction::help, [&](Shell&, uint16_t vk) { keys.push_back(vk); });
    EXPECT_TRUE(run_registered_key(s, KeyAction::help, 7));
    EXPECT_FALSE(run_registered_key(s, KeyAction::undo, 7));
    EXPECT_EQ(keys, std::vector<uint16_t>{7});

    ShellServices services(s);
    int served = 0;
    // Returning false declines a notification, so the second notify() leaves the count at 1.
    register_notification_handler([&](Shell&, const Notification& n) {
        if (!std::holds_alternative<ClearCombatMessages>(n))
            return false;
        ++served;
        return true;
    });
    services.notify(ClearCombatMessages{});
    services.notify(RefreshStatusLines{});
    EXPECT_EQ(served, 1);

    // The handlers refer to locals of this test and must be gone before it returns.
    clear_registered_handlers();
    EXPECT_FALSE(is_registered_command(40069));
    EXPECT_FALSE(run_registered_key(s, KeyAction::help, 7));
}

}  // namespace
