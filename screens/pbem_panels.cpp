/*
 * Closes a PBEM turn and checks who may carry a PBEM game on. A turn end passes from end_pbem_turn
 * to run_pbem_panel, which records the turn, saves a file, shows the panel and then waits for the
 * player's choice; that choice travels on as a message in the queue. The password steps share the
 * session's pbem_password and password_chosen arrays, both indexed by force 0 or 1, and wipe a
 * typed password once it has been compared or sealed. A command or close from outside cuts things
 * short, so several steps look at the queue before showing another box.
 */
#include "screens/pbem_panels.h"

#include "rules/turn.h"
#include "screens/playback_screen.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/message_box.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/pbem_password.h"
#include "world/scenario_file.h"
#include "world/services.h"

namespace {

struct PanelButton {
    int icon;
    const char* help;
};
// Kinds 0 and 1: new game, resume a saved game, the editor, leave the program.
constexpr PanelButton TURN_BUTTONS[4] = {
    {122, "Click here to start a new game."},
    {123, "Click here to resume a saved game."},
    {124, "Click here to go to the editor."},
    {0, "Click here to exit the game."},
};
// Indexed like the first three entries of TURN_BUTTONS, so the two orders must stay in step. The
// fourth button has no command here because it posts a close instead.
constexpr uint32_t TURN_BUTTON_COMMANDS[3] = {40005, 40011, 40006};
constexpr const char* CONTINUE_HELP = "Click here to continue.";
constexpr int BUTTON_SIZE = 25, BUTTON_ROW = 309;

bool is_pbem_game(const World& w) { return w.session.play_mode == PLAY_MODE_PBEM; }
// Relies on the numbering: the kinds that end the scenario must stand at or above
// PBEM_PHASE_SCENARIO_ENDED, and the two turn kinds below it.
bool ends_scenario(int kind) { return kind >= PBEM_PHASE_SCENARIO_ENDED; }

// A menu command, a close or a resize is waiting: a step that asks again stops.
bool outside_exit_pending(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    // The last argument is false, so a message that is found stays in the queue and can still be
    // carried out after the panel or prompt has given way.
    for (const uint32_t id : {plat::msg::command, plat::msg::destroy, plat::msg::quit, plat::msg::close})
        if (q.peek(m, id, id, false))
            return true;
    return !s.modal_loop_active || loop_state().quit_requested;
}

std::string password_title(const World& w, int force)
{
    return std::string(format_forces_name(w, force)) + " Password";
}

// A box with one button; false when it was ended from outside.
bool tell(Shell& s, const std::string& title, const std::string& text)
{
    // The answer doubles as permission to go on: choose_new_pbem_password assigns it to its repeat
    // flag, so a box ended from outside also ends the asking.
    return show_message_box(s, title, text, "Continue") != BOX_ABORTED;
}

bool is_refused_password(const std::string& p)
{
    // An empty configured default means there is none to compare with. Without that test an empty
    // password would be reported as the default, while the caller has its own message for it.
    const std::string& configured = game_settings().default_pbem_password;
    return p == DEFAULT_PBEM_PASSWORD || (!configured.empty() && p == configured);
}

plat::Point button_origin(plat::Point box, int kind, int i)
{
    // The single button is centred: (384 - 25) / 2 gives 179. The four buttons stand 37 apart, so
    // i = 0 lies at 122 and i = 3 at 122 + 111 = 233. The index is ignored for the end kinds.
    return ends_scenario(kind) ? plat::Point{box.x + 179, box.y + BUTTON_ROW}
                               : plat::Point{box.x + 122 + 37 * i, box.y + BUTTON_ROW};
}
// Drawing and hit testing both take their limit from here, so a button that is not drawn cannot be
// pressed either.
int button_count(int kind) { return ends_scenario(kind) ? 1 : 4; }

void update_pbem_panel_help(Shell& s, plat::Point box, int kind)
{
    Display& d = *s.display;
    std::string help;
    plat::CursorId cursor = plat::CursorId::null_pointer;
    if (ends_scenario(kind)) {
        // With a single button the help text and the finger cursor stay on wherever the mouse is;
        // the four-button panel shows them only over a button.
        help = CONTINUE_HELP;
        cursor = plat::CursorId::finger;
    } else {
        for (int i = 0; i < 4; ++i) {
            const plat::Point b = button_origin(box, kind, i);
            if (is_mouse_in_rect(d, b.x, b.y, BUTTON_SIZE, BUTTON_SIZE)) {
                help = TURN_BUTTONS[i].help;
                cursor = plat::CursorId::finger;
            }
        }
    }
    show_screen_help(s, help, cursor);
}

void run_pbem_panel_loop(Shell& s, plat::Point box, int kind)
{
    Display& d = *s.display;
    World& w = *s.world;
    plat::MessageQueue& q = s.backend.queue();
    begin_modal_loop(s);
    update_pbem_panel_help(s, box, kind);
    bool done = false;
    const ScreenEnd end = run_screen_loop(s, [&](const plat::Msg& m) {
        // Once a choice is made, messages still delivered before the loop ends are ignored. A
        // second click therefore cannot post a second command.
        if (done)
            return;
        if (m.id == plat::msg::mouse_move) {
            update_pbem_panel_help(s, box, kind);
        } else if (m.id == plat::msg::character) {
            // Enter and Escape close the panel without posting anything, which leaves the player
            // in the game as it stands.
            if (m.wparam == plat::key::enter || m.wparam == plat::key::escape) {
                done = true;
                close_screen(s);
            }
        } else if (m.id == plat::msg::left_button_down) {
            for (int i = 0; i < button_count(kind); ++i) {
                const plat::Point b = button_origin(box, kind, i);
                // A press this button does not accept falls through to the next one. When none
                // accepts it, the beep after the loop answers the click.
                if (!track_button_press(d, b.x, b.y, BUTTON_SIZE, BUTTON_SIZE, 1))
                    continue;
                done = true;
                close_screen(s);
                if (ends_scenario(kind))
                    return;
                // The main window carries the command out once the panel has returned.
                if (i == 0)
                    mark_force_units_done(w, w.current_force);
                // Buttons 0 to 2 have a command in the table; index 3 would read past its end, so
                // it takes the close branch.
                if (i < 3)
                    q.post(plat::msg::command, TURN_BUTTON_COMMANDS[i]);
                else
                    q.post(plat::msg::close);
                return;
            }
            s.backend.input().beep();
        }
    });
    if (end == ScreenEnd::outside) {
        restore_backdrop(s);
        present_back_buffer(d);
    }
}

}  // namespace

