/*
 * Resets, queries and renumbers the unit, formation and force records held in World. A unit is one
 * index whose quotient by UNITS_PER_FORCE gives its force, and formations list their members as
 * such indexes, so a record that moves must have its references rewritten. Resets copy prebuilt
 * blank records, and many queries build on is_unit_defined and is_unit_alive, which reject an
 * index out of range. The lookup from unit to formation scans the slots, or reads one process-wide
 * index while a scope is open; functions here that change slots mark that index stale first.
 */
#include "world/oob.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "world/events.h"
#include "world/helpers.h"
#include "world/services.h"
#include "world/stacks.h"

const char unit_size_names[9][10] = {"Section", "Platoon",  "Company", "Battalion", "Regiment",
                                     "Brigade", "Division", "Corps",   "Army"};
const char loss_emphasis_names[3][17] = {"Minimize Losses", "Limit Losses", "Ignore Losses"};
// A formation's orders value is the row index, and get_formation_orders_name has the limit 12
// written out, so adding a row means changing it there too.
const char formation_orders_names[12][17] = {"Defend", "Attack", "Secure",      "Screen", "Static",  "Wait",
                                             "Hold",   "Delay",  "Independent", "Fixed",  "Retreat", "No Orders"};
const char support_scope_names[4][17] = {"Internal Support", "Army Support", "Force Support", "Free Support"};

namespace {

// Each unit and formation number as a reset leaves it, made once: every reset of the
// order of battle copies 4000 units and 800 formations.
struct blank_records {
    unit_record units[MAX_UNITS];
    formation_record formations[FORMATIONS_PER_FORCE];  // of either force; activation turn 0
};

const blank_records& blank()
{
    static const std::unique_ptr<blank_records> records = [] {
        auto r = std::make_unique<blank_records>();
        std::memset(static_cast<void*>(r.get()), 0, sizeof *r);
        for (int unit = 0; unit < MAX_UNITS; ++unit) {
            unit_record& u = r->units[unit];
            set_field_text(u.name, std::string(format_ordinal(unit % UNITS_PER_FORCE + 1).c_str()) + " Cadre");
            // Force 0 gets icon 10 and force 1 gets 650; dividing by 640 gives the force back,
            // which is how get_force_colour_group reads it.
            u.icon = uint32_t(unit / UNITS_PER_FORCE * 640 + 10);
            u.proficiency = 33;
            u.readiness = 100;
            u.supply = 100;
            u.next_in_hex = NO_UNIT;
            u.x = u.y = NO_LOCATION;
            u.status = UNIT_STATUS_ENTRY_TURN;
            u.target_x = u.target_y = NO_LOCATION;
            u.emphasis = LOSS_EMPHASIS_LIMIT;
            // A unit's own index stands for having no other parent; prepare_unit_copy and
            // renumber_unit_references keep the same convention.
            u.parent = unit;
        }
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
            formation_record& f = r->formations[n];
            set_field_text(f.name, std::string(format_ordinal(n + 1).c_str()) + " Formation");
            for (int32_t& slot : f.units)
                slot = NO_UNIT;
            f.proficiency = 100;
            f.supply = 100;
            f.orders = FORMATION_ORDERS_ATTACK;
            f.emphasis = LOSS_EMPHASIS_LIMIT;
            for (formation_objective& o : f.objectives)
                o = {NO_LOCATION, NO_LOCATION, 0};
        }
        return r;
    }();
    return *records;
}

}  // namespace

void init_unit(World& w, int unit, int with_icon)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return;
    unit_record& u = w.units[unit];
    std::memcpy(&u, &blank().units[unit], sizeof u);
    if (!with_icon)
        u.icon = 0;
}

// The formation's activation turn stays.
void init_formation(World& w, int force, int n)
{
    if (!is_in_range(force, 0, 1) || !is_in_range(n, 0, FORMATIONS_PER_FORCE - 1))
        return;
    formation_record& f = w.formations[force][n];
    // The copy below empties the member slots, so an open index for this world must stop
    // answering. get_unit_formation then scans until check_unit_formation_index rebuilds it.
    note_formation_slots_changed(w);
    const int32_t activation = f.activation_turn;
    std::memcpy(&f, &blank().formations[n], sizeof f);
    f.activation_turn = activation;
}

