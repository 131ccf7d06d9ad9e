/*
 * Keeps the battle's message log and loss tally in two program-wide statics and shows them in two
 * kinds of modal box. add_combat_message and add_battle_loss fill the statics, and the clear
 * functions empty them. The show functions hand a first Next to run_reports, which opens one box
 * after another: each box returns the report its button asked for, and Report::none ends the
 * chain. The loss report copies its rows out of the tally as it opens, while the full report reads
 * the log directly.
 */
#include "screens/combat_report.h"

#include <algorithm>

#include "platform/codepage.h"
#include "screens/screen_kit.h"
#include "screens/weapon_system_info.h"
#include "shell/buttons.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/services.h"
#include "world/world.h"

namespace {

// Built on the first call and shared from then on; combat_messages hands out a reference to this
// same vector, so its holder sees later additions and clears.
std::vector<std::string>& log_lines()
{
    static std::vector<std::string> lines;
    return lines;
}

BattleLossTally& tally()
{
    static BattleLossTally t{};
    return t;
}

// Where a report goes next.
enum class Report { none, full, loss };
// A default Next means stop, and both run functions return it on exit. force matters to the loss
// report alone.
struct Next {
    Report report = Report::none;
    int force = 0;
};

// ---- the full report ----

constexpr ScreenButton FULL_BUTTONS[3] = {{250, 0, 141}, {287, 0, 140}, {324, 0, 0}};
constexpr ButtonText FULL_TEXTS[3] = {
    {"Click here to examine defender losses.", "This is the defender losses button."},
    {"Click here to examine attacker losses.", "This is the attacker losses button."},
    {"Click here to exit the loss report.", "This is the exit button."},
};

// The button chosen: 0 exit (also Enter and Esc), 1 and 2 the next report.
struct ReportState : ScreenState {
    // Stays 0 unless a button sets it, so a box closed from the keyboard reads as exit.
    int choice = 0;
    void choose(int c)
    {
        choice = c;
        close();
    }
};

struct FullReport : ReportState {
    plat::Point o{};
    int w = 0, h = 0;
    ScreenButton buttons[3]{};

    void open()
    {
        Display& d = *s.display;
        // The x places are fixed, but y is measured up from the bottom because the box height
        // follows the number of log lines.
        for (int i = 0; i < 3; ++i)
            buttons[i] = {FULL_BUTTONS[i].x, h - 37, FULL_BUTTONS[i].icon};
        const auto& lines = log_lines();
        // Line i lies 23 + 9 * i below the origin. A full log of 33 lines asks for a box 33 * 9 +
        // 72 = 369 high; its last line is at 311, above the buttons at 332.
        for (size_t i = 0; i < lines.size(); ++i)
            draw_normal_text_centred(d, lines[i], o.x + w / 2, o.y + 23 + 9 * int(i), 1);
        draw_screen_buttons(s, o, buttons, 3);
        present_back_buffer(d);
    }
    StatusTexts texts()
    {
        const bool usable[3] = {true, true, true};
        return button_texts(s, o, buttons, FULL_TEXTS, usable, 3);
    }
    // The defender's losses 1, the attacker's 2.
    bool press()
    {
        // Button indexes become choices: 0 gives 1, 1 gives 2, and the exit button 2 gives 0. A
        // negative index means that no button took the press.
        const int b = press_screen_button(s, o, buttons, 3, 1);
        if (b >= 0)
            choose(b == 2 ? 0 : b + 1);
        return b >= 0;
    }
};

Next run_full_report(Shell& s, const std::string& title)
{
    const int lines = int(log_lines().size());
    ScreenBox box(s, "Full Report - " + title, 612, lines * 9 + 72, 0, 1);
    FullReport screen{{{s}}, box.origin(), box.width(), box.height(), {}};
    screen.open();
    if (run_screen(box, screen, Clicks::left) != ScreenEnd::closed || screen.choice == 0)
        return {};
    // The defender is the force that is not current. With current_force 0, choice 1 opens the
    // report of force 1 and choice 2 that of force 0.
    const int current = s.world->current_force & 1;
    return {Report::loss, screen.choice == 1 ? 1 - current : current};
}

// ---- the loss report ----

enum LossButton { UP, DOWN, OTHER_FORCE, RETURN, EXIT, LOSS_BUTTON_COUNT };
constexpr ButtonText LOSS_TEXTS[LOSS_BUTTON_COUNT] = {
    {"Click here to scroll equipment list up.", "This is the equipment list up scroll button."},
    {"Click here to scroll equipment list down.", "This is the equipment list down scroll button."},
    {"Click here to view the other force loss report.", "This is the other loss list button."},
    {"Click here to return to the combat report.", "This is the return to combat report button."},
    {"Click here to exit.", "This is the exit button."},
};
constexpr const char* LOSS_HEADING = "         Equipment            Engaged Lost          Replacements";

struct LossReport : ReportState {
    plat::Point o{};
    int force = 0;
    std::vector<LossListEntry> list{};
    // Index in list of the entry drawn in the first row.
    int top = 0;
    ScreenButton buttons[LOSS_BUTTON_COUNT]{};

