// The screens of a game's course, served to the shell: the new-game selection, the game
// options, the briefings, the news, the end of the scenario, the combat log with its reports
// and the battle loss tally.
#pragma once

// Registers their commands (40068, 40069, 40081), decisions and notifications.
void install_game_flow_screens();
