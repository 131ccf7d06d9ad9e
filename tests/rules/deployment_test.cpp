/*
 * Drives the unit status button, the air mission box and the editing of reinforcement entry
 * through scripted answers to the dialogs. A test places UNIT, sets its status, queues the button
 * or numbers the player would give in svc, and calls the rule; it then checks the unit in w and,
 * for some boxes, the recorded text. Answers have to be queued before the call and in the order
 * the prompts come. The program mode decides much of the outcome, since some changes are allowed
 * in the deployment editor and refused in play.
 */
#include <gtest/gtest.h>

#include "move_fixture.h"
#include "rules/deployment.h"
#include "world/equipment.h"
#include "world/strength.h"

namespace {

constexpr int UNIT = 0;
constexpr uint32_t MISSIONS =
    UNIT_FLAG_MISSION_INTERDICTION | UNIT_FLAG_MISSION_AIR_SUPERIORITY | UNIT_FLAG_MISSION_COMBAT_SUPPORT;

class DeploymentTest : public MoveTest {
protected:
    // An aircraft type whose unit can bomb and fight as asked; -1 when there is none.
    int aircraft(bool bombs, bool fights)
    {
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
            if (!is_equipment_type_valid(t) || !(equipment_types[t].flags & EQUIPMENT_FLAGS_AIRCRAFT))
                continue;
            // UNIT is rebuilt for each candidate, and the match is left standing at 5, 5. Callers
            // go on with that unit; the returned type only tells them that the search succeeded.
            add_unit(UNIT, AIRCRAFT, {{t, 10}}, 5, 5);
            // The casts make any nonzero result equal to true before it is compared with the
            // wanted role.
            if (bool(can_air_unit_bomb(w, UNIT)) == bombs && bool(has_air_unit_aa_strength(w, UNIT)) == fights)
                return t;
        }
        return -1;
    }
};

// Every row of the status box: the status it starts from, the button, the result.
TEST_F(DeploymentTest, StatusBoxTransitions)
{
    struct row {
        uint32_t from;
        int button;
        uint32_t to;
        const char* buttons;  // as the box shows them
    };
    // Button numbers count from 1 along the labels, so the same number means different things in
    // different boxes: 3 is Cancel from status 3 but Mobile from status 5. Cancel leaves the
    // status as it was, as in the row from 9 to 9.
    const row rows[] = {
        {3, 1, 6, "Tactical Reserve|Mobile|Cancel|Dig In"},
        {4, 2, 8, "Tactical Reserve|Mobile|Cancel|Dig In"},
        {3, 3, 3, "Tactical Reserve|Mobile|Cancel|Dig In"},
        {5, 1, 6, "Tactical Reserve|Local Reserve|Mobile|Cancel"},
        {5, 2, 7, "Tactical Reserve|Local Reserve|Mobile|Cancel"},
        {5, 3, 8, "Tactical Reserve|Local Reserve|Mobile|Cancel"},
        {5, 4, 5, "Tactical Reserve|Local Reserve|Mobile|Cancel"},
        {6, 1, 7, "Local Reserve|Mobile|Cancel|Dig In"},
        {6, 2, 8, "Local Reserve|Mobile|Cancel|Dig In"},
        {6, 4, 3, "Local Reserve|Mobile|Cancel|Dig In"},
        {7, 1, 6, "Tactical Reserve|Mobile|Cancel|Dig In"},
        {7, 2, 8, "Tactical Reserve|Mobile|Cancel|Dig In"},
        {7, 4, 3, "Tactical Reserve|Mobile|Cancel|Dig In"},
        {8, 1, 6, "Tactical Reserve|Local Reserve|Cancel|Dig In"},
        {8, 2, 7, "Tactical Reserve|Local Reserve|Cancel|Dig In"},
        {9, 4, 3, "Tactical Reserve|Local Reserve|Cancel|Dig In"},
        {9, 3, 9, "Tactical Reserve|Local Reserve|Cancel|Dig In"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " button " << r.button);
        soldier(UNIT, 5, 5);
        w.units[UNIT].status = r.from;
        // Questions of the previous row are dropped, so that exactly one is on record below and
        // asked[0] belongs to this row.
        svc.clear();
        svc.answer_box(r.button, "Unit Status");
        ASSERT_EQ(can_change_deployment(w, UNIT), 1);
        {
            // Digging in draws its two rolls; from a reserve or mobile status it is certain.
            ScriptedDraws draws;
            // From status 5 the box has no Dig In and its fourth button is Cancel, so that row
            // must not script any rolls.
            if (r.button == 4 && r.from != 5)
                draws.then(1, 100, 100).then(1, 100, 100);
            // The return value tells whether the status changed, so Cancel gives 0.
            EXPECT_EQ(change_unit_status(w, UNIT), r.to != r.from);
        }
        EXPECT_EQ(w.units[UNIT].status, r.to);
        ASSERT_EQ(svc.asked.size(), 1u);
        EXPECT_EQ(svc.asked[0],
                  std::string("show_message_box Unit Status / Please select|a new unit|status. [") + r.buttons + "]");
        expect_invariants();
    }
}

