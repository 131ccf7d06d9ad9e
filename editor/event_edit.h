// How an event edit changes the scenario, once its input is checked: the undo snapshot
// first, then the change, then the unsaved-changes mark.
#pragma once

#include <utility>

#include "world/undo.h"
#include "world/world.h"

template <class Apply>
int apply_event_edit(World& w, Apply&& apply)
{
    take_undo_snapshot(w);
    std::forward<Apply>(apply)();
    w.unsaved_changes = 1;
    return 1;
}
