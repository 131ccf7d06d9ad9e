/*
 * Plays a square wave through SDL's disk driver and checks that the file it writes is not all
 * zero. The driver variables have to be set before the device is opened, and the device has to be
 * gone before the file is read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/sdl_audio.h"
#include "test_tools.h"
#include "wave_samples.h"

namespace plat {
namespace {

using namespace plat::testing;

// SDL's disk driver writes what the device plays into a file: it must not be silent.
TEST(SdlAudio, TheDiskDriverHearsAPlayingBuffer)
{
    TempDir dir;
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, since the pointer from getenv may not survive the setenv below.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    {
        std::string error;
        auto out = open_sdl_audio(&error);
        ASSERT_TRUE(out) << error;
        EXPECT_TRUE(out->has_device());
        auto b = out->mixer().create_buffer(pcm(22050, 1, 16), 4410);
        ASSERT_TRUE(b);
        AudioLock l;
        ASSERT_TRUE(b->lock(0, 4410, l));
        for (uint32_t i = 0; i < 4410; i += 2) {
            // The sign flips every 100 bytes, that is 50 samples, which gives about 220 Hz at
            // 22050 samples a second.
            const int16_t v = int16_t(8000 * ((i / 100) % 2 ? 1 : -1));
            std::memcpy(l.first + i, &v, 2);
        }
        b->unlock(l, 4410, 0);
        b->play(true);
        const auto start = std::chrono::steady_clock::now();
        // Waits for the device to start reading, for at most 5 seconds, so a stalled driver can't
        // hang the test.
        while (b->play_position() == 0u && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        b.reset();
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    const auto raw = read_bytes(dir / "out.raw");
    ASSERT_FALSE(raw.empty());
    EXPECT_TRUE(std::any_of(raw.begin(), raw.end(), [](uint8_t x) { return x != 0; }));
}

}  // namespace
}  // namespace plat
