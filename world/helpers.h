// Shared helpers: integer helpers, the runtime random generator, stopwatch slots,
// memory query, bounded text helpers and formatters.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

struct World;

// ---------------------------------------------------------------------------
// Fixed-capacity text: what the formatters answer instead of a static buffer.
// ---------------------------------------------------------------------------
template <std::size_t N>
struct fixed_text {
    char data[N] = {};

    const char* c_str() const { return data; }
    std::size_t size() const { return strnlen(data, N); }
    bool empty() const { return data[0] == 0; }
    operator std::string_view() const { return {data, size()}; }
    bool operator==(std::string_view s) const { return std::string_view(*this) == s; }

    // Copies at most N - 1 characters and terminates.
    void assign(std::string_view s)
    {
        std::size_t n = s.size() < N - 1 ? s.size() : N - 1;
        std::memcpy(data, s.data(), n);
        data[n] = 0;
    }
};
using text132 = fixed_text<132>;

// Bounded read of a record's text field that may lack its terminator.
template <std::size_t N>
std::string_view field_text(const char (&field)[N])
{
    return {field, strnlen(field, N)};
}

// Writes s into a record's text field, truncated and terminated.
template <std::size_t N>
void set_field_text(char (&field)[N], std::string_view s)
{
    std::size_t n = s.size() < N - 1 ? s.size() : N - 1;
    std::memcpy(field, s.data(), n);
    field[n] = 0;
}

// ---------------------------------------------------------------------------
// Integer and bit helpers
// ---------------------------------------------------------------------------
int clamp_int(int v, int lo, int hi);
int max_int(int a, int b);
int min_int(int a, int b);
int is_in_range(int v, int lo, int hi);
int is_odd(int v);
int bool_not(int v);
int count_common_bits(int a, int b);
int count_common_low_bits(int a, int b);
int power_of_ten(int n);
int ceil_sqrt(int n);

// ---------------------------------------------------------------------------
// The runtime random generator: the classic C runtime linear congruential
// generator (draws 0..32767), identical on every platform.
// ---------------------------------------------------------------------------
// The place of a call: the builtins, as default arguments, name the caller.
struct draw_site {
    const char* function;
    const char* file;
    uint32_t line;

    static constexpr draw_site here(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                                    uint32_t line = __builtin_LINE())
    {
        return {function, file, line};
    }
};

// One draw as a trace keeps it: the calling function and line, the range asked
// (0..32767 for a raw draw) and the value answered.
struct random_draw {
    const char* function;
    const char* file;
    uint32_t line;
    int lo;
    int hi;
    int value;
};
using random_draw_script = std::function<int(int lo, int hi, const draw_site& site)>;

struct runtime_random_state {
    uint32_t state = 1;
    uint64_t draws = 0;           // every draw counts, for tests
    std::function<int()> source;  // tests may replace the generator
    // Tests and tools: every draw is appended here while it is set.
    std::vector<random_draw>* trace = nullptr;
    // Tests: answers every draw itself, given the range asked (scripted draws).
    random_draw_script script;
};
runtime_random_state& runtime_random();
void seed_runtime_random(uint32_t seed);

// The generator's position, to put back after work that must not draw for the game
// (a refused load, a check, a staging world).
struct runtime_random_position {
    uint32_t state;
    uint64_t draws;
    bool operator==(const runtime_random_position&) const = default;
};
runtime_random_position save_runtime_random();
void restore_runtime_random(const runtime_random_position& p);

// Puts the generator back when it goes out of scope, unless kept.
class runtime_random_guard {
public:
    runtime_random_guard() : saved_(save_runtime_random()) {}
    ~runtime_random_guard()
    {
        if (!kept_)
            restore_runtime_random(saved_);
    }
    runtime_random_guard(const runtime_random_guard&) = delete;
    runtime_random_guard& operator=(const runtime_random_guard&) = delete;
    void keep() { kept_ = true; }

private:
    runtime_random_position saved_;
    bool kept_ = false;
};
int draw_random(draw_site site = draw_site::here());  // 0..32767, one draw
int random_in_range(int lo, int hi, draw_site site = draw_site::here());
int roll_bell_percent();

// The cosmetic generator, apart from the game's: for what is picked at random only
// for show (sound variants, animation). Nothing that changes the game reads it.
void seed_cosmetic_random(uint32_t seed);
int cosmetic_random_in_range(int lo, int hi);  // lo..hi; hi without a draw when lo >= hi

// ---------------------------------------------------------------------------
// Stopwatches over the millisecond tick counter (wraps at 2^32)
// ---------------------------------------------------------------------------
inline constexpr int TICK_TIMER_COUNT = 11;
uint32_t get_tick_count();
void set_tick_source(std::function<uint32_t()> source);  // empty = the system clock
uint32_t restart_timer(int slot);
int timer_has_elapsed(int slot, uint32_t ms);
uint32_t get_timer_elapsed(int slot);

// Total physical memory in bytes, saturated to 32 bits.
uint32_t get_total_physical_memory();

// ---------------------------------------------------------------------------
// Text helpers and formatters
// ---------------------------------------------------------------------------
// printf-style into a 132-byte text, truncated.
text132 format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void append_text_bounded(char (&dst)[132], const char* src);
void append_char(char* text, std::size_t capacity, char c);
text132 shorten_text(char* text, int n);
int replace_first_text(char* text, std::size_t capacity, const char* find, const char* repl);
text132 format_forces_name(const World& w, int force);
text132 format_count_or_word(int n, const char* word);
text132 display_unit_name(std::string_view name);
text132 format_ordinal(int n);
text132 format_rating_word(int value);
