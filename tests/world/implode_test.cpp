/*
 * Checks a compressor and its matching expander, both writing into buffers that the caller has
 * sized. Fixed streams test the expander by itself, so that an error shared by both halves cannot
 * hide in a round trip. The round trips then cover each literal mode and dictionary size. The
 * remaining tests feed in damaged streams or short buffers and use guard bytes to detect writes
 * past the end.
 */
#include "world/implode.h"

#include "support/codec_samples.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using codec_samples::bytes;
using codec_samples::random_bytes;
using codec_samples::text_bytes;

// The buffer of twice the input plus 16 leaves room for data that does not shrink, and for the
// header and end code of an empty input. implode_bytes returns the bytes written, or 0 on failure,
// so a failure comes back as an empty stream.
bytes compress(const bytes& src, implode_literals mode = implode_literals::binary, uint32_t dict = 4096)
{
    auto work = std::make_unique<implode_work>();
    bytes out(src.size() * 2 + 16);
    out.resize(implode_bytes(*work, src, out, mode, dict));
    return out;
}

// out must have its size before the call and is not shrunk afterwards; the result's written field
// tells how much of it is valid.
explode_result expand(const bytes& stream, bytes& out) { return explode_bytes(stream, out); }

TEST(Explode, PublicVector)
{
    const bytes stream = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
    bytes out(64);
    const auto r = expand(stream, out);
    EXPECT_EQ(r.status, explode_status::ok);
    EXPECT_EQ(r.consumed, stream.size());
    EXPECT_EQ(std::string(out.begin(), out.begin() + long(r.written)), "AIAIAIAIAIAIA");
}

// Streams written by an independent implementation.
TEST(Explode, ForeignVectors)
{
    struct vector_case {
        const char* what;
        bytes stream;
        std::string text;
    };
    // The first byte of a stream is the literal mode, 0 for binary and 1 for ascii. The second
    // gives the dictionary size: 4 for 1024, 5 for 2048 and 6 for 4096.
    const vector_case cases[] = {
        {"ascii, 2048", {0x01, 0x05, 0x6c, 0xc5, 0x31, 0x2d, 0x83, 0xaa, 0x39, 0xf4, 0x80, 0x7f}, "Stalingrad"},
        {"ascii, 1024, match", {0x01, 0x04, 0x0e, 0x33, 0x71, 0x04, 0xfc, 0x03}, "abababababab"},
        {"binary, 2048, matches",
         {0x00, 0x05, 0x96, 0xd4, 0x91, 0x33, 0x67, 0x0d, 0x0b, 0x90, 0x98, 0x8d, 0x90, 0x80, 0x7f},
         "Kursk, Kursk, Kursk!"},
    };
    for (const auto& c : cases) {
        bytes out(64);
        const auto r = expand(c.stream, out);
        EXPECT_EQ(r.status, explode_status::ok) << c.what;
        EXPECT_EQ(std::string(out.begin(), out.begin() + long(r.written)), c.text) << c.what;
    }
}

TEST(Implode, RoundTripsEveryModeAndDictionary)
{
    const std::vector<std::pair<const char*, bytes>> inputs = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"two bytes", {0x00, 0xff}},
        {"zeros", bytes(100000, 0)},
        {"random", random_bytes(70000, 1)},
        {"text", text_bytes(50000)},
        {"far repeats", codec_samples::repeats(30000, 4095)},
    };
    for (const auto mode : {implode_literals::binary, implode_literals::ascii})
        for (const uint32_t dict : {1024u, 2048u, 4096u})
            for (const auto& [what, src] : inputs) {
                const bytes stream = compress(src, mode, dict);
                // Two header bytes and a 16-bit end code make four bytes even when the input is
                // empty.
                ASSERT_GE(stream.size(), 4u) << what;
                EXPECT_EQ(stream[0], uint8_t(mode));
                // The output has no spare room, so the expander must still read the end code once
                // the buffer is full instead of reporting output_full.
                bytes out(src.size());
                const auto r = expand(stream, out);
                EXPECT_EQ(r.status, explode_status::ok) << what << " dict " << dict;
                EXPECT_EQ(r.written, src.size()) << what;
                EXPECT_EQ(r.consumed, stream.size()) << what;
                EXPECT_TRUE(out == src) << what << " dict " << dict;
            }
}