// Formations go through init_formation one at a time, so their activation turns survive the reset
// and an open index is marked stale. The units keep nothing and are overwritten in one block.
void reset_order_of_battle(World& w)
{
    w.current_unit = 0;
    w.current_formation = 0;
    w.current_force = 0;
    w.panel_unit = NO_UNIT;
    view_settings().oob_list_top = 0;
    for (int force = 0; force < FORCE_COUNT; ++force) {
        force_record& f = w.forces[force];
        set_field_text(f.name, format_text("%s Force", format_ordinal(force + 1).c_str()));
        std::memcpy(f.alt_name, f.name, sizeof f.alt_name);
        f.proficiency = 100;
        f.supply = 100;
        f.flag = 61 + force;
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            init_formation(w, force, n);
    }
    // Every unit of both forces, as init_unit with its icon leaves it.
    static_assert(sizeof w.units == sizeof blank().units);
    std::memcpy(static_cast<void*>(w.units), blank().units, sizeof w.units);
}

// With 2000 units per force, 1999 gives 0, 2000 gives 1, and 4000 or a negative index gives 2,
// which equals neither force.
int get_unit_side(int unit) { return is_in_range(unit, 0, MAX_UNITS - 1) ? unit / UNITS_PER_FORCE : 2; }

// A record counts as in use when it is eliminated or divided, even with no equipment, or when a
// slot has an authorized number. find_free_unit therefore does not hand out the record of an
// eliminated unit.
int is_unit_defined(const World& w, int unit)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return 0;
    const unit_record& u = w.units[unit];
    if (u.status == UNIT_STATUS_ELIMINATED || u.status == UNIT_STATUS_DIVIDED)
        return 1;
    for (const equipment_slot& s : u.equipment)
        if (s.authorized != 0)
            return 1;
    return 0;
}

int is_on_map(const World& w, int x, int y)
{
    return x >= 0 && y >= 0 && x <= w.map_max_x && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

namespace {

// The counts of all slots joined, without a loop: loads and checks ask this of each of
// 4000 units, and builds that instrument every branch pay for a loop's.
template <std::size_t... slot>
uint32_t any_items(const equipment_slot (&e)[EQUIPMENT_SLOTS], std::index_sequence<slot...>)
{
    // A bitwise OR is zero only when every count is zero: 0, 4 and 1 join to 5. The result tells
    // whether items exist, not how many.
    return (e[slot].count | ...);
}

}  // namespace

int is_unit_alive(const World& w, int unit, int on_map)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return 0;
    const unit_record& u = w.units[unit];
    if (any_items(u.equipment, std::make_index_sequence<EQUIPMENT_SLOTS>{}) == 0)
        return 0;
    return !on_map || is_on_map(w, u.x, u.y);
}

namespace {

bool valid_unit(int unit) { return unit >= 0 && unit < MAX_UNITS; }
bool valid_force(int force) { return force == 0 || force == 1; }
bool valid_formation(int force, int n) { return valid_force(force) && n >= 0 && n < FORMATIONS_PER_FORCE; }

}  // namespace

int find_free_unit(const World& w, int force)
{
    if (!valid_force(force))
        return NO_UNIT;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force + 1); ++u)
        if (!is_unit_defined(w, u))
            return u;
    return NO_UNIT;
}

int count_defined_units(const World& w, int force)
{
    if (!valid_force(force))
        return 0;
    int n = 0;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force + 1); ++u)
        n += is_unit_defined(w, u);
    return n;
}

int find_unit_by_name(const World& w, std::string_view name)
{
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 0) && field_text(w.units[u].name) == name)
            return u;
    return NO_UNIT;
}

int scan_unit_formation(const World& w, int unit)
{
    if (!valid_unit(unit))
        return NO_FORMATION;
    const int force = unit / UNITS_PER_FORCE;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        for (int32_t slot : w.formations[force][n].units)
            if (slot == unit)
                return n;
    return NO_FORMATION;
}

