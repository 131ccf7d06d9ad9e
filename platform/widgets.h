// What every widget shares: the host (backend, fonts, colours), scripted answers for tests
// that are not about a widget, the modal loop on the message queue, and the drawing helpers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/text.h"
#include "platform/window.h"

namespace plat {

// Muted period colours; pure white is never used, it means transparent in our pictures.
struct Theme {
    uint32_t face = 0xC9BFA6;
    uint32_t light = 0xEEE6D2;
    uint32_t shadow = 0x7D725C;
    uint32_t dark = 0x2E281E;
    uint32_t text = 0x1E1A12;
    uint32_t grey_text = 0x8E846E;
    uint32_t select = 0x5B4B2E;
    uint32_t select_text = 0xF3ECD8;
    uint32_t caption = 0x48402C;
    uint32_t caption_text = 0xF3ECD8;
    uint32_t field = 0xF4EFE2;
};

// A folder and a bare file name chosen in a file dialog.
struct FileChoice {
    std::string folder;
    std::string name;
    std::string path() const { return folder.empty() ? name : folder + "/" + name; }
    friend bool operator==(const FileChoice&, const FileChoice&) = default;
};

// Thrown when a widget opens under scripted answers that hold none for it.
struct UnscriptedWidget : std::logic_error {
    using std::logic_error::logic_error;
};

// Answers taken in order instead of showing the widget. Message boxes give their result code,
// popups and menus the chosen id (0 none), file dialogs a choice or none, text dialogs the
// new text or none (cancel).
struct WidgetAnswers {
    std::deque<int> boxes;
    std::deque<uint32_t> menus;
    std::deque<std::optional<FileChoice>> files;
    std::deque<std::optional<std::string>> texts;
};

class WidgetHost {
public:
    explicit WidgetHost(Backend& b, std::unique_ptr<Font> font = nullptr, std::unique_ptr<Font> bold = nullptr);

    Backend& backend() { return b_; }
    Window& window() { return b_.window(); }
    Input& input() { return b_.input(); }
    MessageQueue& queue() { return b_.queue(); }
    const Font& font() const { return *font_; }
    const Font& bold() const { return *bold_; }

    Theme theme;
    // When set, widgets take their result from here and show nothing.
    WidgetAnswers* answers = nullptr;

private:
    Backend& b_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<Font> bold_;
};

// The next scripted answer of a queue; throws when it holds none.
template <class T>
T take_answer(std::deque<T>& q, const char* what)
{
    if (q.empty())
        throw UnscriptedWidget(std::string("no scripted answer for the ") + what);
    T v = std::move(q.front());
    q.pop_front();
    return v;
}

// Keeps the pixels under a widget and puts them back (and asks for a repaint) at the end.
class SaveUnder {
public:
    SaveUnder(Surface& s, Rect r);
    ~SaveUnder() { restore(); }
    SaveUnder(const SaveUnder&) = delete;
    SaveUnder& operator=(const SaveUnder&) = delete;
    void restore();
    const Rect& rect() const { return r_; }

private:
    Surface& s_;
    Rect r_;
    Surface saved_;
    bool done_ = false;
};

// How a modal widget loop ended.
enum class LoopEnd { by_widget, by_outside };

// Runs a modal loop: input messages (mouse, keys, characters, non-client mouse) go to
// `on_input`, which returns true once the widget is done. Paint goes to the window procedure
// and then `redraw`. Quit, close, destroy, resize, commands and the end-of-screen marker
// end the loop; they stay for the caller's loop (a resize is handled first). Everything
// else is dispatched.
LoopEnd run_modal(WidgetHost& h, const std::function<bool(const Msg&)>& on_input, const std::function<void()>& redraw);

bool is_input_message(uint32_t id);
// Where a mouse message happened in client coordinates (the menu strip has y < 0).
Point message_point(const Msg& m);

// Drawing helpers.
void draw_bevel(Surface& s, Rect r, const Theme& t, bool raised);
void draw_panel(Surface& s, Rect r, const Theme& t);  // raised face with a dark outline
// A window frame with a caption bar; returns the area inside.
Rect draw_window_frame(Surface& s, Rect r, const std::string& caption, const WidgetHost& h);
void draw_button(Surface& s, Rect r, const std::string& text, const WidgetHost& h, bool pressed, bool focused);
void draw_text_centred(Surface& s, Rect r, const std::string& utf8, const Font& f, uint32_t rgb);
// Menu-style text: "&" marks the next letter (underlined); "&&" is one ampersand.
void draw_mnemonic_text(Surface& s, int x, int y, const std::string& text, const Font& f, uint32_t rgb);
int mnemonic_text_width(const std::string& text, const Font& f);
// The marked letter in lower case, or 0.
char mnemonic_of(const std::string& text);
std::string strip_mnemonic(const std::string& text);

}  // namespace plat
