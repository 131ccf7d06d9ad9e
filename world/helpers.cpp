/*
 * Backs the shared integer, random, timer and text helpers. Game draws use one generator state
 * held by runtime_random(): the draw functions count the draw, take its value from a script, a
 * replacement source or the built-in step, then add it to the trace if one is set. Cosmetic draws
 * run on a separate state and leave the game's sequence alone. The stopwatches share one slot
 * table and one replaceable tick source.
 */
#include "world/helpers.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "world/services.h"
#include "world/world.h"

// ---------------------------------------------------------------------------
// Integer and bit helpers
// ---------------------------------------------------------------------------
int clamp_int(int v, int lo, int hi)
{
    if (v < lo)
        v = lo;
    return v > hi ? hi : v;
}
int max_int(int a, int b) { return a > b ? a : b; }
int min_int(int a, int b) { return a < b ? a : b; }
int is_in_range(int v, int lo, int hi) { return lo <= v && v <= hi; }
int is_odd(int v) { return v & 1; }
int bool_not(int v) { return v == 0; }
int count_common_bits(int a, int b) { return std::popcount(uint32_t(a) & uint32_t(b)); }
int count_common_low_bits(int a, int b) { return std::popcount(uint32_t(a) & uint32_t(b) & 0xffffu); }

int power_of_ten(int n)
{
    // Stops before the product would leave 32 bits, so n = 9 and anything larger give 1000000000;
    // n of zero or less gives 1.
    int64_t p = 1;
    for (int i = 0; i < n && p <= INT32_MAX / 10; ++i)
        p *= 10;
    return int(p);
}

int ceil_sqrt(int n)
{
    if (n < 2)
        return 1;
    // Finds the smallest k whose square reaches n, so 9 gives 3 and 10 gives 4. The 64-bit k keeps
    // k * k from overflowing near the top of int.
    int64_t k = 1;
    while (k * k < n)
        ++k;
    return int(k);
}

// ---------------------------------------------------------------------------
// Random generator
// ---------------------------------------------------------------------------
runtime_random_state& runtime_random()
{
    static runtime_random_state r;
    return r;
}

void seed_runtime_random(uint32_t seed)
{
    runtime_random().state = seed;
    runtime_random().draws = 0;
}

runtime_random_position save_runtime_random() { return {runtime_random().state, runtime_random().draws}; }

void restore_runtime_random(const runtime_random_position& p)
{
    runtime_random().state = p.state;
    runtime_random().draws = p.draws;
}

namespace {

int next_raw_draw()
{
    runtime_random_state& r = runtime_random();
    if (r.source)
        return r.source() & 0x7fff;
    // Bits 16 to 30 of the new state are the answer: from state 1 the step gives 2745024, and the
    // draw is 41. A replacement source returns above without moving the state.
    r.state = r.state * 214013u + 2531011u;
    return int((r.state >> 16) & 0x7fff);
}

void record_draw(const draw_site& site, int lo, int hi, int value)
{
    if (std::vector<random_draw>* t = runtime_random().trace)
        t->push_back({site.function, site.file, site.line, lo, hi, value});
}

}  // namespace

int draw_random(draw_site site)
{
    runtime_random_state& r = runtime_random();
    ++r.draws;
    int v = r.script ? r.script(0, 32767, site) : next_raw_draw();
    record_draw(site, 0, 32767, v);
    return v;
}

