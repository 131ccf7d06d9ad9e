/*
 * Lets the player pick a scenario file to start, with its briefing shown beside the list.
 * choose_new_game_scenario probes and sorts the folder's files, fills a NewGameScreen with them
 * and hands it to run_screen, which works through its texts and press. Both use the same state:
 * top and selected decide how rows are drawn and hit, and header holds the selected file's data
 * for the briefing pane, the force names and the play modes on offer. The world's play mode and
 * computer player are written only when Play is pressed on a readable file, together with the
 * result.
 */
#include "screens/new_game_screen.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/codepage.h"
#include "platform/files.h"
#include "screens/briefing_pane.h"
#include "screens/screen_kit.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/main_window.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/world.h"

namespace {

constexpr int BOX_W = 612, BOX_H = 412;
constexpr int ROW_X = 20, ROW_Y = 40, ROW_W = 264, ROW_H = 19;
constexpr int PANE_X = 296, PANE_Y = 40;
constexpr int TITLE_LIMIT = 159;
constexpr int ROW_TEXT_LIMIT = 32;

// The values index BUTTONS, so both must keep the same order.
enum Button { LIST_UP, LIST_DOWN, PLAY_MODE, CANCEL, PLAY, BRIEFING_UP, BRIEFING_DOWN, BUTTON_COUNT };
// The play-mode button shows the mode itself; its icon here is replaced when drawn.
constexpr ScreenButton BUTTONS[BUTTON_COUNT] = {{115, 344, 10}, {152, 344, 11}, {250, 344, PLAY_MODE_HOTSEAT},
                                                {287, 344, 4},  {324, 344, 0},  {407, 344, 10},
                                                {444, 344, 11}};

std::string lower(std::string s)
{
    // tolower needs a value in unsigned char's range; a byte above 127 passed as a negative char
    // would be undefined behaviour.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct NewGameScreen : ScreenState {
    std::filesystem::path folder{};
    std::vector<ScenarioListEntry> entries{};
    plat::Point o{};
    int top = 0, max_top = 0;
    // An index into entries, not a visible row; -1 while no file is selected, which title_of and
    // readable both accept.
    int selected = -1;
    int mode = PLAY_MODE_HOTSEAT;
    std::unique_ptr<scenario_header> header = std::make_unique<scenario_header>();
    BriefingPane pane{};
    std::optional<std::filesystem::path> result{};

    Display& d() { return *s.display; }

    std::string title_of(int entry) const
    {
        return entry >= 0 && entry < int(entries.size()) ? scenario_list_title(entries[size_t(entry)].file_name)
                                                         : std::string();
    }
    bool readable(int entry) const
    {
        return entry >= 0 && entry < int(entries.size()) && entries[size_t(entry)].magic_kind != SCENARIO_UNREADABLE;
    }
    plat::Point at(Button b) const { return {o.x + BUTTONS[b].x, o.y + BUTTONS[b].y}; }
    plat::Point row_at(int k) const { return {o.x + ROW_X, o.y + ROW_Y + ROW_H * k}; }
    std::string force_name(int f) const { return std::string(field_text(header->force_name[f])); }

    // Takes an index into entries and draws nothing for one that is -1, scrolled out of view or
    // past the end, so callers need not check. With top at 5 the visible entries are 5 to 19.
    void draw_row(int entry, int defer)
    {
        if (entry < top || entry >= top + SCENARIO_LIST_ROWS || entry >= int(entries.size()))
            return;
        const plat::Point p = row_at(entry - top);
        const ScenarioListEntry& e = entries[size_t(entry)];
        std::string text = title_of(entry);
        if (e.magic_kind == SCENARIO_UNREADABLE)
            text += " (unreadable)";
        // The unreadable mark counts toward the limit. A text of 40 characters keeps its first 29
        // and gains three dots, 32 in all.
        if (int(text.size()) > ROW_TEXT_LIMIT)
            text = text.substr(0, ROW_TEXT_LIMIT - 3) + "...";
        // An unreadable file has kind -1, which is no button face, so it takes face 0.
        draw_double_wide_text_button(d(), p.x, p.y, std::max(e.magic_kind, 0), text, entry == selected, defer);
    }

    void draw_list(int defer)
    {
        erase_to_background(d(), o.x + ROW_X, o.y + ROW_Y, ROW_W, ROW_H * SCENARIO_LIST_ROWS, 1);
        for (int k = 0; k < SCENARIO_LIST_ROWS; ++k)
            draw_row(top + k, 1);
        // Starts one row height above the first row and spans 16 heights, so the caption over the
        // list is presented along with the 15 rows.
        present_unless_deferred(d(), defer, o.x + ROW_X, o.y + ROW_Y - ROW_H, ROW_W, ROW_H * 16);
    }

    void draw_play_mode(int defer)
    {
        const plat::Point p = at(PLAY_MODE);
        draw_standard_button(d(), p.x, p.y, mode, 1, defer);
    }

    // Loads an entry's header and shows it in the pane. The entry must be a valid index, since
    // entries is indexed here without a check. With defer set, the title keeps the text the box
    // opened with.
    void select(int entry, int defer)
    {
        // The header is emptied before the read below, so a field the read does not fill holds
        // nothing of the scenario shown before.
        selected = entry;
        *header = scenario_header{};
        erase_to_background(d(), o.x + PANE_X, o.y + 27, 296, 298, 1);
        if (!defer) {
            std::string t = "SELECT NEW GAME - " + title_of(entry);
            // 612 / 8 - 2 gives 74 characters, which at 8 pixels each stay within the box's width.
            t = t.substr(0, size_t(BOX_W / 8 - 2));
            erase_to_background(d(), o.x + 4, o.y + 6, BOX_W - 8, 9, 1);
            draw_bold_text_centred(d(), t, o.x + BOX_W / 2, o.y + 6, 1);
            present_rect(d(), o.x + 4, o.y + 6, BOX_W - 8, 9);
        }
        read_scenario_header_file((folder / entries[size_t(entry)].file_name).string(), *header);
        pane.show(s, *header, field_text(header->briefing), defer);
    }

    void open()
    {
        Display& dd = d();
        draw_panel(dd, o.x + 16, o.y + 23, 272, 306, PANEL_SUNK, 1);
        draw_bold_text_centred(dd, "Available Scenarios", o.x + 152, o.y + 29, 1);
        draw_panel(dd, o.x + 292, o.y + 23, 304, 306, PANEL_SUNK, 1);
        pane.x = pane.picture_x = o.x + PANE_X;
        pane.y = o.y + PANE_Y;
        // The pane's place is set first because select shows the briefing there. The first
        // readable file in sorted order opens selected; with none, selected stays -1 and Play is
        // refused.
        for (int i = 0; i < int(entries.size()); ++i)
            if (readable(i)) {
                select(i, 1);
                break;
            }
        draw_list(1);
        draw_screen_buttons(s, o, BUTTONS, BUTTON_COUNT);
        // Comes after the button row, whose table has a fixed hotseat icon at this place; in the
        // other order that icon would cover the current mode.
        draw_play_mode(1);
        clear_status_lines(dd, 1);
        present_back_buffer(dd);
    }

    std::string play_mode_message() const
    {
        switch (mode) {
        case PLAY_MODE_COMPUTER_FORCE1: return force_name(0) + " computer vs. human player is selected.";
        case PLAY_MODE_COMPUTER_FORCE2: return force_name(1) + " computer vs. human player is selected.";
        case PLAY_MODE_COMPUTER_BOTH: return "Computer vs. computer play is selected.";
        case PLAY_MODE_PBEM: return "Play by EMAIL (PBEM) play is selected.";
        default: return "Two player (hotseat) play is selected.";
        }
    }

    // Starts from empty texts, which the button or row under the mouse overwrites. A control that
    // can not act still gets its message, but no help text and no finger cursor.
    StatusTexts texts()
    {
        StatusTexts t;
        const plat::CursorId finger = plat::CursorId::finger;
        const auto on = [&](Button b) { return is_mouse_on(s, o, BUTTONS[b]); };
        const auto scroll = [&](Button b, const char* what, const char* dir, bool movable) {
            if (!on(b))
                return;
            t.message = std::string("This is the ") + what + " " + dir + " scroll button.";
            if (movable) {
                t.help = std::string("Click here to scroll the ") + what + " " + dir + ".";
                t.cursor = finger;
            }
        };
        scroll(LIST_UP, "scenario list", "up", top > 0);
        scroll(LIST_DOWN, "scenario list", "down", top < max_top);
        if (on(PLAY_MODE))
            t = {"Click here to change the play mode.", play_mode_message(), finger};
        if (on(CANCEL))
            t = {"Click here to cancel.", "This is the cancel / exit button.", finger};
        if (on(PLAY)) {
            t = {"", "This is the play / exit button.", plat::CursorId::null_pointer};
            // The right side is built before the assignment, so t.message is still the description
            // set just above.
            if (readable(selected))
                t = {"Click here to exit and play " + title_of(selected) + ".", t.message, finger};
        }
        scroll(BRIEFING_UP, "scenario briefing", "up", pane.can_scroll(-1));
        scroll(BRIEFING_DOWN, "scenario briefing", "down", pane.can_scroll(1));
        for (int k = 0; k < SCENARIO_LIST_ROWS; ++k) {
            const int entry = top + k;
            const plat::Point p = row_at(k);
            if (entry >= int(entries.size()) || !plat::Rect::xywh(p.x, p.y, ROW_W, ROW_H).contains(d().mouse_position))
                continue;
            if (readable(entry))
                t = {"Click here to examine the scenario.", title_of(entry), finger};
            else
                t = {"", title_of(entry) + ": this file can not be read.", plat::CursorId::null_pointer};
        }
        return t;
    }

    // Tries the controls in turn and answers whether one took the press. The scroll branches have
    // empty bodies because press_scroll_buttons has already moved the list and redrawn it through
    // the callback.
    bool press()
    {
        Display& dd = d();
        const auto hit = [&](Button b, int feedback) {
            const plat::Point p = at(b);
            return track_button_press(dd, p.x, p.y, 25, 25, feedback) != 0;
        };
        // A page is 15 rows, one full list. The delay shrinks by 5 ms per cycle, so it takes 20
        // cycles to fall from 200 ms to 100 ms.
        const HoldScroll hold{SCENARIO_LIST_ROWS, 5};
        if (press_scroll_buttons(s, o, BUTTONS[LIST_UP], BUTTONS[LIST_DOWN], top, max_top, hold,
                                 [&] { draw_list(0); })) {
        } else if (hit(PLAY_MODE, 1)) {
            mode = next_play_mode(mode, *header);
            draw_play_mode(0);
        } else if (hit(CANCEL, 1)) {
            close();
        } else if (hit(PLAY, 1)) {
            // This also catches selected at -1. The screen stays open and the world keeps its
            // settings.
            if (!readable(selected))
                return false;
            World& w = *s.world;
            w.session.play_mode = mode;
            w.computer_player = computer_player_for_play_mode(mode);
            result = folder / entries[size_t(selected)].file_name;
            close();
        } else if (press_scroll_buttons(s, o, BUTTONS[BRIEFING_UP], BUTTONS[BRIEFING_DOWN], pane.top,
                                        pane.layout.max_top, hold, [&] { pane.draw(s, 0); })) {
        } else {
            return press_row();
        }
        return true;
    }

    bool press_row()
    {
        for (int k = 0; k < SCENARIO_LIST_ROWS; ++k) {
            const int entry = top + k;
            const plat::Point p = row_at(k);
            if (entry >= int(entries.size()) || !is_mouse_in_rect(d(), p.x, p.y, ROW_W, ROW_H))
                continue;
            if (!readable(entry))
                return false;
            // is_mouse_in_rect has already settled the hit, so the tracking's answer is not
            // needed.
            track_button_press(d(), p.x, p.y, ROW_W, ROW_H, 1);
            const int before = selected;
            selected = entry;
            // selected has to change before these two calls: draw_row compares each entry with it,
            // so the old row loses its selected look and the new one gains it.
            draw_row(before, 0);
            draw_row(entry, 0);
            select(entry, 0);
            return true;
        }
        return false;
    }
};

}  // namespace

