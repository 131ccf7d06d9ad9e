// World records: every layout here is a file format (little-endian, fixed offsets,
// reserved bytes kept as found). Records are plain, trivially copyable structs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Multi-byte fields are used as they lie in the file, so on a big-endian machine each of them
// would read with its bytes reversed.
static_assert(std::endian::native == std::endian::little, "world records are stored little-endian");

// ---------------------------------------------------------------------------
// Indices and sentinels
// ---------------------------------------------------------------------------
inline constexpr int MAX_UNITS = 4000;
// Two forces of 2000 fill the 4000 entries of MAX_UNITS exactly; the three constants have to
// change together.
inline constexpr int UNITS_PER_FORCE = 2000;
// One past the last unit index 3999. It fails an "index < MAX_UNITS" test, and must be ruled out
// before a unit table is indexed.
inline constexpr int NO_UNIT = 4000;
inline constexpr int FORMATIONS_PER_FORCE = 400;
// One past the last formation index of a force, 399, in the same way as NO_UNIT.
inline constexpr int NO_FORMATION = 400;
inline constexpr int FORMATION_UNIT_SLOTS = 32;
inline constexpr int FORMATION_OBJECTIVES = 39;
// Part of the file layout: 24 slots of 12 bytes take 0x120 bytes, which puts unit_record::flags at
// 0x14 + 0x120 = 0x134.
inline constexpr int EQUIPMENT_SLOTS = 24;
inline constexpr int EQUIPMENT_TYPE_COUNT = 691;
// Outside 0..299, so it cannot clash with a column or row. It also exceeds any map limit, so it
// has to be tested before a coordinate is used as an index.
inline constexpr int NO_LOCATION = 999;
inline constexpr int MAP_SIZE = 300;  // columns and rows of the map arrays
inline constexpr int MAP_CELLS = MAP_SIZE * MAP_SIZE;
inline constexpr int FORCE_COUNT = 2;
inline constexpr int STACK_WALK_LIMIT = 9;

// Cells of one column lie next to each other: (2, 5) gives 2 * 300 + 5 = 605. The arguments are
// not checked; (0, 300) would land on the cell of (1, 0), and a NO_LOCATION pair far outside the
// 90000 cells.
inline constexpr int hex_index(int x, int y) { return x * MAP_SIZE + y; }

// ---------------------------------------------------------------------------
// Units, formations, forces
// ---------------------------------------------------------------------------
struct equipment_slot {
    uint32_t type;        // equipment type 0..690
    uint32_t count;       // items present
    uint32_t authorized;  // full strength; the slot is in use while this is not 0
};

// Name and equipment are followed by eighteen 4-byte fields without gaps. Inserting, removing or
// widening a field moves the rest and breaks the file format, which the offset checks at the end
// of the file catch.
struct unit_record {
    char name[20];
    equipment_slot equipment[EQUIPMENT_SLOTS];
    uint32_t flags;
    // A group spans five colour sets, as 640 = 5 * 128. Icon 1300 is type 20 (1300 - 1280), colour
    // set 10 and colour group 2.
    uint32_t icon;  // type = icon % 128, colour set = icon / 128, colour group = icon / 640
    int32_t size;   // unit_size 0..8
    int32_t movement_left;
    int32_t proficiency;
    int32_t readiness;
    int32_t supply;
    int32_t saved_movement;
    // Units in one hex form a chain of unit indices. The end value is not a valid index, so a walk
    // must test for it before reading the next record.
    int32_t next_in_hex;  // 4000 = end of the stack
    int32_t x;            // 999 = not on the map
    int32_t y;
    uint32_t status;  // unit_status 0..26
    int32_t entry_turn;
    int32_t target_x;
    int32_t target_y;
    uint32_t emphasis;  // loss_emphasis 0..2
    int32_t movement_full;
    int32_t parent;
};

struct formation_objective {
    int32_t x;  // 999 = free slot
    int32_t y;
    int32_t value;
};

struct formation_record {
    char name[20];
    int32_t units[FORMATION_UNIT_SLOTS];  // 4000 = empty
    int32_t proficiency;
    int32_t supply;
    uint32_t support_scope;
    uint32_t status;
    uint32_t orders;
    uint32_t emphasis;
    int32_t activation_turn;
    formation_objective objectives[FORMATION_OBJECTIVES];
    uint32_t reserved[6];
};

