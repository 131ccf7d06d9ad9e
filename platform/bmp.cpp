/*
 * Turns bitmap bytes into a Dib or a Surface, and a Surface back into bitmap bytes. Reading runs
 * from load_bmp_file through decode_bmp, which checks the headers, copies the colour table and
 * puts the rows in top-down order, to dib_to_surface, which resolves palette indices into 0xRRGGBB
 * pixels. Writing starts in encode_bmp, which lays down headers and table and leaves the pixel
 * rows to encode_rows. Both directions take their row length from row_stride, so they agree on the
 * padding. A failure gives an empty optional or an empty vector, not a partial image.
 */
#include "platform/bmp.h"

#include <cstring>

#include "platform/files.h"

namespace plat {
namespace {

constexpr size_t file_header_size = 14;
constexpr size_t info_header_size = 40;
constexpr int64_t max_side = 32768;

// Little-endian reads without a bounds check: the caller must know that the bytes at `at` exist.
uint16_t u16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> d, size_t at)
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // run into a sign bit.
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}

void put16(std::vector<uint8_t>& o, uint16_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint32_t v)
{
    put16(o, uint16_t(v));
    put16(o, uint16_t(v >> 16));
}

bool known_info_size(uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 108 || n == 124; }

// Stores the reason if the caller wants one and returns nullopt, so a check in decode_bmp can fail
// in a single statement.
std::optional<Dib> fail(BmpError* why, BmpError e)
{
    if (why)
        *why = e;
    return std::nullopt;
}

// Rows are padded to whole 32-bit words. A 24-bit row of 5 pixels has 120 bits, (120 + 31) / 32 =
// 4 words, so 16 bytes with one byte of padding.
int64_t row_stride(int64_t w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

}  // namespace

const char* bmp_error_text(BmpError e)
{
    switch (e) {
    case BmpError::none: return "no error";
    case BmpError::too_short: return "file too short for a bitmap header";
    case BmpError::not_bmp: return "not a bitmap file";
    case BmpError::unsupported_header: return "unsupported bitmap header";
    case BmpError::bad_header: return "inconsistent bitmap header";
    case BmpError::bad_dimensions: return "bad bitmap dimensions";
    case BmpError::unsupported_format: return "unsupported bits per pixel or compression";
    case BmpError::bad_colour_table: return "bad colour table";
    case BmpError::truncated: return "bitmap file truncated";
    }
    return "unknown error";
}

std::optional<Dib> decode_bmp(std::span<const uint8_t> d, BmpError* why)
{
    // This covers the fixed-offset reads below, the last of which ends at byte 50; only the table
    // and the pixels need further size checks.
    if (d.size() < file_header_size + info_header_size)
        return fail(why, BmpError::too_short);
    if (d[0] != 'B' || d[1] != 'M')
        return fail(why, BmpError::not_bmp);
    const uint32_t file_size = u32(d, 2);
    const uint32_t pixel_offset = u32(d, 10);
    const uint32_t info_size = u32(d, 14);
    // The longer headers start with the same 40-byte layout, so the fields below sit at the same
    // offsets for each accepted size.
    if (!known_info_size(info_size))
        return fail(why, BmpError::unsupported_header);
    const uint64_t headers_end = file_header_size + uint64_t(info_size);
    // A stated file size below the real one passes; only a claim to more bytes than are present is
    // refused.
    if (headers_end > d.size() || file_size > d.size())
        return fail(why, BmpError::truncated);

    // Both sides go through int32_t to keep their sign, then widen to 64 bits so that negating the
    // lowest height cannot overflow.
    const int64_t width = int32_t(u32(d, 18));
    const int64_t height = int32_t(u32(d, 22));
    const uint16_t planes = u16(d, 26);
    const uint16_t bpp = u16(d, 28);
    const uint32_t compression = u32(d, 30);
    const uint32_t used = u32(d, 46);
    if (planes != 1)
        return fail(why, BmpError::bad_header);
    // A negative height marks a file whose rows are already stored top-down; its magnitude is the
    // row count.
    const int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > max_side || rows > max_side)
        return fail(why, BmpError::bad_dimensions);
    if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) || compression != 0) {
        return fail(why, BmpError::unsupported_format);
    }

    Dib dib;
    dib.w = int(width);
    dib.h = int(rows);
    dib.bpp = bpp;
    uint64_t table_end = headers_end;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        if (used > full)
            return fail(why, BmpError::bad_colour_table);
        // A count of zero means a full table, so 4 bits per pixel with used = 0 reads 16 entries.
        const uint32_t n = used ? used : full;
        table_end = headers_end + uint64_t(n) * 4;
        if (table_end > d.size())
            return fail(why, BmpError::truncated);
        dib.table.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t at = size_t(headers_end) + size_t(i) * 4;
            // File entries are blue, green, red and a fourth byte that is ignored.
            dib.table.push_back(Rgb{d[at + 2], d[at + 1], d[at]});
        }
    }
    // Pixels may start later than the table's end, leaving a gap, but must not overlap the headers
    // or the table.
    if (pixel_offset < table_end)
        return fail(why, BmpError::bad_header);

    const int64_t stride = row_stride(width, bpp);
    const uint64_t pixel_bytes = uint64_t(stride) * uint64_t(rows);
    // The sum is done in 64 bits, so a huge offset cannot wrap round and pass. After this check
    // the row copies below stay inside the file.
    if (uint64_t(pixel_offset) + pixel_bytes > d.size())
        return fail(why, BmpError::truncated);

    dib.stride = int(stride);
    dib.bits.resize(size_t(pixel_bytes));
    const bool bottom_up = height > 0;
    for (int64_t y = 0; y < rows; ++y) {
        // In a bottom-up file of 3 rows, output row 0 comes from file row 2.
        const int64_t file_row = bottom_up ? rows - 1 - y : y;
        std::memcpy(dib.bits.data() + size_t(y * stride), d.data() + pixel_offset + size_t(file_row * stride),
                    size_t(stride));
    }
    if (why)
        *why = BmpError::none;
    return dib;
}

