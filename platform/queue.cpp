/*
 * Merges several message sources into one stream. peek() first dispatches the sent messages, then
 * looks for a posted message, a pending quit, input, a paint and a due timer, in that order. get()
 * repeats peek() and waits on the source or the clock in between, and dispatch() passes a message
 * to a timer's own procedure, the window procedure or the default one. Paint and timer messages
 * are not stored but made on demand from the update region and the timer list.
 */
#include "platform/queue.h"

#include <algorithm>

#include "platform/keys.h"

namespace plat {
namespace {

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool in_range(uint32_t id, uint32_t lo, uint32_t hi) { return (lo == 0 && hi == 0) || (id >= lo && id <= hi); }

// The signed difference survives the tick counter wrapping: due 0xFFFFFFF0 and now 0x10 differ by
// 32, so the timer is due. This holds while the two are less than 2^31 ms apart.
bool is_due(uint32_t due, uint32_t now) { return int32_t(now - due) >= 0; }

}  // namespace

Msg MessageQueue::stamp(uint32_t id, uint64_t wparam, int64_t lparam)
{
    return Msg{id, wparam, lparam, clock_.ticks_ms(), cursor_};
}

void MessageQueue::post(uint32_t id, uint64_t wparam, int64_t lparam) { posted_.push_back(stamp(id, wparam, lparam)); }

// Quit is a flag, not a queue entry, so messages posted later still come out before it. A second
// call replaces the code.
void MessageQueue::post_quit(int code)
{
    quit_pending_ = true;
    quit_code_ = code;
}

void MessageQueue::append_input(Msg m)
{
    // Only the time is set here; the cursor position stays as the caller gave it.
    m.time = clock_.ticks_ms();
    input_.push_back(m);
}

void MessageQueue::append_sent(Msg m) { sent_.push_back(m); }

void MessageQueue::pump()
{
    if (source_)
        source_->pump();
}

void MessageQueue::deliver_sent()
{
    while (!sent_.empty()) {
        // Copied and removed before the dispatch, since the handler may send more or call peek()
        // again. Messages added meanwhile go out in this same loop.
        Msg m = sent_.front();
        sent_.pop_front();
        dispatch(m);
    }
}

bool MessageQueue::take_from(std::deque<Msg>& q, Msg& out, uint32_t lo, uint32_t hi, bool remove)
{
    auto it = std::find_if(q.begin(), q.end(), [&](const Msg& m) { return in_range(m.id, lo, hi); });
    if (it == q.end())
        return false;
    out = *it;
    if (remove)
        q.erase(it);
    return true;
}

// There is no remove flag because taking a paint uses nothing up: it comes back on each call until
// validate() clears the region.
bool MessageQueue::take_paint(Msg& out, uint32_t lo, uint32_t hi)
{
    if (!has_update_region() || !in_range(msg::paint, lo, hi))
        return false;
    out = stamp(msg::paint, 0, 0);
    return true;
}

bool MessageQueue::take_timer(Msg& out, uint32_t lo, uint32_t hi, bool remove)
{
    if (timers_.empty() || !in_range(msg::timer, lo, hi))
        return false;
    const uint32_t now = clock_.ticks_ms();
    Timer* first = nullptr;
    for (Timer& t : timers_) {
        // The timer that has been due longest wins; on a tie, the one earlier in the list.
        if (is_due(t.due, now) && (!first || int32_t(t.due - first->due) < 0))
            first = &t;
    }
    if (!first)
        return false;
    out = Msg{msg::timer, first->id, 0, now, cursor_};
    // Counted from now, not from the old due time, so missed ticks are not made up. With interval
    // 100 and due 1000, a timer taken at 1350 is next due at 1450.
    if (remove)
        first->due = now + first->interval;
    return true;
}

bool MessageQueue::peek(Msg& out, uint32_t lo, uint32_t hi, bool remove)
{
    pump();
    deliver_sent();
    if (take_from(posted_, out, lo, hi, remove))
        return true;
    if (quit_pending_ && in_range(msg::quit, lo, hi)) {
        out = stamp(msg::quit, uint64_t(quit_code_), 0);
        if (remove)
            quit_pending_ = false;
        return true;
    }
    if (take_from(input_, out, lo, hi, remove))
        return true;
    if (take_paint(out, lo, hi))
        return true;
    return take_timer(out, lo, hi, remove);
}

// The milliseconds until the next timer: 50 for one due at 1200 when it is 1150, and 0 when one is
// overdue. No value means there are no timers.
std::optional<uint32_t> MessageQueue::next_timer_timeout()
{
    if (timers_.empty())
        return std::nullopt;
    const uint32_t now = clock_.ticks_ms();
    uint32_t best = UINT32_MAX;
    for (const Timer& t : timers_) {
        best = std::min(best, is_due(t.due, now) ? 0u : t.due - now);
    }
    return best;
}

bool MessageQueue::get(Msg& out)
{
    while (!peek(out, 0, 0, true)) {
        if (source_) {
            source_->wait(next_timer_timeout());
        } else if (auto t = next_timer_timeout()) {
            // Without a source, only the passing of time can bring a new message.
            clock_.sleep_ms(*t);
        } else {
            // Nothing can ever arrive: behave as if the program had been asked to end.
            out = stamp(msg::quit, 0, 0);
            return false;
        }
    }
    return out.id != msg::quit;
}

// Just these four keys produce a character message here. It keeps the key's time and position, and
// being posted it comes out ahead of waiting input.
void MessageQueue::translate(const Msg& m)
{
    if (m.id != msg::key_down)
        return;
    switch (m.wparam) {
    case key::back:
    case key::tab:
    case key::enter:
    case key::escape: posted_.push_back(Msg{msg::character, m.wparam, m.lparam, m.time, m.pt}); break;
    default: break;
    }
}

int64_t MessageQueue::dispatch(const Msg& m)
{
    if (m.id == msg::timer) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == m.wparam; });
        // A timer without a procedure, or one killed after its message was taken, falls through to
        // the window procedure.
        if (it != timers_.end() && it->proc) {
            TimerProc proc = it->proc;  // the procedure may kill or replace its own timer
            proc(it->id);
            return 0;
        }
    }
    if (proc_)
        return proc_(m);
    return default_proc(m);
}

