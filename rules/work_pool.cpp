#include "rules/work_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One batch's place in the pool. The pool's slots live as long as the program,
// so a worker may look at a slot whose batch has just ended: it counts itself a
// user, then checks that the batch it saw is still the one there.
struct work_batch::slot {
    // Odd while a batch is open: which one (changes with every batch).
    alignas(64) std::atomic<uint64_t> open{0};
    alignas(64) std::atomic<int> next{0};
    alignas(64) std::atomic<int> finished{0};
    alignas(64) std::atomic<int> users{0};
    std::atomic<int> count{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> taken{false};
    const std::function<void(int)>* run = nullptr;
    std::unique_ptr<std::atomic<uint8_t>[]> done;
    int capacity = 0;
};

namespace {

using slot = work_batch::slot;

// One turn of a spin: a pause, and now and then the core to whoever waits for
// it (on a busy machine the thread waited for may be one of them).
void relax(int spins)
{
#if defined(__x86_64__) || defined(__i386__)
    if ((spins & 31) != 31) {
        __builtin_ia32_pause();
        return;
    }
#endif
    (void)spins;
    std::this_thread::yield();
}

// Waits on `ready`, spinning.
template <typename Ready>
void spin_until(Ready ready)
{
    for (int spins = 0; !ready(); ++spins)
        relax(spins);
}

// A worker looks for new batches this long before it sleeps.
constexpr auto SPIN_BEFORE_SLEEP = std::chrono::microseconds(500);
// Batches open at once (each waiting thread has one); beyond this a batch runs on its caller alone.
constexpr int SLOTS = 64;

class pool {
public:
    ~pool()
    {
        stop_.store(true, std::memory_order_release);
        wake();
        for (std::thread& t : threads_)
            t.join();
    }

    void set_active(int n)
    {
        active_.store(std::clamp(n, 1, 256), std::memory_order_release);
        wake();
    }
    int active() const { return active_.load(std::memory_order_acquire); }

