/*
 * Exercises message boxes and the number and text prompts. The sizing and parsing functions are
 * called directly with literal values; the interactive cases run on a scripted backend. There the
 * keys, clicks or messages are queued first and the blocking call comes after, since it returns
 * only when some input ends the box. The test then looks at the result, the beep count, the back
 * buffer and whatever message is left in the queue.
 */
#include <gtest/gtest.h>

#include <climits>

#include "shell/message_box.h"
#include "shell/modal.h"
#include "shell_fixture.h"

namespace {

using plat::MouseButton;

struct BoxTest : ShellTest {
    void SetUp() override { bring_up(); }
};

TEST(MessageBoxGeometry, HeightLinesAndButtonsFollowTheCounts)
{
    struct Case {
        // An empty part between bars yields no line, and a fourth line is dropped, so "a|b|c|d"
        // keeps a, b and c.
        std::string text;
        std::vector<std::string> buttons;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one", {"A"}, {"one"}},
        {"a||b", {"A", "B"}, {"a", "b"}},
        {"a|b|c|d", {"A", "B", "C", "D"}, {"a", "b", "c"}},
        {"", {"A", "", "C"}, {}},
    };
    for (const Case& c : cases) {
        const MessageBoxGeometry g = message_box_geometry({632, 434}, c.text, c.buttons);
        const int n = int(c.lines.size());
        // Counts only the non-empty labels, because an empty one takes no row: {"A", "", "C"}
        // gives two rows and a height of 36 + 0 + 34 = 70.
        int b = 0;
        for (const auto& l : c.buttons)
            b += !l.empty();
        EXPECT_EQ(g.lines, c.lines) << c.text;
        EXPECT_EQ(g.w, 160);
        EXPECT_EQ(g.h, 36 + 9 * n + 17 * b) << c.text;
        EXPECT_EQ(g.x, (632 - 160) / 2);
        EXPECT_EQ(g.y, (434 - g.h) / 2);
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(g.line_tops[size_t(k - 1)], g.y + 15 + 9 * k);
        ASSERT_EQ(int(g.buttons.size()), b);
        // Rows touch, being 17 high and 17 apart. With two lines and two buttons the first top is
        // 46 below the box top and the last bottom is at 80, which leaves 8 of the 88 pixels.
        for (int j = 1; j <= b; ++j)
            EXPECT_EQ(g.buttons[size_t(j - 1)], plat::Rect::xywh(g.x + 12, g.y + 28 + 9 * n + 17 * (j - 1), 136, 17));
    }
    // A line longer than the box widens it so no text falls outside.
    const MessageBoxGeometry wide = message_box_geometry({632, 434}, "short|" + std::string(30, 'w'), {"OK"});
    // Eight pixels a character plus 16 gives 256 here. The button keeps its width of 136 and is
    // centred, 60 pixels in from the left edge.
    EXPECT_EQ(wide.w, 8 * 30 + 16);
    EXPECT_EQ(wide.x, (632 - wide.w) / 2);
    EXPECT_EQ(wide.buttons[0].left, wide.x + (wide.w - 136) / 2);
    // 131 characters would need 1064 pixels; the width stops at 640.
    EXPECT_EQ(message_box_geometry({632, 434}, std::string(131, 'w'), {"OK"}).w, 640);
}

TEST_F(BoxTest, KeysAndClicksChooseButtonsAndTheBackdropComesBack)
{
    const plat::Surface before = snapshot();
    struct Case {
        std::vector<std::string> buttons;
        std::string keys;
        int result;
        int beeps;
    };
    // With a single button, Return and Esc both choose it. With two, Return beeps, 3 beeps because
    // there is no third button, and 2 chooses.
    const Case cases[] = {
        {{"Continue"}, "\r", 1, 0},    {{"Continue"}, "\x1b", 1, 0},       {{"Continue"}, "1", 1, 0},
        {{"Yes", "No"}, "\r32", 2, 2}, {{"A", "B", "C", "D"}, "x4", 4, 1},
    };
    for (const Case& c : cases) {
        // The backend's count runs on from case to case, so only the difference belongs to this
        // box.
        const int beeps = backend.beeps();
        backend.script().after(10).text(c.keys);
        const std::string b2 = c.buttons.size() > 1 ? c.buttons[1] : "";
        const std::string b3 = c.buttons.size() > 2 ? c.buttons[2] : "";
        const std::string b4 = c.buttons.size() > 3 ? c.buttons[3] : "";
        EXPECT_EQ(show_message_box(s, "TITLE", "What would you|like to do?", c.buttons[0], b2, b3, b4), c.result)
            << c.keys;
        EXPECT_EQ(backend.beeps() - beeps, c.beeps) << c.keys;
        EXPECT_EQ(s.display->back_buffer.px, before.px) << c.keys;
    }

    // A click beside the buttons beeps and keeps the box; one on button 2 chooses it.
    const MessageBoxGeometry g = message_box_geometry({800, 600}, "Pick", {"One", "Two"});
    const int beeps = backend.beeps();
    backend.script()
        .after(10)
        .move(g.x + 2, g.y + 2)
        .click(MouseButton::left)
        .after(10)
        .move(g.buttons[1].left + 5, g.buttons[1].top + 5)
        .click(MouseButton::left);
    EXPECT_EQ(show_message_box(s, "TITLE", "Pick", "One", "Two"), 2);
    EXPECT_EQ(backend.beeps() - beeps, 1);
    // Opening the box warps the mouse to the middle of the first button: 136 / 2 = 68 across and
    // 17 / 2 = 8 down.
    EXPECT_EQ(backend.warps().back(), (plat::Point{g.buttons[0].left + 68, g.buttons[0].top + 8}));
}

TEST_F(BoxTest, ACommandOrACloseEndsTheBoxAsAborted)
{
    backend.script().after(10).text("x");
    // Posted before the box opens, so it is already waiting when the box starts to read messages.
    backend.queue().post(plat::msg::command, 40047);
    EXPECT_EQ(show_message_box(s, "TITLE", "Text", "One", "Two"), BOX_ABORTED);
    plat::Msg m;
    // Passing true also removes the command, which would otherwise end the next box too.
    EXPECT_TRUE(backend.queue().peek(m, plat::msg::command, plat::msg::command, true));  // still there for the window

    backend.script().after(10).close();
    EXPECT_EQ(show_message_box(s, "TITLE", "Text", "One", "Two"), BOX_ABORTED);
    EXPECT_TRUE(backend.queue().peek(m, plat::msg::destroy, plat::msg::destroy, false));
}

TEST(NumberPrompt, ParsesInSixtyFourBitsAndClamps)
{
    EXPECT_EQ(parse_prompt_number("", 10, 1800), 10);
    EXPECT_EQ(parse_prompt_number("5000", 0, 1800), 1800);
    // Ten digits exceed an int and the next case exceeds even 64 bits; both must end at the
    // maximum instead of wrapping to a small or negative value.
    EXPECT_EQ(parse_prompt_number("9999999999", 0, INT_MAX), INT_MAX);
    EXPECT_EQ(parse_prompt_number("99999999999999999999999", -5, 7), 7);
    EXPECT_EQ(parse_prompt_number("12", 50, 20), 20);  // max wins
}

TEST_F(BoxTest, NumberEntryReplacesOnTheFirstKeyAndKeepsToTheFieldLength)
{
    struct Case {
        int initial;
        std::string keys;
        int result;
    };
    // The field holds four digits. Four backspaces outnumber the digits of 100, so the field ends
    // up empty and the answer is the minimum.
    const Case cases[] = {
        {100, "50000\r", 1800},  // 5, 50, 500, 5000; the fifth digit is refused
        {100, "x7\r", 1007},     // a refused first key still ends the first-key state
        {100, "\b\b\b\b\r", 10}, {0, "\r", 10},
        {100, "9\x1b", 10},  // Esc keeps the edited text: 9 is clamped to the minimum
    };
    for (const Case& c : cases) {
        backend.script().after(10).text(c.keys);
        const NumberAnswer a = prompt_for_number(s, "NUMBER", "Enter a number.", c.initial, 10, 1800);
        EXPECT_EQ(a.value, c.result) << c.keys;
        EXPECT_FALSE(a.aborted);
        EXPECT_EQ(s.display->cursor_visible, 1);
    }
}

TEST_F(BoxTest, TextEntryKeepsToItsLimitAndAMenuCommandEndsItWithTheTextSoFar)
{
    std::string text = "abc";
    // Z replaces "abc"; after "Zed " the limit of 4 refuses Q, the backspace takes the space away
    // and "!" fills its place.
    backend.script().after(10).text("Zed Q\b!\r");
    EXPECT_TRUE(prompt_for_text(s, "NAME", "Type a name.", text, 4, 1));
    EXPECT_EQ(text, "Zed!");
    // What is typed is kept in the world's code page; a character it lacks is not taken.
    text = "";
    backend.script().after(10).text("d\u00e9j\u20ac\u00c4\r");
    EXPECT_TRUE(prompt_for_text(s, "NAME", "Type a name.", text, 8, 1));
    // The euro sign is dropped, the accented letters become one byte each. The j also ends the
    // first hex escape, which would swallow a following hex digit.
    EXPECT_EQ(text, "d\x82j\x8e");

    text = "12";
    backend.script().after(10).text("34");
    backend.script().after(10).key_down(plat::key::f1 - 1);  // nothing for the prompt
    // Fires well after the typed 34 and kills itself first, so just one command is posted. The
    // prompt then returns false yet hands back "34".
    backend.queue().set_timer(9, 200, [&](uint32_t) {
        backend.queue().kill_timer(9);
        backend.queue().post(plat::msg::command, 40047);
    });
    EXPECT_FALSE(prompt_for_text(s, "NAME", "Type.", text, 8, 0));
    EXPECT_EQ(text, "34");
    EXPECT_EQ(s.display->cursor_visible, 1);
    plat::Msg m;
    EXPECT_TRUE(backend.queue().peek(m, plat::msg::command, plat::msg::command, false));
}

}  // namespace
