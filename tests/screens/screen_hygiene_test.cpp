// Every screen of the map orders, of the reports, of the events editor and of the game's
// course, left by Esc, by a menu command, by a resize and by a window close: the back buffer
// afterwards is the one before, and the units (and for the game-flow screens the whole world
// and the view) are as they were.
#include <cstring>
#include <filesystem>
#include <functional>

#include "editor/briefing_texts.h"
#include "editor/calendar_editor.h"
#include "editor/deployment_mode.h"
#include "editor/environment_editor.h"
#include "editor/event_fields.h"
#include "editor/events_editor.h"
#include "planning_dialog_fixture.h"
#include "platform/text_dialog.h"
#include "rules/attack_orders.h"
#include "screens/about_box.h"
#include "screens/air_reports.h"
#include "screens/attack_popup.h"
#include "screens/briefing_viewer.h"
#include "screens/combat_planning_dialog.h"
#include "screens/combat_report.h"
#include "screens/formation_report.h"
#include "screens/game_flow_screens.h"
#include "screens/game_options.h"
#include "screens/group_composition.h"
#include "screens/new_game_screen.h"
#include "screens/news_summary.h"
#include "screens/order_of_battle.h"
#include "screens/reinforcement_reports.h"
#include "screens/replacements_screen.h"
#include "screens/report_edits.h"
#include "screens/scenario_properties.h"
#include "screens/situation_briefing.h"
#include "screens/unit_orders_popup.h"
#include "screens/unit_report.h"
#include "screens/weapon_system_info.h"
#include "screens/weather_briefing.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "shell/view_options.h"
#include "world/news.h"
#include "world/services.h"
#include "world/world_hash.h"

namespace {

// The configuration as it would be saved now: with the view options the store holds.
ConfigRecord settings_as_saved(Shell& s)
{
    ConfigRecord c = s.config;
    store_view_options(c);
    return c;
}

enum class Out { esc, command, resize, close };

class ScreenHygieneTest : public ScreenShellTest {
protected:
    void SetUp() override
    {
        ScreenShellTest::SetUp();
        enemy = add(2000, INFANTRY, {{soft, 40}}, 5, 5);
        attacker = add(1, INFANTRY, {{soft, 5}}, 5, 6);
        w.units[enemy].flags |= UNIT_FLAG_OVERRUN_FAILED;  // the overrun on opening was tried already
        w.current_unit = attacker;
        s().display->mouse_position = {300, 300};
        clear_status_lines(*s().display, 0);
    }

    // Opens the screen with `open` and leaves it by `out`; `inside` runs first, while
    // the screen is up, and opens a box or popup above it: Esc then closes that first
    // and the screen with a second Esc (`escapes`, when not 0, says how many leave both).
    // `rehover`: the screen ends by writing the status lines for the mouse; they are left out.
    void leave_by(Out out, const std::function<void()>& open, const std::function<void()>& inside = {}, int escapes = 0,
                  bool rehover = false)
    {
        if (escapes == 0)
            escapes = inside ? 2 : 1;
        if (rehover) {
            // The mouse where the 612 x 412 box puts it, and the shell's hover for it there.
            Display& d = *s().display;
            const int l = d.status_panel_rect.height() > 0 ? d.status_panel_rect.height() : 32;
            d.mouse_position = {400, (600 - 412) / 2 + 412 - 31 / 2 - l - 8};
            refresh_status_lines(s());
            clear_status_lines(d, 0);
        }
        const plat::Surface before = snapshot();
        const std::vector<unit_record> units_before = units();
        if (inside)
            at_time(30, inside);
        at_time(inside ? 60 : 30, [&, out, escapes] {
            switch (out) {
            case Out::esc:
                for (int i = 0; i < escapes; ++i)
                    backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape);
                break;
            case Out::command: backend.queue().post(plat::msg::command, 40047); break;  // Location Grid
            case Out::resize: backend.script().after(5).resize(760, 560); break;
            case Out::close: backend.script().after(5).close(); break;
            }
        });
        open();
        EXPECT_EQ(std::memcmp(units_before.data(), w.units, sizeof(unit_record) * MAX_UNITS), 0);
        EXPECT_EQ(loop_state().dialog_open, 0);
        if (out == Out::close) {
            // The window closes: the program ends after the screen, nothing is put back.
            drain();
            EXPECT_EQ(loop_state().quit_requested, 1);
            loop_state().quit_requested = 0;
            s().modal_loop_active = 1;
            paint_screen(s());
            clear_status_lines(*s().display, 0);
            return;
        }
        if (out == Out::resize) {
            drain();
            const plat::Surface after = snapshot();
            paint_screen(s());
            EXPECT_EQ(after.px, snapshot().px);  // nothing of the screen outlives the new layout
            backend.script().after(5).resize(800, 600);
            backend.pump();
            drain();
        } else {
            if (rehover)
                clear_status_lines(*s().display, 1);
            EXPECT_EQ(snapshot().px, before.px);
            drain();  // the command runs after the screen
        }
        paint_screen(s());
        clear_status_lines(*s().display, 0);
    }

