// The briefing viewer and the end of the scenario: the outcome text the victory selects,
// the caution shown once, and an empty text without scrolling.
#include "game_flow_fixture.h"
#include "rules/event_engine.h"
#include "screens/briefing_viewer.h"

namespace {

// Gives the three outcomes different texts, so the pixels of a shown box tell which outcome was
// picked.
class BriefingViewerTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        const char* texts[3] = {"The first force holds the river.", "The second force breaks through.",
                                "Neither side gains the day."};
        for (int i = 0; i < 3; ++i)
            set_field_text(w.header.outcome_text[i], texts[i]);
        // At 2 no caution goes before a text; a test that wants the caution sets 0 itself.
        w.header.complete = 2;
    }
    static plat::Point button(int i)
    {
        // Buttons stand 37 pixels apart and the point lies 12 inside: button 2 is at 250 + 74 + 12
        // = 336 across and 356 down from the box's corner.
        const plat::Point o = box(612, 412);
        return {o.x + 250 + 37 * i + 12, o.y + 344 + 12};
    }
    // The box as it shows the text, and left by Esc.
    plat::Surface shown_by(const std::function<void()>& open)
    {
        plat::Surface shown;
        // Queued before open() is called, because open() returns only once the box has closed. The
        // picture must be taken before Esc is typed.
        play({[&] { shown = snapshot(), type(plat::key::escape); }});
        open();
        return shown;
    }
    plat::CursorId cursor() const { return backend.cursor_history().back(); }
};

TEST_F(BriefingViewerTest, TheEndOfTheScenarioShowsTheOutcomeOfTheVictory)
{
    // By victory points: force 1 ahead, force 2 ahead, even.
    const struct {
        int points0, points1, outcome;
    } cases[] = {{10, 0, 0}, {0, 10, 1}, {0, 0, 2}};
    for (const auto& c : cases) {
        w.victory_points[0] = c.points0;
        w.victory_points[1] = c.points1;
        ASSERT_EQ(get_victory_outcome(w), c.outcome);
        // The reference box has the same title, so the pixels match only if title and text are
        // both right.
        const plat::Surface end = shown_by([&] { show_end_of_scenario(s()); });
        const plat::Surface expected =
            shown_by([&] { show_briefing_text(s(), field_text(w.header.outcome_text[c.outcome]), "END OF SCENARIO"); });
        EXPECT_EQ(end.px, expected.px) << c.outcome;
    }
    EXPECT_EQ(get_outcome_text(w, 7), get_outcome_text(w, 2));  // a damaged outcome reads as the draw
    EXPECT_EQ(get_outcome_text(w, -1), get_outcome_text(w, 2));
}

TEST_F(BriefingViewerTest, AnIncompleteScenariosBriefingShowsTheCautionOnceOnEveryOpening)
{
    set_field_text(w.header.briefing, "Hold the ford.");
    w.header.complete = 0;
    const plat::Surface first = shown_by([&] { show_scenario_briefing(s()); });
    const plat::Surface second = shown_by([&] { show_scenario_briefing(s()); });
    // A caution written into the stored text would show twice on the second opening and change the
    // pixels.
    EXPECT_EQ(first.px, second.px);
    EXPECT_EQ(std::string(field_text(w.header.briefing)), "Hold the ford.");
    w.header.complete = 2;
    // Without this, the two equal pictures above could both simply lack the caution.
    EXPECT_NE(shown_by([&] { show_scenario_briefing(s()); }).px, first.px);
}

TEST_F(BriefingViewerTest, AnEmptyTextGivesNeitherScrollButtonAnything)
{
    plat::CursorId up{}, down{}, exit{};
    // Each step reads the cursor left by the hover of the step before, then moves on; the last
    // click closes the box.
    play({[&] { hover(button(0)); }, [&] { up = cursor(), hover(button(1)); },
          [&] { down = cursor(), hover(button(2)); }, [&] { exit = cursor(), click(button(2)); }});
    show_briefing_text(s(), "", "END OF SCENARIO");
    EXPECT_EQ(up, plat::CursorId::null_pointer);
    EXPECT_EQ(down, plat::CursorId::null_pointer);
    EXPECT_EQ(exit, plat::CursorId::finger);

    // Thirty lines and the empty one after the last CR LF make 31, more than the 15 rows, so there
    // is something to scroll down to.
    std::string long_text;
    for (int i = 0; i < 30; ++i)
        long_text += "Line " + std::to_string(i) + "\r\n";
    play({[&] { hover(button(1)); }, [&] { down = cursor(), type(plat::key::escape); }});
    show_briefing_text(s(), long_text, "SCENARIO BRIEFING");
    EXPECT_EQ(down, plat::CursorId::finger);
}

}  // namespace
