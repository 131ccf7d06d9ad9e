// An event made with the editor's commands, copied and sorted, saved, and played by the
// autoplay driver: the event engine fires it on its turn and the unit waiting on it arrives.
#include <cstdio>
#include <string>
#include <vector>

#include "editor/event_fields.h"
#include "editor/event_list.h"
#include "platform/test_tools.h"
#include "test_environment.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/stacks.h"
#include "world_fixture.h"

namespace {

class EventPlayTest : public WorldTest {};

// The trace lines autoplay prints after every force turn.
std::vector<std::string> autoplay_trace(const std::string& scenario, int turns)
{
    const std::string command = "'" + data_dir() + "/../tools/autoplay' --seed 7 --turns " + std::to_string(turns) +
                                " --mode pass --trace '" + scenario + "'";
    std::vector<std::string> lines;
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return lines;
    std::string line;
    for (int c; (c = std::fgetc(out)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (line.rfind("trace ", 0) == 0)
            lines.push_back(line);
        line.clear();
    }
    EXPECT_EQ(pclose(out), 0) << command;
    return lines;
}

TEST_F(EventPlayTest, AReinforcementEventMadeInTheEditorBringsItsUnitOnItsTurn)
{
    ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", 0), 1);
    // The first battalion waits off the map for event 10, on the hex it stood on.
    const int unit = 0;
    unit_record& u = w.units[unit];
    const int x = u.x, y = u.y;
    remove_unit_from_hex(w, unit);
    u.target_x = x;
    u.target_y = y;
    u.status = UNIT_STATUS_ENTRY_EVENT;
    u.entry_turn = 9;
    // Event 10: on turn 3, news only; then a copy, and the list sorted by trigger.
    ASSERT_EQ(set_event_trigger(w, 9, EVENT_TRIGGER_TURN), 1);
    ASSERT_EQ(set_event_effect(w, 9, EVENT_EFFECT_NEWS_ONLY), 1);
    ASSERT_EQ(set_event_field_entry(w, 9, EVENT_FIELD_TURN, 3), 1);
    ASSERT_EQ(set_event_news(w, 9, "Reinforcements arrive."), 1);
    ASSERT_EQ(copy_event(w, 9), 1);
    ASSERT_EQ(sort_events(w, 0), 1);
    EXPECT_EQ(u.entry_turn, 5);  // after the five events of the first turn
    EXPECT_EQ(std::string(w.events[5].news), "Reinforcements arrive.");
    arm_events(w);
    const auto findings = check_world_invariants(w);
    ASSERT_TRUE(findings.empty()) << describe_findings(findings);

    plat::testing::TempDir dir;
    const std::string path = dir / "Reinforced.SCE";
    ASSERT_EQ(write_scenario_file_to(w, path, 0), 1);
    const auto lines = autoplay_trace(path, 4);
    ASSERT_EQ(lines.size(), 8u);
    const std::string on_map = " " + std::to_string(unit) + "@" + std::to_string(x) + "," + std::to_string(y);
    for (const std::string& l : lines) {
        const bool arrived = l.rfind("trace turn=3", 0) == 0 || l.rfind("trace turn=4", 0) == 0;
        EXPECT_EQ(l.find(on_map) != std::string::npos, arrived) << l.substr(0, 40);
    }
}

}  // namespace
