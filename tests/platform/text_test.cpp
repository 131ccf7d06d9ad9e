/*
 * Checks the conversions between code page 437, Unicode and UTF-8, and the fonts that draw text
 * into a Surface. The code page tests cover single characters, whole strings and malformed input;
 * the font test draws on a small surface and counts the pixels that differ from its background.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/text.h"

namespace plat {
namespace {

TEST(CodePage, EveryByteRoundTripsAndTypedTextKeepsOnlyWhatTheCodePageHas)
{
    for (int c = 1; c < 256; ++c) {
        const auto back = unicode_to_cp437(cp437_to_unicode(uint8_t(c)));
        ASSERT_TRUE(back) << c;
        EXPECT_EQ(*back, c);
    }
    // Typing is stricter than the conversion: U+263A belongs to byte 1 and round-trips above, yet
    // it is refused here, as are the line feed and 0x7F.
    const struct {
        char32_t typed;
        int want;  // -1: refused
    } cases[] = {{U'a', 'a'},     {U'\u00e9', 0x82}, {U'\u00df', 0xE1}, {U'\u2591', 0xB0}, {U'\u20ac', -1},
                 {U'\u263a', -1}, {U'\n', -1},       {U'\u007f', -1},   {U'\u00a0', 0xFF}};
    for (const auto& c : cases) {
        const auto got = typed_char_to_cp437(c.typed);
        EXPECT_EQ(got ? int(*got) : -1, c.want) << uint32_t(c.typed);
    }
    int refused = 0;
    // Unlike a typed line feed, CR LF in a string passes through; refused characters are dropped
    // and counted, with nothing put in their place.
    EXPECT_EQ(utf8_to_cp437("Caf\xC3\xA9 \xE2\x82\xAC\r\n\xFF", &refused), "Caf\x82 \r\n");
    EXPECT_EQ(refused, 2);  // the euro sign and the stray byte
    EXPECT_EQ(cp437_to_utf8("\x82\x01"), "\xC3\xA9\xE2\x98\xBA");
}

TEST(CodePage, ShownNamesMarkWhatTheCodePageLacksAndCapitalsFollowIt)
{
    EXPECT_EQ(utf8_to_cp437_shown("Caf\xC3\xA9 \xE2\x9C\x93\x01"), "Caf\x82 ??");
    // e-acute, u-umlaut, c-cedilla, n-tilde and sigma have capitals in the code page; sharp s
    // and alpha do not.
    const std::string lower = std::string("caf\x82 \x81") + "ber \x87" + "a \xA4 \xE5 \xE1 \xE0 1st";
    const std::string upper = std::string("CAF\x90 \x9A") + "BER \x80" + "A \xA5 \xE4 \xE1 \xE0 1ST";
    EXPECT_EQ(cp437_to_upper(lower), upper);
}

TEST(CodePage, MalformedUtf8GivesOneReplacementPerBadByte)
{
    // C3 lacks its second byte, E2 82 breaks off before F0, and ED A0 80 encodes a surrogate; F0
    // 9F 98 80 between them is whole and gives one character.
    const std::string bad = "\xC3\x28\xE2\x82\xF0\x9F\x98\x80\xED\xA0\x80";
    std::u32string got;
    for (size_t i = 0; i < bad.size();)
        got += next_utf8(bad, i);
    EXPECT_EQ(got, (std::u32string{0xFFFD, U'(', 0xFFFD, 0xFFFD, 0x1F600, 0xFFFD, 0xFFFD, 0xFFFD}));
}

TEST(Text, TheInterfaceFontDrawsInsideItsClipAndMeasuresWhatItDraws)
{
    std::string error;
    EXPECT_FALSE(open_font("/nonexistent/face.ttf", 12, &error));
    EXPECT_FALSE(error.empty());
    for (const auto& f : {open_interface_font(12), box_font(12)}) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(""), 0);
        const int w = f->width("Gravenholt");
        // Wider than the clip set below, so the text is sure to run past x = 30 and the count
        // outside means something.
        EXPECT_GT(w, 40);
        Surface s(200, 40, 0x202020);
        s.clip = Rect::xywh(0, 0, 30, 40);
        f->draw(s, 2, 4, "Gravenholt", 0xE0D0A0);
        int inside = 0, outside = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                (x < 30 ? inside : outside) += s.at(x, y) != 0x202020;
        EXPECT_GT(inside, 10);
        EXPECT_EQ(outside, 0);
        // Drawing at the edges of the surface stays inside it.
        s.clip = s.bounds();
        f->draw(s, -5, -5, "\xE2\x96\x88\xE2\x96\x88", 0xE0D0A0);
        f->draw(s, 195, 35, "WW", 0xE0D0A0);
    }
}

}  // namespace
}  // namespace plat