namespace {

// One index serves the whole process. `world` names the World it was opened for and is null when
// no index is open. `current` drops to false on a noted slot change, while formation_of and slots
// keep their old contents until make_index runs again.
struct formation_index {
    bool enabled = true;
    const World* world = nullptr;
    bool current = false;  // the index holds for the slots as they are
    std::vector<int16_t> formation_of = std::vector<int16_t>(MAX_UNITS, NO_FORMATION);
    // The slots the index was made from.
    std::vector<int32_t> slots;
};

formation_index& the_index()
{
    static formation_index i;
    return i;
}

constexpr std::size_t SLOT_COUNT = std::size_t(FORCE_COUNT) * FORMATIONS_PER_FORCE * FORMATION_UNIT_SLOTS;

// Finds slot writes that were not noted by comparing each formation with the copy. The copy lies
// flat, force by force: formation 3 of force 1 starts at (400 + 3) * FORMATION_UNIT_SLOTS. `kept`
// must hold SLOT_COUNT entries, which make_index sees to.
bool same_slots(const World& w, const std::vector<int32_t>& kept)
{
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            if (std::memcmp(w.formations[f][n].units,
                            &kept[(std::size_t(f) * FORMATIONS_PER_FORCE + std::size_t(n)) * FORMATION_UNIT_SLOTS],
                            sizeof w.formations[f][n].units) != 0)
                return false;
    return true;
}

// Its answers must equal those of scan_unit_formation, because get_unit_formation switches between
// the two without telling the caller.
void make_index(const World& w)
{
    formation_index& i = the_index();
    std::fill(i.formation_of.begin(), i.formation_of.end(), int16_t(NO_FORMATION));
    i.slots.resize(SLOT_COUNT);
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
            const int32_t* units = w.formations[f][n].units;
            std::memcpy(&i.slots[(std::size_t(f) * FORMATIONS_PER_FORCE + std::size_t(n)) * FORMATION_UNIT_SLOTS],
                        units, sizeof w.formations[f][n].units);
            // The lowest formation of the unit's own force wins.
            for (int k = 0; k < FORMATION_UNIT_SLOTS; ++k) {
                const int u = units[k];
                // The range test drops empty slots and units of the other force, and it also keeps
                // the subscript within formation_of. Formations are visited in rising order, so an
                // entry already set is the lowest one.
                if (u >= f * UNITS_PER_FORCE && u < (f + 1) * UNITS_PER_FORCE &&
                    i.formation_of[std::size_t(u)] == NO_FORMATION)
                    i.formation_of[std::size_t(u)] = int16_t(n);
            }
        }
    i.current = true;
}

}  // namespace

int get_unit_formation(const World& w, int unit)
{
    const formation_index& i = the_index();
    if (i.world != &w || !i.current)
        return scan_unit_formation(w, unit);
    return valid_unit(unit) ? i.formation_of[std::size_t(unit)] : NO_FORMATION;
}

// Only a scope that finds no world registered opens the index. One nested inside it changes
// nothing, even for a different World, whose lookups then scan.
unit_formation_index_scope::unit_formation_index_scope(const World& w) : outermost_(the_index().world == nullptr)
{
    formation_index& i = the_index();
    if (!outermost_ || !i.enabled) {
        outermost_ = false;
        return;
    }
    i.world = &w;
    make_index(w);
}

unit_formation_index_scope::~unit_formation_index_scope()
{
    if (!outermost_)
        return;
    the_index().world = nullptr;
    the_index().current = false;
}

void note_formation_slots_changed(const World& w)
{
    if (the_index().world == &w)
        the_index().current = false;
}

// Rebuilds straight away when a change was noted, otherwise only if the comparison finds a
// difference. Without an index open for this world it does nothing.
void check_unit_formation_index(const World& w)
{
    formation_index& i = the_index();
    if (i.world == &w && (!i.current || !same_slots(w, i.slots)))
        make_index(w);
}

// The switch is read only when a scope opens. An index already open goes on answering until its
// scope ends.
void set_unit_formation_index(bool enabled) { the_index().enabled = enabled; }

int is_formation_alive(const World& w, int force, int n, int on_map)
{
    if (!valid_formation(force, n))
        return 0;
    for (int32_t slot : w.formations[force][n].units)
        if (is_unit_alive(w, slot, on_map))
            return 1;
    return 0;
}

int get_formation_size(const World& w, int force, int n, int /*ignored*/)
{
    // An index past the last formation, NO_FORMATION included, yields the full slot count rather
    // than 0, and this is tested before the force is. A negative n gives 0.
    if (n >= FORMATIONS_PER_FORCE)
        return FORMATION_UNIT_SLOTS;
    if (!valid_formation(force, n))
        return 0;
    int size = 0;
    for (int32_t slot : w.formations[force][n].units) {
        // Counting stops at the first hole: slots holding a defined unit, nothing, then another
        // defined unit give 1, where count_filled_formation_slots gives 2.
        if (!is_unit_defined(w, slot))
            break;
        ++size;
    }
    return size;
}

