// The one door through which every editor command changes the scenario: the command's check
// of its inputs, then the undo snapshot, the change, and the unsaved-changes mark, in that
// order and nowhere else. Screens gather the inputs (clicks, prompts, boxes) and call a
// command; a command never asks the designer anything.
#pragma once

#include <functional>
#include <string>

#include "world/world.h"

// Why a command left the scenario as it was. An empty text refuses without a word (a click on
// no hex); otherwise the screen shows the box.
struct EditRefusal {
    std::string title;
    std::string text;
};

struct EditResult {
    bool applied = false;
    EditRefusal refusal;  // when not applied
    explicit operator bool() const { return applied; }
};

// What a check answers.
inline EditResult edit_allowed() { return {true, {}}; }
inline EditResult edit_refused(std::string title = {}, std::string text = {})
{
    return {false, {std::move(title), std::move(text)}};
}

using EditCheck = std::function<EditResult(const World&)>;
using EditApply = std::function<void(World&)>;

// Runs `check` on the world as it is; only when it allows the command: take_undo_snapshot,
// `apply`, then `unsaved_changes` := 1. Answers what the check answered.
EditResult run_editor_command(World& w, const EditCheck& check, const EditApply& apply);

// The refusal's box ("Continue"), when it has a text.
void show_edit_refusal(const EditResult& r);
