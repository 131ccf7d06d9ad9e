/*
 * Replays the opponent's recorded turn on the game's own map, inside a dialog box with
 * recorder-style buttons. play_back_opponent_turn checks the record, opens the screen, runs the
 * loop and closes it; the loop's tick calls run_playback_step, which plays the next entry when its
 * delay is over. PlaybackState carries the position, the viewer and the timing between ticks and
 * button presses. Because the replay overwrites hex owners, stack tops and visibility in the live
 * world, opening takes an undo snapshot and keeps the settings, and closing must follow to put
 * both back.
 */
#include "screens/playback_screen.h"

#include <algorithm>

#include "rules/movement.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/main_window.h"
#include "shell/map_view.h"
#include "shell/message_box.h"
#include "shell/modal.h"
#include "shell/modes.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "shell/view_centring.h"
#include "shell/view_options.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/sound_names.h"
#include "world/undo.h"

// Milliseconds to wait after an entry of a given type before the next one plays. The index is the
// entry type, so a new type needs its value at the matching place.
const int playback_delays[PLAYBACK_TYPE_COUNT] = {0,   200, 1000, 1000, 1000, 1000, 500, 500, 1000,
                                                  500, 500, 500,  500,  500,  500,  500, 0,   0};

namespace {

constexpr int BUTTON_SIZE = 25;
// The loop is told to pass on this range, and the handler uses the distance from the first command
// as a table index, so the range and that table must change together.
constexpr int VCR_FIRST_COMMAND = 40139, VCR_LAST_COMMAND = 40142;  // exit, rewind, stop, play
constexpr int SMALL_2D_VIEW = 1;

struct ButtonSpec {
    int icon;
    const char* help;
};
// Indexed by the value of PlaybackButton: the drawing, help and press loops cast their counter to
// it, so the rows must keep that order.
constexpr ButtonSpec BUTTONS[PLAYBACK_BUTTON_COUNT] = {
    {1, "Click here to rewind the playback record."},
    {125, "Click here to stop playback."},
    {139, "Click here to view one playback record."},
    {2, "Click here to play the playback record."},
    {0, "Click here to exit playback."},
};

// Types outside the table wait 0 ms, so an odd type in the record cannot read past the array.
int delay_after(int type) { return type >= 0 && type < PLAYBACK_TYPE_COUNT ? playback_delays[type] : 0; }

// Any answer other than 1 becomes 0, so the result can serve as a force index and 1 - side_of(e)
// is the other force.
int side_of(const playback_entry& e) { return get_unit_side(int(e.unit)) == 1 ? 1 : 0; }

std::string text_of(const text132& t) { return std::string(std::string_view(t)); }

std::string numbered(int n, const std::string& a, const std::string& b)
{
    // With n = 3, "Enemy unit" and "moves" this gives "3 - Enemy unit moves.".
    return std::to_string(n) + " - " + a + " " + b + ".";
}

// The unit's name when the viewer sees where it went; "Enemy unit" otherwise. A unit of the
// viewer's own force is always named.
std::string unit_name(const World& w, const PlaybackState& st, const playback_entry& e, bool own_named)
{
    const bool own = own_named && side_of(e) == st.viewer;
    // Only the visibility at the destination counts for the name. With mask 5 a to_visibility of 4
    // gives 4 and the unit is named; with mask 10 it gives 0 and it stays "Enemy unit".
    if (own || (e.to_visibility & st.mask))
        return text_of(get_unit_full_name(w, int(e.unit)));
    return "Enemy unit";
}

bool on_map(const World& w, int x, int y) { return cell_at(w, x, y) != nullptr; }

bool move_seen(const World& w, const PlaybackState& st, const playback_entry& e)
{
    const int fx = playback_from_x(e), fy = playback_from_y(e), tx = playback_to_x(e), ty = playback_to_y(e);
    // One visible end is enough. A unit seen leaving but not arriving is therefore reported as
    // "Enemy unit moves", without the "not visible" note.
    return (on_map(w, fx, fy) && (e.from_visibility & st.mask)) || (on_map(w, tx, ty) && (e.to_visibility & st.mask));
}

void set_visibility_nibble(World& w, int x, int y, int bits)
{
    if (hex_cell* c = cell_at(w, x, y))
        c->visibility = uint8_t((c->visibility & 0xf0) | (bits & 0x0f));
}

void set_stack_top(World& w, int x, int y, uint32_t unit)
{
    if (cell_at(w, x, y))
        w.hex_stack_top[hex_index(x, y)] = int16_t(unit);
}

void centre_on(Shell& s, int x, int y)
{
    World& w = *s.world;
    // A hex already on screen does not move the view, so a run of nearby events plays without the
    // map jumping.
    if (on_map(w, x, y) && !is_hex_on_screen(*s.display, x, y, 1))
        centre_view_on_hex(*s.display, w, x, y);
}

void redraw_hexes(Shell& s, std::initializer_list<std::pair<int, int>> hexes)
{
    for (const auto& [x, y] : hexes)
        if (on_map(*s.world, x, y))
            redraw_hex(*s.display, *s.world, x, y, 0, 1);
}

void play_sound(Shell& s, const std::string& name)
{
    // The hook may be unset, in which case the replay goes on silently.
    if (s.display->hooks.play_sound)
        s.display->hooks.play_sound(name, 0);
}

// The map and sound part of an entry; the message line is shown before it.
void show_entry_effects(Shell& s, const PlaybackState& st, const playback_entry& e)
{
    World& w = *s.world;
    Display& d = *s.display;
    const int fx = playback_from_x(e), fy = playback_from_y(e), tx = playback_to_x(e), ty = playback_to_y(e);
    switch (e.type) {
    case PLAYBACK_MOVE:
    case PLAYBACK_RETREAT: {
        // Both hexes are updated even when the viewer saw nothing of the move, because later
        // entries and redraws build on this state. Only the sound, centring and animation below
        // depend on visibility.
        if (on_map(w, fx, fy)) {
            set_visibility_nibble(w, fx, fy, e.from_visibility);
            // The other unit of the entry becomes the top of the hex being left, while the moving
            // unit becomes the top of the hex it enters.
            set_stack_top(w, fx, fy, e.other_unit);
        }
        if (on_map(w, tx, ty)) {
            set_hex_owner(w, tx, ty, side_of(e));
            set_visibility_nibble(w, tx, ty, e.to_visibility);
            set_stack_top(w, tx, ty, e.unit);
        }
        const bool retreat = e.type == PLAYBACK_RETREAT;
        // A retreat is shown whatever the visibility; an ordinary move only when one of its ends
        // was seen.
        if (retreat || move_seen(w, st, e)) {
            play_sound(s, retreat ? std::string("retreat") : get_movement_sound_name(e.sound));
            centre_on(s, tx, ty);
            notify(AnimateUnitMove{int(e.unit), fx, fy, tx, ty, retreat ? 0 : 1, 1, 0, 0});
        }
        // Comes after the animation so that both hexes end up drawn with their new stack tops, and
        // runs for unseen moves too.
        redraw_hexes(s, {{fx, fy}, {tx, ty}});
        break;
    }
    case PLAYBACK_ATTACK:
    case PLAYBACK_BOMBARD:
    case PLAYBACK_AIRSTRIKE:
    case PLAYBACK_INTERCEPT:
    case PLAYBACK_ENGAGED: {
        std::string sound = get_heavy_fire_sound_name();
        if (e.type == PLAYBACK_BOMBARD)
            sound = "fire2";
        else if (e.type == PLAYBACK_AIRSTRIKE)
            sound = "airplanes2";
        else if (e.type == PLAYBACK_INTERCEPT)
            get_sound_name(9, sound);
        // The effect plays at the entry's "from" hex, the same hex that playback_event_text names
        // as the location.
        centre_on(s, fx, fy);
        animate_explosion_at_hex(d, w, fx, fy, sound);
        break;
    }
    case PLAYBACK_EXIT:
    case PLAYBACK_EVAPORATE:
        centre_on(s, fx, fy);
        set_stack_top(w, fx, fy, e.other_unit);
        redraw_hexes(s, {{fx, fy}});
        break;
    case PLAYBACK_UNDO: play_sound(s, "errorbuzz"); break;
    default: break;
    }
}

void update_playback_help(Shell& s, const PlaybackState& st)
{
    Display& d = *s.display;
    std::string help;
    plat::CursorId cursor = plat::CursorId::null_pointer;
    for (int i = 0; i < PLAYBACK_BUTTON_COUNT; ++i) {
        const plat::Point b = playback_button_origin(st.box, PlaybackButton(i));
        if (is_mouse_in_rect(d, b.x, b.y, BUTTON_SIZE, BUTTON_SIZE)) {
            help = BUTTONS[i].help;
            cursor = plat::CursorId::finger;
        }
    }
    // With the mouse over no button, the empty text and the null cursor are passed on, which
    // clears the help of the button just left.
    show_screen_help(s, help, cursor);
}

}  // namespace

