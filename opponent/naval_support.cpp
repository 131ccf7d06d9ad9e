#include "opponent/naval_support.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_naval_support_objective(World& w) { return own_hex_objective(w, w.current_unit); }
