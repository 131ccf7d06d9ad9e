// The game options: which rows change during a game and in the editor, the opponent's
// settings cycling round, and the values reaching the game and the configuration.
#include "game_flow_fixture.h"
#include "screens/game_options.h"

namespace {

// Runs the options screen against scripted mouse and key input, then checks the world's option
// values. Each test queues its input first, because show_game_options returns only once a queued
// exit click or Esc has closed the screen. The fixture's starting values make each change visible,
// and the click helpers aim at rows measured from the box's corner.
class GameOptionsTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        // Every rule starts at 1, so a click that gets through shows as 0.
        for (int32_t& o : w.game_options)
            o = 1;
        w.po_intelligence = 1;
        w.po_handicap = 2;
    }
    // The box's corner is (216, 177), so row 0 is clicked at (500, 219) and each further row 17
    // pixels lower.
    static plat::Point rule(int i) { return {o.x + 216 + 68, o.y + 34 + 17 * i + 8}; }
    static plat::Point opponent(int j) { return {o.x + 216 + 68, o.y + 160 + 17 * j + 8}; }
    static plat::Point exit_button() { return {o.x + 165 + 12, o.y + 208 + 12}; }
    // Gives the latest cursor set, so a step must hover first and read it in the next step, once
    // the scripted move has run.
    plat::CursorId cursor() const { return backend.cursor_history().back(); }
    static constexpr plat::Point o = box(368, 245);
};

TEST_F(GameOptionsTest, DuringAGameOnlyDetailedCombatReportsAndTheOpponentChange)
{
    const int beeps = backend.beeps();
    plat::CursorId locked{}, open{};
    play({[&] { hover(rule(OPTION_FOG_OF_WAR)); }, [&] { locked = cursor(), click(rule(OPTION_FOG_OF_WAR)); },
          [&] { hover(rule(OPTION_DETAILED_COMBAT_REPORTS)); },
          [&] { open = cursor(), click(rule(OPTION_DETAILED_COMBAT_REPORTS)); },
          [&] { click(opponent(OPPONENT_INTELLIGENCE_ROW)); }, [&] { click(opponent(OPPONENT_HANDICAP_ROW)); },
          [&] { click(rule(OPTION_COMMAND_CONTROL), plat::MouseButton::right); },  // the right button does nothing
          [&] { click(exit_button()); }});
    show_game_options(s(), 0);
    EXPECT_EQ(w.game_options[OPTION_FOG_OF_WAR], 1);
    EXPECT_EQ(w.game_options[OPTION_COMMAND_CONTROL], 1);
    // One beep in all: the locked row's left click makes it, and the right click adds none.
    EXPECT_EQ(backend.beeps(), beeps + 1);
    EXPECT_EQ(locked, plat::CursorId::null_pointer);  // a message, but no help and no finger
    EXPECT_EQ(open, plat::CursorId::finger);
    EXPECT_EQ(w.game_options[OPTION_DETAILED_COMBAT_REPORTS], 0);
    EXPECT_EQ(w.po_intelligence, 2);
    EXPECT_EQ(w.po_handicap, 3);
    // The configuration carries them to the next start.
    EXPECT_EQ(s().config.game_options[OPTION_DETAILED_COMBAT_REPORTS], 0);
    EXPECT_EQ(s().config.po_intelligence, 2);
    EXPECT_EQ(s().config.po_handicap, 3);
}

TEST_F(GameOptionsTest, OutsideAGameOrEditableEveryRuleChangesAndTheOpponentRowsWrap)
{
    for (const auto& [mode, editable] : {std::pair{PROGRAM_MODE_MAP_EDITOR, 0}, std::pair{PROGRAM_MODE_GAME, 1}}) {
        game_settings().program_mode = mode;
        // The row index is captured by value because the click runs later, inside
        // show_game_options, when the loop variable is gone.
        for (int i = 0; i < GAME_OPTION_COUNT; ++i)
            at_time(30 + 30 * uint32_t(i), [&, i] { click(rule(i)); });
        // Five clicks bring the handicap full circle, from 2 through 3 and back to 2.
        for (int k = 0; k < 5; ++k)
            at_time(210 + 30 * uint32_t(k), [&] { click(opponent(OPPONENT_HANDICAP_ROW)); });
        for (int k = 0; k < 3; ++k)
            at_time(360 + 30 * uint32_t(k), [&] { click(opponent(OPPONENT_INTELLIGENCE_ROW)); });
        // Esc comes after the last click, queued for 420.
        at_time(460, [&] { type(plat::key::escape); });
        show_game_options(s(), editable);
        for (int i = 0; i < GAME_OPTION_COUNT; ++i)
            EXPECT_EQ(w.game_options[i], 0) << i;
        EXPECT_EQ(w.po_handicap, 2);
        EXPECT_EQ(w.po_intelligence, 1);
        // Back to 1 for the second pass; the opponent's settings have already wrapped to their
        // starting values.
        for (int32_t& v : w.game_options)
            v = 1;
    }
    EXPECT_EQ(get_opponent_setting_name(w, OPPONENT_HANDICAP_ROW), "None");
    w.po_handicap = 9;  // a damaged value names the nearest setting
    EXPECT_EQ(get_opponent_setting_name(w, OPPONENT_HANDICAP_ROW), "Computer +2");
}

}  // namespace
