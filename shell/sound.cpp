/*
 * Plays one background track at a time and lays short effects over it. A track that starts arms a
 * one-shot timer for its length plus a pause; the timer posts a message to the window's queue as
 * the cue for the next track. Effects rotate through a few channels, each with its own device and
 * stream, or go to the simple player when there are no devices. Mode 5 in the shared settings
 * marks that state, so init_sound, which sets it, has to come first.
 */
#include "shell/sound.h"

#include <algorithm>

#include "platform/files.h"
#include "world/helpers.h"

namespace {

// The order matters: play_background picks by index, 0 to 17 for music and 18 to 23 for rumble.
constexpr std::array<std::string_view, background_track_count> track_names = {
    "music0",  "music1",  "music2",  "music3",  "music4",  "music5",  "music6",  "music7",
    "music8",  "music9",  "music10", "music11", "music12", "music13", "music14", "music15",
    "music16", "music17", "rumble0", "rumble1", "rumble2", "rumble3", "rumble4", "rumble5",
};

// Joins without adding a separator, so the directory must end in one: "snd/" and "music3" give
// "snd/music3.wav".
std::string wave_path(std::string_view directory, std::string_view name)
{
    std::string path;
    path.reserve(directory.size() + name.size() + 4);
    path.append(directory).append(name).append(".wav");
    return path;
}

}  // namespace

std::string_view background_track_name(int index)
{
    if (index < 0 || index >= background_track_count)
        return {};
    return track_names[size_t(index)];
}

SoundManager::SoundManager(SoundSettings& settings, plat::AudioOutput* output, cosmetic_pick pick)
        : settings_(settings), output_(output), pick_(pick ? std::move(pick) : cosmetic_pick(cosmetic_random_in_range))
{
}

SoundManager::~SoundManager()
{
    // The timer's callback holds a pointer to this object, so it must be gone before the members
    // are.
    if (window_)
        window_->kill_timer(background_timer_id);
    for (auto& s : effect_streams_)
        s.reset();
    background_stream_.reset();
}

// A setting of 0 counts as 1 and one of 9 as 5, so a channel below this count fits the arrays.
int SoundManager::channel_count() const { return std::clamp(settings_.effect_channel_count, 1, max_effect_channels); }

const sound_stream* SoundManager::effect_stream(int channel) const
{
    if (channel < 0 || channel >= max_effect_channels)
        return nullptr;
    return effect_streams_[size_t(channel)].get();
}

void SoundManager::init_sound(plat::MessageQueue* window)
{
    window_ = window;
    if (settings_.rich_content_enabled != 1 || settings_.nosound_switch) {
        settings_.background_sound_mode = 5;
        return;
    }
    music_device_ = std::make_unique<sound_device>(output_);
    if (!music_device_->create_sound_device(window)) {
        music_device_.reset();
        settings_.background_sound_mode = 5;
        return;
    }
    background_stream_.reset();
    // A channel whose device could not be created keeps it; sounds opened on it fail.
    for (int ch = 0; ch < channel_count(); ++ch) {
        effect_devices_[size_t(ch)] = std::make_unique<sound_device>(output_);
        effect_devices_[size_t(ch)]->create_sound_device(window);
    }
    if (settings_.background_sound_mode == 0)
        play_background("music0", window);
    else if (settings_.background_sound_mode == 1)
        play_background("rumble0", window);
}

void SoundManager::arm_background_timer(plat::MessageQueue* window, uint32_t ms)
{
    if (!window)
        return;
    window_ = window;
    window->set_timer(background_timer_id, ms,
                      [this, window](uint32_t id) { on_background_timer(window, plat::msg::timer, id, 0); });
}

