/*
 * Plays a wave file through a small looping buffer instead of loading it whole. open_sound_stream
 * reads the first part, play_sound_stream starts the loop and a periodic timer, and the ticks
 * write fresh data over what has been played, then silence, until the play length is over. Ticks
 * and callers share the buffer, the reader and the write position under busy_: a tick that finds
 * it taken gives up, while stop_sound_stream waits for it.
 */
#include "shell/sound_stream.h"

#include <algorithm>
#include <cstring>
#include <thread>

int sound_device::create_sound_device(plat::MessageQueue* window)
{
    if (output_)
        return 1;
    if (!window || !available_ || !available_->has_device())
        return 0;
    owner_window_ = window;
    output_ = available_;
    return 1;
}

void sound_device::release_sound_device()
{
    output_ = nullptr;
    owner_window_ = nullptr;
}

int periodic_timer::start_periodic_timer(uint32_t period, uint32_t resolution, void* object, callback_fn callback)
{
    static std::atomic<uint32_t> next_id{1};
    stop_periodic_timer();
    object_ = object;
    period_ = period;
    resolution_ = resolution;
    callback_ = callback;
    // The timer keeps the bare pointer, so the object must stop it before it goes away.
    timer_ = service_.start_timer(period_, resolution_, [callback, object] { return callback(object); });
    if (!timer_)
        return 0;
    timer_id_ = next_id.fetch_add(1);
    return 1;
}

void periodic_timer::stop_periodic_timer()
{
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    timer_id_ = 0;
}

sound_stream::~sound_stream() { release(); }

void sound_stream::take_guard()
{
    // exchange returns the old value, so the loop ends when this thread changed 0 to 1. The guard
    // does not nest: taking it twice on one thread would spin for ever.
    while (busy_.exchange(1))
        std::this_thread::yield();
}

void sound_stream::release()
{
    // First, so that no tick can touch the buffer and the reader while they are being freed.
    stop_sound_stream(1);
    buffer_.reset();
    reader_.reset();
}

int sound_stream::close_sound_stream()
{
    release();
    return 1;
}

int sound_stream::open_sound_stream(std::string_view path, sound_device* device)
{
    release();
    primed_ = 0;
    device_ = device;
    if (path.empty() || !device || !device->output())
        return 0;
    output_ = device->output();
    reader_ = std::make_unique<plat::wave_reader>();
    if (!reader_->open_wave_file(path)) {
        reader_.reset();
        return 0;
    }
    // Two seconds at most, and whole blocks so that a wrap never splits a sample.
    uint64_t bytes = uint64_t(reader_->average_bytes_per_second()) * buffer_ms_ / 1000;
    // At 44100 bytes per second two seconds make 88200 bytes. A sound of 50001 bytes with blocks
    // of 2 gets a buffer of 50000.
    bytes = std::min<uint64_t>(bytes, reader_->data_size());
    if (reader_->block_align())
        bytes -= bytes % reader_->block_align();
    buffer_bytes_ = uint32_t(bytes);
    play_length_ms_ = reader_->play_length_ms();
    buffer_ = output_->mixer().create_buffer(reader_->format(), buffer_bytes_);
    if (!buffer_)
        return 0;
    if (!primed_)
        prime_sound_stream();
    return 1;
}

void sound_stream::prime_sound_stream()
{
    if (primed_ || !buffer_ || !reader_)
        return;
    write_position_ = 0;
    reader_->rewind_wave_data();
    buffer_->set_play_position(0);
    // Filling the whole ring brings write_position_ back to 0, level with the play position, which
    // free_bytes_at reads as no room.
    fill_stream_from_file(buffer_bytes_);
    primed_ = 1;
}

uint32_t sound_stream::play_sound_stream()
{
    if (!buffer_)
        return 0;
    if (playing_.load() || timer_)
        stop_sound_stream(1);
    if (!primed_)
        prime_sound_stream();
    if (!buffer_->play(true))
        return 0;
    start_time_ = output_->clock().ticks_ms();
    ended_.store(false);
    playing_.store(1);
    uint32_t result = play_length_ms_;
    timer_ = std::make_unique<periodic_timer>(output_->timers());
    // Without refills the ring would repeat its first seconds for ever, so a timer that fails
    // undoes the start.
    if (!timer_->start_periodic_timer(refill_period_ms_, refill_period_ms_, this, &sound_stream::on_tick)) {
        timer_.reset();
        playing_.store(0);
        buffer_->stop();
        result = 0;
    }
    // The ticks overwrite the ring, so the next play has to rewind and fill it again.
    primed_ = 0;
    return result;
}

