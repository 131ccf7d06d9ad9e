// The scenario text dump and the string dump: the samples and a small fixture against
// reviewed golden files, the dump of a new scenario, the bytes of the file, damaged records,
// the string dump's markers, and the menu command with its dialog and failures.
#include "editor/scenario_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/event_fields.h"
#include "editor_fixture.h"
#include "golden_files.h"
#include "platform/test_tools.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "test_environment.h"
#include "world/calendar.h"
#include "world/events.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world/stacks.h"

namespace {

using plat::testing::read_text;

// The samples and fixtures are dumped in the map editor's mode, whose menus offer the dump.
using ScenarioDumpTest = EditorWorldTest;

// The largest sample's dump is kept as its size, a hash and its first lines.
std::string digest(const std::string& dump)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : dump)
        h = (h ^ c) * 1099511628211ull;
    size_t lines = 0, head = 0;
    for (size_t i = 0; i < dump.size(); ++i)
        if (dump[i] == '\n' && ++lines == 200)
            head = i + 1;
    char top[160];
    std::snprintf(top, sizeof top, "bytes %zu, lines %zu, fnv-1a %016llx; the first 200 lines:\n", dump.size(), lines,
                  static_cast<unsigned long long>(h));
    return top + dump.substr(0, head);
}

// Every line ends with one LF; a CR only inside the stored briefing and outcome texts; no NUL.
void expect_lf_only(const World& w, std::string dump)
{
    EXPECT_EQ(dump.find('\0'), std::string::npos);
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.back(), '\n');
    const std::string_view texts[] = {field_text(w.header.briefing), field_text(w.header.outcome_text[0]),
                                      field_text(w.header.outcome_text[1]), field_text(w.header.outcome_text[2])};
    for (const std::string_view t : texts) {
        if (t.empty())
            continue;
        for (size_t at = dump.find(t); at != std::string::npos; at = dump.find(t))
            dump.erase(at, t.size());
    }
    EXPECT_EQ(dump.find('\r'), std::string::npos);
}

TEST_F(ScenarioDumpTest, EachSampleDumpsAsItsGoldenFile)
{
    for (const char* name : {"Border Crossing", "Harrow Gap", "Grand Campaign", "Kestrel Coast"}) {
        SCOPED_TRACE(name);
        const std::string path = data_dir() + "/Scenarios/" + name + ".SCE";
        ASSERT_EQ(load_scenario_path(w, path, 0), 1);
        remember_scenario_file_name(path);  // as the open dialog does
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        const std::string dump = format_scenario_dump(w, true);
        expect_lf_only(w, dump);
        if (std::string_view(name) == "Grand Campaign")
            expect_golden(digest(dump), std::string(name) + ".digest.TXT");
        else
            expect_golden(dump, std::string(name) + ".TXT");
    }
}

