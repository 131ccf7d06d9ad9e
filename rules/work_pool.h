// The worker threads of the route planner: one pool, started when a batch first
// wants more than the calling thread, and kept. A batch's items run on the workers
// and on the thread that waits for them; which thread runs an item, and when,
// never changes what the item computes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Threads that work on one batch, the waiting thread included (1: it alone).
void set_work_threads(int n);
int work_threads();

// Items 0..count-1 of `run`, begun in order by whichever thread is free. A
// waiting thread runs only items of the batch it waits for.
class work_batch {
public:
    work_batch(int count, std::function<void(int)> run);
    // Cancels what has not begun and waits for what has.
    ~work_batch();
    work_batch(const work_batch&) = delete;
    work_batch& operator=(const work_batch&) = delete;

    // Until item i is done (or skipped once cancelled).
    void wait(int i);
    void wait_all();
    // Items not yet begun are skipped; a running item may stop early when it sees this.
    void cancel();
    bool cancelled() const { return state_->cancelled.load(std::memory_order_relaxed); }
    int size() const { return state_->count; }

    struct state {
        std::function<void(int)> run;
        int count = 0;
        std::atomic<int> next{0};
        std::atomic<int> finished{0};
        std::atomic<int> users{0};
        std::atomic<bool> cancelled{false};
        std::unique_ptr<std::atomic<uint8_t>[]> done;
        bool listed = false;  // in the pool's list of batches with items to begin (under its lock)
    };

private:
    bool run_next();
    std::unique_ptr<state> state_;
    bool exhausted_ = false;
};
