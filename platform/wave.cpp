/*
 * Opens a RIFF WAVE file, walks its chunks to find the format and the samples, checks them and
 * streams the sample bytes; it can also build such a file in memory. Reading and rewinding work
 * only after a successful open, and share one file position. As bytes are read, data_chunk_.size
 * goes down and bytes_read_ goes up, so their sum stays data_size_. A failed open closes the file,
 * while a failed read or rewind leaves it open with the error set.
 */
#include "platform/wave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace plat {

bool is_playable_pcm(const wave_format& f)
{
    if (f.format_tag != wave_format_pcm || f.channels < 1 || f.channels > 2)
        return false;
    if (f.bits_per_sample != 8 && f.bits_per_sample != 16)
        return false;
    if (f.samples_per_second == 0 || f.block_align != f.channels * f.bits_per_sample / 8)
        return false;
    // Multiplied in 64 bits, since 0x40000001 samples of 4 bytes would wrap to a byte rate of 4 in
    // 32. Stereo 16-bit at 44100 has block align 4 and needs 176400.
    return uint64_t(f.samples_per_second) * f.block_align == f.average_bytes_per_second;
}

// A read-only file with a small read buffer and a logical position.
class buffered_file {
public:
    static std::unique_ptr<buffered_file> open(std::string_view path)
    {
        const auto resolved = resolve_ci(path);
        if (!resolved)
            return nullptr;
        UniqueFd fd(::open(resolved->c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd)
            return nullptr;
        struct stat st {};
        // Only a regular file has a size that can bound seeks and chunks, and pread needs a
        // seekable file.
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return nullptr;
        auto f = std::unique_ptr<buffered_file>(new (std::nothrow) buffered_file);
        if (!f)
            return nullptr;
        f->fd_ = std::move(fd);
        f->size_ = uint64_t(st.st_size);
        return f;
    }

    uint64_t size() const { return size_; }
    uint64_t tell() const { return pos_; }

    bool seek(uint64_t pos)
    {
        // The end itself is a valid position; a read there returns 0. The buffer is kept, so
        // seeking within it costs no I/O.
        if (pos > size_)
            return false;
        pos_ = pos;
        return true;
    }

    // The number of bytes copied; fewer than n at the end of the file or on an error.
    uint32_t read(uint8_t* dst, uint32_t n)
    {
        uint32_t done = 0;
        while (done < n) {
            // An empty buffer always fails this test, which starts the first refill. If bytes 0 to
            // 8191 are buffered, a read of 10 at 8190 takes 2, refills at 8192 and takes 8 more.
            if (pos_ < buf_start_ || pos_ >= buf_start_ + buf_len_) {
                if (!refill())
                    break;
            }
            const uint64_t at = pos_ - buf_start_;
            const uint32_t take = uint32_t(std::min<uint64_t>(buf_len_ - at, n - done));
            std::memcpy(dst + done, buf_ + at, take);
            done += take;
            pos_ += take;
        }
        return done;
    }

private:
    buffered_file() = default;

    bool refill()
    {
        buf_start_ = pos_;
        // Emptied before the read, so that after a failure old bytes are not taken for those at
        // the new position.
        buf_len_ = 0;
        ssize_t got;
        do {
            got = ::pread(fd_.get(), buf_, sizeof buf_, off_t(pos_));
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        buf_len_ = uint32_t(got);
        return true;
    }

    UniqueFd fd_;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    uint64_t buf_start_ = 0;
    uint32_t buf_len_ = 0;
    uint8_t buf_[8192];
};

namespace {

// Assembled byte by byte, so neither the alignment of p nor the host's byte order matters.
uint32_t get_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put_u32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

wave_format parse_format(const uint8_t* p)
{
    wave_format f;
    f.format_tag = get_u16(p);
    f.channels = get_u16(p + 2);
    f.samples_per_second = get_u32(p + 4);
    f.average_bytes_per_second = get_u32(p + 8);
    f.block_align = get_u16(p + 12);
    f.bits_per_sample = get_u16(p + 14);
    return f;
}

}  // namespace

// Defined here, where buffered_file is complete, because the unique_ptr member must be able to
// delete it.
wave_reader::wave_reader() = default;
wave_reader::~wave_reader() { close_wave_reader(); }

// Closing leaves error_ alone; the 0 is what open_wave_file returns on failure.
int wave_reader::fail(int code)
{
    close_wave_reader();
    error_ = code;
    return 0;
}

// Searches the chunks of `parent` from the current position; the file is left after the
// header of the chunk found.
int wave_reader::find_chunk(const riff_chunk& parent, uint32_t id, riff_chunk& out)
{
    // The RIFF size may overstate the file, so the search stops at whichever end comes first.
    const uint64_t end = std::min<uint64_t>(uint64_t(parent.data_offset) + parent.size, file_->size());
    uint64_t pos = file_->tell();
    while (pos + 8 <= end) {
        uint8_t header[8];
        if (!file_->seek(pos) || file_->read(header, 8) != 8)
            return mmio_error::chunk_not_found;
        const uint32_t size = get_u32(header + 4);
        if (get_u32(header) == id) {
            out = riff_chunk{id, size, 0, uint32_t(pos + 8), 0};
            return 0;
        }
        // A chunk at 12 with 5 data bytes puts the next header at 12 + 8 + 5 + 1 = 26. The 64-bit
        // sum lets a huge size end the loop instead of wrapping back.
        pos += 8 + uint64_t(size) + (size & 1);  // odd chunks carry a pad byte
    }
    return mmio_error::chunk_not_found;
}

int wave_reader::open_wave_file(std::string_view path)
{
    close_wave_reader();
    error_ = 0;
    file_ = buffered_file::open(path);
    if (!file_)
        return fail(mmio_error::cannot_open);

    uint8_t header[12];
    if (file_->read(header, 12) != 12 || get_u32(header) != fourcc("RIFF") || get_u32(header + 8) != fourcc("WAVE"))
        return fail(mmio_error::invalid_file);
    // The form type counts as the first 4 bytes of the RIFF data, so data starts at 8 and the
    // first chunk at 12, where the file now stands.
    riff_chunk_ = riff_chunk{fourcc("RIFF"), get_u32(header + 4), fourcc("WAVE"), 8, 0};

    if (int e = find_chunk(riff_chunk_, fourcc("fmt "), format_chunk_))
        return fail(e);
    uint8_t pcm[16];
    if (format_chunk_.size < 16 || file_->read(pcm, 16) != 16)
        return fail(mmio_error::cannot_read);
    const wave_format f = parse_format(pcm);
    uint16_t extra = 0;
    // PCM needs no extra count, and any bytes past the first 16 are ignored; other formats must
    // have the count and all the extra bytes it announces.
    if (f.format_tag != wave_format_pcm) {
        uint8_t count[2];
        if (format_chunk_.size < 18 || file_->read(count, 2) != 2)
            return fail(mmio_error::cannot_read);
        extra = get_u16(count);
        if (format_chunk_.size < 18u + extra)
            return fail(mmio_error::cannot_read);
    }
    try {
        // At least 18 bytes even for PCM, whose extra count is then stored as 0.
        format_record_.assign(18 + size_t(extra), 0);
    } catch (const std::bad_alloc&) {
        return fail(mmio_error::out_of_memory);
    }
    std::memcpy(format_record_.data(), pcm, 16);
    format_record_[16] = uint8_t(extra);
    format_record_[17] = uint8_t(extra >> 8);
    if (extra && file_->read(format_record_.data() + 18, extra) != extra)
        return fail(mmio_error::cannot_read);
    format_ = f;

    // A byte rate of 0 would divide by zero below; PCM fields must agree with each other.
    if (f.average_bytes_per_second == 0 || (f.format_tag == wave_format_pcm && !is_playable_pcm(f)))
        return fail(mmio_error::invalid_file);
    block_align_ = f.block_align;
    average_bytes_per_second_ = f.average_bytes_per_second;

    // Back to the first chunk, so that a data chunk placed before the format is found too.
    if (!file_->seek(uint64_t(riff_chunk_.data_offset) + 4))
        return fail(mmio_error::cannot_seek);
    if (int e = find_chunk(riff_chunk_, fourcc("data"), data_chunk_))
        return fail(e);
    // The size field may claim more than the file holds.
    data_chunk_.size = uint32_t(std::min<uint64_t>(data_chunk_.size, file_->size() - data_chunk_.data_offset));
    bytes_read_ = 0;
    data_size_ = data_chunk_.size;
    // 88200 bytes at 176400 per second give 500 ms; the product needs 64 bits, and a very low byte
    // rate can still push the result past 32, hence the clamp.
    const uint64_t ms = uint64_t(data_size_) * 1000u / average_bytes_per_second_;
    play_length_ms_ = uint32_t(std::min<uint64_t>(ms, UINT32_MAX));
    return 1;
}

int wave_reader::rewind_wave_data()
{
    if (!file_)
        return 0;
    if (!file_->seek(uint64_t(riff_chunk_.data_offset) + 4)) {
        error_ = mmio_error::cannot_seek;
        return 0;
    }
    // Found into a local, because the size in the header may be larger than the clamped one in
    // data_size_; the search itself leaves the file at the first data byte.
    riff_chunk found;
    if (int e = find_chunk(riff_chunk_, fourcc("data"), found)) {
        error_ = e;
        return 0;
    }
    data_chunk_.size = data_size_;
    bytes_read_ = 0;
    return 1;
}

uint32_t wave_reader::read_wave_data(uint8_t* destination, uint32_t n)
{
    if (!file_)
        return 0;
    // At the end of the data n becomes 0, so the call returns 0 without setting an error.
    n = std::min(n, data_chunk_.size);
    const uint32_t got = file_->read(destination, n);
    data_chunk_.size -= got;
    bytes_read_ += got;
    // The bytes that did arrive are already in destination and counted, although the result is 0.
    if (got != n) {
        error_ = mmio_error::cannot_read;
        return 0;
    }
    return n;
}

uint8_t wave_reader::get_wave_silence_byte() const { return format_.bits_per_sample == 8 ? 128 : 0; }

// The format, the counters and the error keep their values; only the record and the file go, after
// which reads and rewinds return 0.
void wave_reader::close_wave_reader()
{
    format_record_.clear();
    file_.reset();
}

std::vector<uint8_t> make_wave_file(const wave_format& format, std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    out.reserve(44 + data.size() + 1);
    const uint32_t pad = data.size() & 1;
    put_u32(out, fourcc("RIFF"));
    // Counts everything after this field. With 3 data bytes it is 36 + 3 + 1 = 40 in a file of 48
    // bytes, while the data chunk's own size stays 3, without the pad.
    put_u32(out, uint32_t(4 + 8 + 16 + 8 + data.size() + pad));
    put_u32(out, fourcc("WAVE"));
    put_u32(out, fourcc("fmt "));
    put_u32(out, 16);
    put_u16(out, format.format_tag);
    put_u16(out, format.channels);
    put_u32(out, format.samples_per_second);
    put_u32(out, format.average_bytes_per_second);
    put_u16(out, format.block_align);
    put_u16(out, format.bits_per_sample);
    put_u32(out, fourcc("data"));
    put_u32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (pad)
        out.push_back(0);
    return out;
}

}  // namespace plat
