// A display on the headless backend with sheets the tests draw themselves, and pictures
// compared as maps of characters.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "shell/bitmaps.h"
#include "shell/display.h"
#include "world/services.h"

namespace toolkit_test {

// A folder of its own per test, removed afterwards.
struct TempFolder {
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test and process id make the name, so tests running side by side don't share a
        // folder. The closing slash lets callers append a file name directly.
        path = (std::filesystem::temp_directory_path() / ("ashfall_toolkit_" + std::string(info->test_suite_name()) +
                                                          "_" + info->name() + "_" + std::to_string(::getpid())))
                   .string() +
               "/";
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        // With an error code, remove_all reports a failure here instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(plat::write_file_atomic(path, bytes)) << path;
}

inline void write_picture(const std::string& path, const plat::Surface& s)
{
    const std::vector<uint8_t> bytes = plat::encode_bmp(s, 24);
    ASSERT_FALSE(bytes.empty());
    write_bytes(path, bytes);
}

struct ToolkitFixture : ::testing::Test {
    // The display is made from the backend and the folder's path, so both must stay declared
    // before it.
    ToolkitFixture() : backend({632, 434}), display(make_display(backend, folder.path))
    {
        display->hooks.write_log_line = [this](const std::string& l) { log.push_back(l); };
        display->back_buffer_size = {632, 434};
        create_back_buffer(*display);
        display->present_enabled = 1;
        // The loop state is shared by the whole process; it is reset here and in the destructor so
        // that flags such as dialog_open don't leak into another test.
        loop_state() = LoopState{};
    }
    ~ToolkitFixture() override { loop_state() = LoopState{}; }

    Display& d() { return *display; }
    const std::vector<plat::PresentRecord>& presents() { return backend.presents(); }

    TempFolder folder;
    plat::HeadlessBackend backend;
    std::unique_ptr<Display> display;
    std::vector<std::string> log;
};

// Pictures as rows of characters, through a legend of colours.
inline plat::Surface picture(const std::vector<std::string>& rows, const std::map<char, uint32_t>& legend)
{
    // There must be at least one row, and no row may be shorter than the first. A character
    // missing from the legend makes at() throw.
    plat::Surface s(int(rows[0].size()), int(rows.size()), 0);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            s.at(x, y) = legend.at(rows[size_t(y)][size_t(x)]);
    return s;
}

inline std::vector<std::string> rows_of(const plat::Surface& s, const std::map<char, uint32_t>& legend)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s.h; ++y) {
        std::string r;
        for (int x = 0; x < s.w; ++x) {
            char c = '?';
            // Colours outside the legend stay '?'. If two characters share a colour, the later one
            // in map order wins.
            for (const auto& [k, v] : legend)
                if (v == s.at(x, y))
                    c = k;
            r += c;
        }
        rows.push_back(r);
    }
    return rows;
}

inline CompositeBitmap pair_of(plat::Surface s)
{
    CompositeBitmap p;
    p.bitmap = std::make_unique<plat::Surface>(std::move(s));
    // The mask is read from the stored bitmap because s has already been moved from.
    p.mask = std::make_unique<plat::Mono>(make_colour_key_mask(*p.bitmap, colour_key));
    return p;
}

// Every pixel tells where it came from: (x << 12) | y, never white.
inline plat::Surface coordinate_sheet(int w, int h)
{
    // Both coordinates must stay below 4096 to fit their 12 bits: x 16, y 406 gives 0x10196, which
    // source_of turns back into (16, 406).
    plat::Surface s(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.at(x, y) = (uint32_t(x) << 12) | uint32_t(y);
    return s;
}

inline plat::Point source_of(uint32_t colour) { return {int(colour >> 12), int(colour & 0xFFF)}; }

}  // namespace toolkit_test