void press_playback_button(Shell& s, PlaybackState& st, PlaybackButton b)
{
    const World& w = *s.world;
    // The entry at playback_count still counts as playable: with a count of 50, position 50 is
    // played and 51 is past the end.
    const bool past_end = st.position > w.playback_count;
    switch (b) {
    case PlaybackButton::rewind:
        rewind_playback(s, st);
        present_back_buffer(*s.display);
        break;
    case PlaybackButton::stop: st.playing = false; break;
    case PlaybackButton::step:
    case PlaybackButton::play:
        // Play or step after the last entry starts over from the first event instead of stopping
        // at once in run_playback_step.
        if (past_end) {
            rewind_playback(s, st);
            present_back_buffer(*s.display);
        }
        st.playing = true;
        st.single_step = b == PlaybackButton::step;
        // Restarts the wait from the moment of the press, so play first lets the delay of the last
        // entry shown run out. A single step ignores the delay.
        st.shown_at = s.backend.clock().ticks_ms();
        break;
    case PlaybackButton::exit: close_screen(s); break;
    }
}

plat::Point playback_button_origin(plat::Point box, PlaybackButton b)
{
    // Buttons stand 37 apart: index 0 lies at x + 213 and index 4 at 213 + 148 = x + 361.
    return {box.x + 213 + 37 * int(b), box.y + 344};
}

