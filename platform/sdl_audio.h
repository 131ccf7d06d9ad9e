// The sound output on SDL2: one audio device fed by our mixer, the real clock and timers
// that tick on threads of their own.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"

namespace plat {

// Opens the default audio device (SDL_AUDIODRIVER chooses the driver); null with the reason
// in `error` when there is none.
std::unique_ptr<AudioOutput> open_sdl_audio(std::string* error = nullptr);

}  // namespace plat
