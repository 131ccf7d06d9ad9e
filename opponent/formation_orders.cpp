/*
 * Turns a formation's standing orders into the local orders its units move by.
 * set_formation_orders first lets objective ownership change the standing orders, then compares
 * local strengths to get a bias, looks up the local orders from both, and adjusts them for flank,
 * rear and sector security. The results stay in opponent_state, where the move loop reads them, so
 * this must run before move_formation_units. The general orders, general emphasis and search
 * radius there must already be set.
 */
#include "opponent/formation_orders.h"

#include <cassert>
#include <string>

#include "opponent/formation_moves.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent/general_orders.h"
#include "opponent/po_log.h"
#include "opponent/positions.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"

// The position of a name is its order value minus LOCAL_ORDERS_BUG_OUT, so value 14 finds "Push
// forward" at index 4. Reordering the names would make the log report the wrong orders.
const char po_local_orders_names[10][16] = {"Bug out",        "Pull back",    "Consolidate",   "Mop up",
                                            "Push forward",   "Move forward", "Lunge forward", "Expand",
                                            "Local Security", "Do nothing"};
const char po_emphasis_names[3][17] = {"Minimize losses", "Limit losses", "Ignore losses"};

namespace {

FormationOrdersHooks default_orders_hooks() { return {find_rear_position}; }

bool inside_map(const World& w, int x, int y)
{
    // The map limits are inclusive and MAP_SIZE is not. Both are tested so that a coordinate stays
    // below MAP_SIZE whatever map limits the world holds.
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

const char* emphasis_name(uint32_t emphasis)
{
    // The parameter is unsigned, so a negative emphasis arrives as a huge number and gives the
    // empty name instead of indexing before the table.
    return emphasis <= LOSS_EMPHASIS_IGNORE ? po_emphasis_names[emphasis] : "";
}

// Makes another formation the current one for the queries that read it, and puts the
// current one back.
class formation_switch {
public:
    formation_switch(World& w, int formation) : w_(w), saved_(w.current_formation) { w.current_formation = formation; }
    ~formation_switch() { w_.current_formation = saved_; }
    // Copying is barred because each copy would put the saved index back at its own end of life,
    // possibly in the middle of another switch.
    formation_switch(const formation_switch&) = delete;
    formation_switch& operator=(const formation_switch&) = delete;

private:
    World& w_;
    int32_t saved_;
};

// The record must be that of the current formation: the list is read from f, but
// find_last_secure_objective goes by w.current_formation.
void log_objectives(World& w, const formation_record& f)
{
    write_po_log_line(w, "Formation objectives:");
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k) {
        const formation_objective& o = f.objectives[k];
        if (!inside_map(w, o.x, o.y))
            continue;
        const bool owned = get_hex_owner(w, o.x, o.y) == w.current_force;
        write_po_log_line(w, po_format(" objective %d: %d,%d%s", k, o.x, o.y, owned ? "." : " (enemy controlled)."));
    }
    const int s = find_last_secure_objective(w);
    if (s == NO_OBJECTIVE_INDEX)
        write_po_log_line(w, " No objectives are secure.");
    else
        write_po_log_line(w, po_format(" Most advanced secure objective: objective %d.", s));
}

// Attacking formations that hold their objectives defend them; defending ones that
// lost one attack again.
void follow_objectives(World& w, formation_record& f)
{
    // Standing orders numbered above Screen do not react to objectives.
    if (f.orders > FORMATION_ORDERS_SCREEN)
        return;
    // Off-map entries are skipped, so a formation without a single objective on the map counts as
    // owning them all.
    bool all_owned = true;
    for (const formation_objective& o : f.objectives) {
        if (!inside_map(w, o.x, o.y))
            continue;
        if (get_hex_owner(w, o.x, o.y) != w.current_force)
            all_owned = false;
    }
    if (f.orders == FORMATION_ORDERS_DEFEND || f.orders == FORMATION_ORDERS_SCREEN) {
        // Defend pairs with Attack and Screen with Secure, so a formation that loses an objective
        // and later regains it returns to the orders it had. The change is written to the
        // formation record and outlasts this move.
        if (!all_owned)
            f.orders = f.orders == FORMATION_ORDERS_DEFEND ? FORMATION_ORDERS_ATTACK : FORMATION_ORDERS_SECURE;
    } else if (all_owned && !is_formation_away_from_last_objective(w)) {
        f.orders = f.orders == FORMATION_ORDERS_ATTACK ? FORMATION_ORDERS_DEFEND : FORMATION_ORDERS_SCREEN;
    }
}

// Moves the bias one step at most and never past Flee or Banzai, so the result still fits the
// five-entry tables of get_local_orders. With Minimize, Stand becomes Retreat but Flee stays Flee;
// Limit changes nothing.
int shift_bias_by_emphasis(World& w, int bias, uint32_t emphasis)
{
    if (emphasis == LOSS_EMPHASIS_MINIMIZE && bias > PO_ORDERS_FLEE) {
        write_po_log_line(w, "Formation local orders bias decreased due to limited loss tolerance.");
        return bias - 1;
    }
    if (emphasis == LOSS_EMPHASIS_IGNORE && bias < PO_ORDERS_BANZAI) {
        write_po_log_line(w, "Formation local orders bias increased due to ignore loss tolerance.");
        return bias + 1;
    }
    return bias;
}

// Changes Consolidate to Move forward when the formation's centre lags behind its objectives. The
// most advanced secure objective decides if there is one; otherwise only a centre on the map edge
// can cause the change.
void consider_consolidation_override(World& w, const objective_triple& centre)
{
    OpponentState& s = opponent_state();
    write_po_log_line(w, "Consider consolidation override.");
    const int secure = find_last_secure_objective(w);
    const formation_record& f = w.formations[w.current_force][w.current_formation];
    std::string decision;
    if (secure < NO_OBJECTIVE_INDEX) {
        const formation_objective& o = f.objectives[secure];
        const int r = reserve_radius(w);
        write_po_log_line(w, po_format("Normal override? - center:%d,%d; objective:%d,%d; sec radius:%d.", centre.x,
                                       centre.y, o.x, o.y, r));
        // The distance must exceed the radius: with radius 5, a centre 5 away stays and one 6 away
        // moves forward.
        if (get_effective_distance(w, centre.x, centre.y, o.x, o.y) > r) {
            s.po_local_orders = LOCAL_ORDERS_MOVE_FORWARD;
            decision = "Override orders: move forward";
        } else {
            decision = "Do not override orders.";
        }
    } else if (is_map_edge_hex(w, centre.x, centre.y)) {
        const int owned = find_last_owned_objective(w);
        if (owned < NO_OBJECTIVE_INDEX) {
            const formation_objective& o = f.objectives[owned];
            const int r = reserve_radius(w);
            write_po_log_line(w, po_format("Map edge override? - center:%d,%d; objective:%d,%d; sec radius:%d.",
                                           centre.x, centre.y, o.x, o.y, r));
            // Here the radius is only logged. A centre at any distance other than zero from the
            // last owned objective leaves the map edge.
            if (get_effective_distance(w, centre.x, centre.y, o.x, o.y) != 0) {
                s.po_local_orders = LOCAL_ORDERS_MOVE_FORWARD;
                decision = "Override orders: move forward from map edge.";
            } else {
                decision = "Do not override orders.";
            }
        }
    } else {
        decision = "No consolidation override.";
    }
    // The text is still empty when the centre is on the map edge and no objective is owned;
    // nothing is logged then.
    if (!decision.empty())
        write_po_log_line(w, decision);
}

// Every live formation of the force holds the sector of its centre towards the objective
// before its most advanced secure one. Each formation is tested with its own index.
bool are_other_sectors_secure(World& w)
{
    const int force = w.current_force, radius = opponent_state().po_search_radius;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
        if (!is_formation_alive(w, force, n, 1))
            continue;
        const objective_triple c = get_formation_centre(w, force, n);
        int s;
        {
            // find_last_secure_objective reads w.current_formation, so the index is switched for
            // this one call. The inner block puts it back before the next step.
            formation_switch other(w, n);
            s = find_last_secure_objective(w);
        }
        // Objective 0 has no earlier one to face, and NO_OBJECTIVE_INDEX means none is secure.
        // Both cases are passed over, not counted as insecure, so the result can be true without
        // any sector having been tested.
        if (s < 1 || s >= NO_OBJECTIVE_INDEX)
            continue;
        const formation_objective& o = w.formations[force][n].objectives[s - 1];
        if (!is_sector_secure(w, c.x, c.y, o.x, o.y, SECTOR_STRICT_THIRD, radius))
            return false;
    }
    return true;
}

}  // namespace

