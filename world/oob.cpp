#include "world/oob.h"

#include <cstring>

#include "world/helpers.h"
#include "world/services.h"

const char unit_size_names[9][10] = {"Section", "Platoon", "Company",  "Battalion", "Regiment",
                                     "Brigade", "Division", "Corps", "Army"};
const char loss_emphasis_names[3][17] = {"Minimize Losses", "Limit Losses", "Ignore Losses"};
const char formation_orders_names[12][17] = {"Defend", "Attack", "Secure", "Screen",      "Static", "Wait",
                                             "Hold",   "Delay",  "Independent", "Fixed", "Retreat", "No Orders"};
const char support_scope_names[4][17] = {"Internal Support", "Army Support", "Force Support", "Free Support"};

void init_unit(World& w, int unit, int with_icon)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return;
    unit_record& u = w.units[unit];
    std::memset(&u, 0, sizeof u);
    set_field_text(u.name, format_text("%s Cadre", format_ordinal(unit % UNITS_PER_FORCE + 1).c_str()));
    u.icon = with_icon ? uint32_t(unit / UNITS_PER_FORCE * 640 + 10) : 0;
    u.proficiency = 33;
    u.readiness = 100;
    u.supply = 100;
    u.next_in_hex = NO_UNIT;
    u.x = u.y = NO_LOCATION;
    u.status = UNIT_STATUS_ENTRY_TURN;
    u.target_x = u.target_y = NO_LOCATION;
    u.emphasis = LOSS_EMPHASIS_LIMIT;
    u.parent = unit;
}

void init_formation(World& w, int force, int n)
{
    if (!is_in_range(force, 0, 1) || !is_in_range(n, 0, FORMATIONS_PER_FORCE - 1))
        return;
    formation_record& f = w.formations[force][n];
    int32_t activation = f.activation_turn;
    std::memset(&f, 0, sizeof f);
    f.activation_turn = activation;
    set_field_text(f.name, format_text("%s Formation", format_ordinal(n + 1).c_str()));
    for (int32_t& slot : f.units)
        slot = NO_UNIT;
    f.proficiency = 100;
    f.supply = 100;
    f.orders = FORMATION_ORDERS_ATTACK;
    f.emphasis = LOSS_EMPHASIS_LIMIT;
    for (formation_objective& o : f.objectives)
        o = {NO_LOCATION, NO_LOCATION, 0};
}

void reset_order_of_battle(World& w)
{
    w.current_unit = 0;
    w.current_formation = 0;
    w.current_force = 0;
    w.panel_unit = NO_UNIT;
    host().oob_list_top = 0;
    for (int force = 0; force < FORCE_COUNT; ++force) {
        force_record& f = w.forces[force];
        set_field_text(f.name, format_text("%s Force", format_ordinal(force + 1).c_str()));
        std::memcpy(f.alt_name, f.name, sizeof f.alt_name);
        f.proficiency = 100;
        f.supply = 100;
        f.flag = 61 + force;
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            init_formation(w, force, n);
        for (int u = first_unit_of_force(force); u < first_unit_of_force(force + 1); ++u)
            init_unit(w, u, 1);
    }
}

int get_unit_side(int unit) { return is_in_range(unit, 0, MAX_UNITS - 1) ? unit / UNITS_PER_FORCE : 2; }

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
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y;
}

int is_unit_alive(const World& w, int unit, int on_map)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return 0;
    const unit_record& u = w.units[unit];
    bool has_items = false;
    for (const equipment_slot& s : u.equipment)
        if (s.count != 0) {
            has_items = true;
            break;
        }
    if (!has_items)
        return 0;
    return !on_map || is_on_map(w, u.x, u.y);
}
