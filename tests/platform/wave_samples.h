// Wave files for tests: PCM formats, recognisable sample bytes and hand-built RIFF layouts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/wave.h"
#include "test_tools.h"

namespace plat::testing {

inline wave_format pcm(uint32_t rate, uint16_t channels, uint16_t bits)
{
    const uint16_t align = uint16_t(channels * bits / 8);
    return wave_format{wave_format_pcm, channels, rate, rate * align, align, bits};
}

// Bytes that differ from their neighbours and from silence, so that a misplaced copy shows.
inline std::vector<uint8_t> pattern(size_t n, uint32_t seed = 1)
{
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = uint8_t(1 + (x >> 16) % 126);  // 1..126: never 0 or 128
    }
    return v;
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    write_text(path, std::string(bytes.begin(), bytes.end()));
}

inline void write_wave(const std::string& path, const wave_format& f, const std::vector<uint8_t>& data)
{
    write_bytes(path, make_wave_file(f, data));
}

// A RIFF file from chunks given as (id, body); odd bodies get their pad byte.
inline std::vector<uint8_t> riff(const char* riff_id, const char* form,
                                 const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks)
{
    std::vector<uint8_t> body(form, form + 4);
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    };
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.begin() + 4);
        put32(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1)
            body.push_back(0);
    }
    std::vector<uint8_t> out(riff_id, riff_id + 4);
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The bytes of a format chunk: the 16 bytes, then (when given) a count and extra bytes.
inline std::vector<uint8_t> format_chunk(const wave_format& f, const std::vector<uint8_t>* extra = nullptr)
{
    std::vector<uint8_t> v(16);
    auto put = [&](size_t at, uint32_t x, int n) {
        for (int i = 0; i < n; ++i)
            v[at + size_t(i)] = uint8_t(x >> (8 * i));
    };
    put(0, f.format_tag, 2);
    put(2, f.channels, 2);
    put(4, f.samples_per_second, 4);
    put(8, f.average_bytes_per_second, 4);
    put(12, f.block_align, 2);
    put(14, f.bits_per_sample, 2);
    if (extra) {
        v.push_back(uint8_t(extra->size()));
        v.push_back(uint8_t(extra->size() >> 8));
        v.insert(v.end(), extra->begin(), extra->end());
    }
    return v;
}

}  // namespace plat::testing
