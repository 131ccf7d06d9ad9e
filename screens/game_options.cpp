/*
 * Shows a box of rule switches and computer opponent settings and changes a value in place when
 * its row is clicked. show_game_options settles once whether the rules may change, then opens the
 * box and hands the screen to the shared loop. Drawing, hover texts and presses take their
 * rectangles from the same two helpers, so what is seen and what reacts stay aligned. The free
 * functions at the end hold the rules for changing values and write each change both to the world
 * and to the configuration.
 */
#include "screens/game_options.h"

#include <algorithm>

#include "screens/screen_kit.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/services.h"
#include "world/world.h"

namespace {

constexpr int BOX_W = 368, BOX_H = 245;
constexpr int VALUE_X = 216, VALUE_W = 136, ROW_H = 17;
// Six rule rows of 17 pixels from 34 end at 136, just above the bar at 139; a seventh would run
// through the bar into the heading. The two opponent rows end at 194, above the exit button at
// 208.
constexpr int RULE_Y = 34, OPPONENT_Y = 160;

struct Row {
    const char* name;
    const char* help;
};

// The position is the option's index in game_options, so the order must match it. Each entry needs
// both texts: texts() builds a std::string from the name, which must not be null.
constexpr Row RULES[GAME_OPTION_COUNT] = {
    {"Command & Control", "Click here to turn command and control rules on or off."},
    {"Scenario Variability", "Click here to turn scenario variability rules on or off."},
    {"Fog of War", "Click here to turn fog of war rules on or off."},
    {"Environment", "Click here to turn environmental effects rules on or off."},
    {"Detailed Combat Reports", "Click here to turn detailed combat reporting on or off."},
    {"Active Disengagement", "Click here to turn active disengagement on or off."},
};
constexpr Row OPPONENT[2] = {
    {"Intelligence", "Click here to set programmed opponent intelligence."},
    {"Handicap/Cheat", "Click here to set programmed opponent handicap."},
};
// Indexed by the stored setting. The array sizes go with the limits 2 and 4 in
// get_opponent_setting_name and cycle_opponent_setting, so a new name means changing all three
// places.
constexpr const char* INTELLIGENCE_NAMES[3] = {"Weak", "Moderate", "Strong"};
constexpr const char* HANDICAP_NAMES[5] = {"Human +2", "Human +1", "None", "Computer +1", "Computer +2"};
constexpr ScreenButton EXIT_BUTTON = {165, 208, 0};

const char* on_off(int value) { return value ? "On" : "Off"; }

// The accessors dereference the shell's world and display without a test; show_game_options has
// checked both before it builds this.
struct OptionsBox : ScreenState {
    plat::Point o{};
    int editable = 0;

    Display& d() { return *s.display; }
    World& w() { return *s.world; }
    plat::Rect rule_value(int i) const
    {
        return plat::Rect::xywh(o.x + VALUE_X, o.y + RULE_Y + ROW_H * i, VALUE_W, ROW_H);
    }
    plat::Rect opponent_value(int j) const
    {
        return plat::Rect::xywh(o.x + VALUE_X, o.y + OPPONENT_Y + ROW_H * j, VALUE_W, ROW_H);
    }

    // A rule that can change is drawn as a button, a locked one as plain text. With defer set the
    // row is only drawn, and the caller presents it later.
    void draw_rule(int i, int defer)
    {
        const plat::Rect r = rule_value(i);
        const char* value = on_off(w().game_options[i]);
        if (can_change_game_option(i, editable)) {
            draw_text_button(d(), r.left, r.top, 0, value, 0, defer);
            return;
        }
        // Text alone would be drawn over what is already there, so the cell is cleared first. The
        // centre 284 is the value column's left edge 216 plus half its width of 136.
        erase_to_background(d(), r.left, r.top, r.width(), r.height(), 1);
        draw_normal_text_centred(d(), value, o.x + 284, r.top + 3, 1);
        present_unless_deferred(d(), defer, r.left, r.top, r.width(), r.height());
    }

    void draw_opponent(int j, int defer)
    {
        const plat::Rect r = opponent_value(j);
        draw_text_button(d(), r.left, r.top, 0, get_opponent_setting_name(w(), j), 0, defer);
    }

    // Every row is drawn deferred and the box is presented once at the end, so it appears whole
    // rather than row by row.
    void open()
    {
        draw_bold_text_centred(d(), "Rules Effects Options", o.x + 184, o.y + 24, 1);
        for (int i = 0; i < GAME_OPTION_COUNT; ++i) {
            draw_normal_text(d(), RULES[i].name, o.x + 16, rule_value(i).top + 3, 1);
            draw_rule(i, 1);
        }
        draw_frame_bar(d(), o.x + 6, o.y + 139, 356, 1);
        draw_bold_text_centred(d(), "Programmed Opponent Options", o.x + 184, o.y + 150, 1);
        for (int j = 0; j < 2; ++j) {
            draw_normal_text(d(), OPPONENT[j].name, o.x + 16, opponent_value(j).top + 3, 1);
            draw_opponent(j, 1);
        }
        draw_screen_buttons(s, o, &EXIT_BUTTON, 1);
        present_rect(d(), o.x, o.y, BOX_W, BOX_H);
        status.show(s, texts());
    }

