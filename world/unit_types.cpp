/*
 * Answers what a unit is, from two independent sources. The type comes from the icon word and
 * feeds the predicates; the movement class comes mainly from the equipment slots and the transport
 * status. The two can disagree: `is_air_unit` goes by the icon, `is_air_class_unit` by the class.
 * Most predicates go through `defined_type`, whose -1 for a record not in use matches no type list
 * or range, so they answer 0 without a check of their own. Nothing here changes the world.
 */
#include "world/unit_types.h"

#include <initializer_list>

#include "world/calendar.h"
#include "world/equipment.h"
#include "world/map.h"
#include "world/oob.h"

// Indexed by unit type, so the order is fixed by the type numbers used below; unused numbers keep
// an empty entry to hold the later ones in place. Names may repeat, so a name does not identify a
// type. An entry has room for 18 characters and the terminator, which "Parachute Antitank" fills
// exactly.
const char unit_type_names[UNIT_TYPE_COUNT][19] = {
    "Headquarters",
    "Headquarters",
    "Kampfgruppe",
    "Tank",
    "Mechanized",
    "Armored Cavalry",
    "Assault Gun",
    "Armored Artillery",
    "Armored Antitank",
    "Armored Recon",
    "Infantry",
    "Infantry Hvy Wpns",
    "Machine Gun",
    "Cavalry",
    "Antitank",
    "Antitank",
    "Artillery",
    "Horse Artillery",
    "Inf Artillery",
    "Rocket Artillery",
    "Anti Aircraft",
    "Motor Infantry",
    "Hvy Motor Infantry",
    "Motor Cavalry",
    "Motorcycle",
    "Motor Antitank",
    "Motor Antitank",
    "Motor Artillery",
    "Motor Rocket",
    "Motor Anti Air",
    "Mountain Infantry",
    "Mountain Hvy Wpns",
    "Mountain Cav",
    "Mountain Hvy Cav",
    "Parachute",
    "Parachute Antitank",
    "Parachute Infantry",
    "Parachute Hvy Wpns",
    "Airborne Recon",
    "Airborne Antitank",
    "Air",
    "Fighter",
    "Fighter Bomber",
    "Light Bomber",
    "Medium Bomber",
    "Heavy Bomber",
    "Naval Fighter",
    "Naval Attack",
    "Naval Bomber",
    "Glider Tank",
    "Glider Infantry",
    "Glider Hvy Wpns",
    "Glider Artillery",
    "Glider Recon",
    "Glider Antitank",
    "Engineer",
    "Airborne Engineer",
    "Armored Engineer",
    "Amphibious Armor",
    "Special Forces",
    "Marine Infantry",
    "Chemical Artillery",
    "Coastal Artillery",
    "Coastal Artillery",
    "Amphibious",
    "Naval Task Force",
    "Fighter",
    "Fighter Bomber",
    "Light Bomber",
    "Heavy Bomber",
    "Jet Fighter",
    "Jet Bomber",
    "Jet Heavy Bomber",
    "Heavy Naval",
    "Medium Naval",
    "Light Naval",
    "Light Naval",
    "Carrier Naval",
    "Armored Train",
    "Fixed Artillery",
    "Rail Artillery",
    "Military Police",
    "Transport",
    "Irregular",
    "Ferry Engineer",
    "Amphib Transport",
    "Bicycle",
    "Ski",
    "Combat Command A",
    "Combat Command B",
    "Combat Command C",
    "Combat Command R",
    "Task Force",
    "Railroad Repair",
    "Hvy Antitank",
    "Border",
    "Battlegroup",
    "Security",
    "Hvy Armor",
    "Reserve",
    "Transport",
    "",
    "Motor Machinegun",
    "Amored Hvy Arty",
    "Motor Engineer",
    "Hvy Artillery",
    "Mortar",
    "Hvy Mortar",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "(Embarked Naval)",
    "(Embarked Rail)",
    "(Embarked Air)",
};