std::vector<Rgb> palette_entries(const Dib& dib)
{
    if (dib.bpp > 8)
        return {};
    // Padding to the full 2^bpp entries means a pixel index beyond a short table still finds an
    // entry: with 1 bit per pixel and one stored colour, index 1 gives black.
    std::vector<Rgb> p(size_t(1) << dib.bpp);
    std::copy_n(dib.table.begin(), std::min(dib.table.size(), p.size()), p.begin());
    return p;
}

// The caller keeps x and y inside the picture and uses this only up to 8 bits per pixel, since the
// default case takes one byte per pixel.
uint8_t dib_index(const Dib& dib, int x, int y)
{
    const uint8_t* row = dib.bits.data() + size_t(y) * size_t(dib.stride);
    switch (dib.bpp) {
    // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    // Even x takes the high half of the byte, odd x the low half.
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    default: return row[x];
    }
}

Surface dib_to_surface(const Dib& dib)
{
    Surface s(dib.w, dib.h);
    const std::vector<Rgb> pal = palette_entries(dib);
    for (int y = 0; y < dib.h; ++y) {
        for (int x = 0; x < dib.w; ++x) {
            Rgb c;
            if (dib.bpp == 24) {
                const uint8_t* p = dib.bits.data() + size_t(y) * size_t(dib.stride) + size_t(x) * 3;
                c = {p[2], p[1], p[0]};
            } else {
                c = pal[dib_index(dib, x, y)];
            }
            s.at(x, y) = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
    }
    return s;
}

namespace {

// The first match wins when a colour is in the table twice. The index fits a byte because
// encode_bmp limits the table to 256 entries.
std::optional<uint8_t> find_index(const std::vector<Rgb>& table, uint32_t px)
{
    const Rgb c{uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)};
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == c)
            return uint8_t(i);
    }
    return std::nullopt;
}

// Appends the rows bottom-up, matching the positive height in the header. It returns false at the
// first colour missing from the table, with earlier rows already in `out`, so the caller must
// discard that buffer.
bool encode_rows(const Surface& s, int bpp, const std::vector<Rgb>* table, size_t stride, std::vector<uint8_t>& out)
{
    for (int y = s.h - 1; y >= 0; --y) {
        // Starting from zeros clears the padding and lets the indices be merged in with OR.
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < s.w; ++x) {
            const uint32_t px = s.at(x, y);
            if (bpp == 24) {
                row[size_t(x) * 3] = uint8_t(px);
                row[size_t(x) * 3 + 1] = uint8_t(px >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(px >> 16);
                continue;
            }
            const auto idx = find_index(*table, px);
            if (!idx)
                return false;
            const int per_byte = 8 / bpp;
            // At 4 bits per pixel x = 0 shifts by 4 and x = 1 by 0. The index is below 2^bpp, so
            // it cannot spill into a neighbouring pixel.
            const int shift = (per_byte - 1 - x % per_byte) * bpp;
            row[size_t(x / per_byte)] |= uint8_t(*idx << shift);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}

}  // namespace

std::vector<uint8_t> encode_bmp(const Surface& s, int bpp, const std::vector<Rgb>* table)
{
    const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
    if ((!indexed && bpp != 24) || (indexed && (!table || table->size() > (size_t(1) << bpp))))
        return {};
    if (s.w <= 0 || s.h <= 0)
        return {};
    const size_t colours = indexed ? table->size() : 0;
    const size_t stride = size_t(row_stride(s.w, bpp));
    // Pixels follow the table directly: 54 bytes for 24 bits per pixel, 54 + 16 * 4 = 118 with a
    // 16-colour table.
    const uint32_t offset = uint32_t(file_header_size + info_header_size + colours * 4);
    const uint32_t total = uint32_t(offset + stride * size_t(s.h));

    std::vector<uint8_t> out;
    out.reserve(total);
    out.push_back('B');
    out.push_back('M');
    put32(out, total);
    put32(out, 0);
    put32(out, offset);
    put32(out, uint32_t(info_header_size));
    put32(out, uint32_t(s.w));
    put32(out, uint32_t(s.h));
    put16(out, 1);
    put16(out, uint16_t(bpp));
    put32(out, 0);
    put32(out, uint32_t(stride * size_t(s.h)));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, uint32_t(colours));
    put32(out, 0);
    for (size_t i = 0; i < colours; ++i) {
        const Rgb c = (*table)[i];
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    if (!encode_rows(s, bpp, table, stride, out))
        return {};
    return out;
}

// `error` is written only on failure, so a caller that reuses the string must not take old text
// for a new error.
std::optional<Surface> load_bmp_file(const std::string& path, std::string* error)
{
    const auto data = read_file(path);
    if (!data) {
        if (error)
            *error = "cannot open " + path;
        return std::nullopt;
    }
    BmpError why = BmpError::none;
    const auto dib = decode_bmp(*data, &why);
    if (!dib) {
        if (error)
            *error = path + ": " + bmp_error_text(why);
        return std::nullopt;
    }
    return dib_to_surface(*dib);
}

}  // namespace plat
