/*
 * Creates the world on the heap with every byte zero, padding included.
 */
#include "world/world.h"

#include <cstring>

std::unique_ptr<World> make_world()
{
    auto w = std::make_unique_for_overwrite<World>();
    std::memset(static_cast<void*>(w.get()), 0, sizeof(World));
    return w;
}