// The three byte arrays take 17 + 17 + 18 = 52 bytes, a multiple of 4, so the integers follow
// without hidden padding.
struct force_record {
    char name[17];
    char alt_name[17];
    uint8_t reserved[18];  // never written; stored as found
    int32_t proficiency;
    int32_t supply;
    int32_t flag;  // flag picture 0..71
};

struct transport_capacity {
    int32_t capacity;
    int32_t available;
};

// Unit flag bits. Bits 1, 11 and 31 are never used and must round-trip.
enum : uint32_t {
    UNIT_FLAG_VETERAN = 0x1,
    UNIT_FLAG_ACTED = 0x4,
    UNIT_FLAG_SUPPLIED = 0x8,
    // The six engaged bits run in the order of the HEXSIDE bits, shifted left by 4: HEXSIDE_SE (4)
    // becomes 0x40 and HEXSIDE_NW (32) becomes 0x200.
    UNIT_FLAG_ENGAGED_N = 0x10,
    UNIT_FLAG_ENGAGED_NE = 0x20,
    UNIT_FLAG_ENGAGED_SE = 0x40,
    UNIT_FLAG_ENGAGED_S = 0x80,
    UNIT_FLAG_ENGAGED_SW = 0x100,
    UNIT_FLAG_ENGAGED_NW = 0x200,
    UNIT_FLAG_MOVE_DONE = 0x400,
    UNIT_FLAG_OVERRUN_FAILED = 0x1000,
    // The facing bits keep that side order too, shifted left by 13: HEXSIDE_N (1) becomes 0x2000
    // and HEXSIDE_NW (32) becomes 0x40000.
    UNIT_FLAG_FACING_N = 0x2000,
    UNIT_FLAG_FACING_NE = 0x4000,
    UNIT_FLAG_FACING_SE = 0x8000,
    UNIT_FLAG_FACING_S = 0x10000,
    UNIT_FLAG_FACING_SW = 0x20000,
    UNIT_FLAG_FACING_NW = 0x40000,
    UNIT_FLAG_WITHDRAWN = 0x80000,
    UNIT_FLAG_ARRIVED = 0x100000,
    UNIT_FLAG_IN_BATTLE = 0x200000,
    UNIT_FLAG_FAILED_LOSS_CHECK = 0x400000,
    UNIT_FLAG_ENEMY_CONTACT = 0x800000,
    UNIT_FLAG_MISSION_INTERDICTION = 0x1000000,
    UNIT_FLAG_MISSION_AIR_SUPERIORITY = 0x2000000,
    UNIT_FLAG_MISSION_COMBAT_SUPPORT = 0x4000000,
    UNIT_FLAG_UNDER_REACTION_FIRE = 0x8000000,
    UNIT_FLAG_RECONSTITUTED = 0x10000000,
    UNIT_FLAG_NOT_AIRBORNE = 0x20000000,
    UNIT_FLAG_GAVE_SUPPORT = 0x40000000,

    // The six engaged bits together, 0x10 to 0x200. A mask has to be updated by hand when a flag
    // it covers moves, as the values are written out and not composed.
    UNIT_FLAGS_ENGAGED = 0x3f0,
    UNIT_FLAGS_FACING = 0x7e000,
    // Acted (0x4), the six engaged bits (0x3f0) and move done (0x400). The supplied bit 0x8 lies
    // between them and is left out.
    UNIT_FLAGS_BUSY = 0x7f4,
    // Enemy contact (0x800000), overrun failed (0x1000) and the six engaged bits (0x3f0).
    UNIT_FLAGS_ACTIVATING = 0x8013f0,
    // Withdrawn (0x80000) and arrived (0x100000).
    UNIT_FLAGS_RECENT = 0x180000,
    // An AND with this clears its complement 0x088017f4: acted, the engaged bits, move done,
    // overrun failed, enemy contact and under reaction fire. The unused bits 1, 11 and 31 are set
    // in the mask, so they pass through unchanged.
    UNIT_FLAGS_TURN_KEEP = 0xf77fe80b,
};

