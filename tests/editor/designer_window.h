// A designer at the real program's window under Xvfb: clicks and typing that wait for the
// window to take them, and the window kept as a picture in the build's data (keys and the
// file dialog's choice are the session's own).
#pragma once

#include <filesystem>
#include <string>

#include "platform/bmp.h"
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
    bool type_text(const std::string& text)
    {
        const bool ok = type(text);
        settle(300);
        return ok;
    }
    // Waits up to five seconds for the file.
    bool appears(const std::string& path)
    {
        for (int i = 0; i < 50 && !std::filesystem::exists(path); ++i)
            settle(100);
        return std::filesystem::exists(path);
    }
    void keep_shot(const std::string& name)
    {
        if (const auto s = client_shot(client))
            plat::write_png(*s, data_dir() + "/" + name + ".png");
    }
};
