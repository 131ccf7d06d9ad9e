// Modal screens: the guard that lets the main window end their loops (markers, commands,
// resizes), the loop every screen follows, the backdrop saved under a box, and the box.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/messages.h"
#include "shell/shell.h"

// WM_USER posted to the main window ends the innermost screen.
inline constexpr uint32_t screen_marker = plat::msg::user;
inline constexpr int backdrop_max_width = 640;
inline constexpr int backdrop_max_height = 480;

int is_modal_loop_active(const Shell& s);
// Takes every queued marker off (and nothing else), then `modal_loop_active` := 1.
void begin_modal_loop(Shell& s);
// 1 for a message that ends the loop and stays queued (a command, destroy, quit, resize);
// a resize also clears `modal_loop_active`.
int check_modal_exit(Shell& s, const plat::Msg& m);

enum class ScreenEnd {
    closed,   // the screen closed itself, or a marker ended it
    outside,  // a command, destroy or quit stays queued for the screens below
    resized,  // a resize or a close cleared modal_loop_active: nothing to restore
};

// The loop of a screen drawn and presented already. `handle` gets mouse moves (after
// `mouse_position` is set), button presses and characters; a screen that is done calls
// close_screen. Key-downs are only translated, other mouse messages dropped, the rest
// dispatched. Waits for the next message when none is queued.
struct ScreenLoopExtras {
    // Runs each time round; answers how long the loop may sleep for a message before it must
    // run again (none: as long as a loop without it sleeps).
    std::function<std::optional<uint32_t>()> tick;
    // Menu commands the screen serves itself (`handle` gets them); every other one ends it.
    uint32_t first_own_command = 0, last_own_command = 0;
};
ScreenEnd run_screen_loop(Shell& s, const std::function<void(const plat::Msg&)>& handle,
                          const ScreenLoopExtras& extras = {});
// Restores the backdrop (while the loop is active), presents and posts the marker.
void close_screen(Shell& s);
// The loop of a box that answers the mouse itself: a move calls `hover`, a button press
// sets `right_button_pressed` and calls `press` (false: nothing was there, and the beep
// sounds), Enter and Esc close the box.
ScreenEnd run_box_loop(Shell& s, const std::function<void()>& hover, const std::function<bool(int right)>& press);
// After a box's loop: the backdrop back when a command or a close ended it, and the help
// line cleared unless a resize did.
void finish_box(Shell& s, ScreenEnd end);

// The back-buffer area under a box, up to 640 x 480.
void save_backdrop(Shell& s, int x, int y);
// Only while `modal_loop_active` is 1. The caller presents.
void restore_backdrop(Shell& s);
// Keeps the backdrop of the screen below while a box above it has its own, and puts it back.
class BackdropKeeper {
public:
    explicit BackdropKeeper(Shell& s);
    ~BackdropKeeper();
    BackdropKeeper(const BackdropKeeper&) = delete;
    BackdropKeeper& operator=(const BackdropKeeper&) = delete;

private:
    Shell& s_;
    plat::Surface saved_;
    plat::Point origin_;
};

void draw_dialog_frame(Shell& s, const std::string& title, int x, int y, int w, int h, int status_area, int button_row,
                       int defer);
// Sizes (w from 8 x title length + 16 to 640, h 40..480) and centres the box, saves the
// backdrop, draws it, warps the mouse to its button row; writes the rectangle back.
void open_dialog_box(Shell& s, const std::string& title, int& x, int& y, int& w, int& h, int status_area,
                     int button_row, int warp_cursor, int save_under);
void copy_bitmap_to_back_buffer(Display& d, int x, int y, int w, int h, const plat::Surface& bitmap, int src_x,
                                int src_y, int defer);