// A small scenario with every line form of the events, fronts, objectives and supply
// points with and without a place, units assigned and not, a stack of three, units that
// enter on a turn and on an event, and one left undeployed.
void build_fixture(World& w)
{
    reset_scenario(w);
    set_map_size(w, 19, 19);
    remember_scenario_file_name("Fixture.SCE");
    set_field_text(w.header.title, "Fixture");
    set_field_text(w.header.briefing, "First line.\r\nSecond line.\r\n");
    set_field_text(w.header.outcome_text[1], "The League holds.");
    set_field_text(w.forces[0].name, "River League");
    set_field_text(w.forces[1].name, "Hill Pact");
    w.forces[0].proficiency = 60;
    w.forces[1].supply = 80;
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
    w.calendar.last_turn = 19;
    w.place_names[0] = {4, 4, "Oakbridge"};
    w.place_names[1] = {12, 7, "Stonemere"};
    w.map_hexes[hex_index(4, 4)].set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
    w.map_hexes[hex_index(4, 4)].objective_value = 10;
    w.map_hexes[hex_index(9, 2)].objective_value = 5;
    w.supply_points[0][0] = {0, 4, 0};
    w.supply_points[1][3] = {12, 7, 0};
    w.supply_points[1][4] = {25, 7, 0};  // beyond the map: not listed

    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    const auto event = [&](int n, int trigger, int effect, const char* news) -> event_record& {
        event_record& e = w.events[n];
        e.trigger = trigger;
        e.effect = effect;
        e.state = EVENT_STATE_ARMED;
        set_field_text(e.news, news);
        return e;
    };
    event(0, EVENT_TRIGGER_TURN, EVENT_EFFECT_NEWS_ONLY, "The fixture begins.").turn = 0;
    event_record& occupy = event(1, EVENT_TRIGGER_FORCE1_OCCUPIES, EVENT_EFFECT_CHEMICALS1, "Oakbridge falls.");
    occupy.x = 4, occupy.y = 4, occupy.value = 2;
    event_record& delayed = event(2, EVENT_TRIGGER_FORCE2_WINNING, EVENT_EFFECT_CHEMICALS2, "");
    delayed.turn = 3, delayed.value = 15;
    event(3, EVENT_TRIGGER_EVENT_ACTIVATED, EVENT_EFFECT_NEWS_ONLY, "After the fall.").trigger_event = 1;
    event(4, EVENT_TRIGGER_EVENT_CANCELLED, EVENT_EFFECT_NEWS_ONLY, "Never.").trigger_event = NO_EVENT;
    event(5, EVENT_TRIGGER_TURN, EVENT_EFFECT_ACTIVATE_EVENT, "Wake event 4.").value = 3;
    event_record& chance = event(6, EVENT_TRIGGER_TURN, EVENT_EFFECT_COOL_FRONT, "A cold wind.");
    chance.turn = 4, chance.probability = 40, chance.variability = 3;
    event_record& range = event(7, EVENT_TRIGGER_FORCE1_ATTACKS, EVENT_EFFECT_COOL_FRONT, "Colder still.");
    range.turn = 2, range.variability = 2;
    event(8, EVENT_TRIGGER_TURN, EVENT_EFFECT_WARM_FRONT, "A thaw.").turn = 9;
    event_record& refugees = event(9, EVENT_TRIGGER_TURN, EVENT_EFFECT_REFUGEES2, "Roads fill.");
    refugees.x = 9, refugees.y = 2, refugees.value = 3;
    event(10, EVENT_TRIGGER_TURN, EVENT_EFFECT_WITHDRAW_UNIT, "The guard leaves.").value = 1;
    event(11, EVENT_TRIGGER_FORCE1_OCCUPIES, EVENT_EFFECT_WITHDRAW_UNIT, "Two claims on one value.").value = 1;
    event(12, EVENT_TRIGGER_NONE, EVENT_EFFECT_NONE, "Not defined: not listed.");
    event(13, EVENT_TRIGGER_FORCE2_ATTACKS, EVENT_EFFECT_NEWS_ONLY, "Some day.").variability = 3;

    const int rifle = 7;
    const auto unit = [&](int u, const char* name, int x, int y, uint32_t status) -> unit_record& {
        unit_record& r = w.units[u];
        set_field_text(r.name, name);
        r.equipment[0] = {uint32_t(rifle), 9, 12};
        r.size = 3;
        r.proficiency = 50, r.readiness = 70, r.supply = 90;
        r.status = status;
        if (x != NO_LOCATION) {
            EXPECT_EQ(place_unit_in_hex(w, x, y, u), 1) << name;
        }
        return r;
    };
    formation_record& f = w.formations[0][0];
    set_field_text(f.name, "1st Brigade");
    f.proficiency = 55, f.supply = 75, f.orders = FORMATION_ORDERS_ATTACK, f.emphasis = LOSS_EMPHASIS_IGNORE;
    f.objectives[0] = {4, 4, 10};
    f.objectives[1] = {9, 2, 5};
    for (int k = 0; k < 4; ++k)
        f.units[k] = k;
    unit(0, "1st Bn", 4, 4, UNIT_STATUS_DEFENDING).flags |= UNIT_FLAG_VETERAN;
    unit(1, "2nd Bn", 4, 4, UNIT_STATUS_DEFENDING);
    unit(2, "3rd Bn", 4, 4, UNIT_STATUS_DEFENDING);  // third in the stack
    unit_record& late = unit(3, "4th Bn", NO_LOCATION, 0, UNIT_STATUS_ENTRY_TURN);
    late.target_x = 4, late.target_y = 4, late.entry_turn = 5;
    unit(4, "Scouts", 6, 6, UNIT_STATUS_MOBILE);
    unit_record& called = unit(5, "Reserve", NO_LOCATION, 0, UNIT_STATUS_ENTRY_EVENT);
    called.target_x = 8, called.target_y = 8, called.entry_turn = 3;
    unit(6, "Stragglers", NO_LOCATION, 0, UNIT_STATUS_NOT_DEPLOYED);

    formation_record& g = w.formations[1][2];
    set_field_text(g.name, "Hill Guard");
    g.objectives[0] = {30, 30, 1};  // off the map: the warning, though the second is valid
    g.objectives[1] = {12, 7, 1};
    g.units[0] = 2000;
    g.units[1] = NO_UNIT;
    g.units[2] = 2001;
    unit(2000, "Guard A", 12, 7, UNIT_STATUS_ENTRENCHED);
    unit(2001, "Guard B", 13, 7, UNIT_STATUS_DEFENDING);
    w.replacements[1][rifle] = {4, 2, 0, 9, 6};
    w.replacements[1][rifle + 1] = {0, 0, 0, 999, 3};
}

