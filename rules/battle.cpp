// Battle resolution (see the header).
#include "rules/battle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "rules/assault.h"
#include "rules/attack_orders.h"
#include "rules/combat_support.h"
#include "rules/hex_damage.h"
#include "rules/losses.h"
#include "rules/movement.h"
#include "rules/retreat.h"
#include "rules/tally.h"
#include "rules/transport.h"
#include "rules/weather.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/news.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/playback.h"
#include "world/services.h"
#include "world/sound_names.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Fights one battle from the list. resolve_battle gathers both sides into w.battle_attackers and
// w.battle_defenders, runs either a bombardment or the rounds of an assault, and then recounts the
// same lists to report losses. battle_state carries the hex, the sides and the starting tenth
// through these steps, and a battle stops at the latest when start plus rounds reaches ten.
// Support and strength sums may draw random numbers or reveal units, so the order of the calls is
// part of the result. Assault rounds push up turn_time_used, from which the assault phase charges
// the force.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

bool has_attack_status(const unit_record& u)
{
    return u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK ||
           u.status == UNIT_STATUS_ATOMIC_ATTACK;
}

bool attacks_hex(const World& w, int v, int x, int y)
{
    const unit_record& u = w.units[v];
    // The cheap tests first: most units hold no order.
    return has_attack_status(u) && u.target_x == x && u.target_y == y && is_unit_alive(w, v, 1);
}

// x and y hold something usable only after a true answer: a bad index leaves them untouched, and
// callers pass them uninitialised.
bool battle_hex(const World& w, int battle, int& x, int& y)
{
    if (battle < 0 || battle >= BATTLE_COUNT)
        return false;
    x = w.battles[battle].x;
    y = w.battles[battle].y;
    return cell_at(w, x, y) != nullptr;
}

std::string sound_of_effect(int effect)
{
    std::string name;
    get_sound_name(effect, name);
    return name;
}

void post(const std::string& text) { notify(AddCombatMessage{text}); }

std::string forces_name(const World& w, int force) { return format_forces_name(w, force).c_str(); }

int visibility_low(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c ? c->visibility & 0x0f : 0;
}

// The first unit of `current_force` aimed at the hex that matches.
template <class Pred>
int first_attacker(const World& w, int x, int y, Pred pred)
{
    if (w.current_force != 0 && w.current_force != 1)
        return NO_UNIT;
    const int first = w.current_force * UNITS_PER_FORCE;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v)
        if (attacks_hex(w, v, x, y) && pred(v))
            return v;
    return NO_UNIT;
}

bool is_bomber(const World& w, int v) { return is_air_unit(w, v) && can_air_unit_bomb(w, v); }
bool is_gun(const World& w, int v, int x, int y)
{
    return is_bombarding_unit(w, v) || can_coastal_artillery_fire_at(w, v, x, y);
}

// Broken units of the stack rally: a battle that ends in fire alone drives nobody out.
void rally_broken_units(World& w, int x, int y, bool routed_too)
{
    for (int v : walk_hex_stack(w, x, y)) {
        unit_record& u = w.units[v];
        if (u.status == UNIT_STATUS_RETREATED || (routed_too && u.status == UNIT_STATUS_ROUTED))
            u.status = UNIT_STATUS_MOBILE;
    }
}

bool has_urban_terrain(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return false;
    // Relies on the urban terrain kinds, ruins included, being numbered without a gap between
    // these two.
    for (int k = TERRAIN_URBAN; k <= TERRAIN_DENSE_URBAN_RUIN; ++k)
        if (c->terrain(k))
            return true;
    return false;
}

// Lives for one battle. The flags make the news line and the retreat sound happen once, however
// many rounds are fought.
struct battle_state {
    int bx = 0, by = 0;
    int attacker = 0, defender = 1;
    int start = 0;  // turn time of the first round
    int attacker_items = 0, defender_items = 0;
    // Grows over all rounds of an assault, so a long fight is more likely to ruin the hex than a
    // short one.
    int64_t fire_total = 0;
    bool news_posted = false;
    // Set when a fight really takes place; without it no full report is shown at the end.
    bool report_due = false;
    bool retreat_played = false;
    std::string title;
};