int random_in_range(int lo, int hi, draw_site site)
{
    // An empty or single-value range costs no draw: the count, the state and the trace stay
    // unchanged, which matters when sequences are compared or replayed.
    if (lo >= hi)
        return hi;
    runtime_random_state& r = runtime_random();
    ++r.draws;
    int result;
    int64_t span = int64_t(hi) - lo;
    if (r.script) {
        result = r.script(lo, hi, site);
    } else if (span < 32767) {
        // For 1..6 the span is 5, so a raw draw of 41 gives 41 % 6 + 1 = 6.
        result = int(next_raw_draw() % (span + 1) + lo);
    } else {
        // Coarse steps: lo is added before the multiplication.
        int64_t step = span / 32767 + 1;
        // With 0..100000 the step is 4 and q is 25000, so results are the multiples of 4 from 4 to
        // 100000.
        int64_t q = span / step;
        int64_t v = (next_raw_draw() % q + lo + 1) * step;
        if (v < lo)
            v = lo;
        if (v > hi)
            v = hi;
        result = int(v);
    }
    record_draw(site, lo, hi, result);
    return result;
}

namespace {

uint32_t& cosmetic_state()
{
    static uint32_t s = 0x2545f491u;
    return s;
}

}  // namespace

// xorshift never leaves a zero state, so a zero seed is replaced by the starting constant.
void seed_cosmetic_random(uint32_t seed) { cosmetic_state() = seed ? seed : 0x2545f491u; }

int cosmetic_random_in_range(int lo, int hi)
{
    if (lo >= hi)
        return hi;
    // xorshift32: a stream of its own, never the game's.
    uint32_t& x = cosmetic_state();
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    uint64_t span = uint64_t(int64_t(hi) - lo) + 1;
    return int(int64_t(lo) + int64_t(x % span));
}

int roll_bell_percent()
{
    // One part of 1..25 and three of 0..25 add up to 1..100, with middle values the most frequent.
    // A roll uses four draws, so changing that number shifts the game draws that follow.
    int sum = draw_random() % 25 + 1;
    for (int i = 0; i < 3; ++i)
        sum += draw_random() % 26;
    return sum;
}

// ---------------------------------------------------------------------------
// Stopwatches
// ---------------------------------------------------------------------------
namespace {
uint32_t tick_timers[TICK_TIMER_COUNT];
std::function<uint32_t()> tick_source;
}  // namespace

uint32_t get_tick_count()
{
    if (tick_source)
        return tick_source();
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void set_tick_source(std::function<uint32_t()> source) { tick_source = std::move(source); }

uint32_t restart_timer(int slot)
{
    // A bad slot is moved to the nearest valid one, so slot 99 restarts slot 10, while the two
    // readers below reject it.
    slot = clamp_int(slot, 0, TICK_TIMER_COUNT - 1);
    tick_timers[slot] = get_tick_count();
    return tick_timers[slot];
}

int timer_has_elapsed(int slot, uint32_t ms)
{
    if (!is_in_range(slot, 0, TICK_TIMER_COUNT - 1))
        return 1;
    // Unsigned subtraction survives the counter's wrap: started at 0xfffffff0 and read at 0x10,
    // the slot shows 32 ms.
    return uint32_t(get_tick_count() - tick_timers[slot]) >= ms;
}

uint32_t get_timer_elapsed(int slot)
{
    if (!is_in_range(slot, 0, TICK_TIMER_COUNT - 1))
        return 0;
    return get_tick_count() - tick_timers[slot];
}

uint32_t get_total_physical_memory()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return 0;
    uint64_t total = uint64_t(pages) * uint64_t(page);
    return total > 0xffffffffu ? 0xffffffffu : uint32_t(total);
}

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------
text132 format_text(const char* fmt, ...)
{
    text132 out;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(out.data, sizeof out.data, fmt, args);
    va_end(args);
    return out;
}

void append_text_bounded(char (&dst)[132], const char* src)
{
    std::size_t d = strnlen(dst, 131);
    std::size_t s = strlen(src);
    std::size_t total = d + s;
    // A joined length of 264 or more leaves dst untouched instead of truncating it.
    if (total >= 264)
        return;
    std::size_t n = std::min(s, std::size_t(131) - d);  // a sum of 132..263 keeps 131 characters
    std::memcpy(dst + d, src, n);
    dst[d + n] = 0;
}

