/*
 * Runs the force editor screen: it centres the frame, draws and presents the two panels, moves the
 * current unit, formation and force, and passes clicks and hover texts on to the panels. The
 * selection lives in the world, while scroll positions, the list mode and the clipboards live in
 * one ForceEditorState shared with the menu commands. The selection functions change those fields
 * first and redraw afterwards, because the unit panel is drawn from the world's current unit.
 * install_force_editor connects the screen to the shell through hooks, keys and a notification
 * handler.
 */
#include "editor/force_editor.h"

#include <algorithm>
#include <iterator>

#include "editor/force_commands.h"
#include "editor/force_editor_menu.h"
#include "editor/force_lists.h"
#include "editor/unit_edit_panel.h"
#include "shell/commands.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/unit_icons.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/oob_check.h"
#include "world/services.h"

ForceEditorState& force_editor_state()
{
    // Built on the first call and kept until the program ends, so references to it stay valid and
    // the clipboards outlive a visit to the editor.
    static ForceEditorState state;
    return state;
}


// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
plat::Point force_editor_origin(const Shell& s)
{
    const plat::Size c = s.display->client_size;
    // A 1024 x 768 client area gives (206, 178). A client narrower than the frame gives a negative
    // x, for example -6 at a width of 600.
    return {(c.w - FORCE_EDITOR_WIDTH) / 2, (c.h - FORCE_EDITOR_HEIGHT) / 2};
}

plat::Rect force_editor_rect(const Shell& s)
{
    const plat::Point o = force_editor_origin(s);
    return plat::Rect::xywh(o.x, o.y, FORCE_EDITOR_WIDTH, FORCE_EDITOR_HEIGHT);
}

plat::Rect unit_panel_rect(const Shell& s)
{
    const plat::Point o = force_editor_origin(s);
    // The unit panel ends at 12 + 294 = 306, exactly where the list panel starts, and the list
    // panel ends at 600, 12 short of the frame's right edge. Changing one width means moving the
    // other panel too.
    return plat::Rect::xywh(o.x + 12, o.y + 20, 294, 360);
}

plat::Rect list_panel_rect(const Shell& s)
{
    const plat::Point o = force_editor_origin(s);
    return plat::Rect::xywh(o.x + 306, o.y + 20, 294, 360);
}

int button_under_mouse(const Shell& s, plat::Point first, int count)
{
    // Each button is 25 wide in a step of 37, so the 12 pixels between two buttons hit neither.
    // With first.x at 100, button 2 starts at x 174.
    for (int i = 0; i < count; ++i)
        if (is_mouse_in_rect(*s.display, first.x + 37 * i, first.y, 25, 25))
            return i;
    return -1;
}

void show_command_result(Shell& s, const EditResult& r)
{
    show_edit_refusal(r);
    if (r)
        redraw_force_editor_panels(s);
}

