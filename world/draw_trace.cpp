/*
 * Captures the random draws of a run and compares two such captures. A recorder points the trace
 * of the shared runtime generator at its own vector, and the comparison reports the first mismatch
 * as text.
 */
#include "world/draw_trace.h"

#include <cstring>

// The old pointer is saved in the initializer, before the body replaces it. The generator then
// holds the address of draws_, so the object must stay where it is.
draw_trace_recorder::draw_trace_recorder() : previous_(runtime_random().trace) { runtime_random().trace = &draws_; }

// Nested recorders must end in reverse order, or a pointer to a dead recorder's vector would be
// put back.
draw_trace_recorder::~draw_trace_recorder() { runtime_random().trace = previous_; }

namespace {

// Equal pointers cover two nulls; a single null differs from any text.
bool same_text(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

bool same_draw(const random_draw& a, const random_draw& b)
{
    return a.line == b.line && a.lo == b.lo && a.hi == b.hi && a.value == b.value &&
           same_text(a.function, b.function) && same_text(a.file, b.file);
}

}  // namespace

std::string describe_draw(const random_draw& d)
{
    std::string file = d.file ? d.file : "?";
    // Only the project-relative part of the path.
    std::size_t cut = std::string::npos;
    // Takes the earliest match: "/home/world/tests/a.cpp" becomes "world/tests/a.cpp". A failed
    // find gives npos, the largest value, so it never passes `at < cut`.
    for (const char* folder : {"/world/", "/rules/", "/opponent/", "/shell/", "/screens/", "/editor/", "/tests/"})
        if (std::size_t at = file.find(folder); at < cut)
            cut = at;
    if (cut != std::string::npos)
        file = file.substr(cut + 1);
    return std::string(d.function ? d.function : "?") + " (" + file + ":" + std::to_string(d.line) + ") " +
           std::to_string(d.lo) + ".." + std::to_string(d.hi) + " = " + std::to_string(d.value);
}

std::string describe_first_trace_difference(const std::vector<random_draw>& a, const std::vector<random_draw>& b)
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!same_draw(a[i], b[i]))
            return "draw " + std::to_string(i) + ": " + describe_draw(a[i]) + " | " + describe_draw(b[i]);
    if (a.size() == b.size())
        return {};
    // With equal draws up to there and lengths 5 and 3, n is 3 and the longer trace's draw 3,
    // counted from 0, is named.
    const random_draw& extra = a.size() > b.size() ? a[n] : b[n];
    return "draw " + std::to_string(n) + ": only one run draws " + describe_draw(extra);
}
