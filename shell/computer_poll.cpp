#include "shell/computer_poll.h"

#include "platform/messages.h"
#include "shell/hit_test.h"
#include "shell/modes.h"
#include "world/services.h"

namespace {

// A poll hands back to the move after this many messages, so a stream of timer or paint
// messages cannot keep the move waiting.
constexpr int messages_per_poll = 64;

bool is_mouse_message(uint32_t id) { return id >= plat::msg::first_mouse && id <= plat::msg::last_mouse; }

// Keys that only change the view (or that the window refuses while the computer moves);
// the others select units, give orders or open screens, which the move must not meet.
bool is_key_for_a_move(uint16_t vk)
{
    switch (key_action(game_settings().program_mode, vk)) {
    case KeyAction::none:
    case KeyAction::help:
    case KeyAction::microview_scroll:
    case KeyAction::map_scroll:
    case KeyAction::toggle_unit_visibility:
    case KeyAction::cycle_unit_icons:
    case KeyAction::toggle_weather:
    case KeyAction::end_turn: return true;
    default: return false;
    }
}

}  // namespace

int ask_computer_player(Shell& s, const World& w)
{
    wait_for_mouse_release(*s.display);
    s.display->mouse_position.x = 9999;  // no stale position counts as a click in the box
    const computer_player_box_text box = computer_player_box(w);
    const int answer = decisions().show_message_box(box.title, box.text, box.buttons[0], box.buttons[1], box.buttons[2],
                                                    box.buttons[3]);
    return answer >= 1 && answer <= 4 ? answer : 0;
}

po_poll_reply poll_main_window(Shell& s, const World& w)
{
    po_poll_reply reply;
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    for (int n = 0; n < messages_per_poll && q.peek(m, 0, 0, true); ++n) {
        if (m.id == plat::msg::quit) {
            q.post_quit(int(m.wparam));
            reply.close_requested = true;
            return reply;
        }
        if (m.id == plat::msg::close || m.id == plat::msg::destroy) {
            q.post(m.id, m.wparam, m.lparam);  // the main loop acts on it once the move has stopped
            reply.close_requested = true;
            return reply;
        }
        if (m.id == plat::msg::left_button_down) {
            reply.computer_player_choice = ask_computer_player(s, w);
            if (reply.computer_player_choice != 0)
                return reply;
            continue;
        }
        if (is_mouse_message(m.id)) {
            set_cursor(s, plat::CursorId::finger);
            continue;
        }
        if (m.id == plat::msg::key_down && !is_key_for_a_move(uint16_t(m.wparam)))
            continue;
        q.translate(m);
        q.dispatch(m);
    }
    return reply;
}

void install_computer_poll(Shell& s)
{
    install_po_poll([&s](const World& w, const po_poll_status&) { return poll_main_window(s, w); });
}

void remove_computer_poll() { install_po_poll({}); }
