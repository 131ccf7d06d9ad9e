#pragma once
// The PKWARE DCL "implode" stream format, memory to memory.
//
// A stream is two header bytes (literal mode 0 binary / 1 ASCII, dictionary bits 4/5/6 for
// 1024/2048/4096 bytes) and an LSB-first bit stream of literals and (length, distance) pairs
// with fixed prefix codes, closed by the end code (length 519).
#include <cstddef>
#include <cstdint>
#include <span>

enum class implode_literals : uint8_t { binary = 0, ascii = 1 };

// Matcher tables for implode; large, so callers allocate it (once per block is fine).
struct implode_work {
    static constexpr unsigned hash_bits = 14;
    int32_t head3[1u << hash_bits];  // newest position of each 3-byte hash
    int32_t chain[4096];             // previous position with the same hash, by position mod 4096
    int32_t last2[1u << 16];         // newest position of each byte pair
};

// Compresses `src` into `dst`. Returns the stream's size, or 0 when it does not fit in `dst`
// or `dict_size` is not 1024, 2048 or 4096.
size_t implode_bytes(implode_work& work, std::span<const uint8_t> src, std::span<uint8_t> dst,
                     implode_literals literals = implode_literals::binary, uint32_t dict_size = 4096);

enum class explode_status : uint8_t {
    ok,            // the end code was reached
    bad_header,    // unknown literal mode or dictionary size
    truncated,     // the input ended before the end code
    bad_distance,  // a match reaches before the start of the output
    output_full,   // the stream expands to more than `dst` holds
};

struct explode_result {
    explode_status status;
    size_t written;   // bytes stored in dst (never more than dst.size())
    size_t consumed;  // input bytes read, up to and including the end code's last byte
};

// Expands one stream. Reads nothing outside `src`, writes nothing outside `dst`, and stops at
// the end code, at the end of the input, or at the first match that would not fit.
explode_result explode_bytes(std::span<const uint8_t> src, std::span<uint8_t> dst);
