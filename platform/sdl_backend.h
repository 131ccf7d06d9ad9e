// The backend on SDL2: the real window, its input and presenting, and hooks that let tests
// push events into SDL's queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"

namespace plat {

// The real window on SDL2. SIGINT and SIGTERM arrive as a close request.
std::unique_ptr<Backend> create_sdl_backend(const WindowSpec& spec, std::string* error = nullptr);

// For tests of the SDL backend: events pushed into SDL's own queue, as a user would make them
// (window coordinates, the menu strip included), and the pixels that reached the window.
namespace sdl_test {
void push_mouse_motion(int x, int y);
void push_mouse_button(MouseButton b, bool down, int x, int y);
bool push_key(const char* scancode_name, bool down, bool repeat = false);
void push_text(const std::string& utf8);
void push_resize(Backend& b, int w, int h);
void push_focus(Backend& b, bool gained);
void push_quit();
void set_clipboard_text(const std::string& utf8);
std::optional<uint32_t> window_pixel(Backend& b, Point window);
uint32_t window_id(Backend& b);
}  // namespace sdl_test

}  // namespace plat
