// autoplay: plays a scenario headless, both forces on the computer's side of the
// turn flow, and prints the world hash after every force turn. Exits non-zero when
// the world invariant checker finds anything or a box or prompt nobody scripted
// comes up. The summary line ends with the victory balance (force 2 minus force 1)
// and how many of the formations' objective hexes each force holds.
//
//   autoplay [--seed S] [--turns N] [--mode pass|random|computer|computer-random|random-computer]
//            [--intelligence weak|moderate|strong] [--po-log FOLDER] [--trace] [--threads N] SCENARIO_FILE
//
// pass:   both forces end their turns without orders.
// random: random orders from the driver's own generator: moves, assaults,
//         bombardments, boarding and leaving transport, dividing, recombining and
//         formation orders.
// computer: the computer opponent plays both forces.
// computer-random: the computer plays the first force, random orders the second.
// random-computer: random orders the first force, the computer plays the second.
// --intelligence: the computer opponent's level for this game (the scenario's own
// otherwise).
// --trace: after every force turn a "trace" line with the victory totals, the owners
// of the victory point hexes and supply points, and each force's live units (hex,
// supplied flag, supply level).
// --threads: the threads the computer's route planner works on (1 unless given; 0
// every core of the machine); the games are the same on any number.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "opponent/state.h"
#include "opponent/turn_link.h"
#include "rules/attack_orders.h"
#include "rules/combat_hooks.h"
#include "rules/divide.h"
#include "rules/event_engine.h"
#include "rules/force_strength.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "rules/tally.h"
#include "rules/transport.h"
#include "rules/turn.h"
#include "rules/work_pool.h"
#include "world/geometry.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/world.h"
#include "world/world_hash.h"

namespace {

enum class play_mode { pass, random, computer, computer_random, random_computer };

struct options {
    uint32_t seed = 1;
    int turns = 10;
    play_mode mode = play_mode::pass;
    std::string scenario;
    std::string po_log_folder;  // where the computer opponent's log is kept, when asked
    bool trace = false;
    int intelligence = -1;  // PO_WEAK..PO_STRONG; -1 keeps the scenario's
    int threads = 1;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: autoplay [--seed S] [--turns N] [--mode pass|random|computer|computer-random|random-computer] "
                 "[--intelligence weak|moderate|strong] [--po-log FOLDER] [--trace] [--threads N] "
                 "SCENARIO_FILE\n");
    return 2;
}

bool read_number(const char* text, long long lo, long long hi, long long& out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool parse(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long v = 0;
        if (a == "--seed" && i + 1 < argc) {
            if (!read_number(argv[++i], 0, UINT32_MAX, v))
                return false;
            o.seed = uint32_t(v);
        } else if (a == "--turns" && i + 1 < argc) {
            if (!read_number(argv[++i], 0, 100000, v))
                return false;
            o.turns = int(v);
        } else if (a == "--mode" && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m == "pass")
                o.mode = play_mode::pass;
            else if (m == "random")
                o.mode = play_mode::random;
            else if (m == "computer")
                o.mode = play_mode::computer;
            else if (m == "computer-random")
                o.mode = play_mode::computer_random;
            else if (m == "random-computer")
                o.mode = play_mode::random_computer;
            else
                return false;
        } else if (a == "--intelligence" && i + 1 < argc) {
            const std::string level = argv[++i];
            o.intelligence = level == "weak"       ? PO_WEAK
                             : level == "moderate" ? PO_MODERATE
                             : level == "strong"   ? PO_STRONG
                                                   : -1;
            if (o.intelligence < 0)
                return false;
        } else if (a == "--threads" && i + 1 < argc) {
            if (!read_number(argv[++i], 0, 256, v))
                return false;
            o.threads = v == 0 ? machine_threads() : int(v);
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--po-log" && i + 1 < argc) {
            o.po_log_folder = argv[++i];
        } else if (!a.empty() && a[0] != '-' && o.scenario.empty()) {
            o.scenario = a;
        } else {
            return false;
        }
    }
    return !o.scenario.empty();
}

// Random orders for the force to move, from the driver's own generator: the rules'
// generator is never drawn for choosing them. Moves along planned routes (a
// computer-played force moves each unit alone), assaults and bombardments,
// boarding and leaving transport, dividing and recombining, and formation orders.
class random_player {
public:
    explicit random_player(uint32_t seed) : gen_(seed ^ 0x5eedu) {}

