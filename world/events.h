// Event records: trigger, effect and state codes, the defaults of a fresh record
// and the predicates on a record.
#pragma once

#include "world/world.h"

enum : int32_t {
    EVENT_TRIGGER_NONE = 0,
    EVENT_TRIGGER_FORCE1_OCCUPIES = 1,
    EVENT_TRIGGER_FORCE2_OCCUPIES = 2,
    EVENT_TRIGGER_TURN = 3,
    EVENT_TRIGGER_FORCE1_WINNING = 4,
    EVENT_TRIGGER_FORCE2_WINNING = 5,
    EVENT_TRIGGER_EVENT_ACTIVATED = 6,
    EVENT_TRIGGER_EVENT_CANCELLED = 7,
    EVENT_TRIGGER_FORCE1_USES_CHEMICAL = 8,
    EVENT_TRIGGER_FORCE2_USES_CHEMICAL = 9,
    EVENT_TRIGGER_FORCE1_USES_NUCLEAR = 10,
    EVENT_TRIGGER_FORCE2_USES_NUCLEAR = 11,
    EVENT_TRIGGER_FORCE1_ATTACKS = 12,
    EVENT_TRIGGER_FORCE2_ATTACKS = 13,
};
inline constexpr int EVENT_TRIGGER_COUNT = 14;

enum : int32_t {
    EVENT_EFFECT_NONE = 0,
    EVENT_EFFECT_VICTORY1 = 1,
    EVENT_EFFECT_VICTORY2 = 2,
    EVENT_EFFECT_REFUGEES1 = 3,
    EVENT_EFFECT_REFUGEES2 = 4,
    EVENT_EFFECT_STORMS = 5,
    EVENT_EFFECT_COOL_FRONT = 6,
    EVENT_EFFECT_WARM_FRONT = 7,
    EVENT_EFFECT_END_VICTORY1 = 8,
    EVENT_EFFECT_END_VICTORY2 = 9,
    EVENT_EFFECT_END_NORMAL = 10,
    EVENT_EFFECT_NEWS_ONLY = 11,
    EVENT_EFFECT_WITHDRAW_UNIT = 12,
    EVENT_EFFECT_CHEMICALS1 = 13,
    EVENT_EFFECT_CHEMICALS2 = 14,
    EVENT_EFFECT_NUCLEAR_OK1 = 15,
    EVENT_EFFECT_NUCLEAR_OK2 = 16,
    EVENT_EFFECT_REPLACEMENTS1 = 17,
    EVENT_EFFECT_REPLACEMENTS2 = 18,
    EVENT_EFFECT_SUPPLY_PLUS1 = 19,
    EVENT_EFFECT_SUPPLY_PLUS2 = 20,
    EVENT_EFFECT_SUPPLY_MINUS1 = 21,
    EVENT_EFFECT_SUPPLY_MINUS2 = 22,
    EVENT_EFFECT_ACTIVATE_EVENT = 23,
    EVENT_EFFECT_CANCEL_EVENT = 24,
    EVENT_EFFECT_ENABLE_EVENT = 25,
    EVENT_EFFECT_THEATER_RECON1 = 26,
    EVENT_EFFECT_THEATER_RECON2 = 27,
    EVENT_EFFECT_GUERRILLAS1 = 28,
    EVENT_EFFECT_GUERRILLAS2 = 29,
    EVENT_EFFECT_AIR_TRANSPORT1 = 30,
    EVENT_EFFECT_AIR_TRANSPORT2 = 31,
    EVENT_EFFECT_SEA_TRANSPORT1 = 32,
    EVENT_EFFECT_SEA_TRANSPORT2 = 33,
    EVENT_EFFECT_RAIL_TRANSPORT1 = 34,
    EVENT_EFFECT_RAIL_TRANSPORT2 = 35,
    EVENT_EFFECT_WITHDRAW_ARMY = 36,
    EVENT_EFFECT_SHOCK1 = 37,
    EVENT_EFFECT_SHOCK2 = 38,
    EVENT_EFFECT_RAIL_REPAIR1 = 39,
    EVENT_EFFECT_RAIL_REPAIR2 = 40,
    EVENT_EFFECT_RAIL_DAMAGE1 = 41,
    EVENT_EFFECT_RAIL_DAMAGE2 = 42,
    EVENT_EFFECT_SUPPLY_RADIUS1 = 43,
    EVENT_EFFECT_SUPPLY_RADIUS2 = 44,
    EVENT_EFFECT_AIR_SHOCK1 = 45,
    EVENT_EFFECT_AIR_SHOCK2 = 46,
    EVENT_EFFECT_CEASE_FIRE = 47,
    EVENT_EFFECT_OPEN_FIRE = 48,
};
inline constexpr int EVENT_EFFECT_COUNT = 49;

enum : int32_t {
    EVENT_STATE_UNARMED = 0,
    EVENT_STATE_FIRED_THIS_TURN = 2,
    EVENT_STATE_ARMED_REPEATABLE = 3,
    EVENT_STATE_ARMED = 4,
    EVENT_STATE_FIRED = 5,
    EVENT_STATE_CANCELLED = 6,
};

extern const char event_trigger_names[EVENT_TRIGGER_COUNT][17];
extern const char event_effect_names[EVENT_EFFECT_COUNT][17];

// 0..499: an index of the event table (500 names no event).
int is_event_index(int event);
// Trigger 1..13 and effect 1..48 on an index below 500.
int is_event_defined(const World& w, int event);
// Defined and in state 2, 3 or 4.
int is_event_active(const World& w, int event);

// Whether a trigger or an effect reads the shared `value` field.
int does_trigger_claim_value(int trigger);
int does_effect_claim_value(int effect);
// The effects whose value names a unit record (Withdraw unit, Withdraw army).
inline bool event_effect_names_unit(int effect)
{
    return effect == EVENT_EFFECT_WITHDRAW_UNIT || effect == EVENT_EFFECT_WITHDRAW_ARMY;
}
// The effect may stand beside the event's trigger, and the trigger beside its effect.
int is_effect_allowed(const World& w, int event, int effect);
int is_trigger_allowed(const World& w, int event, int trigger);
// 1 for an undefined or out-of-range event, else both halves allowed.
int is_event_consistent(const World& w, int event);

void reset_event(World& w, int event);
// All 500 records to their defaults, then the five armed Turn events of a new scenario;
// the events editor shows the first event again.
void reset_events(World& w);
