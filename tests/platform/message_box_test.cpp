/*
 * Runs message_box on a test bench and checks its answer, the messages it leaves queued and the
 * pixels it puts back. The call returns only once the box is answered or ended, so each test sets
 * up its keys, clicks or ready-made answers first. The click test can't know the box's place
 * beforehand: it finds the outline on the shown surface, works out the button centres from it and
 * only then schedules the mouse.
 */
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "widget_test_tools.h"

namespace plat {
namespace {

using testing::count_colour;
using testing::WidgetBench;

// The buttons sit on one row, 75 wide with 8 between, centred in the box, whose bottom edge
// is found by scanning the centre column for the dark outline.
struct BoxGeometry {
    Rect box;
};

// The box has to cross the centre column, and its top edge has to be an unbroken run of the
// outline colour, since left and right are found by walking along that row. Right and bottom are
// exclusive, hence the + 1.
Rect find_box(const Surface& s, uint32_t outline)
{
    const int cx = s.w / 2;
    int top = -1, bottom = -1;
    for (int y = 0; y < s.h; ++y) {
        if (s.at(cx, y) == outline) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    int left = cx, right = cx;
    while (left > 0 && s.at(left - 1, top) == outline)
        --left;
    while (right + 1 < s.w && s.at(right + 1, top) == outline)
        ++right;
    return Rect{left, top, right + 1, bottom + 1};
}

// Two buttons make a row of 158. In a box 208 wide that leaves (200 - 158) / 2 = 21 at each side,
// so the centres lie at left + 62 and left + 145.
Point button_centre(Rect box, int count, int i)
{
    const int row = count * 75 + (count - 1) * 8;
    const int x0 = box.left + 4 + (box.width() - 8 - row) / 2;
    return {x0 + i * 83 + 37, box.bottom - 4 - 10 - 23 + 11};
}

TEST(MessageBox, AnsweredByKeysAndLetters)
{
    const struct {
        BoxButtons buttons;
        // Three Tabs over two buttons go 1, 0, 1: the focus must wrap to end on Cancel.
        std::vector<uint16_t> keys;
        int want;
    } cases[] = {
        {BoxButtons::yes_no, {key::enter}, box_result::yes},
        {BoxButtons::yes_no, {key::right, key::enter}, box_result::no},
        {BoxButtons::yes_no, {key::escape, key::letter_a + 13}, box_result::no},  // Esc cannot end a Yes/No box
        {BoxButtons::ok, {key::escape}, box_result::ok},
        {BoxButtons::yes_no_cancel, {key::escape}, box_result::cancel},
        {BoxButtons::ok_cancel, {key::tab, key::tab, key::tab, key::enter}, box_result::cancel},
        {BoxButtons::yes_no_cancel, {key::letter_a + 24}, box_result::yes},
    };
    for (const auto& c : cases) {
        WidgetBench w;
        w.script().at(10);
        for (uint16_t k : c.keys)
            w.script().key_down(k).key_up(k);
        EXPECT_EQ(message_box(w.h, "Gravenholt", "Install the game?", c.buttons, BoxIcon::question), c.want);
    }
}

TEST(MessageBox, ClickOnAButtonAnswersAndThePicturesUnderneathComeBack)
{
    WidgetBench w;
    const Surface before = w.b.front();
    Rect box{};
    w.at(50, [&](const Surface& s) {
        box = find_box(s, w.h.theme.dark);
        w.shot("message_box", s);
    });
    // A press on Yes that is released on No answers nothing; then a click on No.
    w.script().at(100);
    bool scheduled = false;
    // Runs after the callback at 50 has filled box, and schedules the clicks for later times while
    // the box is still waiting.
    w.at(60, [&](const Surface&) {
        const Point yes = button_centre(box, 2, 0), no = button_centre(box, 2, 1);
        w.script().at(100).move(yes.x, yes.y).press(MouseButton::left).move(no.x, no.y).release(MouseButton::left);
        // No move is needed here, because the pointer was left on No.
        w.script().at(200).press(MouseButton::left).release(MouseButton::left);
        scheduled = true;
    });
    const int r = message_box(w.h, "Gravenholt", "The colour depth is below 16 bits.\nPlay anyway?", BoxButtons::yes_no,
                              BoxIcon::stop);
    EXPECT_TRUE(scheduled);
    EXPECT_EQ(r, box_result::no);
    EXPECT_GT(box.width(), 200);
    EXPECT_EQ(w.b.front().px, before.px);
    // The covered area must have held some of this colour, or the comparison of pixels above would
    // prove little.
    EXPECT_GT(count_colour(before, box, 0x203040), 0);
}

TEST(MessageBox, EndedFromOutsideLeavesTheMessageForTheCallerAndAnswersCancel)
{
    WidgetBench w;
    w.script().at(30).close();
    EXPECT_EQ(message_box(w.h, "Gravenholt", "Out of memory.", BoxButtons::ok_cancel, BoxIcon::stop),
              box_result::cancel);
    Msg m;
    ASSERT_TRUE(w.b.queue().peek(m, 0, 0, true));
    EXPECT_EQ(m.id, msg::close);

    // Yes/No has no Cancel, so an early end answers no; the quit and its code must still reach the
    // caller.
    w.b.queue().post_quit(3);
    EXPECT_EQ(message_box(w.h, "Gravenholt", "Quit?", BoxButtons::yes_no), box_result::no);
    EXPECT_FALSE(w.b.queue().get(m));
    EXPECT_EQ(m.wparam, 3u);
}

TEST(MessageBox, ScriptedAnswers)
{
    WidgetBench w;
    WidgetAnswers a;
    a.boxes = {box_result::yes};
    w.h.answers = &a;
    EXPECT_EQ(message_box(w.h, "Gravenholt", "Play?", BoxButtons::yes_no), box_result::yes);
    EXPECT_THROW(message_box(w.h, "Gravenholt", "Play?", BoxButtons::yes_no), UnscriptedWidget);
}

}  // namespace
}  // namespace plat
