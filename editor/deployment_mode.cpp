/*
 * Tells the designer what a click on a map hex does, and runs the two commands that remove units
 * or set ownership across the whole map. The help is built from queries on a const world in two
 * parts, left click then right click, and the right-click part may replace the cursor. Each
 * command is split in two: a function that changes the world through run_editor_command, and a
 * shell function that asks first, calls it and then redraws. install_deployment_editor connects
 * all this to the shell as hooks and menu commands, so it has to run before the shell can use
 * them.
 */
#include "editor/deployment_mode.h"

#include "editor/calendar_editor.h"
#include "editor/environment_editor.h"
#include "rules/supply.h"
#include "screens/unit_orders_popup.h"
#include "shell/commands.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "shell/unit_panel.h"
#include "shell/view_options.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

std::string unit_name(const World& w, int unit)
{
    return std::string(display_unit_name(field_text(w.units[unit].name)).c_str());
}

std::string named(const char* lead, const std::string& name)
{
    // Joins with one space and ends with a full stop: "Left click to select:" and "Tank" give
    // "Left click to select: Tank." Right-click leads begin with a space of their own because they
    // are appended to the left-click sentence.
    return std::string(format_text("%s %s.", lead, name.c_str()).c_str());
}

// The second part of the help: what a right click does under the action.
std::string right_click_text(const World& w, int action, int x, int y, plat::CursorId& cursor)
{
    // Place Unit works on the current unit, supply and objectives on the current force and
    // formation, but Remove Unit works on whichever unit is on top of the hex. An empty result
    // means a right click has nothing to offer, and the cursor is then left as the caller set it.
    const int u = w.current_unit, force = w.current_force, n = w.current_formation;
    const int top = get_hex_top_unit(w, x, y);
    switch (action) {
    case DEPLOY_PLACE_UNIT:
        if (is_unit_alive(w, u, 1))
            return w.units[u].x == x && w.units[u].y == y ? " Right click for options." : "";
        // Reached only when the test with 1 has failed, so a unit that already has a place on the
        // map is never offered for deployment here.
        if (is_unit_alive(w, u, 0) && can_place_unit_at(w, x, y, u)) {
            cursor = plat::CursorId::crosshair;
            return named(" Right click to deploy:", unit_name(w, u));
        }
        return "";
    case DEPLOY_REMOVE_UNIT:
        if (!is_unit_alive(w, top, 1))
            return "";
        cursor = plat::CursorId::finger;
        return named(" Right click to undeploy:", unit_name(w, top));
    case DEPLOY_PLACE_SUPPLY:
        if (is_supply_point(w, x, y, force)) {
            cursor = plat::CursorId::finger;
            return " Right click to remove supply point.";
        }
        cursor = plat::CursorId::crosshair;
        return " Right click to place supply point.";
    case DEPLOY_PLACE_OBJECTIVE: {
        // FORMATION_OBJECTIVES is one past the last slot and stands for "none": here it means the
        // hex is not yet an objective of the formation, below that no slot is free.
        if (find_formation_objective_slot(w, x, y, force, n) != FORMATION_OBJECTIVES) {
            cursor = plat::CursorId::finger;
            return " Right click for options.";
        }
        const int slot = find_free_objective_slot(w, force, n);
        if (slot == FORMATION_OBJECTIVES)
            return "";
        cursor = plat::CursorId::crosshair;
        // Slots count from 0 but are shown from 1, so free slot 0 reads "Right click to place
        // objective 1."
        return std::string(format_text("%s %d.", " Right click to place objective", slot + 1).c_str());
    }
    case DEPLOY_OBJECTIVE_VALUE: {
        // slot starts as "none", so the hex counts as an objective only if the search puts a real
        // slot there.
        int holder_force = 0, holder = 0, slot = FORMATION_OBJECTIVES;
        find_objective_holder(w, x, y, holder_force, holder, slot);
        if (slot == FORMATION_OBJECTIVES)
            return "";
        cursor = plat::CursorId::finger;
        return " Right click to set objective value.";
    }
    case DEPLOY_REENTRY_POINT:
        if (!is_hex_playable(w, x, y))
            return "";
        cursor = plat::CursorId::crosshair;
        return " Right click to place reentry point.";
    case DEPLOY_TOGGLE_OWNERSHIP: cursor = plat::CursorId::finger; return " Right click to change location ownership.";
    default: return "";
    }
}

// Tested each time a menu command arrives, not at installation, because the program mode can
// change while the commands stay registered.
bool editing_mode()
{
    const int mode = game_settings().program_mode;
    return mode == PROGRAM_MODE_MAP_EDITOR || mode == PROGRAM_MODE_DEPLOYMENT;
}

std::string force_label(const World& w, int force)
{
    // An unnamed force still needs a button label: force 0 becomes "Force 1".
    const std::string name(field_text(w.header.force_name[force]));
    return name.empty() ? std::string(format_text("Force %d", force + 1).c_str()) : name;
}

}  // namespace

