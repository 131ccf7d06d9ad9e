// The boxes with an exit button only: the air briefing's lines and loss factor, the weather
// briefing's zones, lines and the box it keeps to, the scenario properties' box and the about
// box's window size.
#include <bit>
#include <cstring>

#include "planning_dialog_fixture.h"
#include "rules/combat_support.h"
#include "screens/about_box.h"
#include "screens/air_reports.h"
#include "screens/scenario_properties.h"
#include "screens/weather_briefing.h"
#include "shell/bitmaps.h"
#include "world/completeness.h"
#include "world/world_hash.h"

namespace {

class BriefingBoxTest : public ScreenShellTest {
protected:
    void SetUp() override
    {
        ScreenShellTest::SetUp();
        enemy_air_loss_factor() = {};
    }
    void press_escape_at(uint32_t ms)
    {
        at_time(ms, [&] { backend.script().after(5).key_down(plat::key::escape).key_up(plat::key::escape); });
    }
    plat::Rect dialog_rect() const
    {
        int x = 0, y = 0, bw = 0, bh = 0;
        get_dialog_rect(*shell->display, x, y, bw, bh);
        return plat::Rect::xywh(x, y, bw, bh);
    }
};

// ---------------------------------------------------------------------------
// Air briefing
// ---------------------------------------------------------------------------

TEST_F(BriefingBoxTest, AirBriefingLinesAndTheInflatedEnemyLosses)
{
    w.aircraft_lost[0] = 0;
    w.aircraft_lost[1] = 3;
    w.theater_interdiction[0] = 12;
    w.theater_interdiction[1] = 0;
    const std::vector<std::string> lines = air_briefing_lines(w, 0, 3);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Aircraft Losses");
    EXPECT_EQ(lines[1], "No friendly aircraft have been destroyed this turn.");
    EXPECT_EQ(lines[2], "4 enemy aircraft have been destroyed this turn.");  // 3 x 3 / 2
    EXPECT_EQ(lines[4], "Our Theater Air Superiority strength is 0.");
    EXPECT_EQ(lines[7], "Our Theater Interdiction level is 12%");
    EXPECT_EQ(lines[8], "Enemy Theater Interdiction level is 0%");
    // Seen from the other force its losses are the friendly ones, ours are inflated.
    EXPECT_EQ(air_briefing_lines(w, 1, 5)[1], "3 friendly aircraft have been destroyed this turn.");
    EXPECT_EQ(air_briefing_lines(w, 1, 5)[2], "No enemy aircraft have been destroyed this turn.");
    EXPECT_TRUE(air_briefing_lines(w, 2, 3).empty());

    // The superiority strength in points of 200, rounded up.
    const int fighter_unit = add(2, AIR, {{fighter, 1}}, 4, 4);
    w.units[fighter_unit].status = UNIT_STATUS_ENTRENCHED;
    for (const int count : {1, 40, 400}) {
        w.units[fighter_unit].equipment[0].count = uint32_t(count);
        const int s = peek_air_superiority_strength(w, 0);
        EXPECT_EQ(air_briefing_lines(w, 0, 3)[4],
                  "Our Theater Air Superiority strength is " + std::to_string((s + 199) / 200) + ".");
    }
}

TEST_F(BriefingBoxTest, TheLossFactorStaysForTheTurnAndFromTheShowGenerator)
{
    seed_cosmetic_random(11);
    const int first = current_enemy_air_loss_factor(w);
    EXPECT_GE(first, 3);
    EXPECT_LE(first, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(current_enemy_air_loss_factor(w), first);
    // A new turn draws again: over a few turns every factor comes up.
    bool seen[6] = {};
    for (int t = 1; t <= 40; ++t) {
        w.calendar.current_turn = t;
        seen[current_enemy_air_loss_factor(w)] = true;
        EXPECT_EQ(current_enemy_air_loss_factor(w), enemy_air_loss_factor().factor);
    }
    EXPECT_TRUE(seen[3] && seen[4] && seen[5]);
}

TEST_F(BriefingBoxTest, OpeningTheAirBriefingChangesNothingOfTheGame)
{
    // Untried air units on a mission: the strengths are read without their proficiency roll.
    for (const int u : {2, 3}) {
        add(u, AIR, {{fighter, 10}}, 4, 4);
        w.units[u].status = UNIT_STATUS_ENTRENCHED;
    }
    add(2002, AIR, {{fighter, 10}}, 14, 4);
    w.units[2002].status = UNIT_STATUS_DEFENDING;
    const uint64_t before = hash_world(w);
    const runtime_random_position draws = save_runtime_random();
    const plat::Surface screen = snapshot();
    press_escape_at(30);
    show_air_briefing(s());
    EXPECT_EQ(hash_world(w), before);
    EXPECT_EQ(save_runtime_random(), draws);
    EXPECT_EQ(snapshot().px, screen.px);
    EXPECT_EQ(enemy_air_loss_factor().turn, w.current_turn());
}

// ---------------------------------------------------------------------------
// Weather briefing
// ---------------------------------------------------------------------------

TEST_F(BriefingBoxTest, WeatherZonesAndLines)
{
    w.environment.zone_first_row[0] = w.environment.zone_first_row[1] = NO_LOCATION;
    w.weather_zones[0] = {PRECIPITATION_NONE, 5, SKY_FAIR};
    w.current_fronts[0] = {8, FRONT_STEADY};
    w.next_fronts[0] = {8, FRONT_STEADY};
    w.precipitation_forecast[0] = PRECIPITATION_NONE;
    std::vector<WeatherBriefingLine> lines = weather_briefing_lines(w);
    ASSERT_EQ(lines.size(), 2u);  // one zone: no heading
    EXPECT_EQ(lines[0].text, "Weather: Fair,temperate,no precipitation.");
    EXPECT_EQ(lines[0].y, 23);
    EXPECT_EQ(lines[1].text, "Precipitation and cloud cover should remain unchanged next turn.");

    struct Forecast {
        int precipitation, forecast;
        const char* text;
    } const forecasts[] = {
        {PRECIPITATION_NONE, PRECIPITATION_NONE, "Precipitation and cloud cover should remain unchanged next turn."},
        {PRECIPITATION_OCCASIONAL, PRECIPITATION_LIGHT, "Precipitation and cloud cover should clear next turn."},
        {PRECIPITATION_OCCASIONAL, PRECIPITATION_NONE, "Precipitation and cloud cover should increase next turn."},
    };
    for (const Forecast& f : forecasts) {
        w.weather_zones[0].precipitation = f.precipitation;
        w.precipitation_forecast[0] = f.forecast;
        EXPECT_EQ(weather_briefing_lines(w)[1].text, f.text) << f.precipitation << " " << f.forecast;
    }

    // Two zones on a 20-row map: headings, the fronts of each, and a damaged value as "?".
    w.environment.zone_first_row[0] = 10;
    w.weather_zones[1] = {PRECIPITATION_MODERATE, 9, SKY_OVERCAST};
    w.current_fronts[1] = {4, FRONT_COOLING};
    w.next_fronts[1] = {4, FRONT_WARMING};
    lines = weather_briefing_lines(w);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, "Weather zone 1");
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(lines[3].text, "Weather zone 2");
    EXPECT_EQ(lines[3].y, 23 + 9 + 9 + 5 + 9);
    EXPECT_EQ(lines[4].text, "Weather: Overcast,?,moderate precipitation.");
    EXPECT_EQ(lines[5].text, "A weather front is bringing cooler weather.");
    EXPECT_EQ(lines[6].text, "A weather front will bring warmer weather.");
    w.weather_zones[1].temperature = 3;
    // A boundary below the map's last row leaves its zone out.
    w.environment.zone_first_row[0] = 20;
    EXPECT_EQ(weather_briefing_layout(w).last_zone, 0);
}

TEST_F(BriefingBoxTest, TheZoneMapShrinksToFitTheBox)
{
    struct Case {
        int max_x, max_y, zone2, zone3;
        int map_w, map_h, h;
    } const cases[] = {
        {19, 19, 999, 999, 38, 38, 155},      // 2 pixels per hex
        {150, 100, 40, 80, 300, 200, 399},    // with labels: exactly as wide as they allow
        {299, 299, 999, 999, 363, 363, 480},  // alone: as tall as the box allows
        {299, 299, 100, 200, 281, 281, 480},  // three zones: less room for the map
        {299, 50, 25, 999, 300, 50, 208},     // wide and low: the width decides
    };
    for (const Case& c : cases) {
        w.map_max_x = c.max_x;
        w.map_max_y = c.max_y;
        w.environment.zone_first_row[0] = c.zone2;
        w.environment.zone_first_row[1] = c.zone3;
        const WeatherBriefingLayout l = weather_briefing_layout(w);
        EXPECT_EQ(l.map_w, c.map_w) << c.max_x << "x" << c.max_y;
        EXPECT_EQ(l.map_h, c.map_h) << c.max_x << "x" << c.max_y;
        EXPECT_EQ(l.h, c.h) << c.max_x << "x" << c.max_y;
        EXPECT_LE(l.h, 480);
    }
}

TEST_F(BriefingBoxTest, TheWeatherBoxOfTheLargestMapDrawsOnlyInsideItself)
{
    w.map_max_x = w.map_max_y = 299;
    w.environment.zone_first_row[0] = 100;
    w.environment.zone_first_row[1] = 200;
    for (int x = 0; x < 300; x += 3)
        for (int y = 0; y < 300; ++y)
            at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX | HEXSIDE_ALL);
    const plat::Surface before = snapshot();
    draw_weather_briefing(s());
    const plat::Rect box = dialog_rect();
    EXPECT_LE(box.height(), 480);
    const plat::Rect status = s().display->status_panel_rect;
    const plat::Surface after = snapshot();
    int outside = 0;
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x)
            if (!box.contains({x, y}) && !status.contains({x, y}))
                outside += after.at(x, y) != before.at(x, y);
    EXPECT_EQ(outside, 0);
    // The map was drawn: the water columns show inside the box.
    int changed = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            changed += after.at(x, y) != before.at(x, y);
    EXPECT_GT(changed, box.width() * box.height() / 2);

    // Opened and left by Esc, the screen is as before, the view options too.
    paint_screen(s());
    const plat::Surface screen = snapshot();
    const ViewSettings view = view_settings();
    press_escape_at(30);
    show_weather_briefing(s());
    EXPECT_EQ(snapshot().px, screen.px);
    EXPECT_EQ(view_settings().unit_visibility_view, view.unit_visibility_view);
    EXPECT_EQ(view_settings().possession_view, view.possession_view);
}

