/*
 * Checks the sentences and short words that describe a unit: its status, location, strength,
 * condition and capabilities, and the readiness of its formation. The tests set fields of the
 * unit, formation, event and calendar records directly and then ask for the texts, so most cases
 * need no game to be played. Wording depends on the program mode as well as the records, and tests
 * that switch the mode put it back to play before they end. Several cases feed values a damaged
 * file could hold, where the text must stay within its tables.
 */
#include "screens/unit_texts.h"

#include <cstring>
#include <string>

#include "rules/combat_fixture.h"
#include "world/events.h"
#include "world/mobility.h"
#include "world/strength.h"

namespace {

// Adds to the combat fixture a search for an aircraft type by ability, so that the tests need not
// name an entry of the equipment table.
class UnitTextsTest : public CombatTest {
protected:
    // Aircraft types by what an air unit of them passes: bombs, high anti-air, intercept.
    int find_air_type(int bomb, int aa, int intercept)  // -1: either
    {
        // Each candidate is tried in practice: unit 1999 is built from ten of the type and the
        // rules are asked what it can do. The first type that fits is returned.
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
            if (!is_equipment_type_valid(t) || !(equipment_types[t].flags & EQUIPMENT_FLAGS_AIRCRAFT) ||
                (equipment_types[t].flags & EQUIPMENT_FLAG_CARRIER_BASED))
                continue;
            add(1999, AIR, {{t, 10}}, 5, 5);
            const bool b = can_air_unit_bomb(w, 1999), a = has_air_unit_aa_strength(w, 1999),
                       i = is_fighter_air_unit(w, 1999);
            // The trial unit is removed before the match is tested, so returning early leaves
            // nothing of it on the map. The three answers have to be taken before this, while the
            // unit still holds its equipment.
            take_off(1999);
            init_unit(w, 1999, 0);
            // A negative argument accepts either answer; 0 or 1 must agree with the rule. For
            // example (1, 1, -1) wants bombs and high anti-air strength and ignores interception.
            if ((bomb < 0 || b == bool(bomb)) && (aa < 0 || a == bool(aa)) && (intercept < 0 || i == bool(intercept)))
                return t;
        }
        return -1;
    }
};

// One status value with its two readings, since the same number means a ground posture for one
// unit and an air mission for another.
struct AirCase {
    int status;
    const char* ground[3];  // word, explanation, help
    const char* bomber[3];  // bombs and has high anti-air strength
};

const char* const FORT = "Click here to change unit fortification/reserve status.";
const char* const MISSION = "Click here to change unit mission.";

// The equipment table has no aircraft with anti-air strength only, or intercept
// strength only; an air counter holding ground items passes none of the air tests.
TEST_F(UnitTextsTest, AirWordingOfTheMissionStatuses)
{
    const int bomb_type = find_air_type(1, 1, -1);
    // The search answers -1 when no type fits, and that must not reach the equipment of unit 11.
    ASSERT_GE(bomb_type, 0);
    const AirCase cases[] = {
        {3,
         {"Defending", "The unit is in a defensive position.", FORT},
         {"Interdiction", "The unit has an interdiction mission.", MISSION}},
        {4,
         {"Entrenched", "The unit is in an entrenched position.", FORT},
         {"Air Superiority", "The unit has an air superiority mission.", MISSION}},
        {5,
         {"Fortified", "The unit is in a fortified position.", FORT},
         {"Combat Support", "The unit has a combat support mission.", MISSION}},
        {8, {"Mobile", "The unit is in mobile status.", FORT}, {"Rest", "The unit is resting.", MISSION}},
    };
    add(10, INFANTRY, {{soft, 10}}, 3, 3);
    add(11, AIR, {{bomb_type, 10}}, 4, 4);
    // An air unit that carries ground equipment: its icon alone must not earn it the mission
    // wording.
    add(12, AIR, {{soft, 10}}, 4, 5);
    for (const AirCase& c : cases) {
        // Indexed by unit less 10: the infantry, the bomber, then the air unit with ground items,
        // which reads like the infantry.
        const char* const* rows[3] = {c.ground, c.bomber, c.ground};
        for (int k = 0; k < 3; ++k) {
            const int unit = 10 + k;
            w.units[unit].status = uint32_t(c.status);
            SCOPED_TRACE("status " + std::to_string(c.status) + " unit " + std::to_string(unit));
            EXPECT_EQ(get_unit_status_text(w, unit), rows[k][0]);
            EXPECT_EQ(get_unit_status_explanation(w, unit), rows[k][1]);
            EXPECT_EQ(get_unit_status_help(w, unit), rows[k][2]);
        }
    }
    for (int unit = 10; unit <= 12; ++unit)
        w.units[unit].status = UNIT_STATUS_MOBILE;
}

