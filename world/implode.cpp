#include "world/implode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr unsigned MIN_MATCH = 2;
constexpr unsigned MAX_MATCH = 518;
constexpr unsigned END_LENGTH = 519;
constexpr unsigned LENGTH2_DIST_BITS = 2;  // a length-2 match reaches back at most 256 bytes

// Length symbols: code lengths, base lengths and extra bits.
constexpr uint8_t length_code_bits[16] = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
constexpr uint16_t length_base[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr uint8_t length_extra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Distance symbols (the high six bits of distance - 1).
constexpr uint8_t distance_code_bits[64] = {2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
                                            7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                            7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

// Literal code lengths of ASCII mode.
constexpr uint8_t ascii_code_bits[256] = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12,
    12, 12, 12, 4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,  7,  6,  7,  7,  7,  7,  8,  7,  7,  8,
    8,  12, 11, 7,  9,  11, 12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,  7,  11, 6,  6,  6,  7,  9,
    8,  9,  9,  11, 8,  11, 9,  12, 8,  12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,  6,  10, 5,  5,
    5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 13, 13, 13, 12, 13, 13,
    13, 12, 13, 13, 13, 13, 12, 13, 13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};

// The codes are canonical (shorter first, then by symbol) and sent from the top bit down with
// every bit inverted. `pattern` holds them as the bit reader sees them: first bit in bit 0.
template <size_t N>
struct prefix_code {
    std::array<uint16_t, N> pattern{};
    std::array<uint8_t, N> bits{};
};

template <size_t N>
constexpr prefix_code<N> make_code(const uint8_t (&bits)[N])
{
    prefix_code<N> c{};
    uint32_t next = 0;
    for (unsigned len = 1; len <= 16; ++len) {
        for (size_t s = 0; s < N; ++s) {
            if (bits[s] != len)
                continue;
            const uint32_t sent = ~next++;
            uint16_t reversed = 0;
            for (unsigned b = 0; b < len; ++b)
                reversed |= uint16_t(((sent >> (len - 1 - b)) & 1u) << b);
            c.pattern[s] = reversed;
            c.bits[s] = uint8_t(len);
        }
        next <<= 1;
    }
    return c;
}

// Decoding table over the next `W` bits: symbol in the low byte, code length above it.
template <unsigned W, size_t N>
constexpr std::array<uint16_t, (1u << W)> make_decoder(const prefix_code<N>& c)
{
    std::array<uint16_t, (1u << W)> t{};
    for (size_t s = 0; s < N; ++s)
        for (uint32_t i = c.pattern[s]; i < (1u << W); i += 1u << c.bits[s])
            t[i] = uint16_t(s | (c.bits[s] << 8));
    return t;
}

constexpr auto length_code = make_code(length_code_bits);
constexpr auto distance_code = make_code(distance_code_bits);
constexpr auto ascii_code = make_code(ascii_code_bits);
constexpr auto length_decoder = make_decoder<7>(length_code);
constexpr auto distance_decoder = make_decoder<8>(distance_code);
constexpr auto ascii_decoder = make_decoder<13>(ascii_code);

// Every code is complete, so any bits decode to some symbol and each one consumes bits.
template <size_t M>
constexpr bool complete(const std::array<uint16_t, M>& t)
{
    for (const uint16_t e : t)
        if ((e >> 8) == 0)
            return false;
    return true;
}
static_assert(complete(length_decoder) && complete(distance_decoder) && complete(ascii_decoder));

// ---------------------------------------------------------------------------------------------
// Encoder

// One token's bits, first bit in bit 0.
struct bit_run {
    uint32_t value;
    uint8_t bits;
};

constexpr unsigned length_symbol(unsigned len)
{
    unsigned s = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (len >= length_base[i] && len < length_base[i] + (1u << length_extra[i]))
            s = i;
    return s;
}

// The match flag, the length code and its extra bits, for every length 2..519.
constexpr std::array<bit_run, END_LENGTH + 1> make_length_runs()
{
    std::array<bit_run, END_LENGTH + 1> t{};
    for (unsigned len = MIN_MATCH; len <= END_LENGTH; ++len) {
        const unsigned s = length_symbol(len);
        const unsigned cb = length_code.bits[s];
        t[len].value = 1u | (uint32_t(length_code.pattern[s]) << 1) | ((len - length_base[s]) << (1 + cb));
        t[len].bits = uint8_t(1 + cb + length_extra[s]);
    }
    return t;
}
constexpr auto length_runs = make_length_runs();

// The literal flag and the literal's code.
constexpr std::array<bit_run, 256> make_literal_runs(bool ascii)
{
    std::array<bit_run, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] =
            ascii ? bit_run{uint32_t(ascii_code.pattern[b]) << 1, uint8_t(1 + ascii_code.bits[b])} : bit_run{b << 1, 9};
    return t;
}
constexpr auto binary_literal_runs = make_literal_runs(false);
constexpr auto ascii_literal_runs = make_literal_runs(true);