DeploymentMapHelp get_deployment_map_help(const World& w, int action, int x, int y)
{
    DeploymentMapHelp h;
    char text[132] = "";
    const int top = get_hex_top_unit(w, x, y);
    if (is_unit_alive(w, top, 1)) {
        // A left click on the current unit turns the stack over: the unit after it is named.
        const int next = w.units[top].next_in_hex;
        // When the current unit is alone in its hex there is no living next unit, and its own name
        // is shown.
        const int shown = top == w.current_unit && is_unit_alive(w, next, 1) ? next : top;
        append_text_bounded(text, named("Left click to select:", unit_name(w, shown)).c_str());
        h.cursor = plat::CursorId::finger;
    } else {
        append_text_bounded(text, "Left click to change deployment mode.");
    }
    // Has to follow the left-click part, both for the order of the sentences and because it may
    // overwrite the cursor: over a unit in Place Supply the finger turns into a crosshair unless
    // the hex is already a supply point.
    append_text_bounded(text, right_click_text(w, action, x, y, h.cursor).c_str());
    h.help = text;
    return h;
}

void enter_deployment_mode(Shell&) { deployment_mode() = DEPLOY_PLACE_UNIT; }

RemoveUnitsResult remove_all_units(World& w, int answer)
{
    RemoveUnitsResult r;
    // The check refuses any answer outside 1 to 3 before the change runs, so invalid_stacks is
    // then still 0.
    r.edit = run_editor_command(
        w, [answer](const World&) { return answer >= 1 && answer <= 3 ? edit_allowed() : edit_refused(); },
        [&](World& v) {
            // The two tests exclude rather than select, so answer 3 passes both and the counts of
            // both forces add up.
            if (answer != 2)
                r.invalid_stacks += remove_all_units_of_force(v, 0, 1);
            if (answer != 1)
                r.invalid_stacks += remove_all_units_of_force(v, 1, 1);
        });
    return r;
}

void remove_all_units_command(Shell& s)
{
    World& w = *s.world;
    // The answer is passed on unfiltered, since remove_all_units itself refuses Cancel.
    const int answer = decisions().show_message_box("Remove All Units", "Remove units of|which force?",
                                                    force_label(w, 0), force_label(w, 1), "Both forces", "Cancel");
    const RemoveUnitsResult r = remove_all_units(w, answer);
    // A refused command ends here, with no warning and no redraw.
    if (!r.edit)
        return;
    if (r.invalid_stacks == 1)
        decisions().show_message_box("WARNING", "Invalid unit|has been|removed.", "Continue", "", "", "");
    else if (r.invalid_stacks > 1)
        decisions().show_message_box("WARNING",
                                     format_text("%d invalid units|have been|removed.", r.invalid_stacks).c_str(),
                                     "Continue", "", "", "");
    refresh_unit_panel(s);
    refresh_status_lines(s);
}

EditResult auto_ownership(World& w)
{
    return run_editor_command(w, nullptr, [](World& v) { apply_auto_ownership(v); });
}

void auto_ownership_command(Shell& s)
{
    World& w = *s.world;
    if (decisions().show_message_box("Auto Ownership", "Determine|ownership based|on deployments?", "Yes", "Cancel", "",
                                     "") != 1)
        return;
    // Set only after the question is answered, so the early return cannot leave the busy cursor
    // on; the matching 0 follows once the map is presented.
    set_busy_cursor(s, 1);
    auto_ownership(w);
    // Switched on before the hexes are drawn, so that the redraw already shows the new owners.
    set_option(s, option_group("Possession"), 1, 0);
    Display& d = *s.display;
    draw_map_hexes(d, w, MAP_FILTER_ALL);
    if (game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT)
        draw_microview(d, w);
    present_back_buffer(d);
    set_busy_cursor(s, 0);
    show_message_line(d, "Automatic ownership calculation is complete.", 0);
    s.message_line = "Automatic ownership calculation is complete.";
}

void install_deployment_editor()
{
    ScreenDecisions& h = screen_decisions();
    // Reads deployment_mode() on every call, so the help follows a change of action without a new
    // installation.
    h.deployment_map_help = [](Shell& s, int x, int y, std::string& help, plat::CursorId& cursor) {
        const DeploymentMapHelp t = get_deployment_map_help(*s.world, deployment_mode(), x, y);
        help = t.help;
        cursor = t.cursor;
    };
    h.enter_deployment = enter_deployment_mode;
    // Wraps a command so that it does nothing outside the two editing modes or without a world and
    // display. The function pointer is captured by value because the wrapper outlives this call.
    const auto editing = [](void (*run)(Shell&)) {
        return [run](Shell& s, uint32_t) {
            if (editing_mode() && s.world && s.display)
                run(s);
        };
    };
    register_command(40029, 40029, editing(remove_all_units_command));
    register_command(40032, 40032, editing(auto_ownership_command));
    register_command(40030, 40030, editing(show_calendar_editor));
    register_command(40021, 40021, editing(show_environment_editor));
}
