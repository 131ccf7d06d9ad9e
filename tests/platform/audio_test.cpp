/*
 * Drives the mixer and the virtual output without a sound device, so that each expected position
 * and sample can be worked out by hand. The buffer tests cover creation, locking and unlocking;
 * the mixer test fills two buffers of different formats and follows their play cursors through
 * successive mixes. The output tests advance a virtual clock, which mixes frames and runs timer
 * ticks, and check the one-sound player on top of it. Time moves only when a test asks for it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio.h"
#include "test_tools.h"
#include "wave_samples.h"

namespace plat {
namespace {

using namespace plat::testing;

// Writes bytes into the buffer through a lock, as a stream does.
void put(AudioBuffer& b, uint32_t offset, const std::vector<uint8_t>& bytes)
{
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    AudioLock l;
    ASSERT_TRUE(b.lock(offset, uint32_t(bytes.size()), l));
    std::memcpy(l.first, bytes.data(), l.first_bytes);
    // The second region is null unless the lock ran past the end of the buffer.
    if (l.second)
        std::memcpy(l.second, bytes.data() + l.first_bytes, l.second_bytes);
    ASSERT_TRUE(b.unlock(l, l.first_bytes, l.second_bytes));
}

TEST(AudioBuffer, CreationRefusesWhatCannotBePlayed)
{
    AudioMixer mixer(22050);
    EXPECT_TRUE(mixer.create_buffer(pcm(22050, 1, 16), 88200));
    EXPECT_FALSE(mixer.create_buffer(pcm(22050, 1, 16), 0));
    EXPECT_FALSE(mixer.create_buffer(pcm(22050, 2, 16), 30002));  // not whole blocks
    // Four bits per sample in blocks of 512 bytes is not plain PCM. The size is two whole blocks,
    // so the format alone causes the refusal.
    EXPECT_FALSE(mixer.create_buffer(wave_format{2, 1, 22050, 11100, 512, 4}, 1024));
    wave_format wrong = pcm(22050, 1, 16);
    // The other fields still describe 44100 bytes per second, and 100 bytes are whole blocks, so
    // only this field is at odds.
    wrong.average_bytes_per_second = 0;
    EXPECT_FALSE(mixer.create_buffer(wrong, 100));
    // The one good buffer was dropped at the end of its own line, so the mixer must not count a
    // buffer whose handle is gone.
    EXPECT_EQ(mixer.buffer_count(), 0u);
}

TEST(AudioBuffer, ALockWrapsIntoTwoRegionsAndUnlockKeepsOnlyWhatWasWritten)
{
    AudioMixer mixer(22050);
    auto b = mixer.create_buffer(pcm(22050, 1, 8), 100);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->contents(), std::vector<uint8_t>(100, 128));  // starts silent
    AudioLock l;
    // 90 + 30 passes the end at 100: ten bytes fit before it and twenty go on from offset 0.
    ASSERT_TRUE(b->lock(90, 30, l));
    EXPECT_EQ(l.first_bytes, 10u);
    EXPECT_EQ(l.second_bytes, 20u);
    AudioLock again;
    EXPECT_FALSE(b->lock(0, 10, again));  // one lock at a time
    std::memset(l.first, 1, 10);
    std::memset(l.second, 2, 20);
    // Commits only 5 of the 20 bytes written to the second region, so offsets 0 to 4 change and
    // offset 5 keeps its silence.
    ASSERT_TRUE(b->unlock(l, 10, 5));
    const auto c = b->contents();
    EXPECT_EQ(c[90], 1);
    EXPECT_EQ(c[99], 1);
    EXPECT_EQ(c[0], 2);
    EXPECT_EQ(c[4], 2);
    EXPECT_EQ(c[5], 128);
    EXPECT_FALSE(b->unlock(l, 10, 20));  // not locked any more
    EXPECT_FALSE(b->lock(100, 1, l));
    EXPECT_FALSE(b->lock(0, 101, l));
    EXPECT_FALSE(b->set_play_position(100));
}

TEST(AudioMixer, PlayCursorsMoveByTheFramesMixedAndLoopingBuffersWrap)
{
    AudioMixer mixer(22050);
    auto loop = mixer.create_buffer(pcm(22050, 1, 16), 200);  // 100 frames
    auto once = mixer.create_buffer(pcm(11025, 1, 8), 20);    // 20 frames at half the rate
    ASSERT_TRUE(loop && once);
    std::vector<uint8_t> ramp(200);
    for (int i = 0; i < 100; ++i) {
        // Sample i is i * 100, stored low byte first, so any output value tells which frame it
        // came from.
        ramp[2 * size_t(i)] = uint8_t(i * 100);
        ramp[2 * size_t(i) + 1] = uint8_t((i * 100) >> 8);
    }
    put(*loop, 0, ramp);
    put(*once, 0, std::vector<uint8_t>(20, 128 + 64));
    loop->play(true);
    once->play(false);
    std::vector<int16_t> out(2 * 45);
    // 30 output frames take 30 frames of two bytes from the loop, but only 15 one-byte frames from
    // the buffer at half the rate.
    mixer.mix(out.data(), 30);
    EXPECT_EQ(loop->play_position(), 60u);
    EXPECT_EQ(once->play_position(), 15u);
    // Frame 3: ramp sample 300 plus the 8-bit buffer's (192 - 128) * 256, on both sides.
    EXPECT_EQ(out[6], 300 + 64 * 256);
    EXPECT_EQ(out[7], out[6]);
    mixer.mix(out.data(), 30);
    EXPECT_EQ(loop->play_position(), 120u);
    EXPECT_FALSE(once->is_playing());  // ran out after 40 output frames
    mixer.mix(out.data(), 45);
    // 30 + 30 + 45 is 105 frames, which is frame 5 of the second round, at byte 10. This mix began
    // at frame 60, so output frame 39 is ramp frame 99 and output frame 44 is ramp frame 4.
    EXPECT_EQ(loop->play_position(), 10u);  // wrapped
    EXPECT_EQ(out[2 * 39], 99 * 100);       // the last frame, then round to the first
    EXPECT_EQ(out[2 * 44], 4 * 100);
    EXPECT_EQ(mixer.playing_count(), 1u);
    loop->stop();
    mixer.mix(out.data(), 10);
    // Stopping keeps the cursor where it was, and the mix writes silence over the old samples in
    // `out`.
    EXPECT_EQ(loop->play_position(), 10u);
    EXPECT_EQ(out[0], 0);
}

TEST(AudioOutput, SimplePlayerPlaysWholeFilesAndNoStopKeepsTheSoundPlaying)
{
    TempDir dir;
    write_wave(dir / "long.wav", pcm(22050, 1, 16), pattern(22050));  // 0.5 s
    write_wave(dir / "short.wav", pcm(22050, 1, 16), pattern(4410));  // 0.1 s
    write_bytes(dir / "bad.wav", {1, 2, 3});
    VirtualAudioOutput out;
    ASSERT_TRUE(out.play_simple_sound(dir / "long.wav", false));
    // The flag means "do not stop what is playing": the call is refused and the long sound stays,
    // as its size shows below.
    EXPECT_FALSE(out.play_simple_sound(dir / "short.wav", true));
    ASSERT_TRUE(out.simple_sound());
    EXPECT_EQ(out.simple_sound()->size(), 22050u);
    EXPECT_TRUE(out.play_simple_sound(dir / "short.wav", false));  // replaces
    EXPECT_EQ(out.simple_sound()->size(), 4410u);
    out.advance_ms(120);
    EXPECT_FALSE(out.is_simple_sound_playing());
    EXPECT_GT(out.audible_frames(), 2000u);
    EXPECT_TRUE(out.play_simple_sound(dir / "long.wav", true));  // nothing plays now
    EXPECT_FALSE(out.play_simple_sound(dir / "bad.wav", false));
    EXPECT_FALSE(out.play_simple_sound(dir / "none.wav", false));
    out.set_device_available(false);
    EXPECT_FALSE(out.play_simple_sound(dir / "short.wav", false));
}

TEST(AudioOutput, VirtualTimeMixesAndRunsTheTicksThatAreDue)
{
    VirtualAudioOutput out;
    int ticks = 0;
    auto t = out.timers().start_timer(100, 100, [&] {
        ++ticks;
        return TickResult::go_on;
    });
    out.advance_ms(1000);
    // The ticks fall at 100, 200 and so on, with the one due exactly at 1000 included.
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(out.frames_mixed(), 22050u);
    EXPECT_EQ(out.virtual_clock().peek(), 1000u);
    EXPECT_EQ(out.audible_frames(), 0u);
}

}  // namespace
}  // namespace plat
