/*
 * Drives the SDL backend, its menu bar, the windowless message box and the text dialog against an
 * X server, with xdotool sending the pointer and key input. Each test starts the session first and
 * is skipped if that fails. Where a modal call holds the test's thread, input comes from a queue
 * timer that runs inside the modal loop, or from a second thread for the message box, which has no
 * backend. Points go through client_to_screen before they reach xdotool, and colours are read back
 * from screenshots of the root window.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/menu.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_message_box.h"
#include "platform/text_dialog.h"
#include "test_tools.h"
#include "x_server.h"

extern char** environ;

namespace plat {
namespace {

using plat::testing::find_tool;
using plat::testing::read_bytes;
using plat::testing::run_tool;
using plat::testing::TempDir;
using plat::testing::XServer;

// Pumps for up to two seconds of real time until a message with this id arrives.
std::optional<Msg> wait_for(Backend& b, uint32_t id)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        Msg m;
        // Messages with other ids are taken off the queue and lost, so a test has to wait for its
        // messages in the order they arrive.
        while (b.queue().peek(m, 0, 0, true)) {
            // Validation comes before the id is compared, so a caller that waits for paint also
            // gets a validated window.
            if (m.id == msg::paint)
                b.queue().validate();
            if (m.id == id)
                return m;
        }
        b.wait(20);
    }
    // An empty result means the two seconds ran out.
    return std::nullopt;
}

// The real window at (50, 60) with a menu strip of `menu` rows, mapped, exposed and filled
// dark blue on the screen.
std::unique_ptr<Backend> open_filled_window(int menu, std::string* error)
{
    // SDL picks its video driver when video starts, so this must be set before the backend is
    // created.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto b = create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, menu}, error);
    // The null pointer goes back to the test, which asserts on it and prints the error text.
    if (!b)
        return b;
    Placement p;
    // The strip is part of the placed height: 434 client rows and a menu of 20 give 454.
    p.normal = Rect::xywh(50, 60, 632, 434 + menu);
    b->window().set_placement(p);
    // The result is dropped, so without a paint message the fill still happens after two seconds.
    wait_for(*b, msg::paint);
    fill_rect(b->window().front(), b->window().front().bounds(), 0x203040);
    const Rect all = b->window().front().bounds();
    b->window().present(&all, 1);
    return b;
}

// Checks the mapping both ways: a client point is turned into a screen point, clicked there, and
// must come back in the message as the same client point.
TEST(RealWindow, ClickFromXdotoolArrivesAtClientCoordinatesAndPresentIsOnScreen)
{
    XServer x;
    if (const std::string why = start_x_session(x, false); !why.empty())
        GTEST_SKIP() << why;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    constexpr int menu = 20;
    std::string error;
    auto b = create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, menu}, &error);
    ASSERT_TRUE(b) << error;
    Placement p;
    p.normal = Rect::xywh(50, 60, 632, 434 + menu);
    b->window().set_placement(p);
    wait_for(*b, msg::paint);  // mapped and exposed

    fill_rect(b->window().front(), b->window().front().bounds(), 0x2040C0);
    const Rect all = b->window().front().bounds();
    b->window().present(&all, 1);

    const Point screen = b->window().client_to_screen({100, 120});
    // The window's corner and the strip are added: 50 + 100 = 150 and 60 + 20 + 120 = 200.
    EXPECT_EQ(screen, (Point{150, 60 + menu + 120}));
    ASSERT_EQ(run_tool("xdotool", {"mousemove", std::to_string(screen.x), std::to_string(screen.y)}), 0);
    ASSERT_TRUE(wait_for(*b, msg::mouse_move));  // a click right as the pointer enters may be taken as focus
    ASSERT_EQ(run_tool("xdotool", {"click", "1"}), 0);
    const auto down = wait_for(*b, msg::left_button_down);
    ASSERT_TRUE(down);
    EXPECT_EQ(unpack_point(down->lparam), (Point{100, 120}));

    // Without the ImageMagick tools the test ends here, with the input half already checked.
    if (!find_tool("import") || !find_tool("convert"))
        return;
    TempDir dir;
    ASSERT_EQ(run_tool("import", {"-display", x.display(), "-window", "root", dir / "shot.png"}), 0);
    // Cuts the one pixel at the clicked point and writes it as raw 8-bit RGB, so the file holds
    // three bytes and no header.
    ASSERT_EQ(run_tool("convert",
                       {dir / "shot.png", "-crop", "1x1+" + std::to_string(screen.x) + "+" + std::to_string(screen.y),
                        "-depth", "8", "rgb:" + (dir / "px.rgb")}),
              0);
    EXPECT_EQ(read_bytes(dir / "px.rgb"), (std::vector<uint8_t>{0x20, 0x40, 0xC0}));
}

// The screen's pixel at a point, through a screenshot of the root window.
std::optional<uint32_t> screen_pixel(const std::string& display, const std::string& shot, Point p, TempDir& dir)
{
    // Each call takes a new screenshot and overwrites both files, so two calls may see different
    // moments.
    if (run_tool("import", {"-display", display, "-window", "root", shot}) != 0)
        return std::nullopt;
    if (run_tool("convert", {shot, "-crop", "1x1+" + std::to_string(p.x) + "+" + std::to_string(p.y), "-depth", "8",
                             "rgb:" + (dir / "px.rgb")}) != 0) {
        return std::nullopt;
    }
    const auto px = read_bytes(dir / "px.rgb");
    // Anything but three bytes is not a single RGB pixel and counts as a failed reading.
    if (px.size() != 3)
        return std::nullopt;
    // Packs red highest, the layout fill_rect takes: bytes 20, 30, 40 (hex) become 0x203040.
    return (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
}

TEST(RealWindow, MenuBarOpensByXdotoolClickShowsItsDropdownAndPostsTheChosenCommand)
{
    XServer x;
    if (const std::string why = start_x_session(x, true); !why.empty())
        GTEST_SKIP() << why;
    constexpr int menu = 20;
    std::string error;
    auto b = open_filled_window(menu, &error);
    ASSERT_TRUE(b) << error;

    WidgetHost h(*b);
    MenuBar bar(h);
    bar.set_menu(*load_menu("GAME_MENU"));
    const Rect file = bar.title_rects()[0];
    // Client row 0 lies just below the strip, so the strip has negative rows: -10 is its middle,
    // screen row 60 + 20 - 10 = 70.
    const Point title = b->window().client_to_screen({file.left + 8, -menu / 2});
    // The points below rest on this row height. If it were 18, the middle of the third item would
    // be at 2 + 36 + 9 = 47.
    const int row = h.font().height() + 5;
    // The dropdown's third item ("Save Game As...") and a point on its face below the first.
    const Point third = b->window().client_to_screen({file.left + 30, 2 + 2 * row + row / 2});
    const Point face = b->window().client_to_screen({file.left + 100, 2 + row / 2});

    TempDir dir;
    // Both stay empty if the timer never runs or a tool fails, and the checks after the menu
    // closes then fail.
    std::optional<uint32_t> dropdown, strip;
    bool chose = false;
    // While the menu tracks, a timer looks at the screen and then picks the item.
    b->queue().set_timer(77, 400, [&](uint32_t) {
        // Killed first, so that the screenshots and the click happen once.
        b->queue().kill_timer(77);
        const char* shots = std::getenv("ASHFALL_WIDGET_SHOTS");
        const std::string shot = shots ? std::string(shots) + "/xvfb_menu.png" : dir / "shot.png";
        dropdown = screen_pixel(x.display(), shot, face, dir);
        strip = screen_pixel(x.display(), shot, {title.x + 200, title.y}, dir);
        // The click ends the menu, so it has to come after both pixels are read.
        chose = run_tool("xdotool", {"mousemove", std::to_string(third.x), std::to_string(third.y)}) == 0 &&
                run_tool("xdotool", {"click", "1"}) == 0;
    });
    ASSERT_EQ(run_tool("xdotool", {"mousemove", std::to_string(title.x), std::to_string(title.y)}), 0);
    ASSERT_TRUE(wait_for(*b, msg::nc_mouse_move));
    ASSERT_EQ(run_tool("xdotool", {"click", "1"}), 0);
    const auto down = wait_for(*b, msg::nc_left_button_down);
    ASSERT_TRUE(down);
    // Tracking runs inside this call, so what the timer stored can be checked once it returns.
    EXPECT_TRUE(bar.handle(*down));
    EXPECT_TRUE(chose);
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(*dropdown, h.theme.face);
    EXPECT_EQ(strip, h.theme.face);
    Msg m;
    // The chosen command arrives through the queue, not as the result of handle.
    ASSERT_TRUE(b->queue().peek(m, msg::command, msg::command, true));
    EXPECT_EQ(m.wparam, 40014u);
}

TEST(RealWindow, WindowlessMessageBoxIsAnsweredByEnterAndEsc)
{
    XServer x;
    if (const std::string why = start_x_session(x, false); !why.empty())
        GTEST_SKIP() << why;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const struct {
        const char* key;
        int want;
    } cases[] = {{"Return", box_result::yes}, {"Escape", box_result::cancel}};
    for (const auto& c : cases) {
        // The box blocks this thread; another presses the key on it once it is up, and
        // again until it is answered (a box still mapping its window loses a key).
        std::atomic<bool> answered{false};
        std::thread presser([&] {
            // The search fails until a window with that title exists; 40 tries 100 ms apart give
            // it at least four seconds.
            for (int i = 0; i < 40 && run_tool("xdotool", {"search", "--name", "Gravenholt"}) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (const char* shots = std::getenv("ASHFALL_WIDGET_SHOTS"))
                run_tool("import",
                         {"-display", x.display(), "-window", "root", std::string(shots) + "/windowless.png"});
            for (int i = 0; i < 60 && !answered; ++i) {
                // %1 is the first window the search found. The pointer is moved into it so that
                // the key goes there.
                run_tool("xdotool",
                         {"search", "--name", "Gravenholt", "mousemove", "--window", "%1", "20", "20", "key", c.key});
                // Waits up to 10 x 50 ms between presses, but stops early once the box has been
                // answered.
                for (int k = 0; k < 10 && !answered; ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const auto got = show_windowless_message_box("Gravenholt", "Install the game now?", BoxButtons::yes_no_cancel,
                                                     BoxIcon::question);
        // Set before the join, or the presser would go on through its remaining tries.
        answered = true;
        // Joined before the assertion, because a failed ASSERT returns at once and destroying a
        // joinable thread ends the process.
        presser.join();
        ASSERT_TRUE(got) << c.key;
        EXPECT_EQ(*got, c.want) << c.key;
    }
}

TEST(RealWindow, TextDialogTakesTypedParagraphsAndAPasteFromTheClipboard)
{
    XServer x;
    if (const std::string why = start_x_session(x, false); !why.empty())
        GTEST_SKIP() << why;
    constexpr int menu = 20;
    std::string error;
    auto b = open_filled_window(menu, &error);
    ASSERT_TRUE(b) << error;

    WidgetHost h(*b);
    // The line feed in the pasted text is expected back as CR LF, like the typed line ends.
    sdl_test::set_clipboard_text("pasted\nfrom the clipboard");
    // Uses the template the dialog is opened with, so the computed points fall on its controls.
    const TextDialogLayout l = text_dialog_layout(h, *text_dialog_template("IDD_TEXTEDIT"));
    const auto on_screen = [&](Rect r) {
        const Point s = b->window().client_to_screen({r.left + r.width() / 2, r.top + r.height() / 2});
        return std::vector<std::string>{std::to_string(s.x), std::to_string(s.y)};
    };
    const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", args) == 0; };
    // Inside the dialog's loop: the pointer into the edit (keys go where it is), two
    // paragraphs typed, the clipboard pasted; then OK is clicked until the dialog ends.
    bool typed = false;
    b->queue().set_timer(78, 300, [&](uint32_t) {
        b->queue().kill_timer(78);
        const auto e = on_screen(l.edit);
        // The chain stops at the first tool that fails. The two Returns make the blank line
        // between the paragraphs.
        typed = xdo({"mousemove", e[0], e[1]}) && xdo({"click", "1"}) &&
                xdo({"type", "--delay", "20", "First paragraph."}) && xdo({"key", "Return", "Return"}) &&
                xdo({"type", "--delay", "20", "Second: "}) && xdo({"key", "ctrl+v"});
        // The dialog's loop can't handle the keys while this callback runs, so OK waits for a
        // second timer, 700 ms later.
        b->queue().set_timer(79, 700, [&](uint32_t) {
            const auto ok = on_screen(l.ok);
            xdo({"mousemove", ok[0], ok[1]});
            xdo({"click", "1"});
        });
    });
    std::string text;
    EXPECT_EQ(text_edit_dialog(h, "IDD_TEXTEDIT", text), 1);
    // Tells a failed xdotool call apart from a dialog that lost text.
    EXPECT_TRUE(typed);
    EXPECT_EQ(text, "First paragraph.\r\n\r\nSecond: pasted\r\nfrom the clipboard");
}

}  // namespace
}  // namespace plat
