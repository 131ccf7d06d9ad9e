// A designer in the real program under Xvfb: opens "Harrow Gap" in the editor, writes a
// reinforcement event in the events editor (trigger, effect, turn and news by clicks and
// prompts), copies it, sorts the list, saves, opens the saved scenario as a new game and
// plays to the event's turn: the unit waiting on the event arrives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "designer_window.h"
#include "editor/event_fields.h"
#include "editor/events_editor.h"
#include "platform/x_server.h"
#include "shell/start_screen.h"
#include "world/headless_services.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/stacks.h"

namespace {

using namespace xvfb_session;

constexpr int waiting_event = 9;  // event 10

struct DesignerUnderX : ::testing::Test, DesignerWindow {
    void SetUp() override
    {
        if (const std::string why = prepare(data_dir()); !why.empty())
            GTEST_SKIP() << why;
        std::filesystem::create_directories(game / "Scenarios");
    }

    // The sample with one battalion off the map, entering on its own hex when event 10
    // fires; the force editor would set that up, the events editor writes the event.
    bool prepare_sample()
    {
        HeadlessServices quiet(false);
        install_services(&quiet);
        auto w = make_world();
        bool ok = load_scenario_path(*w, data_dir() + "/Scenarios/Harrow Gap.SCE", 0) == 1;
        if (ok) {
            unit_record& u = w->units[unit];
            entry = {u.x, u.y};
            remove_unit_from_hex(*w, unit);
            u.target_x = entry.x;
            u.target_y = entry.y;
            u.status = UNIT_STATUS_ENTRY_EVENT;
            u.entry_turn = waiting_event;
            ok = !is_event_defined(*w, waiting_event) &&
                 write_scenario_file_to(*w, game / "Scenarios/Harrow Gap.SCE", 0) == 1;
        }
        install_services(nullptr);
        return ok;
    }

    // The current turn of the automatic save of the new turn, -1 while there is none.
    int autosave_turn(World& into)
    {
        const std::string path = game / "Saves/auto.sal";
        if (!std::filesystem::exists(path))
            return -1;
        HeadlessServices quiet(false);
        install_services(&quiet);
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        const int loaded = load_scenario_path(into, path, SCENARIO_KIND_SAVED_GAME);
        install_services(nullptr);
        return loaded == 1 ? into.current_turn() : -1;
    }

    const int unit = 0;
    plat::Point entry;
};

TEST_F(DesignerUnderX, WritesAReinforcementEventCopiesSortsSavesAndPlaysToItsTurn)
{
    ASSERT_TRUE(prepare_sample());
    ASSERT_TRUE(start());
    // The editor from the start screen, and the sample opened in it.
    const plat::Point b = start_button_origin(client);
    ASSERT_TRUE(then_wait([&] { return click({b.x + 37 * 4 + 12, b.y + 12}); }));
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("o"); }));
    ASSERT_TRUE(choose_file("Harrow Gap.SCE"));
    // Scenario, Events.
    ASSERT_TRUE(then_wait([&] { return key("alt+s") && key("v"); }));

    const plat::Point o = events_editor_origin(client);
    const auto centre = [](plat::Rect r) { return plat::Point{r.left + r.width() / 2, r.top + r.height() / 2}; };
    const auto field = [&](int f) { return centre(event_field_rect(o, 0, f)); };
    const plat::Point forward = events_editor_button_origin(o, EVENTS_BUTTON_FORWARD);
    // Three pages on with the right button: event 10 in the top panel.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(click({forward.x + 12, forward.y + 12}, "3"));
    // Trigger: three left clicks from "No trigger" to "Turn"; effect: eleven to "News only".
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(click(field(EVENT_FIELD_TRIGGER)));
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(click(field(EVENT_FIELD_EFFECT)));
    // The turn: the third; and the news.
    ASSERT_TRUE(then_wait([&] { return click(field(EVENT_FIELD_TURN)); }));
    ASSERT_TRUE(xdo({"key", "--repeat", "4", "--delay", "30", "BackSpace"}));
    ASSERT_TRUE(type_text("3"));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(then_wait([&] { return click(field(EVENT_FIELD_NEWS)); }));
    ASSERT_TRUE(type_text("Reinforcements cross at Harrow."));
    ASSERT_TRUE(key("Return"));
    move_to(field(EVENT_FIELD_TURN));
    settle(400);
    keep_shot("events_editor_designer");
    // A copy by a click beside the fields, then the sort by trigger.
    const plat::Rect panel = event_panel_rect(o, 0);
    ASSERT_TRUE(click({panel.left + 8, panel.top + 40}));
    const plat::Point sort = events_editor_button_origin(o, EVENTS_BUTTON_SORT_BY_TRIGGER);
    ASSERT_TRUE(click({sort.x + 12, sort.y + 12}));
    ASSERT_TRUE(then_wait([&] { return key("Escape"); }));

    // Saved under a name of its own.
    const std::string saved = game / "Scenarios/Harrow Reinforced.SCE";
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("a"); }));
    ASSERT_TRUE(choose_file("Harrow Reinforced.SCE"));
    ASSERT_TRUE(appears(saved));
    {
        HeadlessServices quiet(false);
        install_services(&quiet);
        auto w = make_world();
        ASSERT_EQ(load_scenario_path(*w, saved, 0), 1);
        install_services(nullptr);
        // The event and its copy sorted behind the five events of the first turn, and the
        // battalion waiting on the same event under its new number.
        for (int n : {5, 6}) {
            const event_record& e = w->events[n];
            EXPECT_EQ(e.trigger * 1000 + e.effect, EVENT_TRIGGER_TURN * 1000 + EVENT_EFFECT_NEWS_ONLY) << n;
            EXPECT_EQ(e.turn, 2) << n;
            EXPECT_EQ(e.state, EVENT_STATE_ARMED) << n;
            EXPECT_EQ(std::string(e.news), "Reinforcements cross at Harrow.") << n;
        }
        EXPECT_EQ(w->units[unit].entry_turn, 5);
        EXPECT_EQ(w->units[unit].status, UNIT_STATUS_ENTRY_EVENT);
    }

    // Go To Game with the saved scenario, the second of the new-game selection's list (after
    // Harrow Gap); "Begin", and the situation briefing and news of the turn closed.
    ASSERT_TRUE(then_wait([&] { return key("alt+g") && key("g"); }));
    ASSERT_TRUE(choose_new_game(1, client));
    ASSERT_TRUE(key("1"));
    ASSERT_TRUE(close_screens(client));
    // End Turn, "Yes", then "Begin" for the next force, until the third turn has begun.
    auto world = make_world();
    int turn = -1;
    for (int i = 0; i < 12 && turn < 2; ++i) {
        key("e");
        key("1");
        settle(1500);
        key("1");
        settle(500);
        turn = autosave_turn(*world);
        if (turn < 2)
            close_screens(client);
    }
    ASSERT_EQ(turn, 2);
    // The third turn: its boxes and screens closed, the battalion on the map.
    settle(1500);
    close_screens(client);
    keep_shot("events_editor_reinforcements");
    const unit_record& u = world->units[unit];
    EXPECT_NE(u.status, UNIT_STATUS_ENTRY_EVENT);
    EXPECT_EQ(u.x * 1000 + u.y, entry.x * 1000 + entry.y);
    EXPECT_TRUE(is_unit_alive(*world, unit, 1));
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

}  // namespace
