// The combat planning dialog in the window: the target, the six hexes around it with
// their units, the support list, the time the attack costs and both sides' estimates;
// clicks commit or withdraw units, the hover explains what is under the mouse.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "platform/keys.h"
#include "screens/attack_estimates.h"
#include "shell/shell.h"

inline constexpr int PLANNING_DIALOG_WIDTH = 612;
inline constexpr int PLANNING_DIALOG_HEIGHT = 412;

// Places inside the dialog, from its origin.
plat::Point planning_ring_hex_origin(plat::Point dialog, int entry);
plat::Point planning_ring_counter_origin(plat::Point dialog, int entry, int n);
plat::Point planning_support_counter_origin(plat::Point dialog, int n);
plat::Point planning_target_origin(plat::Point dialog);
plat::Point planning_icon_button_origin(plat::Point dialog);
plat::Point planning_exit_button_origin(plat::Point dialog);
plat::Point planning_time_panel_origin(plat::Point dialog);
// Where the dialog opens in a client area of this size.
plat::Point planning_dialog_origin(plat::Size client);

// The dialog's unit view while it draws: 3d figures without bases and counters with
// strengths (or, after the icon button, movement allowances). Held only around the
// dialog's own drawing, so that nothing else running meanwhile (a command, a close
// that saves the configuration) ever sees the forced values; put back on every way out.
class PlanningViewGuard {
public:
    explicit PlanningViewGuard(int icon_view);
    ~PlanningViewGuard();
    PlanningViewGuard(const PlanningViewGuard&) = delete;
    PlanningViewGuard& operator=(const PlanningViewGuard&) = delete;

private:
    int32_t bases_, icons_;
};

struct PlanningHover {
    std::string message;
    std::string help;
    plat::CursorId cursor = plat::CursorId::null_pointer;
};
// The two status lines and the cursor for the mouse at `mouse`.
// icon_view: what the dialog's counters show (1 strengths, 2 movement allowances).
PlanningHover combat_planning_hover(Shell& s, const CombatPlan& plan, plat::Point dialog, plat::Point mouse,
                                    int icon_view = 1);

// Opens, runs and closes the dialog. When an overrun takes its place, answers 0 and no
// dialog shows; otherwise 1.
int show_combat_planning_dialog(Shell& s, int unit, int x, int y);
// Serves the seam's show_combat_planning_dialog through the shell.
void install_combat_planning_dialog();