std::string pbem_panel_title(int kind) { return ends_scenario(kind) ? "PBEM SCENARIO END" : "PBEM TURN COMPLETE"; }

std::string pbem_panel_first_line(int kind)
{
    switch (kind) {
    case PBEM_PHASE_HANDOVER: return "Your turn is complete.";
    case PBEM_PHASE_TURN_COMPLETE: return "This game turn is complete.";
    case PBEM_PHASE_SCENARIO_ENDED: return "The scenario has ended.";
    // Covers the agreed end and also any value outside the known kinds, so a line of text is
    // returned in every case.
    default: return "The scenario has ended by mutual agreement.";
    }
}

plat::Point open_pbem_panel(Shell& s, int kind)
{
    Display& d = *s.display;
    int x = 0, y = 0, w = PBEM_PANEL_WIDTH, h = PBEM_PANEL_HEIGHT;
    // Both start at 0 and are the panel's origin after this call, so the picture, texts and
    // buttons below are placed relative to them and must be drawn later.
    open_dialog_box(s, pbem_panel_title(kind), x, y, w, h, 0, 1, 1, 1);
    // A picture that cannot be loaded is left out; the panel still gets its texts and buttons.
    if (load_panel_picture(d, "qen_about", 0) && d.panel_picture)
        copy_bitmap_to_back_buffer(d, x + 64, y + 30, 256, 256, *d.panel_picture, 0, 0, 1);
    const int centre = x + PBEM_PANEL_WIDTH / 2;
    draw_normal_text_centred(d, pbem_panel_first_line(kind), centre, y + 131, 1);
    draw_normal_text_centred(d, "Please select one of the options", centre, y + 149, 1);
    draw_normal_text_centred(d, "below and send the pbem file you", centre, y + 158, 1);
    draw_normal_text_centred(d, "just saved to your opponent.", centre, y + 167, 1);
    for (int i = 0; i < button_count(kind); ++i) {
        const plat::Point b = button_origin({x, y}, kind, i);
        draw_standard_button(d, b.x, b.y, ends_scenario(kind) ? 0 : TURN_BUTTONS[i].icon, 1, 1);
    }
    present_back_buffer(d);
    return {x, y};
}

