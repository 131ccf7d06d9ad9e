// A sweep of damaged copies of the sample scenarios and of a saved game: byte flips,
// truncations, changed block lengths, changed fields in blocks and raw runs,
// recompressed blocks of the wrong size, blocks removed or swapped. Every load ends
// without a crash; a refused one leaves the world, the game generator and the files
// as they were; an accepted one leaves a world that passes the invariant checker.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "file_fixtures.h"
#include "test_environment.h"
#include "world/blocks.h"
#include "world/implode.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/reset.h"
#include "world/scenario_file.h"

using namespace file_fixtures;

namespace {

void change_fields(std::mt19937& rng, bytes& table)
{
    if (table.size() < 4)
        return;
    for (int n = 1 + int(rng() % 4); n > 0; --n) {
        std::size_t at = rng() % (table.size() / 4) * 4;
        int32_t v = edge_value(rng);
        std::memcpy(table.data() + at, &v, 4);
    }
}

bytes mutate(std::mt19937& rng, const bytes& file, bool game)
{
    std::vector<segment> items = split(file, game);
    auto any_block = [&]() -> std::size_t {
        for (;;) {
            std::size_t i = rng() % items.size();
            if (items[i].block)
                return i;
        }
    };
    switch (rng() % 7) {
    case 0: {  // byte flips
        bytes out = file;
        for (int n = 1 + int(rng() % 3); n > 0; --n)
            out[rng() % out.size()] ^= uint8_t(1 + rng() % 255);
        return out;
    }
    case 1: {  // truncation
        bytes out = file;
        out.resize(rng() % out.size());
        return out;
    }
    case 2: {  // a block length
        segment& s = items[any_block()];
        uint32_t len;
        std::memcpy(&len, s.data.data(), 4);
        len = rng() % 2 ? len + uint32_t(int(rng() % 33) - 16) : uint32_t(rng());
        std::memcpy(s.data.data(), &len, 4);
        break;
    }
    case 3: {  // fields of a table or a raw run
        std::size_t i = rng() % items.size();
        if (items[i].block) {
            bytes table = explode_block(items[i]);
            change_fields(rng, table);
            items[i] = implode_block(table);
        } else if (i > 0) {
            change_fields(rng, items[i].data);
        } else {  // the header: the version and the counts behind the texts
            int32_t v = rng() % 2 ? int32_t(35 + rng() % 12) : edge_value(rng);
            std::memcpy(items[0].data.data() + 284, &v, 4);
        }
        break;
    }
    case 4: {  // a block recompressed to another size
        std::size_t i = any_block();
        bytes table = explode_block(items[i]);
        table.resize(rng() % 2 ? table.size() + 1 + rng() % 64 : rng() % (table.size() + 1));
        items[i] = implode_block(table);
        break;
    }
    case 5:  // an item removed
        items.erase(items.begin() + long(1 + rng() % (items.size() - 1)));
        break;
    default: {  // two blocks swapped
        std::size_t a = any_block(), b = any_block();
        std::swap(items[a], items[b]);
        break;
    }
    }
    return join(items);
}

// Boxes answer their first button; a partly read file is kept or not as told.
class SweepServices : public HeadlessServices {
public:
    SweepServices() : HeadlessServices(false) {}
    int show_message_box(const std::string& title, const std::string& text, const std::string& b1,
                         const std::string& b2, const std::string& b3, const std::string& b4) override
    {
        HeadlessServices::show_message_box(title, text, b1, b2, b3, b4);
        return title == "CAUTION" ? caution_answer : 1;
    }
    int caution_answer = 2;
};

class SweepTest : public GameFolderTest {};

}  // namespace

TEST_F(SweepTest, DamagedFilesAreRefusedCleanlyOrLoadSound)
{
    // The sources: both samples and a saved game of the small one.
    struct Source {
        bytes file;
        bool game;
        int kind;
        int mutants;
    };
    std::vector<Source> sources;
    sources.push_back({read_all(data_dir() + "/Scenarios/Border Crossing.SCE"), false, SCENARIO_KIND_SCENARIO, 80});
    sources.push_back({read_all(data_dir() + "/Scenarios/Grand Campaign.SCE"), false, SCENARIO_KIND_NEW_GAME, 5});
    game_settings().program_mode = PROGRAM_MODE_GAME;
    ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_SCENARIO), 1);
    w.session.play_mode = PLAY_MODE_PBEM;
    w.playback_count = 0;
    ASSERT_EQ(write_scenario_file_to(w, path("game.PBL"), SCENARIO_KIND_PBEM), 1);
    sources.push_back({read_all(path("game.PBL")), true, SCENARIO_KIND_PBEM, 75});

    SweepServices sweep;
    install_services(&sweep);
    auto live = make_world();
    fill_valid_world(*live, 21);
    auto before = make_world();
    int accepted = 0, refused = 0;
    bool changed = true;
    for (std::size_t src = 0; src < sources.size(); ++src)
        for (int n = 0; n < sources[src].mutants; ++n) {
            const unsigned seed = unsigned(src * 1000 + std::size_t(n));
            SCOPED_TRACE(testing::Message() << "source " << src << " seed " << seed);
            std::mt19937 rng(seed);
            const Source& s = sources[src];
            const bytes mutant = mutate(rng, s.file, s.game);
            write_all(path("mutant.bin"), mutant);
            sweep.caution_answer = rng() % 2 ? 1 : 2;
            game_settings().program_mode =
                s.kind == SCENARIO_KIND_NEW_GAME ? PROGRAM_MODE_START_SCREEN : PROGRAM_MODE_GAME;

            if (changed)  // after a refusal the copy is still the same
                std::memcpy(static_cast<void*>(before.get()), live.get(), sizeof(World));
            const runtime_random_position generator = save_runtime_random();
            changed = load_scenario_path(*live, path("mutant.bin"), s.kind) != 0;
            if (changed) {
                ++accepted;
                ASSERT_EQ(describe_findings(check_world_invariants(*live)), "");
            } else {
                ++refused;
                ASSERT_EQ(std::memcmp(before.get(), live.get(), sizeof(World)), 0)
                    << "a refused file changed the world";
                ASSERT_TRUE(save_runtime_random() == generator) << "a refused file drew from the generator";
            }
            ASSERT_EQ(read_all(path("mutant.bin")), mutant) << "the file itself is never written";
            ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2) << "no file is left behind";
        }
    install_services(&svc);
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 50);
}
