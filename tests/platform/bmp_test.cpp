/*
 * Tests the BMP reader and writer and the PNG writer, partly against ImageMagick as an independent
 * judge and partly with bytes made by hand. Files from ImageMagick are decoded both ways and the
 * pixels compared. The other reader tests start from one small valid file, change or cut its
 * bytes, and check the pixels or the exact error. Writer tests send a surface out and back, and
 * the last one checks the messages of the file loader. Tests that need the convert tool skip
 * themselves where it is missing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bmp.h"
#include "test_tools.h"

namespace plat {
namespace {

using plat::testing::read_bytes;
using plat::testing::run_tool;
using plat::testing::TempDir;

// Pixels of a file as ImageMagick decodes it.
std::optional<Surface> decode_with_imagemagick(const std::string& bmp, const std::string& raw, int w, int h)
{
    if (run_tool("convert", {bmp, "-depth", "8", "rgb:" + raw}) != 0)
        return std::nullopt;
    const std::vector<uint8_t> rgb = read_bytes(raw);
    // The raw output has no header, so its length is the only sign that the caller's width and
    // height fit: 3 x 2 pixels must give 18 bytes.
    if (rgb.size() != size_t(w) * size_t(h) * 3)
        return std::nullopt;
    Surface s(w, h);
    for (size_t i = 0; i < s.px.size(); ++i) {
        s.px[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    }
    return s;
}

TEST(BmpReader, ReadsFilesOfEveryDepthMadeByImageMagick)
{
    if (!plat::testing::find_tool("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    struct Case {
        // Options for convert that force the wanted depth: 12 colours fit in 4 bits, while 200
        // need 8.
        std::vector<std::string> args;
        std::string format;
        int bpp;
    } cases[] = {
        {{"-monochrome"}, "BMP3", 1},
        {{"-colors", "12", "-type", "Palette"}, "BMP3", 4},
        {{"-colors", "200", "-type", "Palette", "-compress", "None"}, "BMP3", 8},
        {{"-colors", "200", "-type", "Palette", "-compress", "None"}, "BMP", 8},  // 124-byte header
        {{"-type", "TrueColor"}, "BMP3", 24},
        {{"-type", "TrueColor"}, "BMP", 24},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::string> args{"rose:"};
        // convert works from left to right, so the options have to stand after the input image and
        // before the output name.
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(c.format + ":" + (dir / "in.bmp"));
        ASSERT_EQ(run_tool("convert", args), 0);
        const std::vector<uint8_t> file = read_bytes(dir / "in.bmp");
        BmpError why{};
        const auto dib = decode_bmp(file, &why);
        ASSERT_TRUE(dib) << c.format << " " << c.bpp << ": " << bmp_error_text(why);
        EXPECT_EQ(dib->bpp, c.bpp);
        const Surface ours = dib_to_surface(*dib);
        const auto theirs = decode_with_imagemagick(dir / "in.bmp", dir / "out.rgb", dib->w, dib->h);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(ours.px, theirs->px) << c.format << " " << c.bpp;
    }
}

// A small 8-bit file: 3 x 2 pixels, 4 colour entries, rows bottom-up.
std::vector<uint8_t> small_8bit()
{
    // The file is 78 bytes: 54 of headers, 16 of colour table and two rows of 3 index bytes padded
    // to 4. The tests below patch it by fixed offsets, so a change of size or table here breaks
    // them.
    std::vector<Rgb> table{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    Surface s(3, 2);
    s.px = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFF0000, 0x0000FF};
    return encode_bmp(s, 8, &table);
}

// Overwrites a header field in place, low byte first as BMP stores it. The caller must keep `at` +
// 4 within the file.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& f, size_t at, uint16_t v)
{
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
}

TEST(BmpReader, TopDownRowsMatchBottomUp)
{
    std::vector<uint8_t> up = small_8bit();
    std::vector<uint8_t> down = up;
    const size_t off = 54 + 16, stride = 4;
    // Swaps the two stored rows. The negative height written next says that rows run from the top,
    // so both changes together must give the same picture.
    std::memcpy(&down[off], &up[off + stride], stride);
    std::memcpy(&down[off + stride], &up[off], stride);
    put32(down, 22, uint32_t(-2));
    const auto a = decode_bmp(up), b = decode_bmp(down);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dib_to_surface(*a).px, dib_to_surface(*b).px);
    EXPECT_EQ(dib_to_surface(*a).px, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0, 0xFF0000, 0x0000FF}));
}

TEST(BmpReader, PaletteHasAllEntriesAndMissingOnesAreBlack)
{
    std::vector<uint8_t> f = small_8bit();
    // The first stored byte belongs to the bottom row, so it is the pixel at (0, 1) read at the
    // end.
    f[54 + 16] = 200;  // an index the 4-entry table does not have
    const auto dib = decode_bmp(f);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->table.size(), 4u);
    const std::vector<Rgb> pal = palette_entries(*dib);
    // The decoded table keeps the 4 entries of the file; the palette is filled up to 256, so that
    // index 200 has a colour to find.
    ASSERT_EQ(pal.size(), 256u);
    EXPECT_EQ(pal[1], (Rgb{255, 0, 0}));
    EXPECT_EQ(pal[255], (Rgb{0, 0, 0}));
    EXPECT_EQ(dib_to_surface(*dib).at(0, 1), 0u);
}

TEST(BmpReader, RefusesEveryTruncation)
{
    const std::vector<uint8_t> f = small_8bit();
    // Tries each length from 0 to 77, which cuts through the headers, the table and the pixel rows
    // in turn. The whole file must decode afterwards, or the refusals would prove nothing.
    for (size_t n = 0; n < f.size(); ++n) {
        std::vector<uint8_t> cut(f.begin(), f.begin() + long(n));
        EXPECT_FALSE(decode_bmp(cut)) << n;
    }
    EXPECT_TRUE(decode_bmp(f));
}

TEST(BmpReader, RefusesLyingHeaders)
{
    struct Case {
        const char* what;
        // Damages one fresh copy of the valid file. The lambdas capture nothing, which is what
        // lets them convert to a plain function pointer.
        void (*mend)(std::vector<uint8_t>&);
        BmpError want;
    } cases[] = {
        {"signature", [](auto& f) { f[0] = 'X'; }, BmpError::not_bmp},
        {"info size 12", [](auto& f) { put32(f, 14, 12); }, BmpError::unsupported_header},
        {"info size beyond file",
         [](auto& f) {
             // An info header of 124 bytes would end at 14 + 124 = 138, still beyond the 100 bytes
             // the file is given.
             put32(f, 14, 124);
             f.resize(100);
         },
         BmpError::truncated},
        {"file size above real size", [](auto& f) { put32(f, 2, uint32_t(f.size() + 1)); }, BmpError::truncated},
        {"zero width", [](auto& f) { put32(f, 18, 0); }, BmpError::bad_dimensions},
        {"negative width", [](auto& f) { put32(f, 18, uint32_t(-3)); }, BmpError::bad_dimensions},
        {"zero height", [](auto& f) { put32(f, 22, 0); }, BmpError::bad_dimensions},
        {"most negative height", [](auto& f) { put32(f, 22, 0x80000000u); }, BmpError::bad_dimensions},
        {"huge width", [](auto& f) { put32(f, 18, 0x7FFFFFFFu); }, BmpError::bad_dimensions},
        {"rows beyond file", [](auto& f) { put32(f, 22, 3000); }, BmpError::truncated},
        {"planes", [](auto& f) { put16(f, 26, 2); }, BmpError::bad_header},
        {"16 bpp", [](auto& f) { put16(f, 28, 16); }, BmpError::unsupported_format},
        {"2 bpp", [](auto& f) { put16(f, 28, 2); }, BmpError::unsupported_format},
        {"RLE", [](auto& f) { put32(f, 30, 1); }, BmpError::unsupported_format},
        {"too many colours", [](auto& f) { put32(f, 46, 257); }, BmpError::bad_colour_table},
        {"table beyond file", [](auto& f) { put32(f, 46, 256); }, BmpError::truncated},
        {"pixels inside table", [](auto& f) { put32(f, 10, 60); }, BmpError::bad_header},
        {"pixels beyond file", [](auto& f) { put32(f, 10, 0xFFFFFFF0u); }, BmpError::truncated},
    };
    // The cause is compared too, so the order of checks in the reader matters where a header
    // breaks more than one rule. A pixel offset of 60 falls inside the table, which ends at 70,
    // and 3000 rows of 4 bytes need 12000 bytes of a 78-byte file.
    for (const Case& c : cases) {
        std::vector<uint8_t> f = small_8bit();
        c.mend(f);
        BmpError why{};
        EXPECT_FALSE(decode_bmp(f, &why)) << c.what;
        EXPECT_EQ(why, c.want) << c.what;
    }
}

TEST(BmpWriter, RoundTripsEveryDepthAndRefusesColoursOutsideTheTable)
{
    // A width of 5 makes padding necessary at each depth: rows of 1, 3, 5 and 15 bytes grow to 4,
    // 4, 8 and 16.
    Surface s(5, 3);
    for (size_t i = 0; i < s.px.size(); ++i)
        s.px[i] = (i % 2) ? 0xFFFFFF : 0x000000;
    // Two entries are all that 1 bit can name, so one table serves the three indexed depths.
    const std::vector<Rgb> table{{0, 0, 0}, {255, 255, 255}};
    for (int bpp : {1, 4, 8, 24}) {
        const auto file = encode_bmp(s, bpp, &table);
        const auto dib = decode_bmp(file);
        ASSERT_TRUE(dib) << bpp;
        EXPECT_EQ(dib->bpp, bpp);
        EXPECT_EQ(dib_to_surface(*dib).px, s.px) << bpp;
    }
    // This colour is not in the table. The writer reports a refusal by an empty result rather than
    // by picking a near colour.
    s.px[0] = 0x123456;
    EXPECT_TRUE(encode_bmp(s, 8, &table).empty());
    EXPECT_TRUE(encode_bmp(s, 16).empty());
}

TEST(PngWriter, WritesWhatImageMagickReadsBack)
{
    if (!plat::testing::find_tool("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    TempDir dir;
    Surface s(3, 2);
    s.px = {0xFF0000, 0x00FF00, 0x0000FF, 0x101010, 0x808080, 0xFFFFFF};
    ASSERT_TRUE(write_png(s, dir / "shot.png"));
    const auto back = decode_with_imagemagick(dir / "shot.png", dir / "shot.rgb", 3, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->px, s.px);
    // The writer does not create missing folders; it returns false.
    EXPECT_FALSE(write_png(s, dir / "no/such/folder/x.png"));
}

TEST(BmpFile, LoadNamesTheCauseOfAFailure)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(load_bmp_file(dir / "missing.bmp", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // These 12 bytes start with the right signature but are fewer than the 14 of a file header, so
    // the length is what gets reported. The file is then opened as BAD.BMP, which must find it
    // despite the case.
    plat::testing::write_text(dir / "bad.bmp", "BMnot really");
    EXPECT_FALSE(load_bmp_file(dir / "BAD.BMP", &error));
    EXPECT_NE(error.find("too short"), std::string::npos);
}

}  // namespace
}  // namespace plat
