#pragma once
// Deterministic sample tables for the codec's tests, fuzz seeds and benchmarks.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace codec_samples {

using bytes = std::vector<uint8_t>;

inline bytes random_bytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    bytes b(n);
    for (auto& x : b)
        x = uint8_t(gen() >> 24);
    return b;
}

inline bytes text_bytes(size_t n)
{
    static const char words[] =
        "The 3rd Panzer Division holds the river line at Orsha; supply is short and the rail line is cut. "
        "Second Guards Tank Army attacks at dawn with two corps forward and one in reserve. ";
    bytes b(n);
    std::mt19937 gen(11);
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        if (gen() % 23 == 0)
            at = gen() % (sizeof words - 1);
        b[i] = uint8_t(words[at++ % (sizeof words - 1)]);
    }
    return b;
}

// A random block of `period` bytes repeated: every match reaches back `period` bytes.
inline bytes repeats(size_t n, size_t period)
{
    const bytes unit = random_bytes(period, 7);
    bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = unit[i % period];
    return b;
}

// 300 x 300 hex cells of 47 bytes: mostly clear terrain, scattered features, unused columns zero.
inline bytes map_like()
{
    constexpr size_t CELL = 47, SIDE = 300, USED = 220;
    bytes b(CELL * SIDE * SIDE, 0);
    std::mt19937 gen(3);
    for (size_t x = 0; x < USED; ++x)
        for (size_t y = 0; y < USED; ++y) {
            uint8_t* c = &b[(x * SIDE + y) * CELL];
            c[1] = 0x40;   // clear
            c[40] = 0x0f;  // visibility
            if (gen() % 5 == 0)
                c[2 + gen() % 30] = gen() % 3 ? 0x40 : uint8_t(1u << (gen() % 6));
            if (gen() % 40 == 0)
                c[33] = uint8_t(1u << (gen() % 6));  // a road hexside
            if (gen() % 200 == 0)
                c[44] = uint8_t(gen() % 20);  // objective value
        }
    return b;
}

// 4000 unit records of 380 bytes: named units with a few kinds of equipment, the rest empty.
inline bytes units_like()
{
    constexpr size_t RECORD = 380, COUNT = 4000;
    static const char* kinds[] = {"Rifle Division",          "Tank Brigade",
                                  "Artillery Regiment",      "Motorized Corps",
                                  "Guards Cavalry Division", "Panzer Grenadier Regiment"};
    bytes b(RECORD * COUNT, 0);
    std::mt19937 gen(5);
    for (size_t u = 0; u < COUNT; ++u) {
        if (u % 2000 > 1300)
            continue;
        uint8_t* r = &b[u * RECORD];
        std::snprintf(reinterpret_cast<char*>(r), 32, "%zu %s", 1 + gen() % 300, kinds[gen() % 6]);
        const size_t slots = 2 + gen() % 8;
        for (size_t s = 0; s < slots; ++s) {
            uint8_t* e = r + 32 + s * 12;
            const uint32_t type = gen() % 691, auth = 4 + gen() % 400, have = auth - gen() % (auth / 2 + 1);
            std::memcpy(e, &type, 4);
            std::memcpy(e + 4, &have, 4);
            std::memcpy(e + 8, &auth, 4);
        }
        const uint32_t fields[] = {uint32_t(gen() % 4),   100,  uint32_t(60 + gen() % 40), uint32_t(gen() % 300),
                                   uint32_t(gen() % 300), 4000, uint32_t(gen() % 27)};
        std::memcpy(r + 320, fields, sizeof fields);
    }
    return b;
}

// Expanded sizes of the tables of the scenario file.
inline constexpr uint32_t table_sizes[] = {696, 4230000, 1520000, 534400, 128, 180000, 28, 24,   90000,
                                           864, 28800,   27640,   66000,  192, 400000, 64, 86000};

}  // namespace codec_samples