TEST_F(UnitTextsTest, PlainStatusTable)
{
    struct Row {
        int status;
        const char* word;
        const char* explanation;
        const char* help;
    };
    const char* const ABORT = "Click here to abort the unit attack.";
    const char* const EMB = "Click here to change the unit embarkation status.";
    // Statuses 3, 4, 5 and 8 are absent because their wording depends on the unit's equipment and
    // is checked above, for ground units too. Values without a meaning, such as 19 or 1000, must
    // give empty texts and not read past a table. Statuses 21 to 23 have a word and a help text
    // but no explanation.
    const Row rows[] = {
        {0, "Not Deployed", "", ""},
        {6, "Tactical Reserve", "The unit is in tactical reserve status.", FORT},
        {7, "Local Reserve", "The unit is in local reserve status.", FORT},
        {9, "Moving", "", ""},
        {10, "Attack:7,8", "The unit is attacking.", ABORT},
        {11, "L Attack:7,8", "The unit is making a limited attack.", ABORT},
        {12, "Retreated", "", ""},
        {13, "Routed", "", ""},
        {14, "Advanced", "", ""},
        {15, "Withdrawn", "", ""},
        {16, "Exited", "", ""},
        {17, "Embarked", "The unit is embarked.", EMB},
        {18, "Eliminated", "", ""},
        {19, "", "", ""},
        {20, "", "", ""},
        {21, "Embarked", "", EMB},
        {22, "Embarked", "", EMB},
        {23, "Embarked", "", EMB},
        {24, "Divided", "", ""},
        {25, "A-Bomb:7,8", "The unit is making an atomic attack.", ABORT},
        {26, "Reorganizing", "", ""},
        {27, "", "", ""},
        {1000, "", "", ""},
    };
    add(10, INFANTRY, {{soft, 10}}, 3, 3);
    // The three attack statuses print this target after their word, as in "Attack:7,8"; the other
    // rows must leave it out.
    w.units[10].target_x = 7;
    w.units[10].target_y = 8;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        w.units[10].status = uint32_t(r.status);
        EXPECT_EQ(get_unit_status_text(w, 10), r.word);
        EXPECT_EQ(get_unit_status_explanation(w, 10), r.explanation);
        EXPECT_EQ(get_unit_status_help(w, 10), r.help);
    }
    w.units[10].status = UNIT_STATUS_MOBILE;
    // Out-of-range unit indices answer the empty text.
    for (int unit : {-1, 4000, 100000}) {
        EXPECT_EQ(get_unit_status_text(w, unit), "");
        EXPECT_EQ(get_unit_location_text(w, unit), "");
        EXPECT_EQ(get_unit_condition_text(w, unit), "");
    }
}

