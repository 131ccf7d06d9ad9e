// A block of memory that notices writes: while watched it is read-only, and the first
// write to a chunk makes that chunk writable and marks it. A chunk left unmarked since
// begin() was not written by the program. Writes the kernel would make for a system
// call (a read(2) into the block) fail with EFAULT instead of being marked.
// One block is watched at a time; faults elsewhere go on to the handler installed before.
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define WRITE_WATCH_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define WRITE_WATCH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef WRITE_WATCH_POISON
#define WRITE_WATCH_POISON(p, n) ((void)(p), (void)(n))
#define WRITE_WATCH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

class write_watch {
public:
    // A huge page where the system gives them: a change of protection then costs one
    // table entry per chunk instead of 512.
    static constexpr std::size_t CHUNK = 2 * 1024 * 1024;

    // A zeroed block of at least `size` bytes, aligned to a chunk.
    explicit write_watch(std::size_t size) : size_(size), chunks_((size + CHUNK - 1) / CHUNK)
    {
        mapped_ = chunks_ * CHUNK;
        reserved_ = mapped_ + CHUNK;
        void* p = mmap(nullptr, reserved_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            std::abort();
        reservation_ = static_cast<uint8_t*>(p);
        base_ = reservation_ + (CHUNK - reinterpret_cast<std::uintptr_t>(p) % CHUNK) % CHUNK;
        madvise(base_, mapped_, MADV_HUGEPAGE);
        // Outside the block the sanitizer reports a touch, as it would past a heap block.
        WRITE_WATCH_POISON(reservation_, std::size_t(base_ - reservation_));
        WRITE_WATCH_POISON(base_ + size_, reserved_ - std::size_t(base_ - reservation_) - size_);
        written_.assign(chunks_, 0);
        install_handler();
    }
    ~write_watch()
    {
        end();
        WRITE_WATCH_UNPOISON(reservation_, reserved_);
        munmap(reservation_, reserved_);
    }
    write_watch(const write_watch&) = delete;
    write_watch& operator=(const write_watch&) = delete;

    uint8_t* data() const { return base_; }
    std::size_t size() const { return size_; }

    // Every chunk unmarked and read-only. The block stays read-only between watches but
    // for the chunks written since, so that a watch costs only what was written.
    void begin()
    {
        if (active().load() != this) {
            protect(0, mapped_);
            active().store(this);
        } else {
            for_each_chunk_run([&](std::size_t at, std::size_t n) { protect(at, n); });
        }
        std::fill(written_.begin(), written_.end(), uint8_t(0));
    }
    // Writable again, unwatched; the marks stay until the next begin.
    void end()
    {
        if (active().load() != this)
            return;
        active().store(nullptr);
        if (mprotect(base_, mapped_, PROT_READ | PROT_WRITE) != 0)
            std::abort();
    }

    // Calls f(offset, length) for each run of chunks written since begin, within size().
    template <class F>
    void for_each_written(F f) const
    {
        for_each_chunk_run([&](std::size_t at, std::size_t n) {
            if (at < size_)
                f(at, std::min(n, size_ - at));
        });
    }
    bool written(std::size_t offset) const { return written_[offset / CHUNK] != 0; }

private:
    template <class F>
    void for_each_chunk_run(F f) const
    {
        for (std::size_t c = 0; c < chunks_;) {
            if (!written_[c]) {
                ++c;
                continue;
            }
            std::size_t last = c;
            while (last + 1 < chunks_ && written_[last + 1])
                ++last;
            f(c * CHUNK, (last + 1 - c) * CHUNK);
            c = last + 1;
        }
    }
    void protect(std::size_t at, std::size_t n)
    {
        if (mprotect(base_ + at, n, PROT_READ) != 0)
            std::abort();
    }

    static std::atomic<write_watch*>& active()
    {
        static std::atomic<write_watch*> watch{nullptr};
        return watch;
    }
    static struct sigaction& previous()
    {
        static struct sigaction before {
        };
        return before;
    }

    static void install_handler()
    {
        static const bool installed = [] {
            struct sigaction a {};
            a.sa_sigaction = on_fault;
            a.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&a.sa_mask);
            return sigaction(SIGSEGV, &a, &previous()) == 0;
        }();
        if (!installed)
            std::abort();
    }

    static void on_fault(int sig, siginfo_t* info, void* context)
    {
        write_watch* w = active().load();
        auto* at = static_cast<uint8_t*>(info->si_addr);
        if (w && at >= w->base_ && at < w->base_ + w->mapped_) {
            const std::size_t c = std::size_t(at - w->base_) / CHUNK;
            if (!w->written_[c]) {
                w->written_[c] = 1;
                if (mprotect(w->base_ + c * CHUNK, CHUNK, PROT_READ | PROT_WRITE) == 0)
                    return;
            }
        }
        // Not ours: as the handler before would have.
        const struct sigaction& p = previous();
        if (p.sa_flags & SA_SIGINFO) {
            p.sa_sigaction(sig, info, context);
        } else if (p.sa_handler != SIG_IGN && p.sa_handler != SIG_DFL) {
            p.sa_handler(sig);
        } else {
            signal(sig, SIG_DFL);  // the access faults again and ends the program
        }
    }

    uint8_t* reservation_ = nullptr;
    uint8_t* base_ = nullptr;
    std::size_t size_ = 0, chunks_ = 0, mapped_ = 0, reserved_ = 0;
    std::vector<uint8_t> written_;
};