int is_formation_undivided(const World& w, int force, int n)
{
    if (!valid_formation(force, n) || !is_formation_alive(w, force, n, 0))
        return 0;
    for (int32_t slot : w.formations[force][n].units)
        if (is_unit_defined(w, slot) && w.units[slot].status == UNIT_STATUS_DIVIDED)
            return 0;
    return 1;
}

// Only the first slot of each formation is looked at, and the first formation where it names no
// defined unit ends the count, even if later ones are filled.
int count_leading_formations(const World& w, int force)
{
    if (!valid_force(force))
        return 0;
    int n = 0;
    while (n < FORMATIONS_PER_FORCE && is_unit_defined(w, w.formations[force][n].units[0]))
        ++n;
    return n;
}

int get_force_colour_group(const World& w, int force)
{
    if (!valid_force(force))
        return 10;
    // Icon 650 gives group 1; anything from 6400 up is held at 10, the value also returned for an
    // invalid force.
    return int(std::min<uint32_t>(w.units[first_unit_of_force(force)].icon / 640, 10));
}

int count_filled_formation_slots(const World& w, int force, int n)
{
    if (!valid_formation(force, n))
        return 0;
    int filled = 0;
    for (int32_t slot : w.formations[force][n].units)
        filled += slot >= 0 && slot < NO_UNIT;
    return filled;
}

int find_first_formation(const World& w, int force, int on_map_only)
{
    if (!valid_force(force))
        return NO_FORMATION;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        if (is_formation_alive(w, force, n, on_map_only))
            return n;
    return NO_FORMATION;
}

int find_next_formation(const World& w, int force, int formation, int step, int on_map_only)
{
    if (!valid_force(force))
        return formation;
    const int dir = step < 0 ? -1 : 1;
    const bool none = formation < 0 || formation >= FORMATIONS_PER_FORCE;
    // Starting one step outside the range lets the first step land on an end: -1 forward gives 0,
    // and 400 backward gives 399. Such a search tries all 400 formations; one from a real
    // formation tries the other 399.
    int at = none ? (dir > 0 ? -1 : FORMATIONS_PER_FORCE) : formation;
    for (int i = none ? 0 : 1; i < FORMATIONS_PER_FORCE; ++i) {
        at = (at + dir + FORMATIONS_PER_FORCE) % FORMATIONS_PER_FORCE;
        if (is_formation_alive(w, force, at, on_map_only))
            return at;
    }
    return formation;
}

int get_first_formation_unit(World& w, int force, int formation, int on_map_only, int exit_code)
{
    if (valid_formation(force, formation))
        for (const int32_t unit : w.formations[force][formation].units)
            if (is_unit_alive(w, unit, on_map_only))
                return unit;
    if (exit_code != 0)
        notify(WriteLogLine{
            std::string(format_text("%s %d (force %d, formation %d).", "Selected formation has no valid units: error",
                                    exit_code, force, formation)
                            .c_str())});
    return NO_UNIT;
}

int find_next_unit(const World& w, int unit, int step, int on_map_only)
{
    if (!valid_unit(unit))
        return unit;
    const int base = first_unit_of_force(unit / UNITS_PER_FORCE);
    const int dir = step < 0 ? -1 : 1;
    int at = unit - base;
    for (int i = 1; i < UNITS_PER_FORCE; ++i) {
        at = (at + dir + UNITS_PER_FORCE) % UNITS_PER_FORCE;
        if (is_unit_alive(w, base + at, on_map_only))
            return base + at;
    }
    return unit;
}

void redraw_formation_change(const World& w, int force_a, int force_b, int formation_a, int formation_b)
{
    const int mode = game_settings().program_mode;
    if (mode != PROGRAM_MODE_GAME && mode != PROGRAM_MODE_DEPLOYMENT)
        return;
    if (force_a == force_b && formation_a == formation_b)
        return;
    if (view_settings().formation_hilight_view)
        notify(RefreshMapView{MAP_FILTER_UNITS});
    if (mode != PROGRAM_MODE_DEPLOYMENT)
        return;
    // No return lies between this and the closing BusyCursor{0}, so the two notices stay paired;
    // an early exit added in between would have to send the second one itself.
    notify(BusyCursor{1});
    for (const auto& [force, n] : {std::pair{force_a, formation_a}, std::pair{force_b, formation_b}}) {
        if (!valid_formation(force, n))
            continue;
        for (const formation_objective& o : w.formations[force][n].objectives)
            if (is_on_map(w, o.x, o.y))
                notify(RedrawHex{o.x, o.y, 0, 1});
    }
    notify(RefreshMicroview{});
    notify(BusyCursor{0});
}