TEST(Implode, CompressesLargeTables)
{
    const bytes zeros(4230000, 0);
    const bytes stream = compress(zeros);
    // 518 is the longest match, so the zeros need about 8166 matches of three bytes each: 24498,
    // plus 16 for the rest.
    EXPECT_LT(stream.size(), 4230000u / 518 * 3 + 16);  // 24 bits per longest match
    // The 0xaa fill makes sure that the zeros compared below were written by the expander.
    bytes out(zeros.size(), 0xaa);
    EXPECT_EQ(expand(stream, out).written, zeros.size());
    EXPECT_TRUE(out == zeros);

    const bytes noise = random_bytes(1520000, 2);
    const bytes packed = compress(noise);
    bytes back(noise.size());
    EXPECT_EQ(expand(packed, back).status, explode_status::ok);
    EXPECT_TRUE(back == noise);
}

TEST(Implode, RejectsBadDictionaryAndSmallOutput)
{
    auto work = std::make_unique<implode_work>();
    const bytes src = text_bytes(1000);
    bytes out(2000);
    EXPECT_EQ(implode_bytes(*work, src, out, implode_literals::binary, 8192), 0u);
    const size_t full = implode_bytes(*work, src, out);
    ASSERT_GT(full, 0u);
    // Each capacity is too small, down to a single missing byte, and must give 0 rather than a
    // partial count. The exact size succeeds at the end.
    for (const size_t cap : {size_t(0), size_t(1), size_t(2), full / 2, full - 1}) {
        bytes small(cap + 8, 0x5c);
        EXPECT_EQ(implode_bytes(*work, src, std::span(small).first(cap)), 0u) << cap;
        for (size_t i = cap; i < small.size(); ++i)
            ASSERT_EQ(small[i], 0x5c) << "wrote past " << cap;
    }
    EXPECT_EQ(implode_bytes(*work, src, std::span(out).first(full)), full);
}

TEST(Explode, RejectsBadHeaders)
{
    bytes out(16);
    // The first stream has an unknown literal mode; the other two have dictionary codes just
    // outside 4 to 6.
    for (const bytes& s : {bytes{0x02, 0x06, 0x00}, bytes{0x00, 0x03, 0x00}, bytes{0x00, 0x07, 0x00}})
        EXPECT_EQ(expand(s, out).status, explode_status::bad_header);
    // The last stream has a valid header but nothing after it, which counts as truncated, not as a
    // bad header.
    for (const bytes& s : {bytes{}, bytes{0x00}, bytes{0x00, 0x06}})
        EXPECT_EQ(expand(s, out).status, explode_status::truncated);
}

TEST(Explode, EveryTruncationFailsWithoutOverrun)
{
    const bytes src = text_bytes(3000);
    const bytes stream = compress(src);
    // The end code sits in the last bytes, so even a cut of one byte must keep the expander from
    // reporting ok.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        // A heap copy of exactly `cut` bytes, so that a read past it is caught by the sanitizer.
        const bytes prefix(stream.begin(), stream.begin() + long(cut));
        bytes out(src.size());
        const auto r = expand(prefix, out);
        ASSERT_NE(r.status, explode_status::ok) << cut;
        ASSERT_LE(r.consumed, cut);
    }
}

TEST(Explode, MatchBeforeTheStartFails)
{
    // First token: a match of length 3 (code 11), distance 1.
    const bytes stream = {0x00, 0x04, 0x07, 0x00, 0x00, 0x00};
    bytes out(16);
    // Nothing has been written when the first token arrives, so even the smallest distance points
    // before the output.
    EXPECT_EQ(expand(stream, out).status, explode_status::bad_distance);
}

TEST(Explode, StopsAtTheOutputEnd)
{
    const bytes src = text_bytes(1000);
    const bytes stream = compress(src);
    for (const size_t cap : {size_t(0), size_t(1), size_t(999)}) {
        bytes out(cap + 16, 0xee);
        // The span hides the 16 guard bytes from the expander. At capacity 999 a single byte is
        // lacking, and what was written must still be a correct prefix of the source.
        const auto r = explode_bytes(stream, std::span(out).first(cap));
        EXPECT_EQ(r.status, explode_status::output_full);
        EXPECT_LE(r.written, cap);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(r.written), src.begin()));
        for (size_t i = cap; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xee) << "wrote past " << cap;
    }
}

}  // namespace