    int enemy = 0, attacker = 0;
};

TEST_F(ScreenHygieneTest, PopupsAndTheDialogLeftEveryWay)
{
    ShellServices shell_services(s());  // popups and boxes in the window
    install_order_popup();
    for (const Out out : {Out::esc, Out::command, Out::resize}) {
        SCOPED_TRACE(int(out));
        // The unit orders popup on the unit's own hex.
        s().right_button_pressed = 1;
        leave_by(out, [&] { EXPECT_EQ(handle_map_hex_click(s(), 5, 6), 1); });
        // The attack popup.
        leave_by(out, [&] { EXPECT_EQ(show_order_popup(s(), attacker, 0, 5, 5), ATTACK_CHOICE_ABORT); });
        // The planning dialog, and the orders popup of a unit inside it.
        leave_by(out, [&] { show_combat_planning_dialog(s(), attacker, 5, 5); });

        const plat::Point c = planning_ring_counter_origin(planning_dialog_origin({800, 600}), 3, 0);
        leave_by(
            out, [&] { show_combat_planning_dialog(s(), attacker, 5, 5); },
            [&] { backend.script().move(c.x + 10, c.y + 10).click(plat::MouseButton::right); });
    }
}

TEST_F(ScreenHygieneTest, TheNoAttackBoxInsideTheDialog)
{
    ShellServices shell_services(s());
    const int spent = add(2, INFANTRY, {{soft, 5}}, 4, 5);
    w.units[spent].flags |= UNIT_FLAG_MOVE_DONE;
    w.units[spent].movement_left = 0;
    ASSERT_EQ(can_assault_hex(w, spent, 5, 5), 0);
    // South-west of the target: the first counter there.
    const plat::Point c = planning_ring_counter_origin(planning_dialog_origin({800, 600}), 4, 0);
    for (const Out out : {Out::esc, Out::command, Out::resize}) {
        SCOPED_TRACE(int(out));
        leave_by(
            out, [&] { show_combat_planning_dialog(s(), attacker, 5, 5); },
            [&] { backend.script().move(c.x + 10, c.y + 10).click(plat::MouseButton::left); });
    }
}

TEST_F(ScreenHygieneTest, TheEventsEditorAndTheBoxesAboveIt)
{
    ShellServices shell_services(s());
    const std::vector<event_record> events(w.events, w.events + EVENT_COUNT);
    const plat::Point o = events_editor_origin({800, 600});
    const plat::Rect turn = event_field_rect(o, 0, EVENT_FIELD_TURN);
    const plat::Rect trigger = event_field_rect(o, 0, EVENT_FIELD_TRIGGER);
    for (const Out out : {Out::esc, Out::command, Out::resize}) {
        SCOPED_TRACE(int(out));
        leave_by(out, [&] { show_events_editor(s()); });
        // With the turn prompt open above it, and with the trigger popup.
        leave_by(
            out, [&] { show_events_editor(s()); },
            [&] { backend.script().move(turn.left + 20, turn.top + 8).click(plat::MouseButton::left); });
        leave_by(
            out, [&] { show_events_editor(s()); },
            [&] { backend.script().move(trigger.left + 20, trigger.top + 8).click(plat::MouseButton::right); });
        EXPECT_EQ(std::memcmp(events.data(), w.events, sizeof w.events), 0);
    }
}

