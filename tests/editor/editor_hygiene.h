// Leaving an editor's boxes, prompts and popups every way: Esc (and the Esc of every box below),
// a menu command, a resize and a window close. The opener returns, the editor's part of the
// world and the view options are as before, and after Esc the back buffer is too.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "shell/main_window.h"
#include "shell/modal.h"
#include "shell/text.h"
#include "world/services.h"
#include "world/world.h"

enum class Out { esc, command, resize, close };

template <class Fixture>
class EditorHygiene : public Fixture {
protected:
    // The part of the world the editor's screens must leave alone.
    virtual void expect_world_as(const World& before) = 0;

    // Runs `f` once, `ms` from now, from inside whatever loop is waiting then.
    void at_time(uint32_t ms, std::function<void()> f)
    {
        const uint32_t id = next_timer++;
        this->backend.queue().set_timer(id, ms, [this, id, f = std::move(f)](uint32_t) {
            this->backend.queue().kill_timer(id);
            f();
        });
    }

    // Opens a screen with `open`; `inside` runs while it is up (keys that open the next box);
    // then the screen on top is left by `out`, and with Esc every screen below it as well. A
    // box of several buttons does not take Esc: `cancel` (its Cancel key) closes it instead.
    void leave_by(Out out, int depth, const std::function<void()>& open, const std::function<void()>& inside = {},
                  const char* cancel = nullptr)
    {
        Shell& s = this->s;
        auto& backend = this->backend;
        paint_screen(s);
        // The hover texts of the mouse's last place are no part of a screen.
        const auto quiet_status = [&] {
            s.display->mouse_position.x = 9999;
            clear_status_lines(*s.display, 0);
        };
        quiet_status();
        const plat::Surface before = this->snapshot();
        const auto world_before = make_world();
        *world_before = *s.world;
        const ViewSettings view_before = view_settings();
        if (inside)
            at_time(30, inside);
        bool box_up = false;
        at_time(inside ? 90 : 30, [&, out] {
            box_up = this->snapshot().px != before.px;  // the box is drawn in the back buffer
            switch (out) {
            case Out::esc:
                for (int i = 0; i < depth; ++i)
                    if (cancel && i == depth - 1)
                        backend.script().after(10 + 20 * i).text(cancel);
                    else
                        backend.script().after(10 + 20 * i).key_down(plat::key::escape).key_up(plat::key::escape);
                break;
            case Out::command: backend.queue().post(plat::msg::command, 40047); break;  // Location Grid
            case Out::resize: backend.script().after(5).resize(760, 560); break;
            case Out::close: backend.script().after(5).close(); break;
            }
        });
        open();
        SCOPED_TRACE("screen " + std::to_string(++screen));
        EXPECT_TRUE(box_up);
        expect_world_as(*world_before);
        EXPECT_EQ(s.world->undo_available, world_before->undo_available);
        EXPECT_EQ(s.world->unsaved_changes, world_before->unsaved_changes);
        quiet_status();
        if (out == Out::esc) {
            EXPECT_EQ(this->snapshot().px, before.px);
        }
        // The view options (the view's geometry follows a resize).
        EXPECT_EQ(std::memcmp(&view_before, &view_settings(), offsetof(ViewSettings, view_origin)), 0);
        switch (out) {
        case Out::resize:
            this->drain();
            backend.script().after(5).resize(800, 600);
            backend.pump();
            this->drain();
            break;
        case Out::close:
            this->drain();
            EXPECT_EQ(loop_state().quit_requested, 1);  // the program ends
            loop_state().quit_requested = 0;
            s.modal_loop_active = 1;
            break;
        case Out::command:
            this->drain();  // the command runs after the screen
            backend.queue().post(plat::msg::command, 40047);
            this->drain();
            break;
        default: break;
        }
        s.display->mouse_position.x = 9999;
    }

    uint32_t next_timer = 70;
    int screen = 0;
};
