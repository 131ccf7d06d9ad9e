// Our pictures for the program cursors (32 x 32, pure white = transparent) with their hot
// spots, giving them to the backend, and the program icon.
#pragma once

#include "platform/surface.h"
#include "platform/window.h"

namespace plat {

inline constexpr int cursor_size = 32;

// For the program cursors (north .. box); an empty surface for the system ones.
Surface cursor_picture(CursorId id);
Point cursor_hot_spot(CursorId id);
// Gives every program cursor its picture.
void install_program_cursors(Input& in);

// The picture with white made transparent, as 0xAARRGGBB.
Surface with_white_transparent(const Surface& s);

// The program icon "ASHFALL_ICO", 32 x 32.
Surface program_icon();

}  // namespace plat