    Display& d() { return *s.display; }
    int max_top() const { return loss_list_max_top(int(list.size())); }

    // Rebuilds the heading and the visible rows from top. open passes defer 1 because it presents
    // the whole buffer itself; a scroll passes 0 to show the list at once.
    void draw_list(int defer)
    {
        Display& dd = d();
        erase_to_background(dd, o.x + 8, o.y + 21, 592, 302, 1);
        draw_bold_text(dd, LOSS_HEADING, o.x + 8, o.y + 24, 1);
        for (int k = 0; k < LOSS_REPORT_ROWS; ++k) {
            const int i = top + k;
            // Rows past the end of a short list stay blank, since the erase above has already
            // removed what they showed.
            if (i >= int(list.size()) || !is_equipment_type_valid(list[size_t(i)].equipment))
                continue;
            const LossListEntry& e = list[size_t(i)];
            const int y = o.y + 38 + 17 * k;
            // 9999 suppresses the counts in the cell, as engaged and lost have columns of their
            // own.
            draw_equipment_row(dd, o.x + 8, y, e.equipment, 9999, 0);
            draw_normal_text_centred(dd, std::to_string(e.engaged), o.x + 288, y + 5, 1);
            draw_normal_text_centred(dd, std::to_string(e.lost), o.x + 336, y + 5, 1);
            draw_normal_text_centred(dd, get_replacement_text(*s.world, force, e.equipment), o.x + 488, y + 5, 1);
        }
        present_unless_deferred(dd, defer, o.x + 8, o.y + 29, 592, 298);
    }

    void open()
    {
        const World& w = *s.world;
        list = build_loss_list(force);
        // The icon stands for the force the button leads to, matching the full report: 141 for the
        // defender when the current force is shown, otherwise 140.
        const int other_icon = force == (w.current_force & 1) ? 141 : 140;
        const int icons[LOSS_BUTTON_COUNT] = {10, 11, other_icon, 142, 0};
        for (int i = 0; i < LOSS_BUTTON_COUNT; ++i)
            buttons[i] = {213 + 37 * i, 344, icons[i]};
        draw_flag_button(d(), w.forces[force].flag, o.x + 106, o.y + 349, 1, 1);
        draw_list(1);
        draw_screen_buttons(s, o, buttons, LOSS_BUTTON_COUNT);
        present_back_buffer(d());
    }

    StatusTexts texts()
    {
        // Scrolling is usable only while entries remain in that direction: 20 entries give a
        // max_top of 3, so down stops being usable at top 3.
        const bool usable[LOSS_BUTTON_COUNT] = {top > 0, top < max_top(), true, true, true};
        return button_texts(s, o, buttons, LOSS_TEXTS, usable, LOSS_BUTTON_COUNT);
    }

