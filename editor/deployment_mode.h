// Deployment mode: the help line and cursor over a map hex, entering the mode, and the two
// whole-order-of-battle commands of the deployment and map editor menus, removing all units
// and automatic ownership; the installation of these and of the calendar and environment
// editors. The action button of the control panel is the map click's (screens/).
#pragma once

#include <string>

#include "world/edit_door.h"
#include "shell/shell.h"

struct DeploymentMapHelp {
    std::string help;
    plat::CursorId cursor = plat::CursorId::null_pointer;
};
// What the designer's clicks on hex (x, y) do under the deployment action `action`.
DeploymentMapHelp get_deployment_map_help(const World& w, int action, int x, int y);

// Every entry into the mode starts with Place Unit.
void enter_deployment_mode(Shell& s);

// "Remove All Units" for the box's answer: 1 the first force's units, 2 the second's, 3 both
// (one by one); any other answer (Cancel, a box ended from outside) changes nothing.
struct RemoveUnitsResult {
    EditResult edit;
    int invalid_stacks = 0;  // stacks that still named a removed force's unit, cleared
};
RemoveUnitsResult remove_all_units(World& w, int answer);
// The menu command: the box, the removal, one warning for all inconsistent stacks.
void remove_all_units_command(Shell& s);

// Automatic ownership of every land hex (owner bits only: entrenchment stays).
EditResult auto_ownership(World& w);
// The menu command: asks first; afterwards the possession view is on and the map redrawn.
void auto_ownership_command(Shell& s);

// The mode's hooks in the shell and the commands 40029 (remove all units), 40032 (automatic
// ownership), 40030 (calendar) and 40021 (environment) of the map editor and deployment.
void install_deployment_editor();
