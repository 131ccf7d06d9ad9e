// The main window, asynchronous input and the backend interface that ties them to a clock
// and a queue; the 44-byte window placement record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/queue.h"
#include "platform/surface.h"

namespace plat {

struct DisplayInfo {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;
};

enum class ShowCmd : int32_t { hide = 0, normal = 1, minimized = 2, maximized = 3, show = 5, restore = 9 };

// The window placement record: 44 bytes of i32, as it is stored in the configuration file.
struct Placement {
    int32_t length = 44;
    int32_t flags = 0;
    int32_t show_cmd = int32_t(ShowCmd::normal);
    Point min_pos{-1, -1};
    Point max_pos{-1, -1};
    Rect normal{};
};
static_assert(sizeof(Placement) == 44);

// The one main window. Sizes and points are in client coordinates unless named screen.
class Window {
public:
    virtual ~Window() = default;
    virtual Size client_size() const = 0;
    // The whole window on the screen: client area, menu bar and the frame around them.
    virtual Size outer_size() const = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() const = 0;
    virtual void set_client_limits(Size min, Size max) = 0;
    virtual Placement placement() const = 0;
    virtual void set_placement(const Placement& p) = 0;
    virtual void show(ShowCmd cmd) = 0;
    virtual bool is_active() const = 0;
    // What the user sees; `present` pushes rectangles of it to the screen.
    virtual Surface& front() = 0;
    virtual void present(const Rect* rects, int n) = 0;
    virtual Point client_to_screen(Point p) const = 0;
    virtual Point screen_to_client(Point p) const = 0;
    virtual void set_icon(const Surface& picture) = 0;
    // The strip above the client area where the menu bar is drawn (0 rows when there is none);
    // mouse input over it arrives as non-client messages with hit::menu and y < 0.
    virtual Surface& menu_strip() = 0;
    virtual void present_menu_strip() = 0;
};

// Asynchronous input state (brought up to date by a pump), cursor and beep.
class Input {
public:
    virtual ~Input() = default;
    virtual bool key_down(uint16_t vk) = 0;
    virtual bool button_down(MouseButton b) = 0;
    virtual Point cursor_pos_client() = 0;
    virtual void warp_cursor(Point client) = 0;
    virtual void set_cursor(CursorId id) = 0;
    // Gives a picture to a program cursor; those without one show the nearest system cursor.
    virtual void set_cursor_picture(CursorId id, const Surface& picture, Point hot_spot) = 0;
    virtual void show_cursor(bool visible) = 0;
    virtual bool cursor_visible() const = 0;
    virtual void capture_mouse(bool on) = 0;
    virtual void release_cursor_clip() = 0;
    virtual void beep() = 0;
    // The text on the system clipboard in UTF-8; empty when it holds none.
    virtual std::string clipboard_text() = 0;
};

// A backend: the window, input, the clock and the queue they feed, and facts about the machine.
class Backend : public EventSource {
public:
    virtual Window& window() = 0;
    virtual Input& input() = 0;
    virtual Clock& clock() = 0;
    virtual MessageQueue& queue() = 0;
    virtual DisplayInfo display_info() const = 0;
    virtual uint64_t physical_memory() const = 0;
};

struct WindowSpec {
    std::string title;
    Size client{632, 434};
    int menu_bar_height = 0;  // strip above the client area kept for the menu bar
};

}  // namespace plat
