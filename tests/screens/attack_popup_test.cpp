/*
 * Checks the popup that asks how far an order reaches: one unit, its group or all units.
 * build_order_popup either settles the matter with an answer of its own or gives -1 and a menu;
 * the id picked there goes through answer_for_order_id, and choose_order_from_popup joins these
 * steps around a tracker callback. The tests turn menus into lists of strings, so one comparison
 * covers entries, ids, order and separators. The fixture has an enemy on (5, 5) and one attacker
 * next to it on (5, 6).
 */
#include "screens/attack_popup.h"

#include <string>
#include <vector>

#include "rules/attack_orders.h"
#include "rules/combat_fixture.h"
#include "world/services.h"

namespace {

// "text=id", "text{ids}" for a submenu, "-" for a separator.
std::vector<std::string> describe(const plat::Menu& m)
{
    std::vector<std::string> out;
    for (const plat::MenuItem& it : m.items) {
        switch (it.kind) {
        case plat::MenuItem::Kind::separator: out.push_back("-"); break;
        case plat::MenuItem::Kind::command: out.push_back(it.text + "=" + std::to_string(it.id)); break;
        case plat::MenuItem::Kind::submenu: {
            std::string s = it.text + "{";
            // Only the ids of a submenu are listed, not the texts of its entries. The loop
            // variable must stay a reference: the last entry, which gets no comma, is found by its
            // address.
            for (const plat::MenuItem& sub : it.items)
                s += std::to_string(sub.id) + (&sub == &it.items.back() ? "" : ",");
            out.push_back(s + "}");
            break;
        }
        }
    }
    return out;
}

class AttackPopupTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        enemy = add(2000, INFANTRY, {{soft, 20}}, 5, 5);
        attacker = add(1, INFANTRY, {{soft, 20}}, 5, 6);
    }
    // Expects a menu to be shown, so the answer must be -1, and always asks for the enemy's hex
    // (5, 5).
    std::vector<std::string> menu(int unit, int kind, bool dialog_open = false)
    {
        const OrderPopup p = build_order_popup(w, unit, kind, 5, 5, dialog_open);
        EXPECT_EQ(p.answer, -1);
        return describe(p.menu);
    }
    int enemy = 0, attacker = 0;
};

using Items = std::vector<std::string>;

TEST_F(AttackPopupTest, AssaultMenuOfALoneUnit)
{
    ASSERT_EQ(can_assault_hex(w, attacker, 5, 5), 1);
    // A submenu id is ten times the place in the submenu, 1 to 3, plus a digit for the row: 0 to 2
    // for unit, group and all, 3 to 5 for the same with a limited attack. So 23 is the second
    // entry of the limited attack by a single unit.
    EXPECT_EQ(menu(attacker, ORDER_MENU_ASSAULT),
              (Items{"&Single unit attack{10,20,30}", "-", "&Single unit limited attack{13,23,33}", "-",
                     "&Plan an attack=6", "-", "&Abort=5"}));
    // From inside the planning dialog the plan block is left out.
    EXPECT_EQ(menu(attacker, ORDER_MENU_ASSAULT, true),
              (Items{"&Single unit attack{10,20,30}", "-", "&Single unit limited attack{13,23,33}", "-", "&Abort=5"}));
}

