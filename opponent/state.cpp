#include "opponent/state.h"

const char po_intelligence_names[3][17] = {"Weak", "Moderate", "Strong"};
const char po_handicap_names[5][17] = {"Human +2", "Human +1", "None", "Computer +1", "Computer +2"};

OpponentState& opponent_state()
{
    static OpponentState state;
    return state;
}

void reset_opponent_state() { opponent_state() = OpponentState{}; }
