// The backend without SDL: an in-memory front surface, a virtual clock and input scripted
// at virtual times, for tests and tools.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input_state.h"
#include "platform/window.h"

namespace plat {

// Thrown when the program waits for input that can never come.
struct HeadlessStall : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessBackend;

// Input at virtual times (absolute tick counts). Each call adds an event at the current time.
class Script {
public:
    explicit Script(HeadlessBackend& owner) : owner_(owner) {}
    Script& at(uint32_t ticks);
    Script& after(uint32_t ms) { return at(time_ + ms); }
    Script& move(int x, int y);
    Script& leave(uint64_t hit_code = 0);
    Script& press(MouseButton b);
    Script& release(MouseButton b);
    Script& click(MouseButton b) { return press(b).release(b); }
    Script& key_down(uint16_t vk);
    Script& key_up(uint16_t vk);
    Script& text(const std::string& utf8);
    Script& resize(int w, int h);
    Script& focus(bool active);
    Script& close();

private:
    Script& add(std::function<void()> f);
    HeadlessBackend& owner_;
    uint32_t time_ = 0;
};

struct PresentRecord {
    uint64_t sequence;
    Rect rect;
};

// No SDL at all: an in-memory front surface, a virtual clock and scripted input.
class HeadlessBackend final : public Backend, Window, Input {
public:
    // menu_height: rows of the menu strip above the client area; pointer rows y < 0 lie in it.
    explicit HeadlessBackend(Size client = {632, 434}, int menu_height = 0);

    Window& window() override { return *this; }
    Input& input() override { return *this; }
    Clock& clock() override { return clock_; }
    VirtualClock& virtual_clock() { return clock_; }
    MessageQueue& queue() override { return queue_; }
    DisplayInfo display_info() const override { return display_; }
    uint64_t physical_memory() const override { return memory_; }

    // Injected facts.
    void set_display_info(DisplayInfo d) { display_ = d; }
    void set_physical_memory(uint64_t bytes) { memory_ = bytes; }
    void set_screen_origin(Point p) { origin_ = p; }
    // What the window's frame adds to the client area and the menu strip (none by default).
    void set_frame_size(Size extra) { frame_ = extra; }
    // Pumps allowed after the script has run out and before the program is taken to hang.
    void set_idle_pump_limit(uint64_t n) { idle_limit_ = n; }

    Script& script() { return script_; }
    bool script_done() const { return events_.empty(); }

    // Recorders.
    const std::vector<PresentRecord>& presents() const { return presents_; }
    const std::vector<CursorId>& cursor_history() const { return cursors_; }
    // Pictures given to program cursors (empty surface where none was given).
    const Surface& cursor_picture(CursorId id) const { return cursor_pictures_[size_t(id)]; }
    const std::vector<Point>& warps() const { return warps_; }
    int beeps() const { return beeps_; }
    bool captured() const { return captured_; }

    // EventSource
    void pump() override;
    void wait(std::optional<uint32_t> timeout_ms) override;
    Size client_size() const override { return client_; }

    // Window
    Size outer_size() const override { return {client_.w + frame_.w, client_.h + menu_height_ + frame_.h}; }
    void set_title(const std::string& t) override { title_ = t; }
    std::string title() const override { return title_; }
    void set_client_limits(Size min, Size max) override;
    Size min_client() const { return min_; }
    Size max_client() const { return max_; }
    Placement placement() const override { return placement_; }
    void set_placement(const Placement& p) override;
    void show(ShowCmd cmd) override { placement_.show_cmd = int32_t(cmd); }
    bool is_active() const override { return active_; }
    Surface& front() override { return front_; }
    void present(const Rect* rects, int n) override;
    Point client_to_screen(Point p) const override { return {p.x + origin_.x, p.y + origin_.y}; }
    Point screen_to_client(Point p) const override { return {p.x - origin_.x, p.y - origin_.y}; }
    void set_icon(const Surface&) override {}
    Surface& menu_strip() override { return strip_; }
    void present_menu_strip() override { ++strip_presents_; }
    int menu_strip_presents() const { return strip_presents_; }
    int menu_height() const { return menu_height_; }

    // Input
    bool key_down(uint16_t vk) override;
    bool button_down(MouseButton b) override;
    Point cursor_pos_client() override;
    void warp_cursor(Point client) override;
    void set_cursor(CursorId id) override { cursors_.push_back(id); }
    void set_cursor_picture(CursorId id, const Surface& picture, Point) override
    {
        cursor_pictures_[size_t(id)] = picture;
    }
    void show_cursor(bool visible) override { cursor_visible_ = visible; }
    bool cursor_visible() const override { return cursor_visible_; }
    void capture_mouse(bool on) override { captured_ = on; }
    void release_cursor_clip() override {}
    void beep() override { ++beeps_; }
    std::string clipboard_text() override { return clipboard_; }
    void set_clipboard_text(std::string utf8) { clipboard_ = std::move(utf8); }

private:
    friend class Script;
    struct Event {
        uint32_t time;
        uint64_t order;
        std::function<void()> apply;
    };
    void add_event(uint32_t time, std::function<void()> f);
    void apply_resize(Size s);
    void button(MouseButton b, bool down);
    void apply_focus(bool active) { active_ = active; }

    VirtualClock clock_;
    MessageQueue queue_;
    InputState state_;
    Script script_;
    std::deque<Event> events_;
    uint64_t event_order_ = 0;
    uint64_t idle_pumps_ = 0;
    uint64_t idle_limit_ = 5'000'000;

    Size client_;
    Size min_{}, max_{};
    Surface front_;
    int menu_height_ = 0;
    Surface strip_;
    int strip_presents_ = 0;
    std::string title_;
    Placement placement_{};
    Point origin_{100, 100};
    Size frame_{0, 0};
    bool active_ = true;
    bool cursor_visible_ = true;
    bool captured_ = false;
    DisplayInfo display_{1280, 1024, 32};
    uint64_t memory_ = uint64_t(512) << 20;

    std::vector<PresentRecord> presents_;
    uint64_t present_seq_ = 0;
    std::vector<CursorId> cursors_;
    std::array<Surface, cursor_count> cursor_pictures_;
    std::vector<Point> warps_;
    int beeps_ = 0;
    std::string clipboard_;
};

}  // namespace plat
