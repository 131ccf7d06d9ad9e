// The installer of the combat that movement calls on the way (rules/move_hooks.h):
// air interdiction strikes, interception, reaction fire, air landings and the
// assault order of a sea landing.
#pragma once

// Sets every movement hook to the combat rules. The game start and the turn flow
// call it; tests that want a quiet front call reset_move_combat_hooks().
void install_combat_hooks();