std::string playback_event_text(const World& w, const PlaybackState& st, const playback_entry& e, int n)
{
    const std::string location = text_of(get_location_text(w, playback_from_x(e), playback_from_y(e)));
    const std::string forces = text_of(format_forces_name(w, side_of(e)));
    const std::string opposing = text_of(format_forces_name(w, 1 - side_of(e)));
    switch (e.type) {
    case PLAYBACK_MOVE: {
        const std::string name = unit_name(w, st, e, false);
        // The name and the note are judged separately: unit_name looks at the destination only,
        // move_seen at both ends.
        return move_seen(w, st, e) ? numbered(n, name, "moves") : numbered(n, name, "moves (not visible)");
    }
    case PLAYBACK_RETREAT: return numbered(n, unit_name(w, st, e, true), "retreats");
    case PLAYBACK_ATTACK: return numbered(n, forces, "attack location " + location);
    case PLAYBACK_BOMBARD: return numbered(n, forces, "bombard location " + location);
    case PLAYBACK_DEFEND: return numbered(n, forces, "successfully defend location " + location);
    case PLAYBACK_EXIT: return numbered(n, unit_name(w, st, e, false), "exits");
    case PLAYBACK_EVAPORATE: return numbered(n, unit_name(w, st, e, true), "evaporates");
    // For airstrikes and interceptions the entry's unit belongs to the force on the receiving end,
    // so the other force is named as the one acting.
    case PLAYBACK_AIRSTRIKE: return numbered(n, opposing, "airstrike on " + location);
    case PLAYBACK_INTERCEPT: return numbered(n, opposing, "aircraft intercept at " + location);
    case PLAYBACK_ENGAGED: return numbered(n, unit_name(w, st, e, false), "is engaged");
    // "%d - %s." of the texts, which end in a point of their own.
    case PLAYBACK_UNDO: return std::to_string(n) + " - Your opponent used an \"undo\" at this point..";
    case PLAYBACK_END_OF_TURN: return std::to_string(n) + " - End of turn..";
    case PLAYBACK_END_OF_SCENARIO: return std::to_string(n) + " - End of scenario..";
    case PLAYBACK_END: return std::to_string(n) + " - End of playback.";
    // Types without a text give an empty string, and play_next_playback_event then leaves the
    // previous message standing.
    default: return {};
    }
}

