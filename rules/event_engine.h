// The event engine: the event pass of turn processing (trigger tests, firing,
// the chaining of dependent events, withdrawals and the requests left for the
// end of the pass) and the victory arithmetic the triggers, the end of the
// scenario, the reports and the computer opponent share.
#pragma once

#include <cstdint>

#include "world/world.h"

// The event pass: once per game turn, before the weather update.
void process_events(World& w);

// Whether the event's trigger holds now. A Turn trigger draws.
int is_event_triggered(World& w, int event);
// Fires one event (its probability roll, effect, news and state); the result is
// that of update_event_dependants. An event already being fired further up an
// "Activate event" chain is not fired again: 0.
int fire_event(World& w, int event);
// 1 when at least one event waiting on this one became a turn trigger.
int update_event_dependants(World& w, int event);
// Takes a unit and its sub-units out of the game.
void withdraw_unit(World& w, int unit);

// Victory
int sum_held_objective_values(const World& w, int force);
int get_loss_victory_points(const World& w, int force);
// Total of force 2 minus total of force 1.
int get_victory_balance(const World& w);
// The victory level of a balance over all held objective values: 5 b / (H + 1), truncated
// toward zero.
int64_t get_victory_level(int64_t balance, int64_t held_values);
// 0 force 1 wins, 1 force 2 wins, 2 draw.
int get_victory_outcome(const World& w);

int is_hex_near_attack_event(const World& w, int x, int y, int force);
int has_force_captured_near(const World& w, int force, int x, int y, int radius);
int has_force_attacked_near(const World& w, int force, int x, int y, int radius);
void mark_refugees(World& w, int force, int x, int y, int radius);
void cancel_event(World& w, int event);
// Turns a defined event into a Turn trigger due its delay from now: 1, or 0 for an
// undefined one.
int delay_event(World& w, int event);

// Switches the pass to victory totals computed afresh at every Winning test (for
// comparisons); by default they are computed once per round and again only after
// an effect that changes them.
void set_events_reference_mode(bool on);
bool events_reference_mode();
