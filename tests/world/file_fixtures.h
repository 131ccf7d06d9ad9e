// Worlds and files for the file tests: a randomised but valid world, byte
// comparison of tables, and a test-side writer of the older file versions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "world/blocks.h"
#include "world/events.h"
#include "world/implode.h"
#include "world/invariants.h"
#include "world/oob.h"
#include "world/playback.h"
#include "world/services.h"
#include "world/world.h"
#include "world_fixture.h"

namespace file_fixtures {

inline std::string temp_dir()
{
    // mkdtemp replaces the six X characters in place, so the template must be a writable string.
    // The caller has to remove the folder.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ashfall_files_XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return tmpl;
}

// Overwrites the whole object, padding included, one generator call per byte. It suits plain data
// only, and fields with a limited range must be set again afterwards.
template <class T>
void random_bytes(std::mt19937& rng, T& table)
{
    auto* p = reinterpret_cast<uint8_t*>(&table);
    for (std::size_t i = 0; i < sizeof table; ++i)
        p[i] = uint8_t(rng());
}

// Ends the text at a random place from 0 to N - 1 and leaves random bytes behind the terminator,
// so a byte comparison also covers the unused tail of the array.
template <std::size_t N>
void random_text(std::mt19937& rng, char (&text)[N])
{
    random_bytes(rng, text);
    text[rng() % N] = 0;
}

// Both ends are included: pick(rng, 0, 3) takes a remainder by 4 and gives 0 to 3. hi must not be
// below lo.
inline int pick(std::mt19937& rng, int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); }