TEST_F(UnitTextsTest, EntryTurnAndEventFromTheFileAreChecked)
{
    // Turns are stored from zero, so 9 is shown as turn 10 and is still within the scenario. An
    // entry turn of 10 is the first one past the end and gets the question mark.
    w.calendar.last_turn = 9;
    add(10, INFANTRY, {{soft, 10}}, NO_LOCATION, NO_LOCATION);
    unit_record& u = w.units[10];
    u.status = UNIT_STATUS_ENTRY_TURN;
    u.entry_turn = 9;
    EXPECT_EQ(get_unit_status_text(w, 10), "Turn: 10");
    // Only the start is compared; what follows the colon is not pinned here.
    EXPECT_TRUE(get_unit_status_explanation(w, 10).starts_with("Entry turn [10]: "));
    EXPECT_EQ(get_unit_status_help(w, 10), "Click here to change the unit entry parameters.");
    u.entry_turn = 10;
    EXPECT_EQ(get_unit_status_text(w, 10), "Turn: 11?");
    EXPECT_EQ(get_unit_status_explanation(w, 10), "Caution: Unit entry turn is beyond scenario end. (see calendar).");

    u.status = UNIT_STATUS_ENTRY_EVENT;
    w.events[3].trigger = 1;
    w.events[3].effect = 1;
    set_field_text(w.events[3].news, "Reinforcements arrive");
    // With the event status, entry_turn holds an event index instead of a turn. It too is shown
    // one higher, so index 3 reads as event 4.
    u.entry_turn = 3;
    // Confirms that the trigger and effect set above are enough to define the event; otherwise the
    // checks below would meet the caution text.
    ASSERT_TRUE(is_event_defined(w, 3));
    EXPECT_EQ(get_unit_status_text(w, 10), "Event: 4");
    EXPECT_EQ(get_unit_status_explanation(w, 10), "Entry event [4]: Reinforcements arrive");
    // An undefined event and event indices a damaged file may hold.
    w.events[4].trigger = w.events[499].trigger = 0;
    // 4 and 499 can be looked up but have no trigger, while 500, -1 and 2000000000 must be turned
    // away before they are used as an index. Both kinds end in the same caution.
    for (int e : {4, 499, 500, -1, 2000000000}) {
        SCOPED_TRACE(e);
        u.entry_turn = e;
        EXPECT_TRUE(get_unit_status_text(w, 10).ends_with("?"));
        EXPECT_EQ(get_unit_status_explanation(w, 10), "Caution: Unit entry event is not defined (see event editor).");
    }
    // A news text without its terminator stays inside the record.
    std::memset(w.events[3].news, 'N', sizeof w.events[3].news);
    u.entry_turn = 3;
    // The field has no room left for a terminator, so the text has to stop at its 132 characters
    // and not run on into what follows.
    EXPECT_EQ(get_unit_status_explanation(w, 10), "Entry event [4]: " + std::string(132, 'N'));
    u.status = UNIT_STATUS_MOBILE;
}

TEST_F(UnitTextsTest, LocationStrengthCapabilitiesAndCondition)
{
    add(10, INFANTRY, {{soft, 10}}, 3, 4);
    unit_record& u = w.units[10];
    // The flag is added to those the unit already has; the veteran assignment further down
    // replaces them all, which is why the unit then reads as unsupplied too.
    u.flags |= UNIT_FLAG_SUPPLIED;
    EXPECT_EQ(get_unit_location_text(w, 10), "Location 3,4");
    EXPECT_EQ(get_unit_condition_text(w, 10), "Ready for orders. (untried,supplied).");
    u.flags = UNIT_FLAG_VETERAN;
    EXPECT_EQ(get_unit_condition_text(w, 10), "Ready for orders. (veteran,unsupplied).");
    // The unit's own record is untouched: the sentence changes because the formation it belongs to
    // is reorganizing.
    w.formations[0][0].status = FORMATION_STATUS_REORGANIZING;
    EXPECT_EQ(get_unit_condition_text(w, 10), "Reorganizing - may not move or attack. (veteran,unsupplied).");
    w.formations[0][0].status = FORMATION_STATUS_READY;

    // The ratings come from the rules and not from fixed numbers, so this checks how the line is
    // put together: strength is the sum of attack and defence.
    const int attack = get_unit_rating(w, 10, STRENGTH_ATTACK), defence = get_unit_rating(w, 10, STRENGTH_DEFENSE);
    EXPECT_EQ(get_unit_strength_line(w, 10), "Strength " + std::to_string(attack + defence) + ",Move " +
                                                 std::to_string(get_unit_movement_allowance(w, 10, 2)));
    EXPECT_TRUE(get_unit_capabilities_text(w, 10).starts_with("Capabilities - attack:" + std::to_string(attack) +
                                                              ", defend:" + std::to_string(defence) + ", movement:"));

    // Outside the game: transport weight, and "?" where the unit may not stand.
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    u.equipment[1] = {5000, 7, 7};  // a damaged slot does not count
    // Slot 0 alone gives the 10. The seven items in the slot with type 5000 add nothing, and that
    // type must not be looked up in the equipment table.
    EXPECT_EQ(get_unit_condition_text(w, 10), "Ready for orders. (veteran, transport weight:10).");
    make_deep_water(3, 4);
    EXPECT_EQ(get_unit_location_text(w, 10), "Location 3,4?");
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // The hex is still deep water; the question mark is dropped because play does not show this
    // check.
    EXPECT_EQ(get_unit_location_text(w, 10), "Location 3,4");
    u.equipment[1] = {};

    // An off-map reinforcement and a unit in no formation read "Reorganizing" / are ready.
    add(11, INFANTRY, {{soft, 5}}, NO_LOCATION, NO_LOCATION);
    w.units[11].status = UNIT_STATUS_ENTRY_TURN;
    // For a unit waiting to enter, the target fields hold the entry hex. Once it is withdrawn they
    // are still set, but the location reads "Off map".
    w.units[11].target_x = 6;
    w.units[11].target_y = 7;
    EXPECT_EQ(get_unit_location_text(w, 11), "Enters: 6,7");
    EXPECT_TRUE(get_unit_condition_text(w, 11).starts_with("Reorganizing ("));
    w.units[11].status = UNIT_STATUS_WITHDRAWN;
    EXPECT_EQ(get_unit_location_text(w, 11), "Off map");
    add_unit(12, INFANTRY, {{soft, 5}}, 8, 8);  // listed in no formation
    EXPECT_TRUE(get_unit_condition_text(w, 12).starts_with("Ready for orders. ("));

    // A dead unit: only the status word, and zeros in the capabilities.
    w.units[10].equipment[0].count = 0;
    w.units[10].status = UNIT_STATUS_ELIMINATED;
    EXPECT_EQ(get_unit_status_text(w, 10), "Eliminated");
    EXPECT_EQ(get_unit_status_explanation(w, 10), "");
    EXPECT_EQ(get_unit_location_text(w, 10), "");
    EXPECT_EQ(get_unit_strength_line(w, 10), "");
    EXPECT_EQ(get_unit_condition_text(w, 10), "");
    // The capabilities line is the exception for a dead unit: it keeps its layout and prints zeros
    // where the other texts are empty.
    EXPECT_EQ(get_unit_capabilities_text(w, 10), "Capabilities - attack:0, defend:0, movement:0/0.");
    take_off(10);
    take_off(11);
    take_off(12);
    init_unit(w, 10, 0);
    init_unit(w, 11, 0);
    init_unit(w, 12, 0);
}

