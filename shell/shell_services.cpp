/*
 * Turns the world's notifications into drawing, sound, cursor changes and queued messages, and its
 * questions into boxes, prompts, dialogs and screens. A notification is offered to registered
 * handlers, then to the map, and only then to the cases in notify. A question goes either to a
 * function of the shell or to a hook that a screen has stored in the one ScreenDecisions object.
 * While there is no display or host window, questions get a default answer, so the world can run
 * without one.
 */
#include "shell/shell_services.h"

#include "platform/file_dialog.h"
#include "shell/buttons.h"
#include "shell/commands.h"
#include "shell/end_turn.h"
#include "shell/main_window.h"
#include "shell/map_view.h"
#include "shell/map_view_notifications.h"
#include "shell/message_box.h"
#include "shell/microview.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/terrain_tiles.h"
#include "shell/text.h"
#include "shell/unit_icons.h"
#include "shell/unit_panel.h"
#include "shell/view_centring.h"
#include "world/oob.h"

namespace {

// Joins several lambdas into one visitor; the using line lets all their call operators compete in
// one overload resolution.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

void draw_wait_box(Shell& s, int framed)
{
    // The text has 30 characters, so the box is 8 * 30 + 24 = 264 wide: 8 for each character and a
    // margin of 12 on both sides. In a client area of 800 by 600 the framed box starts at 268,
    // 280.
    Display& d = *s.display;
    const std::string text = "This may take a few seconds...";
    const int w = 8 * int(text.size()) + 24, h = framed ? 40 : 20;
    const int x = (d.client_size.w - w) / 2, y = (d.client_size.h - h) / 2;
    if (framed)
        draw_dialog_frame(s, "PLEASE WAIT", x, y, w, h, 0, 0, 1);
    else
        fill_back_buffer_rect(d, x, y, w, h, 0, 1);
    draw_normal_text(d, text, x + 12, y + (framed ? 22 : 6), 1);
    present_rect(d, x, y, w, h);
}

// While a turn changes hands the map shows no units, no supply and no highlighting, the panel
// shows no unit and the status lines are empty; the options come back when the turn opens.
void hide_turn_screen(Shell& s)
{
    World& w = *s.world;
    ViewSettings& v = view_settings();
    // A second hide before the turn opens must not save again: the options are already 0 by then,
    // and the player's own choice would be lost.
    if (!s.turn_screen_kept)
        s.turn_screen_kept = {v.unit_visibility_view, v.supply_view, v.formation_hilight_view};
    v.unit_visibility_view = v.supply_view = v.formation_hilight_view = 0;
    set_view_centre(w, w.map_max_x / 2, w.map_max_y / 2);
    s.message_line.clear();
    s.help_line.clear();
    redraw_screen(s);
    draw_unit_panel(s, NO_UNIT);
    present_back_buffer(*s.display);
}

void show_turn_screen(Shell& s)
{
    if (s.turn_screen_kept) {
        ViewSettings& v = view_settings();
        // The indexes follow the order in which hide_turn_screen stored them: units, supply,
        // formation highlighting.
        v.unit_visibility_view = (*s.turn_screen_kept)[0];
        v.supply_view = (*s.turn_screen_kept)[1];
        v.formation_hilight_view = (*s.turn_screen_kept)[2];
        s.turn_screen_kept.reset();
    }
    paint_screen(s);
}

// A player's unit became current: off screen the view goes to it, else the highlighting follows.
void unit_selected(Shell& s, const UnitSelected& u)
{
    Display& d = *s.display;
    World& w = *s.world;
    // A unit that is not on the map also takes the else branch, since it has no hex to centre on.
    if (u.on_map && !is_hex_on_screen(d, u.x, u.y, 1)) {
        centre_view_on_hex(d, w, u.x, u.y);
        if (game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT) {
            set_busy_cursor(s, 1);
            refresh_microview(d, w);
            set_busy_cursor(s, 0);
        }
    } else {
        redraw_formation_change(w, u.old_force, u.new_force, u.old_formation, u.new_formation);
    }
}

}  // namespace

const std::vector<LaterService>& later_services()
{
    static const std::vector<LaterService> table = {
        {"ShowAttackRouteOf", "the map view"},
    };
    return table;
}

ShellServices::ShellServices(Shell& s) : s_(s)
{
    install_notification_sink(this);
    install_decisions(this);
}

ShellServices::~ShellServices()
{
    // Both slots are emptied whoever filled them last, so the life of a second instance must not
    // overlap with this one.
    install_notification_sink(nullptr);
    install_decisions(nullptr);
}

