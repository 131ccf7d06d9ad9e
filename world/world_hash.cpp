/*
 * Lists the saved parts of a world as named byte ranges, and uses that list to hash a world or to
 * find where two worlds differ. Both uses share `saved_world_items`, so an item added there enters
 * both. The hash chains through the items, so their order affects the result; their names do not.
 */
#include "world/world_hash.h"

#include <cstring>

#include "world/runs.h"
#include "world/versions.h"

namespace {

template <class T>
saved_item named(const char* name, const T& v)
{
    // Taken by reference, an array keeps its full size here. The item points into the world and is
    // valid only while that world exists.
    return {name, &v, sizeof v};
}

void add_run(std::vector<saved_item>& out, const char* run, const raw_items& items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        out.push_back({std::string(run) + " item " + std::to_string(i), items[i].data, items[i].size});
}

constexpr uint64_t K1 = 0x9e3779b97f4a7c15ull;
constexpr uint64_t K2 = 0xbf58476d1ce4e5b9ull;

uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v * K1;
    h = (h << 31) | (h >> 33);
    return h * K2;
}

}  // namespace

std::vector<saved_item> saved_world_items(const World& cw)
{
    // The run lists take a mutable world; they are only read here.
    World& w = const_cast<World&>(cw);
    std::vector<saved_item> out{
        named("header", w.header),
        named("extension", w.extension),
        named("map_hexes", w.map_hexes),
        named("units", w.units),
        named("formations", w.formations),
        named("forces", w.forces),
        named("hex_stack_top", w.hex_stack_top),
        named("calendar", w.calendar),
        named("environment", w.environment),
        named("events", w.events),
        named("supply_points", w.supply_points),
        named("place_names", w.place_names),
        named("replacements", w.replacements),
    };
    add_run(out, "run A", stored_items(w, RUN_A, VERSION_CURRENT));
    out.push_back(named("news_lines", w.news_lines));
    add_run(out, "run B", stored_items(w, RUN_B, VERSION_CURRENT));
    add_run(out, "run C head", stored_items(w, RUN_C_HEAD, VERSION_CURRENT));
    out.push_back(named("session", w.session));
    out.push_back(named("playback_count", w.playback_count));
    out.push_back(named("playback_record", w.playback_record));
    add_run(out, "run C tail", stored_items(w, RUN_C_TAIL, VERSION_CURRENT));
    return out;
}

// The size is mixed in first, then whole 8-byte words, then the rest. For 13 bytes that is one
// word and a tail of 5 bytes, padded with zeros and marked with 5 in its top byte. Words are read
// in the machine's byte order.
uint64_t hash_bytes(const void* data, std::size_t size, uint64_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = mix(seed, size);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = mix(h, v);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, size - i);
    h = mix(h, tail ^ (uint64_t(size - i) << 56));
    return h ^ (h >> 29);
}

uint64_t hash_world(const World& w)
{
    uint64_t h = 0x61736866616c6cull;
    // Each item's hash seeds the next.
    for (const saved_item& item : saved_world_items(w))
        h = hash_bytes(item.data, item.size, h);
    return h;
}

std::string first_differing_saved_item(const World& a, const World& b)
{
    std::vector<saved_item> ia = saved_world_items(a);
    std::vector<saved_item> ib = saved_world_items(b);
    // Comparing sizes first keeps `memcmp` within both items. Equal lists give the empty text.
    for (std::size_t i = 0; i < ia.size() && i < ib.size(); ++i)
        if (ia[i].size != ib[i].size || std::memcmp(ia[i].data, ib[i].data, ia[i].size) != 0)
            return ia[i].name;
    return {};
}
