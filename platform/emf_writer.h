// Enhanced metafiles of one picture: the header with its frame and description, a white
// fill with a solid brush, bitmap copies as 24-bit device-independent bitmaps, and the end record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface.h"

namespace plat {

// Record types written here.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_EOF = 14,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_BITBLT = 76,
};
inline constexpr uint32_t emf_signature = 0x464D4520;  // " EMF"
inline constexpr uint32_t rop_srccopy = 0x00CC0020;
inline constexpr uint32_t rop_patcopy = 0x00F00021;

// Pixels at a resolution in hundredths of a millimetre, rounded.
int pixels_to_hundredths_mm(int pixels, int dpi = 96);

class EmfBuilder {
public:
    // bounds in device pixels and frame in 0.01 mm, both with right and bottom included;
    // the reference device's size in pixels and in millimetres.
    EmfBuilder(Rect bounds, Rect frame, std::u16string description, Size device_pixels, Size device_mm);

    void fill_white(Rect r);
    // False when the memory for the record cannot be had; the metafile is then unusable.
    bool copy_bitmap(int x, int y, const Surface& picture);
    // The whole file; nothing after a failed step.
    std::optional<std::vector<uint8_t>> finish();

private:
    void put32(uint32_t v);
    void put16(uint16_t v);
    void put_rect(Rect r);
    void begin_record(uint32_t type, uint32_t size);

    std::vector<uint8_t> bytes_;
    uint32_t records_ = 0;
    uint16_t handles_ = 1;  // index 0 is reserved
    bool failed_ = false;
};

}  // namespace plat