TEST_F(ScreenHygieneTest, TheBriefingDialogsLeftEveryWayWithTextTyped)
{
    for (int k = 0; k < BRIEFING_TEXT_COUNT; ++k)
        set_briefing_text(w, k, "Written " + std::to_string(k));
    const scenario_header header = w.header;
    w.undo_available = 0;
    s().display->mouse_position.x = 9999;  // the status lines the dialog redraws stay empty
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        for (int k = 0; k < BRIEFING_TEXT_COUNT; ++k) {
            w.unsaved_changes = 0;
            bool up = false;
            at_time(15, [&] {
                // The caption bar is on the window, and something is typed into the edit.
                const plat::Rect f =
                    plat::text_dialog_layout(*s().host, *plat::text_dialog_template("IDD_TEXTEDIT")).frame;
                int caption = 0;
                for (int x = f.left; x < f.right; ++x)
                    caption += backend.front().at(x, f.top + 8) == s().host->theme.caption;
                up = caption > f.width() / 2;
                backend.script().after(1).text("typed");
            });
            leave_by(out, [&] { edit_briefing_text_command(s(), k); });
            EXPECT_TRUE(up);
            EXPECT_EQ(std::memcmp(&header, &w.header, sizeof header), 0);
            EXPECT_EQ(w.unsaved_changes, 0);
        }
    }
}

TEST_F(ScreenHygieneTest, TheDeploymentEditorsBoxesLeftEveryWayChangeNothing)
{
    ShellServices shell_services(s());
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    set_mode_menu(s(), "DEPLOYMENT_MENU");
    paint_screen(s());
    clear_status_lines(*s().display, 0);
    w.unsaved_changes = 0;
    w.undo_available = 0;
    auto world_before = make_world();
    std::memcpy(static_cast<void*>(world_before.get()), &w, sizeof(World));
    const plat::Rect day = calendar_row_rect(calendar_editor_origin({800, 600}), CALENDAR_ROW_START_DAY);
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        leave_by(out, [&] { show_calendar_editor(s()); });
        // With the start day's prompt open above it.
        leave_by(
            out, [&] { show_calendar_editor(s()); },
            [&] { backend.script().move(day.left + 20, day.top + 8).click(plat::MouseButton::left); });
        leave_by(out, [&] { show_environment_editor(s()); });
        // The question boxes take no Esc; ended from outside they count as Cancel.
        if (out != Out::esc) {
            leave_by(out, [&] { remove_all_units_command(s()); });
            leave_by(out, [&] { auto_ownership_command(s()); });
        }
        EXPECT_EQ(first_differing_saved_item(*world_before, w), "");
        EXPECT_EQ(w.unsaved_changes, 0);
        EXPECT_EQ(w.undo_available, 0);
    }
}

TEST_F(ScreenHygieneTest, KeyPPlansTheCurrentUnitsAssault)
{
    ShellServices shell_services(s());
    install_order_popup();
    const auto key = [&](uint16_t vk) {
        backend.script().after(5).key_down(vk).key_up(vk);
        for (int i = 0; i < 3; ++i) {
            backend.wait(10);
            drain();
        }
    };
    // Without an assault order, P does nothing.
    const plat::Surface before = snapshot();
    key(plat::key::letter_a + 'P' - 'A');
    EXPECT_EQ(snapshot().px, before.px);
    // With one, the dialog opens on its target; Esc leaves it.
    set_attack_order(w, attacker, 5, 5, UNIT_STATUS_ATTACK);
    ASSERT_EQ(has_assault_order(w, attacker), 1);
    bool shown = false;
    at_time(30, [&] {
        shown = loop_state().dialog_open == 1;
        backend.script().after(5).key_down(plat::key::escape).key_up(plat::key::escape);
    });
    key(plat::key::letter_a + 'P' - 'A');
    EXPECT_TRUE(shown);
    EXPECT_EQ(loop_state().dialog_open, 0);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    cancel_attack_order(w, attacker);
}

