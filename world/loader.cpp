/*
 * Probes a scenario, saved-game or PBEM file, reads it block by block and swaps the result into
 * the live world. The blocks go into a staging world primed from the live one and then reset, and
 * the finished world is exchanged with the live one after the repair pass. The smaller old layout
 * is widened to the current tables while it is read. Blocks carry no search key here, so they must
 * be read in exactly the order they were written. View settings lie outside the world and are
 * saved and put back separately.
 */
#include "world/loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "world/blocks.h"
#include "world/events.h"
#include "world/file_io.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/runs.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/versions.h"

namespace {

// Older non-huge format: 100 x 100 map, 1000 units, 100 formations per force.
inline constexpr int OLD_MAP_SIZE = 100;
// Old unit numbers run from 0 to 999, 500 per force, and 1000 means no unit. They become 0 to 499
// and 2000 to 2499, with 4000 for no unit.
inline constexpr int OLD_UNITS = 1000;
inline constexpr int OLD_UNITS_PER_FORCE = 500;
inline constexpr int OLD_NO_UNIT = 1000;
inline constexpr int OLD_FORMATIONS_PER_FORCE = 100;
inline constexpr int OLD_SUPPLY_POINTS = 9;
inline constexpr int OLD_PLACE_NAMES = 200;
inline constexpr int OLD_OBJECTIVES = 19;

// The byte image of a formation in the old format. It is filled straight from the file, so field
// order and sizes must not change.
struct old_formation_record {
    char name[20];
    int32_t units[FORMATION_UNIT_SLOTS];
    int32_t proficiency;
    int32_t supply;
    uint32_t support_scope;
    uint32_t status;
    uint32_t orders;
    uint32_t emphasis;
    int32_t activation_turn;
    formation_objective objectives[OLD_OBJECTIVES];
    uint32_t reserved[6];
};
// 20 bytes of name, 32 unit slots of 4 bytes and seven 4-byte fields put the objectives at 176.
// Then 19 objectives of 12 bytes and 24 reserved bytes give 428.
static_assert(sizeof(old_formation_record) == 428);
static_assert(offsetof(old_formation_record, objectives) == 176);

// An older event: the ten leading numbers and the news text, without the saved trigger and turn
// that convert_old_events fills in.
struct old_event_record {
    int32_t head[10];
    char news[132];
};
static_assert(sizeof(old_event_record) == 172);

// Passes the old events from read_events to convert_old_events, which takes no table of its own.
// It must be filled before the conversion is called.
old_event_record old_events[EVENT_COUNT];

// Succeeds only when the block unpacks to exactly the size of the table. A short block counts as a
// failure, but whatever was already written to the table stays there.
template <class T>
bool read_block(std::FILE* file, T& table, World& w)
{
    return read_compressed_block(file, &table, uint32_t(sizeof table), w.undo_available) == sizeof table;
}

// The same exact-size test for buffers whose size is known only at run time, such as the vectors
// of the old format.
bool read_block_bytes(std::FILE* file, void* table, std::size_t size, World& w)
{
    return read_compressed_block(file, table, uint32_t(size), w.undo_available) == size;
}

// Reads an uncompressed value through a temporary, so a short read leaves the target as it was.
template <class T>
bool read_raw(std::FILE* file, T& value)
{
    T tmp;
    if (!read_exact_bytes(file, &tmp, sizeof tmp))
        return false;
    value = tmp;
    return true;
}

// 0 unknown; 1 plain, 2 publisher, 3 author. `old` tells the non-huge format.
int magic_mark(std::string_view magic, bool* old = nullptr)
{
    struct known {
        const char* text;
        int mark;
        bool old;
    };
    static const known table[] = {
        {MAGIC_HUGE, 1, false}, {MAGIC_HUGE_PUBLISHER, 2, false}, {MAGIC_HUGE_AUTHOR, 3, false},
        {MAGIC_OLD, 1, true},   {MAGIC_OLD_PUBLISHER, 2, true},   {MAGIC_OLD_AUTHOR, 3, true},
    };
    // The mark of a known magic is at least 1, so 0 can stand for unknown. The old flag is written
    // only on a match, and callers must set it beforehand.
    for (const known& k : table)
        if (magic == k.text) {
            if (old)
                *old = k.old;
            return k.mark;
        }
    return 0;
}

// Force 2's older numbers move up by 1500. A damaged number too large to move stays
// as it is; the repair pass cuts it.
int shift_old_unit_number(int n)
{
    // The shift is 2000 - 500 = 1500, so old unit 500, the first of force 2, becomes 2000, while
    // 499 stays. The upper bound is tested first so that the addition cannot overflow.
    constexpr int shift = UNITS_PER_FORCE - OLD_UNITS_PER_FORCE;
    return n >= OLD_UNITS_PER_FORCE && n <= INT32_MAX - shift ? n + shift : n;
}

// The old end marker 1000 has to be caught before the shift, which would otherwise turn it into
// unit 2500.
int convert_old_unit_number(int n) { return n == OLD_NO_UNIT ? NO_UNIT : shift_old_unit_number(n); }

// Links of a live unit that name a unit that is not alive are cut.
int repair_stack_links(World& w)
{
    int repaired = 0;
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& r = w.units[u];
        if (r.next_in_hex == NO_UNIT || !is_unit_alive(w, u, 0))
            continue;
        // The chain ends here, so units that were linked behind the dead one are no longer reached
        // through this unit.
        if (!is_unit_alive(w, r.next_in_hex, 0)) {
            r.next_in_hex = NO_UNIT;
            ++repaired;
        }
    }
    return repaired;
}