int save_pbem_turn(Shell& s)
{
    World& w = *s.world;
    for (;;) {
        for (int attempt = 0; attempt < PBEM_SAVE_ATTEMPTS; ++attempt) {
            // Success on any attempt ends the function at once, so the recovery file is written
            // only after four failed attempts or an exit from outside.
            if (save_scenario_file_as(w, SCENARIO_KIND_PBEM))
                return 1;
            // Leaves only the inner loop: even when the program is being closed, the recovery file
            // below is still tried before giving up.
            if (outside_exit_pending(s))
                break;
        }
        // No file was chosen or written: the turn is kept in a recovery file all the same.
        std::string name;
        if (save_recovery_file(w, SCENARIO_KIND_PBEM, name)) {
            show_message_line(*s.display, "Your turn was saved in the Saves folder as " + name, 0);
            if (!outside_exit_pending(s))
                tell(s, "PBEM FILE SAVED", "Your turn was saved as|" + name + "|in the Saves folder.");
            return 1;
        }
        // Zero is returned only when an exit is waiting or the box is ended from outside. Choosing
        // "Try again" goes round the outer loop with a fresh set of four attempts.
        if (outside_exit_pending(s) ||
            show_message_box(s, "WRITE ERROR", "Your turn could not|be saved.", "Try again") == BOX_ABORTED)
            return 0;
    }
}

void run_pbem_panel(Shell& s, int kind)
{
    World& w = *s.world;
    Display& d = *s.display;
    // The answer replaces the caller's kind, so the panel and the follow-up at the end go by what
    // the world recorded. The call comes before the save so that the file is written from the
    // recorded state.
    kind = record_pbem_turn_end(w, kind);
    show_message_line(d, "", 0);
    show_help_line(d, "Please save a PBEM file for your opponent.", 0);
    s.help_line = "Please save a PBEM file for your opponent.";
    save_pbem_turn(s);
    if (!outside_exit_pending(s)) {
        // The inner block bounds the keeper's life: it is gone before the menu is changed and the
        // screen is painted or the game ended below.
        BackdropKeeper keep(s);
        const plat::Point box = open_pbem_panel(s, kind);
        run_pbem_panel_loop(s, box, kind);
    }
    loop_state().dialog_open = 0;
    show_help_line(d, "", 0);
    s.help_line.clear();
    set_mode_menu(s, "GAME_MENU");
    // The two ending kinds part here: a scenario that ran out goes to end_game, while an agreed
    // end only repaints, and does so only if the modal loop was not ended from outside.
    if (kind == PBEM_PHASE_SCENARIO_ENDED)
        end_game(w);
    else if (kind == PBEM_PHASE_AGREED_END && s.modal_loop_active)
        paint_screen(s);
}

int end_pbem_turn(Shell& s, int kind)
{
    const World& w = *s.world;
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || !is_pbem_game(w))
        return 0;
    // This menu stands in while the panel sequence runs; run_pbem_panel puts GAME_MENU back before
    // it returns.
    set_mode_menu(s, "LOADGAME_MENU");
    run_pbem_panel(s, kind);
    return 1;
}

int ask_own_pbem_password(Shell& s, int force)
{
    World& w = *s.world;
    if (!w.session.is_pbem)
        return 1;
    // Keeps the index into the two-element session arrays at 0 or 1 whatever the caller passes.
    force &= 1;
    const std::string title = password_title(w, force);
    for (int i = 0; i < PBEM_PASSWORD_TRIES; ++i) {
        std::string answer;
        if (prompt_for_secret(s, title, "Please enter your PBEM password (16 characters max).", answer,
                              PBEM_PASSWORD_MAX_LENGTH) != EntryEnd::entered)
            return 0;
        // The result is kept in a flag so that the typed text can be wiped before either branch is
        // taken, on a right answer as on a wrong one.
        const bool right = matches_pbem_password(w.session.pbem_password[force], answer);
        wipe_password(answer);
        if (right)
            return 1;
    }
    if (!outside_exit_pending(s))
        tell(s, title, "The password was|not accepted.");
    return 0;
}