void post_title(World& w, battle_state& s, const char* what)
{
    s.title = forces_name(w, s.attacker) + " " + what + " " + get_location_text(w, s.bx, s.by).c_str() + ".";
    post(s.title);
    notify(ClearCombatMessages{});
}

// Repeats rounds of fire until no fire is left, the hex is empty or the turn has run out; an
// atomic strike gets one round. These rounds do not advance turn_time_used.
void bombard(World& w, int b, battle_state& s)
{
    const int bx = s.bx, by = s.by, a = s.attacker;
    record_playback_event(w, PLAYBACK_BOMBARD, uint32_t(a * 2000), visibility_low(w, bx, by), bx, by, 0, 999, 999, 0,
                          NO_UNIT);
    s.report_due = true;
    // Settled once, before the rounds: a single bomber with an atomic order makes the whole
    // bombardment atomic, and the ordinary fire of the other attackers is not applied.
    const bool atomic = first_attacker(w, bx, by, [&](int v) {
                            return can_air_unit_bomb(w, v) && w.units[v].status == UNIT_STATUS_ATOMIC_ATTACK;
                        }) != NO_UNIT;
    if (atomic)
        notify(AnimateExplosion{bx, by, "airplane lg"});
    if (first_attacker(w, bx, by, [&](int v) { return can_air_unit_bomb(w, v); }) != NO_UNIT)
        notify(AnimateExplosion{bx, by, "airplanes2"});
    else if (first_attacker(w, bx, by, [&](int v) { return is_gun(w, v, bx, by); }) != NO_UNIT)
        notify(AnimateExplosion{bx, by, "fire2"});
    move_sound_played() = 0;
    post_title(w, s, atomic ? "A-bomb location" : "bombard location");
    const bool deep = is_hex_deep_water(w, bx, by);
    int r = 0;
    for (;;) {
        int fire, divisor;
        if (atomic) {
            if (r == 0)
                notify(PlaySound{"explosion3", 0});
            // A fixed fire replaces the sum of the attackers' fire, and the hex area takes the
            // place of the defence strength as divisor.
            fire = 5000;
            divisor = km_per_hex_squared(w);
        } else {
            if (r == 0)
                notify(PlaySound{sound_of_effect(9), 0});
            fire = get_bombardment_fire(w, b, a, r);
            make_hex_muddy_by_fire(w, bx, by, fire);
            divisor = get_battle_defence_strength(w, b, STRENGTH_DEFENSE, 0, 0);
            // Keeps a weak defence from giving a tiny divisor, except on deep water. With hexes of
            // 10 km the floor is 50, so a strength of 30 counts as 50.
            const int floor = int(hexes_to_km(w, 5));
            if (divisor < floor && !deep)
                divisor = floor;
        }
        fire_on_hex(w, bx, by, fire / 5, FIRE_KIND_BOMBARDMENT, divisor);
        rally_broken_units(w, bx, by, true);
        // Counted before the test, so a battle that starts at tenth 9 or 10 still gets one round.
        ++r;
        if (get_bombardment_fire(w, b, a, BOMBARDMENT_CHECK_ROUND) == 0 ||
            !is_unit_alive(w, get_hex_top_unit(w, bx, by), 0) || atomic || s.start + r >= 10)
            break;
    }
    if (atomic && cell_at(w, bx, by)) {
        const std::string text =
            format_text("%s %s!", "Atomic bomb dropped on location", get_location_text(w, bx, by).c_str()).c_str();
        post(text);
        add_news_line(w, text.c_str());
        ruin_urban_hex(w, bx, by);
        contaminate_hex(w, bx, by);
        // Charged to the attacking force once for the battle, however many of its units held an
        // atomic order.
        w.nuclear_used[a] = 1;
        --w.nuclear_attacks[a][1];
    }
}

