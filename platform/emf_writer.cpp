/*
 * Builds an enhanced metafile in memory as a growing vector of little-endian bytes. The
 * constructor writes the header with its totals left at zero, each drawing call appends complete
 * records, and finish adds the end record and then patches the totals into the header at fixed
 * offsets. Nothing compares the size given to begin_record with the bytes that follow, so the two
 * must be changed together. A failure sets a flag that makes later calls do nothing and finish
 * return nothing.
 */
#include "platform/emf_writer.h"

#include <cstring>
#include <new>

namespace plat {

namespace {

constexpr uint32_t header_size = 108;  // with both header extensions
constexpr uint32_t bitblt_size = 100;
constexpr uint32_t info_header_size = 40;
// Both offsets follow from the order of the puts in the constructor: 8 bytes of type and size, 32
// of rectangles, 8 of signature and version make 48. A field moved there moves these too.
constexpr size_t bytes_offset = 48;  // Bytes and Records of the header
constexpr size_t handles_offset = 56;
constexpr uint32_t stock_white_brush = 0x80000000;

void store32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t float_bits(float f)
{
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

}  // namespace

int pixels_to_hundredths_mm(int pixels, int dpi)
{
    if (dpi <= 0)
        return 0;
    // The product is taken in 64 bits because it can exceed an int. Adding half the divisor rounds
    // to nearest: 2 pixels at 96 dpi give (5080 + 48) / 96 = 53.
    const int64_t v = int64_t(pixels) * 2540;
    return int((v + dpi / 2) / dpi);
}

EmfBuilder::EmfBuilder(Rect bounds, Rect frame, std::u16string description, Size device_pixels, Size device_mm)
{
    const uint32_t text_bytes = uint32_t(description.size() * 2);
    // Record sizes must be multiples of 4, so the text is padded: 5 characters take 10 bytes and
    // occupy 12.
    const uint32_t padded = (text_bytes + 3) & ~3u;
    begin_record(EMR_HEADER, header_size + padded);
    put_rect(bounds);
    put_rect(frame);
    put32(emf_signature);
    put32(0x00010000);  // version
    put32(0);           // bytes, set by finish
    put32(0);           // records, set by finish
    put16(1);           // handles: index 0 is reserved
    put16(0);
    put32(uint32_t(description.size()));
    put32(description.empty() ? 0 : header_size);
    put32(0);  // palette entries
    put32(uint32_t(device_pixels.w));
    put32(uint32_t(device_pixels.h));
    put32(uint32_t(device_mm.w));
    put32(uint32_t(device_mm.h));
    put32(0);  // no pixel format
    put32(0);
    put32(0);  // not OpenGL
    // The device size again, in micrometres.
    put32(uint32_t(device_mm.w) * 1000);
    put32(uint32_t(device_mm.h) * 1000);
    for (char16_t c : description)
        put16(uint16_t(c));
    for (uint32_t i = text_bytes; i < padded; ++i)
        bytes_.push_back(0);
}

void EmfBuilder::put32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(uint8_t(v >> (8 * i)));
}

void EmfBuilder::put16(uint16_t v)
{
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
}

void EmfBuilder::put_rect(Rect r)
{
    put32(uint32_t(r.left));
    put32(uint32_t(r.top));
    put32(uint32_t(r.right));
    put32(uint32_t(r.bottom));
}

void EmfBuilder::begin_record(uint32_t type, uint32_t size)
{
    put32(type);
    put32(size);
    ++records_;
}

void EmfBuilder::fill_white(Rect r)
{
    if (failed_)
        return;
    try {
        // A white solid brush in object slot 1, a pattern copy with it, then the stock white
        // brush back in place and the slot freed.
        begin_record(EMR_CREATEBRUSHINDIRECT, 24);
        put32(1);
        put32(0);  // solid
        put32(0x00FFFFFF);
        put32(0);
        begin_record(EMR_SELECTOBJECT, 12);
        put32(1);
        begin_record(EMR_BITBLT, bitblt_size);
        // The bounds include their right and bottom edges, hence the minus 1, while the
        // destination below is given as width and height.
        put_rect({r.left, r.top, r.right - 1, r.bottom - 1});
        put32(uint32_t(r.left));
        put32(uint32_t(r.top));
        put32(uint32_t(r.width()));
        put32(uint32_t(r.height()));
        put32(rop_patcopy);
        put32(0);
        put32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
            put32(float_bits(f));
        put32(0);                    // background colour
        put32(0);                    // usage: RGB colours
        for (int i = 0; i < 4; ++i)  // no source bitmap
            put32(0);
        // The brush has to be out of use before its slot is deleted.
        begin_record(EMR_SELECTOBJECT, 12);
        put32(stock_white_brush);
        begin_record(EMR_DELETEOBJECT, 12);
        put32(1);
        // Index 0 plus slot 1. Repeated fills reuse the freed slot, so the count stays at 2.
        handles_ = 2;
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

bool EmfBuilder::copy_bitmap(int x, int y, const Surface& s)
{
    if (failed_)
        return false;
    // Bitmap rows are padded to 4 bytes: 5 pixels take 15 bytes and occupy 16.
    const uint64_t row = (uint64_t(s.w) * 3 + 3) & ~uint64_t(3);
    const uint64_t bits = row * uint64_t(s.h);
    const uint64_t size = bitblt_size + info_header_size + bits;
    // The sign tests come first because a negative width or height has already turned into a huge
    // number above. Sizes are stored in 32 bits, so larger pictures are refused before anything is
    // appended.
    if (s.w <= 0 || s.h <= 0 || size + bytes_.size() > 0xFFFFFFF0u) {
        failed_ = true;
        return false;
    }
    try {
        // The extra 20 bytes are for the end record that finish appends.
        bytes_.reserve(bytes_.size() + size_t(size) + 20);
        begin_record(EMR_BITBLT, uint32_t(size));
        put_rect({x, y, x + s.w - 1, y + s.h - 1});
        put32(uint32_t(x));
        put32(uint32_t(y));
        put32(uint32_t(s.w));
        put32(uint32_t(s.h));
        put32(rop_srccopy);
        put32(0);
        put32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
            put32(float_bits(f));
        put32(0x00FFFFFF);  // background colour
        put32(0);           // usage: RGB colours
        // Offsets count from the start of this record: the info header at 100, the pixels at 140.
        put32(bitblt_size);
        put32(info_header_size);
        put32(bitblt_size + info_header_size);
        put32(uint32_t(bits));
        // BITMAPINFOHEADER: bottom-up rows, 24 bits, no compression.
        put32(info_header_size);
        put32(uint32_t(s.w));
        put32(uint32_t(s.h));
        put16(1);
        put16(24);
        put32(0);
        put32(uint32_t(bits));
        put32(3780);  // 96 dpi in pixels per metre
        put32(3780);
        put32(0);
        put32(0);
        const size_t start = bytes_.size();
        // Zero filling also sets the padding at the end of each row.
        bytes_.resize(start + size_t(bits), 0);
        uint8_t* out = bytes_.data() + start;
        for (int ty = s.h - 1; ty >= 0; --ty, out += row) {
            const uint32_t* in = &s.px[size_t(ty) * size_t(s.w)];
            for (int tx = 0; tx < s.w; ++tx) {
                // The low three bytes of a pixel go out lowest first, which a 24-bit bitmap reads
                // as blue, green, red. The top byte is dropped.
                out[3 * tx] = uint8_t(in[tx]);
                out[3 * tx + 1] = uint8_t(in[tx] >> 8);
                out[3 * tx + 2] = uint8_t(in[tx] >> 16);
            }
        }
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> EmfBuilder::finish()
{
    if (failed_)
        return std::nullopt;
    try {
        begin_record(EMR_EOF, 20);
        put32(0);   // palette entries
        put32(16);  // where they would be
        put32(20);  // size of this record
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // The totals are known only now, and both include the end record.
    store32(bytes_, bytes_offset, uint32_t(bytes_.size()));
    store32(bytes_, bytes_offset + 4, records_);
    // One byte is enough for a count of 1 or 2; the high byte is already zero from the
    // constructor.
    bytes_[handles_offset] = uint8_t(handles_);
    failed_ = true;  // one file per builder
    return std::move(bytes_);
}

}  // namespace plat