TEST_F(DeploymentTest, NoDigInWithoutPoints)
{
    soldier(UNIT, 5, 5);
    w.units[UNIT].status = UNIT_STATUS_MOBILE;
    w.units[UNIT].movement_left = 0;
    // Without movement points the fourth label is blank but the button keeps its place. Pressing
    // it must do nothing, and no draws are scripted for it.
    svc.answer_box(4, "Unit Status");
    EXPECT_EQ(change_unit_status(w, UNIT), 0);
    EXPECT_EQ(svc.asked[0], "show_message_box Unit Status / Please select|a new unit|status. "
                            "[Tactical Reserve|Local Reserve|Cancel|]");
    EXPECT_EQ(w.units[UNIT].status, uint32_t(UNIT_STATUS_MOBILE));
}

// Attack orders are cancelled without a box; the older embarked status lands.
TEST_F(DeploymentTest, StatusButtonWithoutABox)
{
    for (uint32_t s : {10u, 11u, 25u}) {
        soldier(UNIT, 5, 5);
        w.units[UNIT].status = s;
        // A target is set so that the test can see it cleared along with the order.
        w.units[UNIT].target_x = 6;
        EXPECT_EQ(change_unit_status(w, UNIT), 1);
        EXPECT_EQ(w.units[UNIT].status, uint32_t(UNIT_STATUS_MOBILE));
        EXPECT_EQ(w.units[UNIT].target_x, NO_LOCATION);
    }
    soldier(UNIT, 5, 5);
    w.units[UNIT].status = UNIT_STATUS_EMBARKED;
    // This copy holds the rail capacity from before the landing, which must not hand any back.
    const transport_capacity rail = w.rail_transport[0];
    EXPECT_EQ(change_unit_status(w, UNIT), 1);
    EXPECT_EQ(w.units[UNIT].status, uint32_t(UNIT_STATUS_MOBILE));
    EXPECT_EQ(w.rail_transport[0].available, rail.available);
    // These statuses refuse the change outright: both calls return 0.
    for (uint32_t s : {12u, 13u, 21u, 26u}) {
        w.units[UNIT].status = s;
        EXPECT_EQ(can_change_deployment(w, UNIT), 0) << s;
        EXPECT_EQ(change_unit_status(w, UNIT), 0) << s;
    }
    // Covers the whole test: neither the cancelled orders, the landing nor the refusals opened a
    // box.
    EXPECT_TRUE(svc.asked.empty());
}