TEST_F(ScenarioDumpTest, TheFixtureDumpsAsItsGoldenFile)
{
    build_fixture(w);
    const std::string dump = format_scenario_dump(w, true);
    expect_lf_only(w, dump);
    expect_golden(dump, "Fixture.TXT");
}

}  // namespace

namespace {

bool has_line(const std::string& dump, const std::string& line)
{
    return dump.find("\n" + line + "\n") != std::string::npos;
}

TEST_F(ScenarioDumpTest, ANewScenarioDumpsItsCriticalFindingsAndBothEmptyForces)
{
    reset_scenario(w);
    std::string dump = format_scenario_dump(w, false);
    EXPECT_TRUE(has_line(dump, "Caution: This scenario is not fully defined."));
    for (const char* m :
         {"Use Edit Forces to define force 1 units. (critical)", "Use Edit Forces to define force 2 units. (critical)",
          "Use Edit Deployment place force 1 supplies. (critical)",
          "Use Edit Deployment place force 2 supplies. (critical)", "  Caution: No supply points."})
        EXPECT_TRUE(has_line(dump, m)) << m;
    // Both force blocks, with nothing between their headings.
    for (int f = 0; f < 2; ++f) {
        const std::string name(field_text(w.forces[f].name));
        EXPECT_TRUE(has_line(dump, "Deployment:" + name + ".\n")) << name;
        EXPECT_NE(dump.find("Inventory and Replacements:" + name + ".\n\nDeployment:" + name + ".\n\n"),
                  std::string::npos);
    }
    EXPECT_EQ(dump.find("units at"), std::string::npos);
    EXPECT_EQ(dump.find("Unit:"), std::string::npos);
    EXPECT_EQ(dump.find("Formation:"), std::string::npos);
    EXPECT_EQ(dump.find("STRING DUMP"), std::string::npos);
    // A new scenario holds its five Turn events; without them the section says so.
    EXPECT_FALSE(has_line(dump, "  No events are defined."));
    for (int n = 0; n < EVENT_COUNT; ++n)
        reset_event(w, n);
    dump = format_scenario_dump(w, false);
    EXPECT_NE(dump.find("Events:\n  No events are defined.\n\nValued Objectives\n\nSupply Points:\n"),
              std::string::npos);
}

TEST_F(ScenarioDumpTest, DamagedRecordsPrintAQuestionMarkAndNeverReadPastATable)
{
    build_fixture(w);
    w.events[10].value = 4000;  // the withdrawn unit: none
    w.events[13].effect = EVENT_EFFECT_WITHDRAW_UNIT;
    w.events[13].value = -1;
    w.events[3].trigger_event = -7;
    w.formations[0][0].orders = 99;
    w.formations[0][0].emphasis = 7;
    w.formations[0][0].support_scope = 0x80000000u;
    w.units[4].size = -3;
    w.units[4].equipment[1] = {123456, 1, 1};                   // a type outside the table
    std::memset(w.units[6].name, 'x', sizeof w.units[6].name);  // unterminated
    set_field_text(w.events[0].news, "two\nlines");
    w.calendar.turn_length = 9;
    w.units[5].entry_turn = 70000;  // the event it waits on: none
    w.units[2].next_in_hex = 2;     // a stack that loops
    const std::string dump = format_scenario_dump(w, true);
    expect_lf_only(w, dump);
    for (const char* line : {"  Effect: Withdraw unit (?).", "  Trigger Event -6.", "    General Orders:?,?.",
                             "    Support Scope:?.", "      Size Equivalent:?, transport weight:9.", "      Unit:?",
                             "  Event: 1, ?", "  ?", "      Enters:8,8 event:70001. ?"})
        EXPECT_TRUE(has_line(dump, line)) << line;
    EXPECT_EQ(dump.find("Withdraw unit (Invalid"), std::string::npos);
    // The looping stack stops at ten lines.
    const size_t at = dump.find("units at x=4,y=4:\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(dump.find("\n          River League 1st Brigade, 3rd Bn\nunits at", at), std::string::npos);
}

TEST_F(ScenarioDumpTest, TheStringDumpsMarkers)
{
    build_fixture(w);
    std::string out;
    write_string_dump(w, out);
    // The briefing ends with a line end, outcome 1 runs into its end marker, empty texts have
    // only their start marker, and an event without news keeps its number.
    EXPECT_NE(out.find("$$$ SCENARIO BRIEFING\nFirst line.\r\nSecond line.\r\n$$$ END SCENARIO BRIEFING\n"),
              std::string::npos);
    EXPECT_NE(out.find("$$$ SCENARIO OUTCOME TEXT 0\n$$$ SCENARIO OUTCOME TEXT 1\nThe League holds.$$$ END SCENARIO "
                       "OUTCOME TEXT\n$$$ SCENARIO OUTCOME TEXT 2\n\n$$$ EVENTS NEWS STRINGS:\n"),
              std::string::npos);
    EXPECT_NE(out.find("\nEvent: 3, \n"), std::string::npos);
    w.header.briefing[0] = 0;
    out.clear();
    write_string_dump(w, out);
    EXPECT_NE(out.find("$$$ SCENARIO BRIEFING\n$$$ SCENARIO OUTCOME TEXT 0\n"), std::string::npos);
    EXPECT_EQ(out.find("END SCENARIO BRIEFING"), std::string::npos);
    // A unit without equipment and a formation without a live unit are left out.
    for (equipment_slot& e : w.units[2001].equipment)
        e = {};
    w.units[2000].equipment[0] = {};
    out.clear();
    write_string_dump(w, out);
    EXPECT_NE(out.find("$$$ FORCE NAME\nHill Pact\n$$$ UNITS\n$$$ FORMATIONS\n$$$ END FORMATIONS AND UNITS\n"),
              std::string::npos);
}

// The menu command in the shell: its dialog, the file, and what it says when it cannot.
class DumpCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        build_fixture(*s.world);
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        install_scenario_dump();
    }
    void run()
    {
        backend.queue().post(plat::msg::command, 40028);
        drain();
    }
};

