// RIFF WAVE files: the wave format record, the buffered reader that finds the "fmt " and
// "data" chunks and streams the samples, and its multimedia I/O error codes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

// The multimedia I/O error numbers the reader reports (0 = none).
namespace mmio_error {
inline constexpr int out_of_memory = 258;
inline constexpr int cannot_open = 259;
inline constexpr int cannot_read = 261;
inline constexpr int cannot_seek = 263;
inline constexpr int chunk_not_found = 265;
inline constexpr int invalid_file = 272;
}  // namespace mmio_error

inline constexpr uint16_t wave_format_pcm = 1;

// The 16-byte PCM part of a wave format record, as the file holds it (little-endian).
struct wave_format {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samples_per_second = 0;
    uint32_t average_bytes_per_second = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};
static_assert(sizeof(wave_format) == 16);

// PCM with 1 or 2 channels of 8 or 16 bits whose block align and byte rate follow from them.
bool is_playable_pcm(const wave_format& f);

constexpr uint32_t fourcc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Where a chunk sits in the file: data_offset is the first byte after its 8-byte header.
struct riff_chunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t form_type = 0;
    uint32_t data_offset = 0;
    uint32_t flags = 0;
};

class buffered_file;

// Reads the samples of one RIFF WAVE file through a small I/O buffer.
class wave_reader {
public:
    wave_reader();
    ~wave_reader();
    wave_reader(const wave_reader&) = delete;
    wave_reader& operator=(const wave_reader&) = delete;

    // 1 on success, else 0 with error() set; the file is closed again on failure.
    int open_wave_file(std::string_view path);
    // Back to the first data byte: 1, or 0 with the error set.
    int rewind_wave_data();
    // Copies at most n of the bytes still to read; 0 on an error (cannot_read).
    uint32_t read_wave_data(uint8_t* destination, uint32_t n);
    // 128 for 8-bit samples, 0 otherwise.
    uint8_t get_wave_silence_byte() const;
    void close_wave_reader();

    int error() const { return error_; }
    const wave_format& format() const { return format_; }
    // The whole record: the 16 bytes, the 16-bit extra count, then the extra bytes.
    std::span<const uint8_t> format_record() const { return format_record_; }
    uint16_t extra_format_bytes() const
    {
        return uint16_t(format_record_.size() > 18 ? format_record_.size() - 18 : 0);
    }
    uint32_t play_length_ms() const { return play_length_ms_; }
    uint32_t block_align() const { return block_align_; }
    uint32_t average_bytes_per_second() const { return average_bytes_per_second_; }
    uint32_t data_size() const { return data_size_; }
    uint32_t bytes_read() const { return bytes_read_; }
    uint32_t bytes_left() const { return data_chunk_.size; }

private:
    int fail(int code);
    int find_chunk(const riff_chunk& parent, uint32_t id, riff_chunk& out);

    std::vector<uint8_t> format_record_;
    wave_format format_{};
    std::unique_ptr<buffered_file> file_;
    int error_ = 0;
    riff_chunk riff_chunk_{};
    riff_chunk format_chunk_{};
    riff_chunk data_chunk_{};  // size counts down to the bytes still to read
    uint32_t play_length_ms_ = 0;
    uint32_t block_align_ = 0;
    uint32_t average_bytes_per_second_ = 0;
    uint32_t data_size_ = 0;
    uint32_t bytes_read_ = 0;
};

// A 16-bit PCM mono or stereo file in memory (the generator and tests write these).
std::vector<uint8_t> make_wave_file(const wave_format& format, std::span<const uint8_t> data);

}  // namespace plat
