// The built-in equipment table: 691 weapon-system entries under 16 category
// headers. Unit slots and every stored file refer to entries by index, so the
// order of the table is part of the file formats.
#pragma once

#include <cstdint>

#include "world/records.h"

struct World;

struct equipment_type {
    uint32_t picture_3d;  // 0..211, into equipment_3d_picture_names
    char name[24];        // code page 437
    uint32_t icon;        // 0..259, the cell in the equipment sheet
    char origin[24];      // "Common equipment" or "<country> - <year>"
    uint32_t flags;       // EQUIPMENT_FLAG_*
    int32_t anti_armor;
    int32_t anti_personnel;
    int32_t anti_air;
    int32_t defense;
    int32_t range_km;  // with EQUIPMENT_FLAG_RANGE
};
static_assert(sizeof(equipment_type) == 80 && is_record_v<equipment_type>);
static_assert(offsetof(equipment_type, icon) == 0x1c && offsetof(equipment_type, origin) == 0x20);
static_assert(offsetof(equipment_type, flags) == 0x38 && offsetof(equipment_type, range_km) == 0x4c);

enum : uint32_t {
    EQUIPMENT_FLAG_HEADER = 0x1,
    EQUIPMENT_FLAG_ARMORED = 0x2,
    EQUIPMENT_FLAG_ACTIVE = 0x4,  // aircraft: a fighter
    EQUIPMENT_FLAG_RECON = 0x8,
    EQUIPMENT_FLAG_NEEDS_TRANSPORT = 0x10,
    EQUIPMENT_FLAG_ENGINEER = 0x20,
    EQUIPMENT_FLAG_MOUNTED = 0x40,
    EQUIPMENT_FLAG_FIXED = 0x80,
    EQUIPMENT_FLAG_TRANSPORT = 0x100,
    EQUIPMENT_FLAG_SLOW = 0x200,
    EQUIPMENT_FLAG_MOTORIZED = 0x400,
    EQUIPMENT_FLAG_UNUSED_11 = 0x800,  // never set, never read
    EQUIPMENT_FLAG_HIGH_AA = 0x1000,
    EQUIPMENT_FLAG_RANGE = 0x2000,
    EQUIPMENT_FLAG_SMALL_WARSHIP = 0x4000,
    EQUIPMENT_FLAG_WARSHIP = 0x8000,
    EQUIPMENT_FLAG_LARGE_WARSHIP = 0x10000,
    EQUIPMENT_FLAG_CARRIER = 0x20000,
    EQUIPMENT_FLAG_AIRCRAFT_LOW = 0x40000,
    EQUIPMENT_FLAG_AIRCRAFT_HIGH = 0x80000,
    EQUIPMENT_FLAG_AMPHIBIOUS = 0x100000,
    EQUIPMENT_FLAG_CARRIER_BASED = 0x200000,
    EQUIPMENT_FLAG_RIVERINE = 0x400000,
    EQUIPMENT_FLAG_RAIL_REPAIR = 0x800000,
    EQUIPMENT_FLAG_NIGHT = 0x1000000,
    EQUIPMENT_FLAG_ANTI_SHIPPING = 0x2000000,
    EQUIPMENT_FLAG_ATOMIC = 0x4000000,
    EQUIPMENT_FLAG_BRIDGING = 0x8000000,
    EQUIPMENT_FLAG_RAIL_BOUND = 0x10000000,
    EQUIPMENT_FLAG_HEAVY_FIXED = 0x20000000,
    EQUIPMENT_FLAG_MOTORIZED_SLOW = 0x40000000,
    EQUIPMENT_FLAG_MOTORIZED_FAST = 0x80000000,

    EQUIPMENT_FLAGS_AIRCRAFT = 0xc0000,
    EQUIPMENT_FLAGS_SHIP = 0x3c000,
    EQUIPMENT_FLAGS_MOTORIZED = 0xc0000400,
};

inline constexpr int EQUIPMENT_PICTURE_COUNT = 212;
inline constexpr int EQUIPMENT_ICON_COUNT = 260;

// Generated at build time from data/equipment.csv.
extern const equipment_type equipment_types[EQUIPMENT_TYPE_COUNT];
extern const char equipment_3d_picture_names[EQUIPMENT_PICTURE_COUNT][7];

// 1 for an index 0..690 that is not a category header.
int is_equipment_type_valid(int id);
// Reach in hexes at the scenario's hex scale; 1 without a range.
int get_equipment_range_hexes(const World& w, int id);
// Top-left pixel of the entry's list icon in the equipment sheet; (0, 0) for an invalid id.
void get_equipment_icon_cell(int id, int& x, int& y);
// Movement class of an entry (14 for an index outside 0..690).
int get_equipment_class(int id);
// The movement class a set of equipment flags gives.
int get_equipment_class_of_flags(uint32_t flags);
// 1 when the equipment may join the unit.
int is_equipment_compatible(const World& w, int id, int unit);
// Flags of a slot's type, 0 for a type outside 0..690.
inline uint32_t equipment_flags(uint32_t type)
{
    return type < uint32_t(EQUIPMENT_TYPE_COUNT) ? equipment_types[type].flags : 0;
}