// Every byte random where the format allows, every index and value one a game can
// hold, stacks consistent: the world passes the invariant checker.
inline void fill_valid_world(World& w, unsigned seed)
{
    // Everything below draws from this one generator, so a pick added or moved changes all later
    // values for the same seed.
    std::mt19937 rng(seed);
    // The map compresses into the staging buffer only when it is not noise: sparse
    // random bytes.
    for (hex_cell& c : w.map_hexes) {
        auto* p = reinterpret_cast<uint8_t*>(&c);
        for (std::size_t i = 0; i < sizeof c; ++i)
            p[i] = rng() % 8 == 0 ? uint8_t(rng()) : 0;
    }
    // Random bytes can give a hex both rail and broken rail; the broken rail is dropped so that
    // the two do not stand together.
    for (hex_cell& c : w.map_hexes)
        if (c.terrain(TERRAIN_RAIL))
            c.set_terrain(TERRAIN_BROKEN_RAIL, 0);
    for (int i = 0; i < MAX_UNITS; ++i) {
        unit_record& u = w.units[i];
        random_bytes(rng, u);
        random_text(rng, u.name);
        for (equipment_slot& s : u.equipment) {
            s.type = uint32_t(pick(rng, 0, EQUIPMENT_TYPE_COUNT - 1));
            // The remainder is by the maximum plus one, so the maximum itself can occur.
            s.count %= EQUIPMENT_ITEMS_MAX + 1;
            s.authorized %= EQUIPMENT_ITEMS_MAX + 1;
        }
        u.size = pick(rng, 0, 8);
        u.icon = uint32_t(pick(rng, 0, 110 * 128 - 1));
        u.status = uint32_t(pick(rng, 0, UNIT_STATUS_COUNT - 1));
        // With this status entry_turn holds an event index and must stay below NO_EVENT; for other
        // statuses the random value may stay.
        if (u.status == UNIT_STATUS_ENTRY_EVENT)
            u.entry_turn = pick(rng, 0, NO_EVENT - 1);
        u.emphasis = uint32_t(pick(rng, 0, 2));
        // Every unit starts off the map and unlinked; the stacking loop further down then places
        // some of them.
        u.x = u.y = NO_LOCATION;
        u.next_in_hex = NO_UNIT;
        u.target_x = pick(rng, 0, 299);
        u.target_y = pick(rng, 0, 299);
        // Dividing and multiplying back rounds down to the first unit of the same force, so a
        // parent does not come from the other side.
        u.parent = i / UNITS_PER_FORCE * UNITS_PER_FORCE + pick(rng, 0, UNITS_PER_FORCE - 1);
        u.supply = pick(rng, 0, 150);
        u.readiness = pick(rng, 0, 100);
        u.proficiency = pick(rng, 0, 100);
    }
    w.map_max_x = pick(rng, 19, 299);
    w.map_max_y = pick(rng, 19, 299);
    for (int16_t& t : w.hex_stack_top)
        t = NO_UNIT;
    // Stacks of one to three units in random hexes.
    for (int i = 0; i + 3 < MAX_UNITS; i += 7) {
        int x = pick(rng, 0, w.map_max_x), y = pick(rng, 0, w.map_max_y);
        // Taking over an occupied hex would overwrite its top and leave the units already there on
        // the map but in no stack.
        if (w.hex_stack_top[hex_index(x, y)] != NO_UNIT)
            continue;
        // Starts are 7 apart and a stack takes at most 3 units, so stacks share no unit: the first
        // can use 0 to 2, the next 7 to 9.
        int n = pick(rng, 1, 3);
        for (int k = 0; k < n; ++k) {
            unit_record& u = w.units[i + k];
            u.x = x;
            u.y = y;
            u.equipment[0].count |= 1;  // alive
            // These three statuses do not fit a unit that stands on the map, so such a unit is
            // made mobile.
            if (u.status == UNIT_STATUS_WITHDRAWN || u.status == UNIT_STATUS_ELIMINATED ||
                u.status == UNIT_STATUS_DIVIDED)
                u.status = UNIT_STATUS_MOBILE;
            // The chain runs upward and ends with NO_UNIT: three units from 14 link 14 to 15 to
            // 16. The first unit is the stack top.
            u.next_in_hex = k + 1 < n ? i + k + 1 : NO_UNIT;
        }
        w.hex_stack_top[hex_index(x, y)] = int16_t(i);
    }
    // A parent is divided, off the map: a link to a unit standing on it becomes the unit's own.
    for (int i = 0; i < MAX_UNITS; ++i)
        if (is_unit_alive(w, w.units[i].parent, 1))
            w.units[i].parent = i;
    for (auto& force : w.formations)
        for (formation_record& f : force) {
            random_bytes(rng, f);
            random_text(rng, f.name);
            // The address difference is the force's index, which gives the first unit number of
            // that force.
            const int base = int(&force - w.formations) * UNITS_PER_FORCE;
            // About one slot in eight is left empty, so gaps occur between used slots.
            for (int32_t& s : f.units)
                s = rng() % 8 ? base + pick(rng, 0, UNITS_PER_FORCE - 1) : NO_UNIT;
            f.support_scope = uint32_t(pick(rng, 0, 3));
            f.status = uint32_t(pick(rng, 0, 3));
            f.orders = uint32_t(pick(rng, 0, 11));
            f.emphasis = uint32_t(pick(rng, 0, 2));
            for (formation_objective& o : f.objectives) {
                bool used = rng() % 2;
                // An unused objective has NO_LOCATION in both coordinates, so one flag decides the
                // two together.
                o.x = used ? pick(rng, 0, 299) : NO_LOCATION;
                o.y = used ? pick(rng, 0, 299) : NO_LOCATION;
            }
        }
    for (int f = 0; f < 2; ++f) {
        random_bytes(rng, w.forces[f]);
        random_text(rng, w.forces[f].name);
        random_text(rng, w.forces[f].alt_name);
        w.forces[f].flag = pick(rng, 0, 71);
    }
    w.calendar = {pick(rng, 0, 3),  pick(rng, 0, 1),   pick(rng, 0, 30), pick(rng, 0, 11),
                  pick(rng, 0, 99), pick(rng, 0, 999), pick(rng, 0, 999)};
    w.environment = {
        pick(rng, 0, 6), pick(rng, 0, 2), pick(rng, 0, 4), pick(rng, 0, 7), {pick(rng, 0, 299), NO_LOCATION}};
    for (weather_zone& z : w.weather_zones)
        z = {pick(rng, 0, 4), pick(rng, 0, 7), pick(rng, 0, 2)};
    for (auto* fronts : {&w.next_fronts, &w.current_fronts})
        for (weather_front& f : *fronts)
            f = {pick(rng, 0, 8), pick(rng, 0, 2)};
    for (event_record& e : w.events) {
        random_bytes(rng, e);
        e.trigger_event = pick(rng, 0, NO_EVENT);
        e.state = pick(rng, 0, 6);
        random_text(rng, e.news);
    }
    for (auto& force : w.supply_points)
        for (supply_point& p : force) {
            random_bytes(rng, p);
            bool used = rng() % 2;
            p.x = used ? pick(rng, 0, 299) : NO_LOCATION;
            p.y = pick(rng, 0, 299);
        }
    for (place_name& p : w.place_names) {
        random_bytes(rng, p);
        p.x = rng() % 2 ? pick(rng, 0, 299) : NO_LOCATION;
        p.y = pick(rng, 0, 299);
        random_text(rng, p.name);
    }
    random_bytes(rng, w.replacements);
    for (news_line& n : w.news_lines)
        random_text(rng, n.text);
    w.news_count = pick(rng, 0, NEWS_LINE_COUNT);

    for (auto* pair :
         {&w.shock, &w.air_shock, &w.rail_damage, &w.rail_repair, &w.supply_radius, &w.theater_recon, &w.guerrillas,
          &w.victory_points, &w.chemicals_allowed, &w.chemicals_used, &w.nuclear_used, &w.microview_colour,
          &w.theater_interdiction, &w.aircraft_lost, &w.start_strength, &w.reinforcements_arrived, &w.icon_tint})
        random_bytes(rng, *pair);
    // The cast to unsigned comes before the remainder, since a negative value would otherwise
    // leave a negative radius.
    for (int32_t& r : w.supply_radius)
        r = int32_t(uint32_t(r) % (SUPPLY_RADIUS_MAX + 1));
    // For these two effects the event's value is itself a supply radius and gets the same limit.
    // This has to follow the random fill of the events, which decides the effect.
    for (event_record& e : w.events)
        if (e.effect == EVENT_EFFECT_SUPPLY_RADIUS1 || e.effect == EVENT_EFFECT_SUPPLY_RADIUS2)
            e.value = int32_t(uint32_t(e.value) % (SUPPLY_RADIUS_MAX + 1));
    random_bytes(rng, w.nuclear_attacks);
    for (auto* t : {&w.rail_transport, &w.air_transport, &w.sea_transport})
        for (transport_capacity& c : *t)
            c = {pick(rng, 0, 100000), pick(rng, 0, 100000)};
    for (int32_t& p : w.precipitation_forecast)
        p = pick(rng, 0, 4);
    for (auto& r : w.reentry_point) {
        random_bytes(rng, r);
        r[0] = pick(rng, 0, 299);
        r[1] = pick(rng, 0, 299);
    }
    // One entry is set to no location, so the world holds both a used and an unused point.
    w.reentry_point[1][0] = w.reentry_point[1][1] = NO_LOCATION;
    for (int32_t& tint : w.icon_tint)
        tint = pick(rng, 0, 3);
    w.cease_fire = pick(rng, 0, 1);
    w.game_over = pick(rng, 0, 1);

    random_bytes(rng, w.header);
    // The fixed fields are written after the random fill, which would otherwise overwrite them.
    std::strcpy(w.header.magic, "QEN huge scenario");
    random_text(rng, w.header.title);
    random_text(rng, w.header.briefing);
    for (auto& t : w.header.outcome_text)
        random_text(rng, t);
    w.header.version = 45;
    w.header.first_force = pick(rng, 0, 1);
    random_bytes(rng, w.extension);
    w.extension.not_loadable = 0;
    random_bytes(rng, w.session);
    w.session.play_mode = pick(rng, PLAY_MODE_COMPUTER_FORCE1, PLAY_MODE_PBEM);
    w.session.pbem_phase = pick(rng, 0, 3);
    w.session.is_pbem = 0;
    for (int32_t& chosen : w.session.password_chosen)
        chosen &= 1;
    for (auto& p : w.session.pbem_password)
        random_text(rng, p);

    w.current_unit = pick(rng, 0, 3999);
    w.current_formation = pick(rng, 0, NO_FORMATION);
    w.current_force = pick(rng, 0, 1);
    w.first_force_this_turn = pick(rng, 0, 1);
    w.panel_unit = pick(rng, 0, 4000);
    w.computer_player = pick(rng, 0, 3);
    random_bytes(rng, w.strength_display_scale);
    random_bytes(rng, w.game_options);
    w.po_intelligence = pick(rng, 0, 2);
    w.po_handicap = pick(rng, 0, 4);
    random_bytes(rng, w.playback_record);
    for (playback_entry& e : w.playback_record) {
        e.unit = uint32_t(pick(rng, 0, NO_UNIT));
        e.other_unit = uint32_t(pick(rng, 0, NO_UNIT));
        // This runs last, on an entry whose two unit indices are already in range.
        normalize_playback_entry(e);
    }
    w.playback_count = pick(rng, 0, PLAYBACK_MAX_EVENTS);
}

