/*
 * Writes WAVE files into a temporary directory and checks how wave_reader opens and reads them. A
 * table of sound and damaged files goes through open_wave_file, comparing the return value, the
 * error code and, for files that open, what the reader reports. The other tests follow one open
 * reader through reads, the end of the data and a rewind, and then through a file cut short while
 * it is open. The patches at offset 40 rest on the layout before it: 12 bytes of RIFF header, 24
 * of fmt chunk and a 4-byte chunk id.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/wave.h"
#include "test_tools.h"
#include "wave_samples.h"

namespace plat {
namespace {

using namespace plat::testing;
using Chunks = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// One file and the outcome expected of it. opens is the return value of open_wave_file, error is 0
// when it succeeds, and check may be null, as it is for the files that are refused.
struct ReaderCase {
    const char* what;
    std::function<std::vector<uint8_t>()> file;
    int opens;
    int error;
    std::function<void(const wave_reader&)> check;
};

TEST(WaveReader, OpensGoodFilesAndRefusesBadOnesWithTheirCode)
{
    const auto mono16 = pcm(22050, 1, 16);
    const auto data = pattern(100000);
    const std::vector<uint8_t> two_extra = {0xAB, 0xCD};
    // 22050 * 4 / 8 would be 11025, not 11100, and the file must still open: the byte rate has to
    // agree with the other fields for PCM, as bad_rate shows, but not for this format.
    wave_format adpcm{2, 1, 22050, 11100, 512, 4};
    wave_format rate0 = mono16;
    rate0.average_bytes_per_second = 0;
    wave_format bad_align = mono16;
    bad_align.block_align = 3;
    wave_format bad_rate = mono16;
    bad_rate.average_bytes_per_second = 22050;
    wave_format three_channels = pcm(22050, 3, 16);
    wave_format twelve_bits = pcm(22050, 1, 12);
    // pcm() works out 12 / 8 = 1 byte for the block. Setting 2 and 44100 by hand makes these
    // fields agree with a two-byte sample, which leaves the 12 bits as the reason for refusal.
    twelve_bits.block_align = 2;
    twelve_bits.average_bytes_per_second = 44100;
    wave_format adpcm_rate0 = adpcm;
    adpcm_rate0.average_bytes_per_second = 0;

    // The lambdas hold the formats and data above by reference, so the table must not outlive this
    // function.
    const std::vector<ReaderCase> cases = {
        {"22,050 Hz 16-bit mono", [&] { return make_wave_file(mono16, data); }, 1, 0,
         [&](const wave_reader& r) {
             EXPECT_EQ(r.data_size(), 100000u);
             // 100000 * 1000 / 44100 gives 2267 ms, rounded down.
             EXPECT_EQ(r.play_length_ms(), 100000u * 1000 / 44100);
             EXPECT_EQ(r.block_align(), 2u);
             EXPECT_EQ(r.average_bytes_per_second(), 44100u);
             // The 16 format bytes and a two-byte count of extra bytes, present even when there
             // are none.
             EXPECT_EQ(r.format_record().size(), 18u);
         }},
        {"non-PCM with two extra bytes",
         [&] {
             return riff("RIFF", "WAVE", Chunks{{"fmt ", format_chunk(adpcm, &two_extra)}, {"data", pattern(1000)}});
         },
         1, 0,
         [&](const wave_reader& r) {
             EXPECT_EQ(r.format().format_tag, 2);
             ASSERT_EQ(r.extra_format_bytes(), 2);
             // The low byte of the count; the extra bytes themselves begin at 18.
             EXPECT_EQ(r.format_record()[16], 2);
             EXPECT_EQ(r.format_record()[18], 0xAB);
             EXPECT_EQ(r.format_record()[19], 0xCD);
         }},
        {"odd LIST chunk before the data",
         [&] {
             return riff("RIFF", "WAVE", Chunks{{"fmt ", format_chunk(mono16)}, {"LIST", pattern(7)}, {"data", data}});
         },
         1, 0, [&](const wave_reader& r) { EXPECT_EQ(r.data_size(), data.size()); }},
        {"data before fmt",
         [&] {
             return riff("RIFF", "WAVE", Chunks{{"data", data}, {"fmt ", format_chunk(mono16)}});
         },
         1, 0, [&](const wave_reader& r) { EXPECT_EQ(r.data_size(), data.size()); }},
        {"no data chunk",
         [&] {
             return riff("RIFF", "WAVE", Chunks{{"fmt ", format_chunk(mono16)}});
         },
         0, mmio_error::chunk_not_found, nullptr},
        {"no fmt chunk",
         [&] {
             return riff("RIFF", "WAVE", Chunks{{"data", data}});
         },
         0, mmio_error::chunk_not_found, nullptr},
        {"RIFX",
         [&] {
             return riff("RIFX", "WAVE", Chunks{{"fmt ", format_chunk(mono16)}, {"data", data}});
         },
         0, mmio_error::invalid_file, nullptr},
        {"RIFF but not WAVE",
         [&] {
             return riff("RIFF", "AVI ", Chunks{{"fmt ", format_chunk(mono16)}, {"data", data}});
         },
         0, mmio_error::invalid_file, nullptr},
        {"five bytes",
         [] {
             return std::vector<uint8_t>{'R', 'I', 'F', 'F', 0};
         },
         0, mmio_error::invalid_file, nullptr},
        {"empty file", [] { return std::vector<uint8_t>{}; }, 0, mmio_error::invalid_file, nullptr},
        {"byte rate 0", [&] { return make_wave_file(rate0, data); }, 0, mmio_error::invalid_file, nullptr},
        {"non-PCM byte rate 0",
         [&] {
             return riff("RIFF", "WAVE", Chunks{{"fmt ", format_chunk(adpcm_rate0, &two_extra)}, {"data", data}});
         },
         0, mmio_error::invalid_file, nullptr},
        {"block align disagrees", [&] { return make_wave_file(bad_align, data); }, 0, mmio_error::invalid_file,
         nullptr},
        {"byte rate disagrees", [&] { return make_wave_file(bad_rate, data); }, 0, mmio_error::invalid_file, nullptr},
        {"three channels", [&] { return make_wave_file(three_channels, data); }, 0, mmio_error::invalid_file, nullptr},
        {"12-bit samples", [&] { return make_wave_file(twelve_bits, data); }, 0, mmio_error::invalid_file, nullptr},
        {"format chunk of 14 bytes",
         [&] {
             auto f = format_chunk(mono16);
             f.resize(14);
             return riff("RIFF", "WAVE", Chunks{{"fmt ", f}, {"data", data}});
         },
         0, mmio_error::cannot_read, nullptr},
        {"extra count beyond the format chunk",
         [&] {
             auto f = format_chunk(adpcm, &two_extra);
             // The count now claims 255 extra bytes where the chunk holds two.
             f[16] = 0xFF;
             return riff("RIFF", "WAVE", Chunks{{"fmt ", f}, {"data", data}});
         },
         0, mmio_error::cannot_read, nullptr},
        {"data size beyond the file",
         [&] {
             auto f = make_wave_file(mono16, pattern(1000));
             // The data size, low byte first, becomes 0x7FFFFFFF. The reader must cut it to the
             // 1000 bytes the file has, and work out the play length from those.
             f[40] = 0xFF, f[41] = 0xFF, f[42] = 0xFF, f[43] = 0x7F;
             return f;
         },
         1, 0,
         [&](const wave_reader& r) {
             EXPECT_EQ(r.data_size(), 1000u);
             EXPECT_EQ(r.play_length_ms(), 1000u * 1000 / 44100);
         }},
        {"chunk size running past the RIFF size",
         [&] {
             auto f =
                 riff("RIFF", "WAVE", Chunks{{"fmt ", format_chunk(mono16)}, {"LIST", pattern(8)}, {"data", data}});
             // The size becomes 0xFFFFFFF0. Added to the chunk body's offset 44 in 32 bits it
             // would wrap round to 28, back inside the fmt chunk, so the search has to stop here
             // and report the data chunk as not found.
             f[40] = 0xF0, f[41] = 0xFF, f[42] = 0xFF, f[43] = 0xFF;  // the LIST size
             return f;
         },
         0, mmio_error::chunk_not_found, nullptr},
    };

    TempDir dir;
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, and each write replaces the file of the case before.
        const std::string path = dir / "case.wav";
        write_bytes(path, c.file());
        wave_reader r;
        EXPECT_EQ(r.open_wave_file(path), c.opens);
        EXPECT_EQ(r.error(), c.error);
        if (c.check && c.opens)
            c.check(r);
        if (!c.opens) {
            // A refused file must leave no format behind, even when its fmt chunk was readable.
            EXPECT_TRUE(r.format_record().empty());
        }
    }
    wave_reader missing;
    EXPECT_EQ(missing.open_wave_file(dir / "missing.wav"), 0);
    EXPECT_EQ(missing.error(), mmio_error::cannot_open);
}

TEST(WaveReader, ReadsTheDataInOrderRewindsAndFindsNamesInAnyCase)
{
    TempDir dir;
    const auto data = pattern(30001);
    write_wave(dir / "Sound.WAV", pcm(11025, 1, 8), data);
    wave_reader r;
    // Stored as "Sound.WAV" but asked for in lower case and after a backslash, so the reader has
    // to resolve both.
    ASSERT_EQ(r.open_wave_file(dir.path() + "\\sound.wav"), 1);
    // Silence lies at the middle of the range for 8-bit samples, 128, and at 0 for 16-bit ones, as
    // the second file below shows.
    EXPECT_EQ(r.get_wave_silence_byte(), 128);
    std::vector<uint8_t> got(40000, 0);
    EXPECT_EQ(r.read_wave_data(got.data(), 10000), 10000u);
    // 10000 of the 30001 bytes are gone, so 20001 remain for a request of 30000.
    EXPECT_EQ(r.read_wave_data(got.data() + 10000, 30000), 20001u);  // cut to what is left
    EXPECT_EQ(r.bytes_read(), 30001u);
    EXPECT_EQ(r.bytes_left(), 0u);
    // Aimed at the start of got on purpose or not, a read at the end must write nothing there, or
    // the comparison below fails.
    EXPECT_EQ(r.read_wave_data(got.data(), 10), 0u);
    got.resize(30001);
    EXPECT_EQ(got, data);

    ASSERT_EQ(r.rewind_wave_data(), 1);
    EXPECT_EQ(r.bytes_read(), 0u);
    uint8_t first[4];
    EXPECT_EQ(r.read_wave_data(first, 4), 4u);
    EXPECT_TRUE(std::equal(first, first + 4, data.begin()));

    wave_reader sixteen;
    write_wave(dir / "b.wav", pcm(22050, 2, 16), pattern(400));
    ASSERT_EQ(sixteen.open_wave_file(dir / "b.wav"), 1);
    EXPECT_EQ(sixteen.get_wave_silence_byte(), 0);
}

TEST(WaveReader, AFileThatShrinksUnderTheReaderGivesAReadError)
{
    TempDir dir;
    const std::string path = dir / "a.wav";
    write_wave(path, pcm(22050, 1, 16), pattern(200000));
    wave_reader r;
    ASSERT_EQ(r.open_wave_file(path), 1);
    std::vector<uint8_t> got(100000);
    ASSERT_EQ(r.read_wave_data(got.data(), 1000), 1000u);
    // Leaves the header and 50000 data bytes, while the reader opened the file with 200000. After
    // the first 1000 there are 49000 still on disk, but the next read reports 0 and an error
    // instead of handing over that part.
    ASSERT_EQ(::truncate(path.c_str(), 44 + 50000), 0);
    EXPECT_EQ(r.read_wave_data(got.data(), 100000), 0u);
    EXPECT_EQ(r.error(), mmio_error::cannot_read);
}

}  // namespace
}  // namespace plat
