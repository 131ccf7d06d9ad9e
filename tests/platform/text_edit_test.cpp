// The edit control's keys, one table: typing, Back and Del (a CR LF pair goes as one), the
// caret keys over wrapped lines and line ends, Enter, paste by Ctrl+V and Shift+Insert, and
// the character limit.
#include <gtest/gtest.h>

#include "platform/text_edit.h"
#include "widget_test_tools.h"

namespace plat {
namespace {

using testing::WidgetBench;

// A step of a case: a key (held with Ctrl or Shift), typed text, or a clipboard to paste from.
struct Step {
    // Zero marks a text step, but EditBench decides by text being non-empty, so a step must not
    // carry both.
    uint16_t vk = 0;
    std::string text;
    uint16_t held = 0;
    static Step k(uint16_t vk, uint16_t held = 0) { return {vk, {}, held}; }
    static Step t(std::string s) { return {0, std::move(s), 0}; }
};

// One row of the table. A limit of 0 stands in the rows that set no limit, and caret counts CR and
// LF separately, so the end of "a\r\nb" is 4.
struct EditCase {
    const char* name;
    bool multi_line;
    size_t limit;
    std::string initial;  // UTF-8
    std::string clipboard;
    std::vector<Step> steps;
    std::string text;  // after the steps, UTF-8
    size_t caret;
    int beeps = 0;
};

// The edit fed from the headless queue as a dialog feeds it, laid out after each message.
struct EditBench {
    // Sets the text, clipboard and first layout, then puts the steps in the script; nothing is
    // pressed until run(). The layout has to come first because Down, End and Home depend on where
    // the lines wrap.
    explicit EditBench(const EditCase& c) : e(c.multi_line, c.limit)
    {
        e.set_text(to_u32(c.initial));
        w.b.set_clipboard_text(c.clipboard);
        draw();
        Script& s = w.script().at(10);
        // Each step a little later than the last.
        for (const Step& st : c.steps) {
            if (!st.text.empty()) {
                s.after(5).text(st.text);
                // Typed text has no key of its own here, so the key presses below are skipped.
                continue;
            }
            // The held key goes down before the step's key and up after it, so Ctrl or Shift is in
            // force when the key message is handled.
            if (st.held)
                s.after(5).key_down(st.held);
            s.after(5).key_down(st.vk).after(5).key_up(st.vk);
            if (st.held)
                s.after(5).key_up(st.held);
        }
    }
    void draw() { e.draw(w.b.front(), area, w.h, true); }
    void run()
    {
        Msg m;
        // An exhausted script may still have input waiting in the queue, so both must be used up
        // before the loop ends; a get that returns false ends it too.
        while (!(w.b.script_done() && w.b.queue().pending_input() == 0) && w.b.queue().get(m)) {
            if (m.id == msg::key_down)
                e.on_key_message(m, w.h.input());
            else if (m.id == msg::character)
                e.on_char(char32_t(m.wparam), w.h.input());
            draw();
        }
    }
    WidgetBench w;
    TextEdit e;
    // Room for about twenty characters a line, so that "0123456789 " repeated wraps.
    Rect area = Rect::xywh(20, 20, 150, 80);
};

TEST(TextEdit, KeyTable)
{
    using S = Step;
    // The wrapped text breaks after each "0123456789 ", so lines start at 0, 11 and 22. End on the
    // second line gives 22, which is also where the third begins; Back then takes the space at 21.
    // In the Up and Down case, column 3 shrinks to 2 on "ef" and stays 2 on "ghij": 6 + 4 + 2 =
    // 12, and the star makes it 13. In the last case, "de" brings the text to 5 of 6; CR LF needs
    // two places, so the paste stops there and "f" is dropped as well.
    const EditCase cases[] = {
        {"typing at the caret", true, 0, "ad", "", {S::k(key::right), S::t("bc")}, "abcd", 3},
        {"Enter is CR LF", true, 0, "ab", "", {S::k(key::right), S::k(key::enter)}, "a\r\nb", 3},
        {"Enter in one line is not taken", false, 0, "ab", "", {S::k(key::enter)}, "ab", 0},
        {"Back takes a line end whole",
         true,
         0,
         "a\r\nb",
         "",
         {S::k(key::end), S::k(key::down), S::k(key::home), S::k(key::back)},
         "ab",
         1},
        {"Del takes a line end whole", true, 0, "a\r\nb", "", {S::k(key::right), S::k(key::del)}, "ab", 1},
        {"Back at the start and Del at the end do nothing",
         true,
         0,
         "a",
         "",
         {S::k(key::back), S::k(key::end), S::k(key::del)},
         "a",
         1},
        {"Left and Right step over a line end",
         true,
         0,
         "a\r\nb",
         "",
         {S::k(key::right), S::k(key::right), S::k(key::left), S::t("-")},
         "a-\r\nb",
         2},
        {"Up and Down keep the column",
         true,
         0,
         "abcd\r\nef\r\nghij",
         "",
         {S::k(key::right), S::k(key::right), S::k(key::right), S::k(key::down), S::k(key::down), S::t("*")},
         "abcd\r\nef\r\ngh*ij",
         13},
        {"End stays on its wrapped line",
         true,
         0,
         "0123456789 0123456789 0123456789",
         "",
         {S::k(key::down), S::k(key::end), S::k(key::back)},
         "0123456789 01234567890123456789",
         21},
        {"Home goes to the start of the wrapped line",
         true,
         0,
         "0123456789 0123456789 0123456789",
         "",
         {S::k(key::down), S::k(key::down), S::k(key::end), S::k(key::home), S::t("^")},
         "0123456789 0123456789 ^0123456789",
         23},
        {"Page Down moves by one less than the lines shown",
         true,
         0,
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7",
         "",
         {S::k(key::page_down), S::t("#")},
         "1\r\n2\r\n3\r\n4\r\n#5\r\n6\r\n7",
         13},
        {"Ctrl+V pastes line ends as CR LF and tabs as spaces",
         true,
         0,
         "[]",
         "x\ny\r\nz\rw\tv",
         {S::k(key::right), S::k(key::letter_a + ('V' - 'A'), key::control)},
         "[x\r\ny\r\nz\r\nw v]",
         13},
        {"Shift+Insert pastes; V alone types nothing",
         true,
         0,
         "",
         "ok",
         {S::k(key::letter_a + ('V' - 'A')), S::k(key::insert, key::shift)},
         "ok",
         2},
        {"one line keeps the first line of a paste",
         false,
         0,
         "",
         "first\nsecond",
         {S::k(key::letter_a + ('V' - 'A'), key::control)},
         "first",
         5,
         1},
        {"controls in a paste are left out with a beep",
         true,
         0,
         "",
         "a\x01"
         "b",
         {S::k(key::insert, key::shift)},
         "ab",
         2,
         1},
        {"Ctrl+A then typing replaces the whole text",
         true,
         0,
         "old\r\ntext",
         "",
         {S::k(key::letter_a, key::control), S::t("n")},
         "n",
         1},
        {"a paste replaces the selection and the room it frees counts",
         true,
         4,
         "abcd",
         "wxyz",
         {S::k(key::letter_a, key::control), S::k(key::letter_a + ('V' - 'A'), key::control)},
         "wxyz",
         4},
        {"typing past the limit beeps", true, 4, "abc", "", {S::k(key::end), S::t("de")}, "abcd", 4, 1},
        {"Enter that does not fit whole is refused",
         true,
         4,
         "abc",
         "",
         {S::k(key::end), S::k(key::enter)},
         "abc",
         3,
         1},
        {"a paste is cut at the limit, never inside a line end",
         true,
         6,
         "abc",
         "de\nf",
         {S::k(key::end), S::k(key::letter_a + ('V' - 'A'), key::control)},
         "abcde",
         5,
         1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, so that beeps, clipboard and selection do not carry over.
        EditBench b(c);
        b.run();
        const std::string got = to_utf8(b.e.text());
        EXPECT_EQ(got, c.text);
        // Checked apart from the text, since a wrong caret can leave the same text behind: after
        // Del at a line end the text is "ab" and the caret must still be 1.
        EXPECT_EQ(b.e.caret(), c.caret);
        EXPECT_EQ(b.w.b.beeps(), c.beeps);
    }
}

// Feeds clicks and a character straight to the edit, without the script or run(), and follows
// first_visible_line. The size of a page is measured by the first click instead of being written
// down, so the test does not depend on the font's line height.
TEST(TextEdit, TheScrollBarMovesTheViewAwayFromTheCaretUntilTheNextKey)
{
    EditCase c{"", true, 0, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12", "", {}, "", 0};
    EditBench b(c);
    const Rect& a = b.area;
    // Both points lie five pixels inside the right edge, one near each end of the bar, so that a
    // click pages down or up.
    const Point lower_bar{a.right - 5, a.bottom - 5}, upper_bar{a.right - 5, a.top + 5};
    ASSERT_EQ(b.e.first_visible_line(), 0);
    b.e.on_click(lower_bar, b.w.h.input());
    b.draw();
    const int page = b.e.first_visible_line();  // the lines shown: the area shows fewer than half of 12
    EXPECT_GT(page, 0);
    b.draw();  // a second paint keeps the view
    EXPECT_EQ(b.e.first_visible_line(), page);
    // Scrolling leaves the caret at 0, which is what lets the typed character below land in front
    // of the first line.
    EXPECT_EQ(b.e.caret(), 0u);
    // The three clicks come without a draw between them, so each has to start from the position
    // the one before it left. With five lines to a page the view would go from 5 to 0, to 5, and
    // then to 7 instead of 10.
    b.e.on_click(upper_bar, b.w.h.input());
    b.e.on_click(lower_bar, b.w.h.input());
    b.e.on_click(lower_bar, b.w.h.input());  // past the end it stops at the last page
    b.draw();
    EXPECT_EQ(b.e.first_visible_line(), 12 - page);
    // A key brings the caret back into view.
    b.e.on_char(U'x', b.w.h.input());
    b.draw();
    EXPECT_EQ(b.e.first_visible_line(), 0);
    // The x stands before the 1 because the character went in at the caret, not at the top of the
    // view it was typed under.
    EXPECT_EQ(to_utf8(b.e.text()).substr(0, 2), "x1");
}

}  // namespace
}  // namespace plat
