// A designer at the real program's window under Xvfb: clicks and keys that wait for the
// window to take them, a file named in the program's file dialog, and the window kept as a
// picture in the build's data.
#pragma once

#include <string>

#include "platform/bmp.h"
#include "platform/file_dialog.h"
#include "platform/headless.h"
#include "shell/xvfb_session.h"
#include "test_environment.h"

struct DesignerWindow : xvfb_session::WindowUnderX {
    static constexpr plat::Size client{632, 434};

    bool move_to(plat::Point p)
    {
        const auto a = at(p);
        return xvfb_session::xdo({"mousemove", a[0], a[1]});
    }
    bool click(plat::Point p, const char* button = "1")
    {
        const bool ok = click_at(p, button);
        settle(250);
        return ok;
    }
    bool key(const std::string& k)
    {
        const bool ok = xvfb_session::xdo({"key", k});
        settle(300);
        return ok;
    }
    bool type_text(const std::string& text)
    {
        const bool ok = type(text);
        settle(300);
        return ok;
    }
    // A file named in the program's file dialog, then its OK button.
    bool choose_file(const std::string& name)
    {
        plat::HeadlessBackend layout_backend(client, menu_height);
        plat::WidgetHost host(layout_backend);
        const plat::Rect ok = plat::file_dialog_layout(host, client).ok;
        // The name field may hold a proposed name: clear it first.
        if (!key("End") || !xvfb_session::xdo({"key", "--repeat", "40", "--delay", "10", "BackSpace"}) ||
            !type_text(name))
            return false;
        return then_wait([&] { return click({ok.left + ok.width() / 2, ok.top + ok.height() / 2}); });
    }
    void keep_shot(const std::string& name)
    {
        if (const auto s = client_shot(client))
            plat::write_png(*s, data_dir() + "/" + name + ".png");
    }
};