// The numbers are stored in unit_record::status, so existing values must keep their meaning;
// renumbering would change the state of units in existing files.
enum unit_status : uint32_t {
    UNIT_STATUS_NOT_DEPLOYED = 0,
    UNIT_STATUS_ENTRY_TURN = 1,
    UNIT_STATUS_ENTRY_EVENT = 2,
    UNIT_STATUS_DEFENDING = 3,
    UNIT_STATUS_ENTRENCHED = 4,
    UNIT_STATUS_FORTIFIED = 5,
    UNIT_STATUS_TACTICAL_RESERVE = 6,
    UNIT_STATUS_LOCAL_RESERVE = 7,
    UNIT_STATUS_MOBILE = 8,
    UNIT_STATUS_MOVING = 9,
    UNIT_STATUS_ATTACK = 10,
    UNIT_STATUS_LIMITED_ATTACK = 11,
    UNIT_STATUS_RETREATED = 12,
    UNIT_STATUS_ROUTED = 13,
    UNIT_STATUS_ADVANCED = 14,
    UNIT_STATUS_WITHDRAWN = 15,
    UNIT_STATUS_EXITED = 16,
    UNIT_STATUS_EMBARKED = 17,
    UNIT_STATUS_ELIMINATED = 18,
    UNIT_STATUS_TACTICAL_RESERVE_READY = 19,
    UNIT_STATUS_LOCAL_RESERVE_READY = 20,
    UNIT_STATUS_RAIL_TRANSPORT = 21,
    UNIT_STATUS_AIR_TRANSPORT = 22,
    UNIT_STATUS_SEA_TRANSPORT = 23,
    UNIT_STATUS_DIVIDED = 24,
    UNIT_STATUS_ATOMIC_ATTACK = 25,
    UNIT_STATUS_REORGANIZING = 26,
};
// One more than the last status, 26; it has to grow when a status is added.
inline constexpr int UNIT_STATUS_COUNT = 27;

enum loss_emphasis : uint32_t {
    LOSS_EMPHASIS_MINIMIZE = 0,
    LOSS_EMPHASIS_LIMIT = 1,
    LOSS_EMPHASIS_IGNORE = 2,
};

// Stored in formation_record::orders. The twelve values run from 0 without a gap, matching the
// twelve rows of formation_orders_names.
enum formation_orders : uint32_t {
    FORMATION_ORDERS_DEFEND = 0,
    FORMATION_ORDERS_ATTACK = 1,
    FORMATION_ORDERS_SECURE = 2,
    FORMATION_ORDERS_SCREEN = 3,
    FORMATION_ORDERS_STATIC = 4,
    FORMATION_ORDERS_WAIT = 5,
    FORMATION_ORDERS_HOLD = 6,
    FORMATION_ORDERS_DELAY = 7,
    FORMATION_ORDERS_INDEPENDENT = 8,
    FORMATION_ORDERS_FIXED = 9,
    FORMATION_ORDERS_RETREAT = 10,
    FORMATION_ORDERS_NONE = 11,
};

enum formation_status : uint32_t {
    FORMATION_STATUS_NONE = 0,
    FORMATION_STATUS_READY = 1,
    FORMATION_STATUS_REORGANIZING = 2,
    FORMATION_STATUS_IN_RESERVE = 3,
};

enum support_scope : uint32_t {
    SUPPORT_SCOPE_INTERNAL = 0,
    SUPPORT_SCOPE_ARMY = 1,
    SUPPORT_SCOPE_FORCE = 2,
    SUPPORT_SCOPE_FREE = 3,
};

// Rows are picked by the stored number, so a value read from a file must be checked against the
// row count first: 0..8 for a unit size, 0..2 for the loss emphasis, 0..11 for orders, 0..3 for
// the support scope.
extern const char unit_size_names[9][10];
extern const char loss_emphasis_names[3][17];
extern const char formation_orders_names[12][17];
extern const char support_scope_names[4][17];