TEST_F(DumpCommandTest, TheDialogOffersTheSanitisedTitleAndTheFileIsWrittenWhole)
{
    set_field_text(s.world->header.title, "../Up\x01/Over");
    const std::string path = folder.path + "dump.TXT";
    svc.answer_save_file(path);
    const auto cwd = std::filesystem::current_path();
    run();
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    ASSERT_EQ(svc.dialog_requests.size(), 1u);
    const FileDialogRequest& r = svc.dialog_requests[0];
    EXPECT_EQ(r.proposed_name, ".._Up__Over.TXT");
    EXPECT_EQ(r.initial_folder, "SCENARIOS");
    EXPECT_EQ(r.filter_pattern, "*.TXT");
    EXPECT_EQ(r.title, "Dump Scenario");
    EXPECT_EQ(read_text(path), format_scenario_dump(*s.world, false));
    // With the "stringdump" switch the string dump follows.
    s.switches.stringdump_switch = 1;
    svc.answer_save_file(path);
    run();
    EXPECT_EQ(read_text(path), format_scenario_dump(*s.world, true));
}

TEST_F(DumpCommandTest, ACancelledDialogAndAFileThatCannotBeWrittenAreTold)
{
    svc.answer_save_file("");
    run();
    EXPECT_EQ(svc.count(ShowMessageLine{"Failed to get save file name.", 0}), 1);
    // A folder where the file should be: nothing written, the message line says so.
    const std::string taken = folder.path + "taken.TXT";
    std::filesystem::create_directories(taken);
    svc.answer_save_file(taken);
    run();
    EXPECT_EQ(svc.count(ShowMessageLine{"Failed to write the scenario dump.", 0}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    // The command belongs to the editor's menus.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    run();
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

// The map metafile is the editor's other output: its menu command is served too.
TEST_F(DumpCommandTest, TheMapMetafileCommandWritesThePicture)
{
    bring_up();
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    const std::string path = folder.path + "map.EMF";
    svc.answer_save_file(path);
    backend.queue().post(plat::msg::command, 40195);
    drain();
    ASSERT_EQ(svc.dialog_requests.size(), 1u);
    EXPECT_EQ(svc.dialog_requests[0].proposed_name, "Fixture.EMF");
    const std::string bytes = read_text(path);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\0\0\0", 4));  // the metafile's header record
    EXPECT_FALSE(is_later_command(40195));
}

}  // namespace
