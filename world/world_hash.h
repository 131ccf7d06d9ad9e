// The world hash: one 64-bit value over every table and scalar a saved game holds,
// in the file's order, so two worlds that would save the same bytes hash the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

// One saved table or scalar: what the hash reads.
struct saved_item {
    std::string name;
    const void* data;
    std::size_t size;
};

// The saved-game items of the world, in file order.
std::vector<saved_item> saved_world_items(const World& w);

uint64_t hash_bytes(const void* data, std::size_t size, uint64_t seed);
uint64_t hash_world(const World& w);

// The name of the first saved item whose bytes differ; empty when none does.
std::string first_differing_saved_item(const World& a, const World& b);
