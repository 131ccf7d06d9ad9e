#include <gtest/gtest.h>

#include "world/headless_services.h"

TEST(HeadlessServices, StrictBoxesAnswerFromTheScriptOrThrow)
{
    HeadlessServices s(true);
    s.answer_box(2, "WRITE ERROR");
    EXPECT_EQ(s.show_message_box("WRITE ERROR", "Could not write|to file.", "Continue", "Quit", "", ""), 2);
    EXPECT_THROW(s.show_message_box("Deployment", "x", "Continue", "", "", ""), UnscriptedPrompt);
    s.answer_box(1, "Other");
    EXPECT_THROW(s.show_message_box("Deployment", "x", "Continue", "", "", ""), UnscriptedPrompt);
    EXPECT_EQ(s.boxes.size(), 3u);

    s.answer_number(5000);
    EXPECT_EQ(s.prompt_for_number("T", "P", 1, 10, 1800), 1800);
    EXPECT_THROW(s.prompt_for_number("T", "P", 1, 10, 1800), UnscriptedPrompt);
    EXPECT_THROW(s.choose_open_file({}), UnscriptedPrompt);
    EXPECT_THROW(s.fatal_exit("-ERROR-", "Parent Unit Error", 3), FatalExit);
}

TEST(HeadlessServices, QuietModeAnswersDefaultsAndRecordsCalls)
{
    HeadlessServices s(false);
    EXPECT_EQ(s.show_message_box("A", "b", "One", "Two", "", ""), 1);
    EXPECT_EQ(s.prompt_for_number("T", "P", 5, 10, 20), 10);
    EXPECT_EQ(s.choose_save_file({}), "");
    s.redraw_hex(3, 4, 1, 0);
    s.play_sound("explosion1", 0);
    EXPECT_TRUE(s.called("redraw_hex 3 4 1 0"));
    EXPECT_EQ(s.count("play_sound explosion1"), 1);
}
