/*
 * Writes scenario and saved-game files in older layouts and checks what load_scenario_path makes
 * of them. The fixture keeps two worlds: src supplies most of the values written, and w receives
 * the load. One writer produces the huge layout for a chosen version, the other a version-40 file
 * with smaller tables and older unit numbers; both share the helpers for runs A and C. The order
 * of the write calls is the file layout, so moving a line in a writer changes the format under
 * test. The tests then compare w with the values written, or with the defaults expected where a
 * version lacks them or the load does not take them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world_fixture.h"

using namespace file_fixtures;

namespace {

// The event record of versions below 43: 40 bytes of numbers and 132 of text, 172 in total. It has
// no room for saved_trigger and saved_turn, which the tests expect as 0 and 999 after loading. The
// records are written as they lie in memory, so the size check below guards the file layout too.
struct old_event {
    int32_t head[10];
    char news[132];
};
static_assert(sizeof(old_event) == 172);

class LoaderVersionsTest : public GameFolderTest {
protected:
    void SetUp() override
    {
        GameFolderTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        reset_scenario(w);
        // The source is a world of its own, so a source value found in w after a load has come
        // through the file.
        src = make_world();
        reset_scenario(*src);
        src->session.play_mode = PLAY_MODE_HOTSEAT;
    }

    // The layout of a huge file of `version`, written from `s` item by item.
    std::string write_version(int version, bool game, const std::string& name = "v.bin")
    {
        // The version decides which blocks are written and is stored in the header. Apart from the
        // older force records, the values come from src. Version 46 therefore gets the same blocks
        // as 45 and differs in its number.
        World& s = *src;
        std::FILE* f = std::fopen(path(name).c_str(), "wb");
        // EXPECT is used because the ASSERT macros need a function that returns void, and this one
        // returns the path.
        EXPECT_NE(f, nullptr);
        file_writer out{f};
        // The header is copied so that the changed version number does not stay behind in src for
        // the next file.
        scenario_header h = s.header;
        h.version = version;
        out.raw(h);
        if (version >= 39)
            out.block(s.extension);
        out.block(s.map_hexes);
        out.block(s.units);
        out.block(s.formations);
        if (version >= 38) {
            out.block(s.forces);
        } else {
            // Below version 38 a force takes 32 bytes: 20 for the name and three 4-byte numbers.
            // The values are fixed here, and OlderRecordsAndOptions looks for exactly these.
            struct {
                char name[20];
                int32_t proficiency, supply, flag;
            } old[2] = {};
            std::strcpy(old[0].name, "Old Guard");
            // One number goes into the first force and another into the second, so reading with a
            // wrong record size would show up in the checks.
            old[0].proficiency = 81;
            old[1].flag = 33;
            out.block(old);
        }
        out.block(s.hex_stack_top);
        out.block(s.calendar);
        out.block(s.environment);
        if (version >= 43) {
            out.block(s.events);
        } else {
            std::vector<old_event> old(500);
            for (int i = 0; i < 500; ++i) {
                // The first 40 bytes of the current record are the ten numbers of the older head.
                // The text is copied separately because it need not start right behind them in the
                // current record.
                std::memcpy(old[std::size_t(i)].head, &s.events[i], 40);
                std::memcpy(old[std::size_t(i)].news, s.events[i].news, 132);
            }
            out.block(old.data(), old.size() * sizeof(old_event));
        }
        out.block(s.supply_points);
        out.block(s.place_names);
        out.block(s.replacements);
        write_run_a(out, s);
        out.block(s.news_lines);
        out.raw(s.microview_colour);
        out.raw(s.icon_tint);
        // From here the groups follow one another by rising version. A version-41 file, for
        // example, has the victory points and the shock group but ends this run before
        // supply_radius.
        if (version >= 37)
            out.raw(s.victory_points);
        if (version >= 40) {
            out.raw(s.shock);
            out.raw(s.rail_repair);
            out.raw(s.rail_damage);
            out.raw(s.reentry_point);
        }
        if (version >= 42)
            out.raw(s.supply_radius);
        if (version >= 44)
            out.raw(s.air_shock);
        if (version >= 45)
            out.raw(s.cease_fire);
        if (game)
            write_run_c(out, s, version);
        // The file must be closed before the path is returned, so that buffered bytes are on disk
        // when the loader opens it.
        std::fclose(f);
        return path(name);
    }
    static void write_run_c(file_writer& out, const World& s, int version)
    {
        out.i32(s.current_unit);
        out.i32(s.current_formation);
        out.i32(s.current_force);
        out.i32(s.first_force_this_turn);
        out.i32(s.panel_unit);
        out.i32(s.computer_player);
        out.raw(s.aircraft_lost);
        out.block(s.session);
        out.i32(s.playback_count);
        out.block(s.playback_record);
        out.raw(s.start_strength);
        out.i32(s.strength_display_scale);
        // Versions below 36 store five 4-byte options, 20 bytes, and later ones six, 24 bytes.
        // Writing the sixth into a version-35 file would shift the two numbers behind it.
        out.raw(s.game_options, version >= 36 ? 24 : 20);
        out.i32(s.po_intelligence);
        out.i32(s.po_handicap);
    }
    // An older non-huge file of version 40 with units, formations, stacks and events
    // in the older numbering; run C from `src` when `game`.
    std::string write_old_format(bool game, const std::string& name)
    {
        // The tables here are smaller: 100 by 100 hexes, 1000 units with the second force starting
        // at 500, and 200 formations with the second force starting at 100. The number 1000 stands
        // for no unit. Conversion keeps the place within the force, and the second force then
        // starts at 2000: unit 612 is number 112 of its force and becomes 2112, and formation 100
        // becomes formations[1][0].
        const int version = 40;
        std::FILE* f = std::fopen(path(name).c_str(), "wb");
        EXPECT_NE(f, nullptr);
        file_writer out{f};
        scenario_header h = src->header;
        std::strcpy(h.magic, "QEN scenario");
        h.version = version;
        out.raw(h);
        out.block(src->extension);

        std::vector<hex_cell> map(100 * 100);
        // Cells are stored column by column, so (37, 99) is cell 3799 and (99, 0) is cell 9900.
        // Both lie on the edge of the older map, where a wrong column length would move them.
        map[37 * 100 + 99].set_terrain(TERRAIN_HILLS, TERRAIN_WHOLE_HEX);
        map[99 * 100 + 0].flags = HEX_AIRFIELD;
        out.block(map.data(), map.size() * sizeof(hex_cell));

        std::vector<unit_record> units(1000);
        for (int i = 0; i < 1000; ++i) {
            units[std::size_t(i)] = src->units[0];
            // 1000 is the older mark for the end of a chain and must arrive as NO_UNIT. If it were
            // kept as it is, it would name a real record in the larger table.
            units[std::size_t(i)].next_in_hex = 1000;
            // The parent 3 belongs to the first force. For unit 500, which becomes 2000, the test
            // expects the parent to end up as 2000, the unit itself.
            units[std::size_t(i)].parent = 3;
        }
        units[500].equipment[0] = {7, 5, 5};
        set_field_text(units[500].name, "First of Two");
        units[612].equipment[0] = {7, 5, 5};
        units[612].x = 4;
        units[612].y = 5;
        // Units 612 and 613 share hex (4, 5), and the stack table below starts that chain at 612.
        // After loading, the chain must read 2112, 2113, NO_UNIT.
        units[612].next_in_hex = 613;
        units[613].equipment[0] = {7, 5, 5};
        units[613].x = 4;
        units[613].y = 5;
        units[700].next_in_hex = INT32_MAX;  // damaged: too large to renumber
        out.block(units.data(), units.size() * sizeof(unit_record));

        // The sizes add up to 428: 20 for the name, 128 for 32 slots, 28 for seven words, 228 for
        // 19 objectives of 12 bytes and 24 for the reserved words. The current record has a
        // twentieth objective, so everything behind the objectives has to move during conversion.
        struct old_formation {
            char name[20];
            int32_t units[32];
            int32_t words[7];
            formation_objective objectives[19];
            uint32_t reserved[6];
        };
        static_assert(sizeof(old_formation) == 428);
        std::vector<old_formation> formations(200);
        for (old_formation& o : formations) {
            for (int32_t& u : o.units)
                u = 1000;
            for (formation_objective& ob : o.objectives)
                ob = {999, 999, 0};
        }
        formations[100].units[0] = 612;
        for (int i = 0; i < 19; ++i)
            formations[100].objectives[i] = {i, i + 1, 2};
        // The last reserved word shows whether the fields behind the longer objective table land
        // in the right place.
        formations[100].reserved[5] = 0xabcd;
        // Formation 101 becomes formations[1][1]. Its first slot names no possible unit and must
        // come out as NO_UNIT.
        formations[101].units[0] = INT32_MAX;
        out.block(formations.data(), formations.size() * sizeof(old_formation));
        out.block(src->forces);

        std::vector<int16_t> stacks(100 * 100, 1000);
        // Column 4, row 5 is entry 405. The test also looks at (4, 6), which must stay empty.
        stacks[4 * 100 + 5] = 612;
        out.block(stacks.data(), stacks.size() * sizeof(int16_t));
        out.block(src->calendar);
        out.block(src->environment);
        std::vector<old_event> events(500);
        std::memcpy(events[0].head, &src->events[0], 40);
        events[9].head[0] = 1;    // trigger
        // The value of this event is a unit number, so it must be renumbered along with the units,
        // from 612 to 2112.
        events[9].head[3] = 612;  // value
        events[9].head[9] = 12;   // withdraw unit
        events[10].head[0] = 1;
        // A value too large to be a unit must become NO_UNIT instead of being renumbered.
        events[10].head[3] = INT32_MAX;
        events[10].head[9] = 36;  // withdraw army
        out.block(events.data(), events.size() * sizeof(old_event));

        // The older table has nine points per force. The column 10 * force + i makes every point
        // distinct: the last of the second force has 18 and must arrive as supply_points[1][8],
        // while [1][9] has no source and must be empty.
        supply_point supply[2][9];
        for (int force = 0; force < 2; ++force)
            for (int i = 0; i < 9; ++i)
                supply[force][i] = {10 * force + i, 3, 0};
        out.block(supply);
        // The older table ends at 200 names. The test checks the last one, 199, and that entry 200
        // of the larger table is unused.
        std::vector<place_name> places(200);
        for (int i = 0; i < 200; ++i) {
            places[std::size_t(i)] = {i % 100, 50, {}};
            set_field_text(places[std::size_t(i)].name, format_text("Place %d", i));
        }
        out.block(places.data(), places.size() * sizeof(place_name));
        out.block(src->replacements);
        write_run_a(out, *src);
        out.block(src->news_lines);
        // Four zeros and then fourteen times 50. A saved game must show 50 as shock[0], while a
        // scenario of the same version gets the default of 100.
        for (int i = 0; i < 18; ++i)  // run B of version 40
            out.i32(i < 4 ? 0 : 50);
        if (game)
            write_run_c(out, *src, version);
        std::fclose(f);
        return path(name);
    }
    // Both writers place this run between the replacements and the news lines, and its last
    // number, news_count, comes directly before those lines.
    static void write_run_a(file_writer& out, const World& s)
    {
        out.i32(s.map_max_x);
        out.i32(s.map_max_y);
        out.raw(s.weather_zones);
        out.raw(s.next_fronts);
        out.raw(s.current_fronts);
        out.raw(s.chemicals_used);
        out.raw(s.nuclear_used);
        out.raw(s.chemicals_allowed);
        out.raw(s.nuclear_attacks);
        out.raw(s.theater_recon);
        out.raw(s.guerrillas);
        out.raw(s.rail_transport);
        out.raw(s.air_transport);
        out.raw(s.sea_transport);
        out.i32(s.game_over);
        out.raw(s.reinforcements_arrived);
        out.raw(s.theater_interdiction);
        out.raw(s.precipitation_forecast);
        out.i32(s.news_count);
    }
    int load(const std::string& file, int kind) { return load_scenario_path(w, file, kind); }

    std::unique_ptr<World> src;
};

}  // namespace

TEST_F(LoaderVersionsTest, RunBGroupDependsOnVersionAndKind)
{
    World& s = *src;
    // These values differ from the defaults expected below, such as 61 against 100 for shock and 7
    // against 4 for supply_radius. A check can therefore tell a value from the file from a
    // default.
    s.shock[0] = 61;
    s.rail_repair[1] = 3;
    s.rail_damage[0] = 44;
    s.reentry_point[1][0] = 12;
    s.reentry_point[1][1] = 13;
    s.supply_radius[0] = 7;
    s.air_shock[1] = 88;
    s.cease_fire = 1;
    s.victory_points[0] = 250;

    struct Case {
        int version, kind;
        bool file_values;  // shock group from the file
    };
    // Every version of the matrix, as a scenario, a new game and a saved game.
    std::vector<Case> cases;
    // Twelve versions in three kinds make 36 loads. Version 40 is the case to watch: its file
    // holds the shock group, but just the saved game takes it, while the scenario and the new game
    // get the defaults.
    for (int v = 35; v <= 46; ++v) {
        cases.push_back({v, SCENARIO_KIND_SCENARIO, v >= 41});
        cases.push_back({v, SCENARIO_KIND_NEW_GAME, v >= 41});
        cases.push_back({v, SCENARIO_KIND_SAVED_GAME, v >= 40});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v" << c.version << " kind " << c.kind);
        if (c.kind == SCENARIO_KIND_NEW_GAME)
            game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        ASSERT_EQ(load(write_version(c.version, c.kind == SCENARIO_KIND_SAVED_GAME), c.kind), 1);
        EXPECT_EQ(w.shock[0], c.file_values ? 61 : 100);
        EXPECT_EQ(w.rail_repair[1], c.file_values ? 3 : 1);
        EXPECT_EQ(w.rail_damage[0], c.file_values ? 44 : 100);
        EXPECT_EQ(w.reentry_point[1][0], c.file_values ? 12 : 999);
        EXPECT_EQ(w.victory_points[0], c.version >= 37 ? 250 : 0);
        EXPECT_EQ(w.supply_radius[0], c.version >= 42 ? 7 : 4);
        EXPECT_EQ(w.air_shock[1], c.version >= 44 ? 88 : 100);
        EXPECT_EQ(w.cease_fire, c.version >= 45 ? 1 : 0);
        EXPECT_EQ(w.header.version, 45);
        // A new game runs with the start screen mode, so the editor mode is put back before the
        // next case.
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    }
}

TEST_F(LoaderVersionsTest, OlderRecordsAndOptions)
{
    World& s = *src;
    s.events[3].trigger = 2;
    s.events[3].effect = 5;
    s.events[3].value = 77;
    set_field_text(s.events[3].news, "Bridges blown.");
    // Both options are off in the source. Version 35 stores the first but has no room for the
    // sixth, so a 1 there after loading must come from the loader.
    s.game_options[OPTION_FOG_OF_WAR] = 0;
    s.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 0;
    s.computer_player = COMPUTER_FORCE2;
    s.session.play_mode = PLAY_MODE_COMPUTER_FORCE2;
    game_settings().program_mode = PROGRAM_MODE_GAME;

    // Version 35: five options, the sixth turned on; 32-byte forces; 172-byte events.
    ASSERT_EQ(load(write_version(35, true), SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_EQ(w.game_options[OPTION_FOG_OF_WAR], 0);
    EXPECT_EQ(w.game_options[OPTION_ACTIVE_DISENGAGEMENT], 1);
    EXPECT_EQ(w.computer_player, COMPUTER_FORCE2);
    EXPECT_STREQ(w.forces[0].name, "Old Guard");
    // The older record has one name per force. The loader must use it for the name, the
    // alternative name and the header.
    EXPECT_STREQ(w.forces[0].alt_name, "Old Guard");
    EXPECT_STREQ(w.header.force_name[0], "Old Guard");
    EXPECT_EQ(w.forces[0].proficiency, 81);
    EXPECT_EQ(w.forces[1].flag, 33);
    EXPECT_EQ(w.events[3].value, 77);
    EXPECT_EQ(w.events[3].saved_trigger, 0);
    EXPECT_EQ(w.events[3].saved_turn, 999);
    EXPECT_STREQ(w.events[3].news, "Bridges blown.");

    // Version 42 still has the short events; 38 has the long force records.
    set_field_text(s.forces[1].name, "Coastal Command");
    ASSERT_EQ(load(write_version(42, false), SCENARIO_KIND_SCENARIO), 1);
    EXPECT_STREQ(w.forces[1].name, "Coastal Command");
    EXPECT_STREQ(w.events[3].news, "Bridges blown.");
    EXPECT_EQ(w.events[3].saved_turn, 999);

    // A version above 45 is read as 45.
    s.cease_fire = 1;
    // The file says 46 and the loaded header must say 45, with cease_fire read as in a version-45
    // file.
    ASSERT_EQ(load(write_version(46, true), SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_EQ(w.cease_fire, 1);
    EXPECT_EQ(w.header.version, 45);
}

TEST_F(LoaderVersionsTest, OlderNonHugeFormatIsConverted)
{
    const std::string file = write_old_format(false, "old.SCE");

    ASSERT_EQ(probe_scenario_file(file), 1);
    // The answer is queued before the load, because the damaged links make the loader show this
    // box while it runs.
    svc.answer_box(1, "REPAIRED");
    ASSERT_EQ(load(file, SCENARIO_KIND_SCENARIO), 1);
    // Old unit 700 is number 200 of the second force and so becomes 2200. This and the next two
    // checks cover the three oversized numbers the writer put in.
    EXPECT_EQ(w.units[2200].next_in_hex, NO_UNIT);
    EXPECT_EQ(w.formations[1][1].units[0], NO_UNIT);
    EXPECT_EQ(w.events[10].value, NO_UNIT);
    EXPECT_STREQ(w.header.magic, "QEN huge scenario");
    EXPECT_STREQ(w.units[2000].name, "First of Two");
    EXPECT_EQ(w.units[2000].parent, 2000);
    EXPECT_EQ(w.units[2112].next_in_hex, 2113);
    EXPECT_EQ(w.units[2113].next_in_hex, NO_UNIT);
    EXPECT_EQ(w.hex_stack_top[hex_index(4, 5)], 2112);
    EXPECT_EQ(w.hex_stack_top[hex_index(4, 6)], NO_UNIT);
    EXPECT_EQ(w.formations[1][0].units[0], 2112);
    EXPECT_EQ(w.formations[1][0].units[1], NO_UNIT);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(w.formations[1][0].objectives[i].x, i);
    EXPECT_EQ(w.formations[1][0].objectives[19].x, NO_LOCATION);
    EXPECT_EQ(w.formations[1][0].reserved[5], 0xabcdu);
    EXPECT_EQ(w.events[9].value, 2112);
    EXPECT_EQ(w.supply_points[1][8].x, 18);
    EXPECT_EQ(w.supply_points[1][9].x, NO_LOCATION);
    EXPECT_STREQ(w.place_names[199].name, "Place 199");
    EXPECT_EQ(w.place_names[200].x, NO_LOCATION);
    EXPECT_EQ(w.map_hexes[hex_index(37, 99)].terrain(TERRAIN_HILLS), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(w.map_hexes[hex_index(99, 0)].flags, HEX_AIRFIELD);
    EXPECT_EQ(w.shock[0], 100) << "a version-40 scenario gets the defaults";
}

TEST_F(LoaderVersionsTest, OlderNonHugeFormatOpensAsSavedAndPbemGame)
{
    World& s = *src;
    s.computer_player = COMPUTER_FORCE1;
    s.po_intelligence = 2;
    s.playback_count = 1;
    s.session.play_mode = PLAY_MODE_PBEM;
    game_settings().program_mode = PROGRAM_MODE_GAME;
    for (int kind : {SCENARIO_KIND_SAVED_GAME, SCENARIO_KIND_PBEM}) {
        SCOPED_TRACE(kind);
        s.session.is_pbem = kind == SCENARIO_KIND_PBEM;
        // Clearing the recorded calls keeps the password check below from counting a request made
        // in the previous round.
        svc.clear();
        svc.answer_box(1, "REPAIRED");  // the damaged links the writer puts in
        ASSERT_EQ(load(write_old_format(true, "old.SAL"), kind), 1);
        EXPECT_GT(svc.count_asked(kind == SCENARIO_KIND_PBEM ? "ask_pbem_passwords 3" : "ask_pbem_passwords 1"), 0);
        // The older blocks are converted as for a scenario, and run C follows them.
        EXPECT_EQ(w.hex_stack_top[hex_index(4, 5)], 2112);
        EXPECT_EQ(w.events[9].value, 2112);
        EXPECT_EQ(w.shock[0], 50) << "a saved game keeps the values of the file";
        EXPECT_EQ(w.computer_player, COMPUTER_FORCE1);
        EXPECT_EQ(w.po_intelligence, 2);
        EXPECT_EQ(w.playback_count, 1);
        EXPECT_EQ(w.session.play_mode, PLAY_MODE_PBEM);
        EXPECT_EQ(w.session.is_pbem, kind == SCENARIO_KIND_PBEM ? 1 : 0);
        // Besides the single values, the converted world as a whole must be consistent, even
        // though the file contained damaged links.
        EXPECT_EQ(describe_findings(check_world_invariants(w)), "");
    }
}
