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

void publish_view_settings(Shell& s)
{
    ViewSettings& v = view_settings();
    const ConfigRecord& c = s.config;
    v.map_view_mode = c.map_view_mode;
    v.unit_visibility_view = c.unit_visibility_view;
    v.supply_view = c.supply_view;
    v.formation_hilight_view = c.formation_hilight_view;
    v.movement_paths_view = c.movement_paths_view;
    v.unit_bases_view = c.unit_bases_view;
    v.possession_view = c.possession_view;
}