    // A locked rule still reports its value in the message, but gets no help text and no finger
    // cursor.
    StatusTexts texts()
    {
        const plat::Point m = d().mouse_position;
        for (int i = 0; i < GAME_OPTION_COUNT; ++i) {
            if (!rule_value(i).contains(m))
                continue;
            const std::string message = std::string(RULES[i].name) + " " + on_off(w().game_options[i]);
            if (can_change_game_option(i, editable))
                return {RULES[i].help, message, plat::CursorId::finger};
            return {"", message, plat::CursorId::null_pointer};
        }
        for (int j = 0; j < 2; ++j)
            if (opponent_value(j).contains(m))
                return {OPPONENT[j].help, std::string(OPPONENT[j].name) + " " + get_opponent_setting_name(w(), j),
                        plat::CursorId::finger};
        if (is_mouse_on(s, o, EXIT_BUTTON))
            return {"Click here to exit.", "", plat::CursorId::finger};
        return {};
    }

    // Locked rules are passed over before the press is tracked, so a click on one falls through to
    // false. A changed row is redrawn with defer 0, which presents that row alone.
    bool press()
    {
        for (int i = 0; i < GAME_OPTION_COUNT; ++i) {
            const plat::Rect r = rule_value(i);
            if (can_change_game_option(i, editable) && track_button_press(d(), r.left, r.top, VALUE_W, ROW_H, 1)) {
                toggle_game_option(s, i);
                draw_rule(i, 0);
                return true;
            }
        }
        for (int j = 0; j < 2; ++j) {
            const plat::Rect r = opponent_value(j);
            if (track_button_press(d(), r.left, r.top, VALUE_W, ROW_H, 1)) {
                cycle_opponent_setting(s, j);
                draw_opponent(j, 0);
                return true;
            }
        }
        if (press_screen_button(s, o, &EXIT_BUTTON, 1, 1) == 0) {
            close();
            return true;
        }
        return false;
    }
};

}  // namespace

// A stored value out of range shows the nearest name: an intelligence of -1 reads "Weak", a
// handicap of 9 reads "Computer +2". Any row other than the intelligence row is taken as the
// handicap.
std::string get_opponent_setting_name(const World& w, int row)
{
    if (row == OPPONENT_INTELLIGENCE_ROW)
        return INTELLIGENCE_NAMES[std::clamp(int(w.po_intelligence), 0, 2)];
    return HANDICAP_NAMES[std::clamp(int(w.po_handicap), 0, 4)];
}

bool can_change_game_option(int index, int rules_editable)
{
    return rules_editable || game_settings().program_mode != PROGRAM_MODE_GAME ||
           index == OPTION_DETAILED_COMBAT_REPORTS;
}

// Any nonzero value counts as on and turns to 0. The lock is not tested here: the caller asks
// can_change_game_option first, as press() does.
void toggle_game_option(Shell& s, int index)
{
    if (index < 0 || index >= GAME_OPTION_COUNT)
        return;
    const int32_t value = s.world->game_options[index] ? 0 : 1;
    s.world->game_options[index] = value;
    s.config.game_options[index] = value;
}

// Steps to the next value and wraps: intelligence goes 0, 1, 2, 0 and handicap 3, 4, 0. A value
// outside the range restarts at 0.
void cycle_opponent_setting(Shell& s, int row)
{
    World& w = *s.world;
    if (row == OPPONENT_INTELLIGENCE_ROW) {
        w.po_intelligence = w.po_intelligence >= 2 || w.po_intelligence < 0 ? 0 : w.po_intelligence + 1;
        s.config.po_intelligence = w.po_intelligence;
    } else {
        w.po_handicap = w.po_handicap >= 4 || w.po_handicap < 0 ? 0 : w.po_handicap + 1;
        s.config.po_handicap = w.po_handicap;
    }
}

void show_game_options(Shell& s, int rules_editable)
{
    if (!s.world || !s.display)
        return;
    ScreenBox box(s, "SET GAME OPTIONS", BOX_W, BOX_H, 0, 1);
    // Outside game mode the flag becomes 1 even when the caller passed 0. It is fixed for as long
    // as the box is open.
    OptionsBox screen{{s}, box.origin(), rules_editable || game_settings().program_mode != PROGRAM_MODE_GAME ? 1 : 0};
    screen.open();
    run_screen(box, screen, Clicks::left);
}