// The battle's sounds. The checks always run (they may reveal a supporter's
// proficiency, which draws); only the sounds wait for more than one channel.
void battle_sounds(World& w, int b, const battle_state& s, int r)
{
    const int bx = s.bx, by = s.by, a = s.attacker, d = s.defender;
    const bool sound = loop_state().effect_channel_count > 1;
    if (r == 0) {
        // The tests stop at the first one that finds something. Changing their order would change
        // which checks run, and with them the random draws that follow.
        const bool air = get_air_support_fire(w, d, b, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND) != 0 ||
                         get_air_support_fire(w, a, b, SUPPORT_ATTACK, SUPPORT_CHECK_ROUND) != 0 ||
                         first_attacker(w, bx, by, [&](int v) { return is_bomber(w, v); }) != NO_UNIT;
        if (air && sound) {
            notify(PlaySound{"airplanes2", 0});
            notify(PlaySound{"anti-aircraft multifire", 0});
        }
    }
    const bool guns = get_ground_support_fire(w, d, bx, by, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND) != 0 ||
                      get_ground_support_fire(w, a, bx, by, SUPPORT_DEFENCE, SUPPORT_CHECK_ROUND) != 0 ||
                      first_attacker(w, bx, by, [&](int v) { return is_gun(w, v, bx, by); }) != NO_UNIT;
    if (guns && sound)
        notify(PlaySound{"fire2", 0});
    if (sound)
        notify(PlaySound{sound_of_effect(9), 0});
}

// The rounds of an assault; answers the round count.
int assault_rounds(World& w, int b, battle_state& s, int ground_only)
{
    // A round has two parts, support fire and then direct fire, followed by retreats, reserves and
    // the clock. Returns the number of rounds fought, at least 1.
    const int bx = s.bx, by = s.by, a = s.attacker, d = s.defender;
    int r = 0;
    for (;;) {
        battle_sounds(w, b, s, r);
        // Each sum draws: one statement each, in the order of the sums.
        int64_t sdef = get_ground_support_fire(w, d, bx, by, SUPPORT_DEFENCE, r);
        // Both sides' support is summed before any of it lands, so neither loses support in this
        // round to the fire of the other.
        sdef += get_air_support_fire(w, d, b, SUPPORT_DEFENCE, r);
        int64_t satt = get_ground_support_fire(w, a, bx, by, SUPPORT_ATTACK, r);
        satt += get_air_support_fire(w, a, b, SUPPORT_ATTACK, r);
        make_hex_muddy_by_fire(w, bx, by, saturate(satt));
        // Just the smaller sum counts, so one-sided fire adds little: 300 against 120 adds 120.
        // The anti-personnel exchange below is counted the same way.
        s.fire_total += std::min(satt, sdef);
        const int d4 = get_battle_defence_strength(w, b, STRENGTH_DEFENSE, 0, ground_only);
        fire_on_hex(w, bx, by, saturate(satt), FIRE_KIND_BOMBARDMENT, d4);
        const int a4 = get_battle_attack_strength(w, b, STRENGTH_DEFENSE, 0, 0);
        fire_on_attackers(w, b, saturate(sdef), FIRE_KIND_BOMBARDMENT, r, a4);

        // These four strengths are taken after the support losses but before any direct fire
        // lands, which makes the exchange simultaneous whatever the order of the four calls below.
        const int d0 = get_battle_defence_strength(w, b, STRENGTH_ANTI_ARMOR, r, ground_only);
        const int a0 = get_battle_attack_strength(w, b, STRENGTH_ANTI_ARMOR, r, 0);
        const int d1 = get_battle_defence_strength(w, b, STRENGTH_ANTI_PERSONNEL, r, ground_only);
        const int a1 = get_battle_attack_strength(w, b, STRENGTH_ANTI_PERSONNEL, r, 0);
        // Taken again because the support fire may have changed both sides since a4 and d4.
        const int a4m = get_battle_attack_strength(w, b, STRENGTH_DEFENSE, 0, 0);
        const int d4m = get_battle_defence_strength(w, b, STRENGTH_DEFENSE, 0, ground_only);
        s.fire_total += std::min(a1, d1);
        fire_on_attackers(w, b, d0, FIRE_KIND_ANTI_ARMOR, r, a4m);
        fire_on_hex(w, bx, by, a0, FIRE_KIND_ANTI_ARMOR, d4m);
        fire_on_attackers(w, b, d1, FIRE_KIND_ANTI_PERSONNEL, r, a4m);
        fire_on_hex(w, bx, by, a1, FIRE_KIND_ANTI_PERSONNEL, d4m);

        // Without such attackers nobody is there to push the defenders out, so retreated units
        // recover before retreat_defenders looks at the stack. Routed ones do not, unlike in a
        // bombardment.
        if (get_battle_attack_strength(w, b, STRENGTH_DEFENSE, 0, 1) == 0)
            rally_broken_units(w, bx, by, false);
        // retreat_defenders has to stay on the left of the test: it must run in each round, while
        // the sound plays once.
        if (retreat_defenders(w, bx, by, r) && !s.retreat_played) {
            notify(PlaySound{"retreat", 0});
            s.retreat_played = true;
        }
        // Comes before the test that ends the loop, so that reserves that have joined can keep the
        // battle going.
        commit_reserves(w, b, d);
        // The battles of a phase share one clock, and the latest one sets it. A battle that starts
        // at 4 and lasts three rounds brings it to 6.
        turn_time_used(w) = std::max(turn_time_used(w), s.start + r);
        ++r;
        // With a total of 400 and a hex area of 100, 300 of the 401 possible draws ruin the hex. A
        // total no larger than the area never does.
        if (random_in_range(0, saturate(s.fire_total)) > km_per_hex_squared(w))
            ruin_urban_hex(w, bx, by);
        // Another round needs strength on both sides and time left. A battle that starts at 7 gets
        // three rounds at most, since 7 + 3 reaches ten.
        if (!(get_battle_defence_strength(w, b, STRENGTH_DEFENSE, r, ground_only) > 0 &&
              get_battle_attack_strength(w, b, STRENGTH_DEFENSE, r, 1) > 0 && s.start + r < 10))
            return r;
    }
}

