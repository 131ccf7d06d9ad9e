// Uncompressed AVI movies: one video stream of 24-bit bottom-up frames ("00db" chunks), as
// our asset tool writes the logo movie; reading refuses anything else with a reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace plat {

struct Movie {
    int width = 0;
    int height = 0;
    uint32_t microseconds_per_frame = 66666;
    std::vector<Surface> frames;
};

inline constexpr int movie_max_side = 1024;
inline constexpr size_t movie_max_frames = 2000;

std::vector<uint8_t> encode_avi(const Movie& m);
std::optional<Movie> decode_avi(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace plat