class bit_writer {
public:
    bit_writer(uint8_t* out, uint8_t* end) : out_(out), end_(end) {}

    void put(bit_run r)
    {
        acc_ |= uint64_t(r.value) << count_;
        count_ += r.bits;
        if (count_ >= 32)
            spill();
    }
    bool full() const { return full_; }

    // Flushes the last partial byte; returns the stream's end, or nullptr when it did not fit.
    uint8_t* finish()
    {
        for (; count_ > 0 && !full_; count_ = count_ > 8 ? count_ - 8 : 0, acc_ >>= 8) {
            if (out_ == end_)
                return nullptr;
            *out_++ = uint8_t(acc_);
        }
        return full_ ? nullptr : out_;
    }

private:
    void spill()
    {
        if (end_ - out_ < 4) {
            full_ = true;
            acc_ = 0;
            count_ = 0;
            return;
        }
        for (int i = 0; i < 4; ++i)
            out_[i] = uint8_t(acc_ >> (8 * i));
        out_ += 4;
        acc_ >>= 32;
        count_ -= 32;
    }

    uint8_t* out_;
    uint8_t* end_;
    uint64_t acc_ = 0;
    unsigned count_ = 0;
    bool full_ = false;
};

struct match {
    uint32_t len = 0;
    uint32_t dist = 0;
};

inline uint32_t load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Little-endian, in one load where the machine is.
inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// Hash chains over a 3-byte hash, and the newest position of each byte pair for length 2.
class matcher {
public:
    matcher(implode_work& w, std::span<const uint8_t> src, uint32_t max_dist)
            : w_(w), s_(src.data()), n_(int32_t(src.size())), max_dist_(int32_t(max_dist))
    {
        std::fill(std::begin(w_.head3), std::end(w_.head3), -1);
        std::fill(std::begin(w_.last2), std::end(w_.last2), -1);
    }

    // Best match at i against positions already inserted.
    match find(int32_t i) const
    {
        match best;
        const int32_t limit = std::min<int32_t>(MAX_MATCH, n_ - i);
        if (limit >= 3) {
            const int32_t run = run_length(i, limit);
            if (run >= 3 && i > 0 && s_[i - 1] == s_[i])
                best = {uint32_t(run), 1};
            // Inside a run, look for earlier runs that end the same way: through the chain of
            // the position two bytes before this run's end.
            if (run >= 3 && run < limit)
                scan(i, run - 2, limit, best);
            if (best.len < uint32_t(limit))
                scan(i, 0, limit, best);
        }
        if (best.len < 3 && limit >= 2) {
            const int32_t cand = w_.last2[pair(i)];
            if (cand >= 0 && i - cand <= (1 << (6 + LENGTH2_DIST_BITS)))
                best = {2, uint32_t(i - cand)};
        }
        return best;
    }

    void insert(int32_t i)
    {
        if (i + 3 <= n_ && !inside_run(i)) {
            const uint32_t h = hash3(i);
            w_.chain[i & CHAIN_MASK] = w_.head3[h];
            w_.head3[h] = i;
        }
        if (i + 2 <= n_)
            w_.last2[pair(i)] = i;
    }

private:
    static constexpr int MAX_CHAIN = 64;
    static constexpr uint32_t NICE_MATCH = 518;
    static constexpr int32_t CHAIN_MASK = 4095;

    // Follows the chain of position i + offset; a candidate there stands for one `offset` earlier.
    void scan(int32_t i, int32_t offset, int32_t limit, match& best) const
    {
        int32_t at = w_.head3[hash3(i + offset)];
        for (int chain = MAX_CHAIN; at >= offset && chain > 0; --chain) {
            const int32_t cand = at - offset;
            if (i - cand > max_dist_)
                return;
            if (s_[cand + best.len] == s_[i + best.len] && s_[cand] == s_[i]) {
                const uint32_t len = common_length(cand, i, limit);
                if (len > best.len && len >= 3) {
                    best = {len, uint32_t(i - cand)};
                    if (len >= NICE_MATCH || int32_t(len) == limit)
                        return;
                }
            }
            const int32_t next = w_.chain[at & CHAIN_MASK];
            if (next >= at)
                return;
            at = next;
        }
    }