// ---------------------------------------------------------------------------
// Map
// ---------------------------------------------------------------------------
enum terrain_kind : int {
    TERRAIN_OPEN = 0,
    TERRAIN_ARID = 1,
    TERRAIN_SAND = 2,
    TERRAIN_DUNES = 3,
    TERRAIN_BADLANDS = 4,
    TERRAIN_HILLS = 5,
    TERRAIN_MOUNTAINS = 6,
    TERRAIN_ALPINE = 7,
    TERRAIN_MARSH = 8,
    TERRAIN_FLOODED_MARSH = 9,
    TERRAIN_SHALLOW_WATER = 10,
    TERRAIN_DEEP_WATER = 11,
    TERRAIN_CROPLAND = 12,
    TERRAIN_BOCAGE = 13,
    TERRAIN_URBAN = 14,
    TERRAIN_DENSE_URBAN = 15,
    TERRAIN_URBAN_RUIN = 16,
    TERRAIN_DENSE_URBAN_RUIN = 17,
    TERRAIN_ROCKY = 18,
    TERRAIN_ESCARPMENT = 19,
    TERRAIN_MAJOR_ESCARPMENT = 20,
    TERRAIN_WADI = 21,
    TERRAIN_RIVER = 22,
    TERRAIN_SUPER_RIVER = 23,
    TERRAIN_CANAL = 24,
    TERRAIN_MAJOR_CANAL = 25,
    TERRAIN_EVERGREEN_FOREST = 26,
    TERRAIN_FOREST = 27,
    TERRAIN_LIGHT_WOODS = 28,
    TERRAIN_JUNGLE = 29,
    TERRAIN_FORTIFIED = 30,
    TERRAIN_ROAD = 31,
    TERRAIN_IMPROVED_ROAD = 32,
    TERRAIN_RAIL = 33,
    TERRAIN_BROKEN_RAIL = 34,
};
// Works as a loop bound over kinds. Such a loop may start at 0, since terrain(0) answers 0 instead
// of reading a byte.
inline constexpr int TERRAIN_KIND_COUNT = 35;  // 0 (open) and the 34 stored kinds

enum : uint8_t {
    // The sides go clockwise from north, one bit each, so the opposite side is three bits away: N
    // (1) faces S (8), NE (2) faces SW (16), SE (4) faces NW (32).
    HEXSIDE_N = 1,
    HEXSIDE_NE = 2,
    HEXSIDE_SE = 4,
    HEXSIDE_S = 8,
    HEXSIDE_SW = 16,
    HEXSIDE_NW = 32,
    HEXSIDE_ALL = 0x3f,
    // Lies above the six side bits, so it can be set or tested without disturbing them; a mask
    // with HEXSIDE_ALL removes it.
    TERRAIN_WHOLE_HEX = 0x40,
};

// hex_cell.flags
enum : uint8_t {
    // The eight flags use up the byte, so a further one would need room elsewhere in the record.
    HEX_ANCHORAGE = 1,
    HEX_AIRFIELD = 2,
    HEX_PEAK = 4,
    HEX_CONTAMINATED = 8,
    HEX_NON_PLAYABLE = 16,
    HEX_MUDDY = 32,
    HEX_SNOWY = 64,
    HEX_BRIDGE_DESTROYED = 128,
};

// hex_cell.conditions
enum : uint8_t {
    // A single bit tells two owners apart, so this byte has no state for a hex that belongs to
    // neither force.
    HEX_OWNER_FORCE2 = 1,
    HEX_HEAVY_PRECIPITATION = 2,
    HEX_LIGHT_PRECIPITATION = 4,
    HEX_FROZEN = 8,
    HEX_COLD = 16,
    HEX_WARM = 32,
    HEX_HOT = 64,
    HEX_WET_GROUND = 128,
};

// hex_cell.visibility
enum : uint8_t {
    // Each pair holds force 1 in the lower bit and force 2 in the next, so shifting a force 1 bit
    // left by one gives the force 2 bit. The playback recorder stores only the low four bits,
    // which are the units-seen and in-view pairs.
    HEX_UNITS_SEEN_F1 = 1,
    HEX_UNITS_SEEN_F2 = 2,
    HEX_IN_VIEW_F1 = 4,
    HEX_IN_VIEW_F2 = 8,
    HEX_SUPPLIED_F1 = 16,
    HEX_SUPPLIED_F2 = 32,
    HEX_REFUGEES_F1 = 64,
    HEX_REFUGEES_F2 = 128,
};

// hex_cell.turn_marks
enum : uint8_t {
    HEX_CAPTURED = 1,
    HEX_FOUGHT_F1 = 2,
    HEX_FOUGHT_F2 = 4,
};

// Made of single bytes only, so the compiler adds no padding and the odd size of 47 holds in
// arrays as well. A wider field would bring alignment gaps and change the stride of stored map
// cells.
struct hex_cell {
    uint8_t interdiction;
    // Kind k sits at index k - 1. With the interdiction byte in front, its offset in the record is
    // k itself: forest, kind 27, is index 26 and byte 27.
    uint8_t terrain_bytes[34];  // stored kinds 1..34; read through terrain(kind)
    uint8_t shore[2];           // [0] shallow, [1] deep
    uint8_t entrenchment;
    uint8_t flags;
    uint8_t conditions;
    uint8_t visibility;
    uint8_t turn_marks;
    uint8_t supply_reach;
    uint8_t border_sides;
    uint8_t objective_value;
    uint8_t extra_distance;
    uint8_t scratch;

