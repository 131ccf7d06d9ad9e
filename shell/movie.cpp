/*
 * Loads a movie, plays it in a loop of its own and reports what ended it. The clock, not a frame
 * counter, picks the frame, and frames go straight to the window's front surface without passing
 * through the back buffer. MovieState carries everything between the calls: open_movie must
 * succeed before play_movie does anything, and close_movie is still due afterwards unless the
 * window was destroyed.
 */
#include "shell/movie.h"

#include "platform/files.h"

namespace {

// Needs a decoded movie. One larger than the client area gets a negative corner: 640 wide in 600
// gives left = 300 - 320 = -20.
void centre(Shell& s, MovieState& m)
{
    const plat::Size c = s.backend.window().client_size();
    m.where =
        plat::Rect::xywh(c.w / 2 - m.movie->width / 2, c.h / 2 - m.movie->height / 2, m.movie->width, m.movie->height);
}

void show_frame(Shell& s, MovieState& m, size_t index)
{
    plat::Window& win = s.backend.window();
    const plat::Surface& f = m.movie->frames[index];
    plat::blit(win.front(), m.where.left, m.where.top, f.w, f.h, f, 0, 0, plat::Rop::copy);
    // The part outside the window is cut off before presenting; a frame wholly outside is not
    // presented but still counts as shown.
    const plat::Rect r = plat::intersect(m.where, win.front().bounds());
    if (!r.empty())
        win.present(&r, 1);
    ++m.frames_shown;
}

}  // namespace

void open_movie(Shell& s, MovieState& m, const std::string& path)
{
    // Resetting first means that each early return below leaves a closed, empty state, even if
    // another movie was open before.
    m = MovieState{};
    const auto bytes = plat::read_file(path);
    if (!bytes)
        return;
    std::string error;
    m.movie = plat::decode_avi(*bytes, &error);
    if (!m.movie) {
        s.log.write_line("Movie refused: " + error);
        return;
    }
    m.movie_open = 1;
    centre(s, m);
    s.backend.queue().invalidate(nullptr);
}

MovieEnd play_movie(Shell& s, MovieState& m)
{
    if (!m.movie_open)
        return MovieEnd::none;
    // The flag toggles: a call while it is set clears it and plays nothing. A finished, clicked or
    // closed ending leaves it set until close_movie or open_movie resets it.
    m.movie_playing = !m.movie_playing;
    if (!m.movie_playing)
        return MovieEnd::none;
    plat::MessageQueue& q = s.backend.queue();
    plat::Clock& clock = s.backend.clock();
    const uint32_t start = clock.ticks_ms();
    // Whole milliseconds, rounded down, so 66,667 microseconds become 66. The minimum of 1
    // prevents a division by zero below.
    const uint64_t frame_ms = std::max<uint64_t>(m.movie->microseconds_per_frame / 1000, 1);
    // No frame has this index, so the first pass always draws; a resize sets it again to force a
    // redraw at the new place.
    size_t shown = SIZE_MAX;
    for (;;) {
        // The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFFF0
        // to 0x10 is 32 ms.
        const uint64_t elapsed = uint32_t(clock.ticks_ms() - start);
        // A late pass skips frames instead of slowing the movie: at 66 ms a frame, 200 ms elapsed
        // selects frame 3 whatever was shown before.
        const size_t index = size_t(elapsed / frame_ms);
        if (index >= m.movie->frames.size())
            return MovieEnd::finished;
        if (index != shown) {
            show_frame(s, m, index);
            shown = index;
        }
        plat::Msg msg;
        bool any = false;
        while (q.peek(msg, 0, 0, true)) {
            any = true;
            switch (msg.id) {
            case plat::msg::left_button_down:
            case plat::msg::right_button_down: return MovieEnd::clicked;
            case plat::msg::close:
                q.append_input(msg);  // left for the main window: closing ends the program
                return MovieEnd::closed;
            case plat::msg::destroy:
                close_movie(s, m);
                q.post_quit(0);
                return MovieEnd::destroyed;
            // The quit was taken off the queue here, so it is posted again with its exit code for
            // the loops further out.
            case plat::msg::quit: q.post_quit(int(msg.wparam)); return MovieEnd::destroyed;
            case plat::msg::size:
                centre(s, m);
                shown = SIZE_MAX;
                break;
            case plat::msg::paint: q.validate(); break;
            default:
                q.translate(msg);
                q.dispatch(msg);
                break;
            }
        }
        if (!any) {
            // Sleeps until the next frame is due, at most 50 ms: frame 2 at 66 ms a frame with 150
            // ms elapsed waits 198 - 150 = 48.
            const uint64_t next = (index + 1) * frame_ms - elapsed;
            s.backend.wait(uint32_t(std::min<uint64_t>(next, 50)));
        }
    }
}

// A second call does nothing. The decoded frames stay in the state until open_movie resets it or
// the state is destroyed.
void close_movie(Shell& s, MovieState& m)
{
    if (!m.movie_open)
        return;
    m.movie_playing = 0;
    m.movie_open = 0;
    s.backend.queue().invalidate(nullptr, true);
}
