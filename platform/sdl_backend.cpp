/*
 * Runs the program's window, input and clock on SDL2. pump drains SDL's events into
 * translate_event, which hands keys, mouse, text and window changes to state_, itself built on
 * queue_; exposure goes to queue_ directly. The SDL window holds the menu strip on top and the
 * client area below, so y values shift by menu_height_ where the two coordinate systems meet.
 * Drawing goes into front_ and strip_ and reaches the window through present and
 * present_menu_strip. open must succeed before the window methods are used. The sdl_test functions
 * push synthetic events that take the same route through pump.
 */
#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/input_state.h"
#include "platform/system_info.h"

namespace plat {
namespace {

// Maps by physical key position, not by the character the layout gives; 0 tells the caller to drop
// the key. The ranges rely on SDL numbering letters, 1 to 9 and F1 to F12 consecutively:
// SDL_SCANCODE_3 is two past SDL_SCANCODE_1 and gives digit0 + 1 + 2.
uint16_t vk_from_scancode(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return uint16_t(key::letter_a + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return uint16_t(key::digit0 + 1 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return uint16_t(key::numpad0 + 1 + (sc - SDL_SCANCODE_KP_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return uint16_t(key::f1 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    // SDL numbers 0 after 9, on the main row and on the keypad, so neither zero fits the ranges
    // above.
    case SDL_SCANCODE_0: return key::digit0;
    case SDL_SCANCODE_KP_0: return key::numpad0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return key::enter;
    case SDL_SCANCODE_ESCAPE: return key::escape;
    case SDL_SCANCODE_BACKSPACE: return key::back;
    case SDL_SCANCODE_TAB: return key::tab;
    case SDL_SCANCODE_SPACE: return key::space;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return key::shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return key::control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return key::alt;
    case SDL_SCANCODE_PAUSE: return key::pause;
    case SDL_SCANCODE_CAPSLOCK: return key::caps_lock;
    case SDL_SCANCODE_SCROLLLOCK: return key::scroll_lock;
    case SDL_SCANCODE_PAGEUP: return key::page_up;
    case SDL_SCANCODE_PAGEDOWN: return key::page_down;
    case SDL_SCANCODE_END: return key::end;
    case SDL_SCANCODE_HOME: return key::home;
    case SDL_SCANCODE_LEFT: return key::left;
    case SDL_SCANCODE_UP: return key::up;
    case SDL_SCANCODE_RIGHT: return key::right;
    case SDL_SCANCODE_DOWN: return key::down;
    case SDL_SCANCODE_INSERT: return key::insert;
    case SDL_SCANCODE_DELETE: return key::del;
    case SDL_SCANCODE_KP_MULTIPLY: return key::multiply;
    case SDL_SCANCODE_KP_PLUS: return key::add;
    case SDL_SCANCODE_KP_MINUS: return key::subtract;
    case SDL_SCANCODE_KP_PERIOD: return key::decimal;
    case SDL_SCANCODE_KP_DIVIDE: return key::divide;
    case SDL_SCANCODE_SEMICOLON: return key::oem_semicolon;
    case SDL_SCANCODE_EQUALS: return key::oem_plus;
    case SDL_SCANCODE_COMMA: return key::oem_comma;
    case SDL_SCANCODE_MINUS: return key::oem_minus;
    case SDL_SCANCODE_PERIOD: return key::oem_period;
    case SDL_SCANCODE_SLASH: return key::oem_slash;
    case SDL_SCANCODE_GRAVE: return key::oem_backquote;
    case SDL_SCANCODE_LEFTBRACKET: return key::oem_open_bracket;
    case SDL_SCANCODE_BACKSLASH: return key::oem_backslash;
    case SDL_SCANCODE_RIGHTBRACKET: return key::oem_close_bracket;
    case SDL_SCANCODE_APOSTROPHE: return key::oem_quote;
    default: return 0;  // NumLock-clear and keys we have no code for are ignored
    }
}

std::optional<MouseButton> button_from_sdl(uint8_t b)
{
    switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::left;
    case SDL_BUTTON_RIGHT: return MouseButton::right;
    case SDL_BUTTON_MIDDLE: return MouseButton::middle;
    default: return std::nullopt;
    }
}

// The printable code points of a UTF-8 text; controls and malformed bytes are dropped.
std::vector<char32_t> code_points_of(const char* utf8)
{
    std::vector<char32_t> out;
    const std::string_view s(utf8);
    // The loop has no step of its own: next_utf8 must move i forward.
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = next_utf8(s, i);
        if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != 0xFFFD)
            out.push_back(cp);
    }
    return out;
}

// Used only while no picture is stored for the id; ids without a system shape here get the arrow.
SDL_SystemCursor system_cursor_for(CursorId id)
{
    switch (id) {
    case CursorId::wait: return SDL_SYSTEM_CURSOR_WAIT;
    case CursorId::size_ns: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorId::size_nesw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorId::size_we: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorId::size_nwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorId::finger: return SDL_SYSTEM_CURSOR_HAND;
    case CursorId::crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL view of our pixels (no copy); alpha_in_top_byte reads 0xAARRGGBB.
SdlSurfacePtr view_of(const Surface& s, bool alpha_in_top_byte = false)
{
    // The pixels stay owned by s, which must outlive the view; freeing the view leaves them alone.
    // A pitch of s.w * 4 needs rows packed without gaps. The default format ignores the top byte,
    // so blits copy opaque pixels. The const_cast holds only while views serve as sources and are
    // not drawn into.
    return SdlSurfacePtr(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(s.px.data()), s.w, s.h, 32, s.w * 4,
                                           alpha_in_top_byte ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888));
}

class SdlBackend final : public Backend, Window, Input {
public:
    // Members are initialised in declaration order, so clock_ must precede queue_, queue_ precede
    // state_, and menu_height_ precede strip_. The queue receives this before construction ends,
    // but its constructor only stores the pointer.
    explicit SdlBackend(const WindowSpec& spec)
            : queue_(clock_, this), state_(queue_), menu_height_(std::max(spec.menu_bar_height, 0)),
              client_(spec.client), front_(spec.client.w, spec.client.h), strip_(spec.client.w, menu_height_),
              title_(spec.title)
    {
    }

    // Cursors and window are SDL objects and must go before the video subsystem does.
    // video_started_ keeps a failed start from being balanced by a quit.
    ~SdlBackend() override
    {
        for (SDL_Cursor*& c : cursors_) {
            if (c)
                SDL_FreeCursor(c);
        }
        if (window_)
            SDL_DestroyWindow(window_);
        if (video_started_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open(std::string* error)
    {
        // Otherwise SDL would add SDL_QUIT to the close event of the last window, and one click
        // would call close_requested twice.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return fail(error);
        video_started_ = true;
        // A 640x480 client with a 20-pixel strip makes a 640x500 window. It stays hidden until
        // show is called.
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, client_.w,
                                   client_.h + menu_height_, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_)
            return fail(error);
        install_program_cursors(*this);
        return true;
    }

    SDL_Window* sdl_window() const { return window_; }
    int menu_height() const { return menu_height_; }

    Window& window() override { return *this; }
    Input& input() override { return *this; }
    Clock& clock() override { return clock_; }
    MessageQueue& queue() override { return queue_; }

    DisplayInfo display_info() const override
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return {};
        // The depth comes from the bytes stored per pixel, so 24-bit colour kept in 4 bytes
        // reports 32.
        return {mode.w, mode.h, int(SDL_BYTESPERPIXEL(mode.format)) * 8};
    }
    uint64_t physical_memory() const override { return total_physical_memory(); }

    void pump() override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate_event(e);
    }

    void wait(std::optional<uint32_t> timeout_ms) override
    {
        // Given a null event, SDL leaves what arrived in its own queue for the next pump. The
        // clamp keeps the value within int: 3000000000 ms would otherwise turn negative.
        if (timeout_ms) {
            SDL_WaitEventTimeout(nullptr, int(std::min<uint32_t>(*timeout_ms, INT_MAX)));
        } else {
            SDL_WaitEvent(nullptr);
        }
    }

    Size client_size() const override { return client_; }

    // Window
    Size outer_size() const override
    {
        int w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;  // no frame known (a dummy or offscreen driver)
        return {w + left + right, h + top + bottom};
    }
    void set_title(const std::string& t) override
    {
        title_ = t;
        SDL_SetWindowTitle(window_, t.c_str());
    }
    std::string title() const override { return title_; }
    void set_client_limits(Size min, Size max) override
    {
        // SDL refuses sizes below 1, hence the clamp. The limits apply to the whole window, so the
        // strip is added. A maximum with a zero side is skipped, and one set earlier stays in
        // force.
        SDL_SetWindowMinimumSize(window_, std::max(min.w, 1), std::max(min.h + menu_height_, 1));
        if (max.w > 0 && max.h > 0)
            SDL_SetWindowMaximumSize(window_, max.w, max.h + menu_height_);
    }
    Placement placement() const override
    {
        Placement p;
        const uint32_t flags = SDL_GetWindowFlags(window_);
        p.show_cmd = int32_t((flags & SDL_WINDOW_MINIMIZED)   ? ShowCmd::minimized
                             : (flags & SDL_WINDOW_MAXIMIZED) ? ShowCmd::maximized
                                                              : ShowCmd::normal);
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        p.normal = Rect::xywh(x, y, w, h);
        return p;
    }
    void set_placement(const Placement& p) override
    {
        if (!p.normal.empty()) {
            SDL_SetWindowPosition(window_, p.normal.left, p.normal.top);
            SDL_SetWindowSize(window_, p.normal.width(), p.normal.height());
        }
        show(ShowCmd(p.show_cmd));
    }
    void show(ShowCmd cmd) override
    {
        switch (cmd) {
        case ShowCmd::hide: SDL_HideWindow(window_); return;
        case ShowCmd::minimized:
            SDL_ShowWindow(window_);
            SDL_MinimizeWindow(window_);
            return;
        case ShowCmd::maximized:
            SDL_ShowWindow(window_);
            SDL_MaximizeWindow(window_);
            return;
        case ShowCmd::restore:
            SDL_ShowWindow(window_);
            SDL_RestoreWindow(window_);
            return;
        default: SDL_ShowWindow(window_); return;
        }
    }
    bool is_active() const override { return active_; }
    Surface& front() override { return front_; }

    void present(const Rect* rects, int n) override
    {
        // SDL's window surface becomes invalid when the window is resized, so it is fetched on
        // each call and not kept.
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        SdlSurfacePtr source = view_of(front_);
        if (!target || !source)
            return;
        std::vector<SDL_Rect> shown;
        for (int i = 0; i < n; ++i) {
            // Clipping to front_ keeps the blit's source inside it. With a 20-pixel strip, client
            // row 0 lands on window row 20.
            const Rect r = intersect(rects[i], front_.bounds());
            if (r.empty())
                continue;
            SDL_Rect src{r.left, r.top, r.width(), r.height()};
            SDL_Rect dst{r.left, r.top + menu_height_, r.width(), r.height()};
            SDL_BlitSurface(source.get(), &src, target, &dst);
            // SDL_BlitSurface has by now cut dst to the part it really wrote, so the update list
            // doesn't reach past the window surface.
            shown.push_back(dst);
        }
        if (!shown.empty())
            SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size()));
    }

