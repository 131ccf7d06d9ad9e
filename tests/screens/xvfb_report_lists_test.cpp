// A player in the real program under Xvfb reads the reports of "Harrow Gap": the formation
// report from the unit panel's button, the next formation, then from the Reports menu the
// expected reinforcements, the inventory, the air briefing and the weather briefing, and
// from the Help menu the about box. The sample is given air units, reinforcements still to
// come and three weather zones first. Pictures of the screens are kept for review.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bmp.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "rules/turn.h"
#include "screens/formation_report.h"
#include "shell/control_panel.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/start_screen.h"
#include "shell/xvfb_session.h"
#include "test_environment.h"
#include "world/equipment.h"
#include "world/headless_services.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

using namespace xvfb_session;

constexpr plat::Size client{632, 434};

// The sample with a few of the first force's units turned into air units on a mission and
// a few waiting off the map for later turns, and the map in three weather zones.
bool prepare_sample(World& w, const std::string& to)
{
    if (load_scenario_path(w, data_dir() + "/Scenarios/Harrow Gap.SCE", SCENARIO_KIND_NEW_GAME) != 1)
        return false;
    int fighter = -1;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && fighter < 0; ++t)
        if (is_equipment_type_valid(t) && (equipment_types[t].flags & EQUIPMENT_FLAGS_AIRCRAFT) &&
            equipment_types[t].anti_air > 0)
            fighter = t;
    if (fighter < 0)
        return false;
    int changed = 0;
    for (int u = UNITS_PER_FORCE - 1; u >= 0 && changed < 10; --u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        unit_record& r = w.units[u];
        if (changed < 4) {
            r.icon = r.icon - r.icon % 128 + 40;  // an air unit's counter
            r.equipment[0].type = uint32_t(fighter);
            r.status = UNIT_STATUS_ENTRENCHED;
        } else {
            const int x = r.x, y = r.y;
            remove_unit_from_hex(w, u);
            r.status = UNIT_STATUS_ENTRY_TURN;
            r.entry_turn = 2 + changed;
            r.target_x = x;
            r.target_y = y;
        }
        ++changed;
    }
    w.environment.zone_first_row[0] = 26;
    w.environment.zone_first_row[1] = 53;
    return write_scenario_file_to(w, to, SCENARIO_KIND_NEW_GAME) == 1;
}

struct ReportListsUnderX : ::testing::Test, WindowUnderX {
    void SetUp() override
    {
        if (const std::string why = prepare(data_dir()); !why.empty())
            GTEST_SKIP() << why;
        std::filesystem::create_directories(game / "Scenarios");
    }
    bool click(plat::Point p)
    {
        const bool ok = click_at(p);
        settle(250);
        return ok;
    }
    void keep_shot(const std::string& name)
    {
        if (const auto s = client_shot(client))
            plat::write_png(*s, data_dir() + "/" + name + ".png");
    }
    // The w x h pixels of the client area at (x, y).
    std::optional<plat::Surface> client_area(int x, int y, int w, int h)
    {
        return screen_area(this->x.display(), game, left + x, top + menu_height + y, w, h);
    }
};

// Where the player finds things in a window of the program's size: the game screen of the
// prepared sample as a new game starts, laid out by the shell itself on the headless backend.
struct Layout {
    plat::Point formation_button;  // on the control panel
    plat::Point next_formation;    // in the formation report of the current formation
    plat::Rect report_title;       // the report's title strip
};

