/*
 * Writes a movie as an uncompressed 24-bit AVI file in memory and reads such files back. The
 * writer nests RIFF chunks by opening each with an empty size and filling that in on closing, so
 * chunks must be closed in reverse order of opening. The reader walks the same tree with an
 * explicit stack of byte ranges, checks every size against its enclosing range, and needs the
 * stream format before the first frame. Both sides share the row padding rule and store pictures
 * bottom row first.
 */
#include "platform/avi.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Little-endian, as RIFF demands: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put_tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
void patch32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Opens a chunk or list; returns where its size goes.
size_t open_chunk(std::vector<uint8_t>& b, const char* tag, const char* list_type = nullptr)
{
    put_tag(b, tag);
    const size_t at = b.size();
    // A placeholder until close_chunk knows the length.
    put32(b, 0);
    if (list_type)
        put_tag(b, list_type);
    return at;
}
// The size leaves out the tag and the size field itself, hence the 4. The padding byte is added
// after the size is set and is not counted: a body of 3 bytes records 3 but takes up 4.
void close_chunk(std::vector<uint8_t>& b, size_t at)
{
    patch32(b, at, uint32_t(b.size() - at - 4));
    if (b.size() % 2)
        b.push_back(0);
}

// Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
size_t row_bytes(int w) { return (size_t(w) * 3 + 3) & ~size_t(3); }

struct Reader {
    const std::vector<uint8_t>& b;
    // Written with a subtraction so that a huge count cannot overflow the sum and pass.
    bool has(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
    // Does no bounds check, so the caller must have established that 4 bytes are there.
    uint32_t u32(size_t at) const
    {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    }
    uint16_t u16(size_t at) const { return uint16_t(b[at] | b[at + 1] << 8); }
    bool tag(size_t at, const char* t) const { return has(at, 4) && std::memcmp(&b[at], t, 4) == 0; }
};

}  // namespace

std::vector<uint8_t> encode_avi(const Movie& m)
{
    std::vector<uint8_t> b;
    const size_t riff = open_chunk(b, "RIFF", "AVI ");
    const size_t hdrl = open_chunk(b, "LIST", "hdrl");
    const uint32_t frame_bytes = uint32_t(row_bytes(m.width) * size_t(m.height));
    const size_t avih = open_chunk(b, "avih");
    for (uint32_t v : {m.microseconds_per_frame, 0u, 0u, 0x10u, uint32_t(m.frames.size()), 0u, 1u, frame_bytes,
                       uint32_t(m.width), uint32_t(m.height), 0u, 0u, 0u, 0u})
        put32(b, v);
    close_chunk(b, avih);
    const size_t strl = open_chunk(b, "LIST", "strl");
    const size_t strh = open_chunk(b, "strh");
    put_tag(b, "vids");
    put_tag(b, "DIB ");
    // The frame rate is stored as a fraction, 1000000 over the microseconds per frame: 66666 gives
    // about 15 frames a second.
    for (uint32_t v :
         {0u, 0u, 0u, m.microseconds_per_frame, 1000000u, 0u, uint32_t(m.frames.size()), frame_bytes, 0xFFFFFFFFu, 0u})
        put32(b, v);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(m.width), uint16_t(m.height)})
        put16(b, v);
    close_chunk(b, strh);
    const size_t strf = open_chunk(b, "strf");
    for (uint32_t v : {40u, uint32_t(m.width), uint32_t(m.height)})
        put32(b, v);
    put16(b, 1);
    put16(b, 24);
    for (uint32_t v : {0u, frame_bytes, 2835u, 2835u, 0u, 0u})
        put32(b, v);
    close_chunk(b, strf);
    close_chunk(b, strl);
    close_chunk(b, hdrl);
    const size_t movi = open_chunk(b, "LIST", "movi");
    for (const Surface& f : m.frames) {
        const size_t c = open_chunk(b, "00db");
        // A positive height in the format header means that the bottom row comes first.
        for (int y = m.height - 1; y >= 0; --y) {
            for (int x = 0; x < m.width; ++x) {
                // A surface smaller than the movie is filled out with black on the right and
                // below.
                const uint32_t p = x < f.w && y < f.h ? f.at(x, y) : 0;
                // The low byte goes first, which is the blue place in a 24-bit DIB.
                b.push_back(uint8_t(p));
                b.push_back(uint8_t(p >> 8));
                b.push_back(uint8_t(p >> 16));
            }
            b.resize(b.size() + row_bytes(m.width) - size_t(m.width) * 3, 0);
        }
        close_chunk(b, c);
    }
    close_chunk(b, movi);
    close_chunk(b, riff);
    return b;
}