TEST_F(AttackPopupTest, GroupAndAllEntries)
{
    add(2, INFANTRY, {{soft, 20}}, 5, 6);  // same stack
    add(3, INFANTRY, {{soft, 20}}, 4, 5);  // another hex next to the target
    // Unit 2 in the stack brings the group rows, unit 3 on its own hex the rows for all units.
    EXPECT_EQ(menu(attacker, ORDER_MENU_ASSAULT),
              (Items{"&Single unit attack{10,20,30}", "&Single group attack{11,21,31}", "&All units attack{12,22,32}",
                     "-", "&Single unit limited attack{13,23,33}", "&Single group limited attack{14,24,34}",
                     "&All units limited attack{15,25,35}", "-", "&Plan an attack=6", "-", "&Abort=5"}));
    // Change or cancel: the orders already given count too.
    set_attack_order(w, 2, 5, 5, UNIT_STATUS_ATTACK);
    set_attack_order(w, 3, 5, 5, UNIT_STATUS_ATTACK);
    set_attack_order(w, attacker, 5, 5, UNIT_STATUS_ATTACK);
    // Stack orders count from the unit down: unit 2 lies on top of the attacker.
    EXPECT_EQ(count_stack_attack_orders(w, attacker), 1);
    // Unit 2 counts itself and the attacker below it.
    EXPECT_EQ(count_stack_attack_orders(w, 2), 2);
    EXPECT_EQ(
        menu(2, ORDER_MENU_CHANGE_ATTACK),
        (Items{"&Single unit attack{10,20,30}", "-", "Cancel &single unit attack=1", "Cancel &single group attack=2",
               "Cancel &all units attack=3", "-", "&Plan an attack=6", "-", "&Abort=5"}));
    // The kind passed in picks the menu, not the orders found: these are infantry assaults, yet
    // the cancel entries appear, without the plan block.
    EXPECT_EQ(menu(2, ORDER_MENU_CANCEL_BOMBARD),
              (Items{"Cancel &single unit attack=1", "Cancel &single group attack=2", "Cancel &all units attack=3", "-",
                     "&Abort=5"}));
    expect_invariants();
}

TEST_F(AttackPopupTest, BombardmentMenus)
{
    const int guns = add(30, ARTILLERY, {{gun, 10}}, 5, 7);
    ASSERT_EQ(can_bombard_hex(w, guns, 5, 5), 1);
    // Guns get plain commands in place of submenus. Id 1 stands for an attack here, for a cancel
    // in the change menu and for a move in the move menu, so an answer means something only
    // together with the kind.
    EXPECT_EQ(menu(guns, ORDER_MENU_BOMBARD), (Items{"&Single unit attack=1", "-", "&Abort=5"}));
    add(31, ARTILLERY, {{gun, 10}}, 5, 7);
    EXPECT_EQ(menu(31, ORDER_MENU_BOMBARD),
              (Items{"&Single unit attack=1", "&Single group attack=2", "-", "&Abort=5"}));

    // An air unit gets the assault menu's emphasis entries, never the limited ones.
    const int plane = add(40, AIR, {{bomber, 10}}, 5, 8);
    ASSERT_EQ(can_bombard_hex(w, plane, 5, 5), 1);
    EXPECT_EQ(menu(plane, ORDER_MENU_BOMBARD),
              (Items{"&Single unit attack{10,20,30}", "-", "&Plan an attack=6", "-", "&Abort=5"}));
}

TEST_F(AttackPopupTest, AnswersWithoutAMenu)
{
    // The computer's force: 0 for every kind.
    w.computer_player = COMPUTER_FORCE1;
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(build_order_popup(w, attacker, kind, 5, 5, false).answer, 0);
    // Given back to the player, since otherwise the cases below would be answered with 0 before
    // their own reason could count.
    w.computer_player = COMPUTER_NEITHER;
    // A dead unit, an index out of range and an unknown kind abort.
    EXPECT_EQ(build_order_popup(w, 4000, 0, 5, 5, false).answer, ATTACK_CHOICE_ABORT);
    EXPECT_EQ(build_order_popup(w, -5, 4, 5, 5, false).answer, ATTACK_CHOICE_ABORT);
    // Unit, hex and force are in order here, so it is the kind that leads to the abort.
    EXPECT_EQ(build_order_popup(w, attacker, 9, 5, 5, false).answer, ATTACK_CHOICE_ABORT);
    EXPECT_EQ(build_order_popup(w, attacker, ORDER_MENU_COMMIT, 5, 5, false).answer, ATTACK_CHOICE_ABORT);
    // A move of an air or naval unit, and of a stack with one unit able to pay.
    const int plane = add(40, AIR, {{bomber, 10}}, 9, 9);
    EXPECT_EQ(build_order_popup(w, plane, ORDER_MENU_MOVE, 9, 8, false).answer, 0);
    const int boat = add(41, NAVAL, {{ship, 1}}, 12, 12);
    EXPECT_EQ(build_order_popup(w, boat, ORDER_MENU_MOVE, 12, 11, false).answer, 0);
    // A route of one step from the attacker's hex to (5, 7), closed by an entry of NO_LOCATION.
    w.route[0] = {5, 6, 0};
    w.route[1] = {5, 7, 1};
    w.route[2] = {NO_LOCATION, NO_LOCATION, 0};
    EXPECT_EQ(build_order_popup(w, attacker, ORDER_MENU_MOVE, 5, 7, false).answer, 0);
    const int tired = add(2, INFANTRY, {{soft, 20}}, 5, 6);
    // The stack has two units now, but one cannot move, so there is still nothing to choose and
    // the answer stays 0. With movement given back below, the same stack gets the menu.
    w.units[tired].movement_left = 0;
    EXPECT_EQ(build_order_popup(w, tired, ORDER_MENU_MOVE, 5, 7, false).answer, 0);
    w.units[tired].movement_left = 10;
    EXPECT_EQ(menu(tired, ORDER_MENU_MOVE), (Items{"&Single unit move=1", "&Group move=2", "-", "&Abort=5"}));
}

