/*
 * Answers questions about equipment entries from their flags: validity, reach, icon position,
 * movement class and fit with a unit. Most functions take any index and fall back to a neutral
 * answer when it is outside the table.
 */
#include "world/equipment.h"

#include "world/unit_types.h"
#include "world/world.h"

int is_equipment_type_valid(int id)
{
    return id >= 0 && id < EQUIPMENT_TYPE_COUNT && !(equipment_types[id].flags & EQUIPMENT_FLAG_HEADER);
}

int get_equipment_range_hexes(const World& w, int id)
{
    if (id < 0 || id >= EQUIPMENT_TYPE_COUNT || !(equipment_types[id].flags & EQUIPMENT_FLAG_RANGE))
        return 1;
    const int r = equipment_types[id].range_km;
    switch (w.environment.hex_scale) {
    // Doubling first keeps the 2.5 km division in integers: 12 km gives 24 / 5 + 1 = 5 hexes. The
    // added 1 means reach is at least one hex.
    case 0: return 2 * r / 5 + 1;
    case 1: return r / 5 + 1;
    case 2: return r / 10 + 1;
    case 3: return r / 15 + 1;
    case 4: return r / 20 + 1;
    case 5: return r / 25 + 1;
    default: return r / 50 + 1;
    }
}

void get_equipment_icon_cell(int id, int& x, int& y)
{
    x = y = 0;
    if (!is_equipment_type_valid(id))
        return;
    // The sheet has 15 icons per 48-pixel column, stacked in pairs 23 pixels high with the odd one
    // 11 lower. Icon 37 is column 2, place 7: x = 96, y = 3 * 23 + 11 = 80.
    const int icon = int(equipment_types[id].icon);
    x = icon / 15 * 48;
    y = icon % 15 / 2 * 23 + icon % 15 % 2 * 11;
}

int get_equipment_class(int id)
{
    if (id < 0 || id >= EQUIPMENT_TYPE_COUNT)
        return MOVEMENT_CLASS_NONE;
    return get_equipment_class_of_flags(equipment_types[id].flags);
}

// The first match wins, so the order matters: a carrier-based aircraft must be caught before the
// general aircraft test.
int get_equipment_class_of_flags(uint32_t f)
{
    if (f & EQUIPMENT_FLAG_RIVERINE)
        return MOVEMENT_CLASS_RIVERINE;
    if (f & EQUIPMENT_FLAG_CARRIER_BASED)
        return MOVEMENT_CLASS_CARRIER_AIR;
    if (f & EQUIPMENT_FLAGS_AIRCRAFT)
        return MOVEMENT_CLASS_AIR;
    if (f & EQUIPMENT_FLAGS_SHIP)
        return MOVEMENT_CLASS_NAVAL;
    if (f & EQUIPMENT_FLAG_MOTORIZED_SLOW)
        return MOVEMENT_CLASS_MOTORIZED_SLOW;
    if (f & EQUIPMENT_FLAG_MOTORIZED_FAST)
        return MOVEMENT_CLASS_MOTORIZED_FAST;
    if (f & EQUIPMENT_FLAG_MOTORIZED)
        return MOVEMENT_CLASS_MOTORIZED;
    if (f & EQUIPMENT_FLAG_NEEDS_TRANSPORT)
        return MOVEMENT_CLASS_NEEDS_TRANSPORT;
    return MOVEMENT_CLASS_FOOT;
}

int is_equipment_compatible(const World& w, int id, int unit)
{
    const int e = get_equipment_class(id);
    const int u = get_unit_class(w, unit);
    // A unit without a class takes anything, and classes below MOVEMENT_CLASS_NAVAL mix freely.
    // Otherwise both classes must be equal.
    if (u == MOVEMENT_CLASS_NONE || (e < MOVEMENT_CLASS_NAVAL && u < MOVEMENT_CLASS_NAVAL))
        return 1;
    return e == u;
}
