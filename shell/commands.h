// The menu commands, keys and notifications that the screens and the editor serve. They sit above
// the shell, so each registers its handlers here once at start-up (the program, and the tests that
// drive it); the main window asks this table before its own dispatch.
#pragma once

#include <cstdint>
#include <functional>

#include "shell/modes.h"
#include "world/services.h"

struct Shell;

using CommandHandler = std::function<void(Shell&, uint32_t id)>;
using KeyHandler = std::function<void(Shell&, uint16_t vk)>;
// Answers true when it served the notification (the shell's own handling is then skipped).
using NotificationHandler = std::function<bool(Shell&, const Notification&)>;

// The ids first..last run the handler; a later registration of an id replaces the earlier one.
void register_command(uint32_t first, uint32_t last, CommandHandler handler);
void register_key(KeyAction action, KeyHandler handler);
void register_notification_handler(NotificationHandler handler);
// Forgets every registration (tests start from an empty table).
void clear_registered_handlers();

bool is_registered_command(uint32_t id);
// True when a registered handler ran.
bool run_registered_command(Shell& s, uint32_t id);
bool run_registered_key(Shell& s, KeyAction action, uint16_t vk);
bool serve_registered_notification(Shell& s, const Notification& n);
