#include "opponent/air_transport.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_air_transport_objective(World& w, int unit) { return own_hex_objective(w, unit); }
