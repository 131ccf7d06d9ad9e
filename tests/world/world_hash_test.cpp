/*
 * Pins down what the world hash covers. A flipped bit in a saved item must change it, while undo
 * data, the planned route, the selection and the random generator must not. The fixture resets the
 * scenario before each world test, and both tests measure against a base hash taken first. The
 * last test needs no world and calls hash_bytes directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "world/reset.h"
#include "world/runs.h"
#include "world/world_hash.h"
#include "world_fixture.h"

namespace {

class WorldHashTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
    }
};

}  // namespace

TEST_F(WorldHashTest, EverySavedByteRangeChangesTheHash)
{
    const uint64_t base = hash_world(w);
    EXPECT_EQ(hash_world(w), base);
    std::set<std::string> names;
    std::size_t run_a = 0;
    for (const saved_item& item : saved_world_items(w)) {
        names.insert(item.name);
        // Run A is saved as several items, so their sizes are summed and must add up to
        // RUN_A_BYTES.
        if (item.name.starts_with("run A"))
            run_a += item.size;
        // Stops the test on an empty item, since size - 1 would wrap and the write below would
        // land outside it.
        ASSERT_GT(item.size, 0u) << item.name;
        // The first, a middle and the last byte of every item.
        for (std::size_t at : {std::size_t(0), item.size / 2, item.size - 1}) {
            // The item points into w itself, so the first flip alters the world and the second
            // restores it for the next check. A one-byte item gives offset 0 three times.
            uint8_t* byte = const_cast<uint8_t*>(static_cast<const uint8_t*>(item.data)) + at;
            *byte ^= 0x01;
            EXPECT_NE(hash_world(w), base) << item.name << " byte " << at;
            *byte ^= 0x01;
        }
    }
    EXPECT_EQ(hash_world(w), base);
    EXPECT_EQ(run_a, RUN_A_BYTES);
    for (const char* table : {"header", "extension", "map_hexes", "units", "formations", "forces", "hex_stack_top",
                              "calendar", "environment", "events", "supply_points", "place_names", "replacements",
                              "news_lines", "session", "playback_count", "playback_record"})
        EXPECT_TRUE(names.count(table)) << table;
}

TEST_F(WorldHashTest, WhatIsNotSavedLeavesTheHash)
{
    const uint64_t base = hash_world(w);
    w.undo.units[3].x = 77;
    w.undo_available = 1;
    w.unsaved_changes = 1;
    w.route[5].x = 12;
    w.storms_pending = 1;
    w.selected_hex[0] = 9;
    seed_runtime_random(99);
    EXPECT_EQ(hash_world(w), base);

    // A copy hashes the same; a change names its table.
    std::unique_ptr<World> other = make_world();
    *other = w;
    EXPECT_EQ(hash_world(*other), base);
    EXPECT_EQ(first_differing_saved_item(w, *other), "");
    other->units[1500].readiness += 1;
    EXPECT_EQ(first_differing_saved_item(w, *other), "units");
    // Undone first, so that the weather zone is the only difference left to name.
    other->units[1500].readiness -= 1;
    other->weather_zones[2].sky += 1;
    EXPECT_EQ(first_differing_saved_item(w, *other), "run A item 2");
    EXPECT_NE(hash_world(*other), base);
}

TEST(HashBytes, LengthAndSeedCount)
{
    const uint8_t zeros[16] = {};
    std::set<uint64_t> seen;
    for (std::size_t n = 0; n <= 16; ++n)
        seen.insert(hash_bytes(zeros, n, 0));
    EXPECT_EQ(seen.size(), 17u);  // zero bytes of each length hash apart
    EXPECT_NE(hash_bytes(zeros, 8, 0), hash_bytes(zeros, 8, 1));
}