void sound_stream::stop_sound_stream(int stop_buffer)
{
    // Holding the guard while the timer stops cannot deadlock, since a tick tries for it only once
    // and returns.
    take_guard();
    // Once stopped, no tick starts and none is under way; a timer whose tick ended the
    // sound is freed here too, never from its own thread.
    if (timer_) {
        timer_->stop_periodic_timer();
        timer_.reset();
    }
    if (playing_.load()) {
        if (stop_buffer && buffer_)
            buffer_->stop();
        playing_.store(0);
    }
    release_guard();
}

plat::TickResult sound_stream::on_tick(void* object)
{
    auto* s = static_cast<sound_stream*>(object);
    s->service_sound_stream();
    return s->ended_.load() ? plat::TickResult::stop : plat::TickResult::go_on;
}

uint32_t sound_stream::free_bytes_at(uint32_t play_position) const
{
    // In a ring of 1000, write 200 and play 700 leave 500 free; write 700 and play 200 leave 1000
    // - 700 + 200 = 500. Equal positions mean full, not empty.
    if (write_position_ <= play_position)
        return play_position - write_position_;
    return buffer_bytes_ - write_position_ + play_position;
}

uint32_t sound_stream::get_stream_free_bytes() const
{
    if (!buffer_)
        return 0;
    const auto pos = buffer_->play_position();
    return pos ? free_bytes_at(*pos) : 0;
}

int sound_stream::service_sound_stream()
{
    if (busy_.exchange(1))
        return 0;
    if (!playing_.load()) {
        release_guard();
        return 0;
    }
    refills_.fetch_add(1);
    int result = 0;
    elapsed_ms_ = output_->clock().ticks_ms() - start_time_;
    if (elapsed_ms_ >= play_length_ms_) {
        // The buffer loops: stop it here. The timer ends with this tick.
        buffer_->stop();
        playing_.store(0);
        ended_.store(true);
    } else if (const auto pos = buffer_->play_position()) {
        const uint32_t free = free_bytes_at(*pos);
        if (free) {
            // With 500 bytes free and 200 left in the file, 200 are read and 300 become silence.
            const uint32_t left = reader_->data_size() - reader_->bytes_read();
            if (left == 0) {
                result = fill_stream_with_silence(free);
            } else if (left >= free) {
                result = fill_stream_from_file(free);
            } else {
                result = fill_stream_from_file(left);
                if (result)
                    result = fill_stream_with_silence(free - left);
            }
        }
    }
    release_guard();
    return result;
}

int sound_stream::fill_stream_from_file(uint32_t n)
{
    plat::AudioLock lock;
    // A range that crosses the end comes as two pieces: in a ring of 1000, 300 bytes from 900 are
    // 100 and then 200.
    if (!buffer_ || !reader_ || !buffer_->lock(write_position_, n, lock))
        return 0;
    const uint32_t first = reader_->read_wave_data(lock.first, lock.first_bytes);
    bool whole = first == lock.first_bytes;
    uint32_t second = 0;
    if (whole && lock.second) {
        second = reader_->read_wave_data(lock.second, lock.second_bytes);
        whole = second == lock.second_bytes;
    }
    // What could not be read is silence, never the sound the ring held before.
    const uint8_t silence = reader_->get_wave_silence_byte();
    std::memset(lock.first + first, silence, lock.first_bytes - first);
    if (lock.second)
        std::memset(lock.second + second, silence, lock.second_bytes - second);
    // Moves on only by the bytes read, so the next fill overwrites the silence put in for the
    // rest.
    write_position_ = (write_position_ + first + second) % buffer_bytes_;
    buffer_->unlock(lock, lock.first_bytes, lock.second_bytes);
    return whole ? 1 : 0;
}

int sound_stream::fill_stream_with_silence(uint32_t n)
{
    plat::AudioLock lock;
    if (!buffer_ || !reader_ || !buffer_->lock(write_position_, n, lock))
        return 0;
    const uint8_t silence = reader_->get_wave_silence_byte();
    std::memset(lock.first, silence, lock.first_bytes);
    if (lock.second)
        std::memset(lock.second, silence, lock.second_bytes);
    // Here silence is the content, so the position moves by all of it: 900 + 300 wraps to 200.
    write_position_ = (write_position_ + lock.first_bytes + lock.second_bytes) % buffer_bytes_;
    buffer_->unlock(lock, lock.first_bytes, lock.second_bytes);
    return 1;
}