TEST_F(ScreenHygieneTest, TheReportScreensLeftEveryWay)
{
    ShellServices shell_services(s());
    // The game screen under the reports, the current unit selected on it.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    set_mode_menu(s(), "GAME_MENU");
    add(3, INFANTRY, {{soft, 5}}, 5, 6);
    select_unit(w, attacker, 1);
    paint_screen(s());
    clear_status_lines(*s().display, 0);
    plat::WidgetAnswers answers;
    s().host->answers = &answers;
    UnitReport report(s(), attacker);
    report.layout();
    const plat::Point row = report.equipment_row_origin(0);
    GroupComposition group(s(), 5, 6);
    const plat::Point below = group.cell_origin(1);
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        const ConfigRecord config = settings_as_saved(s());
        leave_by(out, [&] { show_order_of_battle_report(s()); });
        leave_by(out, [&] { show_unit_report(s(), attacker, 1); });
        // The weapon panel alone and over the report.
        leave_by(out, [&] { show_weapon_system_info(s(), soft); });
        leave_by(
            out, [&] { show_unit_report(s(), attacker, 1); },
            [&] { backend.script().move(row.x + 5, row.y + 5).click(plat::MouseButton::left); });
        leave_by(out, [&] { show_group_composition(s(), 5, 6); });
        // A second group composition from a unit's popup inside the first.
        answers.menus = {UNIT_ORDER_GROUP_COMPOSITION};
        leave_by(
            out, [&] { show_group_composition(s(), 5, 6); },
            [&] { backend.script().move(below.x + 10, below.y + 10).click(plat::MouseButton::right); });
        EXPECT_TRUE(answers.menus.empty());
        // The view options as they were (the command and the close change some themselves).
        if (out == Out::esc || out == Out::resize) {
            const ConfigRecord now = settings_as_saved(s());
            EXPECT_EQ(std::memcmp(&config, &now, sizeof config), 0);
        }
    }
    s().host->answers = nullptr;
}

TEST_F(ScreenHygieneTest, TheReportListsAndBriefingsLeftEveryWay)
{
    ShellServices shell_services(s());
    game_settings().program_mode = PROGRAM_MODE_GAME;
    set_mode_menu(s(), "GAME_MENU");
    const int air = add(4, AIR, {{fighter, 6}}, 6, 6);
    w.units[air].status = UNIT_STATUS_ENTRENCHED;
    w.units[attacker].flags |= UNIT_FLAG_ARRIVED;
    w.map_max_x = w.map_max_y = 299;  // the weather box at its largest
    select_unit(w, attacker, 1);
    paint_screen(s());
    clear_status_lines(*s().display, 0);
    const std::vector<formation_record> formations(&w.formations[0][0], &w.formations[0][0] + 2 * FORMATIONS_PER_FORCE);
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        const ConfigRecord options = settings_as_saved(s());
        const uint64_t before = hash_world(w);
        leave_by(out, [&] { show_air_briefing(s()); });
        leave_by(out, [&] { show_air_unit_report(s()); });
        leave_by(out, [&] { show_formation_report(s(), 0, 0); });
        leave_by(out, [&] { show_recent_reinforcements_report(s()); });
        leave_by(out, [&] { show_expected_reinforcements(s()); });
        leave_by(out, [&] { show_inventory_and_replacements(s()); });
        leave_by(out, [&] { show_scenario_properties(s()); });
        leave_by(out, [&] { show_weather_briefing(s()); });
        leave_by(out, [&] { show_about_box(s()); });
        EXPECT_EQ(hash_world(w), before);
        if (out == Out::esc || out == Out::resize) {
            const ConfigRecord now = settings_as_saved(s());
            EXPECT_EQ(std::memcmp(&options, &now, sizeof options), 0);
        }
    }
    w.map_max_x = w.map_max_y = 19;

    // In deployment, with the activation and the replacement prompts open above the screens:
    // leaving them changes nothing.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    set_mode_menu(s(), "DEPLOYMENT_MENU");
    w.formations[0][0].orders = FORMATION_ORDERS_WAIT;
    sum_assigned_systems(w);
    paint_screen(s());
    clear_status_lines(*s().display, 0);
    FormationReport report(s(), 0, 0);
    report.open();
    report.close_box();
    const plat::Rect activate = report.activate_button();
    ReplacementsScreen inventory(s());
    inventory.open();
    inventory.close_box();
    const plat::Rect rate = inventory.value_cell(0, 1);
    w.unsaved_changes = 0;
    paint_screen(s());
    clear_status_lines(*s().display, 0);
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        const uint64_t before = hash_world(w);
        leave_by(
            out, [&] { show_formation_report(s(), 0, 0); },
            [&] { backend.script().move(activate.left + 10, activate.top + 5).click(plat::MouseButton::left); });
        leave_by(
            out, [&] { show_inventory_and_replacements(s()); },
            [&] { backend.script().move(rate.left + 10, rate.top + 5).click(plat::MouseButton::left); });
        EXPECT_EQ(hash_world(w), before);
        EXPECT_EQ(w.unsaved_changes, 0);
    }
    w.formations[0][0].orders = formations[0].orders;
}

}  // namespace

