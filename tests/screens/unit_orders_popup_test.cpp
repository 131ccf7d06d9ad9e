#include "screens/unit_orders_popup.h"

#include <string>
#include <vector>

#include "rules/attack_orders.h"
#include "rules/combat_fixture.h"
#include "rules/transport.h"
#include "world/services.h"

namespace {

// "text=id" with "!" for greyed and "*" for checked; a submenu "text{ids}"; "-".
std::vector<std::string> describe(const plat::Menu& m)
{
    std::vector<std::string> out;
    for (const plat::MenuItem& it : m.items) {
        std::string s;
        if (it.kind == plat::MenuItem::Kind::separator) {
            out.push_back("-");
            continue;
        }
        s = it.text;
        if (it.kind == plat::MenuItem::Kind::submenu) {
            s += "{";
            for (const plat::MenuItem& sub : it.items)
                s += std::to_string(sub.id) + (&sub == &it.items.back() ? "" : ",");
            s += "}";
        } else {
            s += "=" + std::to_string(it.id);
        }
        if (it.greyed)
            s += "!";
        if (it.checked)
            s += "*";
        out.push_back(s);
    }
    return out;
}

using Items = std::vector<std::string>;

class UnitOrdersPopupTest : public CombatTest {
protected:
    // Answers one id from the menu, after checking the id is offered.
    UnitMenuTracker choose(uint32_t id)
    {
        return [id, this](const plat::Menu& m) {
            ++shown;
            EXPECT_NE(plat::find_item(m, id), nullptr) << id;
            return id;
        };
    }
    int shown = 0;
};

TEST_F(UnitOrdersPopupTest, MenuByUnitKindAndState)
{
    const int lone = add(1, INFANTRY, {{soft, 10}}, 3, 3);
    w.units[lone].emphasis = LOSS_EMPHASIS_MINIMIZE;
    const Items tail = {"Show Unit Report=11", "Show Formation Report=12", "Show Group Composition=23!", "-",
                        "&Abort=38"};
    Items lone_items = {"Divide Unit=14",
                        "Recombine Unit=13!",
                        "Board Train=4!",
                        "Board Aircraft=5!",
                        "Board Ship=6!",
                        "Disembark=7!",
                        "Repair Railroad=1!",
                        "Destroy Bridges=2!",
                        "Repair Bridges=3!",
                        "Deploy: Dig In=19",
                        "Deploy: Local Reserve=21",
                        "Deploy: Tactical Reserve=20",
                        "Deploy: Mobile=22*",
                        "Orders: Minimize Losses=8*",
                        "Orders: Limit Losses=9",
                        "Orders: Ignore Losses=10"};
    Items got = describe(build_unit_orders_menu(w, lone, 1));
    // Divide and the engineering items follow the rules; the layout is what is checked.
    ASSERT_EQ(got.size(), lone_items.size() + tail.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string& want = i < lone_items.size() ? lone_items[i] : tail[i - lone_items.size()];
        const auto name = [](const std::string& s) { return s.substr(0, s.find_first_of("={")); };
        EXPECT_EQ(name(got[i]), name(want)) << i;
        if (i >= 9) {
            EXPECT_EQ(got[i], want) << i;
        }
    }

    // A stacked unit: submenus for the items with a group id; group composition enabled.
    add(2, INFANTRY, {{soft, 10}}, 3, 3);
    w.units[2].emphasis = LOSS_EMPHASIS_MINIMIZE;
    got = describe(build_unit_orders_menu(w, 2, 1));
    EXPECT_EQ(got[2], "Board Train{4,28}!");
    EXPECT_EQ(got[9], "Deploy: Dig In{19,27}");
    EXPECT_EQ(got[12], "Deploy: Mobile{22,34}*");
    EXPECT_EQ(got[13], "Orders: Minimize Losses{8,35}*");
    EXPECT_EQ(got[18], "Show Group Composition=23");
    // From the group composition screen: the same items, reports included (a stack's
    // screen opens inside it).
    got = describe(build_unit_orders_menu(w, 2, 0));
    EXPECT_EQ(got.back(), "&Abort=38");
    EXPECT_EQ(got[got.size() - 3], "Show Group Composition=23");
    EXPECT_EQ(got[got.size() - 6], "Orders: Ignore Losses{10,37}");
    w.units[2].emphasis = LOSS_EMPHASIS_IGNORE;
    EXPECT_EQ(describe(build_unit_orders_menu(w, 2, 0))[got.size() - 6], "Orders: Ignore Losses{10,37}*");

    // A naval unit: emphasis, reports and Abort.
    const int boat = add(3, NAVAL, {{ship, 1}}, 10, 10);
    w.units[boat].emphasis = LOSS_EMPHASIS_MINIMIZE;
    make_deep_water(10, 10);
    EXPECT_EQ(
        describe(build_unit_orders_menu(w, boat, 1)),
        (Items{"Orders: Minimize Losses=8*", "Orders: Limit Losses=9", "Orders: Ignore Losses=10",
               "Show Unit Report=11", "Show Formation Report=12", "Show Group Composition=23!", "-", "&Abort=38"}));
    // In the editors other than deployment a ground unit gets only the reserve items.
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    got = describe(build_unit_orders_menu(w, lone, 0));
    EXPECT_EQ(got[0].substr(0, 21), "Deploy: Local Reserve");
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(UnitOrdersPopupTest, AirMissions)
{
    // Held in no formation: Rest is greyed even while resting.
    add_unit(5, AIR, {{soft, 10}}, 6, 6);
    EXPECT_EQ(describe(build_unit_orders_menu(w, 5, 1))[3], "Mission: Rest=18!*");
    // Without bombardment strength, Interdiction and Combat Support are greyed.
    EXPECT_EQ(describe(build_unit_orders_menu(w, 5, 1))[1], "Mission: Interdiction=15!");
    EXPECT_EQ(describe(build_unit_orders_menu(w, 5, 1))[2], "Mission: Combat Support=17!");
    take_off(5);
    init_unit(w, 5, 0);

    const int plane = add(6, AIR, {{bomber, 10}}, 6, 6);
    struct Row {
        uint32_t id;
        uint32_t status;
        uint32_t flag;
    };
    const Row rows[] = {
        {16, UNIT_STATUS_ENTRENCHED, UNIT_FLAG_MISSION_AIR_SUPERIORITY},
        {15, UNIT_STATUS_DEFENDING, UNIT_FLAG_MISSION_INTERDICTION},
        {17, UNIT_STATUS_FORTIFIED, UNIT_FLAG_MISSION_COMBAT_SUPPORT},
        {18, UNIT_STATUS_MOBILE, 0},
    };
    const uint32_t missions =
        UNIT_FLAG_MISSION_INTERDICTION | UNIT_FLAG_MISSION_AIR_SUPERIORITY | UNIT_FLAG_MISSION_COMBAT_SUPPORT;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        w.units[plane].flags |= missions;
        show_unit_orders_popup(w, plane, 1, choose(r.id));
        EXPECT_EQ(w.units[plane].status, r.status);
        EXPECT_EQ(w.units[plane].flags & missions, r.flag);
        expect_invariants();
    }
}

TEST_F(UnitOrdersPopupTest, StackChoicesAndAbortedPopups)
{
    const int bottom = add(1, INFANTRY, {{soft, 10}}, 3, 3);
    const int middle = add(2, INFANTRY, {{soft, 10}}, 3, 3);
    const int top = add(3, INFANTRY, {{soft, 10}}, 3, 3);
    const auto before = std::vector<unit_record>(w.units, w.units + 4);
    svc.notes.clear();
    // Closed without a choice, Abort, a greyed item and an id the menu lacks change nothing.
    for (uint32_t id : {0u, 38u, 13u, 99u}) {
        show_unit_orders_popup(w, middle, 1, [id](const plat::Menu&) { return id; });
        EXPECT_EQ(std::memcmp(before.data(), w.units, sizeof(unit_record) * 4), 0) << id;
    }
    for (const Notification& n : svc.notes)
        ADD_FAILURE() << describe(n);
    svc.notes.clear();
    // "Entire group" on the middle unit acts on the whole stack from the top.
    show_unit_orders_popup(w, middle, 1, choose(32));
    for (int u : {bottom, middle, top})
        EXPECT_EQ(w.units[u].status, UNIT_STATUS_TACTICAL_RESERVE) << u;
    show_unit_orders_popup(w, middle, 1, choose(37));
    for (int u : {bottom, middle, top})
        EXPECT_EQ(w.units[u].emphasis, LOSS_EMPHASIS_IGNORE) << u;
    show_unit_orders_popup(w, middle, 1, choose(9));
    EXPECT_EQ(w.units[middle].emphasis, LOSS_EMPHASIS_LIMIT);
    EXPECT_EQ(w.units[top].emphasis, LOSS_EMPHASIS_IGNORE);
    EXPECT_EQ(svc.count<RedrawHex>(), 3);
    expect_invariants();

    // The report items open their screens for the popup's unit and change nothing else.
    const auto after = std::vector<unit_record>(w.units, w.units + 4);
    std::vector<std::pair<int, uint32_t>> opened;
    for (const uint32_t id : {UNIT_ORDER_UNIT_REPORT, UNIT_ORDER_FORMATION_REPORT, UNIT_ORDER_GROUP_COMPOSITION})
        for (const int from_map : {1, 0})
            show_unit_orders_popup(w, middle, from_map, choose(id),
                                   [&](int unit, uint32_t chosen) { opened.emplace_back(unit, chosen); });
    EXPECT_EQ(opened, (std::vector<std::pair<int, uint32_t>>{{middle, UNIT_ORDER_UNIT_REPORT},
                                                              {middle, UNIT_ORDER_UNIT_REPORT},
                                                              {middle, UNIT_ORDER_FORMATION_REPORT},
                                                              {middle, UNIT_ORDER_FORMATION_REPORT},
                                                              {middle, UNIT_ORDER_GROUP_COMPOSITION},
                                                              {middle, UNIT_ORDER_GROUP_COMPOSITION}}));
    EXPECT_EQ(std::memcmp(after.data(), w.units, sizeof(unit_record) * 4), 0);
}

TEST_F(UnitOrdersPopupTest, RightClickDispatch)
{
    const int enemy = add(2000, INFANTRY, {{soft, 20}}, 5, 5);
    const int unit = add(1, INFANTRY, {{soft, 20}}, 5, 6);
    w.current_unit = unit;
    w.current_force = 0;

    // An adjacent enemy hex: the assault popup, and its answer becomes the order.
    svc.answer_popup(ATTACK_CHOICE_SINGLE);
    EXPECT_EQ(handle_map_hex_click(w, 5, 5, 1, nullptr), 1);
    EXPECT_EQ(svc.count_asked("choose_order_from_popup"), 1);
    EXPECT_EQ(w.units[unit].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[unit].target_x, 5);
    expect_invariants();

    // With an attack order any hex opens the order-change menu; Abort keeps the order.
    svc.answer_popup(ATTACK_CHOICE_ABORT);
    handle_map_hex_click(w, 5, 6, 1, [&](const plat::Menu&) {
        ADD_FAILURE() << "the unit orders popup opened";
        return 0u;
    });
    EXPECT_EQ(svc.count_asked("choose_order_from_popup"), 2);
    EXPECT_EQ(w.units[unit].status, UNIT_STATUS_ATTACK);
    cancel_attack_order(w, unit);

    // An unreachable hex changes no unit; the own hex opens the popup.
    const auto before = std::vector<unit_record>(w.units, w.units + MAX_UNITS);
    handle_map_hex_click(w, 15, 15, 1, [&](const plat::Menu&) {
        ++shown;
        return 0u;
    });
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(std::memcmp(before.data(), w.units, sizeof(unit_record) * MAX_UNITS), 0);
    handle_map_hex_click(w, 5, 6, 1, [&](const plat::Menu&) {
        ++shown;
        return 0u;
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(svc.count<RefreshStatusLines>(), 4);
    // Outside play a right click gives no order: it is the editor's deployment action
    // (Place Unit, with the current unit already on the map elsewhere: nothing).
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    deployment_mode() = DEPLOY_PLACE_UNIT;
    EXPECT_EQ(handle_map_hex_click(w, 5, 5, 1, nullptr), 1);
    EXPECT_EQ(w.units[unit].status, UNIT_STATUS_MOBILE);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    (void)enemy;
    expect_invariants();
}

TEST_F(UnitOrdersPopupTest, LeftClickCyclesTheStack)
{
    const int a = add(1, INFANTRY, {{soft, 10}}, 3, 3);
    const int b = add(2, INFANTRY, {{soft, 10}}, 3, 3);
    ASSERT_EQ(w.hex_stack_top[hex_index(3, 3)], b);
    w.current_unit = b;
    handle_map_hex_click(w, 3, 3, 0, nullptr);
    EXPECT_EQ(w.hex_stack_top[hex_index(3, 3)], a);
    EXPECT_EQ(handle_map_hex_click(w, 9, 9, 0, nullptr), 1);  // an empty hex in play
    expect_invariants();
}

}  // namespace