    // The first order after which the invariant checker finds anything; empty when none.
    std::string give_orders(World& w)
    {
        const int force = w.current_force & 1;
        static const uint32_t orders[] = {FORMATION_ORDERS_DEFEND, FORMATION_ORDERS_ATTACK,
                                          FORMATION_ORDERS_SECURE, FORMATION_ORDERS_SCREEN,
                                          FORMATION_ORDERS_HOLD,   FORMATION_ORDERS_INDEPENDENT};
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            if (is_formation_alive(w, force, n, 1) && roll(3) == 0)
                w.formations[force][n].orders = orders[roll(int(std::size(orders)))];
        std::vector<int> units;
        const int first = first_unit_of_force(force);
        for (int u = first; u < first + UNITS_PER_FORCE; ++u)
            if (is_unit_alive(w, u, 1))
                units.push_back(u);
        for (int k = 0; k < 12 && !units.empty() && !w.game_over; ++k) {
            const int u = units[std::size_t(roll(int(units.size())))];
            if (!is_unit_alive(w, u, 1))
                continue;
            const char* what = order(w, u);
            if (const std::string found = describe_findings(check_world_invariants(w)); !found.empty())
                return std::string("after ") + what + " of unit " + std::to_string(u) + ":\n" + found;
        }
        return {};
    }

private:
    const char* order(World& w, int u)
    {
        const int pick = roll(10);
        if (pick == 0) {
            if (can_divide_unit(w, u)) {
                divide_unit(w, u, 0, 0);
                return "divide";
            }
            if (can_recombine_unit(w, u)) {
                recombine_unit(w, u, 0);
                return "recombine";
            }
        } else if (pick == 1) {
            if (can_disembark_unit(w, u)) {
                disembark_unit(w, u, 1);
                return "disembark";
            }
            const int means = roll(3);
            if (means == 0 && can_embark_on_rail(w, u)) {
                embark_on_rail(w, u);
                return "board a train";
            }
            if (means == 1 && can_embark_on_sea(w, u)) {
                embark_on_sea(w, u);
                return "board ships";
            }
            if (means == 2 && can_embark_on_air(w, u)) {
                embark_on_air(w, u);
                return "board aircraft";
            }
        }
        if (pick == 2 || pick == 3) {
            // An assault on a neighbour, or a bombardment of a hex within 4.
            const int reach = pick == 2 ? 1 : 4;
            const int x = std::clamp(w.units[u].x + roll(2 * reach + 1) - reach, 0, w.map_max_x);
            const int y = std::clamp(w.units[u].y + roll(2 * reach + 1) - reach, 0, w.map_max_y);
            if (pick == 2 && can_assault_hex(w, u, x, y)) {
                order_assault(w, u, x, y);
                return "assault";
            }
            if (pick == 3 && can_bombard_hex(w, u, x, y)) {
                order_bombardment(w, u, x, y);
                return "bombardment";
            }
        }
        const int x = std::clamp(w.units[u].x + roll(11) - 5, 0, w.map_max_x);
        const int y = std::clamp(w.units[u].y + roll(11) - 5, 0, w.map_max_y);
        select_unit(w, u, 0);
        plan_route(w, w.units[u].x, w.units[u].y, x, y, u, 1);
        order_move(w, x, y);
        return "move";
    }

    int roll(int n) { return n <= 1 ? 0 : int(gen_() % uint32_t(n)); }
    std::mt19937 gen_;
};

// The trace line of a force turn (--trace).
void print_trace(const World& w)
{
    std::printf("trace turn=%d force=%d balance=%d held=%d/%d strength=%d/%d", w.current_turn() + 1, w.current_force,
                get_victory_balance(w), sum_held_objective_values(w, 0), sum_held_objective_values(w, 1),
                sum_force_strength(w, 0, STRENGTH_CONTEXT_RAW), sum_force_strength(w, 1, STRENGTH_CONTEXT_RAW));
    std::printf(" vp_hexes");
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            if (w.map_hexes[hex_index(x, y)].objective_value)
                std::printf(" %d,%d:%d", x, y, get_hex_owner(w, x, y));
    for (int f = 0; f < FORCE_COUNT; ++f) {
        std::printf(" supply%d", f);
        for (const supply_point& p : w.supply_points[f])
            if (is_on_map(w, p.x, p.y))
                std::printf(" %d,%d:%d", p.x, p.y, get_hex_owner(w, p.x, p.y));
    }
    for (int f = 0; f < FORCE_COUNT; ++f) {
        std::printf(" units%d", f);
        for (int u = first_unit_of_force(f); u < first_unit_of_force(f) + UNITS_PER_FORCE; ++u)
            if (is_unit_alive(w, u, 1))
                std::printf(" %d@%d,%d%s%d", u, w.units[u].x, w.units[u].y,
                            w.units[u].flags & UNIT_FLAG_SUPPLIED ? "s" : "u", w.units[u].supply);
    }
    std::printf("\n");
}

