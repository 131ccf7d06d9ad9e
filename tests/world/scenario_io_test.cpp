/*
 * Tests writing, probing and loading scenario files, saved games and PBEM games with real files in
 * a test folder. The loading tests fill or reset a world, save it, often alter the bytes or the
 * queued dialog answers, then load the result and compare tables or whole stretches of memory.
 * layout_reader walks a file without the loader, so the layout is checked independently of the
 * code that loads it. Program mode, view settings, the random generator and the recorded service
 * calls are state outside the world, so tests set them up before the call they examine.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "test_environment.h"
#include "world/geometry.h"
#include "world/implode.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world_fixture.h"

using namespace file_fixtures;

namespace {

// Reads a file by the layout table alone: raw runs of known widths and blocks that
// must expand to known sizes.
struct layout_reader {
    // Keeps a reference, so the byte vector must outlive the reader.
    explicit layout_reader(const std::vector<uint8_t>& b) : bytes(b) {}
    const std::vector<uint8_t>& bytes;
    std::size_t at = 0;
    std::vector<uint8_t> out;

    // Steps over n uncompressed bytes. When fewer remain it returns false and leaves the position
    // where it was.
    bool raw(std::size_t n)
    {
        if (at + n > bytes.size())
            return false;
        at += n;
        return true;
    }
    // The block's expanded size, or -1.
    long block()
    {
        if (at + 4 > bytes.size())
            return -1;
        // A block is a little-endian 32-bit length followed by that many compressed bytes: length
        // bytes 10 27 00 00 (hex) announce 10000 bytes.
        uint32_t len = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                       uint32_t(bytes[at + 3]) << 24;
        at += 4;
        if (at + len > bytes.size())
            return -1;
        // The buffer has to exceed the largest block, which expands to 4230000 bytes; the size
        // returned comes from r.written, not from the buffer.
        out.assign(4300000, 0);
        explode_result r = explode_bytes({bytes.data() + at, len}, out);
        // The position moves on by the stored length even when the expansion fails, so the next
        // block is still looked for at its own start.
        at += len;
        return r.status == explode_status::ok ? long(r.written) : -1;
    }
    // The offset counts from the start of the file, not from the current position, and is not
    // checked against the size: callers step over the bytes with raw() first. memcpy is used
    // because the offset need not be aligned.
    int32_t i32_at(std::size_t offset) const
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
};

class ScenarioIoTest : public GameFolderTest {
protected:
    // A small fresh scenario as the reset leaves it.
    void new_scenario(World& x)
    {
        // Clearing first drops the calls recorded by earlier steps, so a test can count boxes from
        // here on.
        svc.clear();
        reset_scenario(x);
    }
    int save(World& x, const std::string& name, int kind) { return write_scenario_file_to(x, path(name), kind); }
};

}  // namespace

TEST_F(ScenarioIoTest, GoldenLayoutOfScenarioAndSavedGame)
{
    new_scenario(w);
    ASSERT_EQ(save(w, "new.SCE", SCENARIO_KIND_SCENARIO), 1);
    ASSERT_EQ(save(w, "new.SAL", SCENARIO_KIND_SAVED_GAME), 1);
    // Expanded sizes in file order, the extension block first and the map second. Resizing a
    // stored table or swapping two blocks of different size makes the comparison fail.
    const long blocks[] = {696, 4230000, 1520000, 534400, 128, 180000, 28, 24, 90000, 864, 28800, 27640};

    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> bytes = read_all(path(kind ? "new.SAL" : "new.SCE"));
        layout_reader r(bytes);
        ASSERT_TRUE(r.raw(33100));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "QEN huge scenario");
        EXPECT_EQ(r.i32_at(284), 45);
        EXPECT_EQ(r.i32_at(288), 0) << "a fresh scenario is incomplete";
        for (long size : blocks)
            EXPECT_EQ(r.block(), size);
        // The start of run A has to be noted while reading, because it depends on the compressed
        // lengths of the twelve blocks before it.
        std::size_t run_a = r.at;
        ASSERT_TRUE(r.raw(232));
        EXPECT_EQ(r.i32_at(run_a), 299) << "run A starts with map_max_x";
        EXPECT_EQ(r.block(), 66000);
        ASSERT_TRUE(r.raw(92));
        // Only a saved game goes on from here: 32 raw bytes, the session block of 192, 4 raw
        // bytes, a block of 400000 and a last run of 44. A scenario must already be at its end.
        if (kind == 1) {
            ASSERT_TRUE(r.raw(32));
            EXPECT_EQ(r.block(), 192);
            EXPECT_EQ(std::memcmp(r.out.data() + 16, session_fixed_text, 92), 0);
            EXPECT_EQ(strnlen(reinterpret_cast<const char*>(r.out.data() + 16), 92), 91u)
                << "a sentence of 91 characters and its terminator";
            ASSERT_TRUE(r.raw(4));
            EXPECT_EQ(r.block(), 400000);
            ASSERT_TRUE(r.raw(44));
        }
        EXPECT_EQ(r.at, bytes.size()) << "the file ends after the last item of its kind";
    }
}

TEST_F(ScenarioIoTest, RoundTripKeepsEveryTable)
{
    for (int kind : {SCENARIO_KIND_SCENARIO, SCENARIO_KIND_SAVED_GAME, SCENARIO_KIND_PBEM}) {
        SCOPED_TRACE(kind);
        // A seed of its own for each kind (17, 18 and 20) gives each round different contents, so
        // a trip.bin left by the previous round cannot pass for the new one.
        fill_valid_world(w, 17u + unsigned(kind));
        ASSERT_EQ(save(w, "trip.bin", kind), 1);

        auto loaded_ptr = make_world();
        World& l = *loaded_ptr;
        new_scenario(l);
        // Set so that the load has something to clear: after a successful load the undo would
        // belong to a world that has been replaced.
        l.undo_available = 1;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        // The PBEM file is deliberately loaded as an ordinary saved game. Its name, trip.bin, says
        // nothing about the kind, so the loader has to recognise it from the contents and still
        // ask for the passwords.
        ASSERT_EQ(
            load_scenario_path(l, path("trip.bin"), kind == 0 ? SCENARIO_KIND_SCENARIO : SCENARIO_KIND_SAVED_GAME), 1);
        EXPECT_EQ(l.undo_available, 0);
        if (kind == SCENARIO_KIND_PBEM) {
            EXPECT_TRUE(svc.count_asked("ask_pbem_passwords 3") > 0) << "a PBEM file counts as kind 3";
        }

        EXPECT_SAME_TABLE(w, l, map_hexes);
        EXPECT_SAME_TABLE(w, l, units);
        EXPECT_SAME_TABLE(w, l, formations);
        EXPECT_SAME_TABLE(w, l, forces);
        EXPECT_SAME_TABLE(w, l, hex_stack_top);
        EXPECT_SAME_TABLE(w, l, calendar);
        EXPECT_SAME_TABLE(w, l, environment);
        EXPECT_SAME_TABLE(w, l, events);
        EXPECT_SAME_TABLE(w, l, supply_points);
        EXPECT_SAME_TABLE(w, l, place_names);
        EXPECT_SAME_TABLE(w, l, replacements);
        EXPECT_SAME_TABLE(w, l, news_lines);
        EXPECT_SAME_TABLE(w, l, extension);
        EXPECT_EQ(raw_items_bytes(stored_items(w, RUN_A, 45)), raw_items_bytes(stored_items(l, RUN_A, 45)));
        EXPECT_EQ(raw_items_bytes(stored_items(w, RUN_B, 45)), raw_items_bytes(stored_items(l, RUN_B, 45)));
        // The header except what the loader recomputes.
        scenario_header expected = w.header;
        // The loader fills in the force names itself, so the loaded ones are copied into the
        // expected header and the comparison covers the remaining fields.
        std::memcpy(expected.force_name, l.header.force_name, sizeof expected.force_name);
        EXPECT_TRUE(same_bytes("header", expected, l.header));
        if (kind != SCENARIO_KIND_SCENARIO) {
            EXPECT_EQ(raw_items_bytes(stored_items(w, RUN_C_HEAD, 45)),
                      raw_items_bytes(stored_items(l, RUN_C_HEAD, 45)));
            EXPECT_EQ(raw_items_bytes(stored_items(w, RUN_C_TAIL, 45)),
                      raw_items_bytes(stored_items(l, RUN_C_TAIL, 45)));
            EXPECT_SAME_TABLE(w, l, session);
            EXPECT_SAME_TABLE(w, l, playback_record);
            EXPECT_EQ(l.playback_count, w.playback_count);
            EXPECT_EQ(l.computer_player, w.computer_player);
            EXPECT_EQ(l.current_force, w.current_force);
            EXPECT_EQ(l.session.is_pbem, kind == SCENARIO_KIND_PBEM ? 1 : 0);
        }
    }
}

TEST_F(ScenarioIoTest, RefusedAndDamagedFilesKeepTheWorld)
{
    fill_valid_world(w, 5);
    ASSERT_EQ(save(w, "game.SAL", SCENARIO_KIND_SAVED_GAME), 1);
    std::vector<uint8_t> good = read_all(path("game.SAL"));

    auto live_ptr = make_world();
    World& live = *live_ptr;
    fill_valid_world(live, 99);
    auto before_ptr = make_world();
    // The copy and the comparison cover the world up to its undo member. A field placed after undo
    // would go unchecked here.
    std::memcpy(static_cast<void*>(before_ptr.get()), &live, offsetof(World, undo));
    auto unchanged = [&] { return std::memcmp(before_ptr.get(), &live, offsetof(World, undo)) == 0; };
    game_settings().program_mode = PROGRAM_MODE_GAME;

    // Marked not loadable: refused by the probe.
    fill_valid_world(w, 5);
    // The seed is the one used for game.SAL, so the flag is the difference that matters. The live
    // world was filled from seed 99, so a table overwritten by the refused load would show.
    w.extension.not_loadable = 1;
    ASSERT_EQ(save(w, "locked.SAL", SCENARIO_KIND_SAVED_GAME), 1);
    svc.answer_box(1, "NOT LOADABLE");
    EXPECT_EQ(load_scenario_path(live, path("locked.SAL"), SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_TRUE(unchanged());

    // Cut inside the unit block: "No" keeps the previous world, "Yes" the blocks read.
    // Cut right after the map block: the units and everything after are missing.
    layout_reader lr(good);
    lr.raw(33100);
    lr.block();
    ASSERT_EQ(lr.block(), 4230000);
    // Keeps the header, the extension and map blocks, and 10 bytes more: the 4 length bytes of the
    // next block and 6 bytes of its data. That block can be started but not finished.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(lr.at) + 10);
    write_all(path("cut.SAL"), cut);
    svc.answer_box(2, "CAUTION");
    EXPECT_EQ(load_scenario_path(live, path("cut.SAL"), SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_TRUE(unchanged());
    // Answer 1 accepts the damage: the map then comes from the file and the later tables from the
    // new-scenario reset. This replaces the live world, so it is copied back afterwards for the
    // cases that follow.
    svc.answer_box(1, "CAUTION");
    EXPECT_EQ(load_scenario_path(live, path("cut.SAL"), SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_SAME_TABLE(w, live, map_hexes);
    EXPECT_STREQ(live.forces[0].name, "1st Force") << "tables after the cut are as a new scenario has them";
    std::memcpy(static_cast<void*>(&live), before_ptr.get(), offsetof(World, undo));

    // A refused PBEM password leaves the previous world, not the opponent's.
    fill_valid_world(w, 5);
    ASSERT_EQ(save(w, "turn.PBL", SCENARIO_KIND_PBEM), 1);
    // The file is whole and not marked, so the refused password is the sole reason for the 0
    // expected from the load.
    svc.pbem_passwords_answer = 0;
    EXPECT_EQ(load_scenario_path(live, path("turn.PBL"), SCENARIO_KIND_PBEM), 0);
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(svc.count_asked("ask_pbem_passwords 3") > 0);
    svc.pbem_passwords_answer = 1;

    // A version below 35 is refused without a message.
    std::vector<uint8_t> v34 = good;
    // The version is a little-endian 32-bit value at offset 284. Changing its low byte from 45 to
    // 34 is enough, because the other three bytes are zero.
    v34[284] = 34;
    write_all(path("v34.SAL"), v34);
    EXPECT_EQ(load_scenario_path(live, path("v34.SAL"), SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_TRUE(unchanged());

    // Unknown magic: the probe refuses; the header reader takes the title from the name.
    std::vector<uint8_t> alien = good;
    alien[0] = 'X';
    write_all(path("Alien Lands.SCE"), alien);
    svc.answer_box(1, "NOT LOADABLE");
    EXPECT_EQ(load_scenario_path(live, path("Alien Lands.SCE"), SCENARIO_KIND_SCENARIO), 0);
    EXPECT_TRUE(unchanged());
    std::FILE* f = std::fopen(path("Alien Lands.SCE").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // read_scenario_header receives the open file but no path, so the name must be remembered
    // before the call for the title to become Alien Lands. The call must also leave the file at
    // offset 0.
    remember_scenario_file_name(path("Alien Lands.SCE"));
    EXPECT_EQ(read_scenario_header(w, f), 0);
    EXPECT_EQ(std::ftell(f), 0L);
    EXPECT_STREQ(w.header.title, "Alien Lands");
    EXPECT_STREQ(w.header.magic, "QEN huge scenario");
    std::fclose(f);
}

TEST_F(ScenarioIoTest, RefusedAndDeclinedLoadsKeepTheGeneratorAndTheUndo)
{
    fill_valid_world(w, 5);
    ASSERT_EQ(save(w, "turn.PBL", SCENARIO_KIND_PBEM), 1);
    std::vector<uint8_t> good = read_all(path("turn.PBL"));
    std::vector<uint8_t> v34 = good;
    v34[284] = 34;
    write_all(path("v34.PBL"), v34);
    // 40000 bytes reach past the 33100-byte header, so this file gets through the probe and is
    // caught later with a CAUTION box. The 20000 bytes of the next file end inside the header, so
    // the probe refuses it.
    write_all(path("cut.PBL"), std::vector<uint8_t>(good.begin(), good.begin() + 40000));
    write_all(path("header.PBL"), std::vector<uint8_t>(good.begin(), good.begin() + 20000));
    // Set only after the other files are made, because they must not carry the flag.
    w.extension.not_loadable = 1;
    ASSERT_EQ(save(w, "locked.PBL", SCENARIO_KIND_PBEM), 1);

    auto live_ptr = make_world();
    World& live = *live_ptr;
    new_scenario(live);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // Marker values: a load that is given up must leave the undo data as well as its flag alone.
    live.undo.current_unit = 77;
    live.undo.units[5].supply = 42;
    live.undo_available = 1;
    live.unsaved_changes = 1;
    auto undo_before = std::make_unique<undo_snapshot>(live.undo);
    seed_runtime_random(1234);
    // One draw moves the generator off its seeded start, so going back to the start cannot pass
    // for restoring the position.
    random_in_range(0, 9);
    const runtime_random_position generator = save_runtime_random();

    struct Case {
        const char* file;
        const char* box;  // the box and its answer, if any
        int answer;
        int password_answer;
    };
    // The rows stop the load for different reasons, in this order: version, incomplete header,
    // not-loadable flag, damaged contents, refused password.
    const Case cases[] = {{"v34.PBL", nullptr, 0, 1},
                          {"header.PBL", "NOT LOADABLE", 1, 1},
                          {"locked.PBL", "NOT LOADABLE", 1, 1},
                          {"cut.PBL", "CAUTION", 2, 1},
                          {"turn.PBL", nullptr, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.box)
            svc.answer_box(c.answer, c.box);
        svc.pbem_passwords_answer = c.password_answer;
        EXPECT_EQ(load_scenario_path(live, path(c.file), SCENARIO_KIND_PBEM), 0);
        // A successful load draws 520 numbers in its reset. If a load is given up, any such draws
        // must be taken back, or a refused file would change the random results that follow.
        EXPECT_TRUE(save_runtime_random() == generator) << "draws " << runtime_random().draws;
        EXPECT_EQ(std::memcmp(&live.undo, undo_before.get(), sizeof live.undo), 0);
        EXPECT_EQ(live.undo_available, 1);
        EXPECT_EQ(live.unsaved_changes, 1);
    }
    svc.pbem_passwords_answer = 1;

    // A load that succeeds keeps the draws of its new-scenario reset.
    ASSERT_EQ(load_scenario_path(live, path("turn.PBL"), SCENARIO_KIND_PBEM), 1);
    // The 520 draws are the filler bytes of the extension reset, 4 * 130. They count from the
    // saved position because the refused loads left no draws behind.
    EXPECT_EQ(runtime_random().draws, generator.draws + 520);
    EXPECT_EQ(live.undo_available, 0);
}

TEST_F(ScenarioIoTest, RefusedLoadKeepsTheView)
{
    fill_valid_world(w, 5);
    ASSERT_EQ(save(w, "turn.PBL", SCENARIO_KIND_PBEM), 1);
    std::vector<uint8_t> good = read_all(path("turn.PBL"));
    std::vector<uint8_t> v34 = good;
    v34[284] = 34;
    write_all(path("v34.PBL"), v34);
    write_all(path("cut.PBL"), std::vector<uint8_t>(good.begin(), good.begin() + 40000));

    auto live_ptr = make_world();
    World& live = *live_ptr;
    new_scenario(live);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // The visible size is set before the map size because the limits checked below follow from
    // both: 49 - 10 = 39 across and 39 - 8 = 31 down.
    view_settings().visible_columns = 10;
    view_settings().visible_rows = 8;
    set_map_size(live, 49, 39);
    view_settings().oob_list_top = 12;

    struct Case {
        const char* file;
        int caution_answer;  // 0: no box expected
        int password_answer;
    };
    const Case cases[] = {{"v34.PBL", 0, 1}, {"cut.PBL", 2, 1}, {"turn.PBL", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Set again for each case, so a load that moved the origin cannot affect the next case. 7
        // and 3 lie within the limits 39 and 31.
        view_settings().view_origin[0] = 7;
        view_settings().view_origin[1] = 3;
        if (c.caution_answer)
            svc.answer_box(c.caution_answer, "CAUTION");
        svc.pbem_passwords_answer = c.password_answer;
        EXPECT_EQ(load_scenario_path(live, path(c.file), SCENARIO_KIND_PBEM), 0);
        EXPECT_EQ(live.map_max_x, 49);
        // These settings are not part of the world, so keeping the world's memory unchanged would
        // not be enough to keep them.
        EXPECT_EQ(view_settings().scroll_limit_x, 39);
        EXPECT_EQ(view_settings().scroll_limit_y, 31);
        EXPECT_EQ(view_settings().view_origin[0], 7);
        EXPECT_EQ(view_settings().view_origin[1], 3);
        EXPECT_EQ(view_settings().oob_list_top, 12);
    }
    svc.pbem_passwords_answer = 1;
}

TEST_F(ScenarioIoTest, HostileFileIsRepairedInOnePass)
{
    fill_valid_world(w, 8);
    // The edits from here on use separate units, hexes and events, so one repair cannot hide
    // another. These two cover both ends of the range, a stack head that is too large and a
    // negative one.
    w.hex_stack_top[hex_index(3, 3)] = 5000;
    w.hex_stack_top[hex_index(4, 4)] = -7;
    // A cycle: 10 -> 11 -> 10 in hex (5, 5).
    for (int u : {10, 11}) {
        w.units[u].x = 5;
        w.units[u].y = 5;
    }
    w.hex_stack_top[hex_index(5, 5)] = 10;
    w.units[10].next_in_hex = 11;
    w.units[11].next_in_hex = 10;
    w.units[12].next_in_hex = 77777;
    w.units[13].x = 450;
    w.formations[1][7].units[3] = 9999;
    w.units[14].equipment[2].type = 4000;
    // Filling the whole field leaves no terminator. The repair has to put one in the last byte, at
    // the cost of the last letter: the title comes back with 263 letters and the force name with
    // 16.
    std::memset(w.units[15].name, 'A', sizeof w.units[15].name);
    std::memset(w.forces[1].name, 'B', sizeof w.forces[1].name);
    std::memset(w.header.title, 'C', sizeof w.header.title);
    w.playback_count = 30000;
    w.news_count = 9999;
    w.calendar.start_month = 20;
    w.current_formation = -3;
    w.computer_player = 12;
    w.events[4].trigger_event = 100000;
    w.playback_record[0].unit = 123456;  // the end entry once the count is cut
    w.units[16].icon = 0xffffffffu;
    // With this status entry_turn holds an event index instead of a turn, so 900 is judged against
    // the events and must become NO_EVENT.
    w.units[17].status = UNIT_STATUS_ENTRY_EVENT;
    w.units[17].entry_turn = 900;
    w.icon_tint[1] = 77;
    w.po_intelligence = 3;
    w.precipitation_forecast[2] = 9;
    w.po_handicap = -1;
    // Defined events whose value names a unit or an event.
    struct EventCase {
        int index, effect, value;
    };
    // Effects 12 and 36 take a unit as their value, while 23, 24 and 25 take an event. The repair
    // therefore has to look at the effect to choose between NO_UNIT and NO_EVENT.
    const EventCase event_cases[] = {{20, 12, 5000}, {21, 36, -2}, {22, 23, 501}, {23, 24, -1}, {24, 25, 77777}};
    for (const EventCase& c : event_cases) {
        w.events[c.index].trigger = 3;
        w.events[c.index].effect = c.effect;
        w.events[c.index].value = c.value;
    }
    // Defined events whose site is a hex: a place trigger, a refugee effect.
    w.events[25] = w.events[26] = w.events[20];
    w.events[25].trigger = 12;
    w.events[25].effect = 11;
    w.events[25].x = 3000000;
    w.events[26].effect = 3;
    w.events[26].y = -4000000;
    ASSERT_EQ(save(w, "hostile.SAL", SCENARIO_KIND_SAVED_GAME), 1);

    auto live_ptr = make_world();
    World& live = *live_ptr;
    new_scenario(live);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    svc.answer_box(1, "REPAIRED");
    ASSERT_EQ(load_scenario_path(live, path("hostile.SAL"), SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_EQ(svc.boxes.size(), 1u) << "one summary box";
    // A scan that finds nothing after the load shows that one pass was enough: no repair left or
    // caused a finding that would need another.
    EXPECT_EQ(describe_findings(check_world_invariants(live)), "");

    // Every stack is a simple chain of units standing in its hex.
    std::vector<int> seen(MAX_UNITS, 0);
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            int u = live.hex_stack_top[hex_index(x, y)];
            ASSERT_TRUE(u == NO_UNIT || (u >= 0 && u < MAX_UNITS));
            for (int steps = 0; u != NO_UNIT; ++steps) {
                ASSERT_LT(steps, MAX_UNITS);
                ASSERT_EQ(seen[std::size_t(u)]++, 0);
                ASSERT_EQ(live.units[u].x, x);
                ASSERT_EQ(live.units[u].y, y);
                u = live.units[u].next_in_hex;
                ASSERT_TRUE(u == NO_UNIT || (u >= 0 && u < MAX_UNITS));
            }
        }
    EXPECT_EQ(live.hex_stack_top[hex_index(3, 3)], NO_UNIT);
    EXPECT_EQ(live.units[12].next_in_hex, NO_UNIT);
    // An x of 450 is not pulled back to the map edge; the unit loses its location instead.
    EXPECT_EQ(live.units[13].x, NO_LOCATION);
    EXPECT_EQ(live.formations[1][7].units[3], NO_UNIT);
    EXPECT_EQ(live.units[14].equipment[2].authorized, 0u);
    EXPECT_EQ(live.units[15].name[19], 0);
    EXPECT_EQ(std::string(live.forces[1].name), std::string(16, 'B'));
    // The header's copy of the force name has to match the repaired name, not the unterminated one
    // from the file.
    EXPECT_EQ(std::string(live.header.force_name[1]), std::string(16, 'B'));
    EXPECT_EQ(std::strlen(live.header.title), 263u);
    EXPECT_LE(live.playback_count, PLAYBACK_MAX_EVENTS);
    EXPECT_LE(live.news_count, NEWS_LINE_COUNT);
    EXPECT_LE(live.calendar.start_month, 11);
    EXPECT_EQ(live.current_formation, NO_FORMATION);
    EXPECT_EQ(live.computer_player, COMPUTER_NEITHER);
    EXPECT_EQ(live.events[4].trigger_event, NO_EVENT);
    EXPECT_EQ(live.playback_record[0].unit, uint32_t(NO_UNIT));
    EXPECT_EQ(live.units[16].icon, 10u) << "the icon of a fresh unit of the force";
    EXPECT_EQ(live.units[17].entry_turn, NO_EVENT);
    EXPECT_EQ(live.icon_tint[1], 1);
    EXPECT_EQ(live.po_intelligence, 1);
    EXPECT_EQ(live.precipitation_forecast[2], PRECIPITATION_MODERATE);
    EXPECT_EQ(live.po_handicap, 2);
    for (const EventCase& c : event_cases)
        EXPECT_EQ(live.events[c.index].value, c.effect == 12 || c.effect == 36 ? NO_UNIT : NO_EVENT) << c.index;
    for (int e : {25, 26}) {
        EXPECT_EQ(live.events[e].x, 0) << e;
        EXPECT_EQ(live.events[e].y, 0) << e;
    }
}

namespace {

// Lists files and folders alike by their bare names. directory_iterator promises no order, so the
// names are sorted to allow a direct comparison with a list.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(ScenarioIoTest, WriterStopsAtTheFirstFailedWrite)
{
    new_scenario(w);
    ASSERT_EQ(save(w, "full.SAL", SCENARIO_KIND_SAVED_GAME), 1);
    const long size = long(read_all(path("full.SAL")).size());

    // The file system refuses bytes past `limit` (a file size limit for the test).
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ would by default end the process at the limit. With the signal ignored, the write
    // call fails instead, and that is the failure the writer has to report.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    std::vector<uint8_t> previous = read_all(path("full.SAL"));
    // The limits fall at chosen places: no byte at all, inside the header, exactly at its end,
    // shortly after it, among the blocks, near the end, before the final run of 44 bytes, and one
    // byte short of complete.
    for (long limit : {0L, 100L, 33100L, 33200L, size / 3, size - 300, size - 44, size - 1}) {
        SCOPED_TRACE(limit);
        std::FILE* f = std::fopen(path("limited.SAL").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Without a buffer the limit is met inside write_scenario_file. Buffered bytes could wait
        // until fclose, when the limit has already been lifted.
        std::setvbuf(f, nullptr, _IONBF, 0);
        rlimit l = old_limit;
        // Only the soft limit is lowered, because an ordinary process cannot raise its hard limit
        // again.
        l.rlim_cur = rlim_t(limit);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
        int ok = write_scenario_file(w, f, SCENARIO_KIND_SAVED_GAME);
        // The same through the atomic path: the previous file stays whole.
        int replaced = write_scenario_file_to(w, path("full.SAL"), SCENARIO_KIND_SAVED_GAME);
        // Lifted before the checks, since the limit applies to the whole process, including a test
        // report written to a file.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
        std::fclose(f);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(replaced, 0);
        EXPECT_EQ(read_all(path("full.SAL")), previous);
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"full.SAL", "limited.SAL"}))
            << "the temporary file is removed";
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(ScenarioIoTest, QuickSaveKeepsThePreviousFileWhenItFails)
{
    new_scenario(w);
    save_game_snapshot(w, "auto");
    std::vector<uint8_t> first = read_all(path("Saves/auto.sal"));
    ASSERT_GT(first.size(), 33100u);
    EXPECT_TRUE(svc.boxes.empty());

    // The disk takes no more than 100 bytes: the save fails silently, the old one stays.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit l = old_limit;
    l.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
    // The new turn makes the second save differ from the first, so keeping the old bytes cannot be
    // confused with writing equal ones.
    w.calendar.current_turn = 5;
    save_game_snapshot(w, "auto");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(read_all(path("Saves/auto.sal")), first);
    EXPECT_TRUE(svc.boxes.empty());

    // Names cannot leave the folder.
    save_game_snapshot(w, "../escape");
    // The slash becomes an underscore, which turns ../escape into the plain name .._escape.sal
    // inside Saves.
    EXPECT_EQ(read_all(path("escape.sal")).size(), 0u);
    EXPECT_GT(read_all(path("Saves/.._escape.sal")).size(), 0u);
}

TEST_F(ScenarioIoTest, SavesUseAFreshTemporaryAndClearWhatKilledSavesLeft)
{
    new_scenario(w);
    ASSERT_EQ(::mkdir(path("Saves").c_str(), 0777), 0);
    // What killed saves of auto.sal and of other files left (an older build's fixed name
    // for auto.sal too), next to files that are not ours or not stale: another name with
    // the older fixed mark, a folder, longer names, and two a running save still holds.
    for (const char* name : {"auto.sal.tmp", "auto.sal.tmpAb12Cd", "auto.sal.tmpzzzzzz", "auto.sal.tmpLocked",
                             "auto.sal.tmp.keep", "auto.sal.tmpAb12Cd7", "other.sal.tmpAb12Cd", "k.SCE.tmp0a9ZyX",
                             "other.sal.tmp", "other.sal.tmpHeld00", ".tmpAb12Cd"})
        write_all(path(std::string("Saves/") + name), {1, 2, 3});
    // Folder, Locked and Held00 each have six letters or digits, so these names fit the pattern of
    // a temporary file. What keeps them is being a folder or being locked.
    ASSERT_EQ(::mkdir(path("Saves/auto.sal.tmpFolder").c_str(), 0777), 0);
    // An flock lock belongs to the open file description, so it also holds against another open of
    // the same file within this process. The descriptors must stay open until the save is done,
    // because closing them drops the locks.
    const int held = ::open(path("Saves/auto.sal.tmpLocked").c_str(), O_RDONLY);
    const int held_too = ::open(path("Saves/other.sal.tmpHeld00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_GE(held_too, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(::flock(held_too, LOCK_EX), 0);

    save_game_snapshot(w, "auto");
    ::close(held);
    ::close(held_too);
    EXPECT_GT(read_all(path("Saves/auto.sal")).size(), 33100u);
    // Names with exactly six letters or digits after .tmp are gone, for other targets too, and so
    // is the fixed name of this target. Kept are other.sal.tmp, the ending of seven characters,
    // .keep, and .tmpAb12Cd, which has no target name before the mark.
    const std::vector<std::string> expected = {".tmpAb12Cd",          "auto.sal",           "auto.sal.tmp.keep",
                                               "auto.sal.tmpAb12Cd7", "auto.sal.tmpFolder", "auto.sal.tmpLocked",
                                               "other.sal.tmp",       "other.sal.tmpHeld00"};
    EXPECT_EQ(names_in(path("Saves")), expected);

    // The file being written has a name of its own in the target's folder each time.
    std::vector<std::string> seen;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(write_file_atomically(path("x.bin"),
                                        [&](std::FILE*) {
                                            // The folder is listed from inside the callback
                                            // because the temporary file exists only while the
                                            // write is going on.
                                            for (const std::string& n : names_in(dir))
                                                if (n.rfind("x.bin.tmp", 0) == 0)
                                                    seen.push_back(n);
                                            // Returning 1 reports success, so the target is put in
                                            // place although nothing was written. That is why
                                            // x.bin has size 0 at the end.
                                            return 1;
                                        }),
                  1);
    ASSERT_EQ(seen.size(), 2u);
    for (const std::string& n : seen) {
        // The 9 characters of x.bin.tmp plus 6 more make 15, the same form the clean-up of killed
        // saves looks for.
        EXPECT_EQ(n.size(), std::string("x.bin.tmp").size() + 6) << n;
        EXPECT_EQ(n.rfind("x.bin.tmp", 0), 0u) << n;
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(read_all(path("x.bin")).size(), 0u);
}

TEST_F(ScenarioIoTest, ReadOnlyTargetsAreRefusedAndLinksWrittenThrough)
{
    new_scenario(w);
    ASSERT_EQ(save(w, "kept.SAL", SCENARIO_KIND_SAVED_GAME), 1);
    const std::vector<uint8_t> kept = read_all(path("kept.SAL"));
    // No write bit: refused even for a user (root) whom the mode would not stop.
    ASSERT_EQ(::chmod(path("kept.SAL").c_str(), 0444), 0);
    w.calendar.current_turn = 7;
    // Must still be 1 after the refused save, because the changes are then in memory only.
    w.unsaved_changes = 1;
    EXPECT_EQ(save(w, "kept.SAL", SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_EQ(w.unsaved_changes, 1);
    svc.answer_save_file(path("kept.SAL"));
    svc.answer_box(1, "WRITE ERROR");
    EXPECT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_EQ(read_all(path("kept.SAL")), kept);
    // The unchanged mode and the single name in the folder show that the refused saves neither
    // replaced the file nor left a temporary one.
    struct stat st {};
    ASSERT_EQ(::stat(path("kept.SAL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"kept.SAL"});

    // A link is written through, relative or absolute, to an existing file or to the
    // file a dangling link names; the links stay links and the file keeps its mode.
    ASSERT_EQ(::mkdir(path("real").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path("kept.SAL").c_str(), 0640), 0);
    ASSERT_EQ(::rename(path("kept.SAL").c_str(), path("real/game.SAL").c_str()), 0);
    // A relative link is resolved from the folder the link is in, not from the working directory.
    // chain.SAL adds an absolute link in front of it, so the save has to follow two steps.
    ASSERT_EQ(::symlink("real/game.SAL", path("relative.SAL").c_str()), 0);
    ASSERT_EQ(::symlink(path("relative.SAL").c_str(), path("chain.SAL").c_str()), 0);
    ASSERT_EQ(::symlink("real/new.SAL", path("dangling.SAL").c_str()), 0);
    ASSERT_EQ(save(w, "chain.SAL", SCENARIO_KIND_SAVED_GAME), 1);
    const std::vector<uint8_t> turn7 = read_all(path("real/game.SAL"));
    EXPECT_NE(turn7, kept);
    // A file newly put in place would otherwise get a mode of its own; 0640 shows that the mode of
    // the existing file was carried over.
    ASSERT_EQ(::stat(path("real/game.SAL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    svc.answer_save_file(path("dangling.SAL"));
    ASSERT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_EQ(read_all(path("real/new.SAL")), turn7);
    for (const char* link : {"relative.SAL", "chain.SAL", "dangling.SAL"}) {
        // lstat looks at the link itself, where stat would follow it. Renaming a temporary file
        // onto the link would have left a regular file here.
        ASSERT_EQ(::lstat(path(link).c_str(), &st), 0) << link;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(names_in(path("real")), (std::vector<std::string>{"game.SAL", "new.SAL"}));
    // A loop of links is refused.
    ASSERT_EQ(::symlink("loop2.SAL", path("loop1.SAL").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.SAL", path("loop2.SAL").c_str()), 0);
    EXPECT_EQ(save(w, "loop1.SAL", SCENARIO_KIND_SAVED_GAME), 0);
}

TEST_F(ScenarioIoTest, SaveAsNamesMagicAndSession)
{
    new_scenario(w);
    set_field_text(w.header.title, "Title");
    struct Case {
        int kind, turn;
        const char* proposed;
        const char* folder;
        const char* dialog;
    };
    // The name proposed for a saved game ends in current_turn plus one: turn 0 gives 1 and turn 9
    // gives 10. The PBEM row has turn 3 and still gets no number.
    const Case cases[] = {
        {SCENARIO_KIND_SAVED_GAME, 0, "Title 1.SAL", "SAVES", "Save Game As"},
        {SCENARIO_KIND_SAVED_GAME, 9, "Title 10.SAL", "SAVES", "Save Game As"},
        {SCENARIO_KIND_PBEM, 3, "Title.PBL", "SAVES", "Save PBEM Game As"},
        {SCENARIO_KIND_SCENARIO, 0, "Title.SCE", "SCENARIOS", "Save Scenario As"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        w.calendar.current_turn = c.turn;
        svc.dialog_requests.clear();
        svc.answer_save_file(path("out.bin"));
        ASSERT_EQ(save_scenario_file_as(w, c.kind), 1);
        ASSERT_EQ(svc.dialog_requests.size(), 1u);
        EXPECT_EQ(svc.dialog_requests[0].proposed_name, c.proposed);
        EXPECT_EQ(svc.dialog_requests[0].initial_folder, c.folder);
        EXPECT_EQ(svc.dialog_requests[0].title, c.dialog);
        if (c.kind != SCENARIO_KIND_SCENARIO) {
            EXPECT_EQ(w.session.is_pbem, c.kind == SCENARIO_KIND_PBEM ? 1 : 0);
        }
        // Saving a scenario replaces the title with the chosen file name, so setting it back keeps
        // the rows independent of their order.
        set_field_text(w.header.title, "Title");
    }

    // A title as long as the field still gives a name that fits the buffer.
    std::memset(w.header.title, 'T', sizeof w.header.title - 1);
    w.calendar.current_turn = 0;
    svc.answer_save_file(path("long.SAL"));
    ASSERT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SAVED_GAME), 1);
    // The title gives way and the ending stays whole: FILE_NAME_CAPACITY - 7 letters plus the 6
    // characters of the ending make one less than the capacity.
    EXPECT_EQ(svc.dialog_requests.back().proposed_name, std::string(FILE_NAME_CAPACITY - 7, 'T') + " 1.SAL");

    // Kind 0: the title from the chosen name, the magic from the switches (P wins).
    struct Magic {
        int publisher, author, unloadable;
        const char* magic;
    };
    // The order of the rows matters. The last one has magic P and is loadable, which is why the
    // probe after the loop accepts the file and gives 2.
    const Magic magics[] = {{0, 0, 0, "QEN huge scenario"},
                            {1, 0, 0, "QEN huge scenario P"},
                            {0, 1, 1, "QEN huge scenario N"},
                            {1, 1, 0, "QEN huge scenario P"}};
    for (const Magic& m : magics) {
        game_settings().publisher_magic_switch = m.publisher;
        game_settings().author_magic_switch = m.author;
        game_settings().unloadable_save_switch = m.unloadable;
        // Starts at 1 so that the 0 expected after the save shows that saving a scenario cleared
        // it.
        w.session.is_pbem = 1;
        svc.answer_save_file(path("Bridgehead.SCE"));
        ASSERT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SCENARIO), 1);
        EXPECT_STREQ(w.header.magic, m.magic);
        EXPECT_STREQ(w.header.title, "Bridgehead");
        EXPECT_EQ(w.extension.not_loadable, m.unloadable);
        EXPECT_EQ(w.session.is_pbem, 0);
        std::vector<uint8_t> bytes = read_all(path("Bridgehead.SCE"));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), m.magic);
    }
    EXPECT_EQ(probe_scenario_file(path("Bridgehead.SCE")), 2);
    EXPECT_EQ(svc.notes.back(), Notification(WindowTitle{"Gravenholt, Ashfall - Bridgehead"}));
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.session.play_mode = PLAY_MODE_PBEM;
    svc.answer_save_file(path("Bridgehead.PBL"));
    ASSERT_EQ(save_scenario_file_as(w, SCENARIO_KIND_PBEM), 1);
    EXPECT_EQ(svc.notes.back(), Notification(WindowTitle{"Gravenholt, Ashfall - Bridgehead (PBEM)"}));

    // Cancel and a file that cannot be created.
    svc.answer_save_file("");
    // An empty name means the dialog was cancelled, which is reported as a message line. The
    // missing folder in the next case is a failed write and brings up a WRITE ERROR box.
    EXPECT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_EQ(svc.message_lines().back(), "Failed to get save file name.");
    svc.answer_save_file(path("no/such/folder/x.SAL"));
    svc.answer_box(1, "WRITE ERROR");
    EXPECT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SAVED_GAME), 0);
}

TEST_F(ScenarioIoTest, SampleScenariosLoad)
{
    const std::string data = data_dir();
    struct Case {
        const char* file;
        int max_x, max_y, units;
    };
    // max_x and max_y are the highest indexes, so 39 and 29 mean a map of 40 by 30 hexes.
    const Case cases[] = {
        {"Border Crossing.SCE", 39, 29, 30}, {"Harrow Gap.SCE", 119, 79, 600}, {"Grand Campaign.SCE", 299, 299, 4000}};
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file = data + "/Scenarios/" + c.file;
        ASSERT_EQ(probe_scenario_file(file), 1);
        ASSERT_EQ(load_scenario_path(w, file, SCENARIO_KIND_NEW_GAME), 1);
        EXPECT_EQ(w.map_max_x, c.max_x);
        EXPECT_EQ(w.map_max_y, c.max_y);
        int alive = 0;
        for (int u = 0; u < MAX_UNITS; ++u)
            alive += is_unit_alive(w, u, 1);
        EXPECT_EQ(alive, c.units);
        // A new game begins with the force opposite to first_force as the current one: 0 gives 1
        // and 1 gives 0.
        EXPECT_EQ(w.current_force, 1 - w.header.first_force);
    }
}

TEST_F(ScenarioIoTest, CompleteFlagFollowsTheCriticalFindings)
{
    new_scenario(w);
    ASSERT_EQ(save(w, "fresh.SCE", SCENARIO_KIND_SCENARIO), 1);
    EXPECT_EQ(w.header.complete, 0);

    // The small sample leaves no critical finding open; breaking one clears the flag.
    std::string sample = data_dir() + "/Scenarios/Border Crossing.SCE";
    std::vector<uint8_t> bytes = read_all(sample);
    ASSERT_GT(bytes.size(), 33100u);
    int32_t stored;
    // Read straight from the header at offset 288, so the value stored in the sample is known
    // apart from what the loader or a later save makes of it.
    std::memcpy(&stored, bytes.data() + 288, 4);
    EXPECT_EQ(stored, 2);
    ASSERT_EQ(load_scenario_path(w, sample, SCENARIO_KIND_SCENARIO), 1);
    // Saving works the flag out again from the world and stores it in w.header too, so the header
    // is checked after each save.
    ASSERT_EQ(save(w, "again.SCE", SCENARIO_KIND_SCENARIO), 1);
    EXPECT_EQ(w.header.complete, 2);
    // With no supply point of force 1 left on the map a critical finding opens, so the next save
    // must store 0 instead of 2.
    for (supply_point& p : w.supply_points[1])
        p.x = NO_LOCATION;
    ASSERT_EQ(save(w, "again.SCE", SCENARIO_KIND_SCENARIO), 1);
    EXPECT_EQ(w.header.complete, 0);
}

TEST_F(ScenarioIoTest, ProbeAndOpenDialogs)
{
    new_scenario(w);
    ASSERT_EQ(save(w, "base.SCE", SCENARIO_KIND_SCENARIO), 1);
    std::vector<uint8_t> base = read_all(path("base.SCE"));
    struct Probe {
        const char* magic;
        int version, mark;
    };
    // Mark 1 stands for the plain magic, 2 for the P ending, 3 for the N ending and 0 for a
    // refusal. The shorter form without huge is accepted here with version 38.
    const Probe probes[] = {
        {"QEN huge scenario", 45, 1},   {"QEN huge scenario P", 45, 2},
        {"QEN huge scenario N", 46, 3}, {"QEN scenario", 38, 1},
        {"QEN scenario P", 38, 2},      {"QEN scenario N", 38, 3},
        {"QEN huge scenario X", 45, 0}, {"", 45, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.magic);
        std::vector<uint8_t> bytes = base;
        // The longest magic has 19 characters and a terminator, 20 bytes in all. Clearing them
        // first keeps the tail of the base magic from surviving behind a shorter one.
        std::memset(bytes.data(), 0, 20);
        std::memcpy(bytes.data(), p.magic, std::strlen(p.magic));
        std::memcpy(bytes.data() + 284, &p.version, 4);
        write_all(path("probe.SCE"), bytes);
        EXPECT_EQ(probe_scenario_file(path("probe.SCE")), p.mark);
    }
    EXPECT_EQ(probe_scenario_file(""), 0);
    EXPECT_EQ(probe_scenario_file(path("missing.SCE")), 0);
    // One byte short of the 33100-byte header.
    write_all(path("short.SCE"), std::vector<uint8_t>(base.begin(), base.begin() + 33099));
    EXPECT_EQ(probe_scenario_file(path("short.SCE")), 0);
    // A damaged extension block refuses the file.
    std::vector<uint8_t> bad_ext = base;
    // Offset 6 passes the 4 length bytes and the first 2 bytes of compressed data. The length
    // still reads correctly, so it is the expansion of the block that fails.
    bad_ext[33100 + 6] ^= 0xff;
    write_all(path("ext.SCE"), bad_ext);
    EXPECT_EQ(probe_scenario_file(path("ext.SCE")), 0);

    struct Dialog {
        int kind;
        const char* title;
        const char* folder;
        const char* pattern;
        const char* second;
    };
    // Kinds 1 and 3 offer the same two patterns and differ in which comes first; a scenario has no
    // second pattern.
    const Dialog dialogs[] = {{1, "Open Saved or PBEM game", "SAVES", "*.SAL;", "*.PBL"},
                              {3, "Open PBEM or Saved game", "SAVES", "*.PBL;", "*.SAL"},
                              {0, "Open Scenario", "SCENARIOS", "*.SCE", ""}};
    // A marker that must survive each cancelled dialog.
    w.computer_player = COMPUTER_FORCE1;
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.title);
        svc.clear();
        svc.answer_open_file("");  // cancel: no box, the world untouched
        EXPECT_EQ(load_scenario_file(w, d.kind), 0);
        ASSERT_EQ(svc.dialog_requests.size(), 1u);
        EXPECT_EQ(svc.dialog_requests[0].title, d.title);
        EXPECT_EQ(svc.dialog_requests[0].initial_folder, d.folder);
        EXPECT_EQ(svc.dialog_requests[0].filter_pattern, d.pattern);
        EXPECT_EQ(svc.dialog_requests[0].second_filter_pattern, d.second);
        EXPECT_EQ(svc.message_lines(), std::vector<std::string>{""});
        EXPECT_TRUE(svc.boxes.empty());
        EXPECT_EQ(w.computer_player, COMPUTER_FORCE1);
    }
    // The new-game selection gives the path for kind 2.
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    w.header.first_force = 0;
    svc.answer_open_file(path("base.SCE"));
    svc.clear();
    EXPECT_EQ(load_scenario_file(w, SCENARIO_KIND_NEW_GAME), 1);
    EXPECT_TRUE(svc.count_asked("choose_new_game_scenario") > 0);
    // The reset of the world the file is read into is not shown; the loaded one is.
    EXPECT_EQ(svc.count<WindowTitle>(), 0);
    EXPECT_TRUE(svc.saw(MainWindowTitle{}));
    // base.SCE was saved from a fresh scenario with first_force 0, so the new game starts with 1 -
    // 0 = 1.
    EXPECT_EQ(w.current_force, 1);
    // The remembered name keeps its extension after a load; it is stripped when a title is derived
    // from the name.
    EXPECT_EQ(std::string_view(scenario_file_name()), "base.SCE");
}