// A new game starts without leftover orders.
void clear_unit_targets(World& w)
{
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& r = w.units[u];
        // Only x is overwritten. Targets that do not name a hex on the map are left alone.
        if (is_unit_alive(w, u, 1) && is_on_map(w, r.target_x, r.target_y))
            r.target_x = NO_LOCATION;
    }
}

}  // namespace

// Older records have a single name, which serves as both the name and the alternative name.
void convert_old_forces(World& w, const old_force_record (&old)[2])
{
    for (int f = 0; f < FORCE_COUNT; ++f) {
        std::string_view name = field_text(old[f].name);
        set_field_text(w.forces[f].name, name);
        set_field_text(w.forces[f].alt_name, name);
        w.forces[f].proficiency = old[f].proficiency;
        w.forces[f].supply = old[f].supply;
        w.forces[f].flag = old[f].flag;
    }
}

// ---------------------------------------------------------------------------
// Probe and header
// ---------------------------------------------------------------------------
int probe_scenario_file(const std::string& path)
{
    if (path.empty())
        return 0;
    owned_file file = open_file(path, "rb");
    if (!file)
        return 0;
    auto header = std::make_unique<scenario_header>();
    int result = 0;
    if (read_exact_bytes(file.get(), header.get(), sizeof *header)) {
        result = magic_mark(field_text(header->magic));
        // The extension is the first block after the header in both formats, so a file can be
        // turned down here without unpacking its map or units. An extension that does not unpack
        // to its full size is refused as well.
        if (result && header->version >= VERSION_EXTENSION_BLOCK) {
            // The probe keeps the undo: blocks no longer pass through its snapshot.
            int32_t undo_unused = 0;
            scenario_extension ext;
            if (read_compressed_block(file.get(), &ext, sizeof ext, undo_unused) != sizeof ext || ext.not_loadable != 0)
                result = 0;
        }
    }
    return result;
}

int read_scenario_header(World& w, std::FILE* file)
{
    if (!read_exact_bytes(file, &w.header, sizeof w.header))
        return 0;
    // An unknown magic means the bytes were not a header. The file is rewound so that the caller
    // can read it from the start.
    if (!magic_mark(field_text(w.header.magic))) {
        std::rewind(file);
        reset_scenario_header(w);
        set_title_from_file_name(w);
        return 0;
    }
    return w.header.version;
}

int read_scenario_header_file(const std::string& path, scenario_header& out)
{
    owned_file file = open_file(path, "rb");
    auto h = std::make_unique<scenario_header>();
    // Everything is checked on a private copy, so `out` is untouched whenever 0 is returned.
    if (!file || !read_exact_bytes(file.get(), h.get(), sizeof *h) || !magic_mark(field_text(h->magic)))
        return 0;
    // A text that fills its whole field has no terminator in the file, so the last byte is cut to
    // make each one end.
    h->title[sizeof h->title - 1] = 0;
    h->briefing[sizeof h->briefing - 1] = 0;
    for (auto& text : h->outcome_text)
        text[sizeof text - 1] = 0;
    for (auto& name : h->force_name)
        name[sizeof name - 1] = 0;
    out = *h;
    return out.version;
}

