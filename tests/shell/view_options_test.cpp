/*
 * Checks the view options from the menu command through to the stored setting, the notes posted
 * and the menu's check marks. Tests set the program mode and its menu together, run a command or a
 * sync, and then look up the items in the window's current menu. Boxes are answered by keys
 * scripted on the backend before the call that opens them, and save dialogs by answers queued on
 * the services. The view and game settings are shared state, so each test sets the values it
 * depends on.
 */
#include <gtest/gtest.h>

#include "platform/menu.h"
#include "shell/message_box.h"
#include "shell/terrain_tiles.h"
#include "shell/view_options.h"
#include "shell_fixture.h"

namespace {

struct ViewOptionsTest : ShellTest {
    void SetUp() override { bring_up(); }
    // The item is looked up on each call because set_mode_menu gives the window another menu.
    const plat::MenuItem* item(uint32_t id) { return plat::find_item(window_menu(s), id); }
};

TEST_F(ViewOptionsTest, SyncMenuChecksTheGroupsOfTheModeAndGreysWhatIsUnavailable)
{
    view_settings().grid_view = 1;
    view_settings().weather_view = 1;  // a value outside the group checks nothing
    s.config.background_sound_mode = 2;
    // Modes 0, 1 and 3 are play, editor and deployment. Their menus share the first four items
    // checked here; the weather items and 40079 are looked at in play only.
    for (int mode : {0, 1, 3}) {
        game_settings().program_mode = mode;
        set_mode_menu(s, mode == 0 ? "GAME_MENU" : mode == 1 ? "EDITOR_MENU" : "DEPLOYMENT_MENU");
        sync_menu(s, window_menu(s), 0, 1);
        EXPECT_TRUE(item(40047)->checked) << mode;
        EXPECT_FALSE(item(40048)->checked);
        EXPECT_TRUE(item(40089)->checked);
        EXPECT_TRUE(item(40064)->checked);
        if (mode == 0) {
            EXPECT_FALSE(item(40075)->checked);
            EXPECT_FALSE(item(40076)->checked);
            EXPECT_TRUE(item(40072)->checked);
            EXPECT_FALSE(item(40079)->greyed);
        }
    }
    s.world->game_over = 1;
    // The loop ended in deployment mode, so the mode and the menu both go back to play before the
    // finished game is checked.
    game_settings().program_mode = 0;
    set_mode_menu(s, "GAME_MENU");
    sync_menu(s, window_menu(s), 0, 1);
    EXPECT_TRUE(item(40079)->greyed);

    // Without sound devices the Background entries are greyed; the start screen keeps its Sound menu.
    s.config.background_sound_mode = 5;
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    set_mode_menu(s, "ENTRY_MENU");
    sync_menu(s, window_menu(s), 1, 0);
    // Greyed entries must also lose their check mark, while 40091, just after them, stays usable
    // and checked.
    for (uint32_t id = 40087; id <= 40090; ++id) {
        EXPECT_TRUE(item(id)->greyed) << id;
        EXPECT_FALSE(item(id)->checked);
    }
    EXPECT_FALSE(item(40091)->greyed);
    EXPECT_TRUE(item(40091)->checked);
}

TEST_F(ViewOptionsTest, SettersStoreRedrawAndSyncOnlyOnAChange)
{
    game_settings().program_mode = PROGRAM_MODE_GAME;
    set_mode_menu(s, "GAME_MENU");
    struct Case {
        uint32_t command;
        std::vector<Notification> notes;
    };
    // The notes are compared in order, so a wait box must come before the refresh it covers. The
    // last command posts nothing, yet its item must still be checked.
    const Case cases[] = {
        {40047, {PleaseWaitBox{1}, RefreshMapView{MAP_FILTER_ALL}}},
        {40043, {RefreshMapView{MAP_FILTER_UNITS}}},
        {40046, {RefreshMapView{MAP_FILTER_CURRENT_FORCE}}},
        {40196, {RefreshMapView{MAP_FILTER_UNITS}, RefreshMicroview{}}},
        {40075, {PleaseWaitBox{1}, RefreshMapView{MAP_FILTER_ALL}, RefreshMicroview{}}},
        {40060, {}},
    };
    for (const Case& c : cases) {
        svc.clear();
        run_command(s, c.command);
        EXPECT_EQ(svc.notes, c.notes) << c.command;
        EXPECT_TRUE(item(c.command)->checked) << c.command;
        svc.clear();
        // Counted after the first run, so that only presents made by the repeated command would
        // show.
        const size_t presents = backend.presents().size();
        run_command(s, c.command);  // already set
        EXPECT_TRUE(svc.notes.empty()) << c.command;
        EXPECT_EQ(backend.presents().size(), presents);
    }
    EXPECT_EQ(view_settings().grid_view, 1);
    EXPECT_EQ(view_settings().unit_visibility_view, 0);
    EXPECT_EQ(view_settings().weather_view, 2);
}

TEST_F(ViewOptionsTest, MapViewModeKeepsItsMetricsAndRebuildsTheSmall3dIconsOnlyWhenEnteringOrLeavingIt)
{
    struct Case {
        int from, to;
        bool rebuild;
    };
    // The small 3D icons belong to mode 3, so a rebuild is due when exactly one of the two modes
    // is 3; going from 3 to 3 needs none.
    const Case cases[] = {{0, 1, false}, {1, 3, true}, {3, 2, true}, {2, 0, false}, {3, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(map_view_change_rebuilds_3d_icons(c.from, c.to), c.rebuild) << c.from << c.to;
    for (int mode : {1, 3, 2, 0}) {
        set_map_view_mode(s, mode, 0, 0);
        EXPECT_EQ(view_settings().map_view_mode, mode);
        EXPECT_EQ(view_settings().map_view_mode, mode);
        EXPECT_EQ(view_settings().hex_column_pitch, view_metrics_of(mode).column_step);
        // The number of columns must follow the pitch of the new mode, rounded down to whole
        // columns.
        EXPECT_EQ(s.layout.view_columns, s.layout.map_area.width() / view_metrics_of(mode).column_step);
    }
    // The same mode changes nothing unless forced.
    view_settings().hex_column_pitch = 1;
    set_map_view_mode(s, 0, 0, 0);
    EXPECT_EQ(view_settings().hex_column_pitch, 1);
    set_map_view_mode(s, 0, 0, 1);
    EXPECT_EQ(view_settings().hex_column_pitch, view_metrics_of(0).column_step);
}

TEST_F(ViewOptionsTest, ConfirmLeaveAsksOnlyWithChangesAndGoesOnOnlyWhenTheSaveWasMade)
{
    struct Case {
        int mode, kind, undo;
        // Empty keys mean that no box is expected.
        std::string keys;
        std::string save_path;  // "" cancels the save dialog
        // 1 lets the caller go on, 0 keeps the player where they are.
        int want;
        int unsaved = 0;
    };
    const std::string saved = folder.path + "kept.SAL";
    const Case cases[] = {
        {1, LEAVE_GO_TO_EDITOR, 1, "", "-", 1},  // leaves no game: nothing asked
        {0, LEAVE_CLOSE, 0, "", "-", 1},          {0, LEAVE_CLOSE, 1, "1", "-", 0},
        {0, LEAVE_CLOSE, 1, "3", "-", 1},         {0, LEAVE_CLOSE, 1, "2", "", 0},  // a cancelled save does not leave
        {0, LEAVE_NEW_OR_OPEN, 1, "2", saved, 1},
        // An editor asks by its unsaved-changes mark, whatever the undo flag says.
        {1, LEAVE_CLOSE, 1, "", "-", 1, 0},       {1, LEAVE_CLOSE, 0, "1", "-", 0, 1},
    };
    for (const Case& c : cases) {
        game_settings().program_mode = c.mode;
        s.world->undo_available = c.undo;
        s.world->unsaved_changes = c.unsaved;
        // "-" queues no answer, as no save dialog should open in that case.
        if (c.save_path != "-")
            svc.answer_save_file(c.save_path);
        if (!c.keys.empty())
            backend.script().after(10).text(c.keys);
        EXPECT_EQ(confirm_leave(s, c.kind), c.want) << c.mode << c.kind << c.keys;
        // Keys left over would mean that the expected box never opened.
        EXPECT_TRUE(backend.script_done());
    }
    // Only the two cases that type 2 reach the save dialog, one cancelled and one given a path.
    EXPECT_EQ(svc.count_asked("choose_save_file"), 2);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

TEST_F(ViewOptionsTest, FirstForceMarksTheCurrentChoiceAndTintsChangeOnlyWhenChosen)
{
    // The name has 16 letters, and with its closing zero it fills all 17 bytes.
    std::snprintf(s.world->header.force_name[0], 17, "%s", "Sixteen Letters!");
    std::snprintf(s.world->header.force_name[1], 17, "%s", "Blue");
    s.world->header.first_force = 0;
    // The star goes after a short name but replaces the sixteenth letter of a full one, so a label
    // never grows past 16 characters.
    EXPECT_EQ(first_force_labels(*s.world), (std::array<std::string, 2>{"Sixteen Letters*", "Blue"}));
    backend.script().after(10).text("2");
    choose_first_force(s);
    EXPECT_EQ(s.world->header.first_force, 1);
    EXPECT_EQ(first_force_labels(*s.world), (std::array<std::string, 2>{"Sixteen Letters!", "Blue*"}));

    reset_icon_tints(s);
    backend.script().after(10).text("3");
    choose_icon_tints(s);  // Cancel
    // The reset gave the second force tint 1, and cancelling leaves it there.
    EXPECT_EQ(s.world->icon_tint[1], 1);
    // Two boxes follow each other: 2 picks the second force, then 4 picks the fourth colour,
    // stored as 3 because tints count from 0.
    backend.script().after(10).text("2").after(10).text("4");
    choose_icon_tints(s);
    EXPECT_EQ(s.world->icon_tint[1], 3);
    EXPECT_EQ(s.world->icon_tint[0], 0);
}

}  // namespace