namespace {

void present_rect_of(Shell& s, const plat::Rect& r) { present_rect(*s.display, r.left, r.top, r.width(), r.height()); }

// The menu command that goes back to the mode the editor was entered from; 0 for none.
uint32_t leave_command(int previous_mode)
{
    switch (previous_mode) {
    case PROGRAM_MODE_GAME: return 40005;
    case PROGRAM_MODE_MAP_EDITOR: return 40006;
    case PROGRAM_MODE_DEPLOYMENT: return 40023;
    default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------
void enter_force_editor(Shell& s)
{
    World& w = *s.world;
    ForceEditorState& st = force_editor_state();
    // The list mode and the clipboards are left alone, so a cut made on an earlier visit can still
    // be pasted.
    st.list_top = 0;
    st.equipment_list_top = 0;
    st.warp_pending = true;
    w.current_unit = 0;
    w.current_formation = 0;
    w.current_force = 0;
    loop_state().dialog_open = 1;
}

void draw_force_editor(Shell& s)
{
    ForceEditorState& st = force_editor_state();
    int x = 0, y = 0, w = FORCE_EDITOR_WIDTH, h = FORCE_EDITOR_HEIGHT;
    open_dialog_box(s, "FORCE EDITOR", x, y, w, h, 0, 0, st.warp_pending ? 1 : 0, 1);
    // Cleared once used, so later redraws of the frame leave the mouse where the user put it.
    st.warp_pending = false;
    st.equipment_list_top = 0;
    draw_force_editor_panels(s);
}

void draw_force_editor_panels(Shell& s)
{
    draw_list_panel(s, false);
    draw_unit_edit_panel(s, s.world->current_unit);
}

void redraw_force_editor_panels(Shell& s)
{
    draw_force_editor_panels(s);
    // Only the two panel rectangles are presented; the frame around them does not change with the
    // selection.
    present_rect_of(s, unit_panel_rect(s));
    present_rect_of(s, list_panel_rect(s));
    refresh_status_lines(s);
}

void redraw_list_panel(Shell& s, bool reset)
{
    draw_list_panel(s, reset);
    present_rect_of(s, list_panel_rect(s));
}

int click_force_editor(Shell& s)
{
    // The unit panel is asked first, and the list panel sees the click only when the unit panel
    // did not take it.
    if (click_oob_unit_panel(s))
        return 1;
    return click_list_panel(s);
}

StatusTexts get_force_editor_help(Shell& s)
{
    StatusTexts t;
    if (!force_editor_rect(s).contains(s.display->mouse_position)) {
        t.help = "This area of the screen is not currently active.";
        t.cursor = plat::CursorId::null_pointer;
        return t;
    }
    t.cursor = plat::CursorId::finger;
    // Set before the panels are asked, so it remains as the default wherever neither of them
    // replaces it.
    t.message = "This is the Force Editor panel.";
    get_oob_unit_panel_help(s, t.help, t.message);
    get_list_panel_help(s, t.help, t.message);
    return t;
}

void step_current_unit(Shell& s, int delta)
{
    World& w = *s.world;
    const int lo = first_unit_of_force(w.current_force);
    const int next = clamp_int(w.current_unit + delta, lo, lo + UNITS_PER_FORCE - 1);
    // Refused only when both ends of the step are undefined. With the last defined unit at lo + 4,
    // one step reaches the empty lo + 5, the next is refused, and a step back works again.
    if (!is_unit_defined(w, next) && !is_unit_defined(w, w.current_unit)) {
        refresh_status_lines(s);
        return;
    }
    w.current_unit = next;
    // A unit without a formation leaves the current formation as it was.
    if (const int n = get_unit_formation(w, next); n != NO_FORMATION)
        w.current_formation = n;
    force_editor_state().equipment_list_top = 0;
    redraw_force_editor_panels(s);
}

void step_current_formation(Shell& s, int delta)
{
    World& w = *s.world;
    if (!is_in_range(w.current_formation, 0, FORMATIONS_PER_FORCE - 1))
        return;
    const int next = clamp_int(w.current_formation + delta, 0, FORMATIONS_PER_FORCE - 1);
    // A formation without a live unit blocks the step and is not skipped: with 4 and 6 alive but 5
    // not, stepping on from 4 stays at 4.
    if (!is_formation_alive(w, w.current_force, next, 0))
        return;
    w.current_formation = next;
    redraw_force_editor_panels(s);
}

void show_list_mode(Shell& s, int mode)
{
    World& w = *s.world;
    ForceEditorState& st = force_editor_state();
    w.undo_available = 0;
    st.list_mode = clamp_int(mode, LIST_WEAPONS, LIST_FORMATION_UNITS);
    // The formation list scrolls by formation_list_top, so list_top keeps its value in that mode.
    if (st.list_mode == LIST_WEAPONS)
        st.list_top = 0;
    else if (st.list_mode == LIST_FORCE_UNITS)
        st.list_top = first_unit_of_force(w.current_force);
    redraw_list_panel(s, true);
    refresh_status_lines(s);
}

void switch_editor_force(Shell& s)
{
    World& w = *s.world;
    ForceEditorState& st = force_editor_state();
    // The clamp comes first so that the result is 0 or 1 even from a stray value: 7 becomes 1 and
    // then 0.
    w.current_force = 1 - clamp_int(w.current_force, 0, 1);
    w.current_formation = 0;
    w.current_unit = first_unit_of_force(w.current_force);
    if (st.formation_clipboard == NO_FORMATION)
        enable_paste_formation(s, false);
    if (st.list_mode == LIST_FORCE_UNITS)
        redraw_list_panel(s, true);
    st.equipment_list_top = 0;
    redraw_unit_panel(s, w.current_unit);
    refresh_status_lines(s);
}

void leave_force_editor(Shell& s)
{
    World& w = *s.world;
    ForceEditorState& st = force_editor_state();
    w.undo_available = 0;
    rebuild_3d_icon_resources(*s.display, w);
    // Overwriting previous_mode makes leave_command below choose the map editor's command.
    if (!is_order_of_battle_complete(w, 0))
        s.previous_mode = PROGRAM_MODE_MAP_EDITOR;
    FormationOrder order{};
    // Sorting renumbers formations, so a waiting cut has to follow its slot: if formation 5 moves
    // to 2, the clipboard must say 2. The sort stands first in the condition so that it runs even
    // with nothing cut.
    if (sort_formations(w, &order) && is_in_range(st.formation_clipboard, 0, FORMATIONS_PER_FORCE - 1))
        st.formation_clipboard = order.new_index[st.formation_clipboard_force][st.formation_clipboard];
    // The command is posted, not run here, so the mode changes only when the queue is next
    // handled.
    if (const uint32_t id = leave_command(s.previous_mode))
        s.backend.queue().post(plat::msg::command, id);
}

void copy_unit_equipment(Shell& s)
{
    const World& w = *s.world;
    const int unit = w.current_unit;
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return;
    const unit_record& u = w.units[unit];
    const bool has_items =
        std::any_of(std::begin(u.equipment), std::end(u.equipment), [](const equipment_slot& e) { return e.count > 0; });
    // A unit without items leaves the earlier copy in the buffer untouched.
    if (!has_items)
        return;
    ForceEditorState& st = force_editor_state();
    std::copy(std::begin(u.equipment), std::end(u.equipment), st.equipment_copy_buffer);
    st.equipment_copy_valid = 1;
    decisions().show_message_box("Notice", "Unit equipment|has been copied|to buffer.", "Continue", "", "", "");
}

void paste_unit_equipment(Shell& s)
{
    ForceEditorState& st = force_editor_state();
    if (!st.equipment_copy_valid)
        return;
    // This is the overload that edits the world and returns a result, not a recursive call. The
    // buffer stays valid, so one copy can be pasted onto several units.
    const EditResult r = paste_unit_equipment(*s.world, s.world->current_unit, st.equipment_copy_buffer);
    show_edit_refusal(r);
    if (r)
        redraw_unit_panel(s, s.world->current_unit);
}

void install_force_editor()
{
    ScreenDecisions& h = screen_decisions();
    h.enter_force_editor = enter_force_editor;
    h.draw_force_editor = draw_force_editor;
    h.click_force_editor = [](Shell& s) { click_force_editor(s); };
    h.force_editor_help = get_force_editor_help;
    install_force_editor_menu();
    register_key(KeyAction::copy_equipment, [](Shell& s, uint16_t) { copy_unit_equipment(s); });
    register_key(KeyAction::paste_equipment, [](Shell& s, uint16_t) { paste_unit_equipment(s); });
    register_notification_handler([](Shell& s, const Notification& n) {
        if (!std::holds_alternative<RedrawForceEditorPanels>(n))
            return false;
        // In another mode the notification still counts as handled, but nothing is drawn over that
        // mode's screen.
        if (game_settings().program_mode != PROGRAM_MODE_FORCE_EDITOR)
            return true;
        // The selection stays within the current force's records.
        World& w = *s.world;
        if (get_unit_side(w.current_unit) != w.current_force)
            w.current_unit = first_unit_of_force(clamp_int(w.current_force, 0, FORCE_COUNT - 1));
        redraw_force_editor_panels(s);
        return true;
    });
}
