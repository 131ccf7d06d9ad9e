// The playback of the opponent's turn: a small map inside a box with the VCR buttons, the
// event player with its per-type delays and messages, and the rewind. The replay works on
// the live world and the undo snapshot taken on opening restores it on every way out.
#pragma once

#include <optional>
#include <string>

#include "platform/geometry.h"
#include "shell/shell.h"
#include "world/playback.h"

inline constexpr int PLAYBACK_BOX_WIDTH = 612;
inline constexpr int PLAYBACK_BOX_HEIGHT = 412;
inline constexpr int PLAYBACK_FIELD_COLUMNS = (PLAYBACK_BOX_WIDTH - 24) / 21;  // 28
inline constexpr int PLAYBACK_FIELD_ROWS = (PLAYBACK_BOX_HEIGHT - 82) / 24;    // 13
inline constexpr int PLAYBACK_TYPE_COUNT = 18;
// Milliseconds to wait after an event of each type.
extern const int playback_delays[PLAYBACK_TYPE_COUNT];

enum class PlaybackButton { rewind, stop, step, play, exit };
inline constexpr int PLAYBACK_BUTTON_COUNT = 5;

// The screen's state while it runs.
struct PlaybackState {
    plat::Point box{};
    int position = 0;     // the next entry to show
    int first_event = 0;  // the entry after the start-done entry
    int mover = 0;        // the force whose turn is played back
    int viewer = 1;       // the force watching
    int mask = 10;        // the viewer's units-seen and in-view bits
    bool playing = false;
    bool single_step = false;
    int last_type = PLAYBACK_START_DONE;  // what the next event waits for
    uint32_t shown_at = 0;                // when the last event was shown (the stopwatch)
    int skipped = 0;                      // damaged entries passed over
};

// What the screen changes beside the world's snapshot, kept on opening and put back.
struct PlaybackKept {
    int32_t current_force = 0, view_mode = 0, program_mode = 0, unsaved_changes = 0, undo_available = 0;
    int32_t view_origin[2] = {0, 0};
};

plat::Point playback_button_origin(plat::Point box, PlaybackButton b);
// The message line of an entry (empty for those that show none); `n` counts from the first event.
std::string playback_event_text(const World& w, const PlaybackState& st, const playback_entry& e, int n);

// Empties the stacks, shows every hex, puts the opening positions back and shows the count.
void rewind_playback(Shell& s, PlaybackState& st);
// Shows the entry at the position when its delay has passed (at once when single-stepping)
// and moves on. 1 when an entry was taken.
int play_next_playback_event(Shell& s, PlaybackState& st);
// The milliseconds until the next event is due; none when nothing plays.
std::optional<uint32_t> run_playback_step(Shell& s, PlaybackState& st);

// What a button (or its menu command) does.
void press_playback_button(Shell& s, PlaybackState& st, PlaybackButton b);

// The playback mode and menu, the small map in its box, the snapshot, the viewer, the rewind
// and the buttons, from a record that check_playback_record found playable.
PlaybackKept open_playback_screen(Shell& s, PlaybackState& st, const playback_check& check);
// Every way out: the world from the snapshot, the view, the mode and the flags as they were.
void close_playback_screen(Shell& s, const PlaybackKept& kept, bool resized);

// The whole screen: opened only for a PBEM file with a record that can be shown; the world
// is restored from the snapshot afterwards, however the screen was left.
void play_back_opponent_turn(Shell& s);
