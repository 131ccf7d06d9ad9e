/*
 * Checks the small shared helpers: random ranges, integer arithmetic, stopwatches and bounded text
 * editing. Randomness and time come from replaceable sources, so the tests feed in chosen values
 * and count how often a helper asks for one. The text tests place canary bytes behind fixed
 * buffers to show that cutting stays inside them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "world/helpers.h"
#include "world/services.h"
#include "world_fixture.h"

using HelpersTest = WorldTest;

TEST_F(HelpersTest, RandomInRangeBranchesAndDraws)
{
    // A counting fake: every draw answers the next value of a sequence.
    int next = 0;
    runtime_random().source = [&] { return next++; };
    auto draws = [] { return runtime_random().draws; };

    uint64_t before = draws();
    // An empty or reversed range returns the upper bound without a draw, so such calls do not
    // shift the random sequence.
    EXPECT_EQ(random_in_range(5, 5), 5);
    EXPECT_EQ(random_in_range(7, 3), 3);
    EXPECT_EQ(draws(), before);

    next = 32766;  // plain branch: span 32766 -> r mod 32767
    EXPECT_EQ(random_in_range(0, 32766), 32766);
    EXPECT_EQ(draws(), before + 1);

    // (0, 32767): step 2, q 16383, values 2..32766, never 0.
    for (int r : {0, 1, 16382, 16383, 32767}) {
        next = r;
        int v = random_in_range(0, 32767);
        EXPECT_EQ(v % 2, 0);
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 32766);
    }
    next = 0;
    EXPECT_EQ(random_in_range(0, 32767), 2);
    // (0, 65535): step 3, multiples of 3 up to 65535.
    next = 21844;
    EXPECT_EQ(random_in_range(0, 65535), 65535);
    // Large bounds must not overflow: clamped into the range.
    next = 32767;
    int v = random_in_range(2000000000, 2147483647);
    // The upper bound is the largest int, so checking against it would prove nothing; an overflow
    // would show up as a value below the lower bound.
    EXPECT_GE(v, 2000000000);

    uint64_t b = draws();
    for (int i = 0; i < 200; ++i) {
        next = i * 131;
        int p = roll_bell_percent();
        EXPECT_GE(p, 1);
        EXPECT_LE(p, 100);
    }
    // 200 rolls took 800 draws, so each roll costs four. Changing that number would shift every
    // later result from the same seed.
    EXPECT_EQ(draws(), b + 800);
}

TEST_F(HelpersTest, GeneratorIsTheClassicSequence)
{
    seed_runtime_random(1);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(draw_random());
    // These are the first five values of the Microsoft C runtime's rand() after srand(1).
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST_F(HelpersTest, IntegerHelpers)
{
    // With crossed bounds the upper one wins: 5 would be raised to 10, but the result is 1.
    EXPECT_EQ(clamp_int(5, 10, 1), 1);
    EXPECT_EQ(clamp_int(-3, 0, 100), 0);
    EXPECT_EQ(count_common_bits(-1, 0x0f0f), 8);
    // Just the low 16 bits are counted, although all 32 match.
    EXPECT_EQ(count_common_low_bits(-1, -1), 16);
    EXPECT_EQ(power_of_ten(0), 1);
    EXPECT_EQ(power_of_ten(3), 1000);
    EXPECT_EQ(ceil_sqrt(1), 1);
    EXPECT_EQ(ceil_sqrt(10), 4);
    EXPECT_EQ(ceil_sqrt(16), 4);
}

TEST_F(HelpersTest, StopwatchesAcrossTheWrap)
{
    uint32_t now = 0xfffffff0u;
    int reads = 0;
    set_tick_source([&] {
        ++reads;
        return now;
    });
    // A slot below the range is held to 0 on restart, just as 25 is held to 10 further down.
    EXPECT_EQ(restart_timer(-4), now);
    now += 0x20;  // wrapped past 2^32
    // The clock now reads 0x10, less than the start value, but unsigned subtraction modulo 2^32
    // still gives 0x20.
    EXPECT_EQ(get_timer_elapsed(0), 0x20u);
    EXPECT_EQ(timer_has_elapsed(0, 0x20), 1);
    EXPECT_EQ(timer_has_elapsed(0, 0x21), 0);

    restart_timer(25);  // slot 10
    now += 5;
    EXPECT_EQ(get_timer_elapsed(10), 5u);

    int before = reads;
    // Queries do not bound the slot as a restart does. Outside 0..10 they report the time as
    // elapsed, or 0 ticks, without reading the clock.
    EXPECT_EQ(timer_has_elapsed(11, 0), 1);
    EXPECT_EQ(timer_has_elapsed(-1, 1000), 1);
    EXPECT_EQ(get_timer_elapsed(12), 0u);
    EXPECT_EQ(reads, before);
}

TEST_F(HelpersTest, AppendTextBoundedRegimes)
{
    struct {
        char dst[132];
        char canary[8];
    } buf;
    std::memset(buf.canary, 'C', sizeof buf.canary);
    std::string a(100, 'a'), b(40, 'b');
    std::strcpy(buf.dst, a.c_str());
    append_text_bounded(buf.dst, b.c_str());
    // The 132 bytes hold 131 characters and the terminator, so 31 of the 40 b's fit after the 100
    // a's.
    EXPECT_EQ(std::strlen(buf.dst), 131u);
    EXPECT_EQ(std::string(buf.dst), a + std::string(31, 'b'));

    std::strcpy(buf.dst, a.c_str());
    std::string huge(164, 'h');
    // Unlike the 40 characters above, which were cut to fit, a text of 164 is not appended at all.
    append_text_bounded(buf.dst, huge.c_str());
    EXPECT_EQ(std::string(buf.dst), a);
    EXPECT_EQ(std::memcmp(buf.canary, "CCCCCCCC", 8), 0);
}

TEST_F(HelpersTest, ShortenText)
{
    char t[] = "Antitank Battalion";
    // The limit includes the dots: 10 - 3 = 7 characters are kept. The short form is returned and
    // the source stays whole.
    EXPECT_EQ(shorten_text(t, 10), "Antitan...");
    EXPECT_STREQ(t, "Antitank Battalion");
    char s[] = "Nine char";
    EXPECT_EQ(shorten_text(s, 10), "Nine char");

    // A text of 132 characters or more is cut in the caller's buffer.
    std::string longer(140, 'x');
    std::vector<char> buf(longer.begin(), longer.end());
    buf.push_back(0);
    text132 r = shorten_text(buf.data(), 26);
    EXPECT_EQ(std::string(r), std::string(23, 'x') + "...");
    EXPECT_EQ(std::string(buf.data()), std::string(23, 'x') + "...");
    // A limit below three never writes before the text.
    char tiny[] = "abcdef";
    EXPECT_EQ(shorten_text(tiny, 1), "...");
}

TEST_F(HelpersTest, FormatOrdinalTable)
{
    // The exception for "th" covers 11, 12 and 13 themselves; other numbers go by their last
    // digit, so 111 gives "111st".
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"}, {12, "12th"},
        {13, "13th"},   {20, "20th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"}, {100, "100th"},
        {101, "101st"}, {111, "111st"}, {112, "112nd"}, {113, "113rd"}, {0, "0th"},   {-1, "-1th"},
    };
    for (auto [n, text] : cases)
        EXPECT_EQ(format_ordinal(n), text) << n;
}

TEST_F(HelpersTest, ReplaceFirstTextStaysInItsField)
{
    struct {
        char name[20];
        char canary[4];
    } rec;
    std::memset(rec.canary, 'C', 4);
    set_field_text(rec.name, "1st Panzer Bn");
    EXPECT_EQ(replace_first_text(rec.name, sizeof rec.name, "Panzer", "Panzergrenadier!"), 1);
    // The full result has 20 characters before " Bn", but the field holds 19 and a terminator, so
    // the "!" and the rest are cut. The call still returns 1 for a replacement made.
    EXPECT_EQ(std::string(rec.name), std::string("1st Panzergrenadier!").substr(0, 19));
    EXPECT_EQ(std::memcmp(rec.canary, "CCCC", 4), 0);
    EXPECT_EQ(replace_first_text(rec.name, sizeof rec.name, "Tiger", "x"), 0);
}

TEST_F(HelpersTest, DisplayUnitNameAndSmallFormatters)
{
    game_settings().program_mode = PROGRAM_MODE_GAME;
    text132 n = display_unit_name("1st SS Panzer SS x");
    // In game mode the first "SS" becomes the two characters 1 and 2, and the later one stays. The
    // map editor shows the name unchanged.
    EXPECT_EQ(std::string(n), std::string("1st \x01\x02 Panzer SS x"));
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(display_unit_name("1st SS Panzer"), "1st SS Panzer");

    EXPECT_EQ(format_count_or_word(0, "No"), "No");
    EXPECT_EQ(format_count_or_word(3, "No"), "3");
    EXPECT_EQ(format_rating_word(0), "zero");
    // 20 is the last value of its band, and 21 already starts the next.
    EXPECT_EQ(format_rating_word(20), "very_poor");
    EXPECT_EQ(format_rating_word(21), "poor");
    EXPECT_EQ(format_rating_word(250), "excellent");
}
