// The briefing text dialogs of the templates "IDD_TEXTEDIT" to "IDD_TEXTEDIT3": a caption,
// a multi-line edit (Enter is a new line) and OK / CANCEL, laid out in dialog units.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/widgets.h"

namespace plat {

// At most this many characters come back from the edit control (a buffer count of 8191).
inline constexpr size_t text_dialog_limit = 8190;

// The template sets: English (1033) and German (1031).
inline constexpr int language_english = 1033;
inline constexpr int language_german = 1031;

struct TextDialogTemplate {
    std::string name;
    std::string caption;
    std::string ok_text;
    std::string cancel_text;
    Rect dialog;  // dialog units, relative to the owner's client area
    Rect edit;    // control 1004
    Rect ok;      // button 1
    Rect cancel;  // button 2
};

// Unknown names, and languages other than the two, give none.
std::optional<TextDialogTemplate> text_dialog_template(std::string_view name, int language = language_english);
// Dialog units of "MS Sans Serif" 8 in pixels: 4 units across are 6 pixels, 8 down are 13.
Rect dialog_units_to_pixels(Rect du);

// Where the dialog's parts lie in the client area, in pixels: the frame with its caption
// around the template's client area, and the edit and the two buttons inside it.
struct TextDialogLayout {
    Rect frame, edit, ok, cancel;
};
TextDialogLayout text_dialog_layout(const WidgetHost& h, const TextDialogTemplate& t);

// Runs the dialog on `text` (code page 437 bytes). OK (1) replaces it with at most 8190
// characters of the edit; Cancel or Esc (2) leaves it as it was; -1 for an unknown template.
// Typed characters the code page lacks are refused with a beep.
int text_edit_dialog(WidgetHost& h, std::string_view template_name, std::string& text, int language = language_english);

}  // namespace plat
