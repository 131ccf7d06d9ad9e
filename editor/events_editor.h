// The "Set Events" box: three event panels of ten fields, a click on a field to change
// it, the trigger and effect popups, a click elsewhere on a panel to insert a copy,
// scrolling with press-and-hold, sorting by trigger or by effect, the status texts, and
// every defined event armed for play when the box closes.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "world/world.h"

inline constexpr int EVENTS_EDITOR_WIDTH = 612;
inline constexpr int EVENTS_EDITOR_HEIGHT = 412;
inline constexpr int EVENTS_EDITOR_STATUS_AREA = 55;
inline constexpr int EVENT_PANELS_SHOWN = 3;
inline constexpr int FIRST_SHOWN_EVENT_MAX = EVENT_COUNT - EVENT_PANELS_SHOWN;

enum : int {
    EVENTS_BUTTON_BACK = 0,
    EVENTS_BUTTON_FORWARD = 1,
    EVENTS_BUTTON_EXIT = 2,
    EVENTS_BUTTON_SORT_BY_TRIGGER = 3,
    EVENTS_BUTTON_SORT_BY_EFFECT = 4,
    EVENTS_BUTTON_COUNT = 5,
};

// Places inside the box, from its origin.
plat::Point events_editor_origin(plat::Size client);
plat::Rect event_panel_rect(plat::Point box, int panel);
// Fields 0..8 are text buttons; field 9, the news line, spans the panel.
plat::Rect event_field_rect(plat::Point box, int panel, int field);
plat::Point events_editor_button_origin(plat::Point box, int button);

// The two status lines and the cursor for the mouse at `mouse`; `summary` is the message
// where nothing else speaks.
struct EventsEditorStatus {
    std::string message;
    std::string help;
    plat::CursorId cursor = plat::CursorId::null_pointer;
};
EventsEditorStatus events_editor_status(const World& w, plat::Point box, plat::Point mouse, const std::string& summary);

// Opens, runs and closes the box; every way out arms the defined events.
void show_events_editor(Shell& s);
// Command 40031 ("E&vents", after the order-of-battle check) and the seam's
// show_events_editor open the box.
void install_events_editor();