// Compares raw memory, padding included, and reports the first differing byte. The macro below
// turns the field into text so that a failure names its table.
template <class T>
::testing::AssertionResult same_bytes(const char* name, const T& a, const T& b)
{
    const auto* pa = reinterpret_cast<const uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const uint8_t*>(&b);
    for (std::size_t i = 0; i < sizeof a; ++i)
        if (pa[i] != pb[i])
            return ::testing::AssertionFailure() << name << " differs at byte " << i << " of " << sizeof a;
    return ::testing::AssertionSuccess();
}
#define EXPECT_SAME_TABLE(a, b, field) EXPECT_TRUE(file_fixtures::same_bytes(#field, (a).field, (b).field))

// A test-side writer of the file layout of any version 35..45, in the huge or the
// older non-huge format. Older tables come from the caller as raw bytes.
struct file_writer {
    // The writer only borrows the file; whoever opened it closes it.
    std::FILE* f;
    int32_t undo = 0;
    // The ASSERT macros need a function returning void and leave only that function, so after a
    // failed write the caller still goes on, with the failure recorded.
    void raw(const void* p, std::size_t n) { ASSERT_EQ(std::fwrite(p, 1, n, f), n); }
    template <class T>
    void raw(const T& v)
    {
        raw(&v, sizeof v);
    }
    void block(const void* p, std::size_t n) { ASSERT_TRUE(write_compressed_block(f, p, uint32_t(n), undo)); }
    template <class T>
    void block(const T& v)
    {
        block(&v, sizeof v);
    }
    void i32(int32_t v) { raw(v); }
};