int64_t MessageQueue::default_proc(const Msg& m)
{
    // Without this, an unhandled paint would be returned again and again and hold back the timers.
    if (m.id == msg::paint)
        validate();
    return 0;
}

void MessageQueue::set_timer(uint32_t id, uint32_t ms, TimerProc proc)
{
    // Keeps one timer per id, so setting an existing one restarts it with the new interval and
    // procedure.
    kill_timer(id);
    // An interval of 0 would be due again at once, so 1 ms is the least.
    const uint32_t interval = std::max<uint32_t>(ms, 1);
    timers_.push_back(Timer{id, interval, clock_.ticks_ms() + interval, std::move(proc)});
}

bool MessageQueue::kill_timer(uint32_t id)
{
    auto it = std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
    const bool found = it != timers_.end();
    timers_.erase(it, timers_.end());
    return found;
}

bool MessageQueue::has_timer(uint32_t id) const
{
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
}

std::optional<uint32_t> MessageQueue::timer_interval(uint32_t id) const
{
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
    if (it == timers_.end())
        return std::nullopt;
    return it->interval;
}

void MessageQueue::invalidate(const Rect* r, bool erase)
{
    const Size client = source_ ? source_->client_size() : Size{};
    const Rect whole = Rect::xywh(0, 0, client.w, client.h);
    const Rect area = r ? intersect(*r, whole) : whole;
    // An area wholly outside the client leaves the erase flag alone as well.
    if (area.empty())
        return;
    update_ = unite(update_, area);
    erase_ = erase_ || erase;
}

PaintInfo MessageQueue::begin_paint()
{
    PaintInfo info{update_, erase_};
    // Only the erase flag is used up here; the update region stays until validate().
    erase_ = false;
    return info;
}

void MessageQueue::validate()
{
    update_ = {};
    erase_ = false;
}

}  // namespace plat