void ShellServices::notify(const Notification& n)
{
    Shell& s = s_;
    Display& d = *s.display;
    // Until the display is up only a title gets through, as it needs the window alone; other
    // notifications are dropped, not queued for later.
    if (!s.display_up) {
        if (const auto* t = std::get_if<WindowTitle>(&n))
            s.backend.window().set_title(t->text.substr(0, 131));
        return;
    }
    // Registered handlers come first, so one that returns true takes a notification away from the
    // map and from the cases below.
    if (serve_registered_notification(s, n))
        return;
    if (s.world && serve_map_notification(d, *s.world, n))
        return;
    // These two are handled here and then fall into the visitor's empty catch-all, which has no
    // case of its own for them.
    if (std::holds_alternative<TurnScreenHidden>(n))
        hide_turn_screen(s);
    else if (const auto* u = std::get_if<UnitSelected>(&n))
        unit_selected(s, *u);
    // A lambda naming the exact type wins over the generic one at the end, which is a template, so
    // the catch-all takes only what no other case names. The tile and icon cases use s.world and
    // need it to be loaded.
    std::visit(overloaded{
                   [&](const PresentRect& p) { present_rect(d, p.x, p.y, p.width, p.height); },
                   [&](const PresentBackBuffer&) { present_back_buffer(d); },
                   [&](const RedrawScreen&) { paint_screen(s); },
                   [&](const RefreshStatusLines&) { refresh_status_lines(s); },
                   [&](const ShowMessageLine& l) { show_message_line(d, l.text, l.defer); },
                   [&](const ShowHelpLine& l) { show_help_line(d, l.text, l.defer); },
                   [&](const DrawMessageLine& l) { draw_message_line(d, l.text, l.defer); },
                   [&](const DrawHelpLine& l) { draw_help_line(d, l.text, l.defer); },
                   [&](const WriteLogLine& l) { write_log_line(d, l.text); },
                   [&](const MainWindowTitle&) { set_main_window_title(s); },
                   [&](const WindowTitle& t) { s.backend.window().set_title(t.text.substr(0, 131)); },
                   [&](const BusyCursor& b) { set_busy_cursor(s, b.on); },
                   [&](const PleaseWaitBox& b) { draw_wait_box(s, b.framed); },
                   [&](const PlaySound& p) {
                       if (s.sound)
                           s.sound->play_sound(p.name, p.no_stop);
                   },
                   [&](const PostCommand& c) { s.backend.queue().post(plat::msg::command, uint64_t(c.command)); },
                   [&](const LoadTerrainTiles&) { load_terrain_tiles(d, *s.world); },
                   [&](const LoadUnitIconSets& l) { load_unit_icon_sets(d, *s.world, l.all); },
                   [&](const Rebuild3dIconResources&) { rebuild_3d_icon_resources(d, *s.world); },
                   // the unit panel
                   [&](const RefreshUnitPanel&) { refresh_unit_panel(s); },
                   [&](const RefreshUnitPanelFor& r) { refresh_unit_panel_for(s, r.unit); },
                   [&](const StackShown& n) { show_unit_panel(s, n.unit); },
                   // a force's turn opens: the views and panels come back
                   [&](const TurnScreenShown&) { show_turn_screen(s); },
                   [&](const ScenarioEnded&) { s.backend.queue().post(end_of_scenario_message); },
                   [](const auto&) {},  // later_services(), and what others add to the seam
               },
               n);
}

int ShellServices::show_message_box(const std::string& title, const std::string& text, const std::string& button1,
                                    const std::string& button2, const std::string& button3, const std::string& button4)
{
    // With nobody able to press a button the answer is 1 at once, so the caller does not wait.
    if (!s_.display_up)
        return 1;
    return ::show_message_box(s_, title, text, button1, button2, button3, button4);
}

int ShellServices::prompt_for_number(const std::string& title, const std::string& prompt, int initial, int min, int max)
{
    if (!s_.display_up)
        return initial;
    const NumberAnswer a = ::prompt_for_number(s_, title, prompt, initial, min, max);
    // An aborted entry is ignored whatever it holds: with 5 as initial and 7 typed, the caller
    // still gets 5.
    return a.aborted ? initial : a.value;
}

std::string ShellServices::prompt_for_text(const std::string& title, const std::string& prompt,
                                           const std::string& initial, int max_length)
{
    if (!s_.display_up)
        return initial;
    // The prompt edits this copy, so a zero result can throw the edits away and hand back initial
    // unchanged.
    std::string text = initial;
    return ::prompt_for_text(s_, title, prompt, text, max_length, 1) ? text : initial;
}

int ShellServices::confirm_end_turn()
{
    if (!s_.display_up)
        return 0;
    return ::confirm_end_turn(s_);
}

namespace {

plat::FileDialogSpec dialog_spec(const Shell& s, const FileDialogRequest& r)
{
    plat::FileDialogSpec spec;
    spec.title = r.title;
    spec.filters.push_back({r.filter_name, r.filter_pattern});
    if (!r.second_filter_name.empty())
        spec.filters.push_back({r.second_filter_name, r.second_filter_pattern});
    spec.initial_folder = r.initial_folder;
    spec.base = s.dirs.game_directory;
    spec.default_extension = r.default_extension;
    spec.initial_name = r.proposed_name;
    return spec;
}

}  // namespace

std::string ShellServices::choose_open_file(const FileDialogRequest& request)
{
    if (!s_.host)
        return {};
    const auto c = plat::open_file_dialog(*s_.host, dialog_spec(s_, request));
    // Leaving the dialog without a choice gives an empty string, the same as a missing host;
    // callers cannot tell the two apart.
    return c ? c->path() : std::string();
}

