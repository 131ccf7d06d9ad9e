/*
 * Runs the C codec on byte vectors in memory. Each wrapper puts its input and an output limit into
 * a memory_stream and passes its address as the callback parameter; the codec then pulls input and
 * pushes output through two callbacks. Both directions share one static work buffer, so two calls
 * must not overlap.
 */
#pragma once
// The independent implode codec of libstorm, for tests and benchmarks only.
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
unsigned int implode(unsigned int (*read_buf)(char*, unsigned int*, void*),
                     void (*write_buf)(char*, unsigned int*, void*), char* work_buf, void* param, unsigned int* type,
                     unsigned int* dsize);
unsigned int explode(unsigned int (*read_buf)(char*, unsigned int*, void*),
                     void (*write_buf)(char*, unsigned int*, void*), char* work_buf, void* param);
}

namespace storm {

// Larger than either direction's state needs on any build of the library.
inline std::vector<char>& work_buffer()
{
    static std::vector<char> work(1 << 20);
    return work;
}

struct memory_stream {
    const uint8_t* in;
    size_t in_size;
    size_t in_pos = 0;
    std::vector<uint8_t> out;
    size_t out_limit;
};

inline unsigned int read_memory(char* buf, unsigned int* size, void* param)
{
    auto* s = static_cast<memory_stream*>(param);
    // At the end of the input this is 0, so the codec gets a count of 0.
    size_t n = s->in_size - s->in_pos;
    if (n > *size)
        n = *size;
    std::memcpy(buf, s->in + s->in_pos, n);
    s->in_pos += n;
    return unsigned(n);
}

inline void write_memory(char* buf, unsigned int* size, void* param)
{
    auto* s = static_cast<memory_stream*>(param);
    size_t n = *size;
    // Output past the limit is dropped: with a limit of 100, two blocks of 64 store 64 and then 36
    // bytes. The size thus stays within the limit and the subtraction cannot wrap.
    if (s->out.size() + n > s->out_limit)
        n = s->out_limit - s->out.size();
    s->out.insert(s->out.end(), buf, buf + n);
}

// type 0 binary, 1 ASCII; dsize 1024, 2048 or 4096.
inline std::vector<uint8_t> implode_bytes(const std::vector<uint8_t>& src, unsigned type = 0, unsigned dsize = 4096)
{
    memory_stream s{src.data(), src.size(), 0, {}, src.size() * 2 + 64};
    s.out.reserve(src.size() / 2 + 64);
    ::implode(read_memory, write_memory, work_buffer().data(), &s, &type, &dsize);
    // A member is not moved implicitly on return; without the move the vector would be copied.
    return std::move(s.out);
}

// Expands at most `limit` bytes.
inline std::vector<uint8_t> explode_bytes(const std::vector<uint8_t>& stream, size_t limit)
{
    memory_stream s{stream.data(), stream.size(), 0, {}, limit};
    s.out.reserve(limit);
    ::explode(read_memory, write_memory, work_buffer().data(), &s);
    return std::move(s.out);
}

}  // namespace storm