// Attackers advance only if they still have strength and the defence has none. Everything else
// counts as a successful defence, including time running out or both sides being spent. r is 0
// when no round was fought.
void assault_outcome(World& w, int b, battle_state& s, int r, int ground_only)
{
    const int bx = s.bx, by = s.by, d = s.defender;
    if (get_battle_attack_strength(w, b, STRENGTH_DEFENSE, r, 1) > 0 &&
        get_battle_defence_strength(w, b, STRENGTH_DEFENSE, r, ground_only) == 0) {
        if (advance_after_combat(w, b, s.attacker))
            notify(PlaySound{"advance", 0});
    } else {
        record_playback_event(w, PLAYBACK_DEFEND, uint32_t(d * 2000), visibility_low(w, bx, by), bx, by, 0, 999, 999, 0,
                              NO_UNIT);
        post(forces_name(w, d) + " successfully defend location " + get_location_text(w, bx, by).c_str() + ".");
        const std::string place = place_name_at(w, bx, by);
        // Kept to named urban places, so that the news does not fill up with open country.
        if (!s.news_posted && has_urban_terrain(w, bx, by) && !place.empty()) {
            add_news_line(w, (forces_name(w, d) + " successfully defend " + place + ".").c_str());
            s.news_posted = true;
        }
    }
    notify(RedrawHexAndNeighbours{bx, by, 0});
    notify(RefreshMapView{MAP_FILTER_UNIT_LAYER});
}

}  // namespace

// With fill set, the list is built from the standing orders. Without it the stored list is counted
// again, so that the losses compare the same units even if their orders or places have changed in
// the fight.
int collect_battle_attackers(World& w, int battle, int fill)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by))
        return 0;
    int64_t items = 0;
    if (fill) {
        std::fill(std::begin(w.battle_attackers), std::end(w.battle_attackers), int16_t(NO_UNIT));
        if (w.current_force != 0 && w.current_force != 1)
            return 0;
        int n = 0;
        const int first = w.current_force * UNITS_PER_FORCE;
        for (int v = first; v < first + UNITS_PER_FORCE; ++v)
            if (attacks_hex(w, v, bx, by)) {
                w.battle_attackers[n++] = int16_t(v);
                items += get_unit_item_count(w, v);
            }
        return saturate(items);
    }
    for (int16_t v : w.battle_attackers)
        if (v >= 0 && v < MAX_UNITS)
            items += get_unit_item_count(w, v);
    return saturate(items);
}

