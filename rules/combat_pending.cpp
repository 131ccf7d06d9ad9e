// The overrun stand-in (see the header).
#include "rules/combat_pending.h"

int try_overrun(World&, int, int, int, int) { return 0; }