    int32_t run_length(int32_t i, int32_t limit) const
    {
        int32_t r = 1;
        while (r < limit && s_[i + r] == s_[i])
            ++r;
        return r;
    }

    uint32_t hash3(int32_t i) const
    {
        const uint32_t v = uint32_t(s_[i]) | uint32_t(s_[i + 1]) << 8 | uint32_t(s_[i + 2]) << 16;
        return (v * 2654435761u) >> (32 - implode_work::hash_bits);
    }
    // Positions inside a run of one byte stay out of the chains: the run's first position and
    // its last three stand for it. Matches from inside a run are found at distance 1 or by
    // aligning on the run's end (see find).
    bool inside_run(int32_t i) const
    {
        return i > 0 && i + 4 <= n_ && s_[i - 1] == s_[i] && load32(s_ + i) == s_[i] * 0x01010101u;
    }
    uint32_t pair(int32_t i) const { return uint32_t(s_[i]) | uint32_t(s_[i + 1]) << 8; }

    uint32_t common_length(int32_t a, int32_t b, int32_t limit) const
    {
        int32_t len = 0;
        while (len + 8 <= limit) {
            const uint64_t x = load64(s_ + a + len) ^ load64(s_ + b + len);
            if (x)
                return uint32_t(len + (std::countr_zero(x) >> 3));
            len += 8;
        }
        while (len < limit && s_[a + len] == s_[b + len])
            ++len;
        return uint32_t(len);
    }

    implode_work& w_;
    const uint8_t* s_;
    int32_t n_;
    int32_t max_dist_;
};

class token_writer {
public:
    token_writer(bit_writer& out, implode_literals literals, unsigned dict_bits)
            : out_(out), literal_runs_(literals == implode_literals::ascii ? ascii_literal_runs : binary_literal_runs),
              dict_bits_(dict_bits)
    {
    }

    void literal(uint8_t b) { out_.put(literal_runs_[b]); }

    void copy(match m)
    {
        out_.put(length_runs[m.len]);
        const unsigned low = m.len == 2 ? LENGTH2_DIST_BITS : dict_bits_;
        const uint32_t d = m.dist - 1;
        const uint32_t hi = d >> low;
        out_.put({distance_code.pattern[hi] | ((d & ((1u << low) - 1)) << distance_code.bits[hi]),
                  uint8_t(distance_code.bits[hi] + low)});
    }

    void end() { out_.put(length_runs[END_LENGTH]); }

private:
    bit_writer& out_;
    const std::array<bit_run, 256>& literal_runs_;
    unsigned dict_bits_;
};

// Lazy parse: a match is held back one byte in case the next position starts a longer one.
void encode(matcher& m, std::span<const uint8_t> src, token_writer& out, const bit_writer& bits)
{
    const int32_t n = int32_t(src.size());
    constexpr uint32_t TAKE_AT_ONCE = 64;
    match held;
    for (int32_t i = 0; i < n && !bits.full();) {
        const match cur = m.find(i);
        m.insert(i);
        if (held.len) {
            if (cur.len > held.len) {
                out.literal(src[size_t(i - 1)]);
                held = cur;
                ++i;
                continue;
            }
            out.copy(held);
            const int32_t stop = i - 1 + int32_t(held.len);
            for (++i; i < stop; ++i)
                m.insert(i);
            held = {};
            continue;
        }
        if (cur.len >= TAKE_AT_ONCE) {
            out.copy(cur);
            const int32_t stop = i + int32_t(cur.len);
            for (++i; i < stop; ++i)
                m.insert(i);
        } else if (cur.len) {
            held = cur;
            ++i;
        } else {
            out.literal(src[size_t(i)]);
            ++i;
        }
    }
    if (held.len)
        out.copy(held);
}

