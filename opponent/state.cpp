#include "opponent/state.h"

const char po_intelligence_names[3][17] = {"Weak", "Moderate", "Strong"};
const char po_handicap_names[5][17] = {"Human +2", "Human +1", "None", "Computer +1", "Computer +2"};

OpponentState& opponent_state()
{
    static OpponentState state;
    return state;
}

void reset_opponent_state()
{
    // The move serial never restarts, so a cache of an earlier game's move is never taken for one of this game.
    const int32_t serial = opponent_state().po_move_serial;
    opponent_state() = OpponentState{};
    opponent_state().po_move_serial = serial;
}
