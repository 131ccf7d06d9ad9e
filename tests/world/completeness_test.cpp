/*
 * Checks the scenario completeness report, a bit mask in which each bit stands for one finding and
 * indexes the message table. Tests edit the world, recompute the mask and compare it with the
 * expected bits; the complete flag, verdict and text list are further views of the same findings.
 * Findings that exist per force come in neighbouring bits, force 1 first, while the helper
 * functions take the force as 0 or 1. Updating the flag also changes the world, because it packs
 * formation objectives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "world/completeness.h"
#include "world/events.h"
#include "world/ownership.h"
#include "world/reset.h"
#include "world_fixture.h"

namespace {

class CompletenessTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Every test begins from a newly reset scenario, which the expected masks depend on.
        reset_scenario(w);
    }
};

TEST_F(CompletenessTest, NewScenarioFindings)
{
    uint32_t mask = check_scenario_completeness(w);
    // Bits 8 to 11, 18 and 24 to 26 are clear. With no units there is nothing unassigned or
    // undeployed, no reinforcement to misplace, and the reset scenario already holds events that
    // are consistent.
    EXPECT_EQ(mask, 0xFBF0FFu);
    EXPECT_NE(mask & COMPLETENESS_CRITICAL_MASK, 0u);
    update_complete_flag(w);
    EXPECT_EQ(w.header.complete, 0);
}

// Each case makes one change to a pristine world and names only the bits that should turn on or
// off. Comparing the entire mask also catches bits that move when they should not.
TEST_F(CompletenessTest, OneChangeFixtures)
{
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        uint32_t set, cleared;
    };
    // A unit is alive when its first equipment slot has a count above 0. Mobile status makes it
    // count as deployed, so bits 10 and 11 stay clear.
    auto live = [](World& w, int unit) {
        w.units[unit].equipment[0] = {1, 3, 3};
        w.units[unit].status = UNIT_STATUS_MOBILE;
    };
    const Case cases[] = {
        {"units without a formation",
         [&](World& w) {
             // Indices from 2000 on belong to force 2, so unit 5 affects bits 6 and 8 and unit
             // 2005 affects bits 7 and 9.
             live(w, 5);
             live(w, 2005);
         },
         1u << 8 | 1u << 9, 1u << 6 | 1u << 7},  // 4/5 and 14/15 stay
        {"a dead unit",
         [](World& w) {
             // Equipment of a valid type with a count of 0 does not make a living unit, so bit 6
             // stays set.
             w.units[5].equipment[0] = {1, 0, 3};
         },
         0, 0},
        {"a supply point at 999",
         [](World& w) {
             // An off-map column leaves the slot unused, whatever the row says.
             w.supply_points[0][3] = {999, 4, 0};
         },
         0, 0},
        {"a supply point in bounds",
         [](World& w) {
             // Column 299 and row 0 are the extreme valid values, and the last-used slot number
             // here shows that the search goes beyond the first few.
             w.supply_points[1][35] = {299, 0, 0};
         },
         0, 1u << 13},
        {"a smaller map", [](World& w) { w.map_max_x = 120; }, 0, 1u << 20},
        {"an inconsistent event",
         [](World& w) {
             w.events[9].trigger = EVENT_TRIGGER_FORCE1_OCCUPIES;
             w.events[9].effect = EVENT_EFFECT_VICTORY1;
         },
         1u << 24, 0},
        {"a briefing", [](World& w) { std::strcpy(w.header.briefing, "Autumn."); }, 0, 1u << 22},
        {"an empty force-2 hex", [](World& w) { set_hex_owner(w, 4, 7, 1); }, 0, 1u << 23 | 1u << 19},
        {"a force-2 hex under a unit",
         [](World& w) {
             set_hex_owner(w, 4, 7, 1);
             // Bit 23 looks for an unoccupied force-2 hex; with a unit on top it stays set.
             w.hex_stack_top[hex_index(4, 7)] = 2000;
         },
         0, 1u << 19},
        {"an empty force-2 hex off the map",
         [](World& w) {
             // Row 200 now lies outside the map, so it does not count as owned territory. The
             // search for a drawn map still sees it, and the new limit clears bit 20.
             w.map_max_y = 100;
             w.map_hexes[hex_index(4, 200)].conditions = HEX_OWNER_FORCE2;
         },
         0, 1u << 19 | 1u << 20},
        {"a drawn hex", [](World& w) { w.map_hexes[hex_index(2, 2)].set_terrain(TERRAIN_FOREST, 0x40); }, 0, 1u << 19},
        {"a place name", [](World& w) { w.place_names[3].x = 7; }, 0, 1u << 21},
        {"no events",
         [](World& w) {
             // Clearing the first five events is enough to leave none, so the reset scenario has
             // none beyond them.
             for (int n = 0; n < 5; ++n)
                 reset_event(w, n);
         },
         1u << 18, 0},
        {"a replacement", [](World& w) { w.replacements[1][10].rate = 2; }, 0, 1u << 17},
        {"a replacement end turn only", [](World& w) { w.replacements[0][10].end_turn = 5; }, 0, 0},
        {"force 1 settings", [](World& w) { w.forces[0].supply = 80; }, 0, 1u << 2},
        {"the calendar", [](World& w) { w.calendar.last_turn = 20; }, 0, 1u << 1},
        {"the current turn", [](World& w) { w.calendar.current_turn = 20; }, 0, 0},
        {"the environment", [](World& w) { w.environment.climate = 1; }, 0, 1u << 0},
    };
    const uint32_t base = check_scenario_completeness(w);
    // The untouched copy has to be taken before the loop. Each case is restored from it, so no
    // change leaks into the next one.
    auto fresh = make_world();
    std::memcpy(static_cast<void*>(fresh.get()), &w, sizeof(World));
    for (const Case& c : cases) {
        std::memcpy(static_cast<void*>(&w), fresh.get(), sizeof(World));
        c.change(w);
        uint32_t mask = check_scenario_completeness(w);
        // Bits that a case does not name must keep their value from the reset scenario.
        uint32_t expected = (base | c.set) & ~c.cleared;
        EXPECT_EQ(mask, expected) << c.what << std::hex << " got 0x" << mask << " expected 0x" << expected;
    }
}

TEST_F(CompletenessTest, UnitAndFormationFindings)
{
    w.units[7].equipment[0] = {1, 3, 3};
    // A unit waiting for its entry turn is not reported as undeployed; its entry hex is checked
    // instead.
    w.units[7].status = UNIT_STATUS_ENTRY_TURN;
    EXPECT_EQ(has_unassigned_unit(w, 0), 1);
    EXPECT_EQ(has_undeployed_unit(w, 0), 0);
    // A reinforcement needs a playable entry hex.
    EXPECT_EQ(has_bad_reinforcement_hex(w, 0), 1);
    w.units[7].target_x = w.units[7].target_y = 3;
    EXPECT_EQ(has_bad_reinforcement_hex(w, 0), 0);
    w.map_hexes[hex_index(3, 3)].flags = HEX_NON_PLAYABLE;
    EXPECT_EQ(has_bad_reinforcement_hex(w, 0), 1);
    // Once the unit is no longer a reinforcement its bad entry hex stops mattering, and the
    // undeployed finding takes over.
    w.units[7].status = UNIT_STATUS_NOT_DEPLOYED;
    EXPECT_EQ(has_bad_reinforcement_hex(w, 0), 0);
    EXPECT_EQ(has_undeployed_unit(w, 0), 1);

    // A formation with the unit: assigned, and its objectives decide bit 14.
    w.formations[0][2].units[0] = 7;
    EXPECT_EQ(has_unassigned_unit(w, 0), 0);
    EXPECT_EQ(force_has_no_formation(w, 0), 0);
    EXPECT_EQ(has_bad_formation_objective(w, 0), 1);
    w.formations[0][2].objectives[0] = {10, 10, 5};
    EXPECT_EQ(has_bad_formation_objective(w, 0), 0);
    EXPECT_EQ(force_has_no_formation(w, 1), 1);
    // A force without formations also counts as lacking objectives, which is why bits 14 and 15
    // are set in a new scenario.
    EXPECT_EQ(has_bad_formation_objective(w, 1), 1);
    EXPECT_EQ(force_has_no_unit(w, 0), 0);
    EXPECT_EQ(force_has_no_unit(w, 1), 1);
    uint32_t mask = check_scenario_completeness(w);
    for (int bit : {4, 6, 8, 14, 25})
        EXPECT_EQ(mask & (1u << bit), 0u) << bit;
    // Bit 10 is still set because the unit was left undeployed above.
    EXPECT_NE(mask & (1u << 10), 0u);
}

TEST_F(CompletenessTest, CompleteFlag)
{
    // Only advice left: complete (2).
    for (int f = 0; f < 2; ++f) {
        // Gives each force its own unit, 0 and 2000, on its own hex.
        int u = f * 2000;
        w.units[u].equipment[0] = {1, 3, 3};
        w.units[u].status = UNIT_STATUS_MOBILE;
        w.units[u].x = w.units[u].y = 5 + f;
        w.formations[f][0].units[0] = u;
        w.formations[f][0].objectives[1] = {8, 8, 3};  // packed into slot 0 by the flag update
        w.supply_points[f][0] = {1, 1, 0};
    }
    EXPECT_EQ(check_scenario_completeness(w) & COMPLETENESS_CRITICAL_MASK, 1u << 14 | 1u << 15);
    // The first update moves the objectives into slot 0 but still stores 0, since the mask was
    // judged with slot 0 empty. Only the second update sees the packed objectives and stores 2.
    update_complete_flag(w);
    EXPECT_EQ(w.header.complete, 0);
    EXPECT_EQ(w.formations[0][0].objectives[0].x, 8);
    EXPECT_EQ(check_scenario_completeness(w) & COMPLETENESS_CRITICAL_MASK, 0u);
    update_complete_flag(w);
    EXPECT_EQ(w.header.complete, 2);
    // An inconsistent event alone keeps the scenario incomplete.
    w.events[9].trigger = EVENT_TRIGGER_FORCE2_WINNING;
    w.events[9].effect = EVENT_EFFECT_SHOCK2;
    update_complete_flag(w);
    EXPECT_EQ(w.header.complete, 0);
}

TEST_F(CompletenessTest, MessagesAreTheFixedTexts)
{
    const char* expected[27] = {
        "Use Edit Environment to define the environment. (optional)",
        "Use Edit Calendar to define the calendar. (optional)",
        "Use Edit Forces to customize force 1 settings. (optional)",
        "Use Edit Forces to customize force 2 settings. (optional)",
        "Use Edit Forces to customize force 1 formations. (optional)",
        "Use Edit Forces to customize force 2 formations. (optional)",
        "Use Edit Forces to define force 1 units. (critical)",
        "Use Edit Forces to define force 2 units. (critical)",
        "Use Edit Forces to assign all force 1 units. (critical)",
        "Use Edit Forces to assign all force 2 units. (critical)",
        "Use Edit Deployment to deploy all force 1 units. (critical)",
        "Use Edit Deployment to deploy all force 2 units. (critical)",
        "Use Edit Deployment place force 1 supplies. (critical)",
        "Use Edit Deployment place force 2 supplies. (critical)",
        "Use Edit Deployment to set all force 1 formation objectives. (critical)",
        "Use Edit Deployment to set all force 2 formation objectives. (critical)",
        "Use Edit Replacements to set force 1 replacements. (optional)",
        "Use Edit Replacements to set force 2 replacements. (optional)",
        "Use Edit Events to define events. (optional)",
        "Use Edit Map to create a map. (optional)",
        "Use Edit Map Boundaries to set map boundaries. (optional)",
        "Use Edit Map to set place names. (optional)",
        "Use Edit Description to define a description. (optional)",
        "Use Edit Deployment to set territorial ownership. (optional)",
        "There is a problem with at least one event.",
        "Use Edit Deployment to check force 1 reinforcements. (critical)",
        "Use Edit Deployment to check force 2 reinforcements. (critical)",
    };
    for (int b = 0; b < 27; ++b) {
        EXPECT_STREQ(completeness_messages[b], expected[b]) << b;
        // The rest of each entry is zero.
        for (std::size_t i = std::strlen(expected[b]); i < 132; ++i)
            ASSERT_EQ(completeness_messages[b][i], 0);
    }
}

TEST(CompletenessVerdict, MaskToVerdictAndFindingsInBitOrder)
{
    struct Case {
        uint32_t mask;
        const char* verdict;
    } const cases[] = {
        {0, "This scenario is valid."},
        {1u << 0 | 1u << 22, "This scenario is valid, but may need additional work."},
        {1u << 16 | 1u << 23, "This scenario is valid, but may need additional work."},
        {1u << 24, "Caution: This scenario is not fully defined."},
        {1u << 6, "Caution: This scenario is not fully defined."},
        {1u << 15 | 1u << 1, "Caution: This scenario is not fully defined."},
        {1u << 26, "Caution: This scenario is not fully defined."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(get_completeness_verdict(c.mask), c.verdict) << c.mask;
    // The bits are given out of order to show that the list is sorted by bit number: 3, 20, 26.
    const std::vector<std::string> lines = list_completeness_findings(1u << 20 | 1u << 3 | 1u << 26 | 1u << 30);
    ASSERT_EQ(lines.size(), 3u);  // bit 30 has no finding
    EXPECT_EQ(lines[0], completeness_messages[3]);
    EXPECT_EQ(lines[1], completeness_messages[20]);
    EXPECT_EQ(lines[2], completeness_messages[26]);
    EXPECT_TRUE(list_completeness_findings(0).empty());
}

}  // namespace