// A recount without fill also writes to the list: it appends the parts of units that have gone. Do
// it once for each fill, because a second recount would append the same parts again and count them
// twice.
int collect_battle_defenders(World& w, int battle, int fill)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by))
        return 0;
    int64_t items = 0;
    if (fill) {
        std::fill(std::begin(w.battle_defenders), std::end(w.battle_defenders), int16_t(NO_UNIT));
        int n = 0;
        for (int v : walk_hex_stack(w, bx, by)) {
            w.battle_defenders[n++] = int16_t(v);
            items += get_unit_item_count(w, v);
        }
        return saturate(items);
    }
    int n = 0;
    // The list ends at its first NO_UNIT, so entries must stay packed from the front.
    while (n < BATTLE_SIDE_CAPACITY && w.battle_defenders[n] != NO_UNIT)
        ++n;
    // Fixed before the loop below appends to the list, so the new entries are counted but not
    // searched for parts of their own.
    const int listed = n;
    // Parts split off a listed unit during the battle count in its place.
    for (int i = 0; i < listed; ++i) {
        const int p = w.battle_defenders[i];
        // A listed unit that is still alive is counted by itself, and its parts are not looked
        // for. If unit 12 is gone and units 40 and 41 name it as parent, those two are added.
        if (p < 0 || p >= MAX_UNITS || is_unit_alive(w, p, 0))
            continue;
        for (int v = 0; v < MAX_UNITS && n < BATTLE_SIDE_CAPACITY; ++v)
            if (v != p && w.units[v].parent == p && is_unit_alive(w, v, 1))
                w.battle_defenders[n++] = int16_t(v);
    }
    for (int i = 0; i < n; ++i)
        items += get_unit_item_count(w, w.battle_defenders[i]);
    return saturate(items);
}

void mark_engaged_sides(World& w, int battle)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by))
        return;
    // The attacking force is derived from the owner of the hex, so this has to run before an
    // advance can change the owner.
    const int a = 1 - get_hex_owner(w, bx, by);
    uint32_t defenders = 0;
    const int first = a * UNITS_PER_FORCE;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        unit_record& u = w.units[v];
        // Units that fire from a distance touch no side of the hex and get no mark.
        if (!attacks_hex(w, v, bx, by) || !is_hex_adjacent(bx, by, u.x, u.y))
            continue;
        // An attacker standing north of the hex gets the north flag, while the opposite one,
        // south, is collected for the defenders.
        switch (get_hex_direction(bx, by, u.x, u.y)) {
        case COMPASS_N:
            u.flags |= UNIT_FLAG_ENGAGED_N;
            defenders |= UNIT_FLAG_ENGAGED_S;
            break;
        case COMPASS_NE:
            u.flags |= UNIT_FLAG_ENGAGED_NE;
            defenders |= UNIT_FLAG_ENGAGED_SW;
            break;
        case COMPASS_SE:
            u.flags |= UNIT_FLAG_ENGAGED_SE;
            defenders |= UNIT_FLAG_ENGAGED_NW;
            break;
        case COMPASS_S:
            u.flags |= UNIT_FLAG_ENGAGED_S;
            defenders |= UNIT_FLAG_ENGAGED_N;
            break;
        case COMPASS_SW:
            u.flags |= UNIT_FLAG_ENGAGED_SW;
            defenders |= UNIT_FLAG_ENGAGED_NE;
            break;
        // Northwest is the one direction left, since the adjacency test above has let through
        // neighbours only.
        default:
            u.flags |= UNIT_FLAG_ENGAGED_NW;
            defenders |= UNIT_FLAG_ENGAGED_SE;
            break;
        }
    }
    // The whole stack gets the flags of all attacked sides together, not a share for each unit.
    for (int v : walk_hex_stack(w, bx, by))
        w.units[v].flags |= defenders;
}

