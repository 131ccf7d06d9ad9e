/*
 * Reads, defaults and edits the four long texts that a scenario carries in its header. A text is
 * chosen by its number, which picks the header field, the dialog template and the menu command
 * alike. Both writers hand run_editor_command a check and an edit, and the check refuses a change
 * that would do nothing. The menu command first fills an empty text, then lets the dialog work on
 * a copy and stores that copy only on OK.
 */
#include "editor/briefing_texts.h"

#include <cstring>

#include "platform/text_dialog.h"
#include "shell/commands.h"
#include "shell/status_lines.h"
#include "world/helpers.h"
#include "world/services.h"

// Indexed by text number, so the order must follow the enum, and the commands must stay
// consecutive because the handler subtracts 40125 to get the number.
const BriefingTextKind briefing_text_kinds[BRIEFING_TEXT_COUNT] = {
    {40125, "IDD_TEXTEDIT"},
    {40126, "IDD_TEXTEDIT1"},
    {40127, "IDD_TEXTEDIT2"},
    {40128, "IDD_TEXTEDIT3"},
};

namespace {

static_assert(BRIEFING_TEXT_MAX < sizeof(scenario_header::briefing) &&
              BRIEFING_TEXT_MAX < sizeof(scenario_header::outcome_text[0]));  // room for the terminator

bool is_briefing_kind(int which) { return which >= 0 && which < BRIEFING_TEXT_COUNT; }

// The header field of a text, for a World or a const World.
template <class W>
auto& briefing_field(W& w, int which)
{
    // Outcome texts start at number 1, so number 3 is outcome_text[2]. There is no range check
    // here; callers test is_briefing_kind first.
    return which == BRIEFING_TEXT_SCENARIO ? w.header.briefing : w.header.outcome_text[which - 1];
}

}  // namespace

std::string_view get_briefing_text(const World& w, int which)
{
    if (!is_briefing_kind(which))
        return {};
    return field_text(briefing_field(w, which));
}

std::string get_briefing_default(const World& w, int which)
{
    switch (which) {
    case BRIEFING_TEXT_SCENARIO: return "Enter the scenario description here.";
    case BRIEFING_TEXT_FORCE1_VICTORY:
    case BRIEFING_TEXT_FORCE2_VICTORY: return std::string(field_text(w.forces[which - 1].name)) + " " + "Victory";
    case BRIEFING_TEXT_NO_VICTORY: return "No Victory";
    default: return {};
    }
}

EditResult write_briefing_default(World& w, int which)
{
    return run_editor_command(
        w,
        [which](const World& w) {
            return is_briefing_kind(which) && get_briefing_text(w, which).empty() ? edit_allowed() : edit_refused();
        },
        [which](World& w) { set_field_text(briefing_field(w, which), get_briefing_default(w, which)); });
}

EditResult set_briefing_text(World& w, int which, std::string_view text)
{
    // Cut before the comparison, so a 9000-character text whose first 8190 match the stored ones
    // counts as unchanged.
    const std::string_view kept = text.substr(0, std::min(text.size(), BRIEFING_TEXT_MAX));
    return run_editor_command(
        w,
        [which, kept](const World& w) {
            return is_briefing_kind(which) && get_briefing_text(w, which) != kept ? edit_allowed() : edit_refused();
        },
        [which, kept](World& w) {
            auto& field = briefing_field(w, which);
            // Zeroing the whole field supplies the terminator and leaves no tail of a longer
            // earlier text.
            std::memset(field, 0, sizeof field);
            std::memcpy(field, kept.data(), kept.size());
        });
}

void edit_briefing_text_command(Shell& s, int which)
{
    if (!is_briefing_kind(which) || !s.world || !s.host)
        return;
    World& w = *s.world;
    // A refusal is the normal case for a text already written, so the result is ignored. A default
    // written here stays even when the dialog is cancelled.
    write_briefing_default(w, which);
    std::string text(get_briefing_text(w, which));
    if (plat::text_edit_dialog(*s.host, briefing_text_kinds[which].dialog_template, text) == 1)
        set_briefing_text(w, which, text);
    update_status_lines(s, std::nullopt, 1);
}

void install_briefing_texts()
{
    register_command(40125, 40128, [](Shell& s, uint32_t id) {
        const int mode = game_settings().program_mode;
        if (mode != PROGRAM_MODE_MAP_EDITOR && mode != PROGRAM_MODE_DEPLOYMENT)
            return;
        edit_briefing_text_command(s, int(id - 40125));
    });
}
