/*
 * Keeps one process-wide table of handlers for command id ranges, key actions and notifications.
 * The register functions fill it; the run and serve functions look up a match, call it and report
 * whether the event was taken, so a caller can fall back to its own handling. An event with no
 * match yields false.
 */
#include "shell/commands.h"

#include <utility>
#include <vector>

namespace {

struct CommandEntry {
    uint32_t first, last;
    CommandHandler handler;
};

struct Registry {
    std::vector<CommandEntry> commands;
    std::vector<std::pair<KeyAction, KeyHandler>> keys;
    std::vector<NotificationHandler> notifications;
};

Registry& registry()
{
    static Registry r;
    return r;
}

const CommandEntry* find_command(uint32_t id)
{
    const auto& c = registry().commands;
    // Searched newest first, so the latest entry wins where ranges overlap: after 10..20 and then
    // 15..15, id 15 gets the second handler and 16 the first. Both ends are inclusive.
    for (auto it = c.rbegin(); it != c.rend(); ++it)
        if (id >= it->first && id <= it->last)
            return &*it;
    return nullptr;
}

}  // namespace

void register_command(uint32_t first, uint32_t last, CommandHandler handler)
{
    registry().commands.push_back({first, last, std::move(handler)});
}

void register_key(KeyAction action, KeyHandler handler)
{
    auto& keys = registry().keys;
    for (auto& k : keys)
        if (k.first == action) {
            k.second = std::move(handler);
            return;
        }
    keys.emplace_back(action, std::move(handler));
}

void register_notification_handler(NotificationHandler handler)
{
    registry().notifications.push_back(std::move(handler));
}

void clear_registered_handlers() { registry() = Registry{}; }

bool is_registered_command(uint32_t id) { return find_command(id) != nullptr; }

bool run_registered_command(Shell& s, uint32_t id)
{
    const CommandEntry* e = find_command(id);
    if (!e)
        return false;
    // A copy: the handler may register or clear while it runs.
    const CommandHandler h = e->handler;
    h(s, id);
    return true;
}

bool run_registered_key(Shell& s, KeyAction action, uint16_t vk)
{
    for (const auto& k : registry().keys)
        if (k.first == action) {
            // Copied, as for commands, so that the handler may change the table while it runs.
            const KeyHandler h = k.second;
            h(s, vk);
            return true;
        }
    return false;
}

bool serve_registered_notification(Shell& s, const Notification& n)
{
    for (const auto& h : registry().notifications)
        if (h(s, n))
            return true;
    return false;
}
