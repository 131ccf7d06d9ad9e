// The logo movie: opened from its file, played centred in the client area until it ends or
// a click, the window's close or destroy ends it, and closed. The queue is pumped all along.
#pragma once

#include <optional>
#include <string>

#include "platform/avi.h"
#include "shell/shell.h"

struct MovieState {
    int32_t movie_open = 0;
    int32_t movie_playing = 0;
    std::optional<plat::Movie> movie;
    plat::Rect where;  // the movie's place in the client area
    int frames_shown = 0;
};

enum class MovieEnd { none, finished, clicked, closed, destroyed };

// A file that is missing or refused leaves the movie closed.
void open_movie(Shell& s, MovieState& m, const std::string& path);
MovieEnd play_movie(Shell& s, MovieState& m);
void close_movie(Shell& s, MovieState& m);
