// The texts that describe one unit to the player: status word, explanation and
// help, location, strength line, capabilities, condition; the display names of
// the strength kinds and movement classes.
#pragma once

#include <string>

#include "world/unit_status.h"
#include "world/unit_types.h"
#include "world/world.h"

extern const char* const STRENGTH_KIND_NAMES[13];

// Every builder answers the empty text for a unit that fails its entry test (the status
// word, get_unit_status_text, is the world's).
std::string get_unit_status_explanation(const World& w, int unit);
std::string get_unit_status_help(const World& w, int unit);
std::string get_unit_location_text(const World& w, int unit);
std::string get_unit_strength_line(World& w, int unit);
std::string get_unit_capabilities_text(World& w, int unit);
std::string get_unit_condition_text(const World& w, int unit);

// The readiness sentence of a formation; any formation index, 400 included.
std::string get_formation_readiness_text(const World& w, int force, int formation);