struct driver {
    const options& opt;
    World& w;
    random_player player;
    turn_phase_times times;
    bool processed = false;  // a processing ran since the last line
    int force_turns = 0;
    int findings = 0;
    int last_turn_seen = -1;
    // Where the computer's move runs on the stack: from the second force turn on
    // (the first starts from start_new_game) it must not move.
    std::uintptr_t probe_low = UINTPTR_MAX, probe_high = 0;

    // Called at the start of every force turn; prints the line of that force's turn.
    int move(World& world, int first)
    {
        volatile char probe = 0;
        if (force_turns > 0) {
            const auto at = reinterpret_cast<std::uintptr_t>(&probe);
            probe_low = std::min(probe_low, at);
            probe_high = std::max(probe_high, at);
        }
        if (world.current_turn() >= opt.turns)
            return 0;
        std::string found;
        const bool computer = opt.mode == play_mode::computer ||
                              (opt.mode == play_mode::computer_random && world.current_force == 0) ||
                              (opt.mode == play_mode::random_computer && world.current_force == 1);
        if (computer) {
            if (!play_computer_move(world, first))
                found = "the computer's move stopped\n";
        } else if (first && opt.mode != play_mode::pass) {
            found = player.give_orders(world);
        }
        if (found.empty())
            found = describe_findings(check_world_invariants(world));
        std::printf("turn=%d force=%d hash=%016" PRIx64 " draws=%" PRIu64, world.current_turn() + 1,
                    world.current_force, hash_world(world), runtime_random().draws);
        if (world.current_force == world.first_force_this_turn && world.current_turn() != last_turn_seen) {
            double total = 0;
            std::printf(" ms");
            for (int p = 0; p < TURN_PHASE_COUNT; ++p) {
                std::printf(" %s=%.2f", turn_phase_names[p], times.ms[std::size_t(p)]);
                total += times.ms[std::size_t(p)];
            }
            std::printf(" total=%.2f", total);
        }
        std::printf("\n");
        if (opt.trace)
            print_trace(world);
        last_turn_seen = world.current_turn();
        ++force_turns;
        if (!found.empty()) {
            ++findings;
            std::fprintf(stderr, "autoplay: invariant findings at turn %d force %d:\n%s", world.current_turn() + 1,
                         world.current_force, found.c_str());
            return 0;
        }
        return 1;
    }
};

// Passes every notification on and counts the battles fought.
struct battle_counter : NotificationSink {
    NotificationSink* next = nullptr;
    int battles = 0;
    void notify(const Notification& n) override
    {
        if (std::holds_alternative<ClearBattleLosses>(n))
            ++battles;
        if (next)
            next->notify(n);
    }
};

// The hexes that are some formation's objective, with their owner at the start.
struct objective_owners {
    std::vector<hex_pos> hexes;
    std::vector<int> owners;
    explicit objective_owners(const World& w)
    {
        for (int f = 0; f < FORCE_COUNT; ++f)
            for (const formation_record& fr : w.formations[f])
                for (const formation_objective& o : fr.objectives)
                    if (is_on_map(w, o.x, o.y) &&
                        std::find(hexes.begin(), hexes.end(), hex_pos{o.x, o.y}) == hexes.end()) {
                        hexes.push_back({o.x, o.y});
                        owners.push_back(get_hex_owner(w, o.x, o.y));
                    }
    }
    // How many of them the force holds now.
    int held(const World& w, int force) const
    {
        int n = 0;
        for (const hex_pos& h : hexes)
            n += get_hex_owner(w, h.x, h.y) == force;
        return n;
    }
    int changed(const World& w) const
    {
        int n = 0;
        for (std::size_t i = 0; i < hexes.size(); ++i)
            n += get_hex_owner(w, hexes[i].x, hexes[i].y) != owners[i];
        return n;
    }
};

