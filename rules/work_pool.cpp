#include "rules/work_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using batch_state = work_batch::state;

void pause_briefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// A worker looks for new items this long before it sleeps.
constexpr auto SPIN_BEFORE_SLEEP = std::chrono::microseconds(200);

class pool {
public:
    ~pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void set_active(int n)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            active_ = std::clamp(n, 1, 256);
            post();
        }
        wake_.notify_all();
    }
    int active()
    {
        std::lock_guard<std::mutex> lock(m_);
        return active_;
    }

    // Lists a batch whose items the workers may begin; false when no worker would.
    bool open(batch_state* b)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (active_ <= 1)
                return false;
            while (int(threads_.size()) < active_ - 1) {
                const int index = int(threads_.size());
                threads_.emplace_back([this, index] { work(index); });
            }
            b->listed = true;
            open_.push_back(b);
            post();
            if (sleeping_ == 0)
                return true;
        }
        wake_.notify_all();
        return true;
    }

    // Takes the batch off the list; returns once no worker is inside it.
    void close(batch_state* b)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            unlist(b);
        }
        for (int spins = 0; b->users.load(std::memory_order_acquire) != 0; ++spins)
            spins < 4096 ? pause_briefly() : std::this_thread::yield();
    }

private:
    void unlist(batch_state* b)
    {
        if (!b->listed)
            return;
        b->listed = false;
        open_.erase(std::find(open_.begin(), open_.end(), b));
    }

    // The oldest listed batch with items to begin, with this worker counted in it.
    batch_state* take(int index)
    {
        if (index >= active_ - 1)
            return nullptr;
        for (batch_state* b : open_)
            if (b->next.load(std::memory_order_relaxed) < b->count) {
                b->users.fetch_add(1, std::memory_order_acq_rel);
                return b;
            }
        return nullptr;
    }

    void work(int index)
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            if (stop_)
                return;
            batch_state* b = take(index);
            if (!b) {
                // Nothing to begin: look out a while for a new batch (the planner asks
                // for one every few microseconds), then sleep until one is posted.
                const uint64_t seen = posted_;
                lock.unlock();
                bool posted = false;
                const auto until = std::chrono::steady_clock::now() + SPIN_BEFORE_SLEEP;
                for (int spins = 1; !(posted = posted_seen_.load(std::memory_order_acquire) != seen); ++spins) {
                    pause_briefly();
                    if ((spins & 63) == 0 && std::chrono::steady_clock::now() > until)
                        break;
                }
                lock.lock();
                if (!posted) {
                    ++sleeping_;
                    wake_.wait(lock, [&] { return stop_ || posted_ != seen; });
                    --sleeping_;
                }
                continue;
            }
            lock.unlock();
            for (int i; (i = b->next.fetch_add(1, std::memory_order_acq_rel)) < b->count;) {
                if (!b->cancelled.load(std::memory_order_relaxed))
                    b->run(i);
                b->done[std::size_t(i)].store(1, std::memory_order_release);
                b->finished.fetch_add(1, std::memory_order_acq_rel);
            }
            lock.lock();
            unlist(b);
            b->users.fetch_sub(1, std::memory_order_acq_rel);
        }
    }

    void post()
    {
        ++posted_;
        posted_seen_.store(posted_, std::memory_order_release);
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
    std::deque<batch_state*> open_;
    uint64_t posted_ = 0;  // batches posted (and changes of the active count)
    std::atomic<uint64_t> posted_seen_{0};
    int active_ = 1;
    int sleeping_ = 0;
    bool stop_ = false;
};

pool& the_pool()
{
    static pool p;
    return p;
}

}  // namespace

void set_work_threads(int n) { the_pool().set_active(n); }

int work_threads() { return the_pool().active(); }

work_batch::work_batch(int count, std::function<void(int)> run) : state_(std::make_unique<state>())
{
    state_->run = std::move(run);
    state_->count = std::max(count, 0);
    state_->done = std::make_unique<std::atomic<uint8_t>[]>(std::size_t(state_->count));
    for (int i = 0; i < state_->count; ++i)
        state_->done[std::size_t(i)].store(0, std::memory_order_relaxed);
    if (state_->count > 0)
        the_pool().open(state_.get());
}

work_batch::~work_batch()
{
    cancel();
    while (run_next()) {
    }
    the_pool().close(state_.get());
    for (int spins = 0; state_->finished.load(std::memory_order_acquire) < state_->count; ++spins)
        spins < 4096 ? pause_briefly() : std::this_thread::yield();
}

bool work_batch::run_next()
{
    if (exhausted_)
        return false;
    state& s = *state_;
    const int i = s.next.fetch_add(1, std::memory_order_acq_rel);
    if (i >= s.count) {
        exhausted_ = true;
        return false;
    }
    if (!s.cancelled.load(std::memory_order_relaxed))
        s.run(i);
    s.done[std::size_t(i)].store(1, std::memory_order_release);
    s.finished.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void work_batch::wait(int i)
{
    state& s = *state_;
    for (int spins = 0; !s.done[std::size_t(i)].load(std::memory_order_acquire);) {
        if (run_next())
            continue;
        ++spins < 4096 ? pause_briefly() : std::this_thread::yield();
    }
}

void work_batch::wait_all()
{
    for (int i = 0; i < state_->count; ++i)
        wait(i);
}

void work_batch::cancel() { state_->cancelled.store(true, std::memory_order_relaxed); }