FormationOrdersHooks& formation_orders_hooks()
{
    static FormationOrdersHooks hooks = default_orders_hooks();
    return hooks;
}

void reset_formation_orders_hooks() { formation_orders_hooks() = default_orders_hooks(); }

// A value outside the ten orders gives an empty string, so the result can always go to a %s.
const char* po_local_orders_name(int local_orders)
{
    if (local_orders < LOCAL_ORDERS_BUG_OUT || local_orders > LOCAL_ORDERS_DO_NOTHING)
        return "";
    return po_local_orders_names[local_orders - LOCAL_ORDERS_BUG_OUT];
}

// Compares the two strengths under the general orders. Under Flee against 100, own 50 gives Flee,
// 51 gives Retreat and 100 gives Stand. Equal strengths count in the formation's favour in each
// case.
int get_local_orders_bias(int general_orders, int own, int enemy)
{
    const int64_t o = own, e = enemy;
    switch (general_orders) {
    case PO_ORDERS_FLEE:
        if (o >= e)
            return PO_ORDERS_STAND;
        return o <= e / 2 ? PO_ORDERS_FLEE : PO_ORDERS_RETREAT;
    case PO_ORDERS_RETREAT: return o < e ? PO_ORDERS_RETREAT : PO_ORDERS_STAND;
    case PO_ORDERS_ADVANCE: return o >= e ? PO_ORDERS_ADVANCE : PO_ORDERS_STAND;
    case PO_ORDERS_BANZAI: return o >= e ? PO_ORDERS_BANZAI : PO_ORDERS_STAND;
    default:  // Stand
        // The 64-bit copies keep the doubling from overflowing. Against 90, own 180 gives Advance,
        // 30 gives Stand and 29 gives Retreat. With no strength on either side the first test
        // holds, since 0 >= 0, and the answer is Advance.
        if (o >= 2 * e)
            return PO_ORDERS_ADVANCE;
        return o >= e / 3 ? PO_ORDERS_STAND : PO_ORDERS_RETREAT;
    }
}