namespace {

// Checks only the index range, not whether the record is in use.
bool valid_unit(int unit) { return unit >= 0 && unit < MAX_UNITS; }

bool type_in(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

// The type of a record in use, else -1.
int defined_type(const World& w, int unit) { return is_unit_defined(w, unit) ? get_unit_type(w, unit) : -1; }

bool is_artillery_type(int t)
{
    // Armored artillery (7) and coastal artillery (62, 63) are not in this set;
    // `is_bombarding_unit` adds 7 itself.
    return (t >= 16 && t <= 19) || type_in(t, {27, 28, 39, 52, 61, 79, 80, 103, 105, 106, 107});
}
bool is_naval_type(int t) { return t == 65 || (t >= 73 && t <= 77); }
bool is_air_type(int t) { return (t >= 40 && t <= 48) || (t >= 66 && t <= 72); }
bool is_armor_type(int t) { return type_in(t, {3, 5, 23, 35, 49, 58, 94, 98}); }
// Ground is whatever is neither air nor naval, so each type 0..127 falls in exactly one of the
// three sets. Unnamed types from 78 up count as ground. The lower bound of 0 keeps -1 out.
bool is_ground_type(int t) { return (t >= 0 && t < 40) || (t >= 49 && t <= 64) || t >= 78; }
// Headquarters (0 and 1) count as airborne here; `is_airborne_unit` can still rule a single unit
// out by its flag.
bool is_airborne_type(int t) { return (t >= 49 && t <= 54) || (t >= 34 && t <= 39) || type_in(t, {56, 0, 1}); }

}  // namespace

int get_unit_type(const World& w, int unit)
{
    if (!valid_unit(unit))
        return -1;
    // The icon word carries more than the type: 259 gives 259 % 128 = 3, a tank. The remainder
    // keeps the sign of the icon, so -5 stays -5 and the next line turns it into -1, which keeps
    // it from being used as a table index.
    const int type = int32_t(w.units[unit].icon) % UNIT_TYPE_COUNT;
    return type < 0 ? -1 : type;
}

// ---------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------
int has_fixed_weapons(const World& w, int unit, int all)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    // Passing no location as the target reduces the coastal test to the unit's type. These types
    // count as wholly fixed whatever equipment they hold.
    if (all == 1 &&
        (can_coastal_artillery_fire_at(w, unit, NO_LOCATION, NO_LOCATION) || is_fixed_artillery_unit(w, unit)))
        return 1;
    // Only the presence of each kind matters, not the counts. A unit with 10 fixed guns and 1
    // other item gives 1 for `all` = 0 and 0 for `all` = 1; a unit with no valid items gives 0 for
    // both.
    bool fixed = false, other = false;
    for (const equipment_slot& s : w.units[unit].equipment) {
        if (s.count == 0 || !is_equipment_type_valid(int(s.type)))
            continue;
        if (equipment_types[s.type].flags & EQUIPMENT_FLAG_FIXED)
            fixed = true;
        else
            other = true;
    }
    if (!fixed)
        return 0;
    if (!other)
        return 1;
    return all == 0;
}