    // The other force 1, back to the full report 2.
    bool press()
    {
        if (press_scroll_buttons(s, o, buttons[UP], buttons[DOWN], top, max_top(), {LOSS_REPORT_ROWS, 50},
                                 [&] { draw_list(0); }))
            return true;
        // The array is passed from OTHER_FORCE on, so b counts from there: 0 is the other force, 1
        // the return and 2 the exit.
        const int b = press_screen_button(s, o, &buttons[OTHER_FORCE], 3, 1);
        if (b >= 0)
            choose(b == 2 ? 0 : b + 1);
        return b >= 0;
    }
};

Next run_loss_report(Shell& s, int force)
{
    const std::string name(format_forces_name(*s.world, force));
    ScreenBox box(s, plat::cp437_to_upper("LOSS REPORT - " + name), 612, 412, 31, 0);
    LossReport screen{{{s}}, box.origin(), force, {}, 0, {}};
    screen.open();
    if (run_screen(box, screen, Clicks::left_and_right) != ScreenEnd::closed || screen.choice == 0)
        return {};
    return {screen.choice == 1 ? Report::loss : Report::full, 1 - force};
}

// Each box has returned and its ScreenBox is destroyed before the next one opens, so going back
// and forth does not nest them.
void run_reports(Shell& s, Next next, const std::string& title)
{
    while (next.report != Report::none)
        next = next.report == Report::full ? run_full_report(s, title) : run_loss_report(s, next.force);
}

}  // namespace

const std::vector<std::string>& combat_messages() { return log_lines(); }

void add_combat_message(Shell& s, const std::string& text)
{
    plat::Clock& clock = s.backend.clock();
    const uint32_t start = clock.ticks_ms();
    // Without a display the text is still logged and the wait still applies. While a dialog is
    // open the text is shown but not stored as the shell's message line.
    if (s.display) {
        show_message_line(*s.display, text, 0);
        if (!loop_state().dialog_open)
            s.message_line = text.substr(0, 131);
    }
    if (!loop_state().nodelay_switch) {
        // Time spent showing the line counts toward the wait: after 100 ms of drawing, about 150
        // ms remain.
        const uint32_t spent = plat::ticks_between(start, clock.ticks_ms());
        if (spent < COMBAT_MESSAGE_WAIT_MS)
            wait_on_clock(s, start, COMBAT_MESSAGE_WAIT_MS, true);
    }
    char buffer[132];
    set_field_text(buffer, text);
    std::vector<std::string>& lines = log_lines();
    // Dropping the oldest line before appending keeps the log within 33 lines, the limit that
    // bounds the height of the full report.
    if (int(lines.size()) >= COMBAT_LOG_LINES)
        lines.erase(lines.begin());
    lines.emplace_back(shorten_text(buffer, COMBAT_LINE_CHARS));
}

void clear_combat_messages() { log_lines().clear(); }

const BattleLossTally& battle_losses() { return tally(); }

void add_battle_loss(int side, int equipment, int count, int column)
{
    // Refusing counts of 0 or less also matters for the sum below, where a negative count would
    // convert to a huge unsigned one.
    if (side < 0 || side >= FORCE_COUNT || equipment < 0 || equipment >= EQUIPMENT_TYPE_COUNT || column < 0 ||
        column > 1 || count <= 0)
        return;
    uint32_t& v = tally()[size_t(side)][size_t(equipment)][size_t(column)];
    // The sum is formed in 64 bits so that it cannot wrap before the cap: 4294967290 + 10 is
    // stored as 4294967295.
    v = uint32_t(std::min<uint64_t>(uint64_t(v) + uint64_t(count), UINT32_MAX));
}

void clear_battle_losses() { tally() = BattleLossTally{}; }

std::vector<LossListEntry> build_loss_list(int force)
{
    std::vector<LossListEntry> list;
    if (force < 0 || force >= FORCE_COUNT)
        return list;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
        const auto& v = tally()[size_t(force)][size_t(t)];
        // Column 0 is the engaged count and decides alone; a type with losses but nothing engaged
        // is left out.
        if (v[0] != 0)
            list.push_back({v[0], v[1], t});
    }
    return list;
}

std::string get_replacement_text(const World& w, int force, int equipment)
{
    if (force < 0 || force >= FORCE_COUNT || equipment < 0 || equipment >= EQUIPMENT_TYPE_COUNT)
        return "No replacements are available.";
    const replacement_entry& r = w.replacements[force][equipment];
    // Either stock on hand or a nonzero rate is enough to count as available.
    return r.on_hand == 0 && r.rate == 0 ? "No replacements are available." : "Replacements are available.";
}

void show_full_combat_report(Shell& s, const std::string& title)
{
    if (s.world && s.display)
        run_reports(s, {Report::full, 0}, title);
}

void show_loss_report(Shell& s, int force, const std::string& title)
{
    if (s.world && s.display && force >= 0 && force < FORCE_COUNT)
        run_reports(s, {Report::loss, force}, title);
}