// Returns no movie at the first fault and puts the reason into error when one is given. Chunks of
// other kinds are skipped without complaint.
std::optional<Movie> decode_avi(const std::vector<uint8_t>& bytes, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<Movie> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const Reader r{bytes};
    if (!r.tag(0, "RIFF") || !r.tag(8, "AVI ") || !r.has(0, 12))
        return fail("not an AVI file");
    // Takes the smaller of the real and the declared length, so data after the RIFF chunk is
    // ignored.
    const size_t end = std::min(bytes.size(), size_t(r.u32(4)) + 8);
    Movie m;
    bool have_format = false, have_header = false;
    // Walks the chunks of [at, stop), descending into the lists we know.
    struct Span {
        size_t at, stop;
    };
    std::vector<Span> stack{{12, end}};
    while (!stack.empty()) {
        Span& s = stack.back();
        // Fewer than 8 bytes cannot hold a chunk header, so this range is finished.
        if (s.at + 8 > s.stop) {
            stack.pop_back();
            continue;
        }
        const size_t at = s.at;
        const uint32_t size = r.u32(at + 4);
        // The test above guarantees 8 bytes, so the subtraction cannot go below zero.
        if (size > s.stop - at - 8)
            return fail("a chunk runs past the end of the file");
        // Moves the range on, past any padding byte, before a list is pushed: the push may
        // reallocate the stack and leave the reference dangling.
        s.at = at + 8 + size + (size % 2);
        if (r.tag(at, "LIST")) {
            if (size < 4)
                return fail("an empty list");
            // The stack holds the file's own range plus at most four lists inside one another.
            if (stack.size() > 4)
                return fail("lists nested too deep");
            // The list's chunks begin after its tag, size and type, 12 bytes in.
            stack.push_back({at + 12, at + 8 + size});
            continue;
        }
        const size_t body = at + 8;
        if (r.tag(at, "avih") && size >= 40) {
            m.microseconds_per_frame = r.u32(body);
            have_header = true;
        } else if (r.tag(at, "strf") && size >= 40) {
            // Read as signed, so a negative height, which marks a top-down picture, is refused
            // here.
            const int32_t w = int32_t(r.u32(body + 4)), h = int32_t(r.u32(body + 8));
            if (w <= 0 || h <= 0 || w > movie_max_side || h > movie_max_side)
                return fail("the picture size is out of range");
            if (r.u16(body + 14) != 24 || r.u32(body + 16) != 0)
                return fail("only uncompressed 24-bit frames are read");
            m.width = w;
            m.height = h;
            have_format = true;
        } else if (r.tag(at, "00db") || r.tag(at, "00dc")) {
            if (!have_format)
                return fail("a frame before the stream format");
            // This one test covers all the unchecked pixel reads below; surplus bytes are ignored.
            if (size < row_bytes(m.width) * size_t(m.height))
                return fail("a frame is short");
            if (m.frames.size() >= movie_max_frames)
                return fail("too many frames");
            Surface f(m.width, m.height, 0);
            for (int y = 0; y < m.height; ++y) {
                // Turns the picture upright: with a height of 3, row 0 is read from stored row 2.
                const size_t row = body + row_bytes(m.width) * size_t(m.height - 1 - y);
                for (int x = 0; x < m.width; ++x) {
                    const size_t p = row + size_t(x) * 3;
                    f.at(x, y) = uint32_t(bytes[p]) | uint32_t(bytes[p + 1]) << 8 | uint32_t(bytes[p + 2]) << 16;
                }
            }
            m.frames.push_back(std::move(f));
        }
    }
    if (!have_header || !have_format)
        return fail("no video stream header");
    if (m.frames.empty())
        return fail("no frames");
    // A frame time of zero or above ten seconds is replaced by about 15 frames a second rather
    // than refused.
    if (m.microseconds_per_frame == 0 || m.microseconds_per_frame > 10'000'000)
        m.microseconds_per_frame = 66666;
    return m;
}

}  // namespace plat
