// Deployment status changes: which units may change their status, the status and
// air-mission boxes of the unit panel's status button, the cancelling of attack
// orders, and the entry turn, event and hex of reinforcements in the deployment
// editor.
#pragma once

#include "rules/dig_in.h"
#include "world/world.h"

// Whether the status button is offered. Asks nothing.
int can_change_deployment(const World& w, int unit);
// The status button; 1 when the status or the entry turn changed. `show` is passed
// to the dig-in step.
int change_unit_status(World& w, int unit, const unit_report_callback& show = {});
// The "Unit Status" box of a unit on the map.
void show_unit_status_menu(World& w, int unit, const unit_report_callback& show = {});
// The entry box of the deployment editor.
void ask_unit_entry(World& w, int unit);
int can_edit_unit_entry(const World& w, int unit);
// Asks the entry hex of a reinforcement; 1 when it changed.
int edit_unit_entry_location(World& w, int unit);