TEST_F(DeploymentTest, AirMissionBoxes)
{
    struct row {
        bool bombs, fights;
        int button;
        uint32_t status, mission;
    };
    const row rows[] = {
        {true, true, 1, 3, UNIT_FLAG_MISSION_INTERDICTION},
        {true, true, 2, 4, UNIT_FLAG_MISSION_AIR_SUPERIORITY},
        {true, true, 3, 5, UNIT_FLAG_MISSION_COMBAT_SUPPORT},
        {true, true, 4, 8, 0},
    };
    // Every aircraft of the equipment table both bombs and fights, so the boxes of
    // the single-role aircraft have no item to try them with.
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bombs << r.fights << " button " << r.button);
        const int type = aircraft(r.bombs, r.fights);
        ASSERT_GE(type, 0);
        w.units[UNIT].status = UNIT_STATUS_DEFENDING;
        // Starting with a mission already set shows that a new choice replaces the old flag
        // instead of adding to it, and that the fourth button clears it.
        w.units[UNIT].flags = UNIT_FLAG_MISSION_INTERDICTION;
        svc.answer_box(r.button, "Unit Status");
        change_unit_status(w, UNIT);
        EXPECT_EQ(w.units[UNIT].status, r.status);
        EXPECT_EQ(w.units[UNIT].flags & MISSIONS, r.mission);
    }
}

TEST_F(DeploymentTest, AirUnitsOfAFormationNotReadyChangeOnlyInTheEditor)
{
    ASSERT_GE(aircraft(true, true), 0);
    w.units[UNIT].status = UNIT_STATUS_MOBILE;
    EXPECT_EQ(can_change_deployment(w, UNIT), 1) << "no formation: nothing to wait for";
    init_formation(w, 0, 0);
    w.formations[0][0].units[0] = UNIT;
    // Membership alone is not what blocks the unit; the formation's Reorganizing status does, and
    // only until the program mode is switched to the deployment editor below.
    w.formations[0][0].status = FORMATION_STATUS_REORGANIZING;
    EXPECT_EQ(can_change_deployment(w, UNIT), 0);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(can_change_deployment(w, UNIT), 1);
}

// The deployment editor: reinforcements by turn or by event, and their entry hex.
TEST_F(DeploymentTest, EntryOfReinforcements)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    soldier(UNIT, NO_LOCATION, NO_LOCATION);
    w.units[UNIT].status = UNIT_STATUS_ENTRY_TURN;
    w.units[UNIT].entry_turn = 3;
    EXPECT_EQ(can_change_deployment(w, UNIT), 1);
    EXPECT_EQ(can_edit_unit_entry(w, UNIT), 1);

    svc.answer_box(2, "Unit Status");  // "Event Entry"
    // Turns and events are typed counting from 1 and stored counting from 0: 7 is kept as 6, and
    // the 1 typed further down as 0.
    svc.answer_number(7);
    EXPECT_EQ(change_unit_status(w, UNIT), 1);
    EXPECT_EQ(w.units[UNIT].status, uint32_t(UNIT_STATUS_ENTRY_EVENT));
    EXPECT_EQ(w.units[UNIT].entry_turn, 6);

    svc.answer_box(1, "Unit Status");  // "Turn Entry"
    svc.answer_number(1);
    EXPECT_EQ(change_unit_status(w, UNIT), 1);
    EXPECT_EQ(w.units[UNIT].status, uint32_t(UNIT_STATUS_ENTRY_TURN));
    EXPECT_EQ(w.units[UNIT].entry_turn, 0);

    // Cancel comes back before any number is asked for, so none is queued.
    svc.answer_box(3, "Unit Status");  // "Cancel"
    EXPECT_EQ(change_unit_status(w, UNIT), 0);

    // The first number is the column and the second the row. Unlike the entry turn, both are
    // stored as typed.
    svc.answer_number(4);
    svc.answer_number(12);
    EXPECT_EQ(edit_unit_entry_location(w, UNIT), 1);
    EXPECT_EQ(w.units[UNIT].target_x, 4);
    EXPECT_EQ(w.units[UNIT].target_y, 12);
    // A typed number outside the prompt's range is held to it.
    svc.answer_number(500);
    svc.answer_number(-3);
    EXPECT_EQ(edit_unit_entry_location(w, UNIT), 1);
    EXPECT_EQ(w.units[UNIT].target_x, w.map_max_x);
    EXPECT_EQ(w.units[UNIT].target_y, 0);

    // The unit still waits for its entry turn; only the mode has changed, and that alone closes
    // both edits.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(can_change_deployment(w, UNIT), 0) << "a reinforcement in play";
    EXPECT_EQ(can_edit_unit_entry(w, UNIT), 0);
}

}  // namespace
