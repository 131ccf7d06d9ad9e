/*
 * Resets the shared settings, services and random state around each WorldTest.
 */
#include "world_fixture.h"

#include "world/services.h"

void WorldTest::SetUp()
{
    game_settings() = GameSettings{};
    view_settings() = ViewSettings{};
    loop_state() = LoopState{};
    install_services(&svc);
    seed_runtime_random(1);
    runtime_random().source = nullptr;
    set_tick_source(nullptr);
}

void WorldTest::TearDown()
{
    // svc is a member destroyed after this, so the installed pointer is cleared first.
    install_services(nullptr);
    runtime_random().source = nullptr;
    set_tick_source(nullptr);
    EXPECT_EQ(svc.unanswered_scripts(), 0) << "scripted answers were left unused";
}
