/*
 * Mixes PCM ring buffers into one stereo 16-bit stream and builds a simple file player and a
 * virtual output on top. A buffer is created by the mixer, filled through lock and unlock, then
 * started; each mix call renders it and moves its cursor. All buffers share the mixer's mutex,
 * which guards their cursors, flags and ring contents. Buffers keep a reference to the mixer and
 * leave its list when destroyed, so they must go before it does.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace plat {

AudioBuffer::AudioBuffer(AudioMixer& mixer, const wave_format& format, uint32_t bytes)
        : mixer_(mixer), format_(format), frames_(bytes / format.block_align), ring_(bytes), staging_(bytes)
{
    // Silence is the midpoint 128 in unsigned 8-bit samples and 0 in signed 16-bit ones.
    std::fill(ring_.begin(), ring_.end(), format.bits_per_sample == 8 ? 128 : 0);
}

// Waits for the mixer's lock, so a mix in progress finishes before the ring is freed.
AudioBuffer::~AudioBuffer() { mixer_.detach(this); }

bool AudioBuffer::play(bool looping)
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    playing_ = true;
    looping_ = looping;
    return true;
}

bool AudioBuffer::stop()
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    playing_ = false;
    return true;
}

bool AudioBuffer::is_playing() const
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    return playing_;
}

std::optional<uint32_t> AudioBuffer::play_position() const
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    // Drops the fraction: frame 100 in a format with 4-byte blocks gives byte 400.
    return uint32_t(position_ >> 32) * format_.block_align;
}

bool AudioBuffer::set_play_position(uint32_t offset)
{
    // Needs no lock, as the size and the format stay fixed after construction.
    if (offset >= size() || offset % format_.block_align != 0)
        return false;
    std::lock_guard<std::mutex> l(mixer_.m_);
    // The shift also clears the fraction, so playing resumes exactly on a frame.
    position_ = uint64_t(offset / format_.block_align) << 32;
    return true;
}

// The caller writes into a staging copy, so the mixer can go on reading the ring meanwhile. The
// copy starts with the present sound, so bytes left unwritten keep their value. In a ring of 1000
// bytes, 300 bytes from offset 900 give a first region of 100 and a second of 200.
bool AudioBuffer::lock(uint32_t offset, uint32_t bytes, AudioLock& out)
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    if (locked_ || offset >= size() || bytes == 0 || bytes > size())
        return false;
    const uint32_t first = std::min(bytes, size() - offset);
    const uint32_t second = bytes - first;
    std::memcpy(staging_.data(), ring_.data() + offset, first);
    std::memcpy(staging_.data() + first, ring_.data(), second);
    out = AudioLock{staging_.data(), first, second ? staging_.data() + first : nullptr, second};
    locked_ = true;
    lock_offset_ = offset;
    return true;
}

bool AudioBuffer::unlock(const AudioLock& lock, uint32_t first_written, uint32_t second_written)
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    if (!locked_ || lock.first != staging_.data())
        return false;
    // Counts larger than the regions are cut down, so the copies stay within what was locked.
    first_written = std::min(first_written, lock.first_bytes);
    second_written = std::min(second_written, lock.second_bytes);
    std::memcpy(ring_.data() + lock_offset_, staging_.data(), first_written);
    std::memcpy(ring_.data(), staging_.data() + lock.first_bytes, second_written);
    locked_ = false;
    return true;
}

std::vector<uint8_t> AudioBuffer::contents() const
{
    std::lock_guard<std::mutex> l(mixer_.m_);
    return ring_;
}

int32_t AudioBuffer::sample(uint32_t frame, int channel) const
{
    const uint32_t bytes = format_.bits_per_sample / 8;
    // Mono ignores the channel, so both sides receive the same sample.
    const size_t at = size_t(frame) * format_.block_align + (format_.channels == 2 ? size_t(channel) * bytes : 0);
    // Scales 8-bit samples to the 16-bit range: 0 becomes -32768 and 255 becomes 32512.
    if (bytes == 1)
        return (int32_t(ring_[at]) - 128) * 256;
    return int16_t(uint16_t(ring_[at] | ring_[at + 1] << 8));
}

// Steps through the ring in 32.32 fixed point and interpolates linearly between neighbouring
// frames. A buffer at 11025 Hz in a 22050 Hz output advances half a frame per output frame, so
// every second value is a midpoint.
void AudioBuffer::render(int32_t* acc, size_t frames, uint32_t rate)
{
    if (!playing_ || frames_ == 0)
        return;
    const uint64_t end = uint64_t(frames_) << 32;
    const uint64_t step = (uint64_t(format_.samples_per_second) << 32) / rate;
    for (size_t i = 0; i < frames; ++i) {
        const uint32_t f = uint32_t(position_ >> 32);
        const uint32_t frac = uint32_t(position_);
        uint32_t next = f + 1;
        // The last frame blends into frame 0 when looping; otherwise it has no successor and
        // blends with itself.
        if (next >= frames_)
            next = looping_ ? 0 : f;
        for (int c = 0; c < 2; ++c) {
            const int32_t a = sample(f, c);
            const int32_t v = frac ? a + int32_t((int64_t(sample(next, c) - a) * frac) >> 32) : a;
            acc[2 * i + size_t(c)] += v;
        }
        // Compares with the distance left instead of adding first, since the sum could pass 64
        // bits in a very long buffer.
        if (step < end - position_) {
            position_ += step;
        } else if (looping_) {
            // Carries the overshoot into the next round to keep the pitch even; the remainder
            // covers a step longer than the whole buffer.
            position_ = (step - (end - position_)) % end;
        } else {
            playing_ = false;
            // Rewound, so the next play starts from the beginning.
            position_ = 0;
            return;
        }
    }
}

AudioMixer::~AudioMixer() { assert(buffers_.empty()); }

std::unique_ptr<AudioBuffer> AudioMixer::create_buffer(const wave_format& format, uint32_t bytes)
{
    if (!is_playable_pcm(format) || bytes == 0 || bytes % format.block_align != 0)
        return nullptr;
    std::unique_ptr<AudioBuffer> b;
    try {
        b.reset(new AudioBuffer(*this, format, bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The buffer joins the list only when fully built, so the mixer never renders a partial one.
    std::lock_guard<std::mutex> l(m_);
    buffers_.push_back(b.get());
    return b;
}

void AudioMixer::detach(AudioBuffer* b)
{
    std::lock_guard<std::mutex> l(m_);
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), b), buffers_.end());
}

void AudioMixer::mix(int16_t* out, size_t frames)
{
    std::lock_guard<std::mutex> l(m_);
    // Sums in 32 bits and clamps at the end: 30000 plus 10000 comes out as 32767 instead of
    // wrapping negative.
    acc_.assign(frames * 2, 0);
    for (AudioBuffer* b : buffers_)
        b->render(acc_.data(), frames, rate_);
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = int16_t(std::clamp<int32_t>(acc_[i], INT16_MIN, INT16_MAX));
}

size_t AudioMixer::buffer_count() const
{
    std::lock_guard<std::mutex> l(m_);
    return buffers_.size();
}

size_t AudioMixer::playing_count() const
{
    std::lock_guard<std::mutex> l(m_);
    // Reads the flag directly, because is_playing would lock the same non-recursive mutex again.
    return size_t(std::count_if(buffers_.begin(), buffers_.end(), [](const AudioBuffer* b) { return b->playing_; }));
}

AudioOutput::~AudioOutput() { simple_.reset(); }

void AudioOutput::attach(uint32_t output_rate, Clock& clock, TimerService& timers, bool device)
{
    mixer_ = std::make_unique<AudioMixer>(output_rate);
    clock_ = &clock;
    timers_ = &timers;
    device_ = device;
}

bool AudioOutput::play_simple_sound(std::string_view path, bool no_stop)
{
    if (!device_ || !mixer_)
        return false;
    if (no_stop && is_simple_sound_playing())
        return false;
    wave_reader reader;
    if (!reader.open_wave_file(path) || !is_playable_pcm(reader.format()))
        return false;
    // Cuts a partial block off the end, which create_buffer would refuse: 1002 bytes with 4-byte
    // blocks become 1000.
    const uint32_t bytes = reader.data_size() - reader.data_size() % reader.block_align();
    auto buffer = mixer_->create_buffer(reader.format(), bytes);
    if (!buffer)
        return false;
    AudioLock lock;
    if (!buffer->lock(0, bytes, lock))
        return false;
    const uint32_t got = reader.read_wave_data(lock.first, bytes);
    // A short read is filled up with silence, so stale bytes are not heard.
    if (got < bytes)
        std::memset(lock.first + got, reader.get_wave_silence_byte(), bytes - got);
    buffer->unlock(lock, bytes, 0);
    buffer->play(false);
    // Frees the previous sound only now, so a file that fails to open leaves it playing.
    simple_ = std::move(buffer);
    return true;
}

bool AudioOutput::is_simple_sound_playing() const { return simple_ && simple_->is_playing(); }

void AudioOutput::stop_simple_sound() { simple_.reset(); }

VirtualAudioOutput::VirtualAudioOutput(VirtualClock* clock, uint32_t output_rate)
        : clock_(clock ? clock : &own_clock_), timers_(*clock_), rate_(output_rate)
{
    own_clock_.set_auto_step(0);
    attach(output_rate, *clock_, timers_, true);
}

VirtualAudioOutput::~VirtualAudioOutput() { release_buffers(); }

void VirtualAudioOutput::advance_ms(uint32_t ms)
{
    for (uint32_t i = 0; i < ms; ++i) {
        // Carries the remainder over: at 22050 Hz a millisecond yields 22 frames and leaves 50
        // thousandths, so every twentieth yields 23.
        due_frames_ += rate_;
        const size_t n = size_t(due_frames_ / 1000);
        due_frames_ %= 1000;
        scratch_.resize(n * 2);
        mixer().mix(scratch_.data(), n);
        for (size_t f = 0; f < n; ++f) {
            if (scratch_[2 * f] != 0 || scratch_[2 * f + 1] != 0)
                ++audible_frames_;
        }
        frames_mixed_ += n;
        // The clock moves before the timers run, so ticks see the time at the end of the sound
        // just mixed.
        clock_->advance(1);
        timers_.run_due();
    }
}

}  // namespace plat
