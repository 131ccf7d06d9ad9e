#include "world/headless_services.h"

#include <cstdio>
#include <string>

namespace {

std::string str(const char* s) { return s ? s : ""; }

template <class... A>
std::string line(const char* name, A... args)
{
    std::string out = name;
    ((out += ' ', out += std::to_string(args)), ...);
    return out;
}

HeadlessServices quiet_services(false);
Services* installed = nullptr;

}  // namespace

HostSettings& host()
{
    static HostSettings settings;
    return settings;
}

Services& services() { return installed ? *installed : quiet_services; }
void install_services(Services* s) { installed = s; }

int HeadlessServices::count(const std::string& prefix) const
{
    int n = 0;
    for (const auto& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

void HeadlessServices::unscripted(const std::string& what) { throw UnscriptedPrompt("no scripted answer for " + what); }

void HeadlessServices::present_rect(int x, int y, int w, int h) { record(line("present_rect", x, y, w, h)); }
void HeadlessServices::present_back_buffer() { record("present_back_buffer"); }
void HeadlessServices::redraw_screen() { record("redraw_screen"); }
void HeadlessServices::redraw_hex(int x, int y, int defer, int units3d)
{
    record(line("redraw_hex", x, y, defer, units3d));
}
void HeadlessServices::redraw_hex_and_neighbours(int x, int y, int defer)
{
    record(line("redraw_hex_and_neighbours", x, y, defer));
}
void HeadlessServices::redraw_microview_hex(int x, int y, int defer)
{
    record(line("redraw_microview_hex", x, y, defer));
}
void HeadlessServices::draw_map_hexes(int filter) { record(line("draw_map_hexes", filter)); }
void HeadlessServices::refresh_map_view(int filter) { record(line("refresh_map_view", filter)); }
int HeadlessServices::is_hex_on_screen(int x, int y, int fully)
{
    record(line("is_hex_on_screen", x, y, fully));
    return hex_on_screen_answer;
}
void HeadlessServices::centre_view_on_hex(int x, int y) { record(line("centre_view_on_hex", x, y)); }
void HeadlessServices::set_view_centre(int x, int y) { record(line("set_view_centre", x, y)); }
void HeadlessServices::set_microview_centre(int x, int y) { record(line("set_microview_centre", x, y)); }
void HeadlessServices::refresh_microview() { record("refresh_microview"); }
void HeadlessServices::draw_unit_panel(int unit) { record(line("draw_unit_panel", unit)); }
void HeadlessServices::refresh_unit_panel() { record("refresh_unit_panel"); }
void HeadlessServices::refresh_unit_panel_for(int unit) { record(line("refresh_unit_panel_for", unit)); }
void HeadlessServices::refresh_status_lines() { record("refresh_status_lines"); }
void HeadlessServices::show_message_line(const char* text, int defer)
{
    message_lines.push_back(str(text));
    record("show_message_line " + str(text) + " " + std::to_string(defer));
}
void HeadlessServices::show_help_line(const char* text, int defer)
{
    record("show_help_line " + str(text) + " " + std::to_string(defer));
}
void HeadlessServices::draw_message_line(const char* text, int defer)
{
    record("draw_message_line " + str(text) + " " + std::to_string(defer));
}
void HeadlessServices::draw_help_line(const char* text, int defer)
{
    record("draw_help_line " + str(text) + " " + std::to_string(defer));
}
void HeadlessServices::draw_text_centred(int style, const char* text, int cx, int y, int defer)
{
    record("draw_text_centred " + std::to_string(style) + " " + str(text) + line("", cx, y, defer));
}
void HeadlessServices::draw_panel(int x, int y, int w, int h, int style, int defer)
{
    record(line("draw_panel", x, y, w, h, style, defer));
}
void HeadlessServices::copy_bitmap_to_back_buffer(int x, int y, int w, int h, const char* bitmap, int sx, int sy,
                                                  int defer)
{
    record("copy_bitmap_to_back_buffer " + str(bitmap) + line("", x, y, w, h, sx, sy, defer));
}
void HeadlessServices::load_terrain_tiles() { record("load_terrain_tiles"); }
void HeadlessServices::load_unit_icon_sets(int all) { record(line("load_unit_icon_sets", all)); }
void HeadlessServices::rebuild_3d_icon_resources() { record("rebuild_3d_icon_resources"); }
void HeadlessServices::set_main_window_title() { record("set_main_window_title"); }
void HeadlessServices::set_window_title(const char* text) { record("set_window_title " + str(text)); }
void HeadlessServices::redraw_formation_change(int of, int nf, int ofm, int nfm)
{
    record(line("redraw_formation_change", of, nf, ofm, nfm));
}
void HeadlessServices::redraw_force_editor_panels() { record("redraw_force_editor_panels"); }
void HeadlessServices::show_attack_route_of(int unit) { record(line("show_attack_route_of", unit)); }
void HeadlessServices::animate_explosion_at_hex(int x, int y, const char* sound)
{
    record("animate_explosion_at_hex " + str(sound) + line("", x, y));
}

int HeadlessServices::show_message_box(const char* title, const char* text, const char* b1, const char* b2,
                                       const char* b3, const char* b4)
{
    std::string shown = str(title) + " / " + str(text);
    boxes.push_back(shown);
    record("show_message_box " + shown + " [" + str(b1) + "|" + str(b2) + "|" + str(b3) + "|" + str(b4) + "]");
    if (boxes_.empty()) {
        if (strict_)
            unscripted("message box " + shown);
        return 1;
    }
    BoxAnswer a = boxes_.front();
    boxes_.pop_front();
    if (!a.title.empty() && a.title != str(title))
        throw UnscriptedPrompt("expected box \"" + a.title + "\", got " + shown);
    return a.answer;
}

int HeadlessServices::prompt_for_number(const char* title, const char* prompt, int initial, int min, int max)
{
    record("prompt_for_number " + str(title) + " / " + str(prompt) + line("", initial, min, max));
    if (numbers_.empty()) {
        if (strict_)
            unscripted("number prompt " + str(title) + " / " + str(prompt));
        return initial < min ? min : initial > max ? max : initial;
    }
    int v = numbers_.front();
    numbers_.pop_front();
    return v < min ? min : v > max ? max : v;
}

std::string HeadlessServices::prompt_for_text(const char* title, const char* prompt, const char* initial,
                                              int max_length)
{
    record("prompt_for_text " + str(title) + " / " + str(prompt));
    std::string v;
    if (texts_.empty()) {
        if (strict_)
            unscripted("text prompt " + str(title) + " / " + str(prompt));
        v = str(initial);
    } else {
        v = texts_.front();
        texts_.pop_front();
    }
    if (max_length >= 0 && v.size() > std::size_t(max_length))
        v.resize(std::size_t(max_length));
    return v;
}

void HeadlessServices::open_dialog_box(const char* title, int& x, int& y, int& w, int& h)
{
    record("open_dialog_box " + str(title) + line("", x, y, w, h));
}
void HeadlessServices::show_please_wait_box(int framed) { record(line("show_please_wait_box", framed)); }
int HeadlessServices::confirm_end_turn()
{
    record("confirm_end_turn");
    return confirm_end_turn_answer;
}
void HeadlessServices::set_busy_cursor(int on) { record(line("set_busy_cursor", on)); }
void HeadlessServices::wait_for_mouse_release() { record("wait_for_mouse_release"); }

std::string HeadlessServices::choose_open_file(const FileDialogRequest& r)
{
    record("choose_open_file " + r.title);
    dialog_requests.push_back(r);
    if (open_paths_.empty()) {
        if (strict_)
            unscripted("open dialog " + r.title);
        return {};
    }
    std::string p = open_paths_.front();
    open_paths_.pop_front();
    return p;
}

std::string HeadlessServices::choose_save_file(const FileDialogRequest& r)
{
    record("choose_save_file " + r.title);
    dialog_requests.push_back(r);
    if (save_paths_.empty()) {
        if (strict_)
            unscripted("save dialog " + r.title);
        return {};
    }
    std::string p = save_paths_.front();
    save_paths_.pop_front();
    return p;
}

void HeadlessServices::play_sound(const char* name, int no_stop)
{
    record("play_sound " + str(name) + line("", no_stop));
}
void HeadlessServices::post_user_message(int offset) { record(line("post_user_message", offset)); }
void HeadlessServices::post_command(int command) { record(line("post_command", command)); }

int HeadlessServices::choose_order_from_popup(int unit, int kind, int x, int y)
{
    record(line("choose_order_from_popup", unit, kind, x, y));
    if (popups_.empty()) {
        if (strict_)
            unscripted("orders popup");
        return 4;
    }
    int c = popups_.front();
    popups_.pop_front();
    return c;
}
// Recorded as "show_popup_menu text=command|text=command(grayed)|-|...".
int HeadlessServices::show_popup_menu(const std::vector<PopupMenuItem>& items)
{
    std::string shown;
    for (const PopupMenuItem& item : items) {
        if (!shown.empty())
            shown += '|';
        if (item.text.empty()) {
            shown += '-';
            continue;
        }
        shown += item.text + "=" + std::to_string(item.command);
        if (item.grayed)
            shown += "(grayed)";
    }
    record("show_popup_menu " + shown);
    if (popups_.empty()) {
        if (strict_)
            unscripted("popup menu");
        return 0;
    }
    int c = popups_.front();
    popups_.pop_front();
    return c;
}
void HeadlessServices::show_combat_planning_dialog(int unit, int x, int y)
{
    record(line("show_combat_planning_dialog", unit, x, y));
}
void HeadlessServices::add_combat_message(const char* text)
{
    combat_messages.push_back(str(text));
    record("add_combat_message " + str(text));
}
void HeadlessServices::clear_combat_messages() { record("clear_combat_messages"); }
void HeadlessServices::show_full_combat_report(const char* title) { record("show_full_combat_report " + str(title)); }
void HeadlessServices::clear_battle_losses() { record("clear_battle_losses"); }
void HeadlessServices::add_battle_loss(int force, int type, int count, int column)
{
    record(line("add_battle_loss", force, type, count, column));
}
std::string HeadlessServices::choose_new_game_scenario()
{
    record("choose_new_game_scenario");
    if (open_paths_.empty())
        return {};
    std::string p = open_paths_.front();
    open_paths_.pop_front();
    return p;
}
int HeadlessServices::ask_pbem_passwords(int kind)
{
    record(line("ask_pbem_passwords", kind));
    return pbem_passwords_answer;
}
int HeadlessServices::confirm_opponent_pbem_password()
{
    record("confirm_opponent_pbem_password");
    return opponent_password_answer;
}
int HeadlessServices::end_pbem_turn(int kind)
{
    record(line("end_pbem_turn", kind));
    return end_pbem_turn_answer;
}
void HeadlessServices::play_back_opponent_turn() { record("play_back_opponent_turn"); }
void HeadlessServices::show_situation_briefing() { record("show_situation_briefing"); }
void HeadlessServices::show_news_summary() { record("show_news_summary"); }
void HeadlessServices::show_end_of_scenario() { record("show_end_of_scenario"); }
void HeadlessServices::show_events_editor() { record("show_events_editor"); }

void HeadlessServices::fatal_exit(const char* title, const char* text, int code)
{
    record("fatal_exit " + str(title) + " / " + str(text) + line("", code));
    throw FatalExit(str(title), str(text), code);
}