// A world whose game directory is a fresh temporary folder, removed afterwards.
class GameFolderTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        dir = temp_dir();
        game_settings().game_directory = dir;
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        std::error_code ec;
        // The error_code form does not throw on a file system error, so a folder that cannot be
        // deleted does not break the teardown.
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

using bytes = std::vector<uint8_t>;

// The items of a file as our writer lays them out: raw runs and blocks (a block
// keeps its 4-byte length in front).
struct segment {
    bool block;
    bytes data;
};

// Cuts the file by the fixed order of its items, so the file must be whole and in this layout. The
// position is compared with the file size only at the end, which catches a wrong value for game or
// surplus bytes.
inline std::vector<segment> split(const bytes& file, bool game)
{
    std::vector<segment> items;
    std::size_t at = 0;
    auto raw = [&](std::size_t n) {
        items.push_back({false, bytes(file.begin() + long(at), file.begin() + long(at + n))});
        at += n;
    };
    auto block = [&] {
        uint32_t len;
        // The length is copied out because a block can start at any offset, aligned or not. It
        // counts only the packed bytes, hence the step of 4 + len.
        std::memcpy(&len, file.data() + at, 4);
        items.push_back({true, bytes(file.begin() + long(at), file.begin() + long(at + 4 + len))});
        at += 4 + len;
    };
    raw(sizeof(scenario_header));
    for (int i = 0; i < 12; ++i)
        block();
    raw(232);
    block();
    raw(92);
    if (game) {
        raw(32);
        block();
        raw(4);
        block();
        raw(44);
    }
    EXPECT_EQ(at, file.size());
    return items;
}

