/*
 * Exercises hex ownership, attack marks, formation objective lists and the re-entry point on a
 * small map. Objective data lives in two places, the value on the hex and the entries in each
 * formation's fixed-length list, and many checks are about keeping these in step. Results depend
 * on the global program mode, so tests that rely on it set it first. User input is scripted: an
 * answer is given to svc before the call that asks for it, and svc then holds the menus, boxes and
 * notifications to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world_fixture.h"

namespace {

// Gives the tests short access to hexes and objective lists in the shared world, plus builders for
// lists and formation members.
class OwnershipTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before w is changed. Coordinates then run from 0 to
        // 29, which is why the tests use 30 as the first value off the map.
        WorldTest::SetUp();
        w.map_max_x = 29;
        w.map_max_y = 29;
        reset_order_of_battle(w);
    }
    hex_cell& at(int x, int y) { return w.map_hexes[hex_index(x, y)]; }
    formation_objective* obj(int force, int n) { return w.formations[force][n].objectives; }
    // Overwrites the whole list, filling slots past the given entries with free ones, so nothing
    // from an earlier call in the same test remains.
    void set_list(int force, int n, std::vector<formation_objective> list)
    {
        for (int s = 0; s < FORMATION_OBJECTIVES; ++s)
            obj(force, n)[s] = s < int(list.size()) ? list[s] : formation_objective{NO_LOCATION, NO_LOCATION, 0};
    }
    // Collects just the x values of the first count slots. That is enough to show order and gaps,
    // since a free slot has x equal to NO_LOCATION.
    std::vector<int> xs(int force, int n, int count)
    {
        std::vector<int> v;
        for (int s = 0; s < count; ++s)
            v.push_back(obj(force, n)[s].x);
        return v;
    }
    // Puts a unit with some equipment into a formation slot. Without an x it stays unplaced; with
    // one it stands at (x, 3).
    void make_member(int force, int n, int slot, int unit, uint32_t status, int x = NO_LOCATION)
    {
        w.formations[force][n].units[slot] = unit;
        w.units[unit].equipment[0] = {1, 5, 5};
        w.units[unit].status = status;
        w.units[unit].x = x;
        w.units[unit].y = x == NO_LOCATION ? NO_LOCATION : 3;
    }
};

// Stands for a gap when placed between used entries.
constexpr formation_objective FREE{NO_LOCATION, NO_LOCATION, 0};

}  // namespace

TEST_F(OwnershipTest, SetHexOwnerInTheEditor)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    hex_cell& c = at(5, 5);
    c.entrenchment = 80;
    c.set_terrain(TERRAIN_RAIL, 0x09);
    c.interdiction = 7;
    EXPECT_EQ(set_hex_owner(w, 5, 5, 0), 0);  // already force 1's
    EXPECT_EQ(c.entrenchment, 80);
    EXPECT_EQ(set_hex_owner(w, 5, 5, 1), 1);
    EXPECT_EQ(get_hex_owner(w, 5, 5), 1);
    // A change of owner costs a quarter of the entrenchment: 80 becomes 60 here, and 40 becomes 30
    // in the play test.
    EXPECT_EQ(c.entrenchment, 60);
    EXPECT_EQ(c.terrain(TERRAIN_RAIL), 0x09);
    // In deployment mode the change is plain editing: it leaves no turn marks, keeps rail and
    // interdiction as they were and draws no random number.
    EXPECT_EQ(c.turn_marks, 0);
    EXPECT_EQ(c.interdiction, 7);
    EXPECT_EQ(runtime_random().draws, 0u);

    // Bad forces and hexes change nothing.
    for (int force : {2, -1, 999})
        EXPECT_EQ(set_hex_owner(w, 5, 5, force), 0);
    EXPECT_EQ(set_hex_owner(w, 30, 5, 0), 0);
    EXPECT_EQ(set_hex_owner(w, -1, 5, 1), 0);
    EXPECT_EQ(get_hex_owner(w, 5, 5), 1);
    EXPECT_EQ(get_hex_owner(w, 999, 999), 0);
}

TEST_F(OwnershipTest, SetHexOwnerInPlay)
{
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.theater_interdiction[0] = 33;
    w.theater_interdiction[1] = 12;
    struct Case {
        int rail_damage, has_rail, broken;
    };
    // Damage 100 breaks the rail, damage 0 spares it, and without rail there is nothing to break.
    for (Case k : {Case{100, 1, 1}, Case{0, 1, 0}, Case{100, 0, 0}}) {
        // A fresh cell belongs to force 0 again, so each case is a real capture by force 1.
        at(6, 6) = hex_cell{};
        at(6, 6).entrenchment = 40;
        if (k.has_rail)
            at(6, 6).set_terrain(TERRAIN_RAIL, 0x24);
        // The damage level is looked up by the force taking the hex, whereas the interdiction
        // checked below comes from the force losing it.
        w.rail_damage[1] = k.rail_damage;
        // The draw counter keeps running across cases, so each case compares against its own
        // starting value.
        uint64_t draws = runtime_random().draws;
        EXPECT_EQ(set_hex_owner(w, 6, 6, 1), 1);
        EXPECT_EQ(runtime_random().draws - draws, uint64_t(k.has_rail)) << "one draw only with rail";
        const hex_cell& c = at(6, 6);
        // Breaking moves the same direction bits, 0x24, from the rail layer to the broken rail
        // layer, so the hex never holds both.
        EXPECT_EQ(c.terrain(TERRAIN_BROKEN_RAIL), k.broken ? 0x24 : 0);
        EXPECT_EQ(c.terrain(TERRAIN_RAIL), k.has_rail && !k.broken ? 0x24 : 0);
        EXPECT_EQ(c.entrenchment, 30);
        EXPECT_EQ(is_hex_captured_this_turn(w, 6, 6), 1);
        EXPECT_EQ(c.interdiction, 33);  // the other force's
    }
    // A damaged value beyond the level's range is held at 75.
    w.theater_interdiction[1] = 300;
    EXPECT_EQ(set_hex_owner(w, 6, 6, 0), 1);
    EXPECT_EQ(at(6, 6).interdiction, 75);
    uint64_t draws = runtime_random().draws;
    EXPECT_EQ(set_hex_owner(w, 6, 6, 0), 0);
    EXPECT_EQ(runtime_random().draws, draws);
}

TEST_F(OwnershipTest, AttackMarks)
{
    EXPECT_EQ(mark_hex_attacked_by(w, 2, 2, 1), 1);
    EXPECT_EQ(has_force_attacked_hex(w, 2, 2, 1), 1);
    EXPECT_EQ(has_force_attacked_hex(w, 2, 2, 0), 0);
    // A force outside 0 and 1 still returns 1 on a valid hex but adds no mark, so only the earlier
    // mark of force 1 remains.
    EXPECT_EQ(mark_hex_attacked_by(w, 2, 2, 5), 1);
    EXPECT_EQ(at(2, 2).turn_marks, HEX_FOUGHT_F2);
    EXPECT_EQ(mark_hex_attacked_by(w, 2, 30, 0), 0);
    EXPECT_EQ(has_force_attacked_hex(w, 2, 2, 2), 0);
    EXPECT_EQ(is_hex_captured_this_turn(w, 2, 2), 0);
}

TEST_F(OwnershipTest, ObjectiveValuesAndLookups)
{
    at(4, 4).objective_value = 25;
    at(5, 5).objective_value = 30;
    at(5, 5).set_terrain(TERRAIN_SHALLOW_WATER, 0x3F);
    EXPECT_EQ(get_hex_objective_value(w, 4, 4), 25);
    // The hex stores 30, yet full shallow water makes its objective value read as 0.
    EXPECT_EQ(get_hex_objective_value(w, 5, 5), 0);
    EXPECT_EQ(get_hex_objective_value(w, 40, 4), 0);

    set_list(1, 7,
             {{1, 1, 0},
              {2, 2, 0},
              {3, 3, 0},
              {4, 4, 0},
              {6, 6, 0},
              {6, 6, 0},
              {6, 6, 0},
              {6, 6, 0},
              {6, 6, 0},
              {6, 6, 0},
              {4, 4, 0}});
    // Hex (4, 4) is listed in slots 3 and 10, and the highest slot wins. The value 39 means not
    // found, which is also the answer for a bad force or formation.
    EXPECT_EQ(find_formation_objective_slot(w, 4, 4, 1, 7), 10);
    EXPECT_EQ(find_formation_objective_slot(w, 9, 9, 1, 7), 39);
    EXPECT_EQ(find_formation_objective_slot(w, 999, 999, 1, 7), 39);  // free slots are no hex
    EXPECT_EQ(find_formation_objective_slot(w, 4, 4, 2, 7), 39);
    EXPECT_EQ(find_formation_objective_slot(w, 4, 4, 1, 400), 39);

    int force = -1, n = -1, slot = -1;
    find_objective_holder(w, 4, 4, force, n, slot);
    EXPECT_EQ(force, 1);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(slot, 10);
    // Force 0 takes precedence: its formation 399 is reported although formation 7 of force 1 also
    // lists the hex.
    set_list(0, 399, {{4, 4, 0}});
    find_objective_holder(w, 4, 4, force, n, slot);
    EXPECT_EQ(force, 0);
    EXPECT_EQ(n, 399);
    EXPECT_EQ(slot, 0);
    force = n = -1;
    find_objective_holder(w, 8, 8, force, n, slot);
    EXPECT_EQ(slot, 39);
    // A failed search sets the slot to 39 and leaves force untouched, so callers must test the
    // slot before using the other outputs.
    EXPECT_EQ(force, -1);

    game_settings().program_mode = PROGRAM_MODE_GAME;
    // In play the hex's own value decides: (4, 4) has 25, while (6, 6) is listed by a formation
    // but has no value. Deployment mode accepts the listing, and the map editor reports no
    // objective even for (4, 4).
    EXPECT_EQ(is_objective_hex(w, 4, 4), 1);
    EXPECT_EQ(is_objective_hex(w, 6, 6), 0);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(is_objective_hex(w, 6, 6), 1);
    EXPECT_EQ(is_objective_hex(w, 7, 7), 0);
    EXPECT_EQ(is_objective_hex(w, 999, 999), 0);
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(is_objective_hex(w, 4, 4), 0);
}

TEST_F(OwnershipTest, ObjectiveLists)
{
    const formation_objective A{1, 1, 5}, B{2, 2, 6}, C{3, 3, 7};
    set_list(0, 2, {A, FREE, B, FREE, C});
    EXPECT_EQ(has_objective_gap(w, 0, 2), 1);
    compact_objectives(w, 0, 2);
    // Used entries move forward and keep their order, so A, gap, B, gap, C becomes A, B, C with
    // the free slots behind them. Whole entries move, as the value of C in slot 2 shows.
    EXPECT_EQ(xs(0, 2, 4), (std::vector<int>{1, 2, 3, NO_LOCATION}));
    EXPECT_EQ(obj(0, 2)[2].value, 7);
    EXPECT_EQ(has_objective_gap(w, 0, 2), 0);

    insert_objective_slot(w, 0, 2, 1);
    // Inserting at slot 1 shifts B and C one place back and opens a gap for a new entry.
    EXPECT_EQ(xs(0, 2, 5), (std::vector<int>{1, NO_LOCATION, 2, 3, NO_LOCATION}));
    EXPECT_EQ(obj(0, 2)[1].y, 2);  // the cleared slot keeps the moved entry's y
    EXPECT_EQ(obj(0, 2)[1].value, 0);
    EXPECT_EQ(has_free_objective_slot(w, 0, 2, 0), 1);

    // A full list takes no insertion.
    for (int s = 0; s < FORMATION_OBJECTIVES; ++s)
        obj(1, 3)[s] = {s, s, s};
    // Moving entries back needs a free slot at the end; without one the last objective would be
    // lost, so the list stays as it is.
    EXPECT_EQ(has_free_objective_slot(w, 1, 3, 0), 0);
    insert_objective_slot(w, 1, 3, 0);
    EXPECT_EQ(obj(1, 3)[0].x, 0);
    EXPECT_EQ(obj(1, 3)[38].x, 38);
    insert_objective_slot(w, 0, 2, 39);
    insert_objective_slot(w, 0, 2, -1);
    // Slots 39 and -1 are out of range, so the gap opened at slot 1 is still there, alone.
    EXPECT_EQ(xs(0, 2, 4), (std::vector<int>{1, NO_LOCATION, 2, 3}));

    // Compacting every formation closes all gaps.
    set_list(1, 399, {FREE, FREE, C});
    compact_all_objectives(w);
    EXPECT_EQ(obj(1, 399)[0].x, 3);
    EXPECT_EQ(xs(0, 2, 4), (std::vector<int>{1, 2, 3, NO_LOCATION}));
}

TEST_F(OwnershipTest, FirstObjectiveSchedulesUnplacedMembers)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    at(7, 8).objective_value = 25;
    // Only unit 10 is both off the map and without an entry plan. Units 11 and 12 already wait for
    // a turn or an event, and unit 13 is placed, so these must keep their state.
    make_member(0, 4, 0, 10, UNIT_STATUS_NOT_DEPLOYED);
    make_member(0, 4, 1, 11, UNIT_STATUS_ENTRY_TURN);
    w.units[11].target_x = 1;
    w.units[11].entry_turn = 6;
    make_member(0, 4, 2, 12, UNIT_STATUS_ENTRY_EVENT);
    make_member(0, 4, 3, 13, UNIT_STATUS_NOT_DEPLOYED, 3);  // on the map
    w.formations[0][4].units[4] = 123456;                   // a damaged slot is skipped

    EXPECT_EQ(place_objective_at(w, 7, 8, 0, 4), 1);
    EXPECT_EQ(w.undo_available, 1);
    EXPECT_EQ(obj(0, 4)[0].x, 7);
    EXPECT_EQ(obj(0, 4)[0].y, 8);
    // The new entry copies the value already stored on the hex.
    EXPECT_EQ(obj(0, 4)[0].value, 25);
    EXPECT_EQ(w.units[10].status, UNIT_STATUS_ENTRY_TURN);
    // Entry turn 0 together with the objective as target schedules the unit to arrive at the new
    // objective.
    EXPECT_EQ(w.units[10].entry_turn, 0);
    EXPECT_EQ(w.units[10].target_x, 7);
    EXPECT_EQ(w.units[10].target_y, 8);
    EXPECT_EQ(w.units[11].target_x, 1);
    EXPECT_EQ(w.units[11].entry_turn, 6);
    EXPECT_EQ(w.units[12].status, UNIT_STATUS_ENTRY_EVENT);
    EXPECT_EQ(w.units[13].status, UNIT_STATUS_NOT_DEPLOYED);
    // Comparing the full list fixes the order too: the busy cursor goes on before the redraws and
    // off after them, and nothing else is sent.
    EXPECT_EQ(svc.notes, (std::vector<Notification>{BusyCursor{1}, RedrawHex{7, 8, 0, 0}, RefreshMicroview{},
                                                    RefreshStatusLines{}, BusyCursor{0}}));

    // A second objective goes to the next slot and schedules nobody.
    w.units[10].status = UNIT_STATUS_NOT_DEPLOYED;
    place_objective_at(w, 9, 9, 0, 4);
    EXPECT_EQ(obj(0, 4)[1].x, 9);
    EXPECT_EQ(w.units[10].status, UNIT_STATUS_NOT_DEPLOYED);
    // Off the map nothing is added.
    place_objective_at(w, 30, 9, 0, 4);
    EXPECT_EQ(obj(0, 4)[2].x, NO_LOCATION);
}

TEST_F(OwnershipTest, ObjectiveMenuActions)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    at(7, 8).objective_value = 25;
    set_list(1, 0, {{7, 8, 25}});

    // The hex is already in this formation's list, so placing an objective there opens the menu
    // instead of adding an entry. The answer must be queued before the call.
    svc.answer_popup(1);
    place_objective_at(w, 7, 8, 1, 0);
    // Sequencing is grayed because a list with a single entry in slot 0 has no gap to close.
    EXPECT_EQ(svc.popup_menus.back(), (std::vector<PopupMenuItem>{{"&Remove this objective", 1, false},
                                                                  {"&Insert an objective", 2, false},
                                                                  {"&Sequence objectives", 3, true},
                                                                  {"", 0, false},
                                                                  {"&Abort", 4, false}}));
    EXPECT_EQ(obj(1, 0)[0].x, NO_LOCATION);
    // The removed entry was the last one for this hex, so the value on the hex is cleared as well.
    EXPECT_EQ(at(7, 8).objective_value, 0);

    // With a second entry for the hex the value stays.
    at(7, 8).objective_value = 25;
    set_list(1, 0, {{7, 8, 25}, {3, 3, 0}, {7, 8, 25}});
    svc.answer_popup(1);
    place_objective_at(w, 7, 8, 1, 0);
    EXPECT_EQ(obj(1, 0)[2].x, NO_LOCATION);  // the highest slot goes
    EXPECT_EQ(at(7, 8).objective_value, 25);

    svc.answer_popup(2);
    place_objective_at(w, 3, 3, 1, 0);
    // The chosen hex (3, 3) sat in slot 1. Insertion opens the gap there and pushes that entry to
    // slot 2.
    EXPECT_EQ(xs(1, 0, 3), (std::vector<int>{7, NO_LOCATION, 3}));
    EXPECT_TRUE(svc.saw(RefreshMapView{MAP_FILTER_ALL}));

    svc.clear();
    svc.answer_popup(3);
    place_objective_at(w, 3, 3, 1, 0);
    EXPECT_FALSE(svc.popup_menus.back()[2].grayed);  // enabled with a gap
    // Sequencing closes the gap left by the insertion, giving 7, 3 and then a free slot.
    EXPECT_EQ(xs(1, 0, 3), (std::vector<int>{7, 3, NO_LOCATION}));

    // The abort item, a dismissed menu and an unknown number all leave the list unchanged.
    for (int choice : {4, 0, 77}) {
        svc.answer_popup(choice);
        place_objective_at(w, 3, 3, 1, 0);
        EXPECT_EQ(xs(1, 0, 3), (std::vector<int>{7, 3, NO_LOCATION}));
    }
    // A full list grays the insertion.
    for (int s = 0; s < FORMATION_OBJECTIVES; ++s)
        obj(0, 1)[s] = {1, s, 0};
    svc.clear();
    svc.answer_popup(0);
    EXPECT_EQ(show_objective_menu(w, 0, 1, 0), 0);
    EXPECT_TRUE(svc.popup_menus.back()[1].grayed);
}

TEST_F(OwnershipTest, EditObjectiveValue)
{
    // The same hex is listed twice in one formation and once in another force, to show which
    // copies an edit reaches.
    set_list(0, 3, {{5, 6, 1}, {5, 6, 2}});
    set_list(1, 9, {{5, 6, 3}});
    set_list(1, 10, {{2, 2, 4}});
    at(5, 6).objective_value = 10;
    svc.answer_number(42);
    EXPECT_EQ(edit_objective_value_at(w, 5, 6), 1);
    // The prompt offers the hex's current value, 10, as its default, with limits 0 and 99.
    EXPECT_EQ(svc.asked.back(),
              "prompt_for_number Objective Value / Please enter a new objective value (0,99). 10 0 99");
    EXPECT_EQ(at(5, 6).objective_value, 42);
    // Within one formation only the highest matching slot is updated, so slot 0 keeps 1 while slot
    // 1 gets 42. The search still goes on to the formations of the other force.
    EXPECT_EQ(obj(0, 3)[0].value, 1);
    EXPECT_EQ(obj(0, 3)[1].value, 42);
    EXPECT_EQ(obj(1, 9)[0].value, 42);
    EXPECT_EQ(obj(1, 10)[0].value, 4);

    svc.answer_box(1, "No Objective");
    // A hex without an objective shows a message box and is not given a value, though the call
    // still returns 1.
    EXPECT_EQ(edit_objective_value_at(w, 8, 8), 1);
    EXPECT_EQ(svc.boxes.back(), "No Objective / There is no|objective at that|location.");
    EXPECT_EQ(at(8, 8).objective_value, 0);
}

TEST_F(OwnershipTest, ReentryPoint)
{
    w.reentry_point[1][0] = w.reentry_point[1][1] = NO_LOCATION;
    // A marker value for the other force, checked at the end to prove that toggling stays with
    // current_force.
    w.reentry_point[0][0] = 17;
    w.current_force = 1;
    toggle_reentry_point(w, 4, 5);
    EXPECT_EQ(w.reentry_point[1][0], 4);
    EXPECT_EQ(w.reentry_point[1][1], 5);
    EXPECT_EQ(svc.count<RefreshMapView>(), 1);
    EXPECT_TRUE(svc.saw(RefreshMapView{MAP_FILTER_ALL}));
    // Toggling the hex that is already the re-entry point clears both coordinates.
    toggle_reentry_point(w, 4, 5);
    EXPECT_EQ(w.reentry_point[1][0], NO_LOCATION);
    EXPECT_EQ(w.reentry_point[1][1], NO_LOCATION);
    at(6, 6).flags = HEX_NON_PLAYABLE;
    toggle_reentry_point(w, 6, 6);
    toggle_reentry_point(w, 30, 6);
    EXPECT_EQ(w.reentry_point[1][0], NO_LOCATION);
    // The two valid toggles account for both refreshes; the non-playable hex and the one off the
    // map return without redrawing.
    EXPECT_EQ(svc.count<RefreshMapView>(), 2);
    EXPECT_EQ(w.reentry_point[0][0], 17);  // only the current force's point
}
