// The list-screen pattern's own pieces: the scroll bounds and press-and-hold scrolling on
// the headless backend's clock.
#include "screens/list_screen.h"

#include <vector>

#include "planning_dialog_fixture.h"

namespace {

TEST(ListScreenPieces, MaxFirstRowBringsTheLastEntryIntoTheBottomRow)
{
    struct Case {
        int count, rows, capacity, want;
    };
    for (const Case c : {Case{0, 17, 2000, 0}, Case{17, 17, 2000, 0}, Case{18, 17, 2000, 1}, Case{2000, 17, 2000, 1983},
                         Case{5000, 17, 2000, 1983}, Case{32, 16, 32, 16}, Case{691, 15, 691, 676}}) {
        EXPECT_EQ(list_max_first_row(c.count, c.rows, c.capacity), c.want) << c.count << " in " << c.rows;
    }
}

class PressAndHoldTest : public ScreenShellTest {
protected:
    void SetUp() override
    {
        ScreenShellTest::SetUp();
        backend.virtual_clock().set_auto_step(0);
        start = backend.virtual_clock().peek();
    }

    // Runs the loop from `top` and answers the clock's time (from the start) at each step.
    std::vector<uint32_t> hold(int& top, int hi, int right, HoldScroll h = {17, 50})
    {
        std::vector<uint32_t> steps;
        s().right_button_pressed = right;
        press_and_hold_scroll(s(), top, 0, hi, 1, h, {100, 100}, [&] {
            EXPECT_TRUE(backend.captured());
            steps.push_back(backend.virtual_clock().peek() - start);
        });
        EXPECT_FALSE(backend.captured());
        return steps;
    }

    uint32_t start = 0;
};

TEST_F(PressAndHoldTest, TheLeftButtonStepsAtOnceThenAfter200And150ThenEvery100)
{
    int top = 0;
    backend.script().at(start + 600).release(plat::MouseButton::left);
    EXPECT_EQ(hold(top, 100, 0), (std::vector<uint32_t>{0, 200, 350, 450, 550}));
    EXPECT_EQ(top, 5);

    // The unit report's pace: 5 ms shorter per step.
    top = 0;
    start = backend.virtual_clock().peek();
    backend.script().at(start + 500).release(plat::MouseButton::left);
    EXPECT_EQ(hold(top, 100, 0, {1, 5}), (std::vector<uint32_t>{0, 200, 395}));

    // At the end of the list nothing moves and nothing is redrawn.
    top = 3;
    start = backend.virtual_clock().peek();
    backend.script().at(start + 300).release(plat::MouseButton::left);
    EXPECT_TRUE(hold(top, 3, 0).empty());
    EXPECT_EQ(top, 3);
}

TEST_F(PressAndHoldTest, TheRightButtonMovesAPageUntilItIsReleased)
{
    int top = 0;
    backend.script().at(start + 250).release(plat::MouseButton::right);
    EXPECT_EQ(hold(top, 1983, 1), (std::vector<uint32_t>{0, 200}));
    EXPECT_EQ(top, 34);
    // A page never passes the end.
    top = 1980;
    start = backend.virtual_clock().peek();
    backend.script().at(start + 100).release(plat::MouseButton::right);
    EXPECT_EQ(hold(top, 1983, 1).size(), 1u);
    EXPECT_EQ(top, 1983);
}

TEST_F(PressAndHoldTest, AReleaseAlreadyQueuedMeansNoStep)
{
    int top = 0;
    backend.queue().post(plat::msg::left_button_up);
    EXPECT_TRUE(hold(top, 100, 0).empty());
    EXPECT_EQ(top, 0);
    plat::Msg m;
    EXPECT_FALSE(backend.queue().peek(m, plat::msg::left_button_up, plat::msg::left_button_up, false));
}

}  // namespace
