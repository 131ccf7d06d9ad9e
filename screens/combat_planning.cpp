/*
 * Turns the opening of a combat plan, and clicks on units in it, into changes of attack orders in
 * the world. A click is first sorted into the committed or the candidate case, and when that
 * changes orders the plan is started again around plan.unit. A left click makes the clicked unit
 * plan.unit; a right click leaves plan.unit alone and changes only the clicked unit's order.
 */
#include "screens/combat_planning.h"

#include "rules/attack_orders.h"
#include "rules/move_display.h"
#include "rules/movement.h"
#include "rules/overrun.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/unit_types.h"

int open_combat_plan(World& w, CombatPlan& plan, int unit, int x, int y)
{
    plan.target_x = x;
    plan.target_y = y;
    plan.unit = unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    // An overrun is tried only for units that neither fly nor bombard. When it succeeds the unit
    // moves at once, and the 0 tells the caller to open no dialog.
    if (!is_air_unit(w, unit) && !is_bombarding_unit(w, unit) && try_overrun(w, unit, x, y, 0)) {
        move_sound_played() = 0;
        move_unit_step(w, unit, x, y, MOVE_KIND_ORDERED, 1, 1);
        return 0;
    }
    if (is_air_unit(w, unit))
        w.units[unit].status = UNIT_STATUS_FORTIFIED;
    erase_shown_route(w);
    start_combat_plan(w, plan, unit, x, y);
    return 1;
}

int click_committed_unit(World& w, CombatPlan& plan, int unit, int right_button)
{
    if (right_button) {
        const int answer = decisions().choose_order_from_popup(unit, 1, plan.target_x, plan.target_y);
        if (answer == ATTACK_CHOICE_ABORT)
            return 0;
        revise_attack_orders(w, unit, plan.target_x, plan.target_y, answer);
        return 1;
    }
    plan.unit = unit;
    cancel_attack_order(w, unit);
    return 1;
}

int click_candidate_unit(World& w, CombatPlan& plan, int unit, int right_button)
{
    if (right_button) {
        const int answer = decisions().choose_order_from_popup(unit, 0, plan.target_x, plan.target_y);
        if (answer == ATTACK_CHOICE_ABORT)
            return 0;
        apply_attack_choice(w, unit, plan.target_x, plan.target_y, answer);
        return 1;
    }
    plan.unit = unit;
    set_attack_order(w, unit, plan.target_x, plan.target_y, UNIT_STATUS_ATTACK);
    return 1;
}

int click_plan_unit(World& w, CombatPlan& plan, int unit, int right_button, int from_support)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    int changed = 0;
    // Orders alone are not enough: a unit ordered against 12,7 while the plan aims at 12,8 is
    // treated as a candidate.
    if (has_attack_orders(w, unit) && u.target_x == plan.target_x && u.target_y == plan.target_y) {
        changed = click_committed_unit(w, plan, unit, right_button);
    } else if (can_assault_hex(w, unit, plan.target_x, plan.target_y) ||
               can_bombard_hex(w, unit, plan.target_x, plan.target_y)) {
        changed = click_candidate_unit(w, plan, unit, right_button);
    } else {
        if (!from_support)
            decisions().show_message_box(
                "No Attack",
                std::string(format_text("%s|%s.", display_unit_name(field_text(u.name)).c_str(), "can not attack")),
                "Continue", "", "", "");
        return 0;
    }
    if (!changed)
        return PLAN_CLICK_UNCHANGED;
    // The orders behind the plan have changed, so it is set up again for the same target.
    start_combat_plan(w, plan, plan.unit, plan.target_x, plan.target_y);
    return PLAN_CLICK_CHANGED;
}
