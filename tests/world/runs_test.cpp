/*
 * Checks the runs, tables of World fields that are stored in a scenario file as raw words one
 * after the other. The same table drives the byte image, the writer and the reader, and each item
 * knows the version it appeared in and the value it takes when an older file lacks it. The tests
 * therefore cover three things: the order and size of the items, the choice of items by version
 * with their defaults, and a round trip through a temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "world/runs.h"
#include "world/versions.h"
#include "world_fixture.h"

using RunsTest = WorldTest;

namespace {

// Fills an array of 32-bit words with first, first + 1, ...; returns the next value.
template <class T>
int32_t fill_words(T& field, int32_t first)
{
    // Guarantees that the loop fills the field completely, with no odd bytes left at its end.
    static_assert(sizeof field % 4 == 0);
    auto* p = reinterpret_cast<int32_t*>(&field);
    for (std::size_t i = 0; i < sizeof field / 4; ++i)
        p[i] = first++;
    return first;
}

// Joins four bytes to a word with the lowest first, whatever the host's byte order: 0xE8, 0x03, 0,
// 0 gives 232 + 3 * 256 = 1000.
std::vector<int32_t> words_of(const std::vector<uint8_t>& bytes)
{
    std::vector<int32_t> out(bytes.size() / 4);
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a high byte of
    // 0x80 or more would be shifted into the sign bit.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = int32_t(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                         uint32_t(bytes[4 * i + 3]) << 24);
    return out;
}

std::vector<int32_t> iota_words(int n, int32_t first)
{
    std::vector<int32_t> v(static_cast<std::size_t>(n), 0);
    std::iota(v.begin(), v.end(), first);
    return v;
}

}  // namespace

TEST_F(RunsTest, ByteImagesFollowTheFileOrder)
{
    // Each field gets consecutive words in the order of the file; the serialized runs
    // must therefore read 1, 2, 3, ... with nothing missing, doubled or reordered.
    int32_t n = 1;
    // The order of these calls is the expected file order, and each call passes on the next free
    // number. Moving a line here changes what the test demands of the format.
    n = fill_words(w.map_max_x, n);
    n = fill_words(w.map_max_y, n);
    n = fill_words(w.weather_zones, n);
    n = fill_words(w.next_fronts, n);
    n = fill_words(w.current_fronts, n);
    n = fill_words(w.chemicals_used, n);
    n = fill_words(w.nuclear_used, n);
    n = fill_words(w.chemicals_allowed, n);
    n = fill_words(w.nuclear_attacks, n);
    n = fill_words(w.theater_recon, n);
    n = fill_words(w.guerrillas, n);
    n = fill_words(w.rail_transport, n);
    n = fill_words(w.air_transport, n);
    n = fill_words(w.sea_transport, n);
    n = fill_words(w.game_over, n);
    n = fill_words(w.reinforcements_arrived, n);
    n = fill_words(w.theater_interdiction, n);
    n = fill_words(w.precipitation_forecast, n);
    n = fill_words(w.news_count, n);
    // The next free number is 59, so 58 words were handed out, which makes the 232 bytes expected
    // below. A field that changes its size is noticed here first.
    EXPECT_EQ(n, 59);
    std::vector<uint8_t> a = raw_items_bytes(stored_items(w, RUN_A, 45));
    ASSERT_EQ(a.size(), 232u);
    EXPECT_EQ(words_of(a), iota_words(58, 1));

    n = 1000;
    // Six pairs give 12 words; with 6 for the reentry points, 2 each for supply radius and air
    // shock and 1 for the cease-fire that is 23 words, or 92 bytes.
    for (auto* f : {&w.microview_colour, &w.icon_tint, &w.victory_points, &w.shock, &w.rail_repair, &w.rail_damage})
        n = fill_words(*f, n);
    n = fill_words(w.reentry_point, n);
    n = fill_words(w.supply_radius, n);
    n = fill_words(w.air_shock, n);
    n = fill_words(w.cease_fire, n);
    std::vector<uint8_t> b = raw_items_bytes(stored_items(w, RUN_B, 45));
    ASSERT_EQ(b.size(), 92u);
    EXPECT_EQ(words_of(b), iota_words(23, 1000));

    n = 2000;
    for (auto* f : {&w.current_unit, &w.current_formation, &w.current_force, &w.first_force_this_turn, &w.panel_unit,
                    &w.computer_player})
        n = fill_words(*f, n);
    n = fill_words(w.aircraft_lost, n);
    std::vector<uint8_t> head = raw_items_bytes(stored_items(w, RUN_C_HEAD, 45));
    ASSERT_EQ(head.size(), 32u);
    EXPECT_EQ(words_of(head), iota_words(8, 2000));

    n = 3000;
    n = fill_words(w.start_strength, n);
    n = fill_words(w.strength_display_scale, n);
    n = fill_words(w.game_options, n);
    n = fill_words(w.po_intelligence, n);
    n = fill_words(w.po_handicap, n);
    std::vector<uint8_t> tail = raw_items_bytes(stored_items(w, RUN_C_TAIL, 45));
    ASSERT_EQ(tail.size(), 44u);
    EXPECT_EQ(words_of(tail), iota_words(11, 3000));
    // Before version 36 the sixth option is not stored.
    std::vector<int32_t> old_tail = words_of(raw_items_bytes(stored_items(w, RUN_C_TAIL, 35)));
    std::vector<int32_t> expected = iota_words(11, 3000);
    // Three words come before the options, so the sixth option is at index 3 + 5 = 8 and its value
    // 3008 is the one missing from the older image.
    expected.erase(expected.begin() + 8);
    EXPECT_EQ(old_tail, expected);
}

TEST_F(RunsTest, RunBVersionGating)
{
    // Stored run-B sizes of each version, from the format's version history.
    struct Case {
        int version;
        std::size_t bytes;
    };
    // The steps follow from the items added: 8 bytes for the victory points in 37; 48 in 40 for
    // three pairs and six reentry words; nothing in 41; 8 each for supply radius in 42 and air
    // shock in 44; 4 for the cease-fire in 45.
    const Case cases[] = {{36, 16}, {37, 24}, {40, 72}, {41, 72}, {42, 80}, {44, 88}, {45, 92}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(raw_items_size(stored_items(w, RUN_B, c.version)), c.bytes);

        // A file holding 7 in every stored word; everything else starts at -1.
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::vector<int32_t> stored(c.bytes / 4, 7);
        std::fwrite(stored.data(), 4, stored.size(), f);
        std::rewind(f);
        // Starting from -1 separates the three outcomes: 7 was read from the file, a default was
        // filled in for an older file, and -1 was never touched.
        for (auto* p : {&w.microview_colour, &w.icon_tint, &w.victory_points, &w.shock, &w.rail_repair, &w.rail_damage,
                        &w.supply_radius, &w.air_shock})
            (*p)[0] = (*p)[1] = -1;
        std::memset(w.reentry_point, 0xff, sizeof w.reentry_point);
        w.cease_fire = -1;

        EXPECT_EQ(read_run(f, w, RUN_B, c.version), 1);
        // The reader must consume exactly the bytes its version stored, or whatever follows the
        // run in a file would be read from the wrong place.
        EXPECT_EQ(std::ftell(f), long(c.bytes));
        std::fclose(f);

        auto pair = [](const int32_t(&v)[2]) { return std::vector<int32_t>{v[0], v[1]}; };
        // Takes the version that introduced the pair and the value an older file leaves in it. For
        // version 40, shock (since 40) must be 7 and supply radius (since 42) must be 4.
        auto expect_pair = [&](const int32_t(&v)[2], int since, int32_t older) {
            int32_t want = c.version >= since ? 7 : older;
            EXPECT_EQ(pair(v), (std::vector<int32_t>{want, want}));
        };
        expect_pair(w.microview_colour, 0, 0);
        expect_pair(w.icon_tint, 0, 0);
        expect_pair(w.victory_points, 37, 0);
        // From here on the older-file values are the same ones a scenario reset gives, such as 100
        // for shock and 4 for the supply radius.
        expect_pair(w.shock, 40, 100);
        expect_pair(w.rail_repair, 40, 1);
        expect_pair(w.rail_damage, 40, 100);
        expect_pair(w.supply_radius, 42, 4);
        expect_pair(w.air_shock, 44, 100);
        EXPECT_EQ(w.cease_fire, c.version >= 45 ? 7 : 0);
        for (int force = 0; force < 2; ++force) {
            EXPECT_EQ(w.reentry_point[force][0], c.version >= 40 ? 7 : 999);
            EXPECT_EQ(w.reentry_point[force][1], c.version >= 40 ? 7 : 999);
            EXPECT_EQ(w.reentry_point[force][2], c.version >= 40 ? 7 : -1) << "spare word left as it was";
        }
    }
}

TEST_F(RunsTest, ShortRunsStopAtTheItemThatFails)
{
    // Run B of version 45 cut inside the shock pair: the colours, tints and victory
    // points are read, shock keeps its value, and the reader reports the failure.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Seven words fill the three pairs before shock and only half of shock itself.
    std::vector<int32_t> stored(7, 5);
    std::fwrite(stored.data(), 4, stored.size(), f);
    std::rewind(f);
    w.shock[0] = w.shock[1] = 33;
    w.supply_radius[0] = 9;
    EXPECT_EQ(read_run(f, w, RUN_B, 45), 0);
    EXPECT_EQ(w.victory_points[1], 5);
    EXPECT_EQ(w.shock[0], 33);
    // An item is taken whole or not at all: the one word of shock that was in the file must not
    // reach either element. Items behind the failure are neither read nor given defaults.
    EXPECT_EQ(w.shock[1], 33);
    EXPECT_EQ(w.supply_radius[0], 9);
    std::fclose(f);

    // Run C's tail of a version-35 game: five options, then the sixth is turned on.
    f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Ten words, one fewer than the current eleven, because the sixth option is not in the file.
    std::vector<int32_t> tail(10, 0);
    std::fwrite(tail.data(), 4, tail.size(), f);
    std::rewind(f);
    w.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 0;
    EXPECT_EQ(read_run(f, w, RUN_C_TAIL, 35), 1);
    EXPECT_EQ(w.game_options[OPTION_ACTIVE_DISENGAGEMENT], 1);
    // The default applies only to the option the file lacks; a stored option keeps its stored 0.
    EXPECT_EQ(w.game_options[OPTION_FOG_OF_WAR], 0);
    std::fclose(f);
}

TEST_F(RunsTest, WriterAndReaderWalkTheSameTable)
{
    // Every run written from a world of distinct bytes reads back into a zeroed world
    // unchanged, and the writer's bytes are the current version's items in order.
    auto* bytes = reinterpret_cast<uint8_t*>(&w);
    // Multiplying by an odd number runs through all 256 byte values before repeating, so an item
    // read from a slightly wrong offset would not match. The fill stops at the undo member.
    for (std::size_t i = 0; i < offsetof(World, undo); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    auto copy = make_world();
    for (run_table run : {RUN_A, RUN_B, RUN_C_HEAD, RUN_C_TAIL}) {
        // An item some version lacks needs its older-file value.
        for (const run_item& i : run)
            EXPECT_EQ(i.since > 0, i.set_default != nullptr);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(write_run(f, w, run), 1);
        // The expected bytes come from the same table as the writer's, so this can not notice a
        // wrong order in the table itself; ByteImagesFollowTheFileOrder covers that.
        const std::vector<uint8_t> expected = raw_items_bytes(stored_items(w, run, VERSION_CURRENT));
        ASSERT_EQ(std::ftell(f), long(expected.size()));
        std::vector<uint8_t> written(expected.size());
        std::rewind(f);
        ASSERT_EQ(std::fread(written.data(), 1, written.size(), f), written.size());
        EXPECT_EQ(written, expected);
        std::rewind(f);
        ASSERT_EQ(read_run(f, *copy, run, VERSION_CURRENT), 1);
        EXPECT_EQ(raw_items_bytes(stored_items(*copy, run, VERSION_CURRENT)), expected);
        std::fclose(f);
    }
}
