/*
 * Builds small enhanced metafiles in memory and reads them back with a separate reader, so the
 * bytes are checked and not only the calls. The builder takes the bounds, frame, description and
 * device size first, gathers drawing records in the order of the calls, and gives the bytes at
 * finish(). A drawing call that fails also makes finish() fail.
 */
#include <gtest/gtest.h>

#include "../shell/emf_reader.h"
#include "platform/emf_writer.h"

namespace {

TEST(EmfWriter, HeaderFillBitmapAndEndRecordReadBack)
{
    plat::Surface picture(5, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.at(x, y) = uint32_t(0x010203 * (x + 1) + 0x100000 * y);
    // The length is given because the text has zeros inside it; without it the string would end
    // after "App".
    const std::u16string text(u"App\0pic\0\0", 9);
    // The bounds include their last pixel, so 0 to 5 and 0 to 3 are 6 by 4 pixels. At 96 dpi that
    // is 158.75 by 105.83 hundredths of a millimetre, rounded to the frame's 159 by 106.
    plat::EmfBuilder b({0, 0, 5, 3}, {0, 0, 159, 106}, text, {1920, 1080}, {508, 285});
    b.fill_white(plat::Rect::xywh(0, 0, 6, 4));
    ASSERT_TRUE(b.copy_bitmap(0, 0, picture));
    const auto bytes = b.finish();
    ASSERT_TRUE(bytes);
    const emf_test::File f = emf_test::parse(*bytes);
    ASSERT_TRUE(f.well_formed);
    std::vector<uint32_t> types;
    for (const emf_test::Record& r : f.records)
        types.push_back(r.type);
    // The one fill writes five records, from creating the brush to deleting it; with the header,
    // the bitmap and the end record that makes eight.
    EXPECT_EQ(types, (std::vector<uint32_t>{plat::EMR_HEADER, plat::EMR_CREATEBRUSHINDIRECT, plat::EMR_SELECTOBJECT,
                                            plat::EMR_BITBLT, plat::EMR_SELECTOBJECT, plat::EMR_DELETEOBJECT,
                                            plat::EMR_BITBLT, plat::EMR_EOF}));
    ASSERT_EQ(f.records.size(), 8u);
    EXPECT_EQ(f.records[7].size, 20u);
    EXPECT_EQ(f.u32(f.records[7].offset + 16), 20u);  // the end record's own size, last
    // A solid white brush in slot 1, selected for the fill, then the stock brush and freed.
    EXPECT_EQ(f.u32(f.records[1].offset + 8), 1u);
    EXPECT_EQ(f.u32(f.records[1].offset + 12), 0u);
    EXPECT_EQ(f.u32(f.records[1].offset + 16), 0xFFFFFFu);
    EXPECT_EQ(f.u32(f.records[2].offset + 8), 1u);
    EXPECT_EQ(f.u32(f.records[4].offset + 8), 0x80000000u);
    EXPECT_EQ(f.u32(f.records[5].offset + 8), 1u);
    // Header: bounds, frame, signature, version, bytes, records, handles, description.
    EXPECT_EQ(f.rect(8), (plat::Rect{0, 0, 5, 3}));
    EXPECT_EQ(f.rect(24), (plat::Rect{0, 0, 159, 106}));
    EXPECT_EQ(f.u32(40), plat::emf_signature);
    EXPECT_EQ(f.u32(44), 0x10000u);
    EXPECT_EQ(f.u32(48), bytes->size());
    EXPECT_EQ(f.u32(52), 8u);
    // The handle count is the low half of this word. It is 2 for a single brush because slot 0 is
    // reserved in the format.
    EXPECT_EQ(f.u32(56) & 0xFFFF, 2u);
    EXPECT_EQ(f.description(), text);
    EXPECT_EQ(f.u32(72), 1920u);
    EXPECT_EQ(f.u32(80), 508u);
    EXPECT_EQ(f.u32(88), 0u);  // no pixel format
    // The fill: a pattern copy over its rectangle, no source.
    const size_t fill = f.records[3].offset;
    EXPECT_EQ(f.u32(fill + 40), plat::rop_patcopy);
    EXPECT_EQ(f.i32(fill + 32), 6);
    EXPECT_EQ(f.i32(fill + 36), 4);
    EXPECT_EQ(f.u32(fill + 88), 0u);
    // The copy: SRCCOPY of the picture, pixel for pixel.
    EXPECT_EQ(f.u32(f.records[6].offset + 40), plat::rop_srccopy);
    const plat::Surface back = f.bitmap(f.records[6]);
    ASSERT_EQ(back.w, 5);
    ASSERT_EQ(back.h, 3);
    EXPECT_EQ(back.px, picture.px);
}

// An inch is 2540 hundredths of a millimetre and 96 pixels, and the result goes to the nearest
// whole number: 441 * 2540 / 96 is 11668.125, so 11668.
TEST(EmfWriter, HundredthsOfAMillimetreAt96Dpi)
{
    EXPECT_EQ(plat::pixels_to_hundredths_mm(96), 2540);
    EXPECT_EQ(plat::pixels_to_hundredths_mm(441), 11668);  // 116.68 mm
    EXPECT_EQ(plat::pixels_to_hundredths_mm(6321), 167243);
    EXPECT_EQ(plat::pixels_to_hundredths_mm(3), 79);  // 0.79375 mm rounds up
    EXPECT_EQ(plat::pixels_to_hundredths_mm(0), 0);
}

TEST(EmfWriter, AnEmptyBitmapFailsTheWholeFile)
{
    plat::EmfBuilder b({0, 0, 1, 1}, {0, 0, 26, 26}, u"x", {800, 600}, {211, 158});
    EXPECT_FALSE(b.copy_bitmap(0, 0, plat::Surface()));
    // The failure is remembered, so a caller may check finish() alone and will not get a file that
    // lacks its picture.
    EXPECT_FALSE(b.finish());
}

}  // namespace