// The tests run from strongest to weakest and the first match wins: not alive, wholly fixed, rail
// type, transport status, a deciding equipment item, then the balance of slow and motorized items.
// Changing the order changes results: a wholly fixed unit on rail transport is still fixed.
int get_unit_class(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return MOVEMENT_CLASS_NONE;
    if (has_fixed_weapons(w, unit, 1))
        return MOVEMENT_CLASS_FIXED;
    if (is_rail_unit(w, unit))
        return MOVEMENT_CLASS_RAIL;
    const unit_record& u = w.units[unit];
    // Transport status comes before the equipment, so an embarked unit moves as its carrier does,
    // whatever it holds.
    switch (u.status) {
    case UNIT_STATUS_RAIL_TRANSPORT: return MOVEMENT_CLASS_RAIL;
    case UNIT_STATUS_AIR_TRANSPORT: return MOVEMENT_CLASS_AIR_TRANSPORT;
    case UNIT_STATUS_SEA_TRANSPORT: return MOVEMENT_CLASS_SEA_TRANSPORT;
    default: break;
    }
    for (const equipment_slot& s : u.equipment) {
        if (s.count == 0 || s.type >= uint32_t(EQUIPMENT_TYPE_COUNT))
            continue;
        // The first riverine, carrier, air or naval item decides.
        const int c = get_equipment_class_of_flags(equipment_types[s.type].flags);
        if (c == MOVEMENT_CLASS_RIVERINE || c == MOVEMENT_CLASS_CARRIER_AIR || c == MOVEMENT_CLASS_AIR ||
            c == MOVEMENT_CLASS_NAVAL)
            return c;
    }
    // Item counts are at most 24 x 2^32: sum in 64 bits.
    int64_t horse_transport = 0, motor_transport = 0, needs = 0, slow = 0, mounted = 0, motor = 0;
    for (const equipment_slot& s : u.equipment) {
        if (s.count == 0 || s.type >= uint32_t(EQUIPMENT_TYPE_COUNT))
            continue;
        const uint32_t f = equipment_types[s.type].flags;
        const int64_t n = s.count;
        // Each item is counted under the first matching branch, so one flagged both as needing
        // transport and as slow counts only in `needs`. Items that match no branch are left out of
        // the balance. Only a transport item can add to two sums, when it carries both the mounted
        // and a motorized flag.
        if (f & EQUIPMENT_FLAG_TRANSPORT) {
            if (f & EQUIPMENT_FLAG_MOUNTED)
                horse_transport += n;
            if (f & EQUIPMENT_FLAGS_MOTORIZED)
                motor_transport += n;
        } else if (f & EQUIPMENT_FLAG_NEEDS_TRANSPORT) {
            needs += n;
        } else if (f & EQUIPMENT_FLAG_SLOW) {
            slow += n;
        } else if (f & EQUIPMENT_FLAG_MOUNTED) {
            mounted += n;
        } else if (f & EQUIPMENT_FLAGS_MOTORIZED) {
            motor += n;
        }
    }
    // One mounted or transport item of either kind is enough to avoid this class; the number of
    // items to be moved is not weighed against it. From here on `needs` plays no part.
    if (needs > 0 && mounted == 0 && motor_transport == 0 && horse_transport == 0)
        return MOVEMENT_CLASS_NEEDS_TRANSPORT;
    // The divisions round down. With a = 10, m = 5 is motorized, m = 2 is part motorized (10 / 4 =
    // 2) and m = 1 is foot. With a = 0 the first test holds even for m = 0, so a unit without
    // counted items is motorized.
    const int64_t a = horse_transport + slow + mounted;
    const int64_t m = motor + motor_transport;
    if (m >= a / 2)
        return MOVEMENT_CLASS_MOTORIZED;
    if (m >= a / 4)
        return MOVEMENT_CLASS_PART_MOTORIZED;
    return MOVEMENT_CLASS_FOOT;
}

// Folds the classes into fewer groups: carrier air joins air, while riverine, rail and the two
// transports stay themselves. Everything else becomes foot, including fixed units and the class of
// a unit that is not alive. The range test relies on the enum's order, 10 to 13.
int get_unit_move_group(const World& w, int unit)
{
    const int c = get_unit_class(w, unit);
    if (c == MOVEMENT_CLASS_NAVAL)
        return MOVEMENT_CLASS_NAVAL;
    if (c == MOVEMENT_CLASS_AIR || c == MOVEMENT_CLASS_CARRIER_AIR)
        return MOVEMENT_CLASS_AIR;
    if (c >= MOVEMENT_CLASS_RIVERINE && c <= MOVEMENT_CLASS_SEA_TRANSPORT)
        return c;
    return MOVEMENT_CLASS_FOOT;
}

int is_air_class_unit(const World& w, int unit)
{
    // An air unit under rail, air or sea transport is not in this group, because the status
    // decides its class first.
    const int c = get_unit_class(w, unit);
    return c == MOVEMENT_CLASS_AIR || c == MOVEMENT_CLASS_CARRIER_AIR;
}

