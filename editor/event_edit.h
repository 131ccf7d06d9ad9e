// How an event edit changes the scenario, once its input is checked: through the editor's
// door (the undo snapshot first, then the change, then the unsaved-changes mark).
#pragma once

#include <utility>

#include "world/edit_door.h"
#include "world/world.h"

template <class Apply>
int apply_event_edit(World& w, Apply&& apply)
{
    run_editor_command(w, nullptr, [&](World&) { std::forward<Apply>(apply)(); });
    return 1;
}
