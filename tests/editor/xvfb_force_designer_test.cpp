// A designer in the real program under Xvfb in the force editor, on "Border Crossing": a unit
// renamed, two of its equipment counts and its proficiency changed; and the commands of the
// lists and menus (a unit copied, a formation moved to the other force, a bulk value, a flag
// and colours picked and undone). Each time the scenario is saved and opened again: the
// changes stand in the file and in the reopened force editor, which is kept as a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "designer_window.h"
#include "editor/force_commands.h"
#include "editor/force_editor.h"
#include "editor/force_modify.h"
#include "editor/force_pickers.h"
#include "editor/unit_commands.h"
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
    // The force list's name and formation cells of a row.
    plat::Point force_row(int r, bool formation_cell) const
    {
        return at_frame(320 + 20 + (formation_cell ? 136 : 0), 44 + 17 * r + 8);
    }
    // A cell of a picker box, centred in the client area.
    plat::Point picker_cell(plat::Size box, plat::Rect cell) const
    {
        return {(client.w - box.w) / 2 + cell.left + cell.width() / 2,
                (client.h - box.h) / 2 + cell.top + cell.height() / 2};
    }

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
    ASSERT_TRUE(appears(saved));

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

// The commands of the menus and the lists: a unit copied, a formation cut from the first
// force's list and pasted into the second's, the second force's proficiency set, a flag and
// colours picked and undone, the scenario saved: the file holds what the same commands give
// a headless copy of the sample.
TEST_F(ForceDesignerUnderX, CopiesCutsAndPastesAcrossForcesSetsValuesPicksAndUndoes)
{
    const auto sample = load(game / "Scenarios/Border Crossing.SCE");
    ASSERT_TRUE(sample);
    // What the designer's steps give, by the same commands.
    HeadlessServices quiet(false);
    install_services(&quiet);
    auto want = make_world();
    *want = *sample;
    ForceEditorState st;
    World& v = *want;
    const int cut_row = 9, paste_row = 3, flag = 40, colours = 33, proficiency = 64;
    ASSERT_TRUE(duplicate_unit(v, 0));
    const int cut = get_unit_formation(v, cut_row);
    ASSERT_NE(cut, NO_FORMATION);
    ASSERT_TRUE(is_formation_undivided(v, 0, cut));
    v.current_force = 0;
    ASSERT_TRUE(cut_formation(v, st, cut));
    v.current_force = 1;
    const int target = get_unit_formation(v, 2000 + paste_row);
    ASSERT_NE(target, NO_FORMATION);
    ASSERT_TRUE(paste_formation(v, st, target, 2000 + paste_row));
    ASSERT_TRUE(adjust_unit_values(v, BulkScope::force, BulkValue::proficiency, BulkOperation::set, proficiency));
    ASSERT_TRUE(set_force_flag(v, 1, flag));
    apply_formation_sort(v);
    install_services(nullptr);

    ASSERT_TRUE(start());
    const plat::Point b = start_button_origin(client);
    ASSERT_TRUE(then_wait([&] { return click({b.x + 37 * 4 + 12, b.y + 12}); }));
    ASSERT_TRUE(open_forces("Border Crossing.SCE"));
    // The first unit copied; the force list; the formation of row 9 cut by a right click.
    ASSERT_TRUE(then_wait([&] { return click(unit_button(5)); }));
    ASSERT_TRUE(then_wait([&] { return click(list_button(342, 2)); }));
    ASSERT_TRUE(then_wait([&] { return click(force_row(cut_row, true), "3"); }));
    // The other force, and the formation pasted before the formation of its row 3.
    ASSERT_TRUE(then_wait([&] { return click(list_button(323, 5)); }));
    ASSERT_TRUE(then_wait([&] { return click(force_row(paste_row, true), "3"); }));
    // Force, Proficiency, Set Proficiency: Yes, then the number.
    ASSERT_TRUE(then_wait([&] { return key("alt+o") && key("Return") && key("e"); }));
    ASSERT_TRUE(then_wait([&] { return key("1"); }));
    ASSERT_TRUE(type_text(std::to_string(proficiency)));
    ASSERT_TRUE(then_wait([&] { return key("Return"); }));
    // A flag from the Force Data box, undone with 'z', and picked again.
    const auto pick_flag = [&] {
        return then_wait([&] { return click(list_button(323, 0)); }) && then_wait([&] { return key("1"); }) &&
               then_wait([&] { return click(picker_cell(FLAG_PICKER, flag_cell(flag))); });
    };
    ASSERT_TRUE(pick_flag());
    ASSERT_TRUE(then_wait([&] { return key("z"); }));
    ASSERT_TRUE(pick_flag());
    // Colours for the force's first unit, undone.
    ASSERT_TRUE(then_wait([&] { return click(at_frame(67 + 12, 46 + 12)); }));
    ASSERT_TRUE(then_wait([&] { return click(picker_cell(COLOUR_PICKER, colour_cell(colours))); }));
    ASSERT_TRUE(then_wait([&] { return key("z"); }));
    // Out to the map, and saved.
    ASSERT_TRUE(then_wait([&] { return click(list_button(323, 6)); }));
    const std::string saved = game / "Scenarios/Border Moves.SCE";
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("a"); }));
    ASSERT_TRUE(choose_file("Border Moves.SCE"));
    for (int i = 0; i < 50 && !std::filesystem::exists(saved); ++i)
        settle(100);
    ASSERT_TRUE(std::filesystem::exists(saved));

    const auto edited = load(saved);
    ASSERT_TRUE(edited);
    for (int u = 0; u < MAX_UNITS; ++u) {
        SCOPED_TRACE(u);
        ASSERT_STREQ(edited->units[u].name, want->units[u].name);
        ASSERT_EQ(edited->units[u].proficiency, want->units[u].proficiency);
        ASSERT_EQ(edited->units[u].x, want->units[u].x);
    }
    EXPECT_EQ(std::memcmp(edited->formations, want->formations, sizeof want->formations), 0);
    EXPECT_EQ(edited->forces[1].flag, flag);
    EXPECT_EQ(edited->units[2000].icon, want->units[2000].icon);  // the colours undone
    EXPECT_EQ(edited->units[2001].proficiency, proficiency);

    // Opened again: the second force's list with the pasted formation, kept as a picture.
    ASSERT_TRUE(open_forces("Border Moves.SCE"));
    ASSERT_TRUE(then_wait([&] { return click(list_button(323, 5)); }));
    move_to(force_row(paste_row, false));
    settle(500);
    keep_shot("force_editor_commands_designer");
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

}  // namespace
