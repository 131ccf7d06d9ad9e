/*
 * Checks the record of moves kept for play by e-mail: appending events, opening a turn, and
 * reading coordinates back. The entries lie in a fixed table in the world, with playback_count as
 * the next free slot and an uncounted end entry right after the last event. Coordinates are stored
 * as a low byte plus flag bits in the padding, so the tests compare both the raw bytes and the
 * decoded values. Opening a turn restarts the table with the stacks the opponent can observe.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/oob.h"
#include "world/playback.h"
#include "world_fixture.h"

namespace {

// Sets up what recording depends on: play by e-mail mode and a map with every stack empty. The
// stack tops must be reset before place() is used, because it links each new unit to the former
// top.
class PlaybackTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        w.session.play_mode = PLAY_MODE_PBEM;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.map_max_x = w.map_max_y = 29;
        for (int16_t& t : w.hex_stack_top)
            t = NO_UNIT;
    }
    // Puts the unit on top of its hex's stack, so the unit placed last is the one an opening entry
    // names.
    void place(int unit, int x, int y)
    {
        w.units[unit].equipment[0] = {1, 5, 5};
        w.units[unit].x = x;
        w.units[unit].y = y;
        w.units[unit].next_in_hex = w.hex_stack_top[hex_index(x, y)];
        w.hex_stack_top[hex_index(x, y)] = int16_t(unit);
    }
};

TEST_F(PlaybackTest, OutsidePbemNothingChanges)
{
    for (int mode : {int(PLAY_MODE_HOTSEAT), int(PLAY_MODE_COMPUTER_BOTH), 0}) {
        w.session.play_mode = mode;
        w.playback_count = 4;
        std::vector<char> before(sizeof w.playback_record);
        std::memcpy(before.data(), w.playback_record, before.size());
        record_playback_event(w, PLAYBACK_MOVE, 5, 1, 2, 3, 4, 5, 6, 7, 8);
        start_playback_turn(w);
        EXPECT_EQ(w.playback_count, 4);
        EXPECT_EQ(std::memcmp(before.data(), w.playback_record, before.size()), 0);
    }
}

TEST_F(PlaybackTest, AppendStoresTheValuesAndTheEndEntry)
{
    w.playback_count = 3;
    // A leftover value in the slot that will become the end entry, to show below that its other
    // fields are not touched.
    w.playback_record[4].unit = 77;
    record_playback_event(w, PLAYBACK_MOVE, 12, 0x1f, 4, 5, 0x2, 999, 999, 0x107, 2001);
    ASSERT_EQ(w.playback_count, 4);
    const playback_entry& e = w.playback_record[3];
    EXPECT_EQ(e.type, PLAYBACK_MOVE);
    EXPECT_EQ(e.unit, 12u);
    EXPECT_EQ(e.from_visibility, 0x1f);
    EXPECT_EQ(e.from_x, 4);
    EXPECT_EQ(e.from_y, 5);
    EXPECT_EQ(e.to_visibility, 2);
    // 999 means no hex. Its low byte is 231, as 999 = 3 * 256 + 231, and with no padding flag set
    // that byte decodes to 999 again.
    EXPECT_EQ(e.to_x, 231);
    EXPECT_EQ(e.to_y, 231);
    EXPECT_EQ(e.sound, 7);  // truncated to a byte
    EXPECT_EQ(e.other_unit, 2001u);
    EXPECT_EQ(e.padding0[0], 0);
    EXPECT_EQ(e.padding1, 0);
    EXPECT_EQ(playback_to_x(e), 999);
    EXPECT_EQ(playback_from_y(e), 5);
    // Only the type of the end entry is written.
    EXPECT_EQ(w.playback_record[4].type, PLAYBACK_END);
    EXPECT_EQ(w.playback_record[4].unit, 77u);
}

TEST_F(PlaybackTest, RecordNeverGrowsPastItsTable)
{
    // One free slot is left. The event takes it and the end entry goes into the slot at
    // PLAYBACK_MAX_EVENTS; the next event is dropped, because storing it would leave no room for
    // the end.
    w.playback_count = PLAYBACK_MAX_EVENTS - 1;
    record_playback_event(w, PLAYBACK_ATTACK, 2000, 0, 1, 1, 0, 999, 999, 0, NO_UNIT);
    EXPECT_EQ(w.playback_count, PLAYBACK_MAX_EVENTS);
    EXPECT_EQ(w.playback_record[PLAYBACK_MAX_EVENTS - 1].type, PLAYBACK_ATTACK);
    EXPECT_EQ(w.playback_record[PLAYBACK_MAX_EVENTS].type, PLAYBACK_END);
    record_playback_event(w, PLAYBACK_BOMBARD, 0, 0, 1, 1, 0, 999, 999, 0, NO_UNIT);
    EXPECT_EQ(w.playback_count, PLAYBACK_MAX_EVENTS);
    EXPECT_EQ(w.playback_record[PLAYBACK_MAX_EVENTS].type, PLAYBACK_END);
    // Counts from a damaged file are refused without touching the table.
    for (int bad : {PLAYBACK_CAPACITY, PLAYBACK_CAPACITY + 5000, -1, INT32_MIN}) {
        w.playback_count = bad;
        record_playback_event(w, PLAYBACK_MOVE, 1, 0, 1, 1, 0, 2, 2, 0, NO_UNIT);
        EXPECT_EQ(w.playback_count, bad);
    }
}

TEST_F(PlaybackTest, CoordinatesOfWideMapsReadBackWhole)
{
    struct Case {
        int x, y;
    };
    // The values sit around the awkward points: 231 is a real column here although its byte also
    // stands for no hex, and 255, 256 and 299 straddle the limit of a byte. The to slots get x and
    // y swapped, so both slots see each value.
    for (Case c : {Case{250, 3}, Case{231, 231}, Case{299, 256}, Case{255, 487 - 256}, Case{0, 0}}) {
        w.playback_count = 0;
        record_playback_event(w, PLAYBACK_MOVE, 1, 0, c.x, c.y, 0, c.y, c.x, 0, NO_UNIT);
        const playback_entry& e = w.playback_record[0];
        EXPECT_EQ(e.from_x, uint8_t(c.x));  // the low byte stays where older readers look
        EXPECT_EQ(playback_from_x(e), c.x);
        EXPECT_EQ(playback_from_y(e), c.y);
        EXPECT_EQ(playback_to_x(e), c.y);
        EXPECT_EQ(playback_to_y(e), c.x);
    }
    // An entry of an older file: padding 0, 231 means no hex.
    playback_entry old{};
    old.from_x = 231;
    old.from_y = 17;
    EXPECT_EQ(playback_from_x(old), 999);
    EXPECT_EQ(playback_from_y(old), 17);
}

TEST_F(PlaybackTest, DamagedFlagsNeverGiveAHexPastTheMap)
{
    // Padding flags as a damaged file may hold them, against the hex each decodes to
    // and the entry the repair leaves.
    struct Case {
        // In these flags 0x01 adds 256 to from_x and 0x10 marks a real 231. So 43 with 0x01 is
        // 299, while 200 with 0x01 would be 456 and reads as no hex.
        uint8_t low, flags;  // of the from_x slot
        int decoded;
        uint8_t low_after, flags_after;
    };
    const Case cases[] = {
        {200, 0x01, 999, 231, 0x00},                               // 456 would lie past the map
        {231, 0x01, 999, 231, 0x00},                               // 487
        {231, 0x11, 999, 231, 0x00},                               // 487 marked as a real 231
        {43, 0x01, 299, 43, 0x01},                                 // the last column: kept
        {43, 0x11, 299, 43, 0x01},                                 // the 231 mark means nothing here
        {17, 0x10, 17, 17, 0x00},    {231, 0x10, 231, 231, 0x10},  // a real 231: kept
        {231, 0x00, 999, 231, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.low) * 1000 + c.flags);
        playback_entry e{};
        e.from_x = c.low;
        // The from_y flag shares this byte, so the repair of from_x must leave 0x02 alone.
        e.padding0[0] = uint8_t(c.flags | 0x02);  // from_y: 256 + 10
        e.from_y = 10;
        EXPECT_EQ(playback_from_x(e), c.decoded);
        EXPECT_EQ(playback_from_y(e), 266);
        playback_entry fixed = e;
        // The repair returns 1 when it changed something, else 0, and a second pass finds nothing
        // left to do.
        EXPECT_EQ(normalize_playback_entry(fixed), c.low == c.low_after && c.flags == c.flags_after ? 0 : 1);
        EXPECT_EQ(fixed.from_x, c.low_after);
        EXPECT_EQ(fixed.padding0[0], uint8_t(c.flags_after | 0x02));
        EXPECT_EQ(playback_from_x(fixed), c.decoded) << "the repair keeps what the entry decodes to";
        EXPECT_EQ(normalize_playback_entry(fixed), 0);
    }
}

TEST_F(PlaybackTest, OpeningRecordsTopUnitsTheOpponentObserves)
{
    // Nothing observed: header, start done and end.
    w.current_force = 1;
    // A stale count: opening a turn starts again at 0 and does not append.
    w.playback_count = 55;
    place(2001, 3, 4);
    start_playback_turn(w);
    ASSERT_EQ(w.playback_count, 2);
    EXPECT_EQ(w.playback_record[0].type, PLAYBACK_HEADER + 1);
    EXPECT_EQ(w.playback_record[0].unit, uint32_t(NO_UNIT));
    EXPECT_EQ(playback_from_x(w.playback_record[0]), 999);
    EXPECT_EQ(w.playback_record[1].type, PLAYBACK_START_DONE);
    EXPECT_EQ(w.playback_record[2].type, PLAYBACK_END);

    // One entry per observed stack, for its top unit, columns first.
    place(2002, 3, 4);
    place(2005, 1, 9);
    place(2006, 8, 8);  // not observed
    // Force 1 is moving, so the F1 flags are the opponent's view. The F2 flag is there to be
    // filtered out of from_visibility below.
    w.map_hexes[hex_index(3, 4)].visibility = HEX_IN_VIEW_F1 | HEX_UNITS_SEEN_F1 | HEX_SUPPLIED_F2;
    w.map_hexes[hex_index(1, 9)].visibility = HEX_IN_VIEW_F1;
    start_playback_turn(w);
    // Header, two observed stacks and the start-done entry. (1,9) comes before (3,4) although it
    // was filled later, and (3,4) gives 2002, which lies on top of 2001.
    ASSERT_EQ(w.playback_count, 4);
    const playback_entry& a = w.playback_record[1];
    EXPECT_EQ(a.type, PLAYBACK_START_POSITION);
    EXPECT_EQ(a.unit, 2005u);
    EXPECT_EQ(playback_from_x(a), 1);
    EXPECT_EQ(playback_from_y(a), 9);
    const playback_entry& b = w.playback_record[2];
    EXPECT_EQ(b.unit, 2002u);
    EXPECT_EQ(b.from_visibility, HEX_IN_VIEW_F1 | HEX_UNITS_SEEN_F1);
    EXPECT_EQ(playback_to_x(b), 999);
    EXPECT_EQ(b.other_unit, uint32_t(NO_UNIT));
    EXPECT_EQ(w.playback_record[3].type, PLAYBACK_START_DONE);

    // After the game is over nothing changes.
    w.game_over = 1;
    w.playback_count = 9;
    start_playback_turn(w);
    EXPECT_EQ(w.playback_count, 9);
}

}  // namespace
