// The parts of the asset generator in files of their own, and the picture writer they share.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/surface.h"

namespace art {

namespace detail {
inline void put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& o, uint32_t v)
{
    put16(o, v);
    put16(o, v >> 16);
}
}  // namespace detail

// 8 bits with a colour table when the picture has at most 256 colours, else 24 bits. The
// 8-bit rows are written here with a sorted table: the sheets are large.
inline bool save_picture(const std::string& graphics_dir, const std::string& name, const plat::Surface& s)
{
    std::vector<uint32_t> colours(s.px);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    std::vector<uint8_t> bytes;
    if (colours.size() <= 256 && s.w > 0 && s.h > 0) {
        const uint32_t stride = (uint32_t(s.w) + 3) & ~3u;
        const uint32_t offset = 14 + 40 + uint32_t(colours.size()) * 4;
        bytes.reserve(offset + stride * uint32_t(s.h));
        bytes.push_back('B');
        bytes.push_back('M');
        detail::put32(bytes, offset + stride * uint32_t(s.h));
        detail::put32(bytes, 0);
        detail::put32(bytes, offset);
        detail::put32(bytes, 40);
        detail::put32(bytes, uint32_t(s.w));
        detail::put32(bytes, uint32_t(s.h));
        detail::put16(bytes, 1);
        detail::put16(bytes, 8);
        detail::put32(bytes, 0);
        detail::put32(bytes, stride * uint32_t(s.h));
        detail::put32(bytes, 2835);
        detail::put32(bytes, 2835);
        detail::put32(bytes, uint32_t(colours.size()));
        detail::put32(bytes, 0);
        for (uint32_t c : colours)
            bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
        std::vector<uint8_t> row(stride, 0);
        uint32_t last = colours[0];
        uint8_t last_index = 0;
        for (int y = s.h - 1; y >= 0; --y) {
            for (int x = 0; x < s.w; ++x) {
                const uint32_t c = s.at(x, y);
                if (c != last) {
                    last = c;
                    last_index = uint8_t(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin());
                }
                row[size_t(x)] = last_index;
            }
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
    } else {
        bytes = plat::encode_bmp(s, 24);
    }
    const std::string path = graphics_dir + name + ".bmp";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f || bytes.empty()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The terrain and feature sheets of the four view modes (graphics_dir ends in a separator).
int make_terrain_sheets(const std::string& graphics_dir);
// The picture of standard button icon n on its face at (x, y); false when icon n has none.
bool draw_button_picture(plat::Surface& s, int x, int y, int n);
// The unit icon sets, the 3d pictures of every slot and tint, and the 3d bases.
int make_unit_pictures(const std::string& graphics_dir);
// The logo movie in the game folder (game_dir ends in a separator).
int make_logo_movie(const std::string& game_dir);

}  // namespace art
