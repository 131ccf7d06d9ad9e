// Work a driving thread (the player or the designer under Xvfb) hands to the window's thread,
// run there between the messages of whatever loop is waiting (so it also runs while a box is
// open): the thread asks, the window's loop serves.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class Mailbox {
public:
    template <class T>
    T ask(const std::function<T()>& f)
    {
        T result{};
        std::unique_lock<std::mutex> lock(m_);
        job_ = [&] { result = f(); };
        done_ = false;
        cv_.wait(lock, [&] { return done_; });
        return result;
    }
    void serve()
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!job_)
            return;
        job_();
        job_ = nullptr;
        done_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool done_ = true;
};
