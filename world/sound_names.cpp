/*
 * Turns an effect id into the file names it may sound as. The id indexes a constant table whose
 * rows hold up to four names and a count; one function returns a span over the filled part of a
 * row, and another copies one name from that span into a string. A flat table beside it lists each
 * distinct name once, so a name new to the rows has to be added there too.
 */
#include "world/sound_names.h"

#include <algorithm>
#include <array>

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 27> effect_files = {
    "foot1"sv,
    "foot2"sv,
    "cavalry1"sv,
    "cavalry2"sv,
    "troops_truck"sv,
    "truck1"sv,
    "truck2"sv,
    "hvyarmor move"sv,
    "airplane med"sv,
    "railmv1"sv,
    "navalmv5"sv,
    "multifire hvy"sv,
    "explosion1"sv,
    "explosion2"sv,
    "explosion3"sv,
    "explosion4"sv,
    "anti-aircraft fire"sv,
    "advance"sv,
    "airplane lg"sv,
    "airplanes2"sv,
    "anti-aircraft multifire"sv,
    "fire2"sv,
    "retreat"sv,
    "railrd repair"sv,
    "click"sv,
    "fire1"sv,
    "errorbuzz"sv,
};

// The names of each effect: one, two or four variants.
struct effect {
    // Slots past `count` hold empty views, so readers must stop at `count`.
    std::array<std::string_view, 4> names;
    size_t count;
};
constexpr std::array<effect, sound_effect_count> effects = {{
    {{"foot1"sv, "foot2"sv}, 2},
    {{"cavalry1"sv, "cavalry2"sv}, 2},
    {{"troops_truck"sv}, 1},
    {{"truck1"sv, "truck2"sv}, 2},
    {{"hvyarmor move"sv}, 1},
    {{"airplane med"sv}, 1},
    {{"railmv1"sv}, 1},
    {{"navalmv5"sv}, 1},
    {{"multifire hvy"sv}, 1},
    {{"explosion1"sv, "explosion2"sv, "explosion3"sv, "explosion4"sv}, 4},
    {{"anti-aircraft fire"sv}, 1},
    {{"advance"sv}, 1},
    {{"airplane lg"sv}, 1},
    {{"airplanes2"sv}, 1},
    {{"anti-aircraft multifire"sv}, 1},
    {{"fire2"sv}, 1},
    {{"retreat"sv}, 1},
    {{"advance"sv}, 1},
    {{"railrd repair"sv}, 1},
    {{"explosion1"sv}, 1},
    {{"railrd repair"sv}, 1},
    {{"railrd repair"sv}, 1},
    {{"click"sv}, 1},
    {{"fire1"sv}, 1},
    {{"fire1"sv}, 1},
    {{"errorbuzz"sv}, 1},
}};

}  // namespace

std::span<const std::string_view> sound_effect_variants(int effect_id)
{
    if (effect_id < 0 || effect_id >= sound_effect_count)
        return {};
    const effect& e = effects[size_t(effect_id)];
    // The span points into the constant table, so it stays valid for the whole run.
    return std::span<const std::string_view>(e.names.data(), e.count);
}

void get_sound_name(int effect_id, std::string& name, const cosmetic_pick& pick)
{
    const auto names = sound_effect_variants(effect_id);
    if (names.empty())
        return;
    int i = 0;
    // A sole variant is taken without a draw, and so is the first one when `pick` holds no
    // function. The clamp keeps a stray result in range: 7 for two names becomes index 1.
    if (names.size() > 1 && pick)
        i = std::clamp(pick(0, int(names.size()) - 1), 0, int(names.size()) - 1);
    name.assign(names[size_t(i)]);
}

std::span<const std::string_view> sound_effect_files() { return effect_files; }