text132 get_formation_label(const World& w, int force, int n)
{
    text132 out;
    if (!valid_formation(force, n))
        return out;
    const text132 name = display_unit_name(field_text(w.formations[force][n].name));
    const std::string_view force_name = field_text(w.forces[force].name);
    return format_text("%.*s %s", int(force_name.size()), force_name.data(), name.c_str());
}

text132 get_formation_orders_name(const World& w, int force, int n)
{
    text132 out;
    const uint32_t o = valid_formation(force, n) ? w.formations[force][n].orders : 12;
    out.assign(o < 12 ? formation_orders_names[o] : "?");
    return out;
}

text132 get_unit_full_name(const World& w, int unit)
{
    return get_unit_full_name_in(w, unit, is_unit_defined(w, unit) ? get_unit_formation(w, unit) : NO_FORMATION);
}

text132 get_unit_full_name_in(const World& w, int unit, int n)
{
    text132 out;
    if (!is_unit_defined(w, unit)) {
        out.assign("Invalid Unit");
        return out;
    }
    const int force = unit / UNITS_PER_FORCE;
    if (n < 0 || n >= FORMATIONS_PER_FORCE)
        n = NO_FORMATION;
    // Both names go through display_unit_name: keep the formation's copy apart.
    text132 formation_name;
    if (n == NO_FORMATION)
        formation_name.assign("[unassigned]");
    else
        formation_name = display_unit_name(field_text(w.formations[force][n].name));
    const text132 unit_name = display_unit_name(field_text(w.units[unit].name));
    const std::string_view force_name = field_text(w.forces[force].name);
    return format_text("%.*s %s, %s", int(force_name.size()), force_name.data(), formation_name.c_str(),
                       unit_name.c_str());
}

void set_unit_veteran(World& w, int unit, int on)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    if (on)
        w.units[unit].flags |= UNIT_FLAG_VETERAN;
    else
        w.units[unit].flags &= ~uint32_t(UNIT_FLAG_VETERAN);
}

// Turns a duplicated record into a unit of its own: marked by a trailing +, not deployed, linked
// to no other unit in a hex and its own parent. Fields not set here stay as they were copied.
void prepare_unit_copy(World& w, int unit)
{
    if (!valid_unit(unit))
        return;
    unit_record& u = w.units[unit];
    const std::string_view name = field_text(u.name);
    if (!name.empty() && name.back() != '+' && name.size() < 16) {
        // `name` is a view into u.name, so the new text is built in a separate buffer before the
        // field is overwritten. "1st Cadre" becomes "1st Cadre+"; a name of 16 or more characters,
        // or one already ending in +, stays.
        char buf[sizeof u.name] = {};
        std::memcpy(buf, name.data(), name.size());
        buf[name.size()] = '+';
        set_field_text(u.name, std::string_view(buf, name.size() + 1));
    }
    u.x = NO_LOCATION;
    u.parent = unit;
    u.status = UNIT_STATUS_NOT_DEPLOYED;
    u.next_in_hex = NO_UNIT;
}

void open_formation_slot_after(World& w, int unit)
{
    if (!valid_unit(unit) || unit % UNITS_PER_FORCE == UNITS_PER_FORCE - 1)
        return;
    const int force = unit / UNITS_PER_FORCE;
    // Noted before the lookup, which then scans the real slots; a formation found that way does
    // list the unit, so the search loop below is sure to stop.
    note_formation_slots_changed(w);
    const int k = get_unit_formation(w, unit);
    if (k == NO_FORMATION)
        return;
    int32_t* slots = w.formations[force][k].units;
    int j = 0;
    while (slots[j] != unit)
        ++j;
    if (j == FORMATION_UNIT_SLOTS - 1)
        return;  // no room behind the unit: the copy stays out
    // Runs from the back so that each member is read before it is overwritten. With the unit at j
    // = 2, slot 4 moves to 5 and then 3 to 4, leaving slot 3 for the new record.
    for (int s = FORMATION_UNIT_SLOTS - 1; s > j + 1; --s)
        slots[s] = slots[s - 1];
    slots[j + 1] = unit + 1;
}

