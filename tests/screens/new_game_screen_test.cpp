// The new-game selection: the list over a folder of samples, damaged and oddly named files,
// the screen's result for every way out, and the play mode it leaves behind.
#include <filesystem>
#include <fstream>

#include "game_flow_fixture.h"
#include "screens/new_game_screen.h"
#include "world/loader.h"

namespace {

namespace fs = std::filesystem;

const std::string long_name = std::string(251, 'L') + ".SCE";  // 255 bytes, the longest a name gets

class NewGameScreenTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        scenarios = fs::path(s().dirs.game_directory) / "Scenarios";
        fs::create_directories(scenarios);
    }
    void add_sample(const std::string& name, const std::string& sample = "Harrow Gap.SCE")
    {
        fs::copy_file(data_dir() + "/Scenarios/" + sample, scenarios / name);
    }
    void add_bytes(const std::string& name, const std::string& bytes)
    {
        std::ofstream(scenarios / name, std::ios::binary) << bytes;
    }
    // Runs the screen with the player's steps; the path it gives.
    std::string choose(std::initializer_list<std::function<void()>> steps)
    {
        play(steps);
        const auto p = choose_new_game_scenario(s());
        return p ? p->string() : std::string();
    }
    plat::Point row(int k) const { return {o.x + 20 + 100, o.y + 40 + 19 * k + 8}; }
    plat::Point button(int x) const { return {o.x + x + 12, o.y + 344 + 12}; }
    plat::Point play_button() const { return button(324); }
    plat::Point mode_button() const { return button(250); }

    fs::path scenarios;
    plat::Point o = box(612, 412);
};

TEST_F(NewGameScreenTest, TheListSortsWithoutRegardToCaseAndListsDamagedFilesAsUnreadable)
{
    add_sample("Beta.SCE");
    add_sample("alpha.sce", "Border Crossing.SCE");
    add_sample("\xC3\x9C"
               "berfall \xE2\x9C\x93.Sce");  // "Überfall ✓": the tick is not in the code page
    add_sample(long_name);
    add_bytes("Damaged.SCE", std::string(2000, '\x7F'));
    add_bytes("Short.SCE", "VORL");
    add_bytes("notes.txt", "not a scenario");
    fs::create_directories(scenarios / "Folder.SCE");
    const auto list = build_scenario_list(scenarios);
    std::vector<std::string> names;
    for (const auto& e : list)
        names.push_back(e.file_name);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.sce", "Beta.SCE", "Damaged.SCE", long_name, "Short.SCE",
                                               "\xC3\x9C"
                                               "berfall \xE2\x9C\x93.Sce"}));
    EXPECT_EQ(list[2].magic_kind, SCENARIO_UNREADABLE);
    EXPECT_EQ(list[4].magic_kind, SCENARIO_UNREADABLE);
    EXPECT_EQ(list[0].magic_kind, 0);
    EXPECT_EQ(scenario_list_title(list[5].file_name), "\x9A"
                                                      "berfall ?");
    EXPECT_EQ(scenario_list_title(long_name).size(), 159u);
    EXPECT_EQ(scenario_list_title(".SCE"), "");
    EXPECT_TRUE(build_scenario_list(scenarios / "missing").empty());

    // The oddly named file is shown with "?" and still opens; the longest name gives its path.
    add_sample("XScenarios.SCE");
    const auto pick = [&](int k) {
        return choose({[&] { click(row(0)); }, [&, k] { click(row(k)); }, [&] { click(play_button()); }});
    };
    EXPECT_EQ(pick(6), (scenarios / "\xC3\x9C"
                                    "berfall \xE2\x9C\x93.Sce")
                           .string());
    EXPECT_EQ(load_scenario_path(w, pick(6), SCENARIO_KIND_SCENARIO), 1);
    const std::string longest = pick(3);
    EXPECT_EQ(longest, (scenarios / long_name).string());
    EXPECT_TRUE(fs::exists(longest));
    // An unreadable row cannot be chosen: the click beeps and the selection stays.
    const int beeps = backend.beeps();
    EXPECT_EQ(pick(2), (scenarios / "alpha.sce").string());
    EXPECT_EQ(backend.beeps(), beeps + 1);
}

TEST_F(NewGameScreenTest, OnlyPlayChoosesEveryOtherWayOutGivesNothing)
{
    add_sample("alpha.SCE");
    add_sample("XScenarios.SCE");
    const fs::path first = scenarios / "alpha.SCE";
    w.session.play_mode = PLAY_MODE_HOTSEAT;
    w.computer_player = COMPUTER_NEITHER;
    // The first entry is selected when the screen opens.
    EXPECT_EQ(choose({[&] { click(play_button()); }}), first.string());
    // Esc, Enter, cancel, a menu command and a resize, with "XScenarios.SCE" selected.
    const std::function<void()> outs[] = {
        [&] { type(plat::key::escape); },
        [&] { type(plat::key::enter); },
        [&] { click(button(287)); },
        [&] { backend.queue().post(plat::msg::command, 40047); },
        [&] { backend.script().after(5).resize(760, 560); },
    };
    int n = 0;
    for (const auto& out : outs) {
        SCOPED_TRACE(n++);
        // The play mode changed on the screen comes to nothing without play.
        EXPECT_EQ(choose({[&] { click(row(1)); }, [&] { click(mode_button()); }, out}), "");
        EXPECT_EQ(w.session.play_mode, PLAY_MODE_HOTSEAT);
        EXPECT_EQ(w.computer_player, COMPUTER_NEITHER);
        drain();
        if (backend.client_size().w != 800) {
            backend.script().after(5).resize(800, 600);
            backend.pump();
            drain();
        }
    }
    EXPECT_EQ(s().current_menu, "ENTRY_MENU");  // the selection's own menu bar went again

    // An empty folder: play gives nothing and beeps.
    fs::remove_all(scenarios);
    const int beeps = backend.beeps();
    EXPECT_EQ(choose({[&] { click(play_button()); }, [&] { type(plat::key::escape); }}), "");
    EXPECT_EQ(backend.beeps(), beeps + 1);
}