    // Feature byte of a stored terrain kind (1..34); kind 0 (open) has no byte.
    uint8_t terrain(int kind) const { return kind >= 1 && kind <= 34 ? terrain_bytes[kind - 1] : 0; }
    // Replaces the whole byte rather than adding sides. To add HEXSIDE_S to a byte holding
    // HEXSIDE_N, read it first and write 1 | 8 = 9. Kind 0 and kinds above 34 are ignored without
    // a sign to the caller.
    void set_terrain(int kind, uint8_t mask)
    {
        if (kind >= 1 && kind <= 34)
            terrain_bytes[kind - 1] = mask;
    }
};

// ---------------------------------------------------------------------------
// Calendar and environment
// ---------------------------------------------------------------------------
struct calendar_block {
    int32_t turn_length;  // 0 half day, 1 day, 2 half week, 3 week
    int32_t start_half;   // 0 AM, 1 PM
    int32_t start_day;    // 0-based
    int32_t start_month;  // 0-based
    // An offset, not a full year: 0 stands for 1901 and 38 for 1939.
    int32_t start_year;   // years after 1901
    int32_t current_turn;
    int32_t last_turn;
};

enum : int32_t {
    TURN_LENGTH_HALF_DAY = 0,
    TURN_LENGTH_FULL_DAY = 1,
    TURN_LENGTH_HALF_WEEK = 2,
    TURN_LENGTH_FULL_WEEK = 3,
};

struct environment_block {
    int32_t hex_scale;  // 0..6
    int32_t climate;
    int32_t precipitation;
    int32_t start_temperature;
    // Only the second and third zones store a start. The 999 lies beyond every map row, so a "row
    // >= first row" test is never true for an unused zone.
    int32_t zone_first_row[2];  // first rows of zones 2 and 3; 999 = not used
};

enum : int32_t { CLIMATE_NORTHERN = 0, CLIMATE_SOUTHERN = 1, CLIMATE_EQUATORIAL = 2 };
// The scale runs from wettest to driest, so a larger number means less precipitation. Comparisons
// go the opposite way from the temperature scale below.
enum : int32_t {
    PRECIPITATION_HEAVY = 0,
    PRECIPITATION_MODERATE = 1,
    PRECIPITATION_LIGHT = 2,
    PRECIPITATION_OCCASIONAL = 3,
    PRECIPITATION_NONE = 4,
};
// Rises from coldest to hottest, while the digit in the frozen names falls: FROZEN3 is 0 and
// FROZEN1 is 2. "At most TEMPERATURE_FROZEN1" therefore covers the three frozen levels.
enum : int32_t {
    TEMPERATURE_FROZEN3 = 0,
    TEMPERATURE_FROZEN2 = 1,
    TEMPERATURE_FROZEN1 = 2,
    TEMPERATURE_COLD = 3,
    TEMPERATURE_COOL = 4,
    TEMPERATURE_TEMPERATE = 5,
    TEMPERATURE_WARM = 6,
    TEMPERATURE_HOT = 7,
};
enum : int32_t { SKY_FAIR = 0, SKY_HAZY = 1, SKY_OVERCAST = 2 };
// Steady is 1, so a zeroed value reads as cooling and not as no change.
enum : int32_t { FRONT_COOLING = 0, FRONT_STEADY = 1, FRONT_WARMING = 2 };

struct weather_zone {
    int32_t precipitation;
    int32_t temperature;
    int32_t sky;
};

struct weather_front {
    // Zero is a real direction here. A front that does not move has to hold 8, and clearing the
    // record would point it north.
    int32_t direction;  // compass code: 0 north, 4 south, 8 stationary
    int32_t trend;
};

// ---------------------------------------------------------------------------
// Scenario side tables
// ---------------------------------------------------------------------------
inline constexpr int SUPPLY_POINTS_PER_FORCE = 36;
inline constexpr int PLACE_NAME_COUNT = 800;
// One past the last name index, 799, so it must not be used to index the table.
inline constexpr int NO_PLACE_NAME = 800;
inline constexpr int NEWS_LINE_COUNT = 500;
inline constexpr int GAME_OPTION_COUNT = 6;

struct supply_point {
    int32_t x;  // 999 = unused
    int32_t y;
    int32_t spare;
};

