// Streaming sound: a device on the program's sound output, a periodic timer that calls an
// object, and the stream that plays one wave file through a two-second looping buffer the
// timer's thread refills behind the play cursor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio.h"
#include "platform/queue.h"
#include "platform/timer.h"
#include "platform/wave.h"

// One handle on the sound output for one owner window.
class sound_device {
public:
    explicit sound_device(plat::AudioOutput* output) : available_(output) {}
    ~sound_device() { release_sound_device(); }
    sound_device(const sound_device&) = delete;
    sound_device& operator=(const sound_device&) = delete;

    // 1 when the device exists already or was created now; 0 without a window or an output.
    int create_sound_device(plat::MessageQueue* window);
    void release_sound_device();
    // The output once created, else null.
    plat::AudioOutput* output() const { return output_; }

private:
    plat::MessageQueue* owner_window_ = nullptr;
    plat::AudioOutput* available_;
    plat::AudioOutput* output_ = nullptr;
};

// A timer whose ticks call callback(object) on the timer's thread.
class periodic_timer {
public:
    using callback_fn = plat::TickResult (*)(void* object);

    explicit periodic_timer(plat::TimerService& service) : service_(service) {}
    ~periodic_timer() { stop_periodic_timer(); }
    periodic_timer(const periodic_timer&) = delete;
    periodic_timer& operator=(const periodic_timer&) = delete;

    // 1 when a timer was started.
    int start_periodic_timer(uint32_t period, uint32_t resolution, void* object, callback_fn callback);
    // Waits for a tick under way; never called from a tick.
    void stop_periodic_timer();
    uint32_t timer_id() const { return timer_id_; }

private:
    plat::TimerService& service_;
    callback_fn callback_ = nullptr;
    void* object_ = nullptr;
    uint32_t period_ = 0;
    uint32_t resolution_ = 0;
    uint32_t timer_id_ = 0;
    std::unique_ptr<plat::PeriodicTimer> timer_;
};

// One wave file playing on one device.
class sound_stream {
public:
    sound_stream() = default;
    ~sound_stream();
    sound_stream(const sound_stream&) = delete;
    sound_stream& operator=(const sound_stream&) = delete;

    int open_sound_stream(std::string_view path, sound_device* device);
    // The play length in ms, 0 on failure.
    uint32_t play_sound_stream();
    void stop_sound_stream(int stop_buffer);
    int close_sound_stream();
    int is_stream_playing() const { return playing_.load(); }

    // The refill steps.
    void prime_sound_stream();
    int fill_stream_from_file(uint32_t n);
    int fill_stream_with_silence(uint32_t n);
    uint32_t get_stream_free_bytes() const;
    // One tick of the refill, on the timer's thread.
    int service_sound_stream();

    uint32_t buffer_bytes() const { return buffer_bytes_; }
    uint32_t play_length_ms() const { return play_length_ms_; }
    uint32_t write_position() const { return write_position_; }
    const plat::AudioBuffer* buffer() const { return buffer_.get(); }
    plat::AudioBuffer* buffer() { return buffer_.get(); }
    const plat::wave_reader* reader() const { return reader_.get(); }
    // Taken before play; the refill period (100 ms) may be shortened for tests.
    void set_refill_period_ms(uint32_t ms) { refill_period_ms_ = ms; }
    // Refills that got past the guard of a playing stream; tests count them across a stop.
    uint64_t refills_done() const { return refills_.load(); }

private:
    static plat::TickResult on_tick(void* object);
    void take_guard();
    void release_guard() { busy_.exchange(0); }
    uint32_t free_bytes_at(uint32_t play_position) const;
    void release();

    sound_device* device_ = nullptr;
    plat::AudioOutput* output_ = nullptr;  // the device's, kept from the open
    std::unique_ptr<plat::AudioBuffer> buffer_;
    std::unique_ptr<plat::wave_reader> reader_;
    std::unique_ptr<periodic_timer> timer_;
    int32_t primed_ = 0;
    std::atomic<int32_t> playing_{0};
    std::atomic<int32_t> busy_{0};
    std::atomic<bool> ended_{false};
    uint32_t write_position_ = 0;
    uint32_t buffer_ms_ = 2000;
    uint32_t buffer_bytes_ = 0;
    uint32_t refill_period_ms_ = 100;
    uint32_t play_length_ms_ = 0;
    uint32_t start_time_ = 0;
    uint32_t elapsed_ms_ = 0;
    std::atomic<uint64_t> refills_{0};
};