// ---------------------------------------------------------------------------
// Scenario properties and the about box
// ---------------------------------------------------------------------------

TEST_F(BriefingBoxTest, ThePropertiesBoxGrowsWithItsFindings)
{
    const uint32_t mask = check_scenario_completeness(w);
    ASSERT_NE(mask, 0u);
    draw_scenario_properties(s());
    EXPECT_EQ(dialog_rect().height(), (std::popcount(mask) + 9) * 9);
    EXPECT_EQ(dialog_rect().width(), 612);
    // Each finding is one line: the box with the exit button and nothing else is 81 high.
    EXPECT_EQ(dialog_rect().height() - 9 * int(list_completeness_findings(mask).size()), 81);
}

TEST_F(BriefingBoxTest, TheAboutBoxNamesTheWindowsOuterSizeAfterAResize)
{
    backend.set_frame_size({16, 39});
    const auto last_line = [&] { return about_box_lines(backend.window().outer_size()).back(); };
    EXPECT_EQ(last_line(), "Current window size: 816,659.");  // 800 x 600, a 20-row menu strip, the frame
    backend.script().resize(700, 500);
    backend.pump();
    drain();
    EXPECT_EQ(last_line(), "Current window size: 716,559.");
    // Opened and closed by its exit button.
    paint_screen(s());
    const plat::Surface screen = snapshot();
    plat::Point exit{};
    at_time(30, [&] {
        exit = plat::Point{(700 - 420) / 2 + 197, (500 - 346) / 2 + 309};
        backend.script().move(exit.x + 5, exit.y + 5).click(plat::MouseButton::left);
    });
    show_about_box(s());
    EXPECT_EQ(snapshot().px, screen.px);
    EXPECT_EQ(backend.beeps(), 0);
}

}  // namespace
