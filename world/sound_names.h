// Effect sounds by id: the file names (without ".wav") of effects 0..25, where some effects
// have two or four variants that a cosmetic pick chooses between.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "world/helpers.h"

inline constexpr int sound_effect_count = 26;

// A random integer in lo..hi for choices made only for show; never the game's generator.
using cosmetic_pick = std::function<int(int lo, int hi)>;

// The names an effect may sound as; empty for an id outside 0..25.
std::span<const std::string_view> sound_effect_variants(int effect_id);

// Writes the effect's name into `name`, its variant chosen by `pick` with equal chances
// (the cosmetic generator unless told otherwise); an id outside 0..25 leaves `name` as it
// was and draws nothing.
void get_sound_name(int effect_id, std::string& name, const cosmetic_pick& pick = cosmetic_random_in_range);

// Every distinct effect name, in table order (27 names).
std::span<const std::string_view> sound_effect_files();