void rewind_playback(Shell& s, PlaybackState& st)
{
    World& w = *s.world;
    Display& d = *s.display;
    int cx = 0, cy = 0;
    get_view_centre_hex(cx, cy);
    set_view_centre(w, cx, cy);
    // Everything the replay builds up is cleared first, so stacks from a later point of the record
    // cannot survive a rewind.
    for (int16_t& top : w.hex_stack_top)
        top = int16_t(NO_UNIT);
    // Nobody has seen a unit yet, and every hex is in view of both forces.
    for (hex_cell& c : w.map_hexes)
        c.visibility = uint8_t((c.visibility & 252) | 12);
    // The setup entries lie ahead of the events: with first_event = 40 the loop reads 1 to 38.
    // When two of them name the same hex, the later one ends up as its top.
    for (int i = 1; i < st.first_event - 1; ++i) {
        const playback_entry& e = w.playback_record[i];
        if (e.type != PLAYBACK_START_POSITION || !is_playback_entry_valid(w, e))
            continue;
        set_stack_top(w, playback_from_x(e), playback_from_y(e), e.unit);
        set_hex_owner(w, playback_from_x(e), playback_from_y(e), side_of(e));
    }
    // The playing flag is left alone, so a rewind during play carries on from the first event.
    st.position = st.first_event;
    st.last_type = PLAYBACK_START_DONE;
    draw_map_hexes(d, w, MAP_FILTER_ALL);
    // Whole-number division rounds down: 1500 entries give 150000 / 20000 = 7 percent.
    const std::string usage = std::to_string(w.playback_count * 100 / 20000);
    show_message_line(d,
                      std::to_string(w.playback_count - st.first_event) +
                          " events ready for playback. Playback record usage:" + usage + "%",
                      1);
}

int play_next_playback_event(Shell& s, PlaybackState& st)
{
    World& w = *s.world;
    const uint32_t now = s.backend.clock().ticks_ms();
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps
    // round to 0 between two entries.
    if (!st.single_step && now - st.shown_at < uint32_t(delay_after(st.last_type)))
        return 0;
    st.shown_at = now;
    // Checked before the array is read; the test against the capacity holds even if the stored
    // count is larger than the record.
    if (st.position < 0 || st.position > w.playback_count || st.position >= PLAYBACK_CAPACITY)
        return 0;
    const playback_entry& e = w.playback_record[st.position];
    const int n = st.position - st.first_event + 1;
    // Moves on before the entry is checked, so a damaged entry is passed over and never tried
    // again.
    ++st.position;
    if (!is_playback_entry_valid(w, e)) {
        ++st.skipped;
        // Type 0 has a delay of 0, so during play the entry after a skipped one follows without a
        // pause.
        st.last_type = 0;
        return 1;
    }
    st.last_type = e.type;
    const std::string text = playback_event_text(w, st, e, n);
    if (!text.empty())
        show_message_line(*s.display, text, 0);
    show_entry_effects(s, st, e);
    return 1;
}

