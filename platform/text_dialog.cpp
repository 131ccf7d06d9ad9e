/*
 * Runs a modal text box over the owner's window, from a built-in template in one of two languages.
 * The template's dialog units become pixels, the text goes from code page 437 to code points for a
 * TextEdit, and the message loop feeds that edit and the two buttons. Only OK converts the edit's
 * text back into the caller's string. When the host carries prepared answers, one of them stands
 * in for the whole dialog and nothing is drawn.
 */
#include "platform/text_dialog.h"

#include "platform/codepage.h"
#include "platform/text_edit.h"

namespace plat {

std::optional<TextDialogTemplate> text_dialog_template(std::string_view name, int language)
{
    static const struct {
        const char* name;
        const char* english;
        const char* german;
    } captions[] = {{"IDD_TEXTEDIT", "Scenario Description", "Szenario-Beschreibung"},
                    {"IDD_TEXTEDIT1", "Player 1 Victory", "Spieler 1 Sieg"},
                    {"IDD_TEXTEDIT2", "Player 2 Victory", "Spieler 2 Sieg"},
                    {"IDD_TEXTEDIT3", "No Victory", "Gleichstand"}};
    if (language != language_english && language != language_german)
        return std::nullopt;
    const bool german = language == language_german;
    for (const auto& c : captions) {
        if (name == c.name) {
            return TextDialogTemplate{c.name,
                                      german ? c.german : c.english,
                                      "OK",
                                      german ? "ABBRECHEN" : "CANCEL",
                                      Rect::xywh(50, 50, 186, 95),
                                      Rect::xywh(7, 7, 172, 60),
                                      Rect::xywh(35, 74, 50, 14),
                                      Rect::xywh(101, 74, 50, 14)};
        }
    }
    return std::nullopt;
}

// Converts edges, not sizes, and drops fractions. The dialog's edges 50, 50, 236, 145 become 75,
// 81, 354, 235.
Rect dialog_units_to_pixels(Rect du)
{
    const auto x = [](int v) { return v * 6 / 4; };
    const auto y = [](int v) { return v * 13 / 8; };
    return Rect{x(du.left), y(du.top), x(du.right), y(du.bottom)};
}

namespace {

std::u32string from_cp437(std::string_view bytes)
{
    std::u32string out;
    for (char c : bytes) {
        const uint8_t b = uint8_t(c);
        // Line ends and tabs stay controls; the other bytes go through the code page table.
        out += (b == '\r' || b == '\n' || b == '\t') ? char32_t(b) : cp437_to_unicode(b);
    }
    return out;
}

// Characters the code page lacks are dropped and each one kept is a single byte, so byte counts
// equal character counts.
std::string to_cp437(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c == '\r' || c == '\n' || c == '\t')
            out += char(c);
        else if (const auto b = unicode_to_cp437(c))
            out += char(*b);
    }
    return out;
}

}  // namespace

TextDialogLayout text_dialog_layout(const WidgetHost& h, const TextDialogTemplate& t)
{
    // The template gives the client area; the frame and caption go around it.
    const Rect client = dialog_units_to_pixels(t.dialog);
    const int caption_h = h.bold().height() + 6;
    // Shifts a control past the 4-pixel border and the caption. With a caption 20 high, the edit's
    // corner 7, 7 goes to 75 + 4 + 10 = 89 across and 81 + 20 + 4 + 11 = 116 down.
    const auto inside = [&](Rect du) {
        const Rect p = dialog_units_to_pixels(du);
        return Rect{client.left + 4 + p.left, client.top + caption_h + 4 + p.top, client.left + 4 + p.right,
                    client.top + caption_h + 4 + p.bottom};
    };
    return {Rect{client.left, client.top, client.right + 8, client.bottom + caption_h + 8}, inside(t.edit),
            inside(t.ok), inside(t.cancel)};
}

int text_edit_dialog(WidgetHost& h, std::string_view template_name, std::string& text, int language)
{
    const auto tpl = text_dialog_template(template_name, language);
    if (!tpl)
        return -1;
    // An absent answer counts as Cancel. A present one is taken as it stands, cut to the limit but
    // not converted between code pages.
    if (h.answers) {
        std::optional<std::string> a = take_answer(h.answers->texts, "text dialog");
        if (!a)
            return 2;
        text = a->substr(0, text_dialog_limit);
        return 1;
    }
    Surface& front = h.window().front();
    const TextDialogLayout l = text_dialog_layout(h, *tpl);
    const Rect frame = l.frame, edit_r = l.edit, ok_r = l.ok, cancel_r = l.cancel;
    // Must precede the first draw, so that restore brings back the owner's pixels and not the
    // dialog's.
    SaveUnder under(front, frame);

    TextEdit edit(true, text_dialog_limit);
    edit.accept = [](char32_t c) { return typed_char_to_cp437(c).has_value(); };
    edit.set_text(from_cp437(text));
    int pressed = 0;  // 1 OK, 2 Cancel
    const auto draw = [&] {
        ClipScope clip(front, frame);
        draw_window_frame(front, frame, tpl->caption, h);
        edit.draw(front, edit_r, h, true);
        // Both buttons are default push buttons: each has the heavy outline.
        draw_button(front, ok_r, tpl->ok_text, h, pressed == 1, true);
        draw_button(front, cancel_r, tpl->cancel_text, h, pressed == 2, true);
        h.window().present(&frame, 1);
    };
    // Also gives the edit its layout; until drawn once it ignores clicks.
    draw();
    // Stays Cancel unless OK is hit, so a loop ended from outside leaves the text alone.
    int result = 2;
    const LoopEnd end = run_modal(
        h,
        [&](const Msg& m) {
            switch (m.id) {
            case msg::key_down:
                if (m.wparam == key::escape) {
                    result = 2;
                    return true;
                }
                if (m.wparam == key::tab)
                    return false;
                edit.on_key_message(m, h.input());
                break;
            case msg::character: edit.on_char(char32_t(m.wparam), h.input()); break;
            case msg::left_button_down: {
                const Point p = message_point(m);
                // A press on neither button goes to the edit; a press on a button waits for the
                // release.
                pressed = ok_r.contains(p) ? 1 : cancel_r.contains(p) ? 2 : 0;
                if (!pressed)
                    edit.on_click(p, h.input());
                break;
            }
            case msg::left_button_up: {
                const Point p = message_point(m);
                const int at = ok_r.contains(p) ? 1 : cancel_r.contains(p) ? 2 : 0;
                // The release must be on the button that was pressed; pressing OK and letting go
                // over CANCEL does nothing.
                const bool hit = pressed != 0 && at == pressed;
                pressed = 0;
                if (hit) {
                    result = at;
                    return true;
                }
                break;
            }
            default: return false;
            }
            if (h.queue().pending_input() == 0)  // a burst of typing (a paste of keys) draws once
                draw();
            return false;
        },
        draw);
    under.restore();
    h.window().present(&frame, 1);
    if (end != LoopEnd::by_widget || result != 1)
        return 2;
    text = to_cp437(edit.text()).substr(0, text_dialog_limit);
    return 1;
}

}  // namespace plat
