// Reads back the enhanced metafiles the writer makes: the records, the header's fields, the
// UTF-16 description and the pictures of the bitmap copies.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace emf_test {

struct Record {
    uint32_t type = 0, size = 0;
    size_t offset = 0;
};

struct File {
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
    bool well_formed = false;  // sizes add up to the end, each a multiple of 4

    uint32_t u32(size_t at) const
    {
        if (at + 4 > bytes.size())
            return 0;
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    int32_t i32(size_t at) const { return int32_t(u32(at)); }
    plat::Rect rect(size_t at) const { return {i32(at), i32(at + 4), i32(at + 8), i32(at + 12)}; }
    std::u16string description() const
    {
        const uint32_t n = u32(60), off = u32(64);
        std::u16string s;
        for (uint32_t i = 0; i < n && off + 2 * i + 1 < bytes.size(); ++i)
            s.push_back(char16_t(bytes[off + 2 * i] | bytes[off + 2 * i + 1] << 8));
        return s;
    }
    // The source picture of a BITBLT record with a 24-bit bottom-up bitmap.
    plat::Surface bitmap(const Record& r) const
    {
        const size_t at = r.offset;
        const uint32_t off_bmi = u32(at + 84), off_bits = u32(at + 92);
        const int w = i32(at + off_bmi + 4), h = i32(at + off_bmi + 8);
        if (u32(at + off_bmi + 12) >> 16 != 24 || w <= 0 || h <= 0)
            return {};
        const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
        if (at + off_bits + row * size_t(h) > bytes.size())
            return {};
        plat::Surface s(w, h, 0);
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = &bytes[at + off_bits + row * size_t(h - 1 - y)];
            for (int x = 0; x < w; ++x)
                s.at(x, y) = uint32_t(p[3 * x]) | uint32_t(p[3 * x + 1]) << 8 | uint32_t(p[3 * x + 2]) << 16;
        }
        return s;
    }
};

inline File parse(std::vector<uint8_t> bytes)
{
    File f;
    f.bytes = std::move(bytes);
    size_t at = 0;
    while (at + 8 <= f.bytes.size()) {
        Record r{f.u32(at), f.u32(at + 4), at};
        if (r.size < 8 || r.size % 4 || at + r.size > f.bytes.size())
            return f;
        f.records.push_back(r);
        at += r.size;
    }
    f.well_formed = at == f.bytes.size();
    return f;
}

}  // namespace emf_test