struct place_name {
    int32_t x;  // 999 = free
    int32_t y;
    char name[28];
};

struct replacement_entry {
    int32_t on_hand;
    int32_t rate;
    int32_t begin_turn;
    // Here 999 is a turn number and not a hex; it only shares its value with NO_LOCATION.
    int32_t end_turn;  // 999 = no end
    int32_t assigned;
};

struct news_line {
    char text[132];
};

// Positions in a list of GAME_OPTION_COUNT (6) options, not bits; they cannot be combined with OR.
enum : int {
    OPTION_COMMAND_CONTROL = 0,
    OPTION_SCENARIO_VARIABILITY = 1,
    OPTION_FOG_OF_WAR = 2,
    OPTION_ENVIRONMENT = 3,
    OPTION_DETAILED_COMBAT_REPORTS = 4,
    OPTION_ACTIVE_DISENGAGEMENT = 5,
};

// ---------------------------------------------------------------------------
// File header, extension and session
// ---------------------------------------------------------------------------
enum : int {
    SCENARIO_KIND_SCENARIO = 0,
    SCENARIO_KIND_SAVED_GAME = 1,
    SCENARIO_KIND_NEW_GAME = 2,
    SCENARIO_KIND_PBEM = 3,
};

enum : int32_t {
    // The codes start well above 0, so a zeroed session block matches none of these modes. The
    // playback recorder does nothing unless the mode is PLAY_MODE_PBEM.
    PLAY_MODE_COMPUTER_FORCE1 = 117,
    PLAY_MODE_COMPUTER_FORCE2 = 118,
    PLAY_MODE_COMPUTER_BOTH = 119,
    PLAY_MODE_HOTSEAT = 120,
    PLAY_MODE_PBEM = 121,
};

// A separate numbering from the play modes. Subtracting 117 from a play mode fits the first two,
// but PLAY_MODE_COMPUTER_BOTH would give 2, which is COMPUTER_NEITHER here.
enum : int32_t {
    COMPUTER_FORCE1 = 0,
    COMPUTER_FORCE2 = 1,
    COMPUTER_NEITHER = 2,
    COMPUTER_BOTH = 3,
};

inline constexpr int SCENARIO_FORMAT_VERSION = 45;

struct scenario_header {
    char magic[20];
    char title[264];
    int32_t version;
    int32_t complete;
    char briefing[8192];
    char outcome_text[3][8192];
    int32_t first_force;
    char force_name[2][17];
    // Spells out the two bytes that would otherwise be hidden padding: the names end at 33098 and
    // the record must end on a multiple of 4. Being named, they can be kept as found.
    uint8_t padding[2];
};

struct scenario_extension {
    char filler0[132];
    int32_t not_loadable;
    char filler1[132];
    int32_t spare0;
    char filler2[132];
    int32_t spare1[7];
    char spare_text[132];
    char filler3[132];
};

struct session_block {
    int32_t spare;
    int32_t play_mode;
    int32_t pbem_phase;
    int32_t is_pbem;
    char fixed_text[92];
    uint8_t reserved[40];
    // Each row has the type pbem_password_field. Once sealed it is binary data that may contain
    // zeros and has no terminator, so string functions do not apply until the marker has been
    // tested.
    char pbem_password[2][17];
    uint8_t padding[2];
    int32_t password_chosen[2];
};

// ---------------------------------------------------------------------------
// Events, playback, routes
// ---------------------------------------------------------------------------
inline constexpr int EVENT_COUNT = 500;
// One past the last event index, 499.
inline constexpr int NO_EVENT = 500;

struct event_record {
    int32_t trigger;
    int32_t x;
    int32_t y;
    int32_t value;
    int32_t trigger_event;
    int32_t turn;
    int32_t probability;
    int32_t variability;
    int32_t state;
    int32_t effect;
    int32_t saved_trigger;
    int32_t saved_turn;
    char news[132];
};

// One entry more than PLAYBACK_MAX_EVENTS, so that a full record still has a place for its end
// marker.
inline constexpr int PLAYBACK_CAPACITY = 20000;
inline constexpr int PLAYBACK_MAX_EVENTS = 19999;
// Equal to the low byte of NO_LOCATION. Column or row 231 has the same byte, which is why the
// entry carries a flag to tell a real 231 from no hex.
inline constexpr uint8_t PLAYBACK_NO_HEX = 231;

