// The one-level undo snapshot.
#pragma once

#include "world/world.h"

// Copies the undoable items of the world into the snapshot; undo_available := 1.
void take_undo_snapshot(World& w);
