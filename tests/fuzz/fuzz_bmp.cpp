/*
 * Decodes arbitrary bytes as a BMP and turns whatever decodes into a surface, leaving crashes and
 * sanitizers to report faults.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto dib = plat::decode_bmp(std::span<const uint8_t>(data, size));
    if (dib) {
        const plat::Surface s = plat::dib_to_surface(*dib);
        (void)s;
    }
    return 0;
}