TEST_F(NewGameScreenTest, PlaySetsTheComputerPlayerOfTheModeShown)
{
    add_sample("complete.SCE");
    ASSERT_EQ(build_scenario_list(scenarios).at(0).magic_kind, 0);
    struct Case {
        int presses;  // of the play-mode button, from hotseat
        int mode, computer;
    } cases[] = {
        {0, PLAY_MODE_HOTSEAT, COMPUTER_NEITHER},        {1, PLAY_MODE_PBEM, COMPUTER_NEITHER},
        {2, PLAY_MODE_COMPUTER_FORCE1, COMPUTER_FORCE1}, {3, PLAY_MODE_COMPUTER_FORCE2, COMPUTER_FORCE2},
        {4, PLAY_MODE_COMPUTER_BOTH, COMPUTER_BOTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        w.session.play_mode = PLAY_MODE_HOTSEAT;
        w.computer_player = COMPUTER_FORCE2;  // set elsewhere (the Computer Player command)
        for (int i = 0; i < c.presses; ++i)
            at_time(30 + 30 * uint32_t(i), [&] { click(mode_button()); });
        // Play is clicked without the mouse ever resting on the play-mode button after its press.
        at_time(30 + 30 * uint32_t(c.presses), [&] { click(play_button()); });
        ASSERT_TRUE(choose_new_game_scenario(s()));
        EXPECT_EQ(w.session.play_mode, c.mode);
        EXPECT_EQ(w.computer_player, c.computer);
    }
}

TEST_F(NewGameScreenTest, AnIncompleteScenarioOffersOnlyTheTwoPlayerModes)
{
    scenario_header incomplete{};
    incomplete.complete = 0;
    scenario_header complete{};
    complete.complete = 2;
    EXPECT_EQ(next_play_mode(PLAY_MODE_HOTSEAT, incomplete), PLAY_MODE_PBEM);
    EXPECT_EQ(next_play_mode(PLAY_MODE_PBEM, incomplete), PLAY_MODE_HOTSEAT);
    EXPECT_EQ(next_play_mode(PLAY_MODE_COMPUTER_FORCE1, incomplete), PLAY_MODE_HOTSEAT);
    EXPECT_EQ(next_play_mode(PLAY_MODE_PBEM, complete), PLAY_MODE_COMPUTER_FORCE1);
    EXPECT_EQ(next_play_mode(PLAY_MODE_COMPUTER_BOTH, complete), PLAY_MODE_HOTSEAT);
    EXPECT_EQ(next_play_mode(0, complete), PLAY_MODE_COMPUTER_FORCE1);  // a damaged value starts over
}

TEST_F(NewGameScreenTest, TheListScrollsByRowOrPageButNeverPastTheLastFifteen)
{
    for (int i = 0; i < 20; ++i)
        add_sample("S" + std::to_string(100 + i) + ".SCE");
    // A right click pages down to the last 15; another moves no further. Then a left click
    // steps one row up: the first row shows S104, and choosing it gives that file.
    const std::string chosen = choose({[&] { hold(button(152), plat::MouseButton::right); },
                                       [&] { hold(button(152), plat::MouseButton::right); }, [&] { hold(button(115)); },
                                       [&] { click(row(0)); }, [&] { click(play_button()); }});
    EXPECT_EQ(chosen, (scenarios / "S104.SCE").string());
}

TEST_F(NewGameScreenTest, ALoadThatFailsAfterPlayLeavesThePlayModeAsItWas)
{
    // A file whose header and extension read but whose blocks are cut short.
    std::ifstream in(data_dir() + "/Scenarios/Harrow Gap.SCE", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    add_bytes("Cut.SCE", whole.substr(0, 40000));
    ASSERT_EQ(build_scenario_list(scenarios).at(0).magic_kind, 0);
    w.session.play_mode = PLAY_MODE_HOTSEAT;
    w.computer_player = COMPUTER_NEITHER;
    // PBEM, then the computer as the first force; play; "No" to the offer to update the file.
    play({[&] { click(mode_button()); }, [&] { click(mode_button()); }, [&] { click(play_button()); },
          [&] { backend.script().after(5).text("2"); }});
    EXPECT_EQ(load_scenario_file(w, SCENARIO_KIND_NEW_GAME), 0);
    EXPECT_EQ(w.session.play_mode, PLAY_MODE_HOTSEAT);
    EXPECT_EQ(w.computer_player, COMPUTER_NEITHER);
}

}  // namespace
