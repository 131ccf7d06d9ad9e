// The sound manager: the devices and streams of the background track and the effect
// channels, random background tracks by mode on window timer 1, effects round-robin, the
// simple player without devices, and effect names by id.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/messages.h"
#include "platform/queue.h"
#include "shell/sound_stream.h"
#include "world/sound_names.h"

// What the manager reads of the configuration and the command line; it sets the mode to 5
// when it has no devices.
struct SoundSettings {
    int32_t background_sound_mode = 0;  // 0 music, 1 battle sounds, 2 both, 4 none, 5 no devices
    int32_t sound_effects_switch = 3;   // 3 on, 4 off
    int32_t rich_content_enabled = 1;
    int32_t nosound_switch = 0;
    int32_t effect_channel_count = 5;  // 1 or 5
    std::string music_directory;       // each ends in a separator
    std::string effects_directory;
};

inline constexpr int max_effect_channels = 5;
inline constexpr int background_track_count = 24;
inline constexpr uint32_t background_timer_id = 1;
inline constexpr uint32_t next_background_message = plat::msg::user + 2;

// Track names 0..17 "music0".."music17", 18..23 "rumble0".."rumble5".
std::string_view background_track_name(int index);

class SoundManager {
public:
    // `output` may be null (no sound output at all); `pick` makes every random choice here,
    // the cosmetic generator when none is given.
    // The output and the window given to init_sound outlive the manager.
    SoundManager(SoundSettings& settings, plat::AudioOutput* output, cosmetic_pick pick);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void init_sound(plat::MessageQueue* window);
    void shutdown_sound(plat::MessageQueue* window);
    // An empty name plays a random track of the current mode.
    void play_background(std::string_view name, plat::MessageQueue* window);
    void stop_background(plat::MessageQueue* window);
    // The procedure of window timer 1.
    void on_background_timer(plat::MessageQueue* window, uint32_t message, uint32_t timer_id, uint32_t time);
    void play_sound(std::string_view name, int no_stop);
    void play_sound_on_channel(std::string_view name, int channel);
    // The name of the effect; an id outside 0..25 returns the name of the previous call.
    std::string get_sound_name(int effect_id);

    int last_effect_channel() const { return last_effect_channel_; }
    const sound_stream* background_stream() const { return background_stream_.get(); }
    const sound_stream* effect_stream(int channel) const;
    // The path the last background pick looked for.
    const std::string& background_path() const { return background_path_; }

private:
    void arm_background_timer(plat::MessageQueue* window, uint32_t ms);
    bool has_devices() const { return settings_.background_sound_mode != 5; }
    int channel_count() const;

    SoundSettings& settings_;
    plat::AudioOutput* output_;
    cosmetic_pick pick_;
    std::unique_ptr<sound_device> music_device_;
    std::unique_ptr<sound_stream> background_stream_;
    std::array<std::unique_ptr<sound_device>, max_effect_channels> effect_devices_;
    std::array<std::unique_ptr<sound_stream>, max_effect_channels> effect_streams_;
    int last_effect_channel_ = 0;
    std::string background_path_;
    std::array<std::string, max_effect_channels> effect_paths_;
    std::string sound_name_;
    plat::MessageQueue* window_ = nullptr;  // where timer 1 runs
};
