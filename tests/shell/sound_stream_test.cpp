/*
 * Exercises a looping sound buffer that a timer keeps filled from a wave file. Opening a stream
 * sizes the buffer and primes it, playing starts the sound, and servicing overwrites the part
 * already heard with the next bytes of the file, or with silence once they run out. Most tests use
 * a virtual output, where the play cursor and the clock are moved by hand and the buffer can be
 * compared byte for byte. The last one uses real threads to check that stopping or deleting a
 * stream is final. A sound device must be created on a window before any stream opens on it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/audio.h"
#include "platform/queue.h"
#include "platform/wave_samples.h"
#include "shell/sound_stream.h"

namespace {

using namespace plat::testing;

// Nothing is checked here: from + n must not exceed the size of the vector.
std::vector<uint8_t> slice(const std::vector<uint8_t>& v, size_t from, size_t n)
{
    return {v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(from + n)};
}

// The order of the members matters: the queue runs on the output's clock and the device points at
// the output, so the output is built before both and destroyed after them.
struct StreamTest : ::testing::Test {
    TempDir dir;
    plat::VirtualAudioOutput out;
    plat::MessageQueue window{out.virtual_clock()};
    sound_device device{&out};

    void SetUp() override { ASSERT_EQ(device.create_sound_device(&window), 1); }

    std::string file(const std::string& name, const plat::wave_format& f, const std::vector<uint8_t>& data)
    {
        write_wave(dir / name, f, data);
        return dir / name;
    }
};

TEST_F(StreamTest, BufferHoldsTwoSecondsAtMostAndWholeBlocks)
{
    struct Case {
        plat::wave_format format;
        size_t data;
        uint32_t buffer;
        uint32_t length_ms;
    };
    // The buffer is the smaller of two seconds and the data, rounded down to whole blocks. At
    // 22050 Hz, mono, 16 bits, two seconds are 88200 bytes; 30001 bytes become 30000 with blocks
    // of 2, and so do 30002 with blocks of 4. The play length comes from the full data size
    // instead: 300000 bytes last 6802 ms.
    const Case cases[] = {
        {pcm(22050, 1, 16), 300000, 88200, 300000 * 1000 / 44100},
        {pcm(22050, 1, 16), 30000, 30000, 30000 * 1000 / 44100},
        {pcm(22050, 1, 16), 30001, 30000, 30001 * 1000 / 44100},  // rounded down to the block
        {pcm(11025, 2, 16), 30002, 30000, 30002 * 1000 / 44100},
        {pcm(22050, 1, 8), 100000, 44100, 100000 * 1000 / 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        sound_stream s;
        ASSERT_EQ(s.open_sound_stream(file("a.wav", c.format, pattern(c.data)), &device), 1);
        EXPECT_EQ(s.buffer_bytes(), c.buffer);
        EXPECT_EQ(s.play_length_ms(), c.length_ms);
        ASSERT_TRUE(s.buffer());
        EXPECT_EQ(s.buffer()->size(), c.buffer);
    }
}

TEST_F(StreamTest, OpenFailsWithoutADeviceAFileOrAPlayableFormat)
{
    TempDir d;
    sound_stream s;
    const std::string good = file("good.wav", pcm(22050, 1, 16), pattern(1000));
    // Has an output, but create_sound_device was not called on it, so it counts as no device.
    sound_device not_created{&out};
    EXPECT_EQ(s.open_sound_stream(good, &not_created), 0);
    EXPECT_EQ(s.open_sound_stream(good, nullptr), 0);
    EXPECT_EQ(s.open_sound_stream("", &device), 0);
    EXPECT_EQ(s.open_sound_stream(dir / "missing.wav", &device), 0);
    const std::vector<uint8_t> extra = {1, 2};
    write_bytes(dir / "adpcm.wav", riff("RIFF", "WAVE",
                                        {{"fmt ", format_chunk(plat::wave_format{2, 1, 22050, 11100, 512, 4}, &extra)},
                                         {"data", pattern(2048)}}));
    EXPECT_EQ(s.open_sound_stream(dir / "adpcm.wav", &device), 0);
    ASSERT_TRUE(s.reader());  // the reader opened it; the buffer refused it
    EXPECT_EQ(s.reader()->extra_format_bytes(), 2);
    EXPECT_EQ(s.play_sound_stream(), 0u);
    write_wave(dir / "empty.wav", pcm(22050, 1, 16), {});
    EXPECT_EQ(s.open_sound_stream(dir / "empty.wav", &device), 0);
    // None of the failed openings may leave a buffer behind in the mixer.
    EXPECT_EQ(out.mixer().buffer_count(), 0u);

    plat::VirtualAudioOutput no_device;
    no_device.set_device_available(false);
    sound_device dead{&no_device};
    EXPECT_EQ(dead.create_sound_device(&window), 0);
    EXPECT_EQ(sound_device{&out}.create_sound_device(nullptr), 0);
}

// Follows one stream through two refills. Priming takes file bytes 0 to 88199, so the first refill
// continues at 88200 and the second at 110250.
TEST_F(StreamTest, TheRefillWritesTheNextFileBytesBehindThePlayCursorAcrossTheWrap)
{
    const auto data = pattern(400000);
    sound_stream s;
    ASSERT_EQ(s.open_sound_stream(file("a.wav", pcm(22050, 1, 16), data), &device), 1);
    EXPECT_EQ(s.buffer()->contents(), slice(data, 0, 88200));  // primed
    ASSERT_EQ(s.play_sound_stream(), 400000u * 1000 / 44100);

    // Half a second played: exactly those bytes are the next ones of the file.
    ASSERT_TRUE(s.buffer()->set_play_position(22050));
    EXPECT_EQ(s.get_stream_free_bytes(), 22050u);
    EXPECT_EQ(s.service_sound_stream(), 1);
    auto ring = s.buffer()->contents();
    EXPECT_EQ(slice(ring, 0, 22050), slice(data, 88200, 22050));
    EXPECT_EQ(slice(ring, 22050, 66150), slice(data, 22050, 66150));  // not yet played: untouched
    EXPECT_EQ(s.write_position(), 22050u);

    // The cursor went round the end: both regions are filled.
    ASSERT_TRUE(s.buffer()->set_play_position(4410));
    // The free space runs from the write position 22050 to the end, 66150 bytes, and from the
    // start to the cursor, 4410 more.
    EXPECT_EQ(s.get_stream_free_bytes(), 88200u - 22050 + 4410);
    EXPECT_EQ(s.service_sound_stream(), 1);
    ring = s.buffer()->contents();
    EXPECT_EQ(slice(ring, 22050, 66150), slice(data, 110250, 66150));
    // The second region goes on where the first ended in the file: 110250 + 66150 = 176400.
    EXPECT_EQ(slice(ring, 0, 4410), slice(data, 176400, 4410));
    EXPECT_EQ(s.write_position(), 4410u);
    EXPECT_EQ(s.service_sound_stream(), 0);  // nothing passed since
}

TEST_F(StreamTest, WhenTheDataRunsOutTheRestIsSilenceOfTheFormat)
{
    struct Case {
        uint16_t bits;
        uint8_t silence;
    };
    // Samples of 8 bits are unsigned with their middle at 128, so zeros there would not be
    // silence.
    for (const Case c : {Case{16, 0}, Case{8, 128}}) {
        SCOPED_TRACE(c.bits);
        const plat::wave_format f = pcm(22050, 1, c.bits);
        const uint32_t two_s = f.average_bytes_per_second * 2;
        // Only 11800 bytes are left after priming. The first refill frees half the buffer, which
        // for 16 bits is 44100 bytes, so 32300 of them have to be silence.
        const auto data = pattern(two_s + 11800);
        sound_stream s;
        ASSERT_EQ(s.open_sound_stream(file("a.wav", f, data), &device), 1);
        ASSERT_GT(s.play_sound_stream(), 0u);
        ASSERT_TRUE(s.buffer()->set_play_position(two_s / 2));
        EXPECT_EQ(s.service_sound_stream(), 1);
        auto ring = s.buffer()->contents();
        EXPECT_EQ(slice(ring, 0, 11800), slice(data, two_s, 11800));
        EXPECT_EQ(slice(ring, 11800, two_s / 2 - 11800), std::vector<uint8_t>(two_s / 2 - 11800, c.silence));
        // Two bytes short of the end, because a cursor at the very end would be the start of the
        // ring. The free region is therefore half the buffer less 2.
        ASSERT_TRUE(s.buffer()->set_play_position(two_s - 2));  // and all of it once nothing is left
        EXPECT_EQ(s.service_sound_stream(), 1);
        ring = s.buffer()->contents();
        EXPECT_EQ(slice(ring, two_s / 2, two_s / 2 - 2), std::vector<uint8_t>(two_s / 2 - 2, c.silence));
    }
}

TEST_F(StreamTest, AReadErrorFillsTheRestOfTheRegionWithSilenceNotOldSound)
{
    const auto data = pattern(300000);
    const std::string path = file("a.wav", pcm(22050, 1, 16), data);
    sound_stream s;
    ASSERT_EQ(s.open_sound_stream(path, &device), 1);
    ASSERT_GT(s.play_sound_stream(), 0u);
    // Cuts the open file 100 bytes after the primed data, counting 44 bytes of header. The next
    // refill wants 44100 bytes and cannot get them; it reports 0 and silences the whole region,
    // those 100 bytes included.
    ASSERT_EQ(::truncate(path.c_str(), 44 + 88200 + 100), 0);
    ASSERT_TRUE(s.buffer()->set_play_position(44100));
    EXPECT_EQ(s.service_sound_stream(), 0);
    const auto ring = s.buffer()->contents();
    // What the region held before (the file's first bytes) is gone: it is silent.
    EXPECT_EQ(slice(ring, 0, 44100), std::vector<uint8_t>(44100, 0));
    EXPECT_EQ(slice(ring, 44100, 44100), slice(data, 44100, 44100));
}

TEST_F(StreamTest, PlayStopsWithinOneTickAfterThePlayLengthAlthoughTheBufferLoops)
{
    // 57330 bytes at 44100 a second. All of it fits into the buffer, so there is nothing to refill
    // and the buffer would repeat the sound if the timer did not stop it.
    const auto data = pattern(57330);  // 1.3 s
    sound_stream s;
    ASSERT_EQ(s.open_sound_stream(file("a.wav", pcm(22050, 1, 16), data), &device), 1);
    ASSERT_EQ(s.play_sound_stream(), 1300u);
    const uint32_t start = out.virtual_clock().peek();
    out.advance_ms(1299);
    EXPECT_EQ(s.is_stream_playing(), 1);
    const uint64_t heard = out.audible_frames();
    EXPECT_GT(heard, 27000u);
    // The limit of 3000 ms ends the loop even if the stream does not stop.
    while (s.is_stream_playing() && out.virtual_clock().peek() - start < 3000)
        out.advance_ms(1);
    const uint32_t stopped = out.virtual_clock().peek() - start;
    EXPECT_GE(stopped, 1300u);
    EXPECT_LE(stopped, 1400u);
    EXPECT_FALSE(s.buffer()->is_playing());
    EXPECT_EQ(out.manual_timers().active_count(), 0u);
    out.advance_ms(500);
    // From 1299 ms to the latest permitted stop at 1400 ms are 101 ms, or 2227 frames. The 500 ms
    // advanced after the stop must add none.
    EXPECT_LE(out.audible_frames() - heard, 100u * 22050 / 1000 + 22);

    // Playing again starts from the top of the file.
    ASSERT_EQ(s.play_sound_stream(), 1300u);
    EXPECT_EQ(s.buffer()->contents(), data);
    EXPECT_EQ(s.buffer()->play_position(), 0u);
    s.stop_sound_stream(1);
    EXPECT_FALSE(s.buffer()->is_playing());
    EXPECT_EQ(s.close_sound_stream(), 1);
    EXPECT_EQ(out.mixer().buffer_count(), 0u);
}

// Real threads: the refill runs every millisecond while the owner plays, stops and deletes.
class ThreadedOutput final : public plat::AudioOutput {
public:
    ThreadedOutput()
    {
        // The mixer has to be attached before the thread starts, because the thread uses it at
        // once.
        attach(22050, clock_, timers_, true);
        mixing_ = std::thread([this] {
            std::vector<int16_t> buf(2 * 64);
            while (!done_.load()) {
                mixer().mix(buf.data(), 64);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    ~ThreadedOutput() override
    {
        // The order is fixed: the mixing thread ends first, then the buffers go. Both happen in
        // this destructor because the clock and timers handed to the base are members here,
        // already destroyed when the base destructor runs.
        done_.store(true);
        mixing_.join();
        release_buffers();
    }

private:
    plat::RealClock clock_;
    plat::ThreadTimerService timers_;
    std::atomic<bool> done_{false};
    std::thread mixing_;
};

// Races the 1 ms refill against the owner for 500 rounds. The remainders by 5, 7 and 3 choose the
// file, the delay and the way of ending; having no common factor, they meet in all combinations
// within 105 rounds.
TEST(StreamThreads, NoRefillTouchesAStreamAfterItsStopReturned)
{
    TempDir dir;
    write_wave(dir / "long.wav", pcm(22050, 1, 16), pattern(44100));  // 1 s, longer than any round
    write_wave(dir / "short.wav", pcm(22050, 1, 16), pattern(88));    // 2 ms: ends by itself
    ThreadedOutput out;
    plat::VirtualClock c;
    plat::MessageQueue window{c};
    sound_device device{&out};
    ASSERT_EQ(device.create_sound_device(&window), 1);
    uint64_t refills = 0;
    for (int i = 0; i < 500; ++i) {
        auto s = std::make_unique<sound_stream>();
        ASSERT_EQ(s->open_sound_stream(dir / (i % 5 == 4 ? "short.wav" : "long.wav"), &device), 1);
        s->set_refill_period_ms(1);
        ASSERT_GT(s->play_sound_stream(), 0u);
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 7)));
        if (i % 3 == 0) {
            s.reset();  // the destructor stops it
            continue;
        }
        s->stop_sound_stream(i % 2);
        // Read after the stop has returned, so a refill still under way or started later would
        // raise the count during the wait of 1.5 periods.
        const uint64_t at_stop = s->refills_done();
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
        EXPECT_EQ(s->refills_done(), at_stop);
        EXPECT_EQ(s->is_stream_playing(), 0);
        refills += at_stop;
    }
    // Without a single refill in the stopped rounds the comparisons above would have proved
    // nothing.
    EXPECT_GT(refills, 0u);
}

}  // namespace