int choose_new_pbem_password(Shell& s, int force)
{
    World& w = *s.world;
    force &= 1;
    const std::string title = password_title(w, force);
    int result = 0;
    for (bool again = true; again;) {
        // Cleared on each round, so every path that does not ask for another try ends the loop,
        // with result still 0 unless a password was sealed.
        again = false;
        std::string first, second;
        if (prompt_for_secret(s, title, "Please enter a PBEM new password (16 characters max).", first,
                              PBEM_PASSWORD_MAX_LENGTH) != EntryEnd::entered)
            break;
        if (first.empty() || is_refused_password(first)) {
            const bool empty = first.empty();
            wipe_password(first);
            again =
                tell(s, title, empty ? "A PBEM password|must not be empty." : "The default password|cannot be used.");
            continue;
        }
        if (prompt_for_secret(s, title, "Please type the new password again.", second, PBEM_PASSWORD_MAX_LENGTH) !=
            EntryEnd::entered) {
            wipe_password(first);
            break;
        }
        // Compared before either string is wiped. The first entry lives on only if they match,
        // since it is needed for sealing below.
        const bool same = first == second;
        wipe_password(second);
        if (!same) {
            wipe_password(first);
            again = tell(s, title, "The two passwords|you typed differ.");
            continue;
        }
        // Answers count from 1 in the order of the button texts: 1 cancels, 2 seals the password,
        // 3 starts over with both entries.
        switch (show_message_box(s, title, "Do you want to use|this password for|your PBEM game?", "Cancel and exit",
                                 "Yes, use it", "No, get another")) {
        case 2:
            // The stored field changes here and nowhere else.
            result = seal_pbem_password(w.session.pbem_password[force], first) ? 1 : 0;
            if (!result)
                tell(s, title, "The password could|not be stored.");
            break;
        case 3: again = true; break;
        default: break;  // "Cancel and exit", or the box was ended from outside
        }
        wipe_password(first);
    }
    // The flag follows the result on every way out, so a cancelled or failed choice leaves it 0
    // and the next load of a PBEM file asks for a new password again.
    w.session.password_chosen[force] = result;
    return result;
}

int ask_pbem_passwords(Shell& s, int load_kind)
{
    World& w = *s.world;
    Display& d = *s.display;
    const int mode = game_settings().program_mode;
    // Returning 1 lets the load go on unasked: in other program modes, in a finished game, in a
    // game that is not PBEM, and for a player's own saved game.
    if ((mode != PROGRAM_MODE_GAME && mode != PROGRAM_MODE_START_SCREEN) || w.game_over || !is_pbem_game(w) ||
        load_kind == SCENARIO_KIND_SAVED_GAME)
        return 1;
    // Nothing of the map shows while a password is asked.
    copy_background_texture(d, plat::Rect::xywh(0, 0, d.client_size.w, d.client_size.h));
    present_back_buffer(d);
    int result = 0;
    if (load_kind == SCENARIO_KIND_PBEM) {
        const int force = 1 - (w.current_force & 1);  // the file was saved by the other force
        result =
            w.session.password_chosen[force] ? ask_own_pbem_password(s, force) : choose_new_pbem_password(s, force);
    } else {
        // Any other kind of load starts with the force that moves first, and that force must
        // choose a password before play.
        result = choose_new_pbem_password(s, w.header.first_force & 1);
    }
    if (!result) {
        // The loader puts the previous game back after this: the window shows it once it
        // repaints, never the refused file.
        d.present_enabled = 0;
        s.backend.queue().invalidate(nullptr);
    }
    return result;
}

int confirm_opponent_pbem_password(Shell& s)
{
    World& w = *s.world;
    // Outside a running PBEM game there is no opponent's password to prove, so the scenario may
    // end without a prompt.
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || !is_pbem_game(w))
        return 1;
    const int opponent = 1 - (w.current_force & 1);
    const std::string title = password_title(w, opponent);
    // A password never chosen is the known default: it proves nothing.
    if (!w.session.password_chosen[opponent]) {
        tell(s, title, "Your opponent has|not chosen a PBEM|password yet.");
        return 0;
    }
    for (int i = 0; i < PBEM_PASSWORD_TRIES; ++i) {
        std::string answer;
        if (prompt_for_secret(s, title, "Please enter your opponent's password (16 characters max).", answer,
                              PBEM_PASSWORD_MAX_LENGTH) != EntryEnd::entered)
            return 0;
        const bool right = matches_pbem_password(w.session.pbem_password[opponent], answer);
        wipe_password(answer);
        if (right) {
            // Runs the whole turn-end sequence, save and panel included, before the caller learns
            // that the scenario may end.
            end_pbem_turn(s, PBEM_PHASE_AGREED_END);
            return 1;
        }
    }
    return 0;
}

void install_pbem_screens()
{
    // These slots belong to one shared table that keeps the pointers, so the four functions must
    // keep the signatures the slots declare.
    ScreenDecisions& d = screen_decisions();
    d.ask_pbem_passwords = ask_pbem_passwords;
    d.confirm_opponent_pbem_password = confirm_opponent_pbem_password;
    d.end_pbem_turn = end_pbem_turn;
    d.play_back_opponent_turn = play_back_opponent_turn;
}
