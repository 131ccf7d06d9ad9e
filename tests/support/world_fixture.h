// A fresh zeroed world with strict headless services (both halves), default settings and
// the random generator at its fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/world.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<World> world_ptr = make_world();
    World& w = *world_ptr;
    HeadlessServices svc{true};
};
