#include "opponent/formation_step.h"

#include "opponent/driver.h"
#include "opponent/formation_queue.h"

// Stand-ins until the rules land: every unit keeps its hex.

void move_po_formation(World& w, int formation)
{
    if (poll_computer_interrupt(w))
        return;
    w.current_formation = formation;
    build_po_unit_queue(w);
}

int has_air_transport_objective(World& w, int unit)
{
    (void)w;
    (void)unit;
    return 0;
}

void embark_formation_by_sea(World& w) { (void)w; }

void embark_formation_by_rail(World& w) { (void)w; }