// The PBEM screens: the turn-end panel, a password entry and the playback screen, each left
// by Esc, a menu command, a resize and a window close.
#include "pbem_fixture.h"
#include "screens/playback_screen.h"
#include "world/world_hash.h"

namespace {

enum class Way { esc, command, resize, close };

class PbemHygieneTest : public PbemTest {
protected:
    // Leaves the screen that `open` shows by `way`; afterwards the back buffer (but after a
    // resize or a close), the view, the mode and, unless `changes_world`, the world are as
    // before.
    void leave_by(Way way, const std::function<void()>& open, bool changes_world = false)
    {
        World& w = world();
        const plat::Surface before = snapshot();
        const ViewSettings view = view_settings();
        const int view_mode = view_settings().map_view_mode;
        auto world_before = make_world();
        std::memcpy(static_cast<void*>(world_before.get()), &w, sizeof(World));
        switch (way) {
        case Way::esc: escape(); break;
        case Way::command:  // "About", which has no screen yet: nothing runs after the screen
            backend.queue().set_timer(91, 30, [this](uint32_t) {
                backend.queue().kill_timer(91);
                backend.queue().post(plat::msg::command, 40008);
            });
            break;
        case Way::resize: backend.script().after(30).resize(760, 560); break;
        case Way::close: backend.script().after(30).close(); break;
        }
        open();
        EXPECT_TRUE(backend.script_done());
        EXPECT_EQ(loop_state().dialog_open, 0);
        if (!changes_world) {
            EXPECT_EQ(first_differing_saved_item(*world_before, w), "");
        }
        EXPECT_EQ(view_settings().map_view_mode, view_mode);
        EXPECT_EQ(std::memcmp(view.view_origin, view_settings().view_origin, sizeof view.view_origin), 0);
        EXPECT_EQ(view.unit_visibility_view, view_settings().unit_visibility_view);
        EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
        if (way == Way::esc || way == Way::command) {
            EXPECT_EQ(snapshot().px, before.px);
        }
        drain();
        loop_state().quit_requested = 0;
        if (way == Way::resize) {
            backend.script().after(5).resize(800, 600);
            backend.pump();
            drain();
        }
        paint_screen(s);
    }
};

TEST_F(PbemHygieneTest, PasswordEntryAndPlaybackLeftEveryWay)
{
    World& w = world();
    w.session.is_pbem = 1;
    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[1], "Abc"));
    start_playback_turn(w);  // the opening positions of force 1's turn
    for (const Way way : {Way::esc, Way::command, Way::resize, Way::close}) {
        SCOPED_TRACE(int(way));
        {
            SCOPED_TRACE("the password entry");
            leave_by(way, [&] { EXPECT_EQ(ask_own_pbem_password(s, 1), 0); });
        }
        SCOPED_TRACE("the playback screen");
        leave_by(way, [&] { play_back_opponent_turn(s); });
    }
}

TEST_F(PbemHygieneTest, TheTurnEndPanelLeftEveryWay)
{
    World& w = world();
    for (const Way way : {Way::esc, Way::command, Way::resize, Way::close}) {
        SCOPED_TRACE(int(way));
        save_as("turn.PBL");
        const std::vector<unit_record> units(w.units, w.units + MAX_UNITS);
        // The turn end itself is the player's: the panel only shows it.
        leave_by(
            way, [&] { EXPECT_EQ(end_pbem_turn(s, 0), 1); }, true);
        EXPECT_EQ(std::memcmp(units.data(), w.units, sizeof(unit_record) * MAX_UNITS), 0);
        EXPECT_EQ(s.current_menu, "GAME_MENU");
    }
}

