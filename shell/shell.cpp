/*
 * Builds the shell with its display and world, and gives access to the menu bar and the cursor.
 */
#include "shell/shell.h"

#include "world/services.h"

Shell::Shell(plat::Backend& b, plat::Processes& p) : backend(b), processes(p), config(default_configuration())
{
    display = make_display(backend);
    world = make_world();
}

Shell::~Shell() = default;

plat::Menu& window_menu(Shell& s)
{
    static plat::Menu none;
    return s.menu_bar ? s.menu_bar->menu() : none;
}

void set_cursor(Shell& s, plat::CursorId c)
{
    if (c == s.current_cursor)
        return;
    s.current_cursor = c;
    s.backend.input().set_cursor(c);
}
