/*
 * Checks how modal screens nest and end, and how dialog boxes are placed and their backdrops kept.
 * begin_modal_loop first clears away a stale marker, then run_screen_loop feeds messages to a
 * handler until a marker, a command or a resize ends it. A marker is used up by the loop it
 * closes, whereas a command stays queued, so it ends the enclosing loops as well and is carried
 * out by the window procedure afterwards.
 */
#include <gtest/gtest.h>

#include "shell/message_box.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell_fixture.h"

namespace {

using plat::Msg;
namespace msg = plat::msg;

struct ModalTest : ShellTest {
    void SetUp() override { bring_up(); }
    plat::MessageQueue& q() { return backend.queue(); }
};

TEST_F(ModalTest, MarkersEndNestedScreensInnermostFirstAndACommandEndsThemAllThenRunsOnce)
{
    std::vector<std::string> order;
    auto inner = [&](bool by_command) {
        // Has to come before the posts below: it discards markers already in the queue, so a
        // marker posted earlier would be lost and the loop would not end.
        begin_modal_loop(s);
        if (by_command) {
            q().post(msg::command, 40047);  // Location Grid: Visible
        } else {
            // Two markers for two loops: the first closes the inner screen, the second is left for
            // the outer one.
            q().post(screen_marker);
            q().post(screen_marker);
        }
        order.push_back(run_screen_loop(s, [](const Msg&) {}) == ScreenEnd::closed ? "inner closed" : "inner out");
    };
    for (bool by_command : {false, true}) {
        order.clear();
        backend.script().after(10).text(by_command ? "c" : "m");
        begin_modal_loop(s);
        const ScreenEnd outer = run_screen_loop(s, [&](const Msg& m) {
            // The inner screen runs inside the outer one's handler, so its result is recorded
            // first.
            if (m.id == msg::character)
                inner(m.wparam == 'c');
        });
        order.push_back(outer == ScreenEnd::closed ? "outer closed" : "outer out");
        if (!by_command) {
            EXPECT_EQ(order, (std::vector<std::string>{"inner closed", "outer closed"}));
            continue;
        }
        EXPECT_EQ(order, (std::vector<std::string>{"inner out", "outer out"}));
        // Both loops have ended but the command is still pending. It takes effect only in drain,
        // and the single refresh shows that it ran once.
        EXPECT_EQ(view_settings().grid_view, 0);
        drain();
        EXPECT_EQ(view_settings().grid_view, 1);
        EXPECT_EQ(svc.count<RefreshMapView>(), 1);
    }
}

TEST_F(ModalTest, ALeftoverMarkerDoesNotCloseANewScreenAndOtherMessagesAheadOfItSurvive)
{
    std::vector<uint32_t> dispatched;
    // Notes each message id before passing the message on, so the test can tell what was
    // dispatched while the screen was open.
    q().set_window_proc([&](const Msg& m) {
        dispatched.push_back(m.id);
        return main_window_proc(s, m);
    });
    q().post(msg::user + 2);
    q().post(msg::command, 40047);
    // Queued behind two other messages, so clearing it must reach past them without dropping them.
    q().post(screen_marker);
    q().set_timer(7, 5);
    begin_modal_loop(s);
    Msg m;
    EXPECT_TRUE(q().peek(m, msg::user + 2, msg::user + 2, false));
    EXPECT_TRUE(q().peek(m, msg::command, msg::command, false));
    q().peek(m, msg::command, msg::command, true);  // the screen below would have ended here
    bool keyed = false;
    // If the stale marker had survived, the loop would end before this key arrives and keyed would
    // stay false.
    backend.script().after(40).text("k");
    const ScreenEnd end = run_screen_loop(s, [&](const Msg& k) {
        if (k.id == msg::character) {
            keyed = true;
            close_screen(s);
        }
    });
    EXPECT_EQ(end, ScreenEnd::closed);
    EXPECT_TRUE(keyed);
    EXPECT_NE(std::find(dispatched.begin(), dispatched.end(), msg::user + 2), dispatched.end());
    EXPECT_NE(std::find(dispatched.begin(), dispatched.end(), msg::timer), dispatched.end());
}

TEST_F(ModalTest, AResizeEndsTheScreenWithoutRestoringTheBackdrop)
{
    const plat::Surface before = snapshot();
    backend.script().after(20).resize(760, 560);
    EXPECT_EQ(show_message_box(s, "TITLE", "One line", "Continue"), BOX_ABORTED);
    EXPECT_EQ(s.modal_loop_active, 0);
    const MessageBoxGeometry g = message_box_geometry({800, 600}, "One line", {"Continue"});
    // 80 across is the middle of the 160 pixel box, a spot that the box has painted over.
    EXPECT_NE(s.display->back_buffer.at(g.x + 80, g.y + 3), before.at(g.x + 80, g.y + 3));  // the box is still there
    drain();  // the window procedure lays the screen out again
    EXPECT_EQ(s.layout.client_size, (plat::Size{760, 560}));
    // Shrinking the window moves the layout but leaves the back buffer at its earlier size.
    EXPECT_EQ(s.display->back_buffer_size, (plat::Size{800, 600}));
    EXPECT_EQ(s.layout.status_panel, plat::Rect::xywh(8, 520, 744, 32));
}

TEST_F(ModalTest, DialogBoxesAreSizedCentredAndWarpTheMouseToTheirButtonRow)
{
    struct Case {
        std::string title;
        int w, h, status, want_w, want_h;
        plat::Point warp;
    };
    const std::string t79(79, 'T');
    // A title needs 8 pixels a character plus 16: 79 characters would take 648 and are held to
    // 640, while 12 widen a box of 20 to 112. The height stays between 40 and 480. The mouse goes
    // 25 above the bottom edge, or 60 above it in the case with a status height of 40.
    const Case cases[] = {
        {"SHORT", 300, 200, 0, 300, 200, {400, 300 + 100 - 25}},
        {t79, 300, 200, 0, 640, 200, {400, 375}},
        {"A WIDE TITLE", 20, 10, 0, 8 * 12 + 16, 40, {400, 280 + 40 - 25}},
        {"TALL", 612, 900, 40, 612, 480, {400, 60 + 480 - 20 - 32 - 8}},
    };
    for (const Case& c : cases) {
        // Copies, because open_dialog_box writes the final position and size back into them.
        int x = 0, y = 0, w = c.w, h = c.h;
        // Sets both the backend and the shell to the wait cursor, so the arrow found later must
        // come from the call.
        backend.input().set_cursor(plat::CursorId::wait);
        s.current_cursor = plat::CursorId::wait;
        open_dialog_box(s, c.title, x, y, w, h, c.status, 1, 1, 1);
        EXPECT_EQ(w, c.want_w) << c.title;
        EXPECT_EQ(h, c.want_h) << c.title;
        EXPECT_EQ(x, (800 - w) / 2);
        EXPECT_EQ(y, (600 - h) / 2);
        EXPECT_EQ(backend.warps().back(), c.warp) << c.title;
        EXPECT_EQ(s.display->mouse_position, c.warp);
        EXPECT_EQ(s.current_cursor, plat::CursorId::arrow);
        EXPECT_EQ(s.display->dialog_rect[2], w);
    }
}

TEST_F(ModalTest, TheBackdropCoversBoxesUpTo640By480)
{
    const plat::Surface before = snapshot();
    // 80, 60 is where a centred 640 x 480 box starts on the 800 x 600 screen.
    save_backdrop(s, 80, 60);
    plat::fill_rect(s.display->back_buffer, plat::Rect::xywh(80, 60, 640, 480), 0x123456);
    {
        // Puts the outer box's saved backdrop back when the block ends, so the block must close
        // before restore_backdrop runs.
        BackdropKeeper keep(s);
        save_backdrop(s, 0, 0);  // a box above it saves its own
    }
    restore_backdrop(s);
    EXPECT_EQ(s.display->back_buffer.px, before.px);
}

}  // namespace
