// The computer opponent's shared state: the values one move works with (general
// orders, queues, the formation being moved, the log), the codes they hold, and
// the one value that outlives a move in the saved game (the attack kind).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "world/world.h"

enum : int32_t { PO_WEAK = 0, PO_MODERATE = 1, PO_STRONG = 2 };
extern const char po_intelligence_names[3][17];

enum : int32_t {
    HANDICAP_HUMAN2 = 0,
    HANDICAP_HUMAN1 = 1,
    HANDICAP_NONE = 2,
    HANDICAP_COMPUTER1 = 3,
    HANDICAP_COMPUTER2 = 4
};
extern const char po_handicap_names[5][17];

enum : int32_t {
    PO_ORDERS_FLEE = 0,
    PO_ORDERS_RETREAT = 1,
    PO_ORDERS_STAND = 2,
    PO_ORDERS_ADVANCE = 3,
    PO_ORDERS_BANZAI = 4,
};

enum : int32_t {
    LOCAL_ORDERS_BUG_OUT = 10,
    LOCAL_ORDERS_PULL_BACK = 11,
    LOCAL_ORDERS_CONSOLIDATE = 12,
    LOCAL_ORDERS_MOP_UP = 13,
    LOCAL_ORDERS_PUSH_FORWARD = 14,
    LOCAL_ORDERS_MOVE_FORWARD = 15,
    LOCAL_ORDERS_LUNGE_FORWARD = 16,
    LOCAL_ORDERS_EXPAND = 17,
    LOCAL_ORDERS_LOCAL_SECURITY = 18,
    LOCAL_ORDERS_DO_NOTHING = 19,
};

// A hex with a value carried along; x off the map (999) means none.
struct objective_triple {
    int32_t x = NO_LOCATION;
    int32_t y = NO_LOCATION;
    int32_t value = 0;
    bool operator==(const objective_triple&) const = default;
};
inline constexpr objective_triple NO_OBJECTIVE{NO_LOCATION, NO_LOCATION, 0};

// The unit's own hex, value 0: the objective of a unit that stays.
inline objective_triple own_hex_objective(const World& w, int unit) { return {w.units[unit].x, w.units[unit].y, 0}; }

inline constexpr int PO_UNIT_QUEUE_SIZE = FORMATION_UNIT_SLOTS;
inline constexpr int PO_FORMATION_QUEUE_SIZE = FORMATIONS_PER_FORCE;
// "No objective": the queries of a formation's objective path answer it.
inline constexpr int NO_OBJECTIVE_INDEX = FORMATION_OBJECTIVES;

struct po_log_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct OpponentState {
    int32_t computer_first_move = 0;
    // Counts the computer moves of this program session (never reset): caches kept for one move key on it.
    int32_t po_move_serial = 0;
    int32_t po_search_radius = 5;
    int32_t po_general_orders = PO_ORDERS_STAND;
    int32_t po_general_emphasis = LOSS_EMPHASIS_LIMIT;

    std::array<int32_t, PO_FORMATION_QUEUE_SIZE> po_formation_queue{};
    int32_t po_formation_queue_count = 0;
    std::array<int32_t, PO_UNIT_QUEUE_SIZE> po_unit_queue{};
    int32_t po_unit_queue_count = 0;

    int32_t po_local_orders = LOCAL_ORDERS_DO_NOTHING;
    int32_t po_unit_emphasis = LOSS_EMPHASIS_LIMIT;
    objective_triple po_formation_centre;
    objective_triple po_formation_rear;
    objective_triple po_assault_hex;

    std::unique_ptr<std::FILE, po_log_closer> po_log_file;  // open only during a move
};

// The program's one computer opponent (as the shell has one world).
OpponentState& opponent_state();
// Back to the start-up values, the log closed (tests, a new program session).
void reset_opponent_state();

// The kind of every assault the computer orders (10 attack, 11 limited attack; 0
// before its first decisive move). It carries over from the previous move of
// either force, so it lives in the scenario extension block and is saved.
inline int32_t& po_attack_kind(World& w) { return w.extension.spare1[2]; }
inline int32_t po_attack_kind(const World& w) { return w.extension.spare1[2]; }
