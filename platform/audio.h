// Sound output: ring buffers with a play cursor that a mixer of ours adds into one output
// stream, the output that owns the mixer with its clock and timers, the simple player for
// whole short files, and a virtual output that tests drive without a device.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/wave.h"

namespace plat {

class AudioMixer;

// The one or two regions a lock hands out; the second is used when the range wraps.
struct AudioLock {
    uint8_t* first = nullptr;
    uint32_t first_bytes = 0;
    uint8_t* second = nullptr;
    uint32_t second_bytes = 0;
};

// A ring of sound in one PCM format with a play cursor. The mixer reads it on its own
// thread; writes go through lock and unlock, which copies them in under the mixer's lock.
class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    uint32_t size() const { return uint32_t(ring_.size()); }
    const wave_format& format() const { return format_; }

    // Plays from the cursor; a looping buffer wraps, another stops at its end.
    bool play(bool looping);
    bool stop();
    bool is_playing() const;
    // The byte offset of the next block to be heard.
    std::optional<uint32_t> play_position() const;
    // Offsets beyond the buffer, or not on a block, are refused.
    bool set_play_position(uint32_t offset);
    // Hands out `bytes` from `offset`, wrapping at the end; one lock at a time.
    bool lock(uint32_t offset, uint32_t bytes, AudioLock& out);
    // Takes over the first counts of each region of the current lock.
    bool unlock(const AudioLock& lock, uint32_t first_written, uint32_t second_written);
    // A copy of the ring, for tests and tools.
    std::vector<uint8_t> contents() const;

private:
    friend class AudioMixer;
    AudioBuffer(AudioMixer& mixer, const wave_format& format, uint32_t bytes);
    // Adds `frames` stereo frames at `rate` into acc; under the mixer's lock.
    void render(int32_t* acc, size_t frames, uint32_t rate);
    int32_t sample(uint32_t frame, int channel) const;

    AudioMixer& mixer_;
    const wave_format format_;
    const uint32_t frames_;
    std::vector<uint8_t> ring_;
    std::vector<uint8_t> staging_;
    bool locked_ = false;
    uint32_t lock_offset_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    uint64_t position_ = 0;  // frames in the high 32 bits, fraction in the low 32
};

// Adds every playing buffer into one stereo 16-bit stream at a fixed rate.
class AudioMixer {
public:
    explicit AudioMixer(uint32_t output_rate) : rate_(output_rate) {}
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Null unless the format is playable PCM and the size a whole number of blocks above 0.
    std::unique_ptr<AudioBuffer> create_buffer(const wave_format& format, uint32_t bytes);
    // Writes `frames` interleaved stereo frames and moves the cursors on.
    void mix(int16_t* out, size_t frames);
    uint32_t output_rate() const { return rate_; }
    size_t buffer_count() const;
    size_t playing_count() const;

private:
    friend class AudioBuffer;
    void detach(AudioBuffer* b);

    const uint32_t rate_;
    mutable std::mutex m_;
    std::vector<AudioBuffer*> buffers_;
    std::vector<int32_t> acc_;
};

// A sound output: the mixer, the clock and the timer service the streams on it use, and
// whether a device is there to hear it. Every buffer and timer made from it goes before it.
class AudioOutput {
public:
    virtual ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool has_device() const { return device_; }
    AudioMixer& mixer() { return *mixer_; }
    Clock& clock() { return *clock_; }
    TimerService& timers() { return *timers_; }

    // The simple player: the whole file once, in the background. With no_stop a sound still
    // playing is kept and the new one dropped. True when the file started.
    bool play_simple_sound(std::string_view path, bool no_stop);
    bool is_simple_sound_playing() const;
    const AudioBuffer* simple_sound() const { return simple_.get(); }
    void stop_simple_sound();

protected:
    AudioOutput() = default;
    void attach(uint32_t output_rate, Clock& clock, TimerService& timers, bool device);
    void set_device(bool device) { device_ = device; }
    // Frees the simple player's buffer; derived outputs call it before their device goes.
    void release_buffers() { simple_.reset(); }

private:
    std::unique_ptr<AudioMixer> mixer_;
    Clock* clock_ = nullptr;
    TimerService* timers_ = nullptr;
    bool device_ = false;
    std::unique_ptr<AudioBuffer> simple_;
};

// No device: time passes only when a test advances it, a millisecond at a time.
class VirtualAudioOutput final : public AudioOutput {
public:
    // Uses `clock` when given (a headless backend's), else a clock of its own.
    explicit VirtualAudioOutput(VirtualClock* clock = nullptr, uint32_t output_rate = 22050);
    ~VirtualAudioOutput() override;

    // Each millisecond: mixes it, moves the clock on and runs the ticks that are due.
    void advance_ms(uint32_t ms);
    // False makes it a machine whose sound device could not be opened.
    void set_device_available(bool available) { set_device(available); }
    VirtualClock& virtual_clock() { return *clock_; }
    ManualTimerService& manual_timers() { return timers_; }
    // What reached the speaker since the start: frames and frames not silent.
    uint64_t frames_mixed() const { return frames_mixed_; }
    uint64_t audible_frames() const { return audible_frames_; }

private:
    VirtualClock own_clock_;
    VirtualClock* clock_;
    ManualTimerService timers_;
    uint32_t rate_;
    uint64_t frames_mixed_ = 0;
    uint64_t audible_frames_ = 0;
    uint64_t due_frames_ = 0;  // in thousandths of a frame
    std::vector<int16_t> scratch_;
};

}  // namespace plat
