// The news list as the rules post it (order, the 500 kept, the cut, the "debug" filter) and
// the news summary's first line, scrolling and press-and-hold.
#include "game_flow_fixture.h"
#include "screens/news_summary.h"
#include "world/calendar.h"
#include "world/news.h"

namespace {

class NewsSummaryTest : public GameFlowTest {
protected:
    static plat::Point button(int i)
    {
        const plat::Point o = box(612, 412);
        return {o.x + 250 + 37 * i + 12, o.y + 344 + 12};
    }
    std::string line(int i) const { return std::string(field_text(w.news_lines[i].text)); }
    plat::CursorId cursor() const { return backend.cursor_history().back(); }
    // How often the list was presented (each scroll step presents it once).
    int list_presents() const
    {
        const plat::Point o = box(612, 412);
        int n = 0;
        for (const plat::PresentRecord& p : backend.presents())
            n += p.rect == plat::Rect::xywh(o.x + 8, o.y + 27, 596, 304);
        return n;
    }
    void post(int n)
    {
        for (int i = 0; i < n; ++i)
            add_news_line(w, ("News " + std::to_string(i)).c_str());
    }
};

TEST_F(NewsSummaryTest, TheListKeepsTheNewest500DatedAndCut)
{
    clear_news(w);
    post(501);
    const std::string date(get_turn_date_text(w, w.current_turn(), 0));
    EXPECT_EQ(w.news_count, 500);
    EXPECT_EQ(line(0), date + ": News 1");
    EXPECT_EQ(line(499), date + ": News 500");
    EXPECT_EQ(news_summary_first_top(w), 484);

    const std::string seventy(70, 'm');
    add_news_line(w, seventy.c_str());
    EXPECT_EQ(line(499), date + ": " + std::string(60, 'm') + "...");

    const struct {
        const char* message;
        bool posted;
    } filter[] = {{"Debug x", false}, {"has DEBUGGER", false}, {"de bug", true}, {"Harrow taken.", true}};
    for (const auto& f : filter) {
        add_news_line(w, f.message);
        EXPECT_EQ(line(499) == date + ": " + f.message, f.posted) << f.message;
    }
}

TEST_F(NewsSummaryTest, TheScreenOpensAtTheNewestAndScrollsOnlyWhereThereIsMore)
{
    // Ten lines: neither button moves the list.
    clear_news(w);
    post(10);
    plat::CursorId up{}, down{};
    plat::Surface before, after;
    play({[&] { hover(button(0)); }, [&] { up = cursor(), hover(button(1)); },
          [&] { down = cursor(), before = snapshot(), hold(button(1)); },
          [&] { after = snapshot(), click(button(2)); }});
    show_news_summary(s());
    EXPECT_EQ(up, plat::CursorId::null_pointer);
    EXPECT_EQ(down, plat::CursorId::null_pointer);
    EXPECT_EQ(after.px, before.px);

    // 100 lines open at the newest 16: only older news lies above.
    post(90);
    play({[&] { hover(button(0)); }, [&] { up = cursor(), hover(button(1)); },
          [&] { down = cursor(), type(plat::key::escape); }});
    show_news_summary(s());
    EXPECT_EQ(up, plat::CursorId::finger);
    EXPECT_EQ(down, plat::CursorId::null_pointer);
}

TEST_F(NewsSummaryTest, HoldingAScrollButtonStepsFasterUntilItComesUp)
{
    clear_news(w);
    post(100);
    const plat::Point up = button(0);
    // Held for a second: steps at 0, 200, 395, 585, 770 and 950 ms. A right click pages.
    const int presents = list_presents();
    int held = 0;
    at_time(30, [&] {
        const uint32_t now = backend.virtual_clock().peek();
        backend.script().at(now + 5).move(up.x, up.y).press(plat::MouseButton::left);
        backend.script().at(now + 1005).release(plat::MouseButton::left);
    });
    at_time(1200, [&] { held = list_presents() - presents, hold(up, plat::MouseButton::right); });
    at_time(1300, [&] { type(plat::key::escape); });
    show_news_summary(s());
    EXPECT_EQ(held, 6);
    EXPECT_EQ(list_presents() - presents, 7);
    EXPECT_FALSE(backend.captured());
}

}  // namespace