std::optional<Layout> game_screen_layout(const std::string& scenario)
{
    HeadlessServices quiet(false);
    install_services(&quiet);
    plat::HeadlessBackend backend(client, WindowUnderX::menu_height);
    plat::RecordingProcesses processes;
    Shell s(backend, processes);
    s.display->graphics_directory = data_dir() + "/graphics/";
    std::optional<Layout> out;
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    if (load_interface_bitmaps(*s.display) == 1 &&
        load_scenario_path(*s.world, scenario, SCENARIO_KIND_NEW_GAME) == 1) {
        relayout_window(s, 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        s.world->computer_player = COMPUTER_NEITHER;
        start_new_game(*s.world);
        World& w = *s.world;
        Layout l;
        l.formation_button = control_panel_button_position(s, 6);
        FormationReport report(s, w.current_force, w.current_formation);
        report.open();
        report.close_box();
        l.next_formation = report.button_origin(1);
        l.report_title = plat::Rect::xywh(report.st.x + 6, report.st.y + 2, report.st.w - 12, 14);
        out = l;
    }
    game_settings() = GameSettings{};
    install_services(nullptr);
    return out;
}

TEST_F(ReportListsUnderX, FormationReportNextFormationAndTheBriefingsFromTheMenus)
{
    const std::string scenario = game / "Scenarios/Harrow Gap.SCE";
    {
        HeadlessServices quiet(false);
        install_services(&quiet);
        auto w = make_world();
        const bool ok = prepare_sample(*w, scenario);
        install_services(nullptr);
        ASSERT_TRUE(ok);
    }
    const std::optional<Layout> l = game_screen_layout(scenario);
    ASSERT_TRUE(l);
    ASSERT_TRUE(start());
    // A new game of the sample (the selection's only file) from the start screen; "Begin",
    // and the situation briefing and news of the turn closed.
    const plat::Point b = start_button_origin(client);
    ASSERT_TRUE(then_wait([&] { return click({b.x + 12, b.y + 12}); }));
    ASSERT_TRUE(choose_new_game(0, client));
    ASSERT_TRUE(key("1"));
    ASSERT_TRUE(close_screens(client));

    // The formation report of the current unit's formation, then the next formation's.
    const plat::Point f = l->formation_button;
    ASSERT_TRUE(then_wait([&] { return click({f.x + 12, f.y + 12}); }));
    const plat::Rect t = l->report_title;
    const auto first_title = client_area(t.left, t.top, t.width(), t.height());
    ASSERT_TRUE(first_title);
    keep_shot("report_lists_formation");
    const plat::Point n = l->next_formation;
    ASSERT_TRUE(then_wait([&] { return click({n.x + 12, n.y + 12}); }));
    settle(300);
    const auto next_title = client_area(t.left, t.top, t.width(), t.height());
    ASSERT_TRUE(next_title);
    EXPECT_NE(next_title->px, first_title->px);  // another formation's name
    keep_shot("report_lists_next_formation");
    ASSERT_TRUE(then_wait([&] { return key("Escape"); }));

    // The Reports menu: expected reinforcements, inventory, air briefing, weather briefing.
    const struct {
        const char* item;
        const char* shot;
    } reports[] = {{"e", "report_lists_expected"},
                   {"i", "report_lists_inventory"},
                   {"a", "report_lists_air_briefing"},
                   {"w", "report_lists_weather"}};
    for (const auto& r : reports) {
        SCOPED_TRACE(r.item);
        ASSERT_TRUE(then_wait([&] { return key("alt+r") && key(r.item); }));
        keep_shot(r.shot);
        ASSERT_TRUE(then_wait([&] { return key("Escape"); }));
    }

    // Help, About: the product picture in its place.
    ASSERT_TRUE(then_wait([&] { return key("alt+h") && key("a"); }));
    keep_shot("report_lists_about");
    const plat::Point picture{(client.w - 420) / 2 + 82, (client.h - 346) / 2 + 30};
    const auto shown = client_area(picture.x, picture.y, 256, 80);
    ASSERT_TRUE(shown);
    const auto bytes = plat::testing::read_bytes(data_dir() + "/graphics/qen_about.bmp");
    const auto dib = plat::decode_bmp(bytes);
    ASSERT_TRUE(dib);
    const plat::Surface about = plat::dib_to_surface(*dib);
    int same = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 256; ++x)
            same += shown->at(x, y) == about.at(x, y);
    EXPECT_GT(same, 256 * 80 * 9 / 10);
    ASSERT_TRUE(then_wait([&] { return key("Escape"); }));
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

}  // namespace
