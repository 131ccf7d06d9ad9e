/*
 * Pins down what a scenario reset and the one-level undo change in a World, and what they must
 * leave alone. Each test follows the same path: put known values into the shared world w, run the
 * operation, then compare fields, whole tables or the notifications collected in svc. Since svc
 * keeps collecting, it is cleared before a step whose notifications are compared as a full list.
 * The undo tests need a snapshot taken before the change, and they follow two separate flags,
 * undo_available and unsaved_changes, through undo, block transfers, saves and resets.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "world/blocks.h"
#include "world/events.h"
#include "world/playback.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/undo.h"
#include "world_fixture.h"

namespace {

using ResetTest = WorldTest;
using UndoTest = WorldTest;

// Copies an object's raw bytes into a vector, so that a whole table can be compared with one
// EXPECT_EQ. Padding bytes are compared as well, so the reference table has to be a bytewise copy
// and not one rebuilt member by member.
template <class T>
std::vector<char> bytes_of(const T& t)
{
    std::vector<char> b(sizeof t);
    std::memcpy(b.data(), static_cast<const void*>(&t), sizeof t);
    return b;
}

// A sentinel only proves something if it differs from the value the reset would write, so a field
// added to either half of this test needs a starting value unlike its reset value.
TEST_F(ResetTest, EndStateFieldByField)
{
    // Sentinels in everything the reset must leave alone.
    w.session.play_mode = PLAY_MODE_PBEM;
    w.session.pbem_phase = 2;
    w.session.is_pbem = 1;
    w.computer_player = COMPUTER_BOTH;
    for (int i = 0; i < GAME_OPTION_COUNT; ++i)
        w.game_options[i] = 40 + i;
    w.current_fronts[1] = {3, 2};
    w.precipitation_forecast[2] = 7;
    for (int f = 0; f < 2; ++f) {
        w.rail_transport[f] = {11 + f, 12};
        w.air_transport[f] = {13, 14 + f};
        w.sea_transport[f] = {15, 16};
        w.theater_interdiction[f] = 17;
        w.reinforcements_arrived[f] = 18;
        w.start_strength[f] = 19;
        w.aircraft_lost[f] = 20;
        w.icon_tint[f] = 21;
        w.reentry_point[f][2] = 22;
    }
    w.playback_count = 123;
    w.playback_record[5].unit = 77;
    w.undo_available = 1;
    w.unsaved_changes = 1;
    // Only the second coordinate gets a sentinel: the reset writes 999 to selected_hex[0] and
    // leaves selected_hex[1] alone. The place names below are alike, with x and the name reset and
    // y kept.
    w.selected_hex[1] = 42;
    w.place_names[9].y = 43;
    game_settings().default_pbem_password = "swordfish";
    // Sixteen letters without a terminator, longer than the nine of "swordfish". A reset that
    // copied just the new password and its terminator would leave letters from index 10 on, which
    // the loop over the tail further down would catch.
    std::memset(w.session.pbem_password[1], 'z', 16);
    std::memset(w.map_hexes, 0x33, sizeof w.map_hexes);
    w.news_count = 4;
    w.supply_points[1][35] = {5, 6, 7};
    w.replacements[1][690] = {1, 2, 3, 4, 5};
    w.victory_points[1] = 9;
    w.nuclear_attacks[1][1] = 3;
    w.cease_fire = 1;
    w.game_over = 1;

    // The generator is shared by the whole process, so only the difference in its draw count means
    // anything here. One draw more or less in the reset would shift every later number taken from
    // the same sequence.
    uint64_t draws = runtime_random().draws;
    reset_scenario(w);
    EXPECT_EQ(runtime_random().draws - draws, 520u);

    // Untouched
    EXPECT_EQ(w.session.play_mode, PLAY_MODE_PBEM);
    EXPECT_EQ(w.session.pbem_phase, 2);
    EXPECT_EQ(w.session.is_pbem, 1);
    EXPECT_EQ(w.computer_player, COMPUTER_BOTH);
    for (int i = 0; i < GAME_OPTION_COUNT; ++i)
        EXPECT_EQ(w.game_options[i], 40 + i);
    EXPECT_EQ(w.current_fronts[1].direction, 3);
    EXPECT_EQ(w.precipitation_forecast[2], 7);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(w.rail_transport[f].capacity, 11 + f);
        EXPECT_EQ(w.air_transport[f].available, 14 + f);
        EXPECT_EQ(w.sea_transport[f].capacity, 15);
        EXPECT_EQ(w.theater_interdiction[f], 17);
        EXPECT_EQ(w.reinforcements_arrived[f], 18);
        EXPECT_EQ(w.start_strength[f], 19);
        EXPECT_EQ(w.aircraft_lost[f], 20);
        EXPECT_EQ(w.icon_tint[f], 21);
        EXPECT_EQ(w.reentry_point[f][2], 22);
    }
    EXPECT_EQ(w.playback_count, 123);
    EXPECT_EQ(w.playback_record[5].unit, 77u);
    EXPECT_EQ(w.undo_available, 1);
    EXPECT_EQ(w.selected_hex[1], 42);
    EXPECT_EQ(w.place_names[9].y, 43);

    // Reset
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(w.rail_damage[f], 100);
        EXPECT_EQ(w.rail_repair[f], 1);
        EXPECT_EQ(w.shock[f], 100);
        EXPECT_EQ(w.air_shock[f], 100);
        EXPECT_EQ(w.supply_radius[f], 4);
        EXPECT_EQ(w.reentry_point[f][0], 999);
        EXPECT_EQ(w.reentry_point[f][1], 999);
        EXPECT_EQ(w.chemicals_used[f], 0);
        EXPECT_EQ(w.nuclear_used[f], 0);
        EXPECT_EQ(w.chemicals_allowed[f], 0);
        EXPECT_EQ(w.theater_recon[f], 0);
        EXPECT_EQ(w.guerrillas[f], 0);
        EXPECT_EQ(w.victory_points[f], 0);
        EXPECT_EQ(w.nuclear_attacks[f][0], 0);
        EXPECT_EQ(w.nuclear_attacks[f][1], 0);
        EXPECT_STREQ(w.session.pbem_password[f], "swordfish");
        EXPECT_EQ(w.session.password_chosen[f], 0);
    }
    // No earlier password survives behind the terminator.
    for (std::size_t i = 9; i < sizeof w.session.pbem_password[1]; ++i)
        EXPECT_EQ(w.session.pbem_password[1][i], 0);
    EXPECT_EQ(w.microview_colour[0], 0);
    EXPECT_EQ(w.microview_colour[1], 4);
    EXPECT_EQ(w.cease_fire, 0);
    EXPECT_EQ(w.game_over, 0);
    EXPECT_EQ(w.selected_hex[0], 999);
    EXPECT_EQ(w.map_max_x, 299);
    EXPECT_EQ(w.map_max_y, 299);
    std::vector<char> zero_map(sizeof w.map_hexes, 0);
    EXPECT_EQ(std::memcmp(w.map_hexes, zero_map.data(), zero_map.size()), 0);
    // ASSERT in these table loops ends the test at the first wrong entry, where EXPECT would
    // report a failure for every entry of a large table.
    for (int16_t t : w.hex_stack_top)
        ASSERT_EQ(t, NO_UNIT);
    for (const place_name& p : w.place_names) {
        ASSERT_EQ(p.x, 999);
        ASSERT_EQ(p.name[0], 0);
    }
    EXPECT_STREQ(w.forces[0].name, "1st Force");
    EXPECT_STREQ(w.forces[1].name, "2nd Force");
    EXPECT_STREQ(w.header.force_name[1], "2nd Force");
    EXPECT_EQ(w.calendar.turn_length, TURN_LENGTH_FULL_WEEK);
    EXPECT_EQ(w.calendar.start_day, 0);
    EXPECT_EQ(w.calendar.start_month, 8);
    EXPECT_EQ(w.calendar.start_year, 38);
    EXPECT_EQ(w.environment.hex_scale, 4);
    // The zones follow the map height just set: rows 0, 101 and 202.
    EXPECT_EQ(w.environment.zone_first_row[0], 101);
    // Row 0 of the first zone has no entry of its own, so index 0 holds the start of the second
    // zone and index 1 the start of the third.
    EXPECT_EQ(w.environment.zone_first_row[1], 202);
    // After a reset the events 0 to 4 are defined and every later slot is empty.
    for (int n = 0; n < EVENT_COUNT; ++n)
        ASSERT_EQ(is_event_defined(w, n), n < 5 ? 1 : 0);
    for (const auto& force : w.supply_points)
        for (const supply_point& p : force) {
            ASSERT_EQ(p.x, 999);
            ASSERT_EQ(p.y, 999);
            ASSERT_EQ(p.spare, 0);
        }
    EXPECT_EQ(w.news_count, 0);
    for (const auto& force : w.replacements)
        for (const replacement_entry& r : force) {
            ASSERT_EQ(r.on_hand, 0);
            ASSERT_EQ(r.rate, 0);
            ASSERT_EQ(r.begin_turn, 0);
            ASSERT_EQ(r.end_turn, 999);
            ASSERT_EQ(r.assigned, 0);
        }
    EXPECT_TRUE(svc.saw(WindowTitle{"Gravenholt, Ashfall"}));
    // A new scenario has nothing unsaved.
    EXPECT_EQ(w.unsaved_changes, 0);
}

TEST_F(ResetTest, LongDefaultPasswordIsCutToSixteen)
{
    // Of the 26 letters the first 16, a to p, are kept. EXPECT_STREQ also needs a terminator right
    // behind them, so the cut must leave room for it.
    game_settings().default_pbem_password = "abcdefghijklmnopqrstuvwxyz";
    reset_scenario(w);
    EXPECT_STREQ(w.session.pbem_password[0], "abcdefghijklmnop");
}

// Starts each undo test from a reset world with one living unit, number 3, alone in the selected
// hex (10, 11), and with six entries counted in the playback record. The expectations in the tests
// rely on these numbers.
class UndoFixture : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
        // The reset leaves the play mode as it finds it, so it has to be set here explicitly.
        w.session.play_mode = PLAY_MODE_PBEM;
        w.units[3].equipment[0] = {1, 5, 5};
        w.units[3].x = 10;
        w.units[3].y = 11;
        // The unit's coordinates and the stack top of its hex describe the same fact and have to
        // be set together.
        w.hex_stack_top[hex_index(10, 11)] = 3;
        w.selected_hex[0] = 10;
        w.selected_hex[1] = 11;
        // With a count of 6 the next entry goes to index 6, which is where the undo test looks for
        // its mark.
        w.playback_count = 6;
        // Drops what the reset itself reported, such as the window title, so that tests comparing
        // the full list start from an empty one.
        svc.clear();
    }
    // A change to every kind of snapshot item.
    void change_everything()
    {
        // A complete move from (10, 11) to (12, 11): the unit's x, the stack it leaves and the
        // stack it enters. An undo that restored only one of the three would leave the unit and
        // the stacks in disagreement.
        w.units[3].x = 12;
        w.hex_stack_top[hex_index(10, 11)] = NO_UNIT;
        w.hex_stack_top[hex_index(12, 11)] = 3;
        w.map_hexes[hex_index(12, 11)].conditions = HEX_OWNER_FORCE2;
        w.selected_hex[0] = 12;
        w.current_unit = 3;
        w.current_formation = 9;
        w.formations[0][2].orders = 7;
        w.forces[1].supply = 5;
        w.events[0].state = EVENT_STATE_FIRED;
        w.supply_points[0][0] = {1, 2, 0};
        w.nuclear_attacks[1][1] = 4;
        w.rail_transport[0].available = 900;
        w.sea_transport[1].available = 901;
        w.air_transport[1].available = 902;
        w.aircraft_lost[0] = 3;
        w.theater_interdiction[1] = 4;
        w.nuclear_used[0] = 1;
        w.chemicals_used[1] = 1;
        w.chemicals_allowed[0] = 1;
        w.game_over = 1;
        // These moves come after the snapshot, so an undo with show has to cut them off the
        // playback record again.
        for (int i = 0; i < 4; ++i)
            record_playback_event(w, PLAYBACK_MOVE, 3, 0, 10, 11, 0, 12, 11, 0, NO_UNIT);
    }
};

TEST_F(UndoFixture, UndoRestoresExactlyTheSnapshotTables)
{
    auto before = make_world();
    // A bytewise copy carries the padding along, so the bytes_of comparisons below can differ only
    // where the undo failed to restore something.
    std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));
    take_undo_snapshot(w);
    EXPECT_EQ(w.undo_available, 1);
    EXPECT_EQ(w.unsaved_changes, 1);
    change_everything();
    // Items outside the snapshot keep their new values.
    w.rail_transport[0].capacity = 5;
    // The snapshot does not cover every table whole. For rail transport, available comes back
    // while capacity keeps its new value; of the nuclear attacks, [1][1] comes back and [0][0]
    // does not.
    w.nuclear_attacks[0][0] = 2;
    w.calendar.current_turn = 8;
    w.news_count = 3;
    // The calendar's settings come back with the snapshot, the turn does not.
    w.calendar.start_day = before->calendar.start_day + 3;
    w.calendar.last_turn = before->calendar.last_turn + 1;

    // The second argument is show. With 1 the undo reports to the player and marks the playback
    // record; with 0 it restores the world but leaves the record and the messages alone.
    undo_last_action(w, 1);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(bytes_of(w.units), bytes_of(before->units));
    EXPECT_EQ(bytes_of(w.hex_stack_top), bytes_of(before->hex_stack_top));
    EXPECT_EQ(bytes_of(w.map_hexes), bytes_of(before->map_hexes));
    EXPECT_EQ(bytes_of(w.formations), bytes_of(before->formations));
    EXPECT_EQ(bytes_of(w.forces), bytes_of(before->forces));
    EXPECT_EQ(bytes_of(w.events), bytes_of(before->events));
    EXPECT_EQ(bytes_of(w.supply_points), bytes_of(before->supply_points));
    EXPECT_EQ(w.selected_hex[0], 10);
    EXPECT_EQ(w.current_unit, before->current_unit);
    EXPECT_EQ(w.current_formation, before->current_formation);
    EXPECT_EQ(w.nuclear_attacks[1][1], 0);
    EXPECT_EQ(w.rail_transport[0].available, 0);
    EXPECT_EQ(w.sea_transport[1].available, 0);
    EXPECT_EQ(w.air_transport[1].available, 0);
    EXPECT_EQ(w.aircraft_lost[0], 0);
    EXPECT_EQ(w.theater_interdiction[1], 0);
    EXPECT_EQ(w.nuclear_used[0], 0);
    EXPECT_EQ(w.chemicals_used[1], 0);
    EXPECT_EQ(w.chemicals_allowed[0], 0);
    EXPECT_EQ(w.game_over, 0);
    EXPECT_EQ(w.rail_transport[0].capacity, 5);
    EXPECT_EQ(w.nuclear_attacks[0][0], 2);
    EXPECT_EQ(w.calendar.current_turn, 8);
    EXPECT_EQ(w.calendar.start_day, before->calendar.start_day);
    EXPECT_EQ(w.calendar.last_turn, before->calendar.last_turn);
    EXPECT_EQ(w.news_count, 3);

    // The playback record is cut back to the snapshot and marked.
    ASSERT_EQ(w.playback_count, 7);
    // The six entries counted at the snapshot are 0 to 5, so the undo mark stands in entry 6 and
    // the count becomes 7.
    const playback_entry& e = w.playback_record[6];
    EXPECT_EQ(e.type, PLAYBACK_UNDO);
    EXPECT_EQ(e.unit, uint32_t(NO_UNIT));
    // An entry keeps the low byte of a coordinate in these fields: 999 is 3 * 256 + 231, so 231 is
    // stored. playback_from_x adds the high part again and gives 999.
    EXPECT_EQ(e.from_x, 231);
    EXPECT_EQ(e.from_y, 231);
    EXPECT_EQ(e.to_x, 231);
    EXPECT_EQ(playback_from_x(e), 999);
    EXPECT_EQ(e.other_unit, uint32_t(NO_UNIT));
    // The end mark has to follow the undo entry directly, or a reader that stops at the mark would
    // run on into the moves that were cut off.
    EXPECT_EQ(w.playback_record[7].type, PLAYBACK_END);

    // Comparing the full list fixes the order and also rules out extra notifications. The busy
    // cursor that is switched on must be switched off again at the end.
    std::vector<Notification> expected = {
        ShowMessageLine{"Undoing last action. Please Wait", 0}, BusyCursor{1},       RedrawScreen{},
        DrawHelpLine{"Last action has been undone.", 0},        PresentBackBuffer{}, BusyCursor{0}};
    EXPECT_EQ(svc.notes, expected);

    // One level only: a second undo finds nothing.
    svc.clear();
    // A fresh change that a wrongly accepted second undo would turn back to 10.
    w.units[3].x = 14;
    undo_last_action(w, 1);
    EXPECT_EQ(w.units[3].x, 14);
    EXPECT_EQ(svc.message_lines().back(), "Can not undo last action.");
    // A refused undo sends its message and nothing else: no busy cursor and no redraw.
    EXPECT_EQ(svc.notes.size(), 1u);

    // A snapshot after which nothing changed (a click that did nothing) has nothing to undo
    // either, and the record of the turn is left as it is.
    take_undo_snapshot(w);
    const int recorded = w.playback_count;
    svc.clear();
    undo_last_action(w, 1);
    EXPECT_EQ(svc.message_lines(), (std::vector<std::string>{"Can not undo last action."}));
    EXPECT_EQ(w.playback_count, recorded);
}

TEST_F(UndoFixture, TheCurrentForceFollowsTheRestoredUnit)
{
    // A selection made after the snapshot may belong to the other force; the
    // restored unit, formation and force belong together again.
    struct Case {
        // The force is expected to follow from the restored unit's number, as each force owns 2000
        // units: 3 / 2000 is 0 and 2003 / 2000 is 1.
        int snapshot_unit, snapshot_formation, selected_unit, force_after;
    };
    // In the first two cases the selection belongs to the other force, so the force must switch
    // back with the unit. In the last case the snapshot has no unit to derive a force from, so
    // force 1 of the later selection, unit 2005, stays although the snapshot was taken with force
    // 0.
    for (Case c : {Case{3, 2, 2005, 0}, Case{2003, 7, 4, 1}, Case{NO_UNIT, 0, 2005, 1}}) {
        for (int show : {0, 1}) {
            w.current_unit = c.snapshot_unit;
            w.current_formation = c.snapshot_formation;
            w.current_force = c.snapshot_unit == NO_UNIT ? 0 : c.snapshot_unit / 2000;
            take_undo_snapshot(w);
            w.current_unit = c.selected_unit;
            w.current_force = c.selected_unit / 2000;
            // Formation 11 matches none of the snapshot formations 2, 7 and 0, so one that was not
            // restored shows up in each case.
            w.current_formation = 11;
            undo_last_action(w, show);
            EXPECT_EQ(w.current_unit, c.snapshot_unit);
            EXPECT_EQ(w.current_formation, c.snapshot_formation);
            EXPECT_EQ(w.current_force, c.force_after) << c.snapshot_unit << " show " << show;
        }
    }
}

TEST_F(UndoFixture, AFileTransferEndsTheUndoButNotTheSnapshot)
{
    take_undo_snapshot(w);
    change_everything();
    // Lower than the 6 of the snapshot, so a restore that touched the record would show in the
    // check at the end of this test.
    w.playback_count = 2;

    // A save: the block write ends the undo, so Undo is refused and nothing changes.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The block writer takes the undo flag by reference and clears it, which is how a save ends
    // the undo without calling the undo code.
    ASSERT_EQ(write_compressed_block(file, w.map_hexes, sizeof w.map_hexes, w.undo_available), 1);
    EXPECT_EQ(w.undo_available, 0);
    auto after_save = make_world();
    // The copy includes the snapshot inside the world, so the comparison after the refused undo
    // also proves that the snapshot was left as it was.
    std::memcpy(static_cast<void*>(after_save.get()), &w, sizeof(World));
    undo_last_action(w, 1);
    EXPECT_EQ(std::memcmp(after_save.get(), &w, sizeof(World)), 0);
    EXPECT_EQ(svc.message_lines().back(), "Can not undo last action.");

    // A block read and a restore without show: every item comes back, and the map too,
    // because blocks no longer pass through the snapshot's map copy.
    std::rewind(file);
    // Reads back the changed map that was just written, so (12, 11) still has its new owner until
    // the undo runs.
    ASSERT_EQ(read_compressed_block(file, w.map_hexes, sizeof w.map_hexes, w.undo_available), sizeof w.map_hexes);
    std::fclose(file);
    svc.clear();
    // The transfer has ended the undo for the player, but a restore without show still works from
    // the snapshot. The flag guards the command and says nothing about whether the snapshot's data
    // is intact.
    undo_last_action(w, 0);
    EXPECT_EQ(w.units[3].x, 10);
    EXPECT_EQ(w.hex_stack_top[hex_index(10, 11)], 3);
    EXPECT_EQ(w.map_hexes[hex_index(12, 11)].conditions, 0);
    EXPECT_EQ(w.game_over, 0);
    // Without show the playback record stays as it is.
    EXPECT_EQ(w.playback_count, 2);
    EXPECT_EQ(svc.notes, (std::vector<Notification>{BusyCursor{1}, BusyCursor{0}}));
    // This compares addresses: the buffer handed out is the snapshot's own map copy, so writing to
    // it would change what the next undo restores.
    EXPECT_EQ(get_undo_buffer(w), w.undo.map_hexes);
}

TEST_F(UndoFixture, UnsavedChangesHaveTheirOwnFlag)
{
    EXPECT_EQ(w.unsaved_changes, 0);
    take_undo_snapshot(w);
    EXPECT_EQ(w.unsaved_changes, 1);
    // A file transfer ends the undo but leaves the changes unsaved: only a
    // successful save or load clears them.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    write_compressed_block(file, w.units, sizeof w.units, w.undo_available);
    std::fclose(file);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(w.unsaved_changes, 1);
    reset_scenario(w);
    EXPECT_EQ(w.unsaved_changes, 0);
    // The Undo command changes the world too.
    take_undo_snapshot(w);
    // Without a real change the undo would be refused and could not raise the flag.
    w.units[3].x = 12;
    // Cleared by hand, so that only the undo below can set it again.
    w.unsaved_changes = 0;
    undo_last_action(w, 1);
    EXPECT_EQ(w.unsaved_changes, 1);
}

TEST_F(UndoFixture, OnlyASuccessfulSaveClearsUnsavedChanges)
{
    take_undo_snapshot(w);
    w.units[3].x = 12;
    // The process id in the name keeps test runs in parallel processes out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("undo_save_" + std::to_string(getpid()));
    // The folder "missing" does not exist, so this save fails before any file can be created
    // there.
    EXPECT_EQ(write_scenario_file_to(w, (dir / "missing" / "a.SAL").string(), SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_EQ(w.unsaved_changes, 1);
    // A folder that is not empty takes the name of the target, and a file can not be renamed over
    // a folder. The save therefore fails at its last step, after the temporary file has been
    // written.
    std::filesystem::create_directories(dir / "taken.SAL" / "inside");
    // Written whole, but the rename over a folder fails: still unsaved.
    EXPECT_EQ(write_scenario_file_to(w, (dir / "taken.SAL").string(), SCENARIO_KIND_SAVED_GAME), 0);
    EXPECT_EQ(w.unsaved_changes, 1);
    // A failed rename must also clean up the temporary file next to the target.
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.SAL.tmp"));
    EXPECT_EQ(write_scenario_file_to(w, (dir / "a.SAL").string(), SCENARIO_KIND_SAVED_GAME), 1);
    EXPECT_EQ(w.unsaved_changes, 0);
    // A successful save writes its blocks with the undo flag as well, so it ends the undo while it
    // clears the unsaved changes.
    EXPECT_EQ(w.undo_available, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