int count_units_lost(const World& w, int force)
{
    int n = 0;
    for (int u = force * UNITS_PER_FORCE; u < (force + 1) * UNITS_PER_FORCE; ++u)
        n += w.units[u].status == UNIT_STATUS_ELIMINATED;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    options opt;
    if (!parse(argc, argv, opt))
        return usage();

    // A file that cannot be read is said so plainly, before any box could ask.
    {
        std::error_code ec;
        const bool regular = std::filesystem::is_regular_file(opt.scenario, ec);
        std::FILE* probe = regular ? std::fopen(opt.scenario.c_str(), "rb") : nullptr;
        if (!probe) {
            std::fprintf(stderr, "autoplay: cannot read %s: %s\n", opt.scenario.c_str(),
                         regular ? std::strerror(errno)
                         : ec    ? ec.message().c_str()
                                 : "not a file");
            return 2;
        }
        std::fclose(probe);
    }

    char folder[] = "/tmp/autoplay-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("autoplay: temporary folder");
        return 2;
    }
    game_settings().game_directory = folder;
    if (!opt.po_log_folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opt.po_log_folder, ec);
        game_settings().game_directory = opt.po_log_folder;
        game_settings().po_log_on = 1;
    }
    game_settings().random_seed = opt.seed;

    HeadlessServices services(true);
    services.recording = false;
    battle_counter counter;
    counter.next = &services;
    install_notification_sink(&counter);
    install_decisions(&services);

    auto world = make_world();
    World& w = *world;
    int status = 0;
    rule_tally tally;
    const auto start = std::chrono::steady_clock::now();
    try {
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        int loaded = 0;
        std::string why = "not a scenario";
        try {
            loaded = load_scenario_path(w, opt.scenario, SCENARIO_KIND_NEW_GAME);
        } catch (const UnscriptedPrompt& e) {
            // The loader's box (not loadable, damaged, repaired) as one line.
            why = e.what();
            const std::string box = "message box ";
            if (const std::size_t at = why.find(box); at != std::string::npos)
                why = why.substr(at + box.size());
            std::replace(why.begin(), why.end(), '|', ' ');
        }
        if (!loaded) {
            std::fprintf(stderr, "autoplay: cannot load %s: %s\n", opt.scenario.c_str(), why.c_str());
            install_notification_sink(nullptr);
            install_decisions(nullptr);
            std::filesystem::remove_all(folder);
            return 2;
        }
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.computer_player = COMPUTER_BOTH;
        if (opt.intelligence >= 0)
            w.po_intelligence = opt.intelligence;
        // A scenario shorter than the run is played on to the turns asked.
        if (w.calendar.last_turn < opt.turns - 1) {
            std::fprintf(stderr, "autoplay: the last turn moves from %d to %d\n", w.calendar.last_turn + 1, opt.turns);
            w.calendar.last_turn = opt.turns - 1;
        }
        seed_runtime_random(opt.seed);
        runtime_random().draws = 0;
        set_rule_tally(&tally);

        install_combat_hooks();
        set_work_threads(opt.threads);
        if (opt.mode == play_mode::computer || opt.mode == play_mode::computer_random ||
            opt.mode == play_mode::random_computer)
            connect_opponent_to_turn_flow();
        const objective_owners objectives(w);
        driver d{opt, w, random_player(opt.seed), {}};
        set_turn_phase_times(&d.times);
        turn_rule_hooks().computer_move = [&d](World& world, int first) { return d.move(world, first); };
        start_new_game(w);
        set_turn_phase_times(nullptr);
        set_rule_tally(nullptr);
        std::string rules;
        for (int k = 0; k < int(rule_kind::count); ++k)
            rules += std::string(k ? "," : "") + rule_kind_name(rule_kind(k)) + ":" + std::to_string(tally.n[k].load());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::uintptr_t spread = d.probe_high >= d.probe_low ? d.probe_high - d.probe_low : 0;
        std::printf("summary turns=%d force_turns=%d game_over=%d draws=%" PRIu64 " hash=%016" PRIx64
                    " findings=%d stack_growth=%zu time_ms=%.0f battles=%d objectives_changed=%d lost=%d/%d"
                    " victory_balance=%d objectives_held=%d/%d rules=%s\n",
                    d.last_turn_seen + 1, d.force_turns, w.game_over, runtime_random().draws, hash_world(w), d.findings,
                    std::size_t(spread), ms, counter.battles, objectives.changed(w), count_units_lost(w, 0),
                    count_units_lost(w, 1), get_victory_balance(w), objectives.held(w, 0), objectives.held(w, 1),
                    rules.c_str());
        if (spread != 0)
            std::fprintf(stderr, "autoplay: the force turns' call depth changed by %zu bytes\n", std::size_t(spread));
        if (d.findings || spread != 0)
            status = 1;
    } catch (const UnscriptedPrompt& e) {
        std::fprintf(stderr, "autoplay: unscripted prompt: %s\n", e.what());
        status = 1;
    } catch (const FatalExit& e) {
        std::fprintf(stderr, "autoplay: %s\n", e.what());
        status = 1;
    }
    set_rule_tally(nullptr);
    install_notification_sink(nullptr);
    install_decisions(nullptr);
    std::filesystem::remove_all(folder);
    return status;
}
