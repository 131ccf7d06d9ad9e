// The worker threads of the route planner: one pool, started when a batch first
// wants more than the calling thread, and kept. A batch's items run on the workers
// and on the thread that waits for them; which thread runs an item, and when,
// never changes what the item computes.
#pragma once

#include <functional>

// Threads that work on one batch, the waiting thread included (1: it alone).
void set_work_threads(int n);
int work_threads();
// The machine's hardware threads (at least 1).
int machine_threads();

// Items 0..count-1 of `run`, begun in order by whichever thread is free. A
// waiting thread runs only items of the batch it waits for.
class work_batch {
public:
    work_batch(int count, std::function<void(int)> run);
    // Skips what has not begun and waits for what has.
    ~work_batch();
    work_batch(const work_batch&) = delete;
    work_batch& operator=(const work_batch&) = delete;

    // Until item i is done (or skipped once cancelled).
    void wait(int i);
    void wait_all();
    // Items not yet begun are skipped.
    void cancel();
    int size() const { return count_; }

    struct slot;

private:
    bool run_next();
    slot* slot_ = nullptr;  // none when the batch runs on the calling thread alone
    std::function<void(int)> run_;
    int count_ = 0;
    int next_ = 0;  // without a slot
    bool cancelled_ = false;
};
