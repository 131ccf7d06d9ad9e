// The world's and the rules' map notifications served by the map view, the centring and the
// microview: the shell's notification sink hands each notification here first.
#pragma once

#include "shell/display.h"
#include "world/services.h"
#include "world/world.h"

// True when the notification was one of the map's and nothing is left to do; StackShown
// gets its 3d unit layer here and false, as its unit panel is still to be shown.
bool serve_map_notification(Display& d, World& w, const Notification& note);
