/*
 * Writes, repairs and checks the event list that a PBEM opponent replays. A turn opens with a
 * header, then a start position for each hex whose top unit the opponent observes, then a
 * start-done entry; later events are appended behind it. The entry after the last one is kept
 * typed as the end, and playback_count is the shared write position. Coordinates are packed into
 * single bytes plus flag bits, and the repair and validity checks rely on the same decoding rules
 * as the replay.
 */
#include "world/playback.h"

#include "world/hex_weather.h"
#include "world/oob.h"

namespace {

// Bits of padding0[0], one pair per coordinate (from x, from y, to x, to y):
// the low nibble adds 256, the high nibble marks a real coordinate whose low
// byte is 231 (otherwise 231 means no hex).
enum : uint8_t { COORD_HIGH = 0x01, COORD_REAL_231 = 0x10 };

// Column 299 becomes byte 43 with the high flag; column 231 stays 231 with the real flag. No
// coordinate needs both, since 256 + 231 = 487 lies past the map.
uint8_t encode_coordinate(int value, int slot, uint8_t& flags)
{
    if (value >= 0 && value < MAP_SIZE) {
        if (value >= 256)
            flags |= uint8_t(COORD_HIGH << slot);
        if ((value & 0xff) == PLAYBACK_NO_HEX)
            flags |= uint8_t(COORD_REAL_231 << slot);
    }
    // NO_LOCATION needs no case of its own: 999 = 3 * 256 + 231, so the cast yields
    // PLAYBACK_NO_HEX with no flag set.
    return uint8_t(value);
}

int decode_coordinate(const playback_entry& e, uint8_t low, int slot)
{
    uint8_t flags = e.padding0[0];
    bool high = flags & (COORD_HIGH << slot);
    bool real = flags & (COORD_REAL_231 << slot);
    if (low == PLAYBACK_NO_HEX && !high && !real)
        return NO_LOCATION;
    // Damaged flags may add 256 to a low byte that then lies past the map.
    int value = low + (high ? 256 : 0);
    // With the high flag, low bytes 0..43 give 256..299; 44 would give 300 and is answered as no
    // hex.
    return value < MAP_SIZE ? value : NO_LOCATION;
}

// The slot order here must agree with the slot numbers used by the recorder and the
// playback_from_x family, or flags would apply to the wrong coordinate.
uint8_t* coordinate_byte(playback_entry& e, int slot)
{
    uint8_t* bytes[] = {&e.from_x, &e.from_y, &e.to_x, &e.to_y};
    return bytes[slot];
}

}  // namespace

int normalize_playback_entry(playback_entry& e)
{
    int changed = 0;
    uint8_t& flags = e.padding0[0];
    for (int slot = 0; slot < 4; ++slot) {
        uint8_t& low = *coordinate_byte(e, slot);
        const uint8_t high = uint8_t(COORD_HIGH << slot);
        const uint8_t real = uint8_t(COORD_REAL_231 << slot);
        uint8_t before_low = low;
        uint8_t before_flags = flags;
        if ((flags & high) && low + 256 >= MAP_SIZE) {
            // Decodes as no hex: store it the way the recorder writes no hex.
            low = PLAYBACK_NO_HEX;
            flags = uint8_t(flags & ~(high | real));
        } else if ((flags & real) && (low != PLAYBACK_NO_HEX || (flags & high))) {
            // The real flag has meaning only beside a low byte of 231 without the high flag, so
            // dropping it elsewhere leaves the decoded value alone.
            flags = uint8_t(flags & ~real);
        }
        // Counts a coordinate once, even when both its byte and its flags changed.
        if (low != before_low || flags != before_flags)
            ++changed;
    }
    return changed;
}

void record_playback_event(World& w, int type, uint32_t unit, int from_visibility, int from_x, int from_y,
                           int to_visibility, int to_x, int to_y, int sound, uint32_t other_unit)
{
    if (w.session.play_mode != PLAY_MODE_PBEM)
        return;
    // A damaged count never indexes outside the table.
    if (w.playback_count < 0 || w.playback_count >= PLAYBACK_MAX_EVENTS)
        return;
    // The limit of 19999 leaves one entry for the end marker: the last accepted event goes to
    // index 19998 and the marker to 19999.
    playback_entry& e = w.playback_record[w.playback_count];
    uint8_t flags = 0;
    e.type = uint8_t(type);
    e.unit = unit;
    e.sound = uint8_t(sound);
    e.from_visibility = uint8_t(from_visibility);
    e.from_x = encode_coordinate(from_x, 0, flags);
    e.from_y = encode_coordinate(from_y, 1, flags);
    e.to_visibility = uint8_t(to_visibility);
    e.to_x = encode_coordinate(to_x, 2, flags);
    e.to_y = encode_coordinate(to_y, 3, flags);
    // Assigned whole, so flags left in this slot by an earlier turn do not survive.
    e.padding0[0] = flags;
    e.other_unit = other_unit;
    ++w.playback_count;
    w.playback_record[w.playback_count].type = PLAYBACK_END;
}