struct playback_entry {
    uint8_t type;
    // The first byte holds the coordinate flags, two bits for each of the four coordinates, so
    // none of its bits is free. The three bytes also bring the unit field to a multiple of 4.
    uint8_t padding0[3];
    uint32_t unit;
    uint8_t sound;
    uint8_t from_visibility;
    uint8_t from_x;
    uint8_t from_y;
    uint8_t to_visibility;
    uint8_t to_x;
    uint8_t to_y;
    uint8_t padding1;
    uint32_t other_unit;
};

// Five more than ROUTE_MAX_STEPS, which leaves room for the entry with x = 999 that closes a route
// of full length.
inline constexpr int ROUTE_CAPACITY = 429;
inline constexpr int ROUTE_MAX_STEPS = 424;
inline constexpr int ROUTE_ENEMY_HEX = 254;
inline constexpr int ROUTE_IMPASSABLE = 255;

struct route_step {
    int32_t x;  // 999 = end of the route
    int32_t y;
    int32_t cost;
};

// ---------------------------------------------------------------------------
// Layout checks: every size and the offsets the formats quote.
// ---------------------------------------------------------------------------
template <class T>
inline constexpr bool is_record_v = std::is_trivially_copyable_v<T>&& std::is_standard_layout_v<T>;

// Trivially copyable permits moving a record to and from raw bytes with memcpy; standard layout
// makes the offsetof checks below well defined. A virtual method or a std::string member would
// fail here.
static_assert(sizeof(equipment_slot) == 12 && is_record_v<equipment_slot>);
// 20 name bytes + 24 * 12 for equipment + 18 * 4 for the remaining fields = 380.
static_assert(sizeof(unit_record) == 380 && is_record_v<unit_record>);
static_assert(offsetof(unit_record, equipment) == 0x014);
static_assert(offsetof(unit_record, flags) == 0x134);
static_assert(offsetof(unit_record, icon) == 0x138);
static_assert(offsetof(unit_record, size) == 0x13c);
static_assert(offsetof(unit_record, movement_left) == 0x140);
static_assert(offsetof(unit_record, proficiency) == 0x144);
static_assert(offsetof(unit_record, readiness) == 0x148);
static_assert(offsetof(unit_record, supply) == 0x14c);
static_assert(offsetof(unit_record, saved_movement) == 0x150);
static_assert(offsetof(unit_record, next_in_hex) == 0x154);
static_assert(offsetof(unit_record, x) == 0x158);
static_assert(offsetof(unit_record, y) == 0x15c);
static_assert(offsetof(unit_record, status) == 0x160);
static_assert(offsetof(unit_record, entry_turn) == 0x164);
static_assert(offsetof(unit_record, target_x) == 0x168);
static_assert(offsetof(unit_record, target_y) == 0x16c);
static_assert(offsetof(unit_record, emphasis) == 0x170);
static_assert(offsetof(unit_record, movement_full) == 0x174);
static_assert(offsetof(unit_record, parent) == 0x178);

static_assert(sizeof(formation_objective) == 12 && is_record_v<formation_objective>);
// 20 + 32 * 4 + 7 * 4 + 39 * 12 + 6 * 4 = 668. Changing either slot count shifts what follows it,
// so the matching offset check fails as well.
static_assert(sizeof(formation_record) == 668 && is_record_v<formation_record>);
static_assert(offsetof(formation_record, units) == 0x014);
static_assert(offsetof(formation_record, proficiency) == 0x094);
static_assert(offsetof(formation_record, supply) == 0x098);
static_assert(offsetof(formation_record, support_scope) == 0x09c);
static_assert(offsetof(formation_record, status) == 0x0a0);
static_assert(offsetof(formation_record, orders) == 0x0a4);
static_assert(offsetof(formation_record, emphasis) == 0x0a8);
static_assert(offsetof(formation_record, activation_turn) == 0x0ac);
static_assert(offsetof(formation_record, objectives) == 0x0b0);
static_assert(offsetof(formation_record, reserved) == 0x284);

static_assert(sizeof(force_record) == 64 && is_record_v<force_record>);
static_assert(offsetof(force_record, alt_name) == 0x11);
static_assert(offsetof(force_record, reserved) == 0x22);
static_assert(offsetof(force_record, proficiency) == 0x34);
static_assert(offsetof(force_record, supply) == 0x38);
static_assert(offsetof(force_record, flag) == 0x3c);
static_assert(sizeof(transport_capacity) == 8);