TEST_F(ScreenHygieneTest, TheGameFlowScreensLeftEveryWayChangeNothing)
{
    ShellServices shell_services(s());
    install_game_flow_screens();
    loop_state().nodelay_switch = 1;
    game_settings().program_mode = PROGRAM_MODE_GAME;
    std::filesystem::create_directories(s().dirs.game_directory + "/Scenarios");
    std::filesystem::copy_file(data_dir() + "/Scenarios/Border Crossing.SCE",
                               s().dirs.game_directory + "/Scenarios/Border Crossing.SCE");
    for (int i = 0; i < 20; ++i)
        add_news_line(w, ("Fighting near the ford, day " + std::to_string(i) + ".").c_str());
    set_field_text(w.header.briefing, "The river is the border.");
    w.header.complete = 2;
    for (int i = 0; i < 40; ++i)
        add_combat_message(s(), "The attack goes in, wave " + std::to_string(i) + ".");
    add_battle_loss(0, soft, 12, 0);
    add_battle_loss(1, soft, 9, 0);
    w.undo_available = w.unsaved_changes = 0;
    clear_status_lines(*s().display, 0);

    const plat::Point full = {(800 - 612) / 2, (600 - (33 * 9 + 72)) / 2};
    const plat::Point defender_losses = {full.x + 250 + 12, full.y + 33 * 9 + 72 - 37 + 12};
    const auto click_defender_losses = [&] {
        backend.script().after(5).move(defender_losses.x, defender_losses.y).click(plat::MouseButton::left);
    };
    struct Screen {
        const char* name;
        std::function<void()> open, inside;
        int escapes;
        bool rehover;
    };
    const Screen screens[] = {
        {"new game", [&] { choose_new_game_scenario(s()); }, {}, 0, false},
        {"game options", [&] { show_game_options(s(), 0); }, {}, 0, false},
        {"situation briefing", [&] { show_situation_briefing(s()); }, {}, 0, true},
        {"news", [&] { show_news_summary(s()); }, {}, 0, false},
        {"scenario briefing", [&] { show_scenario_briefing(s()); }, {}, 0, true},
        {"end of scenario", [&] { show_end_of_scenario(s()); }, {}, 0, false},
        {"full report", [&] { show_full_combat_report(s(), "Location 6,5"); }, {}, 0, false},
        {"loss report", [&] { show_loss_report(s(), 0, "Location 6,5"); }, {}, 0, false},
        // The loss report reached from the full report: one Esc leaves both.
        {"loss report from the full report", [&] { show_full_combat_report(s(), "Location 6,5"); },
         click_defender_losses, 1, false},
    };
    // The world as saved, but for what the map's drawing and hover keep in it (the unit the
    // panel shows, the counters' strength scale).
    const auto world_hash = [&] {
        auto c = make_world();
        *c = w;
        c->panel_unit = NO_UNIT;
        c->strength_display_scale = 0;
        return hash_world(*c);
    };
    const uint64_t world_before = world_hash();
    // The view options (not the layout a resize recomputes).
    const auto view_options = [] {
        const ViewSettings& v = view_settings();
        return std::vector<int32_t>{v.map_view_mode,       v.unit_visibility_view,
                                    v.supply_view,         v.formation_hilight_view,
                                    v.movement_paths_view, v.unit_bases_view,
                                    v.possession_view,     v.unit_icon_view,
                                    v.place_names_view,    v.grid_view,
                                    v.weather_view,        v.objectives_view,
                                    v.airfields_view,      v.ports_view};
    };
    const std::vector<int32_t> view_before = view_options();
    const ConfigRecord config_before = settings_as_saved(s());
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(screen.name) + " " + std::to_string(int(out)));
            leave_by(out, screen.open, screen.inside, screen.escapes, screen.rehover);
            EXPECT_EQ(world_hash(), world_before);
            EXPECT_EQ(s().current_menu, "ENTRY_MENU");
            if (out == Out::command)
                run_command(s(), 40048);  // the grid the command turned on goes off again
            EXPECT_EQ(view_options(), view_before);
            ConfigRecord config = settings_as_saved(s());  // the window's placement apart
            config.main_window_placement = config_before.main_window_placement;
            EXPECT_EQ(std::memcmp(&config, &config_before, sizeof config_before), 0);
        }
    }
    clear_registered_handlers();
    screen_decisions() = ScreenDecisions{};
    clear_combat_messages();
    clear_battle_losses();
    loop_state().nodelay_switch = 0;
}

}  // namespace
