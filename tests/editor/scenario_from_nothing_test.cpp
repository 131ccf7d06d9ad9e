// A scenario built from nothing through the editor's commands, headless: a new scenario, its
// map bounded and painted, towns named, both forces' units made, named and valued in the
// force editor, deployed with their objectives, supply points and owners, the calendar and
// the environment set, events and briefings written; saved, loaded back and dumped (the dump
// equals its reviewed golden file), then played 20 turns by autoplay with the computer on
// both forces and no invariant finding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "editor/briefing_texts.h"
#include "editor/calendar_editor.h"
#include "editor/deployment_mode.h"
#include "editor/environment_editor.h"
#include "editor/event_fields.h"
#include "editor/event_list.h"
#include "editor/force_commands.h"
#include "editor/hex_operations.h"
#include "editor/map_boundaries.h"
#include "editor/scenario_dump.h"
#include "editor/tile_painting.h"
#include "editor/unit_commands.h"
#include "editor_fixture.h"
#include "golden_files.h"
#include "platform/test_tools.h"
#include "screens/unit_orders_popup.h"
#include "test_environment.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/reset.h"
#include "world/scenario_file.h"

namespace {

class ScenarioFromNothingTest : public EditorWorldTest {
protected:
    // Every command goes through the door and leaves a sound world.
    void done(bool applied, const char* what)
    {
        EXPECT_TRUE(applied) << what;
        const auto findings = check_world_invariants(w);
        EXPECT_TRUE(findings.empty()) << what << ": " << describe_findings(findings);
    }
    void draw(int mode, int tile, int x, int y, int fx = 0, int fy = 0)
    {
        const DrawResult r = draw_on_map(w, {.mode = mode, .tile = tile, .x = x, .y = y, .from_x = fx, .from_y = fy});
        done(r.edit.applied, "draw");
    }
};

using plat::testing::read_text;

TEST_F(ScenarioFromNothingTest, BuiltSavedLoadedDumpedAndPlayed)
{
    reset_scenario(w);
    remember_scenario_file_name("From Nothing.SCE");
    w.unsaved_changes = 0;
    // The map: 30 x 20 hexes of cropland with a wood, a river, a road between two towns.
    MapCheckReport report;
    done(set_map_boundaries(w, 29, 19, report).applied, "boundaries");
    draw(DRAW_FILL, TERRAIN_CROPLAND, 3, 3);
    draw(DRAW_BLOB, TERRAIN_FOREST, 15, 5);
    draw(DRAW_POINT, TERRAIN_RIVER, 12, 0);
    draw(DRAW_LINE, TERRAIN_RIVER, 12, 19, 12, 0);
    draw(DRAW_POINT, TERRAIN_URBAN, 5, 10);
    draw(DRAW_POINT, TERRAIN_URBAN, 24, 10);
    draw(DRAW_LINE, TERRAIN_ROAD, 24, 10, 5, 10);
    done(set_place_name(w, 5, 10, "Westmarch").applied, "place name");
    done(set_place_name(w, 24, 10, "Eastholm").applied, "place name");
    // The forces, named and valued in the force editor.
    done(rename_force(w, 0, "Westmarch Guard").applied, "force name");
    done(rename_force(w, 1, "Eastholm Levy").applied, "force name");
    done(set_force_value(w, 0, FORCE_VALUE_PROFICIENCY, 70).applied, "proficiency");
    done(set_force_value(w, 0, FORCE_VALUE_SUPPLY, 85).applied, "supply");
    done(set_force_value(w, 1, FORCE_VALUE_PROFICIENCY, 55).applied, "proficiency");
    done(set_force_value(w, 1, FORCE_VALUE_SUPPLY, 90).applied, "supply");
    // Two units a side in one formation each, made in the force editor's weapon list, named
    // and assigned there.
    const int foot = editor_test::foot_type();
    ASSERT_GE(foot, 0);
    const std::tuple<int, const char*, int, int> units[] = {{0, "Westmarch Rifles", 5, 10},
                                                            {1, "Westmarch Guards", 6, 10},
                                                            {2000, "Eastholm Militia", 24, 10},
                                                            {2001, "Eastholm Pikes", 23, 11}};
    for (const auto& [u, name, x, y] : units) {
        done(assign_equipment_to_unit(w, u, foot, 40).applied, "equipment");
        done(rename_unit(w, u, name).applied, "unit name");
    }
    done(set_unit_value(w, 1, UNIT_VALUE_PROFICIENCY, 80).applied, "unit proficiency");
    done(assign_unit_to_formation(w, 0, 0).applied, "formation");  // unit 0 and the free one behind it
    done(assign_unit_to_formation(w, 2000, 0).applied, "formation");
    done(rename_formation(w, 0, 0, "Road Column").applied, "formation name");
    done(rename_formation(w, 1, 0, "Town Watch").applied, "formation name");
    done(set_formation_value(w, 1, 0, UNIT_VALUE_SUPPLY, 60).applied, "formation supply");
    // Deployment: each unit placed by the right click, each formation's objective the other
    // town, a supply point in each force's town, the owners from the deployment.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    deployment_mode() = DEPLOY_PLACE_UNIT;
    for (const auto& [u, name, x, y] : units) {
        w.current_force = u < 2000 ? 0 : 1;
        w.current_unit = u;
        done(handle_map_hex_click(w, x, y, 1, {}) == 1 && w.units[u].x == x && w.units[u].y == y, name);
    }
    deployment_mode() = DEPLOY_PLACE_OBJECTIVE;
    w.current_formation = 0;
    for (const auto& [force, x, y] : {std::tuple{0, 24, 10}, std::tuple{1, 5, 10}}) {
        w.current_force = force;
        done(handle_map_hex_click(w, x, y, 1, {}) == 1, "objective");
    }
    deployment_mode() = DEPLOY_PLACE_SUPPLY;
    for (const auto& [force, x, y] : {std::tuple{0, 5, 10}, std::tuple{1, 24, 10}}) {
        w.current_force = force;
        done(handle_map_hex_click(w, x, y, 1, {}) == 1, "supply point");
    }
    deployment_mode() = DEPLOY_PLACE_UNIT;
    w.current_force = 0;
    done(auto_ownership(w).applied, "ownership");
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    // The calendar: half-day turns from the morning of 12 April 1944 to turn 30; the
    // environment: 25 km hexes in a southern climate with light precipitation.
    done(cycle_turn_length(w).applied, "turn length");
    done(set_calendar_start(w, 12, 4, 1944).applied, "start");
    done(set_last_turn(w, 30).applied, "last turn");
    done(cycle_environment_value(w, ENVIRONMENT_ROW_HEX_SCALE).applied, "hex scale");
    done(cycle_environment_value(w, ENVIRONMENT_ROW_CLIMATE).applied, "climate");
    done(cycle_environment_value(w, ENVIRONMENT_ROW_PRECIPITATION).applied, "precipitation");
    // Events: news on the third turn, and a warm front on the sixth with some variability.
    done(set_event_trigger(w, 5, EVENT_TRIGGER_TURN) == 1, "trigger");
    done(set_event_effect(w, 5, EVENT_EFFECT_NEWS_ONLY) == 1, "effect");
    done(set_event_field_entry(w, 5, EVENT_FIELD_TURN, 3) == 1, "turn");
    done(set_event_news(w, 5, "Rain on the road to Eastholm.") == 1, "news");
    done(set_event_trigger(w, 6, EVENT_TRIGGER_TURN) == 1, "trigger");
    done(set_event_effect(w, 6, EVENT_EFFECT_WARM_FRONT) == 1, "effect");
    done(set_event_field_entry(w, 6, EVENT_FIELD_TURN, 6) == 1, "turn");
    done(set_event_field_entry(w, 6, EVENT_FIELD_TURN_RANGE, 3) == 1, "variability");
    done(arm_events(w) >= 0, "arm");
    // The briefings, typed with their paragraphs.
    done(set_briefing_text(w, BRIEFING_TEXT_SCENARIO,
                           "Two towns on one road.\r\n\r\nHold Westmarch; take Eastholm before the rains.")
             .applied,
         "briefing");
    done(set_briefing_text(w, BRIEFING_TEXT_FORCE1_VICTORY, "The road is ours.").applied, "victory 1");
    done(set_briefing_text(w, BRIEFING_TEXT_FORCE2_VICTORY, "Eastholm stands.").applied, "victory 2");
    done(set_briefing_text(w, BRIEFING_TEXT_NO_VICTORY, "The rains end the campaign.").applied, "draw");
    EXPECT_EQ(w.unsaved_changes, 1);

    // Saved, loaded back, dumped.
    plat::testing::TempDir dir;
    const std::string path = dir / "From Nothing.SCE";
    ASSERT_EQ(write_scenario_file_to(w, path, 0), 1);
    auto back = make_world();
    ASSERT_EQ(load_scenario_path(*back, path, 0), 1);
    remember_scenario_file_name(path);
    const std::string dump = format_scenario_dump(*back, true);
    expect_golden(dump, "From Nothing.TXT");

    // Played 20 turns with the computer on both forces.
    const std::string command = "'" + data_dir() + "/../tools/autoplay' --seed 3 --turns 20 --mode computer '" + path +
                                "' > '" + (dir / "autoplay.out") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_text(dir / "autoplay.out");
    const std::string played = read_text(dir / "autoplay.out");
    EXPECT_NE(played.find("summary turns=20 "), std::string::npos) << played;
    EXPECT_NE(played.find(" findings=0 "), std::string::npos) << played;
}

}  // namespace
