/*
 * Checks that movies survive encoding and decoding and that playback ends for the right reason.
 * Small generated movies are written to the test folder, opened from there and played on the
 * virtual clock. Whatever is to interrupt a movie is queued before play_movie, which returns only
 * when the movie ends or is stopped.
 */
#include <gtest/gtest.h>

#include "platform/avi.h"
#include "shell/movie.h"
#include "shell_fixture.h"

namespace {

plat::Movie sample_movie(int frames, uint32_t us_per_frame = 100000)
{
    plat::Movie m;
    m.width = 7;  // rows padded to four bytes
    m.height = 3;
    m.microseconds_per_frame = us_per_frame;
    for (int i = 0; i < frames; ++i) {
        // A pixel's colour holds its own frame, column and row, so a mixed up frame or a flipped
        // row shows at once: frame 4 at 6, 2 is 0x040602.
        plat::Surface f(7, 3, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                f.at(x, y) = uint32_t(i << 16 | x << 8 | y);
        m.frames.push_back(f);
    }
    return m;
}

TEST(Avi, FramesSurviveARoundTripAndDamagedFilesAreRefused)
{
    const plat::Movie m = sample_movie(3);
    const auto bytes = plat::encode_avi(m);
    std::string error;
    const auto back = plat::decode_avi(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 7);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->microseconds_per_frame, 100000u);
    ASSERT_EQ(back->frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->frames[i].px, m.frames[i].px);

    std::vector<std::vector<uint8_t>> bad = {{}, {'R', 'I', 'F', 'F'}};
    // Cuts after the first 12 bytes, inside the file and just 5 bytes short of its end, so a
    // nearly complete file must be refused as well.
    for (size_t cut : {size_t(12), size_t(100), bytes.size() - 5})
        bad.emplace_back(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
    auto huge = bytes;
    // The chunk's data starts 8 bytes after its name, past the name and size. In the bitmap header
    // there, the width is at offset 4 and the compression at 16, hence + 12 and + 8 + 16. The two
    // bytes of 0xFF make the width 65535.
    const size_t strf = size_t(std::search(huge.begin(), huge.end(), "strf", "strf" + 4) - huge.begin());
    huge[strf + 12] = 0xFF;  // width far out of range
    huge[strf + 13] = 0xFF;
    bad.push_back(huge);
    auto compressed = bytes;
    compressed[strf + 8 + 16] = 1;
    bad.push_back(compressed);
    for (const auto& b : bad)
        EXPECT_FALSE(plat::decode_avi(b)) << b.size();
}

struct MovieTest : ShellTest {
    // This client size puts the centre at 316, 217, from which the movie's position is worked out
    // below.
    MovieTest() : ShellTest({632, 434}) {}
    MovieState open(int frames)
    {
        toolkit_test::write_bytes(folder.path + "logo.avi", plat::encode_avi(sample_movie(frames)));
        MovieState m;
        open_movie(s, m, folder.path + "logo.avi");
        EXPECT_EQ(m.movie_open, 1);
        return m;
    }
};

TEST_F(MovieTest, PlaysCentredToTheEndWithoutWaitingForAnotherMessage)
{
    MovieState m = open(5);
    // Half of 7 and of 3 round down to 3 and 1, so the top left corner is 313, 216.
    EXPECT_EQ(m.where, plat::Rect::xywh(316 - 3, 217 - 1, 7, 3));
    EXPECT_EQ(play_movie(s, m), MovieEnd::finished);
    EXPECT_EQ(m.frames_shown, 5);
    // The lower right pixel of frame 4, the last of five, is still on screen after playback.
    EXPECT_EQ(backend.front().at(313 + 6, 216 + 2), uint32_t(4 << 16 | 6 << 8 | 2));
    close_movie(s, m);
    EXPECT_EQ(m.movie_open, 0);
    // Closing asks for a repaint, so the window can draw over the last frame.
    EXPECT_TRUE(backend.queue().has_update_region());
}

TEST_F(MovieTest, AClickEndsItAndACloseOrDestroyIsNotLost)
{
    MovieState m = open(50);
    backend.script().at(backend.virtual_clock().peek() + 300).press(plat::MouseButton::right);
    EXPECT_EQ(play_movie(s, m), MovieEnd::clicked);
    // At 100 ms a frame about three are shown before the click at 300 ms; 10 leaves room for
    // timing.
    EXPECT_LT(m.frames_shown, 10);

    m = open(50);
    backend.script().after(300).close();
    EXPECT_EQ(play_movie(s, m), MovieEnd::closed);
    plat::Msg msg;
    // Removes the close message too, so that it cannot end the next movie.
    EXPECT_TRUE(backend.queue().peek(msg, plat::msg::close, plat::msg::close, true));

    m = open(50);
    backend.queue().post(plat::msg::destroy);
    EXPECT_EQ(play_movie(s, m), MovieEnd::destroyed);
    // Here play_movie has closed the movie itself, and a quit message is waiting for the main
    // loop.
    EXPECT_EQ(m.movie_open, 0);
    EXPECT_TRUE(backend.queue().peek(msg, plat::msg::quit, plat::msg::quit, false));
}

TEST_F(MovieTest, AMissingOrRefusedFileIsSkipped)
{
    MovieState m;
    open_movie(s, m, folder.path + "none.avi");
    EXPECT_EQ(m.movie_open, 0);
    // A well-formed start, but the file ends right after the AVI tag, with no header or frames.
    toolkit_test::write_bytes(folder.path + "bad.avi", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
    open_movie(s, m, folder.path + "bad.avi");
    EXPECT_EQ(m.movie_open, 0);
    // Playing a movie that never opened returns at once, so a caller need not check first.
    EXPECT_EQ(play_movie(s, m), MovieEnd::none);
}

}  // namespace