// True for rail types and for other units riding on rail transport, unlike `is_rail_unit`, which
// looks only at the type.
int is_unit_rail_class(const World& w, int unit) { return get_unit_class(w, unit) == MOVEMENT_CLASS_RAIL; }

// ---------------------------------------------------------------------------
// Names and identity
// ---------------------------------------------------------------------------
text132 get_unit_type_name(int type)
{
    text132 out;
    // The range test also catches the -1 that `get_unit_type` returns for a bad index.
    if (is_in_range(type, 0, UNIT_TYPE_COUNT - 1))
        out.assign(field_text(unit_type_names[type]));
    return out;
}

text132 get_unit_type_name_of(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return {};
    return get_unit_type_name(get_unit_type(w, unit));
}

int is_unit_active(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const uint32_t s = w.units[unit].status;
    // Narrower than being alive: a routed or reorganizing unit is excluded as well.
    return s != UNIT_STATUS_ROUTED && s != UNIT_STATUS_ELIMINATED && s != UNIT_STATUS_DIVIDED &&
           s != UNIT_STATUS_REORGANIZING;
}

// ---------------------------------------------------------------------------
// Type predicates
// ---------------------------------------------------------------------------
int is_hq_unit(const World& w, int unit) { return type_in(defined_type(w, unit), {0, 1}); }
int is_mountain_unit(const World& w, int unit)
{
    const int t = defined_type(w, unit);
    return t >= 30 && t <= 33;
}
int is_amphibious_unit(const World& w, int unit) { return type_in(defined_type(w, unit), {58, 64}); }
int is_ferry_engineer_unit(const World& w, int unit) { return defined_type(w, unit) == 84; }
int is_railroad_repair_unit(const World& w, int unit) { return defined_type(w, unit) == 93; }
int is_engineer_unit(const World& w, int unit) { return type_in(defined_type(w, unit), {55, 56, 57, 104}); }
int is_special_forces_unit(const World& w, int unit) { return defined_type(w, unit) == 59; }
int is_glider_unit(const World& w, int unit)
{
    const int t = defined_type(w, unit);
    return t >= 49 && t <= 54;
}
int is_airborne_unit(const World& w, int unit)
{
    const int t = defined_type(w, unit);
    // The test for t >= 0 must come before the flags are read, since a bad index also gives -1.
    return t >= 0 && !(w.units[unit].flags & UNIT_FLAG_NOT_AIRBORNE) && is_airborne_type(t);
}
int is_naval_unit(const World& w, int unit) { return is_naval_type(defined_type(w, unit)); }
int is_carrier_unit(const World& w, int unit)
{
    // The icon alone is not enough: a naval unit of type 77 without a carrier item left gives 0,
    // while another naval type holding one gives 1.
    if (!is_naval_unit(w, unit))
        return 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (s.count != 0 && is_equipment_type_valid(int(s.type)) &&
            (equipment_types[s.type].flags & EQUIPMENT_FLAG_CARRIER))
            return 1;
    return 0;
}
int is_air_unit(const World& w, int unit) { return is_air_type(defined_type(w, unit)); }
int is_carrier_air_unit(const World& w, int unit)
{
    // Needs both an air icon and a carrier air item as the first deciding item in slot order.
    return is_air_unit(w, unit) && get_unit_class(w, unit) == MOVEMENT_CLASS_CARRIER_AIR;
}
// Uses the type without asking whether the record is in use; `get_unit_class` has checked that
// before it calls this.
int is_rail_unit(const World& w, int unit) { return type_in(get_unit_type(w, unit), {78, 80}); }
int is_ground_unit(const World& w, int unit) { return is_ground_type(defined_type(w, unit)); }
int is_ground_combat_unit(const World& w, int unit)
{
    const int t = defined_type(w, unit);
    // Headquarters are ground units but not combat units.
    return is_unit_alive(w, unit, 0) && is_ground_type(t) && t != 0 && t != 1;
}
int is_armor_unit_type(const World& w, int unit) { return is_armor_type(get_unit_type(w, unit)); }
int is_mobile_unit_type(const World& w, int unit)
{
    const int t = get_unit_type(w, unit);
    return is_armor_type(t) || type_in(t, {4, 13, 24, 59});
}
int is_artillery_unit(const World& w, int unit) { return is_artillery_type(defined_type(w, unit)); }
int is_fixed_artillery_unit(const World& w, int unit) { return defined_type(w, unit) == 79; }
int is_bombarding_unit(const World& w, int unit)
{
    const int t = defined_type(w, unit);
    // Adds armored artillery and the naval types with the exception of carriers (77).
    return is_artillery_type(t) || type_in(t, {7, 65, 73, 74, 75, 76});
}
int is_support_unit(const World& w, int unit)
{
    const int d = defined_type(w, unit);
    // This half needs a record in use; the list below goes by the type alone.
    if (is_artillery_type(d) || d == 65 || (d >= 73 && d <= 76) || d == 0 || d == 1)
        return 1;
    return type_in(get_unit_type(w, unit), {12, 14, 15, 20, 25, 26, 29, 54, 61, 62, 63, 79, 81, 82, 93, 100, 102});
}
int is_ski_unit(const World& w, int unit) { return defined_type(w, unit) == 87; }
int can_unit_use_bicycles(const World& w, int unit)
{
    if (defined_type(w, unit) != 86)
        return 0;
    const unit_record& u = w.units[unit];
    // A unit off the map has no hex to test, so it may use bicycles; on the map, temperature class
    // 0 rules them out.
    return !is_on_map(w, u.x, u.y) || get_hex_temperature_class(w, u.x, u.y) != 0;
}
int can_coastal_artillery_fire_at(const World& w, int unit, int x, int y)
{
    if (!type_in(defined_type(w, unit), {62, 63}))
        return 0;
    // With no target on the map the answer rests on the type alone. On the map the target must be
    // deep water or a hex with an anchorage.
    if (!is_on_map(w, x, y) || is_hex_deep_water(w, x, y))
        return 1;
    return has_hex_anchorage(w, x, y);
}
int has_atomic_capable_items(const World& w, int unit)
{
    if (!is_unit_defined(w, unit))
        return 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (s.count != 0 && (equipment_flags(s.type) & EQUIPMENT_FLAG_ATOMIC))
            return 1;
    return 0;
}