TEST_F(AttackPopupTest, ChosenIdGivesTheAnswer)
{
    // Ids 1 to 6 have answers of their own, with 5 for abort giving 4. From 10 to 35 an id is its
    // own answer if its last digit is 0 to 5: 25 stays 25, but 26 becomes 4. Everything else tried
    // here is an abort too, including 0 and the largest unsigned value, which must not slip
    // through as -1.
    const std::pair<uint32_t, int> rows[] = {
        {1, 0},   {2, 1},  {3, 2},   {4, 6},   {6, 5},  {5, 4},   {0, 4},   {7, 4},  {9, 4},  {10, 10},
        {15, 15}, {16, 4}, {20, 20}, {25, 25}, {26, 4}, {30, 30}, {35, 35}, {36, 4}, {38, 4}, {0xffffffffu, 4},
    };
    for (auto [id, answer] : rows)
        EXPECT_EQ(answer_for_order_id(id), answer) << id;
    // Through the tracker: the menu shown is the one built; no tracker is no choice.
    int shown = 0;
    // The tracker stands in for the player: it checks that 33 is really on offer before picking
    // it.
    EXPECT_EQ(choose_order_from_popup(w, attacker, ORDER_MENU_ASSAULT, 5, 5,
                                      [&](const plat::Menu& m) {
                                          ++shown;
                                          EXPECT_NE(plat::find_item(m, 33), nullptr);
                                          return 33u;
                                      }),
              33);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(choose_order_from_popup(w, attacker, ORDER_MENU_ASSAULT, 5, 5, nullptr), ATTACK_CHOICE_ABORT);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_MOBILE);  // the popup changes no unit
}

TEST_F(AttackPopupTest, AtomicBlockWhileAttacksAreLeft)
{
    int nuke = -1;
    // Which type is atomic-capable depends on the equipment table, so unit 30 is set up with one
    // valid type after another. The loop ends at the first that fits, which leaves unit 30 holding
    // it for the checks below.
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && nuke < 0; ++t) {
        if (!is_equipment_type_valid(t))
            continue;
        add(30, ARTILLERY, {{t, 1}}, 5, 7);
        if (has_atomic_capable_items(w, 30) && can_bombard_hex(w, 30, 5, 5))
            nuke = t;
    }
    if (nuke < 0)
        GTEST_SKIP() << "no atomic-capable gun in the equipment table";
    // One attack left is enough for the atomic entry to appear, as id 4.
    w.nuclear_attacks[0][1] = 1;
    EXPECT_EQ(menu(30, ORDER_MENU_BOMBARD), (Items{"&Single unit attack=1", "-", "&Atomic attack=4", "-", "&Abort=5"}));
    // One unit already under atomic orders uses the one attack left.
    add(31, INFANTRY, {{soft, 1}}, 9, 9);
    // Status and target are written directly, as only the count of units under atomic orders
    // matters: 1 attack less 1 order leaves 0, and the entry goes.
    w.units[31].status = UNIT_STATUS_ATOMIC_ATTACK;
    w.units[31].target_x = 9;
    w.units[31].target_y = 8;
    EXPECT_EQ(menu(30, ORDER_MENU_BOMBARD), (Items{"&Single unit attack=1", "-", "&Abort=5"}));
    w.units[31].status = UNIT_STATUS_MOBILE;
}

}  // namespace