// Each row is indexed by the bias, from Flee to Banzai. Attack with the highest bias gives 16,
// Lunge forward, while Defend never goes beyond 12, Consolidate. Mop up, Move forward and Local
// Security are in no row; they come from the later adjustments in this code.
int get_local_orders(int standing_orders, int bias)
{
    static constexpr int defend[5] = {10, 11, 12, 12, 12};
    static constexpr int attack[5] = {10, 11, 12, 14, 16};
    static constexpr int screen[5] = {10, 11, 19, 17, 17};
    static constexpr int independent[5] = {10, 11, 12, 14, 14};
    // Guards the row lookups below, which have no range check of their own.
    if (bias < PO_ORDERS_FLEE || bias > PO_ORDERS_BANZAI)
        return LOCAL_ORDERS_DO_NOTHING;
    switch (standing_orders) {
    case FORMATION_ORDERS_DEFEND: return defend[bias];
    case FORMATION_ORDERS_ATTACK:
    case FORMATION_ORDERS_SECURE: return attack[bias];
    case FORMATION_ORDERS_SCREEN: return screen[bias];
    case FORMATION_ORDERS_INDEPENDENT: return independent[bias];
    default: return LOCAL_ORDERS_DO_NOTHING;
    }
}

void set_formation_orders(World& w) { set_formation_orders(w, other_sectors_scan::when_needed); }