void append_char(char* text, std::size_t capacity, char c)
{
    if (capacity == 0)
        return;
    // The search stops one short of capacity, so a full or unterminated buffer gives n + 1 ==
    // capacity and the character is dropped.
    std::size_t n = strnlen(text, capacity - 1);
    if (n + 1 < capacity) {
        text[n] = c;
        text[n + 1] = 0;
    }
}

text132 shorten_text(char* text, int n)
{
    text132 out;
    // The limit includes the three dots, so it can't be below 3: "Headquarters" cut to 8 becomes
    // "Headq...".
    if (n < 3)
        n = 3;
    std::size_t len = strlen(text);
    std::size_t cut = std::size_t(n);
    if (len <= 131 && n < 132) {
        out.assign({text, len});
        if (len > cut) {
            std::memcpy(out.data + cut - 3, "...", 3);
            out.data[cut] = 0;
        }
        return out;
    }
    // Long texts and long limits are cut in the caller's own buffer.
    if (len > cut) {
        std::memcpy(text + cut - 3, "...", 3);
        text[cut] = 0;
        len = cut;
    }
    out.assign({text, len});
    return out;
}

int replace_first_text(char* text, std::size_t capacity, const char* find, const char* repl)
{
    if (capacity == 0 || !find[0])
        return 0;
    std::string_view t(text, strnlen(text, capacity - 1));
    std::size_t at = t.find(find);
    if (at == std::string_view::npos)
        return 0;
    char work[80];  // the working copy holds at most 79 characters
    work[0] = 0;
    std::size_t w = 0;
    auto put = [&](std::string_view part) {
        // w never exceeds 79, so the subtraction can't wrap. Characters past the limit are
        // dropped, which also shortens a longer original text once a match is found.
        std::size_t n = std::min(part.size(), std::size_t(79) - w);
        std::memcpy(work + w, part.data(), n);
        w += n;
        work[w] = 0;
    };
    put(t.substr(0, at));
    put(repl);
    put(t.substr(at + strlen(find)));
    std::size_t n = std::min(w, capacity - 1);
    std::memcpy(text, work, n);
    text[n] = 0;
    return 1;
}

text132 format_forces_name(const World& w, int force)
{
    text132 out;
    if (is_in_range(force, 0, 1)) {
        out = format_text("%.*s %s", int(strnlen(w.forces[force].name, 17)), w.forces[force].name, "forces");
    }
    return out;
}

text132 format_count_or_word(int n, const char* word)
{
    text132 out;
    if (n != 0) {
        std::snprintf(out.data, sizeof out.data, "%d", n);
    } else {
        out.assign(word);
    }
    return out;
}

text132 display_unit_name(std::string_view name)
{
    text132 out;
    out.assign(name);
    if (game_settings().program_mode == PROGRAM_MODE_GAME) {
        std::string_view t(out);
        std::size_t at = t.find("SS ");
        if (at != std::string_view::npos) {
            out.data[at] = 1;
            out.data[at + 1] = 2;
        }
    }
    return out;
}

text132 format_ordinal(int n)
{
    const char* suffix = "th";
    // Keeps 11, 12 and 13 on "th", while 21, 22 and 23 take their last digit's suffix.
    if (!(n >= 4 && n <= 20)) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    // Built by hand: the new-scenario reset names 4800 records with it.
    text132 out;
    // Three bytes stay reserved for the suffix, whose copy brings the terminator along.
    const std::to_chars_result r = std::to_chars(out.data, out.data + sizeof out.data - 3, n);
    std::memcpy(r.ptr, suffix, 3);
    return out;
}

text132 format_rating_word(int value)
{
    static const char* const words[] = {"very_poor", "poor", "fair", "good", "excellent"};
    text132 out;
    if (value <= 0) {
        out.assign("zero");
    } else {
        // Each word covers twenty points: 20 gives index 0, 21 gives index 1, and the cap at 100
        // keeps the index at 4 or below.
        out.assign(words[(min_int(value, 100) - 1) / 20]);
    }
    return out;
}
