// A stand-in for the overrun of an adjacent enemy stack, which another item builds:
// declared as that item names it; this file goes when it lands.
#pragma once

#include "world/world.h"

// 1 when the enemy stack in the adjacent (x, y) has been cleared; the stand-in
// clears nothing.
int try_overrun(World& w, int unit, int x, int y, int mode);