TEST_F(UnitTextsTest, ReadinessSentenceBoundsTheFormation)
{
    add(10, INFANTRY, {{soft, 10}}, 3, 4);
    // Formation numbers outside the table fall back to the ready sentence, and so does force 2
    // below.
    for (int n : {-1, 400, 401, 1 << 30})
        EXPECT_EQ(get_formation_readiness_text(w, 0, n), "Ready for orders.");
    EXPECT_EQ(get_formation_readiness_text(w, 2, 0), "Ready for orders.");
    formation_record& f = w.formations[0][0];
    f.status = FORMATION_STATUS_IN_RESERVE;
    // The stored turn counts from zero, so 4 is announced as turn 5.
    f.activation_turn = 4;
    EXPECT_EQ(get_formation_readiness_text(w, 0, 0), "In reserve. Activates on turn 5.");
    // 77 matches no formation status, so in play the text reports it as invalid.
    f.status = 77;
    EXPECT_EQ(get_formation_readiness_text(w, 0, 0), "Invalid formation!!!");
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    f.orders = FORMATION_ORDERS_HOLD;
    // The status is still 77 here: in the deployment editor the sentence comes from the orders, so
    // the bad status does not show.
    EXPECT_EQ(get_formation_readiness_text(w, 0, 0), "Formation orders - hold.");
    game_settings().program_mode = PROGRAM_MODE_GAME;
    f.status = FORMATION_STATUS_READY;
    f.orders = FORMATION_ORDERS_DEFEND;
}

TEST(UnitTextNames, TablesInKindAndClassOrder)
{
    EXPECT_STREQ(STRENGTH_KIND_NAMES[0], "Anti armor");
    EXPECT_STREQ(STRENGTH_KIND_NAMES[12], "attack");
    // Class 5 has an empty name, not a null pointer; EXPECT_STREQ tells the two apart. The checks
    // around it pin a few positions, so an entry added or dropped in between would shift the later
    // names and fail.
    EXPECT_STREQ(MOVEMENT_CLASS_NAMES[5], "");
    EXPECT_STREQ(MOVEMENT_CLASS_NAMES[12], "Airborne Movement");
    EXPECT_STREQ(MOVEMENT_CLASS_NAMES[14], "Invalid Movement");
}

}  // namespace