// Does nothing for a bad side, a bad index or a hex off the map. The attackers are looked up
// through current_force, so side has to be the force whose turn it is.
void resolve_battle(World& w, int battle, int side)
{
    battle_state s;
    if ((side != 0 && side != 1) || !battle_hex(w, battle, s.bx, s.by))
        return;
    s.attacker = side;
    s.defender = 1 - side;
    const int bx = s.bx, by = s.by;
    notify(BusyCursor{1});
    // Read before the fighting, while the attackers still hold their orders and the movement they
    // had left.
    s.start = get_battle_start_time(w, bx, by);
    notify(ClearBattleLosses{});
    for (unit_record& u : w.units)
        u.flags &= ~uint32_t(UNIT_FLAG_IN_BATTLE);
    // Orders may have gone since the list was made, for example with units lost in an earlier
    // battle. Without attackers the hex is not marked as attacked.
    s.attacker_items = collect_battle_attackers(w, battle, 1);
    if (s.attacker_items == 0)
        return;
    s.defender_items = collect_battle_defenders(w, battle, 1);
    mark_hex_attacked_by(w, bx, by, side);
    notify(BringHexOnScreen{bx, by});
    set_selected_hex(w, bx, by, 1);
    // On deep water the defence sums are not limited to ground units.
    const int ground_only = is_hex_deep_water(w, bx, by) ? 0 : 1;

    const int top = get_hex_top_unit(w, bx, by);
    // One unit able to assault is enough to make the whole battle an assault. Without a live unit
    // in the hex it stays false, and the battle then passes without a fight.
    bool assault = false;
    if (is_unit_alive(w, top, 1)) {
        const int other = 1 - top / UNITS_PER_FORCE;
        const int first = other * UNITS_PER_FORCE;
        for (int v = first; v < first + UNITS_PER_FORCE && !assault; ++v)
            assault = attacks_hex(w, v, bx, by) && has_assault_order(w, v);
    }
    if (!assault) {
        if (s.defender_items != 0) {
            count_rule(rule_kind::bombardment);
            bombard(w, battle, s);
        }
    } else {
        int r = 0;
        if (s.defender_items != 0) {
            record_playback_event(w, PLAYBACK_ATTACK, uint32_t(side * 2000), visibility_low(w, bx, by), bx, by, 0, 999,
                                  999, 0, NO_UNIT);
            s.report_due = true;
            std::string heavy;
            get_sound_name(8, heavy);
            notify(AnimateExplosion{bx, by, heavy});
            move_sound_played() = 1;
            post_title(w, s, "attack location");
            // Has to precede the rounds, in which losses could take away attackers before their
            // side is marked.
            mark_engaged_sides(w, battle);
            count_rule(rule_kind::battle);
            r = assault_rounds(w, battle, s, ground_only);
        }
        assault_outcome(w, battle, s, r, ground_only);
    }

    // The losses of both sides.
    const int attackers_now = collect_battle_attackers(w, battle, 0);
    const int defenders_now = collect_battle_defenders(w, battle, 0);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        const int start = f == side ? s.attacker_items : s.defender_items;
        const int now = f == side ? attackers_now : defenders_now;
        // A side that began with nothing has no percentage, and the division below would fail.
        if (start == 0)
            continue;
        // 200 items at the start and 170 now give 30 * 100 / 200 = 15 percent, rounded down.
        post(format_text("%s %s %d%%", forces_name(w, f).c_str(), "approximate equipment and personnel losses -",
                         saturate((int64_t(start) - now) * 100 / start))
                 .c_str());
    }
    if (w.computer_player != COMPUTER_BOTH && w.game_options[OPTION_DETAILED_COMBAT_REPORTS] && s.report_due)
        notify(ShowFullCombatReport{s.title});
    move_sound_played() = 0;
}
