// The situation briefing's verdict at each threshold, the balance as each force sees it and
// the lines the world's tables and the rules give.
#include "game_flow_fixture.h"
#include "rules/event_engine.h"
#include "screens/situation_briefing.h"

namespace {

TEST(VictoryLevel, TheVerdictFollowsFiveTimesTheBalanceOverTheHeldValues)
{
    // Each row fits 5 * balance / (held + 1), cut toward zero: {3, 4} gives 15 / 5 = 3, {1, 5}
    // gives 5 / 6 = 0, and {-1, 1} gives -5 / 2 = -2, not -3. The added one keeps a held value of
    // 0 from dividing by zero. Verdicts change at 1, 2 and 3 on either side of the draw. The
    // INT32_MAX row needs the 64-bit level, since five times that balance does not fit in 32 bits.
    const struct {
        int balance, held;
        int64_t level;
        const char* verdict;
    } cases[] = {
        {1, 0, 5, "This is an overwhelming victory."},
        {3, 4, 3, "This is an overwhelming victory."},
        {2, 4, 2, "This is a significant victory."},
        {1, 4, 1, "This is a marginal victory."},
        {0, 0, 0, "This is a draw."},
        {1, 5, 0, "This is a draw."},
        {-1, 4, -1, "This is a marginal defeat."},
        {-1, 1, -2, "This is a significant defeat."},
        {-3, 4, -3, "This is an overwhelming defeat."},
        {-100, 9, -50, "This is an overwhelming defeat."},
        {INT32_MAX, 0, int64_t(INT32_MAX) * 5, "This is an overwhelming victory."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_victory_level(c.balance, c.held), c.level) << c.balance << " " << c.held;
        EXPECT_STREQ(get_victory_verdict(c.level), c.verdict) << c.balance << " " << c.held;
    }
}

class SituationBriefingTest : public GameFlowTest {};

TEST_F(SituationBriefingTest, EachForceSeesTheBalanceFromItsSide)
{
    w.victory_points[0] = 2;
    w.victory_points[1] = 5;
    const int b = get_victory_balance(w);
    // A zero balance equals its own negation, so the sign checks below would prove nothing without
    // this.
    ASSERT_GT(b, 0);
    w.current_force = 0;
    EXPECT_EQ(get_victory_balance_of(w, 0), -b);
    EXPECT_EQ(get_situation_lines(w)[19],
              "Our victory level is " + std::to_string(-b) + ". " + get_victory_level_text(w, 0));
    w.current_force = 1;
    EXPECT_EQ(get_victory_balance_of(w, 1), b);
    EXPECT_EQ(get_situation_lines(w)[19],
              "Our victory level is " + std::to_string(b) + ". " + get_victory_level_text(w, 1));
    EXPECT_NE(get_victory_level_text(w, 0), get_victory_level_text(w, 1));
}

TEST_F(SituationBriefingTest, TheLinesComeFromTheForcesTablesAndTheRules)
{
    w.current_force = 1;
    // Turns are stored from zero: 2 is shown as turn 3, and the turns 2 to 11, the current one
    // included, leave 10 remaining.
    w.calendar.current_turn = 2;
    w.calendar.last_turn = 11;
    w.nuclear_attacks[1][0] = 0;  // no allowance: not using atom bombs, even after one was dropped
    w.nuclear_attacks[1][1] = 1;
    w.nuclear_used[1] = 1;
    w.nuclear_used[0] = 1;
    w.chemicals_used[0] = 1;
    // Interdiction is read from the other force's entry, since it is force 0 that hampers the
    // supply of force 1.
    w.theater_interdiction[0] = 40;
    w.air_transport[1] = {30, 12};
    w.theater_recon[1] = 35;
    auto lines = get_situation_lines(w);
    // The fifteenth character is the space after the digit, so a turn such as 30 would not match.
    EXPECT_EQ(lines[1].substr(0, 15), "This is turn 3 ");
    EXPECT_EQ(lines[3], "Approximate turns remaining: 10.");
    EXPECT_EQ(lines[7], "Enemy interdiction reduces our supply capability by 50%");
    EXPECT_EQ(lines[9], "Our forces are not using gas.");
    EXPECT_EQ(lines[10], "Enemy forces are using gas.");
    EXPECT_EQ(lines[11], "Our forces are not using atom bombs.");
    EXPECT_EQ(lines[12], "Enemy forces are using atom bombs.");
    EXPECT_EQ(lines[13], "Our theater reconnaissance capability is 35%");
    EXPECT_EQ(lines[14], "Our air transport capacity is 12/30.");
    // A nonzero allowance replaces the usage sentence with the stockpile count.
    w.nuclear_attacks[1][0] = 2;
    EXPECT_EQ(get_situation_lines(w)[11], "Our atomic bomb stockpile: 1/2.");
    // The screen shows them and leaves by its exit button.
    const plat::Point o = box(612, 412);
    // The click is scripted first because the next call returns only once the screen has been
    // left.
    play({[&] { click({o.x + 293 + 12, o.y + 344 + 12}); }});
    show_situation_briefing(s());
    EXPECT_EQ(loop_state().dialog_open, 0);
}

}  // namespace
