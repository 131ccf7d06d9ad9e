// Our codec against libstorm's independent implementation, in both directions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interop/storm.h"
#include "support/codec_samples.h"
#include "world/implode.h"

namespace {

using codec_samples::bytes;

struct sample {
    std::string name;
    bytes data;
};

// Patterned content of a given table size: text-like head, numbers, zero runs.
bytes table_of_size(size_t n, uint32_t seed)
{
    // In each run of 64 bytes the first 40 stay text and the last 24 become zeros, except where
    // the index divides by 7: in the first run, bytes 42, 49, 56 and 63 are noise.
    bytes b = codec_samples::text_bytes(n);
    const bytes noise = codec_samples::random_bytes(n, seed);
    for (size_t i = 0; i < n; ++i)
        if (i % 64 >= 40)
            b[i] = i % 7 == 0 ? noise[i] : 0;
    return b;
}

// Without large, tables above 100000 bytes and the biggest samples are left out, so that tests
// looping over modes and dictionaries stay quick.
std::vector<sample> samples(bool large)
{
    // Periods 4095 and 4000 put the repeats just within a 4096-byte dictionary and out of reach of
    // the smaller ones, while 300 fits all three sizes.
    std::vector<sample> s = {
        {"one byte", {0x5a}},
        {"two bytes", {0x00, 0x00}},
        {"three bytes", {0x01, 0x02, 0x01}},
        {"text", codec_samples::text_bytes(40000)},
        {"random", codec_samples::random_bytes(50000, 9)},
        {"period 4095", codec_samples::repeats(20000, 4095)},
        {"period 4000", codec_samples::repeats(20000, 4000)},
        {"period 300", codec_samples::repeats(20000, 300)},
    };
    for (const uint32_t size : codec_samples::table_sizes)
        if (large || size <= 100000)
            s.push_back({"table " + std::to_string(size), table_of_size(size, size)});
    if (large) {
        s.push_back({"zeros 4230000", bytes(4230000, 0)});
        s.push_back({"random 1520000", codec_samples::random_bytes(1520000, 4)});
        s.push_back({"map", codec_samples::map_like()});
        s.push_back({"units", codec_samples::units_like()});
    }
    return s;
}

// The buffer is cut to the length implode_bytes returns, so a return of 0 gives an empty stream,
// which the first test checks for.
bytes ours_implode(const bytes& src, implode_literals mode = implode_literals::binary, uint32_t dict = 4096)
{
    auto work = std::make_unique<implode_work>();
    bytes out(src.size() * 2 + 64);
    out.resize(implode_bytes(*work, src, out, mode, dict));
    return out;
}

TEST(Interop, StormExpandsWhatWeImplode)
{
    for (const auto& [name, data] : samples(true)) {
        const bytes stream = ours_implode(data);
        ASSERT_FALSE(stream.empty()) << name;
        // The spare byte of room lets a stream that expands too far show up as a length mismatch.
        EXPECT_TRUE(storm::explode_bytes(stream, data.size() + 1) == data) << name;
    }
}

TEST(Interop, StormExpandsOurOtherModes)
{
    for (const auto mode : {implode_literals::binary, implode_literals::ascii})
        for (const uint32_t dict : {1024u, 2048u, 4096u})
            for (const auto& [name, data] : samples(false)) {
                const bytes stream = ours_implode(data, mode, dict);
                EXPECT_TRUE(storm::explode_bytes(stream, data.size() + 1) == data)
                    << name << " mode " << int(mode) << " dict " << dict;
            }
}

TEST(Interop, WeExpandWhatStormImplodes)
{
    for (const unsigned type : {0u, 1u})
        for (const unsigned dict : {1024u, 2048u, 4096u})
            for (const auto& [name, data] : samples(type == 0 && dict == 4096)) {
                const bytes stream = storm::implode_bytes(data, type, dict);
                // Must hold before stream[0] is read; the first byte of a stream carries its
                // literal type.
                ASSERT_GE(stream.size(), 2u) << name;
                EXPECT_EQ(stream[0], type);
                // One byte more than needed, so that too long an expansion is caught by the
                // written count.
                bytes out(data.size() + 1);
                const auto r = explode_bytes(stream, out);
                EXPECT_EQ(r.status, explode_status::ok) << name << " type " << type << " dict " << dict;
                EXPECT_EQ(r.written, data.size()) << name;
                out.resize(r.written);
                EXPECT_TRUE(out == data) << name << " type " << type << " dict " << dict;
            }
}

TEST(Interop, OurStreamsAreNoMoreThanTwoPercentLarger)
{
    const std::vector<sample> tables = {
        {"map", codec_samples::map_like()},
        {"units", codec_samples::units_like()},
        {"text", codec_samples::text_bytes(200000)},
        {"zeros", bytes(4230000, 0)},
    };
    for (const auto& [name, data] : tables) {
        const size_t ours = ours_implode(data).size(), theirs = storm::implode_bytes(data).size();
        // Whole numbers avoid rounding: against 50000 bytes from the other codec, ours may take up
        // to 51000.
        EXPECT_LE(ours * 100, theirs * 102) << name << ": " << ours << " against " << theirs;
    }
}

}  // namespace
