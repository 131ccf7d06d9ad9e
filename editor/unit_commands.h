// The force editor's unit and membership commands and its formation clipboard, each through
// the editor's door: a unit duplicated, cut, pasted or put in from a unit file; units assigned
// to a formation or taken out of it; a whole formation copied, cut and pasted. A force's
// records stay packed and every reference (stacks, links, parents, formation slots, events)
// follows its record; an insertion that would push a unit out of the force is refused.
#pragma once

#include "editor/force_editor.h"

// The unit's slot 0..31 in the formation of its force that holds it; 32 when none does.
int get_unitlist_slot(const World& w, int unit);
// The force's first formation whose slot 0 holds no unit in use, other than `reserved` (the
// formation a cut waits for); 400 when none is free.
int first_free_formation(const World& w, int force, int reserved = NO_FORMATION);
// Whether the force's last `n` records are free (an insertion of n records loses nothing).
bool has_room_for_units(const World& w, int force, int n);
// "There is no room|for ..." when it has not.
EditRefusal force_full_refusal();

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------
// The copy right behind the unit (and behind it in its formation, when there is room), named
// with "+", off the map; it becomes `current_unit`.
EditResult duplicate_unit(World& w, int unit);
// The record into the unit clipboard (with its place and the events naming it), then deleted;
// the next right click pastes. Refused while a cut unit waits.
EditResult cut_unit(World& w, ForceEditorState& st, int unit);
// The cut unit in at `index` of the current force: it takes the place and formation slot of
// the unit there, which follows behind it; back on its hex when it may stand there, and the
// events that named it name it again.
EditResult paste_unit(World& w, ForceEditorState& st, int index);
// A record from outside (a unit file) put in the same way; the unit clipboard is not touched.
EditResult paste_unit_record(World& w, int index, const unit_record& record);

// ---------------------------------------------------------------------------
// Membership
// ---------------------------------------------------------------------------
// The formation "Add or Create?" offers for the unit: the one holding the record before it,
// when that has fewer than 32 members; 400 for none.
int formation_to_extend(const World& w, int unit);
// The unit and the records in use behind it that belong to no formation fill the formation's
// free slots from its first one, as long as both last.
EditResult assign_unit_to_formation(World& w, int unit, int formation);
// The unit and the members behind it leave its formation.
EditResult unassign_unit_and_followers(World& w, int unit);

// ---------------------------------------------------------------------------
// The formation clipboard (inside a force, or from one force into the other)
// ---------------------------------------------------------------------------
// The formation's members in use (its leading slots), in slot order.
std::vector<int> formation_members(const World& w, int force, int formation);
// Copies of the members, with "+" names and off the map, right behind the last member, as the
// first free formation.
EditResult copy_formation(World& w, ForceEditorState& st, int formation);
// The members into the formation clipboard (with the events naming them), taken out of the
// force; the formation record waits, empty, for the paste. Refused while a cut waits.
EditResult cut_formation(World& w, ForceEditorState& st, int formation);
// The clipboard's units in front of the first member of `formation` (when it has a live one)
// or else of `fallback_unit`, as the formation they were cut from (the force's first free
// one when that is taken or in the other force, with the cut formation's name and settings;
// after a paste, a new one). Refused whole when the force lacks the room.
EditResult paste_formation(World& w, ForceEditorState& st, int formation, int fallback_unit);
