// read_compressed_block over arbitrary files. The first four bytes give the expected size
// (below 256 KiB); the rest is the file. Nothing past the destination may change.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t expected = 0;
    std::memcpy(&expected, data, 4);
    expected %= 1u << 18;
    std::vector<uint8_t> file_bytes(data + 4, data + size);
    std::FILE* file = fmemopen(file_bytes.empty() ? nullptr : file_bytes.data(), file_bytes.size(), "rb");
    if (!file)
        return 0;

    constexpr size_t CANARY = 64;
    std::vector<uint8_t> dest(expected + CANARY, 0xa5);
    int32_t undo = 1;
    const uint32_t got = read_compressed_block(file, dest.data(), expected, undo);
    const long position = std::ftell(file);
    std::fclose(file);
    if (undo != 0 || (got != 0 && got != expected) || position < 0 || size_t(position) > file_bytes.size())
        std::abort();
    for (size_t i = expected; i < dest.size(); ++i)
        if (dest[i] != 0xa5)
            std::abort();
    return 0;
}