void start_playback_turn(World& w)
{
    if (w.game_over || w.session.play_mode != PLAY_MODE_PBEM)
        return;
    w.playback_count = 0;
    w.playback_record[0].type = PLAYBACK_END;
    // Anything but 1 counts as force 0, which keeps the header type at 11 or 12 and 1 - force a
    // valid opponent.
    int force = w.current_force == 1 ? 1 : 0;
    record_playback_event(w, PLAYBACK_HEADER + force, NO_UNIT, 0, NO_LOCATION, NO_LOCATION, 0, NO_LOCATION, NO_LOCATION,
                          0, NO_UNIT);
    // The map limits are inclusive, hence the cap at 299 and the <= in the loops.
    int max_x = w.map_max_x < MAP_SIZE ? w.map_max_x : MAP_SIZE - 1;
    int max_y = w.map_max_y < MAP_SIZE ? w.map_max_y : MAP_SIZE - 1;
    for (int x = 0; x <= max_x; ++x)
        for (int y = 0; y <= max_y; ++y) {
            int top = w.hex_stack_top[hex_index(x, y)];
            if (!is_unit_alive(w, top, 1) || !is_hex_observed_by(w, x, y, 1 - force))
                continue;
            // The mask keeps the units-seen and in-view bits of both forces and drops the supply
            // and refugee bits.
            record_playback_event(w, PLAYBACK_START_POSITION, uint32_t(top),
                                  w.map_hexes[hex_index(x, y)].visibility & 0xf, x, y, 0, NO_LOCATION, NO_LOCATION, 0,
                                  NO_UNIT);
        }
    record_playback_event(w, PLAYBACK_START_DONE, NO_UNIT, 0, NO_LOCATION, NO_LOCATION, 0, NO_LOCATION, NO_LOCATION, 0,
                          NO_UNIT);
}

int playback_from_x(const playback_entry& e) { return decode_coordinate(e, e.from_x, 0); }
int playback_from_y(const playback_entry& e) { return decode_coordinate(e, e.from_y, 1); }
int playback_to_x(const playback_entry& e) { return decode_coordinate(e, e.to_x, 2); }
int playback_to_y(const playback_entry& e) { return decode_coordinate(e, e.to_y, 3); }

namespace {

// A hex with just one coordinate missing is rejected. No test for negatives is needed, as decoding
// yields 0..299 or 999.
bool hex_on_map_or_none(const World& w, int x, int y)
{
    if (x == NO_LOCATION || y == NO_LOCATION)
        return x == y;
    return x <= w.map_max_x && y <= w.map_max_y;
}

bool hex_on_map(const World& w, int x, int y) { return x != NO_LOCATION && hex_on_map_or_none(w, x, y); }

}  // namespace

bool is_playback_entry_valid(const World& w, const playback_entry& e)
{
    const int fx = playback_from_x(e), fy = playback_from_y(e);
    const int tx = playback_to_x(e), ty = playback_to_y(e);
    // The moving unit must be a real index below 4000, while the other unit may also be NO_UNIT,
    // hence < here and <= below.
    const bool unit = e.unit < uint32_t(MAX_UNITS);
    const bool other = e.other_unit <= uint32_t(NO_UNIT);
    switch (e.type) {
    case PLAYBACK_START_POSITION: return unit && hex_on_map(w, fx, fy);
    case PLAYBACK_MOVE:
    case PLAYBACK_RETREAT:
    case PLAYBACK_ENGAGED: return unit && other && hex_on_map_or_none(w, fx, fy) && hex_on_map_or_none(w, tx, ty);
    case PLAYBACK_EXIT:
    case PLAYBACK_EVAPORATE: return unit && other && hex_on_map_or_none(w, fx, fy);
    case PLAYBACK_ATTACK:
    case PLAYBACK_BOMBARD:
    case PLAYBACK_DEFEND:
    case PLAYBACK_AIRSTRIKE:
    case PLAYBACK_INTERCEPT: return unit && hex_on_map_or_none(w, fx, fy);
    case PLAYBACK_UNDO:
    case PLAYBACK_END_OF_TURN:
    case PLAYBACK_END_OF_SCENARIO:
    case PLAYBACK_END:
    case PLAYBACK_START_DONE: return true;
    default: return false;  // a second header, or a type no turn records
    }
}

playback_check check_playback_record(const World& w)
{
    playback_check c;
    const int count = w.playback_count;
    if (count < 1 || count > PLAYBACK_MAX_EVENTS)
        return c;
    const int header = w.playback_record[0].type;
    if (header != PLAYBACK_HEADER && header != PLAYBACK_HEADER + 1)
        return c;
    c.mover = header - PLAYBACK_HEADER;
    // Zero can stand for "not found" because the earliest possible result is 2. The result equals
    // count when nothing follows the start section.
    for (int i = 1; i < count && !c.first_event; ++i)
        if (w.playback_record[i].type == PLAYBACK_START_DONE)
            c.first_event = i + 1;
    if (!c.first_event)
        return c;
    // Start positions are counted too. Damaged entries do not make the record unplayable; only the
    // header, the count and a missing start-done entry do.
    for (int i = 1; i < count; ++i)
        c.damaged += !is_playback_entry_valid(w, w.playback_record[i]);
    c.playable = true;
    return c;
}