std::optional<uint32_t> run_playback_step(Shell& s, PlaybackState& st)
{
    // No value means that nothing is due until a button or command starts play again; a number is
    // the time in milliseconds until the next entry.
    if (!st.playing)
        return std::nullopt;
    if (st.position > s.world->playback_count) {
        st.playing = false;
        return std::nullopt;
    }
    play_next_playback_event(s, st);
    if (st.single_step) {
        st.playing = st.single_step = false;
        return std::nullopt;
    }
    // Also covers a tick that came too early and played nothing. With a delay of 200 and 150 ms
    // gone, the answer is 50.
    const uint32_t since = s.backend.clock().ticks_ms() - st.shown_at;
    const uint32_t delay = uint32_t(delay_after(st.last_type));
    return since >= delay ? 0u : delay - since;
}

PlaybackKept open_playback_screen(Shell& s, PlaybackState& st, const playback_check& check)
{
    World& w = *s.world;
    Display& d = *s.display;
    ViewSettings& v = view_settings();
    // Taken before the mode, view or force is changed below; close_playback_screen writes these
    // values back.
    const PlaybackKept kept{w.current_force,   v.map_view_mode,  game_settings().program_mode,
                            w.unsaved_changes, w.undo_available, {v.view_origin[0], v.view_origin[1]}};
    st.mover = check.mover;
    st.viewer = 1 - check.mover;
    // Binary 0101 or 1010: each force owns one bit of the lower pair and one of the upper pair in
    // a visibility nibble, so a test with the mask asks whether this viewer saw either.
    st.mask = st.viewer == 0 ? 5 : 10;
    st.first_event = check.first_event;

    game_settings().program_mode = PROGRAM_MODE_PLAYBACK;
    set_mode_menu(s, "VCR_MENU");
    set_map_view_mode(s, SMALL_2D_VIEW, 0, 0);
    // The whole client area is drawn anew here: what the back buffer holds may be shown.
    d.present_enabled = 1;
    fill_back_buffer_rect(d, 0, 0, d.client_size.w, d.client_size.h, 0, 0);
    present_back_buffer(d);
    int x = 0, y = 0, bw = PLAYBACK_BOX_WIDTH, bh = PLAYBACK_BOX_HEIGHT;
    loop_state().dialog_open = 1;
    const std::string title = "Playback of " + std::string(field_text(w.forces[st.mover].name)) + " player turn";
    open_dialog_box(s, title, x, y, bw, bh, 31, 0, 1, 1);
    // Must be set before the buttons are drawn and the mouse is tested, because
    // playback_button_origin works from this corner.
    st.box = {x, y};
    set_busy_cursor(s, 1);
    // The map field inside the box: each column takes 21 pixels and each row 24, so this size and
    // the visible columns and rows set below must agree.
    const int32_t area[4] = {x + 12, y + 19, PLAYBACK_FIELD_COLUMNS * 21, PLAYBACK_FIELD_ROWS * 24};
    std::copy(std::begin(area), std::end(area), v.map_area_rect);
    v.visible_columns = PLAYBACK_FIELD_COLUMNS;
    v.visible_rows = PLAYBACK_FIELD_ROWS;
    // A snapshot only to look: the game's undo and unsaved marks stay as they were, so that
    // nothing offers to save the replay's map.
    take_undo_snapshot(w);
    w.undo_available = kept.undo_available;
    w.unsaved_changes = kept.unsaved_changes;
    w.current_force = st.viewer;
    // Has to follow the snapshot, since it already overwrites stack tops, owners and visibility of
    // the live map.
    rewind_playback(s, st);
    for (int i = 0; i < PLAYBACK_BUTTON_COUNT; ++i) {
        const plat::Point b = playback_button_origin(st.box, PlaybackButton(i));
        draw_standard_button(d, b.x, b.y, BUTTONS[i].icon, 1, 1);
    }
    present_back_buffer(d);
    set_busy_cursor(s, 0);
    return kept;
}

