// The one message queue of the UI thread: sent and posted messages, input, paint and
// window timers, with peek, get, translate and dispatch.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/messages.h"

namespace plat {

using WindowProc = std::function<int64_t(const Msg&)>;
using TimerProc = std::function<void(uint32_t timer_id)>;

// Where input comes from: a backend appends what happened to the queue; it never dispatches.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual void pump() = 0;
    // Blocks until new input may be there, or the timeout (when given) has passed.
    virtual void wait(std::optional<uint32_t> timeout_ms) = 0;
    virtual Size client_size() const = 0;
};

struct PaintInfo {
    Rect rect;
    bool erase = false;
};

// The one message queue of the UI thread. Retrieval order: sent messages (dispatched inside
// peek/get), posted messages, quit, input, paint (while an update region exists), due timers.
class MessageQueue {
public:
    explicit MessageQueue(Clock& clock, EventSource* source = nullptr) : clock_(clock), source_(source) {}
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void set_source(EventSource* source) { source_ = source; }
    void set_window_proc(WindowProc proc) { proc_ = std::move(proc); }

    void post(uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
    void post_quit(int code);
    int quit_code() const { return quit_code_; }

    // lo = hi = 0 takes any id; otherwise ids in lo..hi. WM_PAINT stays while the region is pending.
    bool peek(Msg& out, uint32_t lo = 0, uint32_t hi = 0, bool remove = false);
    // Blocks; false once the quit message is taken.
    bool get(Msg& out);
    // Key-downs of Enter, Esc, Backspace and Tab post their character (text keys come as input).
    void translate(const Msg& m);
    // The window procedure, or the timer procedure for a timer message that has one.
    int64_t dispatch(const Msg& m);
    // What an unhandled message does: paint validates; everything else is ignored.
    int64_t default_proc(const Msg& m);

    // A timer with the same id replaces the running one.
    void set_timer(uint32_t id, uint32_t ms, TimerProc proc = {});
    bool kill_timer(uint32_t id);
    bool has_timer(uint32_t id) const;
    std::optional<uint32_t> timer_interval(uint32_t id) const;

    void invalidate(const Rect* r, bool erase = false);  // null = whole client
    bool has_update_region() const { return !update_.empty(); }
    Rect update_rect() const { return update_; }
    PaintInfo begin_paint();
    void end_paint() { validate(); }
    void validate();

    // Backends append input here; sent messages are dispatched before anything is retrieved.
    void append_input(Msg m);
    void append_sent(Msg m);
    void set_cursor_point(Point p) { cursor_ = p; }
    void pump();
    size_t pending_input() const { return input_.size(); }

private:
    struct Timer {
        uint32_t id;
        uint32_t interval;
        uint32_t due;
        TimerProc proc;
    };

    void deliver_sent();
    bool take_from(std::deque<Msg>& q, Msg& out, uint32_t lo, uint32_t hi, bool remove);
    bool take_paint(Msg& out, uint32_t lo, uint32_t hi);
    bool take_timer(Msg& out, uint32_t lo, uint32_t hi, bool remove);
    std::optional<uint32_t> next_timer_timeout();
    Msg stamp(uint32_t id, uint64_t wparam, int64_t lparam);

    Clock& clock_;
    EventSource* source_;
    WindowProc proc_;
    std::deque<Msg> sent_;
    std::deque<Msg> posted_;
    std::deque<Msg> input_;
    std::vector<Timer> timers_;
    Rect update_{};
    bool erase_ = false;
    bool quit_pending_ = false;
    int quit_code_ = 0;
    Point cursor_{};
};

}  // namespace plat
