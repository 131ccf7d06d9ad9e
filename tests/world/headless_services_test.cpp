/*
 * Checks a services object that works without a user interface. In strict mode a question with no
 * scripted answer throws, while in quiet mode it gets a default; boxes and notifications are
 * recorded for the test to inspect. The last test covers the free functions that pass calls on to
 * whichever object is installed.
 */
#include <gtest/gtest.h>

#include "world/headless_services.h"

TEST(HeadlessServices, StrictBoxesAnswerFromTheScriptOrThrow)
{
    HeadlessServices s(true);
    s.answer_box(2, "WRITE ERROR");
    EXPECT_EQ(s.show_message_box("WRITE ERROR", "Could not write|to file.", "Continue", "Quit", "", ""), 2);
    EXPECT_THROW(s.show_message_box("Deployment", "x", "Continue", "", "", ""), UnscriptedPrompt);
    s.answer_box(1, "Other");
    // The queued answer is meant for the title Other, so a box titled Deployment cannot use it.
    EXPECT_THROW(s.show_message_box("Deployment", "x", "Continue", "", "", ""), UnscriptedPrompt);
    // A box is recorded before the throw, so the two unanswered ones count as well.
    EXPECT_EQ(s.boxes.size(), 3u);

    s.answer_number(5000);
    // A scripted number is still held to the range: 5000 becomes 1800.
    EXPECT_EQ(s.prompt_for_number("T", "P", 1, 10, 1800), 1800);
    EXPECT_THROW(s.prompt_for_number("T", "P", 1, 10, 1800), UnscriptedPrompt);
    EXPECT_THROW(s.choose_open_file({}), UnscriptedPrompt);
    EXPECT_THROW(s.fatal_exit("-ERROR-", "Parent Unit Error", 3), FatalExit);
    EXPECT_EQ(s.count_asked("show_message_box"), 3);
}

TEST(HeadlessServices, QuietModeAnswersDefaultsAndRecordsNotifications)
{
    HeadlessServices s(false);
    EXPECT_EQ(s.show_message_box("A", "b", "One", "Two", "", ""), 1);
    // The default of 5 lies below the minimum and is raised to 10.
    EXPECT_EQ(s.prompt_for_number("T", "P", 5, 10, 20), 10);
    EXPECT_EQ(s.choose_save_file({}), "");
    s.notify(RedrawHex{3, 4, 1, 0});
    s.notify(PlaySound{"explosion1", 0});
    s.notify(RedrawHex{5, 6, 0, 0});
    EXPECT_TRUE(s.saw(RedrawHex{3, 4, 1, 0}));
    EXPECT_FALSE(s.saw(RedrawHex{3, 4, 0, 0}));
    EXPECT_EQ(s.count<RedrawHex>(), 2);
    EXPECT_EQ(s.last<RedrawHex>(), (RedrawHex{5, 6, 0, 0}));
    EXPECT_FALSE(s.last<WindowTitle>());
    EXPECT_EQ(describe(PlaySound{"explosion1", 0}), "PlaySound \"explosion1\" 0");
    s.clear();
    EXPECT_TRUE(s.notes.empty());
    EXPECT_TRUE(s.boxes.empty());
}

TEST(HeadlessServices, TheSeamRoutesToWhatIsInstalledAndMutes)
{
    HeadlessServices s(true);
    notify(BusyCursor{1});  // nothing installed: dropped
    install_services(&s);
    notify(BusyCursor{1});
    {
        NotificationMute outer;
        {
            NotificationMute inner;
            notify(RedrawScreen{});
        }
        // The inner mute has ended but the outer one still holds, so this is dropped too.
        notify(RedrawScreen{});
    }
    notify(BusyCursor{0});
    EXPECT_EQ(s.notes, (std::vector<Notification>{BusyCursor{1}, BusyCursor{0}}));
    s.answer_box(3);
    EXPECT_EQ(decisions().show_message_box("T", "x", "A", "B", "C", ""), 3);
    EXPECT_THROW(fatal_exit("T", "x", 2), FatalExit);
    // s is local to this test, so it must be uninstalled before it is destroyed.
    install_services(nullptr);
    EXPECT_EQ(decisions().show_message_box("T", "x", "A", "B", "", ""), 1) << "the quiet default";
    EXPECT_THROW(fatal_exit("T", "x", 2), FatalExit);
    EXPECT_EQ(s.notes.size(), 2u);
}