void close_playback_screen(Shell& s, const PlaybackKept& kept, bool resized)
{
    World& w = *s.world;
    Display& d = *s.display;
    ViewSettings& v = view_settings();
    loop_state().dialog_open = 0;
    if (!resized)
        draw_help_line(d, "", 1);
    s.help_line.clear();
    game_settings().program_mode = kept.program_mode;
    set_mode_menu(s, mode_menu_name(kept.program_mode));
    // Takes the map back to the snapshot made on opening. The force and the unsaved and undo marks
    // are written afterwards, so the kept values stand whatever the undo does to them.
    undo_last_action(w, 0);
    set_map_view_mode(s, kept.view_mode, 0, 1);
    w.current_force = kept.current_force;
    w.unsaved_changes = kept.unsaved_changes;
    w.undo_available = kept.undo_available;
    v.view_origin[0] = kept.view_origin[0];
    v.view_origin[1] = kept.view_origin[1];
    // The game screen again under whatever the turn shows next; a resize repaints by itself.
    if (!resized)
        paint_screen(s);
}

void play_back_opponent_turn(Shell& s)
{
    World& w = *s.world;
    Display& d = *s.display;
    const playback_check check = check_playback_record(w);
    if (!check.playable) {
        // Nothing has been opened or changed at this point, so both early returns leave the game
        // as it was.
        show_message_box(s, "PLAYBACK", "The playback record|is damaged and is|not shown.", "Continue");
        return;
    }
    if (check.damaged > 0 &&
        show_message_box(s, "PLAYBACK",
                         std::to_string(check.damaged) + " damaged entries|of the playback record|are skipped.",
                         "Continue") == BOX_ABORTED)
        return;

    PlaybackState st;
    // Declared before the screen opens and destroyed at the end of the function, so it outlives
    // the call to close_playback_screen.
    BackdropKeeper keep(s);
    const PlaybackKept kept = open_playback_screen(s, st, check);
    // Nothing plays until the player presses play or one step.
    begin_modal_loop(s);
    update_playback_help(s, st);
    ScreenLoopExtras extras;
    extras.tick = [&] { return run_playback_step(s, st); };
    extras.first_own_command = VCR_FIRST_COMMAND;
    extras.last_own_command = VCR_LAST_COMMAND;
    const ScreenEnd end = run_screen_loop(
        s,
        [&](const plat::Msg& m) {
            switch (m.id) {
            case plat::msg::mouse_move: update_playback_help(s, st); break;
            case plat::msg::character:
                if (m.wparam == plat::key::enter || m.wparam == plat::key::escape)
                    close_screen(s);
                break;
            case plat::msg::left_button_down:
            case plat::msg::right_button_down: {
                s.right_button_pressed = m.id == plat::msg::right_button_down ? 1 : 0;
                for (int i = 0; i < PLAYBACK_BUTTON_COUNT; ++i) {
                    const plat::Point b = playback_button_origin(st.box, PlaybackButton(i));
                    if (track_button_press(d, b.x, b.y, BUTTON_SIZE, BUTTON_SIZE, 1)) {
                        press_playback_button(s, st, PlaybackButton(i));
                        return;
                    }
                }
                // Reached only when no button took the press, by the left or the right mouse
                // button.
                s.backend.input().beep();
                break;
            }
            case plat::msg::command: {
                // The menu's Exit, Rewind, Stop and Play work as the buttons do.
                static constexpr PlaybackButton by_command[] = {PlaybackButton::exit, PlaybackButton::rewind,
                                                                PlaybackButton::stop, PlaybackButton::play};
                // The distance from the first command picks the button: 40139 gives index 0, exit,
                // and 40142 gives index 3, play.
                press_playback_button(s, st, by_command[plat::low_word(m.wparam) - VCR_FIRST_COMMAND]);
                break;
            }
            default: break;
            }
        },
        extras);
    // Runs however the loop ended, since the world still holds the replay's map until then. After
    // a resize the help line and the repaint are left out.
    close_playback_screen(s, kept, end == ScreenEnd::resized);
}