void set_formation_orders(World& w, other_sectors_scan scan)
{
    OpponentState& s = opponent_state();
    const int force = w.current_force, formation = w.current_formation;
    assert(force >= 0 && force < FORCE_COUNT && formation >= 0 && formation < FORMATIONS_PER_FORCE);
    // With NDEBUG defined the assert is gone and this test alone protects the table access. The
    // centre, rear and emphasis in opponent_state keep their former values on this path.
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE) {
        s.po_local_orders = LOCAL_ORDERS_DO_NOTHING;
        return;
    }
    formation_record& f = w.formations[force][formation];
    const std::string name(field_text(f.name));

    write_po_log_line(w, "");
    write_po_log_line(w, po_format("Setting orders for formation %s.", name.c_str()));
    // Logged before follow_objectives, which may replace these orders. A value of 12 or more
    // prints as an empty name.
    write_po_log_line(
        w, po_format("Formation original orders %s.", f.orders < 12 ? formation_orders_names[f.orders] : ""));
    log_objectives(w, f);

    // A provisional value: both branches of the status test below replace it.
    s.po_local_orders = LOCAL_ORDERS_CONSOLIDATE;
    follow_objectives(w, f);

    const objective_triple centre = get_formation_centre(w, force, formation);
    s.po_formation_centre = centre;
    // Both sides are measured with the same kind, so the two strengths can be compared.
    const int kind = is_formation_at_sea(w, force, formation) ? 1 : 0;
    const int own = get_local_strength(w, force, centre.x, centre.y, kind);
    const int enemy = get_local_strength(w, 1 - force, centre.x, centre.y, kind);
    write_po_log_line(w, po_format("PO local strength: %d", own));
    write_po_log_line(w, po_format("Enemy local strength: %d", enemy));

    int bias = get_local_orders_bias(s.po_general_orders, own, enemy);
    write_po_log_line(w, po_format("Local orders bias: %s.", po_general_orders_bias_names[bias]));
    bias = shift_bias_by_emphasis(w, bias, f.emphasis);

    if (f.status != FORMATION_STATUS_READY) {
        s.po_local_orders = LOCAL_ORDERS_DO_NOTHING;
    } else {
        s.po_local_orders = get_local_orders(int(f.orders), bias);

        s.po_formation_rear = formation_orders_hooks().find_rear_position(w, formation, 2);
        // Starts as secure, so a formation with no rear point on the map is treated as having a
        // secure flank.
        int secure = 1;
        // The bias used is the one already shifted by emphasis. Below Advance, unowned hexes may
        // come to 33 percent of the own ones; from Advance on, 50 percent.
        if (inside_map(w, s.po_formation_rear.x, s.po_formation_rear.y))
            secure = is_sector_secure(w, centre.x, centre.y, s.po_formation_rear.x, s.po_formation_rear.y,
                                      bias < PO_ORDERS_ADVANCE ? SECTOR_TOLERANT_THIRD : SECTOR_TOLERANT_HALF,
                                      s.po_search_radius);
        if (!secure) {
            write_po_log_line(w, "Formation flank is not secure.");
        } else {
            // The override is considered only with a secure flank, so an exposed formation is not
            // sent forward from Consolidate.
            if (s.po_local_orders == LOCAL_ORDERS_CONSOLIDATE)
                consider_consolidation_override(w, centre);
            write_po_log_line(w, "Formation flank is secure.");
        }

        const bool falling_back =
            s.po_local_orders == LOCAL_ORDERS_BUG_OUT || s.po_local_orders == LOCAL_ORDERS_PULL_BACK;
        // The order of the operands matters: with when_needed the scan over all formations is
        // skipped unless the formation is falling back. With always it runs, but the last operand
        // discards its answer for any other orders.
        if ((falling_back || scan == other_sectors_scan::always) && are_other_sectors_secure(w) && falling_back)
            s.po_local_orders = LOCAL_ORDERS_LOCAL_SECURITY;

        // This comes after the Local Security step on purpose of order: a Pull back set here is
        // not turned into Local Security. An exposed flank also weakens Push forward to Mop up.
        if (!secure) {
            if (s.po_local_orders == LOCAL_ORDERS_CONSOLIDATE)
                s.po_local_orders = LOCAL_ORDERS_PULL_BACK;
            else if (s.po_local_orders == LOCAL_ORDERS_PUSH_FORWARD)
                s.po_local_orders = LOCAL_ORDERS_MOP_UP;
        }
        if (s.po_local_orders == LOCAL_ORDERS_BUG_OUT || s.po_local_orders == LOCAL_ORDERS_PULL_BACK) {
            // Falling back needs somewhere to go. The hook is called a second time here, which a
            // scripted replacement has to allow for.
            const objective_triple rear = formation_orders_hooks().find_rear_position(w, formation, 2);
            if (!inside_map(w, rear.x, rear.y))
                s.po_local_orders = LOCAL_ORDERS_CONSOLIDATE;
        }
    }

    // A general emphasis of Limit leaves the choice to the formation; Minimize or Ignore overrides
    // it. So Limit with a formation set to Ignore gives Ignore.
    s.po_unit_emphasis = s.po_general_emphasis == LOSS_EMPHASIS_LIMIT ? int32_t(f.emphasis) : s.po_general_emphasis;

    // The comparison is numeric, so all orders after Consolidate are brought back to it, Do
    // nothing included, while Bug out and Pull back stand. It also applies to a formation that is
    // not ready.
    if (is_cut_off_airborne_formation(w, force, formation) && s.po_local_orders > LOCAL_ORDERS_CONSOLIDATE)
        s.po_local_orders = LOCAL_ORDERS_CONSOLIDATE;

    write_po_log_line(w, po_format("Move %s with formation local orders and emphasis %s,%s.", name.c_str(),
                                   po_local_orders_name(s.po_local_orders), emphasis_name(s.po_unit_emphasis)));
}
