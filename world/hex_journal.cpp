/*
 * Keeps one process-wide record of changed hexes, for the single world whose scope is open. Notes
 * for another world, or with no scope open, are dropped. Readers must take the changes before the
 * outermost scope closes, because closing clears them.
 */
#include "world/hex_journal.h"

#include <utility>

namespace {

struct journal {
    const World* world = nullptr;
    hex_changes changes;
};

journal& the_journal()
{
    static journal j;
    return j;
}

// Past this many noted hexes the journal keeps only "the whole map".
constexpr std::size_t MOST_NOTED = 1 << 16;

}  // namespace

void journal_hex_change(const World& w, int x, int y)
{
    journal& j = the_journal();
    if (j.world != &w || j.changes.whole_map)
        return;
    if (x < 0 || y < 0 || x >= MAP_SIZE || y >= MAP_SIZE)
        return;
    if (j.changes.hexes.size() >= MOST_NOTED) {
        j.changes.whole_map = true;
        j.changes.hexes.clear();
        return;
    }
    j.changes.hexes.push_back(hex_index(x, y));
}

void journal_map_change(const World& w)
{
    journal& j = the_journal();
    if (j.world != &w)
        return;
    j.changes.whole_map = true;
    j.changes.hexes.clear();
}

// A scope opened inside another has no effect, even when it names a different world.
hex_journal_scope::hex_journal_scope(const World& w) : outermost_(the_journal().world == nullptr)
{
    if (outermost_) {
        the_journal().world = &w;
        the_journal().changes = {};
    }
}

hex_journal_scope::~hex_journal_scope()
{
    if (outermost_) {
        the_journal().world = nullptr;
        the_journal().changes = {};
    }
}

bool is_hex_journal_open(const World& w) { return the_journal().world == &w; }

hex_changes take_hex_changes(const World& w)
{
    journal& j = the_journal();
    if (j.world != &w)
        return {};
    hex_changes out = std::move(j.changes);
    // The move leaves whole_map as it was, so without this reset single hexes would stay ignored.
    j.changes = {};
    return out;
}