void SoundManager::play_background(std::string_view name, plat::MessageQueue* window)
{
    const int mode = settings_.background_sound_mode;
    if (mode == 4 || mode == 5 || !music_device_)
        return;
    if (name.empty()) {
        // Only modes 0, 1 and 2 have a range of tracks.
        int lo = 0, hi = 0;
        switch (mode) {
        case 0: lo = 0, hi = 17; break;
        case 1: lo = 18, hi = 23; break;
        case 2: lo = 0, hi = 23; break;
        default: return;
        }
        // The clamp keeps a pick function that strays from its range inside the table: 30 in mode
        // 1 becomes 23, rumble5.
        const int index = std::clamp(pick_(lo, hi), lo, hi);
        background_path_ = wave_path(settings_.music_directory, track_names[size_t(index)]);
    } else {
        background_path_ = wave_path(settings_.music_directory, name);
    }
    // A timer still running belongs to the track now playing and is left alone; only with none
    // running is a retry set for 2000 ms.
    if (!plat::file_exists(background_path_)) {
        // A missing pick on the timer's path would leave nothing to call for the next one.
        if (name.empty() && window && !window->has_timer(background_timer_id))
            arm_background_timer(window, 2000);
        return;
    }
    background_stream_.reset();
    background_stream_ = std::make_unique<sound_stream>();
    background_stream_->open_sound_stream(background_path_, music_device_.get());
    const uint32_t length = background_stream_->play_sound_stream();
    // A track of 180000 ms gives 182000. One that fails to open returns 0 and is followed by the
    // next cue after 2000 ms. The test comes before the sum, which would otherwise wrap to a tiny
    // delay.
    arm_background_timer(window, length > UINT32_MAX - 2000 ? UINT32_MAX : length + 2000);
}

void SoundManager::on_background_timer(plat::MessageQueue* window, uint32_t, uint32_t timer_id, uint32_t)
{
    if (!window)
        return;
    // Killed first to make the timer fire once; the next track arms it again.
    window->kill_timer(timer_id);
    if (timer_id == background_timer_id)
        window->post(next_background_message);
}

void SoundManager::stop_background(plat::MessageQueue* window)
{
    if (settings_.background_sound_mode == 5)
        return;
    // Done even when no stream is open, since a retry for a missing file may be waiting.
    if (window)
        window->kill_timer(background_timer_id);
    if (!background_stream_)
        return;
    background_stream_->stop_sound_stream(1);
    background_stream_->close_sound_stream();
    background_stream_.reset();
}

void SoundManager::play_sound(std::string_view name, int no_stop)
{
    if (has_devices()) {
        // With five channels 4 is followed by 0; as the last channel starts out as 0, the first
        // effect goes to channel 1.
        int channel = last_effect_channel_ + 1;
        if (channel >= channel_count())
            channel = 0;
        play_sound_on_channel(name, channel);
        return;
    }
    const int effects = settings_.sound_effects_switch;
    if (effects == 4 || effects == 5 || settings_.nosound_switch || !output_)
        return;
    effect_paths_[0] = wave_path(settings_.effects_directory, name);
    if (plat::file_exists(effect_paths_[0]))
        output_->play_simple_sound(effect_paths_[0], no_stop != 0);
}

void SoundManager::play_sound_on_channel(std::string_view name, int channel)
{
    if (settings_.sound_effects_switch == 4 || !has_devices())
        return;
    if (channel < 0 || channel >= channel_count() || !effect_devices_[size_t(channel)])
        return;
    std::string& path = effect_paths_[size_t(channel)];
    path = wave_path(settings_.effects_directory, name);
    if (!plat::file_exists(path))
        return;
    // Cuts off what the channel was playing. If the open fails the channel stays empty, and
    // last_effect_channel_ is not moved on.
    effect_streams_[size_t(channel)].reset();
    auto stream = std::make_unique<sound_stream>();
    if (!stream->open_sound_stream(path, effect_devices_[size_t(channel)].get()))
        return;
    stream->play_sound_stream();
    last_effect_channel_ = channel;
    effect_streams_[size_t(channel)] = std::move(stream);
}

void SoundManager::shutdown_sound(plat::MessageQueue* window)
{
    if (settings_.background_sound_mode == 5)
        return;
    stop_background(window);
    if (music_device_) {
        music_device_->release_sound_device();
        music_device_.reset();
    }
    // Goes through all five slots, not channel_count(), because the setting may have changed since
    // init_sound. Each stream goes before its device.
    for (int ch = 0; ch < max_effect_channels; ++ch) {
        effect_streams_[size_t(ch)].reset();
        if (effect_devices_[size_t(ch)]) {
            effect_devices_[size_t(ch)]->release_sound_device();
            effect_devices_[size_t(ch)].reset();
        }
    }
}

std::string SoundManager::get_sound_name(int effect_id)
{
    ::get_sound_name(effect_id, sound_name_, pick_);
    // Returns a copy, so a later call does not alter a name already handed out.
    return sound_name_;
}
