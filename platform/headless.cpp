/*
 * Plays scripted input on a virtual clock instead of taking it from a real window. Script calls
 * store closures in events_, sorted by time; pump() runs those that are due, and they change the
 * backend or feed state_, which puts messages into queue_. wait() moves the clock towards the next
 * event but delivers nothing, so a later pump() has to do that. Both throw HeadlessStall when the
 * script has run out and the program would otherwise hang.
 */
#include "platform/headless.h"

#include <algorithm>

#include "platform/codepage.h"

namespace plat {

Script& Script::at(uint32_t ticks)
{
    time_ = ticks;
    return *this;
}

Script& Script::add(std::function<void()> f)
{
    owner_.add_event(time_, std::move(f));
    return *this;
}

Script& Script::move(int x, int y)
{
    // The closure runs at delivery, so the menu test uses the state of that moment. With a menu
    // height of 20, y from -1 to -20 is the strip. The cursor is set first because mouse_outside()
    // reports the stored position.
    return add([this, x, y] {
        if (y < 0 && -y <= owner_.menu_height_) {
            owner_.state_.set_cursor({x, y});
            owner_.state_.mouse_outside(hit::menu);
        } else {
            owner_.state_.mouse_move({x, y});
        }
    });
}

Script& Script::leave(uint64_t hit_code)
{
    return add([this, hit_code] { owner_.state_.mouse_outside(hit_code); });
}

Script& Script::press(MouseButton b)
{
    return add([this, b] { owner_.button(b, true); });
}

Script& Script::release(MouseButton b)
{
    return add([this, b] { owner_.button(b, false); });
}

Script& Script::key_down(uint16_t vk)
{
    return add([this, vk] { owner_.state_.key(vk, true); });
}

Script& Script::key_up(uint16_t vk)
{
    return add([this, vk] { owner_.state_.key(vk, false); });
}

Script& Script::text(const std::string& utf8)
{
    // One event carries the whole string, so its characters are queued in a single delivery, one
    // message per decoded code point.
    return add([this, utf8] {
        for (size_t i = 0; i < utf8.size();)
            owner_.state_.character(next_utf8(utf8, i));
    });
}

Script& Script::resize(int w, int h)
{
    return add([this, w, h] { owner_.apply_resize({w, h}); });
}

Script& Script::focus(bool active)
{
    // Only the flag behind is_active() changes; no message is queued and held keys stay held.
    return add([this, active] { owner_.apply_focus(active); });
}

Script& Script::close()
{
    return add([this] { owner_.state_.close_requested(); });
}

// strip_ is sized from the clamped menu_height_, so menu_height_ must stay declared before it.
HeadlessBackend::HeadlessBackend(Size client, int menu_height)
        : queue_(clock_, this), state_(queue_), script_(*this), client_(client), front_(client.w, client.h),
          menu_height_(std::max(menu_height, 0)), strip_(client.w, menu_height_)
{
    placement_.normal = Rect::xywh(origin_.x, origin_.y, client.w, client.h);
}

void HeadlessBackend::button(MouseButton b, bool down)
{
    // A button acts where the cursor is at delivery, so a scripted move has to come before the
    // press it is meant for.
    const Point p = state_.cursor();
    if (p.y < 0 && -p.y <= menu_height_) {
        state_.nc_mouse_button(b, down, hit::menu);
    } else {
        state_.mouse_button(b, down, p);
    }
}

void HeadlessBackend::add_event(uint32_t time, std::function<void()> f)
{
    const uint32_t base = clock_.peek();
    if (int32_t(time - base) < 0)
        time = base;  // a time already passed happens at once
    Event e{time, event_order_++, std::move(f)};
    // Comparing distances from the present keeps the order right when the tick count wraps: at
    // 0xFFFFFFF0, an event at 0xFFFFFFF8 is 8 ahead and one at 5 is 21 ahead. Equal times run in
    // the order they were added.
    auto later = [base](const Event& a, const Event& b) {
        const uint32_t da = a.time - base, db = b.time - base;
        return da != db ? da < db : a.order < b.order;
    };
    events_.insert(std::upper_bound(events_.begin(), events_.end(), e, later), std::move(e));
    idle_pumps_ = 0;
}

void HeadlessBackend::pump()
{
    const uint32_t now = clock_.ticks_ms();
    bool delivered = false;
    while (!events_.empty() && int32_t(now - events_.front().time) >= 0) {
        // Taken out of the queue before it runs, so an event that adds others cannot disturb the
        // entry in use.
        Event e = std::move(events_.front());
        events_.pop_front();
        e.apply();
        delivered = true;
    }
    if (delivered || !events_.empty()) {
        idle_pumps_ = 0;
        return;
    }
    // Counts pumps in a row with nothing delivered or pending; with a limit of 3 the fourth
    // throws.
    if (++idle_pumps_ > idle_limit_) {
        throw HeadlessStall("headless: the program keeps waiting after the script has ended");
    }
}

void HeadlessBackend::wait(std::optional<uint32_t> timeout_ms)
{
    const uint32_t now = clock_.peek();
    uint32_t step;
    if (!events_.empty()) {
        // An overdue event gives a step of 0. At 100 with an event at 150, a timeout of 30
        // advances 30, and no timeout advances 50.
        const int32_t until_event = int32_t(events_.front().time - now);
        step = uint32_t(std::max(until_event, 0));
        if (timeout_ms)
            step = std::min(step, *timeout_ms);
    } else if (timeout_ms) {
        step = *timeout_ms;
    } else {
        throw HeadlessStall("headless: waiting for input with nothing left to happen");
    }
    clock_.advance(step);
}

void HeadlessBackend::set_client_limits(Size min, Size max)
{
    min_ = min;
    max_ = max;
}

void HeadlessBackend::set_placement(const Placement& p)
{
    placement_ = p;
    // Must precede apply_resize(), which rebuilds placement_.normal from origin_.
    origin_ = {p.normal.left, p.normal.top};
    if (!p.normal.empty())
        apply_resize({p.normal.width(), p.normal.height()});
}

void HeadlessBackend::apply_resize(Size s)
{
    // A maximum width of 0 means no maximum. The minimum is applied last, so it wins if the two
    // conflict.
    if (max_.w > 0)
        s = {std::min(s.w, max_.w), std::min(s.h, max_.h)};
    s = {std::max(s.w, min_.w), std::max(s.h, min_.h)};
    if (s == client_)
        return;
    resize_keep(front_, s.w, s.h);
    resize_keep(strip_, s.w, menu_height_);
    client_ = s;
    placement_.normal = Rect::xywh(origin_.x, origin_.y, s.w, s.h);
    state_.resized(s);
}

void HeadlessBackend::present(const Rect* rects, int n)
{
    for (int i = 0; i < n; ++i) {
        // Parts outside the surface are cut off, and a rectangle left empty uses up no sequence
        // number.
        const Rect r = intersect(rects[i], front_.bounds());
        if (!r.empty())
            presents_.push_back({present_seq_++, r});
    }
}

bool HeadlessBackend::key_down(uint16_t vk)
{
    // Pumping here lets a loop that only polls input see the script progress, and lets the idle
    // limit end it.
    pump();
    return state_.key_down(vk);
}

bool HeadlessBackend::button_down(MouseButton b)
{
    pump();
    return state_.button_down(b);
}

Point HeadlessBackend::cursor_pos_client()
{
    pump();
    return state_.cursor();
}

void HeadlessBackend::warp_cursor(Point client)
{
    warps_.push_back(client);
    state_.set_cursor(client);
}

}  // namespace plat
