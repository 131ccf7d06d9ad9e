/*
 * Holds the shared settings and passes notifications and decisions on to whatever is installed.
 * Without a sink notifications are dropped, while decisions fall back to a quiet headless object.
 * The installed pointers are not owned, so their objects must outlive their use here.
 */
#include "world/services.h"

#include "world/headless_services.h"

namespace {

// Until something is installed: boxes answer their first button, nothing is kept.
HeadlessServices& quiet_decisions()
{
    static HeadlessServices quiet = [] {
        HeadlessServices s(false);
        s.recording = false;
        return s;
    }();
    return quiet;
}

NotificationSink* installed_sink = nullptr;
Decisions* installed_decisions = nullptr;
// A count rather than a flag, so an inner mute that ends does not lift the outer one. Decisions
// are not muted.
int mute_depth = 0;

}  // namespace

GameSettings& game_settings()
{
    static GameSettings settings;
    return settings;
}

ViewSettings& view_settings()
{
    static ViewSettings settings;
    return settings;
}

LoopState& loop_state()
{
    static LoopState state;
    return state;
}

void notify(const Notification& n)
{
    if (mute_depth == 0 && installed_sink)
        installed_sink->notify(n);
}

void install_notification_sink(NotificationSink* sink) { installed_sink = sink; }

NotificationMute::NotificationMute() { ++mute_depth; }
NotificationMute::~NotificationMute() { --mute_depth; }

Decisions& decisions() { return installed_decisions ? *installed_decisions : quiet_decisions(); }
void install_decisions(Decisions* d) { installed_decisions = d; }

void fatal_exit(const std::string& title, const std::string& text, int code)
{
    decisions().fatal_exit(title, text, code);
}
