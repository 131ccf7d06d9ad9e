// explode over arbitrary bytes: bounded reads and writes, and a stream that expands
// expands the same way again into an exact-size buffer and survives a round trip.
#include <cstdlib>
#include <memory>
#include <vector>

#include "world/implode.h"

namespace {
constexpr size_t CAPACITY = 1 << 17;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept between inputs to save an allocation each time; bytes past r.written may be left from
    // an earlier one.
    static std::vector<uint8_t> out(CAPACITY);
    const std::span<const uint8_t> stream(data, size);
    const explode_result r = explode_bytes(stream, out);
    if (r.written > CAPACITY || r.consumed > size)
        std::abort();
    // Refused streams and results above 65536 bytes end here, which keeps the repeated work below
    // short.
    if (r.status != explode_status::ok || r.written > (1 << 16))
        return 0;

    std::vector<uint8_t> exact(r.written);
    const explode_result again = explode_bytes(stream, exact);
    if (again.status != explode_status::ok || again.written != r.written ||
        !std::equal(exact.begin(), exact.end(), out.begin()))
        std::abort();
    if (r.written > 0) {
        // With one byte too few, the expansion must report a full output and not success.
        const std::span<uint8_t> short_by_one(exact.data(), exact.size() - 1);
        if (explode_bytes(stream, short_by_one).status != explode_status::output_full)
            std::abort();
    }

    if (exact.size() > 4096)
        return 0;
    static auto work = std::make_unique<implode_work>();
    std::vector<uint8_t> packed(exact.size() * 2 + 16);
    // The input's own first two bytes choose the mode and dictionary: for data[1] & 3 of 0, 1, 2
    // and 3 the sizes are 1024, 2048, 4096 and 1024.
    packed.resize(implode_bytes(*work, exact, packed, implode_literals(data[0] & 1), 1024u << ((data[1] & 3) % 3)));
    std::vector<uint8_t> back(exact.size());
    const explode_result rt = explode_bytes(packed, back);
    // An empty result counts as a failure to compress.
    if (packed.empty() || rt.status != explode_status::ok || back != exact)
        std::abort();
    return 0;
}