unsigned dictionary_bits(uint32_t dict_size)
{
    switch (dict_size) {
    case 1024: return 4;
    case 2048: return 5;
    case 4096: return 6;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Decoder

// LSB-first bit reader. `count` goes negative once more bits were taken than the input holds;
// the missing bits read as zeros. Its steps and the decoder's helpers are inlined even where
// the build would not: a call per step is most of the decode in the instrumented builds.
class bit_reader {
public:
    bit_reader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}

    [[gnu::always_inline]] void refill()
    {
        if (end_ - p_ >= 8) {
            buf_ |= load64(p_) << count_;
            p_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        for (; count_ <= 56 && p_ < end_; count_ += 8)
            buf_ |= uint64_t(*p_++) << count_;
    }
    [[gnu::always_inline]] uint32_t peek(unsigned n) const { return uint32_t(buf_) & ((1u << n) - 1); }
    [[gnu::always_inline]] void drop(unsigned n)
    {
        buf_ >>= n;
        count_ -= int(n);
    }
    [[gnu::always_inline]] uint32_t take(unsigned n)
    {
        const uint32_t v = peek(n);
        drop(n);
        return v;
    }
    bool overrun() const { return count_ < 0; }
    // Input bytes that hold the bits taken so far.
    size_t used(const uint8_t* begin) const
    {
        const int32_t spare = count_ > 0 ? count_ / 8 : 0;
        return size_t(p_ - begin) - size_t(spare);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t buf_ = 0;
    int count_ = 0;
};

[[gnu::always_inline]] inline uint32_t take_symbol(bit_reader& r, const uint16_t* table, unsigned width)
{
    const uint16_t e = table[r.peek(width)];
    r.drop(e >> 8);
    return e & 0xffu;
}

[[gnu::always_inline]] inline void copy_match(uint8_t* out, uint32_t dist, uint32_t len)
{
    const uint8_t* from = out - dist;
    // The match repeats the `dist` bytes before it: each copy takes all that lies between
    // `from` and the end so far, which never overlaps its target and doubles each time.
    while (len) {
        const uint32_t n = std::min(len, uint32_t(out - from));
        std::memcpy(out, from, n);
        out += n;
        len -= n;
    }
}

}  // namespace

size_t implode_bytes(implode_work& work, std::span<const uint8_t> src, std::span<uint8_t> dst,
                     implode_literals literals, uint32_t dict_size)
{
    const unsigned dict_bits = dictionary_bits(dict_size);
    if (!dict_bits || dst.size() < 2 || src.size() > size_t(INT32_MAX) - MAX_MATCH)
        return 0;
    dst[0] = uint8_t(literals);
    dst[1] = uint8_t(dict_bits);
    bit_writer bits(dst.data() + 2, dst.data() + dst.size());
    token_writer tokens(bits, literals, dict_bits);
    matcher m(work, src, dict_size - 1);
    encode(m, src, tokens, bits);
    tokens.end();
    const uint8_t* end = bits.finish();
    return end ? size_t(end - dst.data()) : 0;
}

explode_result explode_bytes(std::span<const uint8_t> src, std::span<uint8_t> dst)
{
    if (src.size() < 2)
        return {explode_status::truncated, 0, src.size()};
    const unsigned literal_mode = src[0];
    const unsigned dict_bits = src[1];
    if (literal_mode > 1 || dict_bits < 4 || dict_bits > 6)
        return {explode_status::bad_header, 0, 2};

    const uint8_t* const in = src.data();
    bit_reader r(in + 2, in + src.size());
    uint8_t* const begin = dst.data();
    uint8_t* const end = begin + dst.size();
    uint8_t* out = begin;
    // Matches at distance 1 repeat one byte; such runs in a row are stored in one fill when
    // they end (a map's empty cells are long runs of 518 bytes a token).
    uint8_t* run = nullptr;
    uint8_t run_byte = 0;
    auto store_run = [&]() __attribute__((always_inline))
    {
        if (run) {
            std::memset(run, run_byte, size_t(out - run));
            run = nullptr;
        }
    };
    auto result = [&](explode_status s) __attribute__((always_inline))
    {
        store_run();
        return explode_result{s, size_t(out - begin), std::min(r.used(in), src.size())};
    };

    for (;;) {
        r.refill();
        if (r.take(1) == 0) {
            const uint32_t b = literal_mode ? take_symbol(r, ascii_decoder.data(), 13) : r.take(8);
            if (r.overrun())
                return result(explode_status::truncated);
            if (out == end)
                return result(explode_status::output_full);
            store_run();
            *out++ = uint8_t(b);
            continue;
        }
        const uint32_t ls = take_symbol(r, length_decoder.data(), 7);
        const uint32_t len = length_base[ls] + r.take(length_extra[ls]);
        if (len == END_LENGTH) {
            if (r.overrun())
                return result(explode_status::truncated);
            return result(explode_status::ok);
        }
        const unsigned low = len == 2 ? LENGTH2_DIST_BITS : dict_bits;
        const uint32_t hi = take_symbol(r, distance_decoder.data(), 8);
        const uint32_t dist = ((hi << low) | r.take(low)) + 1;
        if (r.overrun())
            return result(explode_status::truncated);
        if (dist > size_t(out - begin))
            return result(explode_status::bad_distance);
        if (len > size_t(end - out))
            return result(explode_status::output_full);
        if (dist == 1) {
            if (!run) {
                run = out;
                run_byte = out[-1];
            }
        } else {
            store_run();
            copy_match(out, dist, len);
        }
        out += len;
    }
}
