/*
 * Carries out the force editor's menu items and the unit and formation actions started from its
 * panels. A command first collects its input from a message box, prompt or picker, then calls an
 * edit function that changes the world, and finally shows the refusal if there was one. The menu
 * commands also redraw the panels, while the functions that take a unit or a row leave drawing to
 * their caller. The bulk items are rows of one table, used both to register them and to choose
 * what run_bulk does. Cut and copied records stay in the ForceEditorState shared with the screen.
 */
#include "editor/force_editor_menu.h"


#include "editor/force_commands.h"
#include "editor/force_editor.h"
#include "editor/force_pickers.h"
#include "editor/unit_commands.h"
#include "platform/menu.h"
#include "shell/commands.h"
#include "shell/status_lines.h"
#include "world/map_files.h"
#include "world/oob.h"
#include "world/services.h"

namespace {

ForceEditorState& state() { return force_editor_state(); }

// A menu command, a close or a resize waits behind the box just answered: it was ended from
// outside, and the command stops.
bool outside_exit_pending(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Msg m;
    // The messages are only peeked at, so they stay queued for the main loop to act on. Each id is
    // checked as a range of its own, so that unrelated messages with ids in between do not stop a
    // command.
    for (const uint32_t id :
         {plat::msg::command, plat::msg::destroy, plat::msg::quit, plat::msg::close, plat::msg::size})
        if (q.peek(m, id, id, false))
            return true;
    // Covers a quit that has already been taken off the queue and recorded.
    return loop_state().quit_requested != 0;
}

bool confirmed(Shell& s, const std::string& title, const std::string& text)
{
    // Only the first button, "Yes", confirms. The queue is checked after the box has closed,
    // because the message that ends it arrives while it is open.
    return decisions().show_message_box(title, text, "Yes", "No", "", "") == 1 && !outside_exit_pending(s);
}

// 1..100; 0 when nothing was typed (Esc on the empty field) or the prompt was ended from
// outside (it answers its initial 0 then), which cancels.
int ask_percent(Shell& s, const std::string& title, const std::string& prompt)
{
    const int n = decisions().prompt_for_number(title, prompt, 0, 0, 100);
    // The prompt accepts 0 as well, so typing 0 cancels just like leaving the field empty. Callers
    // need to test only for 0 and can otherwise rely on 1..100.
    return n >= 1 && n <= 100 && !outside_exit_pending(s) ? n : 0;
}

bool ask_text(Shell& s, const std::string& title, std::string& text)
{
    // False means only that the prompt was ended from outside. An empty answer still returns true,
    // and the caller decides whether it is acceptable.
    text = decisions().prompt_for_text(title, "Enter a name, from 0 to 16 characters.", "", EDITOR_NAME_LENGTH);
    return !outside_exit_pending(s);
}

int reserved_formation(const World& w)
{
    // The slot a cut formation came from, as long as its own force is current. After cutting
    // formation 4 of force 0 this gives 4 while force 0 is current and NO_FORMATION while force 1
    // is.
    const ForceEditorState& st = state();
    return st.formation_clipboard_force == w.current_force ? st.formation_clipboard : NO_FORMATION;
}

// A formation slot holds a unit with items present.
bool has_items_present(const World& w, int formation)
{
    if (!is_in_range(formation, 0, FORMATIONS_PER_FORCE - 1))
        return false;
    // One live unit is enough. The formation is looked up in the current force, so the answer for
    // the same number can change when the forces are switched.
    for (const int32_t u : w.formations[w.current_force][formation].units)
        if (is_unit_alive(w, u, 0))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The bulk items
// ---------------------------------------------------------------------------
enum class BulkKind { unit_value, formation_value, equipment, randomize_equipment, rename_units, rename_formations, recolor };

// One menu item of the bulk menus and the arguments for its edit. Not every kind reads every
// field: the equipment, rename and recolour rows carry a value that is ignored, and only the
// equipment and value rows use the operation.
struct BulkItem {
    uint32_t id;
    BulkKind kind;
    BulkScope scope;
    BulkOperation op;
    BulkValue value;
};

// Short names that keep each table row readable on one line; confirmation_of and run_bulk use some
// of them as well.
constexpr BulkScope F = BulkScope::force, M = BulkScope::formation, U = BulkScope::unit;
constexpr BulkOperation SUB = BulkOperation::subtract, SET = BulkOperation::set, ADD = BulkOperation::add,
                        RND = BulkOperation::randomize;
constexpr BulkValue PRO = BulkValue::proficiency, RDY = BulkValue::readiness, SUP = BulkValue::supply;
constexpr BulkKind UV = BulkKind::unit_value, FV = BulkKind::formation_value, EQ = BulkKind::equipment;

// The ids follow no common order between the blocks: adding equipment is 40181 for the force but
// 40186 for the formation, where 40184 is the set item. A row must therefore be found by its id
// and never by arithmetic on it.
constexpr BulkItem bulk_items[] = {
    // Modify Current Force
    {40181, EQ, F, ADD, PRO}, {40182, EQ, F, SUB, PRO}, {40183, EQ, F, SET, PRO},
    {40138, BulkKind::randomize_equipment, F, RND, PRO},
    {40094, UV, F, ADD, PRO}, {40095, UV, F, SUB, PRO}, {40096, UV, F, SET, PRO}, {40133, UV, F, RND, PRO},
    {40097, UV, F, ADD, RDY}, {40098, UV, F, SUB, RDY}, {40099, UV, F, SET, RDY}, {40134, UV, F, RND, RDY},
    {40100, UV, F, ADD, SUP}, {40101, UV, F, SUB, SUP}, {40102, UV, F, SET, SUP}, {40135, UV, F, RND, SUP},
    {40093, BulkKind::rename_units, F, SET, PRO}, {40204, BulkKind::recolor, F, SET, PRO},
    {40114, FV, F, ADD, PRO}, {40115, FV, F, SUB, PRO}, {40116, FV, F, SET, PRO}, {40136, FV, F, RND, PRO},
    {40111, FV, F, ADD, SUP}, {40112, FV, F, SUB, SUP}, {40113, FV, F, SET, SUP}, {40137, FV, F, RND, SUP},
    {40117, BulkKind::rename_formations, F, SET, PRO},
    // Modify Current Formation
    {40186, EQ, M, ADD, PRO}, {40185, EQ, M, SUB, PRO}, {40184, EQ, M, SET, PRO},
    {40166, BulkKind::randomize_equipment, M, RND, PRO},
    {40162, UV, M, ADD, PRO}, {40163, UV, M, SUB, PRO}, {40164, UV, M, SET, PRO}, {40165, UV, M, RND, PRO},
    {40158, UV, M, ADD, RDY}, {40159, UV, M, SUB, RDY}, {40160, UV, M, SET, RDY}, {40161, UV, M, RND, RDY},
    {40154, UV, M, ADD, SUP}, {40155, UV, M, SUB, SUP}, {40156, UV, M, SET, SUP}, {40157, UV, M, RND, SUP},
    {40153, BulkKind::rename_units, M, SET, PRO}, {40205, BulkKind::recolor, M, SET, PRO},
    {40151, FV, M, SET, PRO}, {40152, FV, M, RND, PRO}, {40145, FV, M, SET, SUP}, {40144, FV, M, RND, SUP},
    // Modify Current Unit
    {40187, EQ, U, ADD, PRO}, {40188, EQ, U, SUB, PRO}, {40189, EQ, U, SET, PRO},
    {40167, BulkKind::randomize_equipment, U, RND, PRO},
    {40170, UV, U, SET, PRO}, {40171, UV, U, RND, PRO}, {40174, UV, U, SET, RDY}, {40175, UV, U, RND, RDY},
    {40178, UV, U, SET, SUP}, {40179, UV, U, RND, SUP},
};

// The texts for one bulk item. The name stays empty for kinds that ask for no number, since only
// the number prompt's title uses it.
struct Confirmation {
    const char* title;
    const char* text;
    const char* name;  // of the number prompt's title
};

Confirmation confirmation_of(const BulkItem& b)
{
    // Only the force scope speaks of "all". Item 40095, for example, asks "Reset all
    // unit|proficiencies?", while item 40163 does the same job for a formation and leaves out
    // "all".
    const bool force = b.scope == F;
    switch (b.kind) {
    case UV:
        if (b.value == PRO)
            return {"PROFICIENCY",
                    force                ? "Reset all unit|proficiencies?"
                    : b.scope == M ? "Reset unit|proficiencies?"
                                         : "Reset unit|proficiency?",
                    "Unit Proficiency"};
        if (b.value == RDY)
            return {"READINESS", "Reset unit|readiness|levels?", "Unit Readiness"};
        return {"SUPPLY", "Reset unit|supply levels?", "Unit Supply"};
    case FV:
        if (b.value == PRO)
            return {"PROFICIENCY", force ? "Reset all|formation|proficiencies?" : "Reset|formation|proficiency?",
                    "Formation Proficiency"};
        return {"SUPPLY", "Reset|formation|supply levels?", "Formation Supply"};
    case EQ: return {"EQUIPMENT", "Reset|assigned unit|equipment levels?", "Unit Assigned Equipment"};
    case BulkKind::randomize_equipment:
        return {"RANDOMIZE", "Randomize|assigned unit|equipment levels?", "Unit Equipment Levels"};
    case BulkKind::rename_units:
        return {"GLOBAL RENAME", force ? "Rename|all units|in force?" : "Rename|all units|in formation?", ""};
    case BulkKind::rename_formations: return {"GLOBAL RENAME", "Rename|all formations?", ""};
    // Not reached from run_bulk, which finishes a recolour before it asks for a confirmation.
    case BulkKind::recolor: return {"", "", ""};
    }
    return {"", "", ""};
}

void run_bulk(Shell& s, const BulkItem& b)
{
    World& w = *s.world;
    // Handled ahead of everything else because it needs two colour sets instead of a number or a
    // name.
    if (b.kind == BulkKind::recolor) {
        // No confirmation; either picker closed without a choice ends it.
        const std::optional<int> from = pick_icon_colour_set(s, "Old Unit Colors");
        if (!from || outside_exit_pending(s))
            return;
        const std::optional<int> to = pick_icon_colour_set(s, "New Unit Colors");
        if (!to || outside_exit_pending(s))
            return;
        show_command_result(s, recolor_unit_icons(w, b.scope, *from, *to));
        return;
    }
    // The question comes before any prompt, so answering "No" costs the user no typing.
    const Confirmation c = confirmation_of(b);
    if (!confirmed(s, c.title, c.text))
        return;
    if (b.kind == BulkKind::rename_units || b.kind == BulkKind::rename_formations) {
        std::string find, replacement;
        // Nothing to find (an empty answer or Esc) ends it before the second prompt.
        if (!ask_text(s, "What name should be replaced?", find) || find.empty() ||
            !ask_text(s, "What is the replacement name?", replacement))
            return;
        // An empty replacement is passed on, unlike an empty search text. Formations have no scope
        // argument because the table holds that item for the force only.
        show_command_result(s, b.kind == BulkKind::rename_units ? rename_units_of_scope(w, b.scope, find, replacement)
                                                                : rename_formations_of_force(w, find, replacement));
        return;
    }
    const bool equipment = b.kind == EQ || b.kind == BulkKind::randomize_equipment;
    // Joins the value's name and the operation's name, so item 40115 asks under "Formation
    // Proficiency - " followed by the name of the subtract operation.
    const std::string title = std::string(c.name) + " - " + bulk_operation_name(b.op);
    const int n = ask_percent(s, title,
                              equipment ? "Please enter a percentage from 1 to 100." : "Please enter a number from 1 to 100.");
    if (n == 0)
        return;
    // Here n is within 1..100, and the recolour and rename kinds have already returned. The
    // default branch is therefore reached by randomize_equipment alone; a new kind needs its own
    // case or it would randomize equipment.
    switch (b.kind) {
    case UV: show_command_result(s, adjust_unit_values(w, b.scope, b.value, b.op, n)); break;
    case FV: show_command_result(s, adjust_formation_values(w, b.scope, b.value, b.op, n)); break;
    case EQ: show_command_result(s, adjust_unit_equipment(w, b.scope, b.op, n)); break;
    default: show_command_result(s, randomize_unit_equipment(w, b.scope, n)); break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The panels' clicks
// ---------------------------------------------------------------------------
void duplicate_unit_command(Shell& s, int unit) { show_edit_refusal(duplicate_unit(*s.world, unit)); }

void cut_or_paste_unit_command(Shell& s, int unit)
{
    World& w = *s.world;
    // One action serves both halves of a move: while a cut unit is waiting the click pastes at the
    // given unit, otherwise it cuts that unit.
    show_edit_refusal(state().unit_paste_pending ? paste_unit(w, state(), unit) : cut_unit(w, state(), unit));
}

void assign_unit_command(Shell& s, int unit)
{
    World& w = *s.world;
    // Without a formation to extend there is nothing to choose, so the question is skipped and a
    // new formation is used straight away.
    int target = formation_to_extend(w, unit);
    if (target != NO_FORMATION) {
        const int answer = decisions().show_message_box("Add or Create?", "Add to the last|formation or|create a new one.",
                                                        std::string(get_formation_label(w, w.current_force, target)),
                                                        "New formation", "", "");
        // Button 1 keeps the offered formation and button 2 asks for a new one; anything else
        // cancels without touching the unit.
        if (answer != 1 && answer != 2)
            return;
        if (answer == 2)
            target = NO_FORMATION;
    }
    // Reached both when no formation was offered and when the user asked for a new one. The slot
    // of a waiting cut is passed along so that the search knows about it.
    if (target == NO_FORMATION)
        target = first_free_formation(w, w.current_force, reserved_formation(w));
    show_edit_refusal(assign_unit_to_formation(w, unit, target));
}

void unassign_unit_command(Shell& s, int unit) { show_edit_refusal(unassign_unit_and_followers(*s.world, unit)); }

void cut_formation_of_row(Shell& s, int formation)
{
    const EditResult r = cut_formation(*s.world, state(), formation);
    show_edit_refusal(r);
    // The menu item is enabled only after a successful cut; a refused one leaves it as it was.
    if (r)
        enable_paste_formation(s, true);
}

void paste_formation_of_row(Shell& s, int formation, int unit)
{
    World& w = *s.world;
    // A free slot or the cut formation's own slot is enough to go on. With neither, the menu item
    // is switched off and the clipboard keeps its contents, so the paste can still be made later.
    if (first_free_formation(w, w.current_force) == NO_FORMATION && reserved_formation(w) == NO_FORMATION) {
        enable_paste_formation(s, false);
        return;
    }
    show_edit_refusal(paste_formation(w, state(), formation, unit));
}

void pick_unit_size_command(Shell& s, int unit)
{
    // A picker closed without a choice returns an empty optional and the unit stays as it is. The
    // colour, icon and flag commands below work the same way.
    if (const std::optional<int> size = pick_unit_size(s))
        show_edit_refusal(set_unit_size(*s.world, unit, *size));
}

void set_unit_colours_command(Shell& s, int unit)
{
    if (const std::optional<int> k = pick_icon_colour_set(s, "Set Unit Colors"))
        show_edit_refusal(set_unit_colour_set(*s.world, unit, *k));
}

void pick_unit_icon_command(Shell& s, int unit)
{
    if (const std::optional<int> t = pick_unit_icon(s, unit))
        show_edit_refusal(set_unit_type(*s.world, unit, *t));
}

void pick_force_flag_command(Shell& s)
{
    if (const std::optional<int> flag = pick_force_flag(s))
        show_edit_refusal(set_force_flag(*s.world, s.world->current_force, *flag));
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------
void enable_paste_formation(Shell& s, bool enabled)
{
    // There may be no menu bar, so it is tested before its menu is used. The bar is redrawn only
    // when enable_item returns true.
    if (s.menu_bar && plat::enable_item(s.menu_bar->menu(), 40123, enabled))
        s.menu_bar->draw();
}

void copy_formation_command(Shell& s)
{
    World& w = *s.world;
    show_command_result(s, copy_formation(w, state(), w.current_formation));
}

void cut_formation_command(Shell& s)
{
    World& w = *s.world;
    // A formation without a live unit is ignored silently, with no refusal box.
    if (!has_items_present(w, w.current_formation))
        return;
    cut_formation_of_row(s, w.current_formation);
    // Redraws even after a refused cut, since cut_formation_of_row does not report how it ended.
    redraw_force_editor_panels(s);
}

void paste_formation_command(Shell& s)
{
    World& w = *s.world;
    // A current formation without live units is not offered as the place to paste; NO_FORMATION is
    // passed instead, along with the current unit.
    const int formation = has_items_present(w, w.current_formation) ? w.current_formation : NO_FORMATION;
    paste_formation_of_row(s, formation, w.current_unit);
    redraw_force_editor_panels(s);
}

void open_unit_file_command(Shell& s)
{
    World& w = *s.world;
    unit_record record{};
    if (!open_unit_file(w, record))
        return;
    // A cut unit waiting in the clipboard stays there.
    if (!state().unit_paste_pending)
        state().unit_clipboard = record;
    // Pastes from the local record and not from the clipboard, which may still hold a different,
    // cut unit. The pending flag is not set here, so the next cut-or-paste click still cuts unless
    // a cut was already waiting.
    show_command_result(s, paste_unit_record(w, w.current_unit, record));
}

void rename_unit_command(Shell& s)
{
    World& w = *s.world;
    const int unit = w.current_unit;
    // Must come before the prompt, whose initial text is read from the unit's own record by this
    // index.
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return;
    const std::string typed = decisions().prompt_for_text("Unit Name", "Please type a new unit name",
                                                          std::string(field_text(w.units[unit].name)), EDITOR_NAME_LENGTH);
    // Whatever the prompt returned is passed on, even if empty or unchanged, and rename_unit's
    // result decides whether a refusal is shown. A prompt ended from outside changes nothing.
    if (!outside_exit_pending(s))
        show_command_result(s, rename_unit(w, unit, typed));
}

void rename_formation_command(Shell& s)
{
    World& w = *s.world;
    const int n = w.current_formation;
    if (!is_in_range(n, 0, FORMATIONS_PER_FORCE - 1))
        return;
    // The name comes from the current force's table, and the same force and number are used for
    // the rename afterwards.
    const std::string typed =
        decisions().prompt_for_text("Formation Name", "Please type a new formation name",
                                    std::string(field_text(w.formations[w.current_force][n].name)), EDITOR_NAME_LENGTH);
    if (!outside_exit_pending(s))
        show_command_result(s, rename_formation(w, w.current_force, n, typed));
}

bool run_bulk_modify_command(Shell& s, uint32_t id)
{
    for (const BulkItem& b : bulk_items)
        if (b.id == id) {
            run_bulk(s, b);
            // Refreshed even when the user cancelled, because boxes and prompts may have been
            // shown in between.
            refresh_status_lines(s);
            // True means that the id belongs to a bulk item, not that anything was changed.
            return true;
        }
    return false;
}

void install_force_editor_menu()
{
    // Only the force editor's menu holds these items.
    const auto in_editor = [](void (*command)(Shell&)) {
        // The command pointer is captured by value, so the returned handler stays usable after
        // this function ends. The mode is tested when the item is chosen, not when it is
        // registered.
        return [command](Shell& s, uint32_t) {
            if (game_settings().program_mode == PROGRAM_MODE_FORCE_EDITOR)
                command(s);
        };
    };
    register_command(40118, 40118, in_editor(copy_formation_command));
    register_command(40123, 40123, in_editor(paste_formation_command));
    register_command(40124, 40124, in_editor(cut_formation_command));
    register_command(40190, 40190, in_editor(open_unit_file_command));
    register_command(40180, 40180, in_editor(rename_unit_command));
    register_command(40148, 40148, in_editor(rename_formation_command));
    // The handler captures nothing from the loop: it receives the id when the item is chosen and
    // looks its row up again in the table. A new bulk item needs only a new row here.
    for (const BulkItem& b : bulk_items)
        register_command(b.id, b.id, [](Shell& s, uint32_t id) {
            if (game_settings().program_mode == PROGRAM_MODE_FORCE_EDITOR)
                run_bulk_modify_command(s, id);
        });
}
