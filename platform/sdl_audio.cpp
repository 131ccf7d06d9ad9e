/*
 * Plays the mixer's output through an SDL audio device. open starts SDL audio, opens the device
 * paused, attaches the mixer at the rate obtained and only then lets the callback run, which SDL
 * calls on its own thread. The destructor tells from device_ and started_ how far open got.
 */
#include "platform/sdl_audio.h"

#include <SDL.h>

namespace plat {
namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override
    {
        // Closing comes first so that no callback can still be mixing when the buffers are
        // released.
        if (device_)
            SDL_CloseAudioDevice(device_);  // waits for a callback under way
        release_buffers();
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string* error)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return fail(error);
        started_ = true;
        SDL_AudioSpec want{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = &SdlAudioOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Only the rate may differ from the request; SDL converts the rest, so the callback's
        // frames stay 16-bit stereo: 2048 bytes / 4 = 512 frames.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0)
            return fail(error);
        // The callback waits for the mixer: the device starts paused.
        attach(uint32_t(have.freq), clock_, timers_, true);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void callback(void* self, Uint8* stream, int len)
    {
        auto* out = static_cast<SdlAudioOutput*>(self);
        out->mixer().mix(reinterpret_cast<int16_t*>(stream), size_t(len) / 4);
    }

    static bool fail(std::string* error)
    {
        if (error)
            *error = SDL_GetError();
        return false;
    }

    RealClock clock_;
    ThreadTimerService timers_;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> open_sdl_audio(std::string* error)
{
    auto out = std::make_unique<SdlAudioOutput>();
    if (!out->open(error))
        return nullptr;
    return out;
}

}  // namespace plat
