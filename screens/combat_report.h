// The reports of a battle: the combat message log (each line shown as it comes, the last 33
// kept), the tally of items engaged and lost per force and equipment type, the "Full Report"
// box of the kept lines and the "LOSS REPORT" of either force.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "world/records.h"

inline constexpr int COMBAT_LOG_LINES = 33;
inline constexpr int COMBAT_LINE_CHARS = 74;
inline constexpr uint32_t COMBAT_MESSAGE_WAIT_MS = 250;
inline constexpr int LOSS_REPORT_ROWS = 17;

// The log of the battle being fought, oldest first.
const std::vector<std::string>& combat_messages();
// Shows the text on the message line at once, waits a quarter of a second on the clock
// (unless "nodelay") while the window keeps repainting, and keeps the text cut to 74
// characters; the 34th line drops the oldest.
void add_combat_message(Shell& s, const std::string& text);
void clear_combat_messages();

// The battle's tally: items {engaged, lost} per force and equipment type.
using BattleLossTally = std::array<std::array<std::array<uint32_t, 2>, EQUIPMENT_TYPE_COUNT>, FORCE_COUNT>;
const BattleLossTally& battle_losses();
// Out-of-range sides, types or columns add nothing; a count saturates.
void add_battle_loss(int side, int equipment, int count, int column);
void clear_battle_losses();

struct LossListEntry {
    uint32_t engaged = 0, lost = 0;
    int equipment = 0;
    bool operator==(const LossListEntry&) const = default;
};
// Every type the force engaged, in table order.
std::vector<LossListEntry> build_loss_list(int force);
inline int loss_list_max_top(int count) { return count - LOSS_REPORT_ROWS < 0 ? 0 : count - LOSS_REPORT_ROWS; }
std::string get_replacement_text(const World& w, int force, int equipment);

// The full report; its buttons lead to the defender's (1 - current force) and the
// attacker's loss reports, which lead to the other force and back. Leaving any of them
// ends them all.
void show_full_combat_report(Shell& s, const std::string& title);
void show_loss_report(Shell& s, int force, const std::string& title);
