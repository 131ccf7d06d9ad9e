#include "opponent/supported_formation.h"

// Stand-ins until the rules land: every unit keeps its hex.

int get_path_similarity(World& w, int formation_a, int formation_b)
{
    (void)w;
    (void)formation_a;
    (void)formation_b;
    return 0;
}

int choose_supported_formation(World& w) { return w.current_formation; }
