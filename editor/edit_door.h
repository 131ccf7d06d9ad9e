// The editor's commands go through the world's one door (world/edit_door.h).
#pragma once

#include "world/edit_door.h"
