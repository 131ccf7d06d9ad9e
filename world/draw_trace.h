// Draw traces of the game's generator: record every draw of a run with its call
// site, range and value, and name the first draw where two runs part.
#pragma once

#include <string>
#include <vector>

#include "world/helpers.h"

// Records every draw while it lives; puts back the trace it found on destruction.
class draw_trace_recorder {
public:
    draw_trace_recorder();
    ~draw_trace_recorder();
    draw_trace_recorder(const draw_trace_recorder&) = delete;
    draw_trace_recorder& operator=(const draw_trace_recorder&) = delete;

    const std::vector<random_draw>& draws() const { return draws_; }

private:
    std::vector<random_draw> draws_;
    std::vector<random_draw>* previous_;
};

// "function (file:line) lo..hi = value".
std::string describe_draw(const random_draw& d);

// Empty when both traces hold the same draws; otherwise names the first draw that
// differs (by site, range or value), or where one trace ends before the other.
std::string describe_first_trace_difference(const std::vector<random_draw>& a, const std::vector<random_draw>& b);