// Names that differ only in letter case, such as b.sce and B.SCE, compare as equal; the stable
// sort then leaves them in the order the folder search gave.
bool compare_scenario_names(const std::string& a, const std::string& b)
{
    const std::string la = lower(a), lb = lower(b);
    return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

std::vector<ScenarioListEntry> build_scenario_list(const std::filesystem::path& folder)
{
    std::vector<ScenarioListEntry> list;
    for (const std::string& name : plat::find_files(folder.string(), "*.SCE")) {
        // The limit applies before sorting, so a larger folder yields the first 999 files found,
        // not the first 999 by name.
        if (int(list.size()) >= SCENARIO_LIST_LIMIT)
            break;
        // The probe answers 0 for a refused file and otherwise the kind plus one: 1 becomes kind
        // 0, 3 becomes kind 2.
        const int answer = probe_scenario_file((folder / name).string());
        list.push_back({name, answer ? answer - 1 : SCENARIO_UNREADABLE});
    }
    std::stable_sort(list.begin(), list.end(), [](const ScenarioListEntry& a, const ScenarioListEntry& b) {
        return compare_scenario_names(a.file_name, b.file_name);
    });
    return list;
}

std::string scenario_list_title(const std::string& file_name)
{
    // Alpha.SCE gives Alpha; a name shorter than four characters gives an empty title.
    std::string title = file_name.substr(0, file_name.size() >= 4 ? file_name.size() - 4 : 0);
    // Converting before cutting makes the limit count code page characters of one byte each, and
    // the cut can not split a UTF-8 sequence.
    return plat::utf8_to_cp437_shown(title).substr(0, TITLE_LIMIT);
}

int next_play_mode(int mode, const scenario_header& h)
{
    // A mode outside 117..120 wraps to 117. When the scenario is not complete, 121 wraps to 117
    // and the next test lifts that to 120, while 120 moves on to 121, so the button alternates
    // between the two.
    mode = mode >= PLAY_MODE_PBEM || mode < PLAY_MODE_COMPUTER_FORCE1 ? PLAY_MODE_COMPUTER_FORCE1 : mode + 1;
    if (h.complete != 2 && mode < PLAY_MODE_HOTSEAT)
        mode = PLAY_MODE_HOTSEAT;
    return mode;
}

int computer_player_for_play_mode(int mode)
{
    switch (mode) {
    case PLAY_MODE_COMPUTER_FORCE1: return COMPUTER_FORCE1;
    case PLAY_MODE_COMPUTER_FORCE2: return COMPUTER_FORCE2;
    case PLAY_MODE_COMPUTER_BOTH: return COMPUTER_BOTH;
    default: return COMPUTER_NEITHER;
    }
}

std::optional<std::filesystem::path> choose_new_game_scenario(Shell& s)
{
    if (!s.world || !s.display)
        return std::nullopt;
    const std::string scenarios = s.dirs.game_directory + "/Scenarios";
    NewGameScreen screen{{s}, plat::resolve_ci(scenarios).value_or(scenarios)};
    screen.entries = build_scenario_list(screen.folder);
    // 20 files give 5, where the last row shows the last file. The upper bound of 984 is the limit
    // of 999 files less 15 rows.
    screen.max_top = std::clamp(int(screen.entries.size()) - SCENARIO_LIST_ROWS, 0, 984);
    const int32_t mode = s.world->session.play_mode;
    // A stored mode outside 117..121 opens as hotseat.
    screen.mode = mode >= PLAY_MODE_COMPUTER_FORCE1 && mode <= PLAY_MODE_PBEM ? mode : PLAY_MODE_HOTSEAT;

    // The selection's own menu bar while it runs; the previous one comes back as it was.
    std::optional<plat::Menu> menu;
    // Copied before set_mode_menu installs the other menu, so the name can be put back together
    // with the bar.
    const std::string menu_name = s.current_menu;
    if (s.menu_bar) {
        menu = s.menu_bar->menu();
        set_mode_menu(s, "LOADGAME_MENU");
    }
    {
        // The inner scope ends the box before the menu bar is restored below.
        ScreenBox box(s, "SELECT NEW GAME", BOX_W, BOX_H, 31, 0);
        screen.o = box.origin();
        screen.open();
        run_screen(box, screen, Clicks::left_and_right);
    }
    if (menu) {
        s.menu_bar->set_menu(std::move(*menu));
        s.current_menu = menu_name;
    }
    return screen.result;
}