std::string ShellServices::choose_save_file(const FileDialogRequest& request)
{
    if (!s_.host)
        return {};
    const auto c = plat::save_file_dialog(*s_.host, dialog_spec(s_, request));
    return c ? c->path() : std::string();
}

ScreenDecisions& screen_decisions()
{
    // Created on first use, so a screen can install its hooks whatever the order of start-up; all
    // callers share this one object.
    static ScreenDecisions d;
    return d;
}

int ShellServices::choose_order_from_popup(int unit, int kind, int x, int y)
{
    const auto& f = screen_decisions().choose_order_from_popup;
    if (!f || !s_.host || !s_.world || !s_.display)
        return 0;
    return f(s_, unit, kind, x, y);
}

int ShellServices::show_popup_menu(const std::vector<PopupMenuItem>& items)
{
    if (!s_.host)
        return 0;
    plat::Menu m;
    for (const PopupMenuItem& it : items) {
        if (it.text.empty())
            plat::append_separator(m);
        else
            plat::append_item(m, uint32_t(it.command), it.text, it.grayed);
    }
    set_cursor(s_, plat::CursorId::finger);
    // The result is the command of the chosen item, so no item should use 0, which is also the
    // answer without a host.
    return int(plat::track_popup_menu(*s_.host, m, s_.display->mouse_position));
}

namespace {

// A hook called after this test may use the host, the world and the display without checks of its
// own.
bool screen_ready(const Shell& s) { return s.host && s.world && s.display && s.display_up; }

// A screen's hook, when it is set and the window shows.
template <class Hook>
const Hook* screen_hook(const Shell& s, const Hook& hook)
{
    // Points at the hook inside screen_decisions() rather than copying it, so a hook must not be
    // replaced while it is running.
    return hook && screen_ready(s) ? &hook : nullptr;
}

}  // namespace

void open_game_options(Shell& s, int rules_editable)
{
    if (const auto* f = screen_hook(s, screen_decisions().show_game_options))
        (*f)(s, rules_editable);
}

std::string ShellServices::choose_new_game_scenario()
{
    const auto* f = screen_hook(s_, screen_decisions().choose_new_game_scenario);
    return f ? (*f)(s_) : std::string();
}
// Without the PBEM screens (a shell in a test) no panel shows, and what needs a password
// is refused: a PBEM file is not opened, a PBEM game is not ended.
int ShellServices::ask_pbem_passwords(int kind)
{
    const auto& f = screen_decisions().ask_pbem_passwords;
    if (f && screen_ready(s_))
        return f(s_, kind);
    return kind == SCENARIO_KIND_PBEM ? 0 : 1;
}
int ShellServices::confirm_opponent_pbem_password()
{
    const auto& f = screen_decisions().confirm_opponent_pbem_password;
    if (f && screen_ready(s_))
        return f(s_);
    // The world is tested first because the session lives in it; with no world there is no PBEM
    // game to protect, and the answer is 1.
    return s_.world && s_.world->session.play_mode == PLAY_MODE_PBEM ? 0 : 1;
}
int ShellServices::end_pbem_turn(int kind)
{
    const auto& f = screen_decisions().end_pbem_turn;
    return f && screen_ready(s_) ? f(s_, kind) : 0;
}
void ShellServices::play_back_opponent_turn()
{
    const auto& f = screen_decisions().play_back_opponent_turn;
    if (f && screen_ready(s_))
        f(s_);
}
void ShellServices::show_situation_briefing()
{
    if (const auto* f = screen_hook(s_, screen_decisions().show_situation_briefing))
        (*f)(s_);
}
void ShellServices::show_news_summary()
{
    if (const auto* f = screen_hook(s_, screen_decisions().show_news_summary))
        (*f)(s_);
}
void ShellServices::show_end_of_scenario()
{
    if (const auto* f = screen_hook(s_, screen_decisions().show_end_of_scenario))
        (*f)(s_);
}
void ShellServices::show_events_editor()
{
    if (const auto* f = screen_hook(s_, screen_decisions().show_events_editor))
        (*f)(s_);
}

void ShellServices::show_combat_planning_dialog(int unit, int x, int y)
{
    const auto& f = screen_decisions().show_combat_planning_dialog;
    if (f && s_.host && s_.world && s_.display && s_.display_up)
        f(s_, unit, x, y);
}
void ShellServices::show_full_combat_report(const std::string& title)
{
    if (const auto* f = screen_hook(s_, screen_decisions().show_full_combat_report))
        (*f)(s_, title);
}

void ShellServices::fatal_exit(const std::string& title, const std::string& text, int code)
{
    // Uses system_box without asking for a display or a world, so a failure at start-up can be
    // told too; when it is unset the process just ends.
    if (s_.system_box)
        s_.system_box(title + "\n" + text, plat::BoxButtons::ok, plat::BoxIcon::stop);
    s_.processes.exit_process(code);
}
