// A designer in the real program under Xvfb: opens "Border Crossing" in the editor, types a
// briefing of several paragraphs in the briefing dialog, dumps the scenario as text, saves
// the map metafile and the scenario, begins a new game of it and reads the briefing there;
// the saved scenario, the saved new game, the dump and the picture hold what was typed and
// drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "designer_window.h"
#include "editor/briefing_texts.h"
#include "platform/headless.h"
#include "platform/text_dialog.h"
#include "shell/start_screen.h"
#include "world/headless_services.h"
#include "world/loader.h"

namespace {

using namespace xvfb_session;

struct BriefingDesignerUnderX : ::testing::Test, DesignerWindow {
    void SetUp() override
    {
        if (const std::string why = prepare(data_dir()); !why.empty())
            GTEST_SKIP() << why;
        std::filesystem::create_directories(game / "Scenarios");
        std::filesystem::create_directories(game / "Saves");
        std::filesystem::copy_file(data_dir() + "/Scenarios/Border Crossing.SCE",
                                   game / "Scenarios/Border Crossing.SCE");
    }
};

TEST_F(BriefingDesignerUnderX, TypesABriefingDumpsTheScenarioSavesTheMapPictureAndReadsTheBriefingInANewGame)
{
    ASSERT_TRUE(start());
    const plat::Point b = start_button_origin(client);
    ASSERT_TRUE(then_wait([&] { return click_at({b.x + 37 * 4 + 12, b.y + 12}); }));
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("o"); }));
    ASSERT_TRUE(choose_file("Border Crossing.SCE"));

    // Scenario, Briefings, Scenario Briefing: two paragraphs typed in front of the text.
    ASSERT_TRUE(then_wait([&] { return key("alt+s") && key("r") && key("s"); }));
    plat::HeadlessBackend layout_backend(client, menu_height);
    plat::WidgetHost host(layout_backend);
    const plat::TextDialogLayout l = plat::text_dialog_layout(host, *plat::text_dialog_template("IDD_TEXTEDIT"));
    ASSERT_TRUE(click_at({l.edit.left + 20, l.edit.top + 8}));
    ASSERT_TRUE(key("ctrl+Home") && key("Home"));
    ASSERT_TRUE(type("Dawn at Haldern."));
    ASSERT_TRUE(key("Return") && key("Return"));
    ASSERT_TRUE(type("The bridges must stand."));
    ASSERT_TRUE(key("Return") && key("Return"));
    settle(400);
    keep_shot("briefing_dialog_designer");
    ASSERT_TRUE(then_wait([&] { return click_at({l.ok.left + l.ok.width() / 2, l.ok.top + l.ok.height() / 2}); }));

    // File, Dump Scenario As...: the name offered is the title's.
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("m"); }));
    ASSERT_TRUE(choose_file("Border Crossing.TXT"));
    const std::string dump_path = game / "Scenarios/Border Crossing.TXT";
    ASSERT_TRUE(appears(dump_path));
    // File, Create Map Metafile (the sixth item down).
    ASSERT_TRUE(key("alt+f"));
    ASSERT_TRUE(xdo({"key", "--delay", "80", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}));
    settle(500);
    ASSERT_TRUE(choose_file("Border Crossing.EMF"));
    const std::string picture_path = game / "Scenarios/Border Crossing.EMF";
    ASSERT_TRUE(appears(picture_path));
    // File, Save Scenario As...
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("a"); }));
    ASSERT_TRUE(choose_file("Briefed.SCE"));
    const std::string saved = game / "Scenarios/Briefed.SCE";
    ASSERT_TRUE(appears(saved));
    settle(500);
    // Go To Game with the saved scenario, the second of the new-game selection's list (after
    // Border Crossing); "Begin", the turn's screens closed; Reports, Scenario Briefing shows
    // the typed paragraphs. The new game saved as it stands.
    ASSERT_TRUE(then_wait([&] { return key("alt+g") && key("g"); }));
    ASSERT_TRUE(choose_new_game(1, client));
    ASSERT_TRUE(key("1"));
    ASSERT_TRUE(close_screens(client));
    ASSERT_TRUE(then_wait([&] { return key("alt+r") && key("b"); }));
    settle(500);
    keep_shot("briefing_viewer_designer");
    ASSERT_TRUE(close_screens(client));
    keep_shot("briefing_new_game");
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("a"); }));
    ASSERT_TRUE(choose_file("Briefed game.SAL"));
    const std::string game_saved = game / "Saves/Briefed game.SAL";
    ASSERT_TRUE(appears(game_saved));

    const std::string typed = "Dawn at Haldern.\r\n\r\nThe bridges must stand.\r\n\r\nThe river is the border.";
    for (const auto& [path, kind] : {std::pair{saved, 0}, std::pair{game_saved, int(SCENARIO_KIND_SAVED_GAME)}}) {
        SCOPED_TRACE(path);
        HeadlessServices quiet(false);
        install_services(&quiet);
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        auto w = make_world();
        const int loaded = load_scenario_path(*w, path, kind);
        install_services(nullptr);
        ASSERT_EQ(loaded, 1);
        EXPECT_EQ(std::string(get_briefing_text(*w, BRIEFING_TEXT_SCENARIO)).substr(0, typed.size()), typed);
    }
    const std::string dump = plat::testing::read_text(dump_path);
    EXPECT_EQ(dump.rfind("Scenario Information:Border Crossing.SCE\n", 0), 0u);
    EXPECT_NE(dump.find("  Scenario Briefing:\n\n" + typed), std::string::npos);
    const std::string picture = plat::testing::read_text(picture_path);
    ASSERT_GT(picture.size(), 1000u);
    EXPECT_EQ(picture.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

}  // namespace
