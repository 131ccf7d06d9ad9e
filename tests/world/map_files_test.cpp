/*
 * Saves map, order of battle and unit files, opens them again, and then opens altered copies to
 * see which are refused and which are repaired. The save and open functions get their file names
 * from dialogs, so a test queues the answer in svc before each call. A good file is read back as
 * bytes, changed at known offsets, written under another name and opened. The tests check the
 * loaded values and also, for refused maps and short unit files, that the receiving data stays as
 * it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "world/loader.h"
#include "world/map_files.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world_fixture.h"

using namespace file_fixtures;

namespace {

class MapFilesTest : public GameFolderTest {
protected:
    void SetUp() override
    {
        GameFolderTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        reset_scenario(w);
    }
    // A file that cannot be opened gives an empty vector, not an error, so a failure shows up in
    // the checks that follow.
    std::vector<uint8_t> read_all(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The stream closes when the function returns, so the bytes are written out before the next
    // open call reads them.
    void write_all(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The offset counts bytes from the start of the file, and four bytes must exist there. The
    // number is stored in the byte order of the machine.
    static void patch_i32(std::vector<uint8_t>& bytes, std::size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
    void save_map(const std::string& name)
    {
        svc.answer_save_file(path(name));
        ASSERT_EQ(save_map_file(w), 1);
    }
    // Sets the stack top directly and does not link a unit that was there before, so it suits one
    // unit per hex. The target (3, 3) gives the undeploy checks something to clear.
    void deploy_unit(int u, int x, int y)
    {
        w.units[u].equipment[0] = {5, 10, 10};
        w.units[u].x = x;
        w.units[u].y = y;
        w.units[u].status = UNIT_STATUS_DEFENDING;
        w.units[u].target_x = 3;
        w.units[u].target_y = 3;
        w.hex_stack_top[hex_index(x, y)] = int16_t(u);
    }
};

}  // namespace

TEST_F(MapFilesTest, MapRoundTripAndSizes)
{
    w.map_hexes[hex_index(140, 90)].set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
    set_field_text(w.place_names[3].name, "Varn");
    w.place_names[3].x = 140;
    w.place_names[3].y = 90;
    w.map_max_x = 149;
    w.map_max_y = 99;
    set_field_text(w.header.title, "A/B: Map");
    svc.answer_save_file(path("cut.MAL"));
    ASSERT_EQ(save_map_file(w), 1);
    // The slash and the colon of the title each become an underscore, while the space is kept.
    EXPECT_EQ(svc.dialog_requests.back().proposed_name, "A_B_ Map.MAL");
    std::vector<uint8_t> good = read_all("cut.MAL");
    int32_t head[3];
    std::memcpy(head, good.data(), sizeof head);
    // The file starts with the version and the highest column and row of the full table, 299 each.
    // The bounds actually in use, 149 and 99, are its last eight bytes.
    EXPECT_EQ(head[0], 45);
    EXPECT_EQ(head[1], 299);
    EXPECT_EQ(head[2], 299);
    int32_t tail[2];
    std::memcpy(tail, good.data() + good.size() - 8, 8);
    EXPECT_EQ(tail[0], 149);
    EXPECT_EQ(tail[1], 99);
    // A read-only map is not replaced.
    ASSERT_EQ(::chmod(path("cut.MAL").c_str(), 0444), 0);
    // The bound is changed first so that a save that did go through would alter the bytes and fail
    // the comparison below.
    w.map_max_x = 120;
    svc.answer_save_file(path("cut.MAL"));
    EXPECT_EQ(save_map_file(w), 0);
    EXPECT_EQ(read_all("cut.MAL"), good);
    w.map_max_x = 149;

    auto other = make_world();
    reset_scenario(*other);
    // With 10 visible columns the scroll limit becomes 149 - 10 = 139, and the old origin of 250
    // must be pulled back to it. The row origin of 30 already fits and must stay.
    view_settings().visible_columns = 10;
    view_settings().visible_rows = 8;
    view_settings().view_origin[0] = 250;
    view_settings().view_origin[1] = 30;
    svc.answer_open_file(path("cut.MAL"));
    ASSERT_EQ(open_map_file(*other), 1);
    EXPECT_SAME_TABLE(w, *other, map_hexes);
    EXPECT_SAME_TABLE(w, *other, place_names);
    EXPECT_EQ(other->map_max_x, 149);
    EXPECT_EQ(other->map_max_y, 99);
    EXPECT_EQ(view_settings().scroll_limit_x, 139);
    EXPECT_EQ(view_settings().view_origin[0], 139) << "the view stays inside the smaller map";
    EXPECT_EQ(view_settings().view_origin[1], 30);

    // Damaged bounds are limited to 19..299.
    std::vector<uint8_t> damaged = good;
    patch_i32(damaged, damaged.size() - 8, 500);
    patch_i32(damaged, damaged.size() - 4, 5);
    write_all("damaged.MAL", damaged);
    svc.answer_open_file(path("damaged.MAL"));
    ASSERT_EQ(open_map_file(*other), 1);
    EXPECT_EQ(other->map_max_x, 299);
    EXPECT_EQ(other->map_max_y, 19);

    // Wrong size fields, an old version and a file cut in the place names change nothing.
    auto before = make_world();
    // The copy and the comparison both stop where undo begins, so that member and what lies behind
    // it do not count as a change. Copying raw bytes takes any padding along, which keeps memcmp
    // meaningful.
    std::memcpy(static_cast<void*>(before.get()), other.get(), offsetof(World, undo));
    auto unchanged = [&] { return std::memcmp(before.get(), other.get(), offsetof(World, undo)) == 0; };
    for (int field : {1, 2}) {
        std::vector<uint8_t> wrong = good;
        // Fields 1 and 2 sit at bytes 4 and 8. A size just one below 299 must already be refused.
        patch_i32(wrong, std::size_t(4 * field), 298);
        write_all("wrong.MAL", wrong);
        svc.answer_open_file(path("wrong.MAL"));
        svc.answer_box(1, "Map Size");
        EXPECT_EQ(open_map_file(*other), 0);
        EXPECT_TRUE(unchanged());
    }
    std::vector<uint8_t> old = good;
    patch_i32(old, 0, 29);
    write_all("old.MAL", old);
    svc.answer_open_file(path("old.MAL"));
    EXPECT_EQ(open_map_file(*other), 0);
    // Cutting 20 bytes removes the two bounds, 8 bytes, and the last 12 bytes of the place names.
    write_all("short.MAL", std::vector<uint8_t>(good.begin(), good.end() - 20));
    svc.answer_open_file(path("short.MAL"));
    EXPECT_EQ(open_map_file(*other), 0);
    EXPECT_TRUE(unchanged());
    // The two boxes are those for the wrong size fields. The old version and the short file are
    // refused without one.
    EXPECT_EQ(svc.boxes.size(), 2u);
}

TEST_F(MapFilesTest, OpeningAMapUndeploysUnlessDebugging)
{
    // The map is saved before the loop sets an objective value, so the file holds none and the 7
    // set below must turn into 0.
    save_map("plain.MAL");
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        game_settings().debug_flag = debug;
        // The units are deployed anew in each round, because opening the map in the first round
        // takes them off the map.
        deploy_unit(5, 10, 10);
        deploy_unit(2100, 11, 12);
        w.formations[1][0].objectives[0] = {4, 4, 2};
        w.map_hexes[hex_index(20, 20)].objective_value = 7;
        svc.answer_open_file(path("plain.MAL"));
        if (debug)
            svc.answer_box(1, "CAUTION");
        ASSERT_EQ(open_map_file(w), 1);
        if (!debug) {
            for (int u : {5, 2100}) {
                EXPECT_EQ(w.units[u].x, NO_LOCATION);
                EXPECT_EQ(w.units[u].target_x, NO_LOCATION);
                EXPECT_EQ(w.units[u].status, UNIT_STATUS_NOT_DEPLOYED);
            }
            EXPECT_EQ(w.hex_stack_top[hex_index(10, 10)], NO_UNIT);
            EXPECT_EQ(w.formations[1][0].objectives[0].x, NO_LOCATION);
        } else {
            EXPECT_EQ(w.units[5].x, 10);
            EXPECT_EQ(w.hex_stack_top[hex_index(10, 10)], 5);
            EXPECT_EQ(svc.boxes.back(), "CAUTION / Vantrosk,|check your|deployments.");
        }
        // The map in the file had no objective values; the hex value comes from the file.
        EXPECT_EQ(w.map_hexes[hex_index(20, 20)].objective_value, 0);
    }
}

TEST_F(MapFilesTest, OrderOfBattleFiles)
{
    fill_valid_world(w, 3);
    w.formations[0][2].units[1] = 1234;  // names a record not in use
    w.units[1234] = {};
    w.units[1234].parent = 1234;  // as a free record is
    svc.answer_save_file(path("forces.OOL"));
    ASSERT_EQ(save_oob_file(w), 1);
    std::vector<uint8_t> good = read_all("forces.OOL");

    auto other = make_world();
    reset_scenario(*other);
    // Both selections start away from 0, so the checks below prove that opening the file resets
    // them.
    other->current_force = 1;
    other->current_formation = 9;
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    svc.answer_open_file(path("forces.OOL"));
    ASSERT_EQ(open_oob_file(*other), 1);
    EXPECT_SAME_TABLE(w, *other, forces);
    EXPECT_SAME_TABLE(w, *other, replacements);
    EXPECT_EQ(other->current_force, 0);
    EXPECT_EQ(other->current_formation, 0);
    EXPECT_EQ(other->formations[0][2].units[1], NO_UNIT) << "bad slots are purged";
    EXPECT_EQ(other->units[0].x, NO_LOCATION) << "units arrive undeployed";
    EXPECT_TRUE(svc.saw(RedrawForceEditorPanels{}));
    EXPECT_EQ(other->unsaved_changes, 1);

    // Deployment with an incomplete order of battle (a live unit in no
    // formation) goes to the forces editor.
    int loose = 0;
    // Finds the first live unit. The assertion after the loop covers a world without one, where
    // the index would run to MAX_UNITS.
    while (loose < MAX_UNITS && !is_unit_alive(w, loose, 0))
        ++loose;
    ASSERT_LT(loose, MAX_UNITS);
    // The unit is taken out of every slot that names it, in both forces, which leaves it alive but
    // in no formation.
    for (auto& force : w.formations)
        for (formation_record& f : force)
            for (int32_t& slot : f.units)
                if (slot == loose)
                    slot = NO_UNIT;
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    svc.answer_save_file(path("loose.OOL"));
    ASSERT_EQ(save_oob_file(w), 1);
    // The file is saved in the force editor mode and opened in deployment mode, since it is the
    // opening that must react to the loose unit.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    svc.answer_open_file(path("loose.OOL"));
    ASSERT_EQ(open_oob_file(*other), 1);
    EXPECT_TRUE(svc.saw(PostCommand{40022}));

    // A count of 1000 is an older order of battle.
    std::vector<uint8_t> old = good;
    // The unit count follows the version, at byte 4. The current count is 4000, as the version-37
    // file below shows.
    patch_i32(old, 4, 1000);
    write_all("old.OOL", old);
    svc.answer_open_file(path("old.OOL"));
    svc.answer_box(1, "OOB Size");
    EXPECT_EQ(open_oob_file(*other), 0);

    // Version 37: 64 bytes of older force records.
    {
        std::FILE* f = std::fopen(path("v37.OOL").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        file_writer out{f};
        out.i32(37);
        out.i32(4000);
        out.block(w.units);
        out.block(w.formations);
        old_force_record forces[2] = {};
        // The name has 19 letters, which with the terminator fill the 20 bytes of the older field.
        // After loading, the first 16 letters must remain in both name fields.
        std::strcpy(forces[0].name, "Twentycharactername");
        forces[0].proficiency = 71;
        forces[1].flag = 12;
        out.block(forces);
        out.block(w.replacements);
        std::fclose(f);
    }
    svc.answer_open_file(path("v37.OOL"));
    ASSERT_EQ(open_oob_file(*other), 1);
    EXPECT_STREQ(other->forces[0].name, "Twentycharactern");
    EXPECT_STREQ(other->forces[0].alt_name, "Twentycharactern");
    EXPECT_EQ(other->forces[0].proficiency, 71);
    EXPECT_EQ(other->forces[1].flag, 12);
}

TEST_F(MapFilesTest, UnitFiles)
{
    deploy_unit(7, 12, 13);
    set_field_text(w.units[7].name, "3/7 Bn");
    w.current_unit = 7;
    // The unit to save is chosen by current_unit, which has to be set before this call.
    svc.answer_save_file(path("unit.unt"));
    ASSERT_EQ(save_unit_file(w), 1);
    EXPECT_EQ(svc.dialog_requests.back().proposed_name, "3_7 Bn.unt");
    EXPECT_EQ(w.units[7].x, 12) << "the live unit is unchanged";
    std::vector<uint8_t> bytes = read_all("unit.unt");
    ASSERT_EQ(bytes.size(), 384u);
    unit_record saved;
    // The record starts behind the first four bytes of the file. The saved copy must be undeployed
    // although the live unit still stands in its hex.
    std::memcpy(&saved, bytes.data() + 4, sizeof saved);
    EXPECT_EQ(saved.x, NO_LOCATION);
    EXPECT_EQ(saved.next_in_hex, NO_UNIT);
    EXPECT_EQ(saved.status, UNIT_STATUS_NOT_DEPLOYED);

    unit_record buffer{};
    // The 55 is a marker: if the refused file wrote to the buffer, this value would be lost.
    buffer.proficiency = 55;
    write_all("short.unt", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    svc.answer_open_file(path("short.unt"));
    EXPECT_EQ(open_unit_file(w, buffer), 0);
    EXPECT_EQ(buffer.proficiency, 55) << "a short file leaves the buffer untouched";

    // A hostile unit: unknown type, no terminator, a parent elsewhere.
    saved.equipment[1] = {5000, 3, 3};
    // Filling the whole field leaves no terminator. The loader must put one in the last byte,
    // name[19].
    std::memset(saved.name, 'Q', sizeof saved.name);
    saved.parent = 99999;
    saved.x = 40;
    // The altered record goes back into the complete file, so the length is still right and the
    // contents are what the loader has to deal with.
    std::memcpy(bytes.data() + 4, &saved, sizeof saved);
    write_all("hostile.unt", bytes);
    // Unit 21 is selected before opening because the impossible parent must be replaced by the
    // current unit, as the check for 21 below shows.
    w.current_unit = 21;
    svc.answer_open_file(path("hostile.unt"));
    svc.answer_box(1, "REPAIRED");
    ASSERT_EQ(open_unit_file(w, buffer), 1);
    EXPECT_EQ(buffer.name[19], 0);
    // The entry with the unknown type must lose its authorized number, 3 in the file, while the
    // unit as a whole is still accepted.
    EXPECT_EQ(buffer.equipment[1].authorized, 0u);
    EXPECT_EQ(buffer.parent, 21);
    EXPECT_EQ(buffer.x, NO_LOCATION);
}
