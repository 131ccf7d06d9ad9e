/*
 * Plays a background track and an effect through the real audio library and timer threads for 800
 * ms, then checks that the stream was refilled and that the recorded output is loud enough.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/queue.h"
#include "platform/sdl_audio.h"
#include "platform/test_tools.h"
#include "shell/sound.h"
#include "test_environment.h"

namespace {

// The whole chain on a real device: SDL's disk driver writes what is heard into a file.
TEST(SdlSound, TheFirstTrackIsHeardAndRefilledOnTheTimerThread)
{
    plat::testing::TempDir dir;
    // Both variables must be set before the device is opened, as the library reads them then.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    uint64_t refills = 0;
    {
        // This scope destroys the manager and the device before the recording is read.
        std::string error;
        auto out = plat::open_sdl_audio(&error);
        ASSERT_TRUE(out) << error;
        plat::RealClock clock;
        plat::MessageQueue window(clock);
        SoundSettings settings;
        settings.music_directory = data_dir() + "/";
        settings.effects_directory = data_dir() + "/sound/";
        SoundManager sound(settings, out.get(), nullptr);
        sound.init_sound(&window);
        ASSERT_TRUE(sound.background_stream());
        ASSERT_TRUE(sound.background_stream()->is_stream_playing());
        sound.play_sound("click", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        refills = sound.background_stream()->refills_done();
        sound.shutdown_sound(&window);
    }
    EXPECT_GE(refills, 4u);
    const auto raw = plat::testing::read_bytes(dir / "out.raw");
    ASSERT_GT(raw.size(), 4000u);
    size_t loud = 0;
    // Samples are 16 bits, low byte first. Since size / 20 counts bytes, at least a tenth of the
    // samples must be loud.
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        loud += std::abs(int(int16_t(uint16_t(raw[i] | raw[i + 1] << 8)))) > 300;
    EXPECT_GT(loud, raw.size() / 20);
}

}  // namespace
