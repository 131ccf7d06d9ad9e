// The formation whose objectives the current unit follows, by the similarity of
// objective paths.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

int get_path_similarity(World& w, int formation_a, int formation_b);
int choose_supported_formation(World& w);
