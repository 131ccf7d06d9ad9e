#include "platform/sdl_message_box.h"

#include <algorithm>

#include "platform/sdl_backend.h"

namespace plat {

std::optional<int> show_windowless_message_box(const std::string& caption, const std::string& text, BoxButtons buttons,
                                               BoxIcon icon)
{
    // A small window of its own, just large enough for the box, which fills it.
    const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
    const Size client{480, std::max(150, 110 + 16 * lines)};
    auto b = create_sdl_backend({caption, client, 0});
    if (!b)
        return std::nullopt;
    WidgetHost h(*b);
    Window& w = b->window();
    fill_rect(w.front(), w.front().bounds(), h.theme.face);
    // Exposing the window shows all of it; the box draws itself over that.
    b->queue().set_window_proc([&](const Msg& m) -> int64_t {
        if (m.id == msg::paint) {
            const Rect all = w.front().bounds();
            w.present(&all, 1);
        }
        return b->queue().default_proc(m);
    });
    w.show(ShowCmd::normal);
    return message_box(h, caption, text, buttons, icon);
}

}  // namespace plat
