// A designer in the real program under Xvfb edits a unit in the force editor: "Border
// Crossing" opened in the editor, "&Forces", the second formation and one of its units
// selected, the unit renamed, two of its equipment counts and its proficiency changed, the
// next unit stepped to, the editor left, the scenario saved and opened again: the changes
// stand in the file and in the reopened force editor, which is kept as a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "designer_window.h"
#include "editor/force_editor.h"
#include "platform/x_server.h"
#include "shell/start_screen.h"
#include "world/headless_services.h"
#include "world/loader.h"
#include "world/oob.h"

namespace {

struct ForceDesignerUnderX : ::testing::Test, DesignerWindow {
    void SetUp() override
    {
        if (const std::string why = prepare(data_dir()); !why.empty())
            GTEST_SKIP() << why;
        std::filesystem::create_directories(game / "Scenarios");
        std::filesystem::copy_file(data_dir() + "/Scenarios/Border Crossing.SCE", game / "Scenarios/Border Crossing.SCE");
    }

    static std::unique_ptr<World> load(const std::string& path)
    {
        HeadlessServices quiet(false);
        install_services(&quiet);
        auto w = make_world();
        const bool ok = load_scenario_path(*w, path, 0) == 1;
        install_services(nullptr);
        return ok ? std::move(w) : nullptr;
    }

    // Points of the force editor's frame, centred in the client area.
    const plat::Point o{(client.w - FORCE_EDITOR_WIDTH) / 2, (client.h - FORCE_EDITOR_HEIGHT) / 2};
    plat::Point at_frame(int x, int y) const { return {o.x + x, o.y + y}; }
    plat::Point unit_button(int i) const { return at_frame(30 + 37 * i + 12, 343 + 12); }
    plat::Point list_button(int first, int i) const { return at_frame(first + 37 * i + 12, 343 + 12); }
    plat::Point member_row(int r) const { return at_frame(320 + 68, 44 + 17 * r + 8); }
    plat::Point equipment_row(int r) const { return at_frame(26 + 27, 82 + 19 * r + 9); }
    plat::Point unit_name() const { return at_frame(91 + 68, 22 + 8); }

    // Opens the scenario in the editor, then "&Forces".
    bool open_forces(const std::string& file)
    {
        return then_wait([&] { return key("alt+f") && key("o"); }) && choose_file(file) &&
               then_wait([&] { return key("alt+g") && key("f"); });
    }
};

TEST_F(ForceDesignerUnderX, EditsAUnitSavesTheScenarioAndFindsItsChangesAgain)
{
    // The unit: the second member of the second formation, with two kinds of equipment.
    const auto sample = load(game / "Scenarios/Border Crossing.SCE");
    ASSERT_TRUE(sample);
    const formation_record& second = sample->formations[0][1];
    const int member = 1;
    const int unit = second.units[member];
    ASSERT_TRUE(is_unit_alive(*sample, unit, 0));
    ASSERT_NE(sample->units[unit].equipment[1].type, 0u);
    const unit_record before = sample->units[unit];

    ASSERT_TRUE(start());
    const plat::Point b = start_button_origin(client);
    ASSERT_TRUE(then_wait([&] { return click({b.x + 37 * 4 + 12, b.y + 12}); }));
    ASSERT_TRUE(open_forces("Border Crossing.SCE"));

    // The formation list, the next formation, and its member.
    ASSERT_TRUE(then_wait([&] { return click(list_button(342, 3)); }));
    ASSERT_TRUE(then_wait([&] { return click(list_button(324, 1)); }));
    ASSERT_TRUE(then_wait([&] { return click(member_row(member)); }));
    // A new name, two equipment counts and the proficiency.
    ASSERT_TRUE(then_wait([&] { return click(unit_name()); }));
    ASSERT_TRUE(type_text("Ridge Lancers"));
    ASSERT_TRUE(then_wait([&] { return key("Return"); }));
    const int first_count = int(before.equipment[0].count) + 7, second_count = 1;
    ASSERT_TRUE(then_wait([&] { return click(equipment_row(0)); }));
    ASSERT_TRUE(type_text(std::to_string(first_count)));
    ASSERT_TRUE(then_wait([&] { return key("Return"); }));
    ASSERT_TRUE(then_wait([&] { return click(equipment_row(1)); }));
    ASSERT_TRUE(type_text(std::to_string(second_count)));
    ASSERT_TRUE(then_wait([&] { return key("Return"); }));
    ASSERT_TRUE(then_wait([&] { return click(unit_button(4)); }));
    ASSERT_TRUE(then_wait([&] { return key("3"); }));
    ASSERT_TRUE(type_text("77"));
    ASSERT_TRUE(then_wait([&] { return key("Return"); }));
    // The next unit, then out of the editor to the map and the scenario saved.
    ASSERT_TRUE(then_wait([&] { return click(unit_button(1)); }));
    ASSERT_TRUE(then_wait([&] { return click(list_button(324, 6)); }));
    const std::string saved = game / "Scenarios/Border Lancers.SCE";
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("a"); }));
    ASSERT_TRUE(choose_file("Border Lancers.SCE"));
    for (int i = 0; i < 50 && !std::filesystem::exists(saved); ++i)
        settle(100);
    ASSERT_TRUE(std::filesystem::exists(saved));

    const auto edited = load(saved);
    ASSERT_TRUE(edited);
    const unit_record& u = edited->units[unit];
    EXPECT_STREQ(u.name, "Ridge Lancers");
    EXPECT_EQ(u.proficiency, 77);
    // The heavier slot first: the counts stand whichever way the slots were sorted.
    int counts[2] = {0, 0};
    for (const equipment_slot& e : u.equipment) {
        if (e.type == before.equipment[0].type)
            counts[0] = int(e.count);
        if (e.type == before.equipment[1].type)
            counts[1] = int(e.count);
    }
    EXPECT_EQ(counts[0], first_count);
    EXPECT_EQ(counts[1], second_count);
    EXPECT_EQ(edited->formations[0][1].units[member], unit);

    // Opened again: the force editor shows the unit as it was left.
    ASSERT_TRUE(open_forces("Border Lancers.SCE"));
    ASSERT_TRUE(then_wait([&] { return click(list_button(324, 1)); }));
    ASSERT_TRUE(then_wait([&] { return click(member_row(member)); }));
    move_to(unit_name());
    settle(500);
    keep_shot("force_editor_designer");
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

}  // namespace