// Call this after the records themselves have moved, since the is_unit_alive tests look at them
// under their new numbers. NO_UNIT and indexes of the other force pass through unchanged.
void renumber_unit_references(World& w, int from, int delta)
{
    if (!valid_unit(from) || delta == 0)
        return;
    note_formation_slots_changed(w);
    const int lo = first_unit_of_force(from / UNITS_PER_FORCE);
    const int hi = lo + UNITS_PER_FORCE - 1;
    // Removed records: from .. from - delta - 1; the records behind them (or, after an
    // insertion, from `from` on) moved by delta.
    const int moved_from = delta < 0 ? from - delta : from;
    enum class ref { kept, gone, moved };
    // Rewrites v only when it returns moved. Removing record 5 of force 0 makes moved_from 6: 4 is
    // kept, 5 is gone, 6 becomes 5. Inserting one at 5 turns 5 into 6, and 1999 is gone because
    // 2000 belongs to the other force.
    const auto follow = [&](int32_t& v) {
        if (v < from || v > hi)
            return ref::kept;
        if (v < moved_from)
            return ref::gone;
        const int n = v + delta;
        if (n < lo || n > hi)
            return ref::gone;
        v = n;
        return ref::moved;
    };

    for (int16_t& top : w.hex_stack_top) {
        int32_t t = top;
        const ref r = follow(t);
        if (r == ref::gone || (r == ref::moved && !is_unit_alive(w, t, 0)))
            t = NO_UNIT;
        top = int16_t(t);
    }
    // The whole force is walked, not just the records from `from` on, because an earlier unit can
    // link to a moved one or have it as parent.
    for (int i = lo; i <= hi; ++i) {
        unit_record& u = w.units[i];
        if (u.next_in_hex < NO_UNIT) {
            int32_t& next = u.next_in_hex;
            const ref r = follow(next);
            // A link must stay inside the force, and only a living unit is linked.
            if (r == ref::gone || (r == ref::moved && !is_unit_alive(w, i, 0)))
                next = NO_UNIT;
        }
        if (follow(u.parent) == ref::gone)
            u.parent = i;
    }
    for (formation_record& f : w.formations[lo / UNITS_PER_FORCE]) {
        // A slot naming a removed record is taken out; the members behind it move up.
        int kept = 0;
        for (int s = 0; s < FORMATION_UNIT_SLOTS; ++s) {
            // `kept` never passes s, so the list is compacted in place and in order. An empty slot
            // is not a removed record and stays where it stands between members.
            int32_t v = f.units[s];
            if (follow(v) != ref::gone)
                f.units[kept++] = v;
        }
        for (int s = kept; s < FORMATION_UNIT_SLOTS; ++s)
            f.units[s] = NO_UNIT;
    }
    // The value is a unit index only for some effects; following it for the others would alter an
    // unrelated number.
    for (event_record& e : w.events)
        if (event_effect_names_unit(e.effect) && follow(e.value) == ref::gone)
            e.value = NO_UNIT;
}

void remove_unit_record(World& w, int unit)
{
    if (!valid_unit(unit))
        return;
    const int last = first_unit_of_force(unit / UNITS_PER_FORCE) + UNITS_PER_FORCE - 1;
    // The unit leaves its hex while all indexes still use the old numbering; after the move below,
    // its number would name the next record.
    take_unit_off_map(w, unit, 1);
    std::memmove(&w.units[unit], &w.units[unit + 1], sizeof(unit_record) * size_t(last - unit));
    renumber_unit_references(w, unit, -1);
    // The move leaves a second copy of the last record at the end, which this clears. It comes
    // after the renumbering, which could otherwise shift the fresh record's own-index parent from
    // last to last - 1.
    init_unit(w, last, 0);
}

// Clears slots that name no defined unit but leaves holes in their place; members do not move up
// as they do in renumber_unit_references. A hole shortens what get_formation_size reports.
void purge_formation_slots(World& w)
{
    note_formation_slots_changed(w);
    for (auto& force : w.formations)
        for (formation_record& f : force)
            for (int32_t& slot : f.units)
                if (!is_unit_defined(w, slot))
                    slot = NO_UNIT;
}
