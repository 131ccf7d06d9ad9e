/*
 * Chooses the two status texts and the cursor from the program mode, and finds the direction in
 * which the map should scroll. The shell keeps the texts last shown; a line is drawn again only
 * when the new text differs from its copy. update_status_lines does the main work, and once the
 * lines are current it may enter the map scroll loop. The wait cursor is handled apart, with the
 * previous cursor saved in the shell.
 */
#include "shell/status_lines.h"

#include "shell/map_help.h"
#include "shell/map_scroll.h"
#include "shell/shell_services.h"

#include "shell/start_screen.h"
#include "shell/text.h"
#include "world/services.h"
#include "world/stacks.h"

void update_status_lines(Shell& s, std::optional<plat::CursorId> cursor_override, int force)
{
    if (!s.backend.window().is_active()) {
        set_cursor(s, plat::CursorId::arrow);
        return;
    }
    // Emptying the remembered copies makes a non-empty text count as changed below, even if it is
    // already on screen.
    if (force) {
        s.message_line.clear();
        s.help_line.clear();
    }
    StatusTexts t;
    std::optional<plat::CursorId> cursor;
    if (cursor_override) {
        cursor = cursor_override;
    } else {
        switch (game_settings().program_mode) {
        case PROGRAM_MODE_START_SCREEN:
            t = get_start_screen_help(s);
            cursor = t.cursor;
            break;
        // Playback leaves both texts empty and the cursor unset, so old lines are blanked while
        // the cursor stays as it is.
        case PROGRAM_MODE_PLAYBACK: break;
        case PROGRAM_MODE_GAME:
        case PROGRAM_MODE_DEPLOYMENT:
        case PROGRAM_MODE_MAP_EDITOR:
            t = get_map_screen_help(s);
            cursor = t.cursor;
            break;
        case PROGRAM_MODE_FORCE_EDITOR:
            if (screen_decisions().force_editor_help)
                t = screen_decisions().force_editor_help(s);
            cursor = t.cursor;
            break;
        default: cursor = plat::CursorId::null_pointer; break;
        }
    }
    if (t.help != s.help_line) {
        show_help_line(*s.display, t.help, 0);
        s.help_line = t.help;
        repair_unit_locations(*s.world);
    }
    if (t.message != s.message_line) {
        show_message_line(*s.display, t.message, 0);
        s.message_line = t.message;
    }
    if (cursor)
        set_cursor(s, *cursor);
    const int mode = game_settings().program_mode;
    // Last, because the loop would otherwise start with outdated lines. An override or a mode
    // without a map never scrolls.
    if (!cursor_override &&
        (mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_DEPLOYMENT || mode == PROGRAM_MODE_MAP_EDITOR) &&
        mouse_scroll_direction(s) != COMPASS_NONE)
        run_map_scroll_loop(s, map_scroll_mouse);
}

void show_screen_help(Shell& s, const std::string& help, plat::CursorId cursor)
{
    if (help != s.help_line)
        show_help_line(*s.display, help, 0);
    s.help_line = help;
    set_cursor(s, cursor);
}

void refresh_status_lines(Shell& s) { update_status_lines(s, std::nullopt, 1); }

int get_scroll_direction(Shell& s, int source)
{
    int d = COMPASS_NONE;
    if (source == 0) {
        s.display->mouse_position = s.backend.input().cursor_pos_client();
        d = scroll_direction_at(s.layout, s.display->mouse_position);
    } else {
        d = keypad_direction(source);
    }
    const ViewSettings& v = view_settings();
    return limit_scroll_direction(d, {v.view_origin[0], v.view_origin[1], s.world->map_max_x, s.world->map_max_y,
                                      s.layout.view_columns, s.layout.view_rows});
}

void set_busy_cursor(Shell& s, int on)
{
    // On, on, off: the first call saves the arrow, say, the second only sets the wait cursor
    // again, and the off restores the arrow. A further off does nothing.
    if (on != s.busy_cursor_on) {
        s.busy_cursor_on = on;
        if (on) {
            s.saved_cursor = s.current_cursor;
            s.current_cursor = plat::CursorId::wait;
            s.backend.input().set_cursor(plat::CursorId::wait);
        } else {
            set_cursor(s, s.saved_cursor);
        }
    } else if (on) {
        s.current_cursor = plat::CursorId::wait;
        s.backend.input().set_cursor(plat::CursorId::wait);
    }
}
