// The playback record of a PBEM force turn: what the opponent replays.
#pragma once

#include "world/world.h"

enum : uint8_t {
    PLAYBACK_START_POSITION = 0,
    PLAYBACK_MOVE = 1,
    PLAYBACK_RETREAT = 2,
    PLAYBACK_ATTACK = 3,
    PLAYBACK_BOMBARD = 4,
    PLAYBACK_DEFEND = 5,
    PLAYBACK_EXIT = 6,
    PLAYBACK_EVAPORATE = 7,
    PLAYBACK_AIRSTRIKE = 8,
    PLAYBACK_INTERCEPT = 9,
    PLAYBACK_ENGAGED = 10,
    PLAYBACK_HEADER = 11,  // 11 + the force that moves
    PLAYBACK_UNDO = 13,
    PLAYBACK_END_OF_TURN = 14,
    PLAYBACK_END_OF_SCENARIO = 15,
    PLAYBACK_END = 16,
    PLAYBACK_START_DONE = 17,
};

// Appends one entry in a PBEM game; a full record drops the event. Pass 999 for
// no hex. Coordinates are stored as their low byte; a column or row of 231 and
// above also sets a bit in the first padding byte, which older files hold as 0,
// so that the replay reads it back whole (see playback_from_x and friends).
void record_playback_event(World& w, int type, uint32_t unit, int from_visibility, int from_x, int from_y,
                           int to_visibility, int to_x, int to_y, int sound, uint32_t other_unit);

// Opens the record for the turn of `current_force`.
void start_playback_turn(World& w);

// The hexes of an entry: 0..299, or 999 for no hex (also for damaged flags that
// would place it past the map).
int playback_from_x(const playback_entry& e);
int playback_from_y(const playback_entry& e);
int playback_to_x(const playback_entry& e);
int playback_to_y(const playback_entry& e);

// Rewrites the coordinate flags of an entry as the recorder writes them: a flag that
// would place a hex past the map makes it no hex, a flag that means nothing is
// cleared. Each hex is decoded as before. Answers the coordinates changed.
int normalize_playback_entry(playback_entry& e);

// What the replay needs of a record, checked before anything of it is drawn.
struct playback_check {
    bool playable = false;  // a header, a start section that ends, the count in range
    int mover = 0;          // the force whose turn it is (the header type less 11)
    int first_event = 0;    // the entry after the start-done entry
    int damaged = 0;        // entries before the end that the replay skips
};
playback_check check_playback_record(const World& w);
// An entry the replay can show: a type it knows, its units in the unit table (4000 where
// the type allows no unit) and its hexes on the map or none.
bool is_playback_entry_valid(const World& w, const playback_entry& e);