    Point client_to_screen(Point p) const override
    {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        return {p.x + x, p.y + y + menu_height_};
    }
    Point screen_to_client(Point p) const override
    {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        return {p.x - x, p.y - y - menu_height_};
    }
    void set_icon(const Surface& picture) override
    {
        if (SdlSurfacePtr s = view_of(picture))
            SDL_SetWindowIcon(window_, s.get());
    }
    Surface& menu_strip() override { return strip_; }
    void present_menu_strip() override
    {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        SdlSurfacePtr source = view_of(strip_);
        if (!target || !source || strip_.h == 0)
            return;
        SDL_Rect r{0, 0, strip_.w, strip_.h};
        SDL_BlitSurface(source.get(), &r, target, &r);
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }

    // Input
    bool key_down(uint16_t vk) override
    {
        // Pumping first lets a caller poll in a loop without fetching messages and still see
        // changes. button_down and cursor_pos_client do the same.
        pump();
        return state_.key_down(vk);
    }
    bool button_down(MouseButton b) override
    {
        pump();
        return state_.button_down(b);
    }
    Point cursor_pos_client() override
    {
        pump();
        return state_.cursor();
    }
    void warp_cursor(Point client) override
    {
        SDL_WarpMouseInWindow(window_, client.x, client.y + menu_height_);
        // Recorded at once, without waiting for the motion event to come back from SDL.
        state_.set_cursor(client);
    }
    void set_cursor(CursorId id) override
    {
        if (SDL_Cursor* c = cursor_for(id))
            SDL_SetCursor(c);
    }
    void set_cursor_picture(CursorId id, const Surface& picture, Point hot) override
    {
        SdlSurfacePtr s = view_of(picture, true);
        if (!s)
            return;
        SDL_Cursor*& slot = cursors_[size_t(id)];
        // The new cursor is made before the old one is freed, so a failure keeps the old picture.
        // SDL copies the pixels, so picture and its view may go afterwards.
        if (SDL_Cursor* c = SDL_CreateColorCursor(s.get(), hot.x, hot.y)) {
            if (slot)
                SDL_FreeCursor(slot);
            slot = c;
        }
    }
    void show_cursor(bool visible) override
    {
        visible_ = visible;
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
    bool cursor_visible() const override { return visible_; }
    void capture_mouse(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
    void release_cursor_clip() override { SDL_SetWindowGrab(window_, SDL_FALSE); }
    void beep() override { ++beeps_; }
    std::string clipboard_text() override
    {
        char* t = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }

private:
    bool fail(std::string* error)
    {
        if (error)
            *error = SDL_GetError();
        return false;
    }

    SDL_Cursor* cursor_for(CursorId id)
    {
        // slot is a reference, so a system cursor made here is kept for later calls, just as a
        // picture from set_cursor_picture is. A failure leaves it null, and the next call tries
        // again.
        SDL_Cursor*& slot = cursors_[size_t(id)];
        if (!slot)
            slot = SDL_CreateSystemCursor(system_cursor_for(id));
        return slot;
    }

    void on_window_event(const SDL_WindowEvent& w)
    {
        switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // With a 20-pixel strip an 800x620 window gives an 800x600 client; a window shorter
            // than the strip gives height 0, not a negative one.
            const Size s{w.data1, std::max(w.data2 - menu_height_, 0)};
            if (s == client_)
                break;
            // client_ and both surfaces take the new size before state_ hears of it, so code
            // reacting to the resize finds them in step.
            client_ = s;
            resize_keep(front_, s.w, s.h);
            resize_keep(strip_, s.w, menu_height_);
            state_.resized(s);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED: queue_.invalidate(nullptr); break;
        case SDL_WINDOWEVENT_MAXIMIZED: state_.maximize_requested(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: active_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: active_ = false; break;
        case SDL_WINDOWEVENT_LEAVE: state_.mouse_outside(hit::nowhere); break;
        case SDL_WINDOWEVENT_CLOSE: state_.close_requested(); break;
        default: break;
        }
    }

    void on_motion(int x, int y)
    {
        if (y < menu_height_) {
            // The position is stored before the mouse is reported outside. On the strip y is
            // negative: window y 5 with a 20-pixel strip gives -15, while y 20 is already client
            // row 0.
            state_.set_cursor({x, y - menu_height_});
            state_.mouse_outside(hit::menu);
        } else {
            state_.mouse_move({x, y - menu_height_});
        }
    }

    void translate_event(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT: state_.close_requested(); break;
        case SDL_WINDOWEVENT: on_window_event(e.window); break;
        case SDL_MOUSEMOTION: on_motion(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // b stays in scope in the else branch: a known button on the strip goes the non-client
            // way, and an unknown one matches neither branch.
            if (auto b = button_from_sdl(e.button.button); b && e.button.y >= menu_height_) {
                state_.mouse_button(*b, e.type == SDL_MOUSEBUTTONDOWN, {e.button.x, e.button.y - menu_height_});
            } else if (b) {
                state_.set_cursor({e.button.x, e.button.y - menu_height_});
                state_.nc_mouse_button(*b, e.type == SDL_MOUSEBUTTONDOWN, hit::menu);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Code 0 means unmapped and is dropped. Auto-repeat arrives as further key-downs;
            // SDL's repeat flag isn't passed on.
            if (const uint16_t vk = vk_from_scancode(e.key.keysym.scancode))
                state_.key(vk, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            for (char32_t c : code_points_of(e.text.text))
                state_.character(c);
            break;
        default: break;
        }
    }

    RealClock clock_;
    MessageQueue queue_;
    InputState state_;
    int menu_height_;
    Size client_;
    Surface front_;
    Surface strip_;
    std::string title_;
    SDL_Window* window_ = nullptr;
    bool video_started_ = false;
    bool active_ = true;
    bool visible_ = true;
    int beeps_ = 0;
    std::array<SDL_Cursor*, cursor_count> cursors_{};
};

SdlBackend& as_sdl(Backend& b) { return dynamic_cast<SdlBackend&>(b); }

// SDL copies the event into its queue, so the local one may end here. Nothing reacts until the
// next pump.
void push(SDL_Event e) { SDL_PushEvent(&e); }

}  // namespace

std::unique_ptr<Backend> create_sdl_backend(const WindowSpec& spec, std::string* error)
{
    auto b = std::make_unique<SdlBackend>(spec);
    // On failure the destructor of b undoes the part of open that worked; the reason has been
    // copied to error by then.
    if (!b->open(error))
        return nullptr;
    return b;
}

namespace sdl_test {

// x and y are window coordinates, strip included: with a 20-pixel strip y 20 is client row 0. The
// window id stays 0, which translate_event doesn't read.
void push_mouse_motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

void push_mouse_button(MouseButton b, bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b == MouseButton::left    ? SDL_BUTTON_LEFT
                      : b == MouseButton::right ? SDL_BUTTON_RIGHT
                                                : SDL_BUTTON_MIDDLE;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

bool push_key(const char* scancode_name, bool down, bool repeat)
{
    // The name is SDL's own, such as "Return"; an unknown one pushes nothing. Only the scancode
    // identifies the key, as translate_event looks at no other key code.
    const SDL_Scancode sc = SDL_GetScancodeFromName(scancode_name);
    if (sc == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    push(e);
    return true;
}

void push_text(const std::string& utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event's text array has a fixed size, so longer text is cut to fit with its terminator.
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof e.text.text);
    push(e);
}

// Sends only the notice: the SDL window keeps its real size, while the client size and surfaces
// follow w and h, which count the strip.
void push_resize(Backend& b, int w, int h)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(as_sdl(b).sdl_window());
    e.window.data1 = w;
    e.window.data2 = h;
    push(e);
}

void push_focus(Backend& b, bool gained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(as_sdl(b).sdl_window());
    push(e);
}

void push_quit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

// p is in window coordinates, strip included; a point off the surface gives nullopt. The pixel is
// decoded through the surface's own format into 0xRRGGBB: r 0x12, g 0x34 and b 0x56 give 0x123456.
std::optional<uint32_t> window_pixel(Backend& b, Point p)
{
    SDL_Surface* s = SDL_GetWindowSurface(as_sdl(b).sdl_window());
    if (!s || p.x < 0 || p.y < 0 || p.x >= s->w || p.y >= s->h)
        return std::nullopt;
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    // Rows may be padded, so the step is the pitch and not width times pixel size.
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(p.y) * size_t(s->pitch);
    uint32_t raw = 0;
    SDL_memcpy(&raw, row + size_t(p.x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    uint8_t r = 0, g = 0, bl = 0;
    SDL_GetRGB(raw, s->format, &r, &g, &bl);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | bl;
}

uint32_t window_id(Backend& b) { return SDL_GetWindowID(as_sdl(b).sdl_window()); }

void set_clipboard_text(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

}  // namespace sdl_test
}  // namespace plat
