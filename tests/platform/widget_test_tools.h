#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/headless.h"
#include "platform/widgets.h"

namespace plat::testing {

constexpr int strip_height = 20;

// A headless window with a menu strip, and a host over it.
struct WidgetBench {
    WidgetBench() : b({632, 434}, strip_height), h(b) { fill_rect(b.front(), b.front().bounds(), 0x203040); }
    Script& script() { return b.script(); }

    // Calls f with the front surface at virtual time t (from a timer, inside any modal loop).
    void at(uint32_t t, std::function<void(const Surface&)> f)
    {
        b.queue().set_timer(900 + timers_, t - b.virtual_clock().peek(), [this, f, id = 900 + timers_](uint32_t) {
            b.queue().kill_timer(id);
            f(b.front());
        });
        ++timers_;
    }

    // Runs a plain message loop through the bar (or whatever `take` is) until the script and the
    // input are used up; returns the commands that came out.
    std::vector<uint64_t> run_loop(const std::function<bool(const Msg&)>& take)
    {
        std::vector<uint64_t> commands;
        Msg m;
        while (!(b.script_done() && b.queue().pending_input() == 0) && b.queue().get(m)) {
            if (m.id == msg::command)
                commands.push_back(m.wparam);
            else
                take(m);
        }
        for (const Msg& c : posted(msg::command))
            commands.push_back(c.wparam);
        return commands;
    }

    std::vector<Msg> posted(uint32_t id)
    {
        std::vector<Msg> out;
        Msg m;
        while (b.queue().peek(m, id, id, true))
            out.push_back(m);
        return out;
    }

    // The strip above the front surface, as one picture; written when $ASHFALL_WIDGET_SHOTS names a folder.
    void shot(const std::string& name, const Surface& front)
    {
        const char* dir = std::getenv("ASHFALL_WIDGET_SHOTS");
        if (!dir)
            return;
        Surface all(front.w, front.h + strip_height);
        blit(all, 0, 0, front.w, strip_height, b.menu_strip(), 0, 0, Rop::copy);
        blit(all, 0, strip_height, front.w, front.h, front, 0, 0, Rop::copy);
        write_png(all, std::string(dir) + "/" + name + ".png");
    }

    HeadlessBackend b;
    WidgetHost h;
    int timers_ = 0;
};

inline int count_colour(const Surface& s, Rect r, uint32_t rgb)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += s.at(x, y) == rgb;
    return n;
}

}  // namespace plat::testing