std::string choose_scenario_file(int kind)
{
    std::string path;
    if (kind == SCENARIO_KIND_NEW_GAME) {
        path = decisions().choose_new_game_scenario();
    } else {
        // The remembered name is cleared before the dialog opens, so it stays empty when the
        // player cancels. The new-game selection does not clear it.
        scenario_file_name().assign("");
        FileDialogRequest r;
        if (kind == SCENARIO_KIND_SAVED_GAME) {
            r = {"Saved Games", "*.SAL;", "SAVES", "Open Saved or PBEM game", "SAL", "", "PBEM Games", "*.PBL"};
        } else if (kind == SCENARIO_KIND_PBEM) {
            r = {"PBEM Games", "*.PBL;", "SAVES", "Open PBEM or Saved game", "PBL", "", "Saved Games", "*.SAL"};
        } else {
            r = {"Scenario Files", "*.SCE", "SCENARIOS", "Open Scenario", "SCE", "", "", ""};
        }
        path = decisions().choose_open_file(r);
    }
    // An empty path means cancelled and is returned as it is. load_scenario_path then fails
    // without showing its message box.
    if (!path.empty())
        remember_scenario_file_name(path);
    notify(BusyCursor{1});
    return path;
}

// ---------------------------------------------------------------------------
// Older formats
// ---------------------------------------------------------------------------
void convert_old_events(World& w)
{
    for (int i = 0; i < EVENT_COUNT; ++i) {
        event_record& e = w.events[i];
        // Copies 40 bytes over the start of the current record, which therefore has to begin with
        // the same ten numbers in the same order.
        std::memcpy(&e, old_events[i].head, sizeof old_events[i].head);
        e.saved_trigger = 0;
        // These two values are not in the old record. With them the size grows from 172 to 180
        // bytes.
        e.saved_turn = 999;
        std::memcpy(e.news, old_events[i].news, sizeof e.news);
    }
}

namespace {

// Events, run A, news and run B of a file: the tail both formats share.
bool read_shared_tail(World& w, std::FILE* file, int version)
{
    return read_block(file, w.replacements, w) && read_run(file, w, RUN_A, version) &&
           read_block(file, w.news_lines, w) && read_run(file, w, RUN_B, version);
}

// Both formats come through here, because the size of the force record depends on the version and
// not on the map size.
bool read_forces(World& w, std::FILE* file, int version)
{
    if (version >= VERSION_FORCE_RECORD_64)
        return read_block(file, w.forces, w);
    old_force_record old[2] = {};
    if (!read_block(file, old, w))
        return false;
    convert_old_forces(w, old);
    return true;
}

// Like the forces, the event layout follows the version, so an old-format file can carry either
// record size.
bool read_events(World& w, std::FILE* file, int version)
{
    if (version >= VERSION_EVENT_RECORD_180)
        return read_block(file, w.events, w);
    // Clears what an earlier load left in the shared table, so that no event of another file
    // remains in it.
    std::memset(old_events, 0, sizeof old_events);
    if (!read_block(file, old_events, w))
        return false;
    convert_old_events(w);
    return true;
}

}  // namespace