text132 get_unit_special_ability(const World& w, int unit)
{
    const char* text = "";
    const int t = defined_type(w, unit);
    // The tests are not exclusive and the last match wins, so their order is the priority. Glider
    // artillery (52) first gets the artillery text, then the airborne one unless its flag forbids
    // that. Headquarters must come last, as types 0 and 1 also pass the airborne test.
    if (is_mountain_unit(w, unit))
        text = "Mountain Operations";
    if (t == 58 || t == 64)
        text = "Amphibious Operations";
    if (t == 59)
        text = "Special Forces Operations";
    if (is_bombarding_unit(w, unit))
        text = "Artillery Operations";
    if (t == 62 || t == 63)
        text = "Coast Artillery";
    if (is_air_unit(w, unit))
        text = "Air Operations";
    if (is_airborne_unit(w, unit))
        text = "Airborne Operations";
    if (t == 0 || t == 1)
        text = "Headquarters";
    text132 out;
    out.assign(text);
    return out;
}

// Indexed by `movement_class`, so the order must follow that enum. Entries 5 and 6 are empty:
// `get_unit_class` does not return those classes.
const char* const MOVEMENT_CLASS_NAMES[15] = {
    "Invalid Movement",
    "Very Slow Movement",
    "Foot Movement",
    "Mixed Movement",
    "Motorized Movement",
    "",
    "",
    "Naval Movement",
    "Air Movement",
    "Naval Air Movement",
    "Riverine Movement",
    "Railroad Movement",
    "Airborne Movement",
    "Seaborne Movement",
    "Invalid Movement",
};
