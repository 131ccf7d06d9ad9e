/*
 * Runs an editor command from check to unsaved mark, and shows the box for a refusal that has a
 * text.
 */
#include "world/edit_door.h"

#include "world/services.h"
#include "world/undo.h"

EditResult run_editor_command(World& w, const EditCheck& check, const EditApply& apply)
{
    EditResult r = check ? check(w) : edit_allowed();
    if (!r.applied)
        return r;
    // The snapshot must precede `apply` to hold the old state; a refused command never gets here.
    take_undo_snapshot(w);
    if (apply)
        apply(w);
    w.unsaved_changes = 1;
    return r;
}

void show_edit_refusal(const EditResult& r)
{
    if (!r.applied && !r.refusal.text.empty())
        decisions().show_message_box(r.refusal.title, r.refusal.text, "Continue", "", "", "");
}