    // A free slot for a batch of `count` items of `run`, open to the workers;
    // none when the caller works alone.
    slot* open(int count, const std::function<void(int)>* run)
    {
        const int active = this->active();
        if (active <= 1 || count <= 0)
            return nullptr;
        start_workers(active - 1);
        for (slot& s : slots_) {
            bool free = false;
            if (!s.taken.compare_exchange_strong(free, true, std::memory_order_acq_rel))
                continue;
            if (s.capacity < count) {
                s.done = std::make_unique<std::atomic<uint8_t>[]>(std::size_t(count));
                s.capacity = count;
            }
            for (int i = 0; i < count; ++i)
                s.done[std::size_t(i)].store(0, std::memory_order_relaxed);
            s.run = run;
            s.count.store(count, std::memory_order_relaxed);
            s.next.store(0, std::memory_order_relaxed);
            s.finished.store(0, std::memory_order_relaxed);
            s.cancelled.store(false, std::memory_order_relaxed);
            s.open.store(s.open.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            wake();
            return &s;
        }
        return nullptr;
    }

    // After every item is taken: no worker is inside the slot when this returns.
    void close(slot& s)
    {
        s.open.store(s.open.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        spin_until([&] { return s.users.load(std::memory_order_acquire) == 0; });
        spin_until(
            [&] { return s.finished.load(std::memory_order_acquire) >= s.count.load(std::memory_order_relaxed); });
        s.run = nullptr;
        s.taken.store(false, std::memory_order_release);
    }

    // Runs the next item of the slot; false when none is left.
    static bool run_one(slot& s)
    {
        const int i = s.next.fetch_add(1, std::memory_order_acq_rel);
        if (i >= s.count.load(std::memory_order_relaxed))
            return false;
        run(s, i);
        return true;
    }

    // Runs the next item of the slot when it is no later than `last`; false when
    // that item is taken already.
    static bool run_one_up_to(slot& s, int last)
    {
        int i = s.next.load(std::memory_order_acquire);
        while (i <= last && i < s.count.load(std::memory_order_relaxed))
            if (s.next.compare_exchange_weak(i, i + 1, std::memory_order_acq_rel)) {
                run(s, i);
                return true;
            }
        return false;
    }

    static void run(slot& s, int i)
    {
        if (!s.cancelled.load(std::memory_order_relaxed))
            (*s.run)(i);
        s.done[std::size_t(i)].store(1, std::memory_order_release);
        s.finished.fetch_add(1, std::memory_order_acq_rel);
    }

private:
    void wake()
    {
        posted_.fetch_add(1, std::memory_order_acq_rel);
        if (sleeping_.load(std::memory_order_acquire) > 0)
            posted_.notify_all();
    }

    void start_workers(int n)
    {
        if (started_.load(std::memory_order_acquire) >= n)
            return;
        std::lock_guard<std::mutex> lock(start_);
        while (int(threads_.size()) < n) {
            const int index = int(threads_.size());
            threads_.emplace_back([this, index] { work(index); });
        }
        started_.store(int(threads_.size()), std::memory_order_release);
    }

    // Runs items of any open slot; true when it ran any.
    bool work_once()
    {
        bool worked = false;
        for (slot& s : slots_) {
            const uint64_t g = s.open.load(std::memory_order_acquire);
            if (!(g & 1))
                continue;
            s.users.fetch_add(1, std::memory_order_acq_rel);
            if (s.open.load(std::memory_order_acquire) == g)
                while (run_one(s))
                    worked = true;
            s.users.fetch_sub(1, std::memory_order_acq_rel);
        }
        return worked;
    }

    void work(int index)
    {
        for (;;) {
            const uint64_t seen = posted_.load(std::memory_order_acquire);
            if (stop_.load(std::memory_order_acquire))
                return;
            if (index < active() - 1 && work_once())
                continue;
            // Nothing to run: look out a while for a new batch (the planner asks for
            // one every few microseconds), then sleep until one is posted.
            const auto until = std::chrono::steady_clock::now() + SPIN_BEFORE_SLEEP;
            bool posted = false;
            for (int spins = 1; !(posted = posted_.load(std::memory_order_acquire) != seen); ++spins) {
                relax(spins);
                if ((spins & 63) == 0 && std::chrono::steady_clock::now() > until)
                    break;
            }
            if (!posted) {
                sleeping_.fetch_add(1, std::memory_order_acq_rel);
                posted_.wait(seen, std::memory_order_acquire);
                sleeping_.fetch_sub(1, std::memory_order_acq_rel);
            }
        }
    }

    slot slots_[SLOTS];
    std::atomic<uint64_t> posted_{0};
    std::atomic<int> sleeping_{0};
    std::atomic<int> active_{1};
    std::atomic<int> started_{0};
    std::atomic<bool> stop_{false};
    std::mutex start_;
    std::vector<std::thread> threads_;
};

pool& the_pool()
{
    static pool p;
    return p;
}

}  // namespace

void set_work_threads(int n) { the_pool().set_active(n); }

int work_threads() { return the_pool().active(); }

int machine_threads() { return std::max(1, int(std::thread::hardware_concurrency())); }

work_batch::work_batch(int count, std::function<void(int)> run) : run_(std::move(run)), count_(std::max(count, 0))
{
    slot_ = the_pool().open(count_, &run_);
}

work_batch::~work_batch()
{
    cancel();
    while (run_next()) {
    }
    if (slot_)
        the_pool().close(*slot_);
}

bool work_batch::run_next()
{
    if (slot_)
        return pool::run_one(*slot_);
    if (next_ >= count_)
        return false;
    if (!cancelled_)
        run_(next_);
    ++next_;
    return true;
}

void work_batch::wait(int i)
{
    if (!slot_) {
        while (next_ <= i && run_next()) {
        }
        return;
    }
    // Items up to i not yet begun are run here; one begun elsewhere is waited
    // for rather than running a later one meanwhile, unless the wait is long
    // (its thread may have lost its core).
    slot& s = *slot_;
    for (int spins = 0; !s.done[std::size_t(i)].load(std::memory_order_acquire);) {
        if (pool::run_one_up_to(s, spins < 2048 ? i : s.count.load(std::memory_order_relaxed))) {
            spins = 0;
            continue;
        }
        relax(++spins);
    }
}

void work_batch::wait_all()
{
    for (int i = 0; i < count_; ++i)
        wait(i);
}

void work_batch::cancel()
{
    cancelled_ = true;
    if (slot_)
        slot_->cancelled.store(true, std::memory_order_relaxed);
}