// Each old table is read into a buffer of its old size and then spread into the larger one.
// Entries beyond the old size keep what the caller's reset put there. After the first failed block
// no further block is read and the result is 0, but tables already filled stay filled, since the
// player may still accept a partly read file.
int load_old_scenario_blocks(World& w, std::FILE* file, int version)
{
    bool ok = true;
    if (version >= VERSION_EXTENSION_BLOCK)
        ok = read_block(file, w.extension, w);
    else
        reset_scenario_extension(w);

    if (ok) {
        std::vector<hex_cell> map(OLD_MAP_SIZE * OLD_MAP_SIZE);
        ok = read_block_bytes(file, map.data(), map.size() * sizeof(hex_cell), w);
        // The column stride differs between the formats: hex (2, 5) is entry 205 in the file and
        // entry 605 in the world's table. A plain block copy would scatter the map.
        for (int x = 0; x < OLD_MAP_SIZE; ++x)
            for (int y = 0; y < OLD_MAP_SIZE; ++y)
                w.map_hexes[hex_index(x, y)] = map[std::size_t(x * OLD_MAP_SIZE + y)];
    }
    if (ok) {
        std::vector<unit_record> units(OLD_UNITS);
        ok = read_block_bytes(file, units.data(), units.size() * sizeof(unit_record), w);
        for (int i = 0; i < OLD_UNITS; ++i) {
            // The record itself moves along with its number: old unit 500 lands in slot 2000.
            // Slots 500 to 1999 are not written.
            int to = convert_old_unit_number(i);
            unit_record& u = w.units[to];
            u = units[std::size_t(i)];
            u.next_in_hex = convert_old_unit_number(u.next_in_hex);
            // Every converted unit becomes its own parent. The parent number read from the file is
            // dropped, so it needs no renumbering.
            u.parent = to;
        }
    }
    if (ok) {
        std::vector<old_formation_record> old(FORCE_COUNT * OLD_FORMATIONS_PER_FORCE);
        ok = read_block_bytes(file, old.data(), old.size() * sizeof(old_formation_record), w);
        // The old file holds 100 formations for force 1 followed by 100 for force 2, so formation
        // 3 of the second force is entry 103.
        for (int f = 0; f < FORCE_COUNT; ++f)
            for (int n = 0; n < OLD_FORMATIONS_PER_FORCE; ++n) {
                const old_formation_record& o = old[std::size_t(f * OLD_FORMATIONS_PER_FORCE + n)];
                formation_record& d = w.formations[f][n];
                std::memcpy(d.name, o.name, sizeof d.name);
                // Slots hold unit numbers and need the same renumbering as the units, including
                // 1000 to 4000 for an empty slot.
                for (int s = 0; s < FORMATION_UNIT_SLOTS; ++s)
                    d.units[s] = convert_old_unit_number(o.units[s]);
                d.proficiency = o.proficiency;
                d.supply = o.supply;
                d.support_scope = o.support_scope;
                d.status = o.status;
                d.orders = o.orders;
                d.emphasis = o.emphasis;
                d.activation_turn = o.activation_turn;
                // Sized by the old array: the first 19 objectives are filled and later ones keep
                // their reset values.
                std::memcpy(d.objectives, o.objectives, sizeof o.objectives);
                std::memcpy(d.reserved, o.reserved, sizeof d.reserved);
            }
    }
    if (ok)
        ok = read_forces(w, file, version);
    if (ok) {
        std::vector<int16_t> stacks(OLD_MAP_SIZE * OLD_MAP_SIZE);
        ok = read_block_bytes(file, stacks.data(), stacks.size() * sizeof(int16_t), w);
        for (int x = 0; x < OLD_MAP_SIZE; ++x)
            for (int y = 0; y < OLD_MAP_SIZE; ++y) {
                int v = convert_old_unit_number(stacks[std::size_t(x * OLD_MAP_SIZE + y)]);
                // A damaged entry can leave the 16-bit range when shifted: 32767 would become
                // 34267. Clamping keeps it a large invalid number instead of letting it wrap to a
                // negative or a plausible one.
                w.hex_stack_top[hex_index(x, y)] = int16_t(clamp_int(v, INT16_MIN, INT16_MAX));
            }
    }
    if (ok)
        ok = read_block(file, w.calendar, w) && read_block(file, w.environment, w);
    if (ok)
        ok = read_events(w, file, version);

    // For these two effects the value is handled as an old unit number, so 620 becomes 2120. This
    // stands outside read_events because it depends on the old numbering, which applies to both
    // event record sizes.
    for (int e = 0; e < EVENT_COUNT; ++e) {
        event_record& ev = w.events[e];
        if (is_event_defined(w, e) &&
            (ev.effect == EVENT_EFFECT_WITHDRAW_UNIT || ev.effect == EVENT_EFFECT_WITHDRAW_ARMY) &&
            ev.value >= OLD_UNITS_PER_FORCE)
            ev.value = shift_old_unit_number(ev.value);
    }
    if (!ok)
        return 0;

    // From here on the steps return at once on failure. Only the first nine supply points of each
    // force are replaced.
    supply_point supply[FORCE_COUNT][OLD_SUPPLY_POINTS];
    if (!read_block(file, supply, w))
        return 0;
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (int i = 0; i < OLD_SUPPLY_POINTS; ++i)
            w.supply_points[f][i] = supply[f][i];

    std::vector<place_name> places(OLD_PLACE_NAMES);
    if (!read_block_bytes(file, places.data(), places.size() * sizeof(place_name), w))
        return 0;
    std::copy(places.begin(), places.end(), w.place_names);

    return read_shared_tail(w, file, version) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The loader
// ---------------------------------------------------------------------------
namespace {

// Everything a load replaces: the world up to its undo snapshot.
inline constexpr std::size_t LOADED_BYTES = offsetof(World, undo);

// The second world a load reads into, kept from load to load: a fresh one would cost
// its allocation and first touch of every page each time. Only its loaded bytes are
// used, and each load sets them (what the reset keeps of the live world, then the reset).
World& staging_world()
{
    // Built on the first load of each thread and kept until the thread ends. After a commit it
    // holds the previous world, so nothing may rely on its content between loads.
    static thread_local std::unique_ptr<World> staging = make_world();
    return *staging;
}

// The loaded bytes of `from` that a reset keeps, or may keep: the tables it rewrites
// whole are left as they are (7 MB would be copied only to be overwritten).
void copy_kept_by_reset(World& to, const World& from)
{
    // A byte range of the world that is skipped by the copy.
    struct table {
        std::size_t at, size;
    };
    static constexpr table rewritten[] = {
        {offsetof(World, units), sizeof(World::units)},
        {offsetof(World, map_hexes), sizeof(World::map_hexes)},
        {offsetof(World, hex_stack_top), sizeof(World::hex_stack_top)},
    };
    static_assert(offsetof(World, units) < offsetof(World, map_hexes) &&
                  offsetof(World, map_hexes) < offsetof(World, hex_stack_top) &&
                  offsetof(World, hex_stack_top) + sizeof(World::hex_stack_top) <= LOADED_BYTES);
    auto* t = reinterpret_cast<uint8_t*>(&to);
    const auto* f = reinterpret_cast<const uint8_t*>(&from);
    std::size_t at = 0;
    // Copies the gap before each skipped table and then jumps over it. This works only while the
    // list is in ascending offset order, which the assertion above checks.
    for (const table& r : rewritten) {
        std::memcpy(t + at, f + at, r.at - at);
        at = r.at + r.size;
    }
    // The last gap runs from the end of the stack table to the undo snapshot.
    std::memcpy(t + at, f + at, LOADED_BYTES - at);
}

// Swaps only the loaded bytes, so each world keeps its own undo snapshot. Calling it a second time
// with the same worlds undoes the first call, which the refused password relies on.
void exchange_worlds(World& a, World& b)
{
    auto* pa = reinterpret_cast<uint8_t*>(&a);
    auto* pb = reinterpret_cast<uint8_t*>(&b);
    // In chunks through a buffer: a byte-wise swap of 7 MB is slow.
    uint8_t chunk[65536];
    // The last round is shorter when the size is not a multiple of 65536. Without the minimum it
    // would run into the undo snapshot.
    for (std::size_t at = 0; at < LOADED_BYTES; at += sizeof chunk) {
        std::size_t n = std::min(sizeof chunk, LOADED_BYTES - at);
        std::memcpy(chunk, pa + at, n);
        std::memcpy(pa + at, pb + at, n);
        std::memcpy(pb + at, chunk, n);
    }
}

// The view settings a load changes: the staging reset and the commit move them.
struct view_state {
    int32_t scroll_limit[2];
    int32_t view_origin[2];
    int32_t oob_list_top;
};

// Has to be called before the staging reset, which changes these settings even though it works on
// another world.
view_state save_view()
{
    const ViewSettings& h = view_settings();
    return {{h.scroll_limit_x, h.scroll_limit_y}, {h.view_origin[0], h.view_origin[1]}, h.oob_list_top};
}

void restore_view(const view_state& v)
{
    ViewSettings& h = view_settings();
    h.scroll_limit_x = v.scroll_limit[0];
    h.scroll_limit_y = v.scroll_limit[1];
    h.view_origin[0] = v.view_origin[0];
    h.view_origin[1] = v.view_origin[1];
    h.oob_list_top = v.oob_list_top;
}

// Runs after the commit, because it sets the size and scroll limits from the bounds of the loaded
// map.
void start_view(World& w)
{
    set_map_size(w, w.map_max_x, w.map_max_y);
    // The middle of the scroll range; a map smaller than the view starts at 0.
    ViewSettings& h = view_settings();
    // A scroll limit of 41 gives origin 20, and a negative limit gives 0.
    h.view_origin[0] = max_int(h.scroll_limit_x, 0) / 2;
    h.view_origin[1] = max_int(h.scroll_limit_y, 0) / 2;
}

}  // namespace

namespace {

// Reads the huge format after its header; false at the first failure.
bool read_huge_items(World& s, std::FILE* file, int version, int kind, int& stack_repairs)
{
    bool ok = true;
    if (version >= VERSION_EXTENSION_BLOCK)
        ok = read_block(file, s.extension, s);
    else
        reset_scenario_extension(s);
    ok = ok && read_block(file, s.map_hexes, s) && read_block(file, s.units, s);

    // Runs even when a block failed, because the player may keep a partly read world. The count
    // goes back to the caller for the repair report.
    stack_repairs = repair_stack_links(s);
    if (kind == SCENARIO_KIND_NEW_GAME)
        clear_unit_targets(s);

    // The chain stops at the first block that fails, so the tables after it keep their reset
    // values.
    ok = ok && read_block(file, s.formations, s) && read_forces(s, file, version) &&
         read_block(file, s.hex_stack_top, s) && read_block(file, s.calendar, s) &&
         read_block(file, s.environment, s) && read_events(s, file, version) && read_block(file, s.supply_points, s) &&
         read_block(file, s.place_names, s) && read_shared_tail(s, file, version);
    // Saved and PBEM games are left out, so their values stay as the file and the reset gave them.
    if (version < VERSION_RAIL_AND_SHOCK_KEPT && (kind == SCENARIO_KIND_SCENARIO || kind == SCENARIO_KIND_NEW_GAME))
        set_default_rail_and_shock(s);
    return ok;
}

// The part of the file that only saved and PBEM games have. The playback count is stored raw
// between two compressed blocks, so it must be read at exactly this point.
bool read_run_c(World& s, std::FILE* file, int version)
{
    return read_run(file, s, RUN_C_HEAD, version) && read_block(file, s.session, s) &&
           read_raw(file, s.playback_count) && read_block(file, s.playback_record, s) &&
           read_run(file, s, RUN_C_TAIL, version);
}

}  // namespace

// The steps are: probe, prepare the staging world, read, ask about a damaged file, repair, commit,
// ask for passwords. Until the exchange a refusal only has to put the view back. After it the
// worlds must be exchanged back as well.
int load_scenario_path(World& w, const std::string& path, int kind)
{
    int32_t computer_player = w.computer_player;
    if (!probe_scenario_file(path)) {
        if (!path.empty())
            decisions().show_message_box("NOT LOADABLE", "This version of|Ashfall can not load|this scenario.",
                                         "Continue", "", "", "");
        notify(ShowMessageLine{"", 0});
        notify(BusyCursor{0});
        w.computer_player = computer_player;
        return 0;
    }
    owned_file opened = open_file(path, "rb");
    if (!opened) {
        notify(BusyCursor{0});
        w.computer_player = computer_player;
        return 0;
    }

    // The file is read into a second world; the live one changes only on commit, and
    // the game generator keeps the draws of the staging reset only then.
    runtime_random_guard random_guard;
    World& s = staging_world();
    // Must come before the reset: the reset keeps some values, and those have to be the live
    // world's and not leftovers of the previous load.
    copy_kept_by_reset(s, w);
    const view_state view = save_view();
    {
        // Listeners must not react to the reset of a world that is not on display. The inner scope
        // ends the muting before the busy cursor is shown.
        NotificationMute staging_mute;
        reset_scenario(s);
    }
    notify(BusyCursor{1});

    std::FILE* file = opened.get();
    auto refuse = [&] {
        restore_view(view);
        notify(BusyCursor{0});
        notify(MainWindowTitle{});
        return 0;
    };
    if (!read_exact_bytes(file, &s.header, sizeof s.header))
        return refuse();
    bool old = false;
    if (!magic_mark(field_text(s.header.magic), &old))
        return refuse();
    int version = s.header.version;
    if (version < VERSION_OLDEST_SCENARIO)
        return refuse();
    // A file with a newer number is read by the rules of the current version. The number in the
    // header is replaced further down.
    version = min_int(version, VERSION_CURRENT);

    bool ok = true;
    int stack_repairs = 0;
    if (old) {
        // The tables are about to be widened to the huge layout, so the header has to name that
        // format from here on.
        set_field_text(s.header.magic, MAGIC_HUGE);
        ok = load_old_scenario_blocks(s, file, version) != 0;
        if (version < VERSION_RAIL_AND_SHOCK_KEPT && (kind == SCENARIO_KIND_SCENARIO || kind == SCENARIO_KIND_NEW_GAME))
            set_default_rail_and_shock(s);
    } else {
        ok = read_huge_items(s, file, version, kind, stack_repairs);
    }
    if (ok && (kind == SCENARIO_KIND_SAVED_GAME || kind == SCENARIO_KIND_PBEM))
        ok = read_run_c(s, file, version);
    opened.close();

    // A partly read file is kept only when the player says so: asked before the repair,
    // which works on the staging world alone.
    if (!ok && decisions().show_message_box("CAUTION", "Attempt to|update old|scenario?", "Yes", "No", "", "") != 1) {
        restore_view(view);
        notify(BusyCursor{0});
        notify(MainWindowTitle{});
        return 0;
    }

    // The world now has the current layout whatever the file had, so the header must say so. The
    // force names in the header are refreshed from the force table.
    s.header.version = SCENARIO_FORMAT_VERSION;
    for (int f = 0; f < FORCE_COUNT; ++f)
        std::memcpy(s.header.force_name[f], s.forces[f].name, sizeof s.header.force_name[f]);
    load_repairs repairs = sanitize_loaded_world(s, kind == SCENARIO_KIND_SAVED_GAME || kind == SCENARIO_KIND_PBEM);
    // The stack links were cut while reading, before the general repair, so their count is added
    // here. It is 0 for the old format.
    repairs.links += stack_repairs;
    // The bounds as set_map_size keeps them; the view follows on commit.
    s.map_max_x = clamp_int(s.map_max_x, 19, MAP_SIZE - 1);
    s.map_max_y = clamp_int(s.map_max_y, 19, MAP_SIZE - 1);
    fix_rail_bytes(s);
    s.undo_available = 0;

    exchange_worlds(w, s);  // s now holds the previous world
    // The undo snapshot is not exchanged and still belongs to the previous game. Zeroing the flag
    // keeps it from being applied to the new one, and the old values are held in case the password
    // is refused.
    const int32_t undo_before = w.undo_available, unsaved_before = w.unsaved_changes;
    w.undo_available = 0;
    w.unsaved_changes = 0;
    start_view(w);
    report_load_repairs(repairs);

    int mode = game_settings().program_mode;
    bool in_game = mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_START_SCREEN;
    // With first_force 0 the current force becomes 1. A new-game load in another program mode
    // keeps the value it was loaded with.
    if (in_game && kind == SCENARIO_KIND_NEW_GAME)
        w.current_force = 1 - w.header.first_force;
    // The session in the file decides: a PBEM game opened as a saved game still goes through the
    // password question as PBEM.
    if (w.session.is_pbem)
        kind = SCENARIO_KIND_PBEM;
    // Asked after the commit, when the live world already holds the loaded game.
    if (!decisions().ask_pbem_passwords(kind)) {
        // A refused password must not leave the opponent's game in memory.
        exchange_worlds(w, s);
        w.undo_available = undo_before;
        w.unsaved_changes = unsaved_before;
        restore_view(view);
        notify(BusyCursor{0});
        notify(MainWindowTitle{});
        return 0;
    }
    random_guard.keep();
    notify(MainWindowTitle{});
    notify(Rebuild3dIconResources{});
    // Formation slots are purged when the program is neither in a game nor on the start screen.
    // The other two modes get their terrain tiles and unit icons instead.
    if (!in_game) {
        purge_formation_slots(w);
    } else {
        notify(LoadTerrainTiles{});
        notify(LoadUnitIconSets{0});
    }
    return 1;
}

// Choosing a file can already change the live world, so the two values are taken before the dialog
// and not inside load_scenario_path.
int load_scenario_file(World& w, int kind)
{
    notify(BusyCursor{1});
    // The new-game selection sets both; a refused load leaves the pair as it was.
    const int32_t computer_player = w.computer_player, play_mode = w.session.play_mode;
    std::string path = choose_scenario_file(kind);
    int result = load_scenario_path(w, path, kind);
    if (!result) {
        w.computer_player = computer_player;
        w.session.play_mode = play_mode;
    }
    return result;
}
