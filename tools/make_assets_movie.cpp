// The logo movie "brightwend logo.avi" of the game folder: a small emblem that rises out of
// the dark, as uncompressed frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "make_assets_parts.h"
#include "platform/avi.h"
#include "platform/files.h"

namespace {

uint32_t mix(uint32_t a, uint32_t b, double t)
{
    auto ch = [&](int shift) {
        const double x = double((a >> shift) & 0xFF) * (1 - t) + double((b >> shift) & 0xFF) * t;
        return uint32_t(std::lround(std::fmin(std::fmax(x, 0), 255))) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

plat::Surface frame(int w, int h, double t)
{
    plat::Surface s(w, h, 0);
    const double cx = w / 2.0, cy = h / 2.0, r = h * 0.38;
    const double light = std::fmin(1.0, t * 1.6);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            uint32_t c = mix(0x000000, 0x1A140C, light * (1 - y / double(h)));
            if (d < r) {
                // A shield of bronze with a dark chevron, lit from the top left.
                const double shade = 0.65 + 0.35 * (-(dx + dy) / (2 * r));
                c = mix(0x000000, mix(0x5A3E1C, 0xC89A52, shade), light);
                const double v = std::fabs(dx) * 0.9 - (dy + r * 0.1);
                if (v > -r * 0.12 && v < r * 0.12 && dy > -r * 0.6)
                    c = mix(0x000000, 0x2E2012, light);
            } else if (d < r + 3) {
                c = mix(0x000000, 0xE8D8B0, light);
            }
            s.at(x, y) = c;
        }
    }
    // A bar of light sweeps across once the shield is up.
    const double sweep = (t - 0.55) / 0.4;
    if (sweep > 0 && sweep < 1) {
        const int bx = int(sweep * (w + 40)) - 20;
        for (int y = 0; y < h; ++y)
            for (int x = std::max(bx - 6, 0); x < std::min(bx + 6, w); ++x)
                s.at(x, y) = mix(s.at(x, y), 0xFFF4D8, 0.35);
    }
    return s;
}

}  // namespace

namespace art {

int make_logo_movie(const std::string& game_dir)
{
    plat::Movie m;
    m.width = 192;
    m.height = 120;
    m.microseconds_per_frame = 1000000 / 15;
    constexpr int frames = 30;
    for (int i = 0; i < frames; ++i)
        m.frames.push_back(frame(m.width, m.height, i / double(frames - 1)));
    const std::string path = game_dir + "brightwend logo.avi";
    if (!plat::write_file_atomic(path, plat::encode_avi(m))) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace art
