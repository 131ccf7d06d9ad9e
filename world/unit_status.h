// The short status word of a unit (for an air unit its mission), as the unit panel,
// the reports and the computer opponent's log show it, and the entry tests behind it.
#pragma once

#include <string>

#include "world/world.h"

// The empty text for an index that is not in use or a status outside 0..26.
std::string get_unit_status_text(const World& w, int unit);

// A reinforcement due on a turn after the scenario's last one.
bool is_unit_entry_turn_beyond_end(const World& w, const unit_record& u);
// A reinforcement released by an event that names a defined event.
bool is_unit_entry_event_defined(const World& w, const unit_record& u);
