// The briefing line layout and the caution an incomplete scenario's text gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/briefing_pane.h"
#include "world/services.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    for (const BriefingLine& l : layout_briefing_lines(text).lines)
        out.push_back(text.substr(size_t(l.offset), size_t(l.length)));
    return out;
}

TEST(BriefingLayout, LinesBreakAtCarriageReturnsWordsAndTheEnd)
{
    const std::string word38(38, 'w'), word37(37, 'v');
    const std::string run = std::string(30, 'a') + "   " + std::string(10, 'b');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"Hold the ford.", {"Hold the ford."}},
        // a word longer than a line is cut after its 37th character
        {word38, {std::string(37, 'w'), "w"}},
        // CR LF breaks the line, the LF is skipped; an empty line stays a line
        {"one\r\ntwo\r\n\r\nthree", {"one", "two", "", "three"}},
        // a run of spaces breaks at its first space; the next line keeps the rest
        {run, {std::string(30, 'a'), "  " + std::string(10, 'b')}},
        // the last word that fits
        {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", {"aaaa bbbb cccc dddd eeee ffff gggg", "hhhh iiii"}},
        // NUL ends the text
        {std::string("kept\0dropped", 12), {"kept"}},
        // a carriage return before the NUL skips it: nothing past the end is read
        {std::string("ab\r\0stale", 9), {"ab", ""}},
        {word37 + " x", {word37, " x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines_of(c.text), c.lines) << c.text;
}

TEST(BriefingLayout, TheLastTopLeavesFifteenLinesAndLongTextsStayInBounds)
{
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "line " + std::to_string(i) + "\r\n";
    // 21 lines: the twenty and the empty one after the last CR LF
    EXPECT_EQ(layout_briefing_lines(twenty).max_top, 6);
    EXPECT_EQ(layout_briefing_lines("short").max_top, 0);

    // 8,190 characters of words, and a full field without a terminator.
    std::string words;
    while (words.size() < 8190)
        words += "word ";
    words.resize(8190);
    for (const std::string& text : {words, std::string(9000, 'z')}) {
        const BriefingLayout l = layout_briefing_lines(text);
        size_t end = 0;
        for (const BriefingLine& line : l.lines) {
            ASSERT_LE(line.length, BRIEFING_LINE_CHARS);
            ASSERT_GE(size_t(line.offset), end);
            end = size_t(line.offset + line.length);
        }
        EXPECT_LE(end, size_t(BRIEFING_LINE_LIMIT));
        EXPECT_EQ(l.max_top, std::max(0, int(l.lines.size()) - BRIEFING_ROWS));
    }
    EXPECT_EQ(layout_briefing_lines(std::string(9000, 'z')).lines.size(), 222u);  // 8192 / 37, rounded up
}

TEST(BriefingLayout, AnIncompleteScenarioShowsTheCautionOnceInGameAndStartModes)
{
    scenario_header h{};
    const std::string text = "Hold the ford.";
    const int saved = game_settings().program_mode;
    for (const int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_START_SCREEN, PROGRAM_MODE_MAP_EDITOR}) {
        game_settings().program_mode = mode;
        for (const int complete : {0, 2}) {
            h.complete = complete;
            const std::string shown = briefing_text_to_show(h, text);
            const bool caution = complete != 2 && mode != PROGRAM_MODE_MAP_EDITOR;
            // the same on every opening: the given text is never changed
            EXPECT_EQ(briefing_text_to_show(h, text), shown);
            if (!caution) {
                EXPECT_EQ(shown, text);
                continue;
            }
            const std::vector<std::string> lines = lines_of(shown);
            ASSERT_EQ(lines.size(), 5u);
            EXPECT_EQ(lines[0], "***Incomplete Scenario***");
            EXPECT_EQ(lines[1], "*        CAUTION        *");
            EXPECT_EQ(lines[2], "***Incomplete Scenario***");
            EXPECT_EQ(lines[3], "");
            EXPECT_EQ(lines[4], text);
        }
    }
    game_settings().program_mode = saved;
    // The caution fits in front of the longest text: the text is cut to 8105.
    h.complete = 0;
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_LE(briefing_text_to_show(h, std::string(8191, 'x')).size(), size_t(BRIEFING_LINE_LIMIT) - 1);
    game_settings().program_mode = saved;
}

}  // namespace
