// Tests run without a display or sound device unless the environment asks for one.
#include <cstdlib>

namespace {
const bool dummy_drivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
