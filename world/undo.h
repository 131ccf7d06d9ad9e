// The one-level undo: a snapshot of what an undoable action may change.
//
// `undo_available` is 1 while the snapshot holds the state before the last
// change. Unsaved changes have their own flag, `unsaved_changes`: the snapshot
// sets it (callers take one just before they change the world), every edit that
// takes no snapshot sets it itself, and only a successful save or load or the
// new-scenario reset clears it. A caller that snapshots only to look (the
// playback replay) keeps the flag as it found it.
#pragma once

#include "world/world.h"

void take_undo_snapshot(World& w);
// show 1: the Undo command (refused without a snapshot, or when the snapshot holds what the
// world holds now: the last click changed nothing; else the playback record is cut back and
// marked). show 0: restores the snapshot regardless of the flag.
// Either way `current_force` follows the restored `current_unit`.
void undo_last_action(World& w, int show);
// The snapshot's map copy (4,230,000 bytes). File blocks have their own staging
// buffer, so a file transfer never overwrites it.
hex_cell* get_undo_buffer(World& w);