// Where the session block and the playback record stand among a game file's items.
inline constexpr std::size_t SESSION_ITEM = 17;
// Counting from 0, the header is item 0, the twelve blocks 1 to 12, the 232-byte run 13, the next
// block 14, the 92-byte run 15 and the 32-byte run 16. That puts the session block at 17, the
// 4-byte count at 18 and the record at 19. A change to split must be carried over here.
inline constexpr std::size_t PLAYBACK_COUNT_ITEM = 18;
inline constexpr std::size_t PLAYBACK_RECORD_ITEM = 19;

inline bytes join(const std::vector<segment>& items)
{
    // Blocks still carry their length, so plain concatenation restores a file that split took
    // apart, even after an item was replaced.
    bytes out;
    for (const segment& s : items)
        out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

inline bytes explode_block(const segment& s)
{
    // The large buffer is kept between calls, while the caller gets its own copy of just the bytes
    // written.
    static bytes out;
    out.resize(4300000);
    // The first 4 bytes are the block's length and not packed data. Any status but ok gives an
    // empty result.
    explode_result r = explode_bytes({s.data.data() + 4, s.data.size() - 4}, out);
    return bytes(out.begin(), out.begin() + long(r.status == explode_status::ok ? r.written : 0));
}

inline segment implode_block(const bytes& table)
{
    // The block writer wants a FILE, so the block goes through a temporary file and is read back
    // with its length in front, ready to stand in for an item from split.
    std::FILE* f = std::tmpfile();
    int32_t undo = 0;
    EXPECT_TRUE(write_compressed_block(f, table.data(), uint32_t(table.size()), undo));
    // The position after writing is the size of the block, so it has to be read before the rewind.
    segment s{true, bytes(std::size_t(std::ftell(f)))};
    std::rewind(f);
    EXPECT_EQ(std::fread(s.data.data(), 1, s.data.size(), f), s.data.size());
    std::fclose(f);
    return s;
}

// Values that sit on the edges of the tables and sentinels.
inline int32_t edge_value(std::mt19937& rng)
{
    static const int32_t values[] = {-1,   0,    1,    8,    9,    10,    19,        231,      255, 256,
                                     299,  300,  399,  400,  401,  499,   500,       998,      999, 1000,
                                     1999, 2000, 3999, 4000, 4001, 32767, INT32_MAX, INT32_MIN};
    // Three draws in four come from the list; the rest are any 32-bit value.
    return rng() % 4 ? values[rng() % std::size(values)] : int32_t(rng());
}

// Whether `text` occurs anywhere in the bytes.
inline bool holds_text(const std::vector<uint8_t>& bytes, const std::string& text)
{
    // An empty text counts as found in any bytes that are not empty themselves.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

inline std::vector<uint8_t> read_all(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> out;
    // A file that cannot be opened gives the same empty result as an empty file, so callers cannot
    // tell the two apart.
    if (!f)
        return out;
    uint8_t chunk[65536];
    // Only the n bytes just read are appended, so a short last chunk adds nothing stale.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return out;
}

inline void write_all(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening for writing empties an existing file, so nothing of longer old contents remains.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(f);
}

}  // namespace file_fixtures
