/*
 * Measures the generated sound files for format, length, peak and loudness. Both tests pass their
 * paths through one helper, which reads a file with the same wave reader as the program and
 * returns the figures, and then apply limits of their own for effects and for background tracks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/wave.h"
#include "shell/sound.h"
#include "test_environment.h"
#include "world/sound_names.h"

namespace {

struct Heard {
    double seconds = 0;
    int peak = 0;
    double rms = 0;
};

// Opens a generated file as the streams do and measures it.
Heard measure(const std::string& path)
{
    plat::wave_reader r;
    EXPECT_EQ(r.open_wave_file(path), 1) << path << " error " << r.error();
    const plat::wave_format& f = r.format();
    EXPECT_EQ(f.format_tag, plat::wave_format_pcm);
    EXPECT_EQ(f.samples_per_second, 22050u);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bits_per_sample, 16);
    std::vector<uint8_t> data(r.data_size());
    EXPECT_EQ(r.read_wave_data(data.data(), r.data_size()), r.data_size());
    Heard h;
    // 22050 samples a second of two bytes each, in one channel, make 44100 bytes.
    h.seconds = r.data_size() / 44100.0;
    double sum = 0;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const int v = int16_t(uint16_t(data[i] | data[i + 1] << 8));
        h.peak = std::max(h.peak, std::abs(v));
        sum += double(v) * v;
    }
    // The sum runs over 16-bit samples, hence half the byte count. Empty data gives 0 instead of a
    // division by zero.
    h.rms = data.size() ? std::sqrt(sum / double(data.size() / 2)) : 0;
    return h;
}

TEST(SoundAssets, EveryEffectIsAShortAudibleSoundThatDoesNotClip)
{
    for (std::string_view name : sound_effect_files()) {
        SCOPED_TRACE(std::string(name));
        // Backslashes here and slashes for the tracks: the reader has to open both.
        const Heard h = measure(data_dir() + "\\sound\\" + std::string(name) + ".wav");
        EXPECT_GE(h.seconds, 0.1);
        EXPECT_LE(h.seconds, 1.5);
        EXPECT_GT(h.peak, 3000);
        EXPECT_LT(h.peak, 26000);  // headroom: several play at once
        EXPECT_GT(h.rms, 300);
    }
}

TEST(SoundAssets, EveryBackgroundTrackLastsTwentyToSixtySecondsAndStaysQuiet)
{
    for (int i = 0; i < background_track_count; ++i) {
        const std::string name(background_track_name(i));
        SCOPED_TRACE(name);
        const Heard h = measure(data_dir() + "/" + name + ".wav");
        EXPECT_GE(h.seconds, 20.0);
        EXPECT_LE(h.seconds, 60.0);
        EXPECT_GT(h.rms, 500);
        EXPECT_LT(h.peak, 16000);  // under the effects
    }
}

}  // namespace