// 1 interdiction byte + 34 terrain + 2 shore + 10 single bytes = 47.
static_assert(sizeof(hex_cell) == 47 && is_record_v<hex_cell>);
static_assert(offsetof(hex_cell, terrain_bytes) == 1);
static_assert(offsetof(hex_cell, shore) == 35);
static_assert(offsetof(hex_cell, entrenchment) == 37);
static_assert(offsetof(hex_cell, flags) == 38);
static_assert(offsetof(hex_cell, conditions) == 39);
static_assert(offsetof(hex_cell, visibility) == 40);
static_assert(offsetof(hex_cell, turn_marks) == 41);
static_assert(offsetof(hex_cell, supply_reach) == 42);
static_assert(offsetof(hex_cell, border_sides) == 43);
static_assert(offsetof(hex_cell, objective_value) == 44);
static_assert(offsetof(hex_cell, extra_distance) == 45);
static_assert(offsetof(hex_cell, scratch) == 46);

static_assert(sizeof(calendar_block) == 28 && is_record_v<calendar_block>);
static_assert(sizeof(environment_block) == 24 && is_record_v<environment_block>);
static_assert(offsetof(environment_block, zone_first_row) == 16);
static_assert(sizeof(weather_zone) == 12 && sizeof(weather_front) == 8);

static_assert(sizeof(supply_point) == 12 && sizeof(place_name) == 36);
static_assert(offsetof(place_name, name) == 8);
static_assert(sizeof(replacement_entry) == 20 && sizeof(news_line) == 132);

// The four texts of 8192 bytes make up most of it: 292 + 4 * 8192 = 33060, then 4 for first_force,
// 34 for the names and 2 for padding.
static_assert(sizeof(scenario_header) == 33100 && is_record_v<scenario_header>);
static_assert(offsetof(scenario_header, title) == 20);
static_assert(offsetof(scenario_header, version) == 284);
static_assert(offsetof(scenario_header, complete) == 288);
static_assert(offsetof(scenario_header, briefing) == 292);
static_assert(offsetof(scenario_header, outcome_text) == 8484);
static_assert(offsetof(scenario_header, first_force) == 33060);
static_assert(offsetof(scenario_header, force_name) == 33064);
static_assert(offsetof(scenario_header, padding) == 33098);

static_assert(sizeof(scenario_extension) == 696 && is_record_v<scenario_extension>);
static_assert(offsetof(scenario_extension, not_loadable) == 132);
static_assert(offsetof(scenario_extension, filler1) == 136);
static_assert(offsetof(scenario_extension, spare0) == 268);
static_assert(offsetof(scenario_extension, filler2) == 272);
static_assert(offsetof(scenario_extension, spare1) == 404);
static_assert(offsetof(scenario_extension, spare_text) == 432);
static_assert(offsetof(scenario_extension, filler3) == 564);

// The password rows end at 148 + 2 * 17 = 182; two padding bytes bring password_chosen to 184, and
// its 8 bytes close the record at 192.
static_assert(sizeof(session_block) == 192 && is_record_v<session_block>);
static_assert(offsetof(session_block, play_mode) == 4);
static_assert(offsetof(session_block, pbem_phase) == 8);
static_assert(offsetof(session_block, is_pbem) == 12);
static_assert(offsetof(session_block, fixed_text) == 16);
static_assert(offsetof(session_block, reserved) == 108);
static_assert(offsetof(session_block, pbem_password) == 148);
static_assert(offsetof(session_block, padding) == 182);
static_assert(offsetof(session_block, password_chosen) == 184);

// Twelve integers take 48 bytes, and the news text of 132 follows them directly.
static_assert(sizeof(event_record) == 180 && is_record_v<event_record>);
static_assert(offsetof(event_record, saved_trigger) == 40);
static_assert(offsetof(event_record, saved_turn) == 44);
static_assert(offsetof(event_record, news) == 48);

// 4 bytes for type and padding, 4 for the unit, 8 single bytes from sound to padding1 and 4 for
// the other unit.
static_assert(sizeof(playback_entry) == 20 && is_record_v<playback_entry>);
static_assert(offsetof(playback_entry, unit) == 4);
static_assert(offsetof(playback_entry, sound) == 8);
static_assert(offsetof(playback_entry, from_visibility) == 9);
static_assert(offsetof(playback_entry, to_visibility) == 12);
static_assert(offsetof(playback_entry, other_unit) == 16);

static_assert(sizeof(route_step) == 12 && is_record_v<route_step>);
